#pragma once

#include <cstdint>
#include <list>

namespace Lark
{

class Widget;

// Slides widgets in straight lines over a number of updates (menu screens,
// the level-up display). Moves run in the order they were added, one step
// per Update. The slider does not own the widgets: whoever deletes a widget
// that may still be sliding calls RemoveMoves first.
class WidgetSlider
{
public:
    class Move
    {
    public:
        Move(Widget* widget, float targetX, float targetY, int32_t frames, int32_t delay);

        // One update: the delay runs down first, then the widget goes from
        // its start towards the target. True once it has arrived.
        bool Step();
        Widget* GetWidget() const { return mWidget; }

    private:
        Widget* mWidget; // not owned
        float mStartX;   // the widget's position when the move was queued
        float mStartY;
        float mTargetX;
        float mTargetY;
        int32_t mStep;   // starts at minus the delay
        int32_t mFrames; // updates from the first movement to arrival
    };

    WidgetSlider() = default;

    // Slides the widget to (x, y) over frames updates after delay updates,
    // replacing its earlier moves. With from set the widget jumps to (x, y)
    // and slides back to where it stood. With frames and delay both 0 it is
    // placed at once. The new move (valid until it ends or is removed), or
    // null when none was queued (placed at once, or already at the target).
    Move* AddMove(Widget* widget, float x, float y, int32_t frames, int32_t delay, bool from);
    Move* AddMoveX(Widget* widget, float x, int32_t frames, int32_t delay, bool from);
    Move* AddMoveY(Widget* widget, float y, int32_t frames, int32_t delay, bool from);
    Move* AddMoveFrom(Widget* widget, float x, float y, int32_t frames, int32_t delay);
    Move* AddMoveFromX(Widget* widget, float x, int32_t frames, int32_t delay);
    Move* AddMoveFromY(Widget* widget, float y, int32_t frames, int32_t delay);

    void RemoveMoves(const Widget* widget);

    // Steps every move once. False when there was nothing to step, else
    // whether moves remain afterwards.
    bool Update();

    bool IsEmpty() const { return mMoves.empty(); }

private:
    std::list<Move> mMoves; // a list, so the pointers AddMove hands out stay valid
};

}
