/*
 * Queues straight-line slides of widgets and advances each one step per Update. Every AddMove
 * variant goes through AddMove, which first drops the widget's earlier moves, so a widget has at
 * most one queued move. A Move records the widget's position when it is built, so it slides from
 * where the widget stood when queued. Update steps each move in list order and erases the ones
 * whose Step reports arrival.
 */
#include "common/WidgetSlider.h"

#include "widgets/Widget.h"

namespace Lark
{

namespace
{
// Positions are converted toward zero, as a cast does.
void Place(Widget* widget, float x, float y)
{
    widget->Move(static_cast<int32_t>(x), static_cast<int32_t>(y));
}
}

// mStep starts at minus the delay. With delay 2, the first two Steps bring it to -1 and 0 and move
// nothing.
WidgetSlider::Move::Move(Widget* widget, float targetX, float targetY, int32_t frames, int32_t delay)
    : mWidget(widget), mStartX(static_cast<float>(widget->mX)), mStartY(static_cast<float>(widget->mY)),
      mTargetX(targetX), mTargetY(targetY), mStep(-delay), mFrames(frames)
{
}

bool WidgetSlider::Move::Step()
{
    ++mStep;
    // This test comes before the delay test. With frames 0 and delay 2, the widget jumps to the
    // target on the second Step, when mStep reaches 0.
    if (mStep >= mFrames)
    {
        Place(mWidget, mTargetX, mTargetY);
        return true;
    }
    if (mStep >= 1)
    {
        // Here 1 <= mStep < mFrames, so the division is safe.
        const float t = static_cast<float>(mStep) / static_cast<float>(mFrames);
        Place(mWidget, mStartX * (1.0f - t) + mTargetX * t, mStartY * (1.0f - t) + mTargetY * t);
    }
    return false;
}

WidgetSlider::Move* WidgetSlider::AddMove(Widget* widget, float x, float y, int32_t frames, int32_t delay,
                                          bool from)
{
    RemoveMoves(widget);
    if (from)
    {
        const float oldX = static_cast<float>(widget->mX);
        const float oldY = static_cast<float>(widget->mY);
        // The widget jumps first, so the Move constructor records (x, y) as the start and the move
        // slides back to the old spot.
        Place(widget, x, y);
        x = oldX;
        y = oldY;
    }
    if (frames == 0 && delay == 0)
    {
        Place(widget, x, y);
        return nullptr;
    }
    // The float target is compared with the integer position. A target of 10.5 with the widget at
    // 10 still queues a move.
    if (x == static_cast<float>(widget->mX) && y == static_cast<float>(widget->mY))
        return nullptr;
    mMoves.emplace_back(widget, x, y, frames, delay);
    return &mMoves.back();
}

WidgetSlider::Move* WidgetSlider::AddMoveX(Widget* widget, float x, int32_t frames, int32_t delay, bool from)
{
    return AddMove(widget, x, static_cast<float>(widget->mY), frames, delay, from);
}

WidgetSlider::Move* WidgetSlider::AddMoveY(Widget* widget, float y, int32_t frames, int32_t delay, bool from)
{
    return AddMove(widget, static_cast<float>(widget->mX), y, frames, delay, from);
}

WidgetSlider::Move* WidgetSlider::AddMoveFrom(Widget* widget, float x, float y, int32_t frames, int32_t delay)
{
    return AddMove(widget, x, y, frames, delay, true);
}

WidgetSlider::Move* WidgetSlider::AddMoveFromX(Widget* widget, float x, int32_t frames, int32_t delay)
{
    return AddMoveX(widget, x, frames, delay, true);
}

WidgetSlider::Move* WidgetSlider::AddMoveFromY(Widget* widget, float y, int32_t frames, int32_t delay)
{
    return AddMoveY(widget, y, frames, delay, true);
}

void WidgetSlider::RemoveMoves(const Widget* widget)
{
    // Matches by pointer only and never dereferences the widget.
    mMoves.remove_if([widget](const Move& move) { return move.GetWidget() == widget; });
}

bool WidgetSlider::Update()
{
    if (mMoves.empty())
        return false;
    for (auto it = mMoves.begin(); it != mMoves.end();)
    {
        // erase returns the next element, so the loop goes on after a finished move is removed.
        // Pointers to the other moves stay valid because this is a list.
        if (it->Step())
            it = mMoves.erase(it);
        else
            ++it;
    }
    return !mMoves.empty();
}

}
