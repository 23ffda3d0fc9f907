/*
 * Runs the on-screen steering wheel of the touch controls. Vertical drags on it turn the paddle
 * through replay events, and after release the drag velocity decays each update so the wheel
 * coasts. A fine-movement button, either its own child or one handed in through SetFineButton, is
 * shown only while the guide power-up is active and the level waits for a shot or holds all balls.
 * When toggled on, it scales each turn by kFineFactor. mStripeOffset scrolls the stripe image in
 * Draw, following drags and the paddle's lag behind its target angle.
 */
#include "dialogs/ControlWheel.h"

#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "common/PowerupBits.h"
#include "dialogs/TouchControlButton.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "levels/LevelInstance.h"
#include "objects/Paddle.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "play/ReplayEvent.h"
#include "widgets/WidgetManager.h"

#include <cmath>

namespace Lark
{

ControlWheel::ControlWheel(Board* board) : mBoard(board)
{
    // The width comes from the background image, or 0 if it is not loaded. The height is always
    // kDesignHeight.
    const int width = IMAGE_TOUCH_WHEEL_BACKGROUND != nullptr ? IMAGE_TOUCH_WHEEL_BACKGROUND->mWidth : 0;
    Widget::Resize(mX, mY, width, kDesignHeight);
    mOwnFineButton = new TouchControlButton(IMAGE_TOUCH_ICON_FINEMOVEMENT, kFineButtonId, board);
    mOwnFineButton->mListener = this;
    mOwnFineButton->Resize(0, 0, width, kFineButtonHeight);
    mOwnFineButton->SetVisible(false);
    AddWidget(mOwnFineButton);
    // mFineButton starts as the owned button. SetFineButton may point it at an outside one, but
    // only mOwnFineButton is deleted by the destructor.
    mFineButton = mOwnFineButton;
}

ControlWheel::~ControlWheel()
{
    RemoveWidget(mOwnFineButton);
    delete mOwnFineButton;
}

float ControlWheel::GetBaseRate()
{
    return UseAltTextLayout() ? kAltRate : kRate;
}

bool ControlWheel::IsBoardPaused() const
{
    return mBoard != nullptr && mBoard->IsPaused();
}

bool ControlWheel::CanSteer() const
{
    GameLogic* logic = mBoard != nullptr ? mBoard->GetLogic() : nullptr;
    return logic != nullptr && !IsBoardPaused() && !logic->IsReplayPlayback();
}

void ControlWheel::ApplyTurn(float amount)
{
    if (GameLogic* logic = mBoard != nullptr ? mBoard->GetLogic() : nullptr)
        logic->ApplyReplayEvent(ReplayEvent::InitRotatePaddle(amount));
}

bool ControlWheel::FineMovementAvailable() const
{
    GameLogic* logic = mBoard != nullptr ? mBoard->GetLogic() : nullptr;
    LevelInstance* level = logic != nullptr ? logic->GetLevel() : nullptr;
    // Fine movement is never offered during replay playback.
    if (level == nullptr || logic->IsReplayPlayback())
        return false;
    if ((level->GetActivePowerups() & kPowerupGuide) == 0)
        return false;
    return level->IsWaitingForShot() || level->AllBallsHeld();
}

float ControlWheel::PaddleLag() const
{
    GameLogic* logic = mBoard != nullptr ? mBoard->GetLogic() : nullptr;
    LevelInstance* level = logic != nullptr ? logic->GetLevel() : nullptr;
    Paddle* paddle = level != nullptr ? level->GetPaddle() : nullptr;
    // The result is rotation minus target angle, so it is positive when the rotation is above the
    // target. It is 0 without a paddle.
    return paddle != nullptr ? paddle->GetRotation() - paddle->GetTargetAngle() : 0.0f;
}

bool ControlWheel::IsFineMovement() const
{
    // Fine mode is the button's toggled look, set by ButtonPress. It counts only while the button
    // is visible.
    return mFineButton != nullptr && mFineButton->mVisible && mFineButton->mInvertPressedLook;
}

void ControlWheel::Turn(float dy)
{
    if (dy == 0.0f)
        return;
    // dy is a fraction of kDesignHeight, so step is in design pixels. A drag that rounds to 0
    // still moves the stripes by 1 in dy's direction. For example, dy 0.004 with a height of 200
    // gives 0.8, which truncates to 0 and then becomes 1.
    int step = int(dy * kDesignHeight);
    if (step == 0)
        step = dy > 0.0f ? 1 : -1;
    mStripeOffset += step;
    float rate = GetBaseRate();
    if (IsFineMovement())
        rate *= kFineFactor;
    // Negated, so a downward drag (positive dy) turns the paddle by a negative amount.
    ApplyTurn(-(rate * dy));
}

void ControlWheel::TouchBegan(int32_t touchId, int32_t x, int32_t y)
{
    (void)x;
    // A second touch while one is held is handed back to the manager (when its id is in range) and
    // ignored.
    if (mHeld && touchId != mTouchId)
    {
        if (mManager != nullptr && touchId >= 0 && touchId < WidgetManager::kTouchCount)
            mManager->ReleaseTouch(touchId);
        return;
    }
    mTouchId = touchId;
    // Stored as a fraction of kDesignHeight, the unit Turn and mVelocity use.
    mLastY = float(y) / kDesignHeight;
    mVelocity = 0.0f;
    // Velocity is reset so the new touch does not carry on the previous coast.
    mHeld = true;
    mDirty = true;
}

void ControlWheel::TouchMoved(int32_t touchId, int32_t x, int32_t y)
{
    (void)x;
    if (!mHeld || touchId != mTouchId || !CanSteer())
        return;
    const float touchY = float(y) / kDesignHeight;
    const float dy = touchY - mLastY;
    mLastY = touchY;
    // Drags add up between updates. Update halves the total each frame while held, so on release
    // it mostly reflects the latest motion.
    mVelocity += dy;
    Turn(dy);
}

void ControlWheel::TouchEnded(int32_t touchId, int32_t x, int32_t y)
{
    (void)x, (void)y;
    // Ending any other touch leaves the held state alone.
    if (touchId != mTouchId)
        return;
    mHeld = false;
    mTouchId = -1;
    mDirty = true;
}

void ControlWheel::TouchCancelled(int32_t touchId, int32_t x, int32_t y)
{
    TouchEnded(touchId, x, y);
}

void ControlWheel::ButtonPress(int id)
{
    if (id != kFineButtonId || mFineButton == nullptr)
        return;
    // Toggles fine mode. Update turns it off again whenever the button's visibility changes.
    mFineButton->mInvertPressedLook = !mFineButton->mInvertPressedLook;
    mFineButton->mDirty = true;
}

void ControlWheel::SetFineButton(TouchControlButton* button)
{
    if (button == nullptr)
    {
        mFineButton = mOwnFineButton;
        return;
    }
    // The outside button is set up to act as this wheel's fine button and takes the owned button's
    // sound, while the owned one is hidden. Passing null switches back to the owned button without
    // showing it.
    button->mIcon = IMAGE_TOUCH_ICON_FINEMOVEMENT;
    button->mId = kFineButtonId;
    button->mListener = this;
    button->mSoundId = mOwnFineButton->mSoundId;
    mOwnFineButton->SetVisible(false);
    mFineButton = button;
}

void ControlWheel::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Widget::Resize(x, y, width, height);
    if (mOwnFineButton != nullptr)
        mOwnFineButton->Resize(mOwnFineButton->mX, mOwnFineButton->mY, width, mOwnFineButton->mHeight);
}

