// GameLogic: the per-frame step and the three ways of aiming (mouse point,
// game pad, arrow keys), plus the mouse wheel. Every aiming decision is a
// ReplayEvent applied through ApplyReplayEvent.
#include "play/GameLogic.h"
#include "MyApp.h"
#include "common/GameHelpers.h"
#include "levels/LevelInstance.h"
#include "objects/Paddle.h"
#include "play/Board.h"
#include "play/GamePad.h"
#include "play/GameTransition.h"
#include "play/PlayerProfileLink.h"
#include "play/ReplayControl.h"
#include "play/ReplayEvent.h"
#include "scenery/BackgroundMgr.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include <cmath>

namespace Lark
{

namespace
{

// Windows virtual-key codes for Shift, Left and Right, used to index the widget manager's key
// table.
constexpr int kKeyShift = 16;
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;
// Updates either side of the closing of the last modal dialog in which the
// cursor is put back on the paddle's aim.
constexpr int kCursorSyncWindow = 6;
// Rotation applied per update while an arrow key is held; four times as much with Shift.
constexpr float kKeyTurn = 0.02f;
constexpr float kWheelStep = 0.0025f;
constexpr float kFineWheelStep = 0.001f;

// The distance band of aiming around the screen centre, by the profile's
// aiming-radius setting.
void AimingBand(int setting, float& smallest, float& largest)
{
    // Settings 0 to 4 map to bands. Any other value falls back to 0 to 140, the same as setting 2.
    // For example, setting 0 keeps the cursor between 140 and 180 units from the centre.
    static const float kBands[5][2] = {{140, 180}, {100, 140}, {0, 140}, {0, 100}, {0, 50}};
    if (setting < 0 || setting > 4)
    {
        smallest = 0;
        largest = 140;
        return;
    }
    smallest = kBands[setting][0];
    largest = kBands[setting][1];
}

bool IsCentreScheme(int scheme)
{
    // Schemes 8 and 9 aim around the screen centre rather than from the cursor's raw point.
    return scheme == 8 || scheme == 9;
}

}

void GameLogic::Update()
{
    // The hold counts down even on frames where the playback step stops the update.
    if (mReplaySpeedHold > 0)
        --mReplaySpeedHold;
    // A false playback step skips the whole frame: background, transition, aiming and level.
    if (!mReplayMgr->PlaybackStep())
        return;
    mBackground->Update();
    if (mTransition)
    {
        // The local reference keeps the transition alive through Update and OnTransitionDone, even
        // if mTransition is reset meanwhile.
        RefPtr<GameTransition> running = mTransition;
        if (running->Update())
            OnTransitionDone();
        return;
    }
    // All three aiming paths may act in the same frame. The level updates last, so it sees the aim
    // of this frame.
    AimByMouse();
    AimByGamePad();
    AimByKeyboard();
    if (mLevel)
        mLevel->Update();
}

void GameLogic::ApplyAim(const ReplayEvent& event)
{
    ApplyReplayEvent(event);
}

void GameLogic::AimByMouse()
{
    Paddle* paddle = mLevel ? mLevel->GetPaddle() : nullptr;
    // Once the wheel has been used, mouse aiming stays off. This method never clears mWheelAim.
    if (paddle == nullptr || mWheelAim || IsReplayPlayback())
        return;
    int scheme = GetControlScheme();
    if (IsGamePadScheme(scheme) || IsModalDialogOpen() || mBackground->GetCelebrationFrame() > 0)
        return;
    // Just after a modal dialog closes, the cursor is moved to the paddle's aim instead of the
    // paddle turning to the cursor.
    if (SyncCursorToPaddle(false))
        return;
    int x = 0;
    int y = 0;
    GetMousePosition(x, y);
    // The distance from the centre (512, 384) is clamped into the band. For example, with setting
    // 4 (0 to 50), a cursor at (612, 384) has d = 100, which is clamped to 50, and the cursor
    // moves to (562, 384). At the exact centre, d = 0 leaves the direction at zero and the cursor
    // on the centre.
    if (IsCentreScheme(scheme))
    {
        float dx = static_cast<float>(x - 512);
        float dy = static_cast<float>(y - 384);
        float d = std::sqrt(dx * dx + dy * dy);
        float ux = d != 0.0f ? dx / d : dx;
        float uy = d != 0.0f ? dy / d : dy;
        float smallest = 0.0f;
        float largest = 0.0f;
        AimingBand(GetMouseSpeed(), smallest, largest);
        bool clamped = false;
        if (d < smallest)
        {
            d = smallest;
            clamped = true;
        }
        else if (d > largest)
        {
            d = largest;
            clamped = true;
        }
        if (clamped && BoardHasControl())
        {
            x = static_cast<int>(512.0f + ux * d);
            y = static_cast<int>(384.0f + uy * d);
            if (GetAppBase() != nullptr && GetAppBase()->mWidgetManager != nullptr)
                GetAppBase()->SetMousePosition(x, y, false);
        }
    }
    float angle = paddle->AngleFromMouse(x, y, scheme);
    // An unchanged angle sends no event, so the recording holds no repeats.
    if (angle == paddle->GetTargetAngle())
        return;
    // During a transition the target is set directly and not recorded.
    if (mTransition)
    {
        paddle->SetTargetAngle(angle);
        return;
    }
    ApplyAim(ReplayEvent::InitTargetAngle(angle));
}

bool GameLogic::SyncCursorToPaddle(bool force)
{
    if (!force)
    {
        // The cursor is synced only within 6 updates of the last modal close, on either side.
        // Without the hook, -1000000 keeps that gap far outside the window.
        int since = (GetAppBase() != nullptr ? static_cast<int>(GetAppBase()->mUpdateCount) : 0) - GetLastModalCloseUpdate();
        if (since < -kCursorSyncWindow || since > kCursorSyncWindow)
            return false;
    }
    int scheme = GetControlScheme();
    Paddle* paddle = mLevel ? mLevel->GetPaddle() : nullptr;
    if (IsGamePadScheme(scheme) || paddle == nullptr)
        return false;
    int x = 0;
    int y = 0;
    float angle = paddle->CursorPointForAngle(x, y, scheme);
    if (GetAppBase() != nullptr && GetAppBase()->mWidgetManager != nullptr)
        GetAppBase()->SetMousePosition(x, y, false);
    // The paddle turns at once to the angle that matches the new cursor point.
    paddle->SetRotation(angle);
    return true;
}

void GameLogic::AimByGamePad()
{
    GamePad* pad = sHooks.mGamePad;
    if (pad == nullptr || !pad->mConnected || GetBoardMouseSettle() > 0 || IsReplayPlayback() ||
        !BoardHasControl() || !UsesGamePadScheme())
        return;
    // Back restarts the level, and A acts as mouse button 1.
    if (pad->Pressed(GamePad::kBack))
    {
        Restart(false);
        return;
    }
    if (pad->Pressed(GamePad::kA))
        MouseDown(1);
    Paddle* paddle = mLevel ? mLevel->GetPaddle() : nullptr;
    if (paddle == nullptr)
        return;
    // The triggers give a value from -1 to 1, with the left trigger positive. The D-pad adds or
    // subtracts 0.01, and each stick subtracts a share of its x.
    float t = static_cast<float>(pad->mNow.mLeftTrigger) / 255.0f -
              static_cast<float>(pad->mNow.mRightTrigger) / 255.0f;
    if (pad->AllHeld(GamePad::kDPadLeft))
        t += 0.01f;
    else if (pad->AllHeld(GamePad::kDPadRight))
        t -= 0.01f;
    float r = pad->mLeftStick[0] != 0.0f ? t - 0.05f * pad->mLeftStick[0] : t;
    if (pad->mRightStick[0] != 0.0f)
        r -= 0.1f * pad->mRightStick[0];
    // With no input, the target snaps to the current rotation so the paddle stops where it is.
    if (r == 0.0f)
    {
        if (paddle->GetTargetAngle() != paddle->GetRotation())
            ApplyAim(ReplayEvent::InitTargetAngle(paddle->GetRotation()));
        return;
    }
    if (pad->mNow.mLeftTrigger > 0 || pad->mNow.mRightTrigger > 0)
    {
        float factor = 0.05f;
        if (pad->AnyHeld(GamePad::kB))
            factor = 0.2f;
        else if (pad->AnyHeld(GamePad::kY))
            factor = 0.01f;
        // With a trigger held, r is cubed for fine control near rest. For example, r = 1 gives
        // 0.05 and r = 0.5 gives 0.00625. Holding B uses a factor of 0.2, and Y uses 0.01.
        r = factor * r * r * r;
    }
    ApplyAim(ReplayEvent::InitRotatePaddle(r));
}

void GameLogic::AimByKeyboard()
{
    float delta = 0.0f;
    // Left wins when both arrows are held. Keys are read before the replay and control checks.
    if (IsKeyDown(kKeyLeft))
        delta = kKeyTurn;
    else if (IsKeyDown(kKeyRight))
        delta = -kKeyTurn;
    else
        return;
    if (IsReplayPlayback() || !BoardHasControl())
        return;
    ResetBoardMouseSettle();
    ApplyAim(ReplayEvent::InitRotatePaddle(IsKeyDown(kKeyShift) ? delta * 4.0f : delta));
}

void GameLogic::MouseWheel(int amount)
{
    Paddle* paddle = mLevel ? mLevel->GetPaddle() : nullptr;
    float step = paddle != nullptr && paddle->IsFineAim() ? kFineWheelStep : kWheelStep;
    // The wheel is not gated on replay or board control. Each unit turns by 0.0025, or 0.001 in
    // fine aim; for example, amount 3 gives 0.0075.
    ApplyReplayEvent(ReplayEvent::InitRotatePaddle(static_cast<float>(amount) * step));
    ResetBoardMouseSettle();
    mWheelAim = true;
}

// ---- The board's and the application's state as the step reads it.

bool GameLogic::IsModalDialogOpen() const
{
    if (GetAppBase() == nullptr)
        return false;
    for (Dialog* dialog : GetAppBase()->mDialogList)
        if (dialog->mIsModal)
            return true;
    return false;
}

int GameLogic::GetLastModalCloseUpdate() const
{
    // Far from any update until the application tells.
    return sHooks.mLastModalCloseUpdate ? sHooks.mLastModalCloseUpdate() : -1000000;
}

bool GameLogic::IsKeyDown(int keyCode) const
{
    // Key codes outside the widget manager's table read as not pressed.
    if (GetAppBase() == nullptr || GetAppBase()->mWidgetManager == nullptr || keyCode < 0 || keyCode >= WidgetManager::kKeyCount)
        return false;
    return GetAppBase()->mWidgetManager->mKeyDown[keyCode];
}

}