void ControlWheel::Update()
{
    Widget::Update();
    // While the board is paused nothing changes: no coasting and no fine-button update.
    if (IsBoardPaused())
        return;
    const bool fine = FineMovementAvailable();
    // Acts only on a change, and clears the toggle, so fine mode starts off each time the button
    // appears or disappears.
    if (fine != mFineShown && mFineButton != nullptr)
    {
        mFineShown = fine;
        mFineButton->SetVisible(fine);
        mFineButton->mInvertPressedLook = false;
        mFineButton->mDirty = true;
    }
    if (!mHeld)
    {
        // While released, the stripes also drift by three times the paddle's lag, so they move
        // while the paddle catches up.
        mStripeOffset += int(PaddleLag() * 3.0f);
        mVelocity *= kDamping;
        // Coasting: velocity shrinks by kDamping each update and is applied as a turn. Once it
        // falls below kStopSpeed, or steering is not allowed, it is set to 0.
        if (std::fabs(mVelocity) >= kStopSpeed && CanSteer())
            Turn(mVelocity);
        else
            mVelocity = 0.0f;
    }
    else
    {
        // While held, fine mode drops the velocity so no coast follows release; otherwise the
        // velocity halves.
        mVelocity = IsFineMovement() ? 0.0f : mVelocity * 0.5f;
    }
}

void ControlWheel::Draw(Graphics* g)
{
    Image* back = IMAGE_TOUCH_WHEEL_BACKGROUND;
    Image* stripes = mHeld ? IMAGE_TOUCH_WHEEL_SLIDYTHING_BRIGHT : IMAGE_TOUCH_WHEEL_SLIDYTHING_NORMAL;
    if (back == nullptr || stripes == nullptr || stripes->mHeight <= 0)
        return;
    g->PushState();
    if (mVisibleWidth > 0 && mVisibleWidth < mWidth)
    {
        // Slides in from the nearer screen edge; the hidden part is black.
        const bool fromLeft = mX + mWidth / 2 < 512;
        const int shift = fromLeft ? mVisibleWidth - mWidth : mWidth - mVisibleWidth;
        g->SetColor(Color(0, 0, 0));
        if (fromLeft)
            g->FillRect(0, 0, mWidth - mVisibleWidth, mHeight);
        else
            g->FillRect(mVisibleWidth, 0, mWidth - mVisibleWidth, mHeight);
        g->Translate(shift, 0);
    }
    const int period = stripes->mHeight;
    // The offset is wrapped into 0 to period - 1 even when negative. For example, -5 with period
    // 40 gives ((-5 % 40) + 40) % 40 = 35.
    const int offset = ((mStripeOffset % period) + period) % period;
    if (mWidth != back->mWidth && back->mWidth > 0)
        g->PushScale(float(mWidth) / back->mWidth, 1.0f, 0.0f, 0.0f);
    g->DrawImage(back, 0, 0);
    // Tiling starts one period above the offset, so the top edge has no gap. The tiles are drawn
    // at x 5.
    for (int y = offset - period; y < mHeight; y += period)
        g->DrawImage(stripes, 5, y);
    if (IMAGE_TOUCH_WHEEL_TOP != nullptr)
        g->DrawImage(IMAGE_TOUCH_WHEEL_TOP, 0, 0);
    if (mWidth != back->mWidth && back->mWidth > 0)
        g->PopTransform();
    g->PopState();
}

}
