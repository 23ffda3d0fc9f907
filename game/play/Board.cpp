/*
 * A play widget that hosts one GameLogic mode: each update it runs the particle, sound and mode
 * updates a computed number of steps, and it routes keys, mouse, touches, buttons and dialog
 * clicks to the mode. The step count comes from held keys, mouse buttons, demo settings and the
 * replay's own speed; outside playback each change reaches the mode as a replay event. The board
 * pauses on request, on lost focus, when the mouse stays off it, when the app is inactive or while
 * a pausing dialog is open, and a paused board runs only paused updates. A replaced mode is held
 * until the next update, and slow-motion playback is drawn with a global interpolation fraction.
 */
#include "play/Board.h"
#include "MyApp.h"
#include "common/GameHelpers.h"
#include "common/GameWidgets.h"
#include "common/ImageMgr.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "common/SoundMgr.h"
#include "common/ToolTipHelper.h"
#include "dialogs/ReplayDialog.h"
#include "effects/ParticleMgr.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "objects/Paddle.h"
#include "play/BoardHooks.h"
#include "play/DevTools.h"
#include "play/GameLogic.h"
#include "play/ReplayControl.h"
#include "play/ReplayEvent.h"
#include "scenery/BackgroundMgr.h"

#include "debug/Trace.h"
#include "files/SystemUtil.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "math/Matrix3.h"
#include "platform/KeyCodes.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/EditWidget.h"
#include "widgets/WidgetManager.h"

namespace Lark
{

bool gDrawInterpolation = false;
float gDrawInterpolationFraction = 0.0f;

namespace
{

// The interpolation switch raised for the duration of one drawing.
class InterpolationScope
{
public:
    // The previous switch and fraction are saved even when the scope is off and are restored on
    // destruction, so nested scopes unwind in order; copying is removed so the restore happens
    // once.
    InterpolationScope(bool on, float fraction) : mOn(gDrawInterpolation), mFraction(gDrawInterpolationFraction)
    {
        if (on)
        {
            gDrawInterpolation = true;
            gDrawInterpolationFraction = fraction;
        }
    }
    ~InterpolationScope()
    {
        gDrawInterpolation = mOn;
        gDrawInterpolationFraction = mFraction;
    }
    InterpolationScope(const InterpolationScope&) = delete;
    InterpolationScope& operator=(const InterpolationScope&) = delete;

private:
    bool mOn;
    float mFraction;
};

// A change of the steps per frame as the replays record it.
ReplayEvent MakeSpeedEvent(int steps)
{
    // The step count travels in mA as a float.
    ReplayEvent event;
    event.mType = 3;
    event.mA = static_cast<float>(steps);
    return event;
}

// A game button, or without a dialog skin (tests) a plain one.
DialogButton* MakeButton(int id, ButtonListener* listener, const LarkString& label)
{
    DialogButton* button = CreateGameButton(id, listener, label);
    if (button == nullptr)
        button = new DialogButton(nullptr, id, listener);
    return button;
}

}

Board::Board(MyApp* app)
    : mApp(app), mImageMgr(new ImageMgr()), mParticles(new ParticleMgr()), mSounds(new SoundMgr())
{
    // The clock can be replaced; it times the fast-forward delay.
    mClock = [] { return GetTicksMs(); };
    mAcceptsFocus = true;
    CreateButtons();
    // The application's board is the one level pictures are drawn on.
    if (app != nullptr)
        gAppBoard = this;
}

Board::~Board()
{
    // The global pointer is dropped first, so nothing reaches the board while it is torn down.
    if (gAppBoard == this)
        gAppBoard = nullptr;
    // The editor is taken out of its manager before it is deleted; the kept dialogs belong to the
    // board and are deleted with it.
    if (mEditor != nullptr && mEditor->mManager != nullptr)
        mEditor->mManager->RemoveWidget(mEditor);
    delete mEditor;
    for (Widget*& kept : mKeptDialogs)
    {
        delete kept;
        kept = nullptr;
    }
    RemoveAllWidgets(true, false);
    // The retired mode is released before the current one.
    mRetiredLogic = nullptr;
    mLogic = nullptr;
}

void Board::CreateButtons()
{
    // The modes and the in-game display place and show them.
    struct GameButton
    {
        int mId;
        ButtonWidget** mSlot;
        Image* mIcon;
        int mToolTip;
    };
    // Three end-of-level buttons with their icons and tooltip string ids; each starts hidden, with
    // no label.
    const GameButton buttons[] = {
        {kReplayButton, &mReplayButton, IMAGE_LEVELUP_BUTTON_ICON_WATCHREPLAY, 408},
        {kNextLevelButton, &mNextLevelButton, IMAGE_LEVELUP_BUTTON_ICON_CONTINUE, 409},
        {kRestartButton, &mRestartButton, IMAGE_LEVELUP_BUTTON_ICON_REPLAYLEVEL, 406}};
    for (const GameButton& b : buttons)
    {
        // The icon stands where a label would, on the label's baseline.
        DialogButton* button = MakeButton(b.mId, this, LarkString());
        button->mIcon = b.mIcon;
        button->mVisible = false;
        AttachToolTip(button, b.mToolTip);
        *b.mSlot = button;
        AddWidget(button);
    }
    // A child for its clicks, drawn by the board itself over the dimmed
    // game, never in the child pass: centred on the screen, its label's
    // width + 50 wide.
    DialogButton* pause = gDialogSkin ? gDialogSkin->CreateButton(kPauseButton, this, GetLocString(10), nullptr)
                                      : new DialogButton(nullptr, kPauseButton, this);
    pause->mVisible = false;
    // Without a font or a set height the button takes 100 and 40: left at (974 - 100) / 2 = 437,
    // top at (768 - 40) / 2 = 364, 150 wide.
    const int labelWidth = pause->mFont != nullptr ? pause->mFont->StringWidth(pause->mLabel) : 100;
    const int height = pause->mHeight > 0 ? pause->mHeight : 40;
    pause->Resize((974 - labelWidth) / 2, (768 - height) / 2, labelWidth + 50, height);
    // With the draw flag removed the widget pass skips it; DrawPauseButton draws it.
    pause->mFlagsRemove |= FlagDraw;
    mPauseButton = pause;
    AddWidget(pause);
}

LarkAppBase* Board::GetAppBase() const
{
    // The board's own app comes first, then its manager's; a test board may have neither.
    if (mApp != nullptr)
        return mApp;
    if (mManager != nullptr && mManager->mApp != nullptr)
        return mManager->mApp;
    return nullptr;
}

void Board::SetLogic(GameLogic* logic)
{
    // The mode being replaced may be the caller (a failed restore shows the
    // load error from inside the mode and its replay manager): it lives on
    // until the board's next update.
    if (mLogic.Get() != logic)
        mRetiredLogic = mLogic;
    mLogic = logic;
}

bool Board::IsPlayback() const
{
    return mLogic && mLogic->IsReplayPlayback();
}

// ---- Steps per frame

void Board::Update()
{
    // The call that replaced the mode has returned by now, so the old mode can go.
    mRetiredLogic = nullptr;
    if (gPropertiesReloaded && mLogic)
        mLogic->FlushTextImages();
    // A paused board runs no steps, no auto-pause check and no mouse forwarding.
    if (IsPaused())
    {
        PausedUpdate();
        return;
    }
    Widget::Update();
    MarkDirty();
    // Slow motion draws each step over four updates.
    if (IsSlowMotionPlayback() && mUpdateCount % 4 != 0)
        return;
    // While the settle count runs, relative mouse schemes ignore mouse deltas.
    if (mMouseSettle > 0)
        --mMouseSettle;
    const int steps = ComputeStepsPerFrame();
    // mStepIndex is a member, so code run during a step can tell which step of the frame it is.
    for (mStepIndex = 0; mStepIndex < steps; ++mStepIndex)
        RunStep();
    CheckAutoPause();
    ForwardMouseMotion();
    UpdateCursor();
}

void Board::RunStep()
{
    mParticles->Update();
    mSounds->Update();
    if (mLogic)
        mLogic->Update();
}

void Board::PausedUpdate()
{
    mSounds->UpdatePaused();
    if (mLogic)
        mLogic->UpdatePaused();
}

int Board::ComputeStepsPerFrame()
{
    // The recorded speed is reset to 1, so a faster speed is recorded again below.
    if (mRecomputeSteps)
    {
        mRecomputeSteps = false;
        mStepsPerFrame = 1;
    }
    const int requested = RequestedSteps();
    const int replaySpeed = mLogic ? mLogic->GetReplaySpeed() : 0;
    // The replay's speed is taken only when it is above the requested one, and then the
    // acceleration below is skipped.
    const bool replaySpeedWins = replaySpeed > 0 && replaySpeed > requested;
    int result = replaySpeedWins ? replaySpeed : requested;
    const bool playback = IsPlayback();
    // Changes of speed are recorded, and played back from the replay.
    if (result != mStepsPerFrame && !playback && mLogic)
        mLogic->ApplyReplayEvent(MakeSpeedEvent(result));
    mFastForwarding = result > 1;
    mStepsPerFrame = result;
    if (replaySpeedWins || result < 2)
    {
        mFastForwardFrames = 0;
        return result;
    }
    ++mFastForwardFrames;
    // Playback that keeps fast-forwarding speeds up: in slow motion 2 steps, 3 after 100 frames
    // and 4 after 200; otherwise 10 steps after 150 frames.
    if (playback && mSlowMotion)
        result = mFastForwardFrames > 200 ? 4 : (mFastForwardFrames > 100 ? 3 : 2);
    else if (playback && mFastForwardFrames > 150)
        result = 10;
    return result;
}

int Board::RequestedSteps()
{
    int steps = RequestedStepsBase();
    // An open restart dialog on top holds the game at normal speed, except in playback.
    if (steps > 1 && IsTopDialogId(kRestartDialog) && !IsPlayback())
        steps = 1;
    return steps;
}

int Board::RequestedStepsBase()
{
    if (!mLogic)
        return 1;
    // Checked in order: debug F (20 with Shift), Tab, F or the pad, the demo's own steps, then the
    // mouse buttons after a possible delay.
    const bool fHeld = IsKeyHeld('F') && !IsEditFieldFocused();
    if (IsDebugModeOn() && fHeld)
        return IsKeyHeld(kKeyShift) ? 20 : mLogic->GetUpdatesPerFrame();
    if (IsKeyHeld(kKeyTab))
        return mLogic->GetUpdatesPerFrame();
    if (fHeld || IsGamePadFastForwardHeld())
        return mLogic->GetUpdatesPerFrame();
    // Only a demo that plays forward asks for its steps; a debug session
    // otherwise runs at the normal pace.
    if (IsDebugModeOn() && GetDevTools().mDemoFastForward)
    {
        const int demoSteps = DemoFastForwardSteps();
        if (demoSteps > 1)
            return demoSteps;
    }
    const bool middle = mManager != nullptr && mManager->IsMiddleButtonDown();
    const bool right = mManager != nullptr && mManager->IsRightButtonDown();
    // The middle button always fast-forwards; the right one only while the mode has no second
    // action available.
    if (!middle && (!right || mLogic->SecondActionAvailable()))
        return 1;
    if (mFastForwardDelay > 0 && !IsPlayback())
    {
        // The elapsed time is taken as a signed 32-bit difference. With the default 500, fast
        // forward starts half a second after SetFastForwardDelay, and the delay then stays off.
        if (static_cast<int32_t>(mClock() - mFastForwardStart) < mFastForwardDelay)
            return 1;
        mFastForwardDelay = 0;
    }
    return mLogic->GetUpdatesPerFrame();
}

void Board::SetFastForwardDelay(int ms)
{
    mFastForwardStart = mClock();
    // Zero or negative asks for the 500 ms default.
    mFastForwardDelay = ms < 1 ? 500 : ms;
}

bool Board::IsSlowMotionPlayback() const
{
    // Slow motion holds only while playback is not fast-forwarding.
    return mSlowMotion && IsPlayback() && mFastForwardFrames == 0;
}

// ---- Pause and control

void Board::SetPaused(bool paused, bool showButton)
{
    mPaused = paused;
    if (mPauseButton != nullptr)
        mPauseButton->mVisible = paused && showButton;
    // Clearing the warp marks makes UpdateCursor centre the mouse again.
    mWarpedRawMouse[0] = -1;
    mWarpedRawMouse[1] = -1;
    UpdateCursor();
    MarkDirty();
}

void Board::SetAutoPaused(bool paused)
{
    // Only a change acts; the flag is set after SetPaused, and the replay panel is brought in
    // line.
    if (paused == mControlsPaused)
        return;
    SetPaused(paused, false);
    mControlsPaused = paused;
    ReplayDialog::SyncOpenPanel(GetAppBase());
}

void Board::SetSlowMotion(bool on)
{
    mSlowMotion = on;
    ReplayDialog::SyncOpenPanel(GetAppBase());
}

bool Board::IsPaused() const
{
    // A mode that suppresses pausing overrides every other cause.
    if (mLogic && mLogic->SuppressesPause())
        return false;
    if (mPaused || !IsAppActive())
        return true;
    LarkAppBase* app = GetAppBase();
    if (app == nullptr || !mLogic)
        return false;
    for (Dialog* dialog : app->mDialogList)
        if (mLogic->IsPausingDialog(dialog->mId))
            return true;
    return false;
}

bool Board::HasControl() const
{
    // Control also needs the board to hold the focus.
    return HasControlApartFromFocus() && mManager != nullptr && mManager->mFocusWidget == this;
}

bool Board::HasControlApartFromFocus() const
{
    // LostFocus calls this after the focus has moved, so focus is left out here.
    if (!mLogic || !mLogic->AcceptsInput() || IsPaused() || IsModalDialogOpen())
        return false;
    return IsAppActive();
}

void Board::CheckAutoPause()
{
    if (IsMouseOverBoard() || !HasControl())
    {
        mOutsideCount = 0;
        return;
    }
    // The count is taken before the increment, so the pause comes on the update after
    // kOutsidePauseUpdates consecutive ones off the board with control.
    const int before = mOutsideCount++;
    if (before >= kOutsidePauseUpdates)
        SetPaused(true, false);
}

void Board::ForwardMouseMotion()
{
    if (!mLogic || mManager == nullptr || IsPaused() || !HasControl())
        return;
    const int scheme = mLogic->GetControlScheme();
    // Scheme 10 takes no mouse motion.
    if (scheme == 10)
        return;
    const int rawX = mManager->mRawMouseX;
    const int rawY = mManager->mRawMouseY;
    if (rawX == mLastRawMouse[0] && rawY == mLastRawMouse[1])
        return;
    // Schemes 0 to 2 get relative deltas against the last raw position, not the window point.
    if (scheme >= 0 && scheme <= 2)
    {
        // The cursor is held at the centre (UpdateCursor), which refreshes
        // the last raw position.
        if (mMouseSettle == 0)
            mLogic->MouseDelta(rawX - mLastRawMouse[0], rawY - mLastRawMouse[1]);
        SetCursor(kHiddenCursor);
        return;
    }
    // Only a real move reaches the mode: a move also ends aiming by the
    // wheel, which must last while the mouse stands still.
    mLastRawMouse[0] = rawX;
    mLastRawMouse[1] = rawY;
    mLogic->MouseMove(mManager->mLastMouseX, mManager->mLastMouseY);
}

void Board::UpdateCursor()
{
    LarkAppBase* app = GetAppBase();
    if (!mLogic || !HasControl())
    {
        if (app != nullptr && app->mCursor == kHiddenCursor)
            SetCursor(kNormalCursor);
        return;
    }
    // Values above 255 use the normal cursor, 0 to 255 set the alpha of the drawn aim cursor, and
    // negative values also hold the mouse at the centre.
    mAimCursorAlpha = mLogic->GetPaddleControlValue();
    if (mAimCursorAlpha > 255)
    {
        SetCursor(kNormalCursor);
        return;
    }
    SetCursor(kHiddenCursor);
    if (mAimCursorAlpha >= 0 || app == nullptr || mManager == nullptr)
        return;
    // Keyboard and pad schemes: the mouse is held at the board's centre so
    // that relative movement never runs into the window's edge.
    const bool atWarp = mManager->mRawMouseX == mWarpedRawMouse[0] && mManager->mRawMouseY == mWarpedRawMouse[1];
    // No warp while the mouse is in the window and still at the last warp point; otherwise it is
    // centred and both marks take the new raw position, so the warp itself is not seen as
    // movement.
    if (app->mMouseInWindow && atWarp)
        return;
    app->SetMousePosition(mWidth / 2, mHeight / 2, false);
    mLastRawMouse[0] = mWarpedRawMouse[0] = mManager->mRawMouseX;
    mLastRawMouse[1] = mWarpedRawMouse[1] = mManager->mRawMouseY;
}

void Board::SetCursor(int cursor)
{
    LarkAppBase* app = GetAppBase();
    // The app is called only on a change of cursor.
    if (app != nullptr && app->mCursor != cursor)
        app->SetCursor(cursor);
}

// ---- Queries of the surroundings

bool Board::IsDebugModeOn() const
{
    return IsDebugMode();
}

bool Board::IsKeyHeld(int key) const
{
    // Keys outside the manager's table count as not held.
    if (mManager == nullptr || key < 0 || key >= WidgetManager::kKeyCount)
        return false;
    return mManager->mKeyDown[key];
}

bool Board::IsEditFieldFocused() const
{
    // The board's own manager: a board in a test's manager too.
    return mManager != nullptr && dynamic_cast<EditWidget*>(mManager->mFocusWidget) != nullptr;
}

bool Board::IsGamePadFastForwardHeld() const
{
    // The pad is never connected on this platform.
    return false;
}

bool Board::IsModalDialogOpen() const
{
    LarkAppBase* app = GetAppBase();
    if (app == nullptr)
        return false;
    for (Dialog* dialog : app->mDialogList)
        if (dialog->mIsModal)
            return true;
    return false;
}

bool Board::IsTopDialogId(int id) const
{
    LarkAppBase* app = GetAppBase();
    return app != nullptr && !app->mDialogList.empty() && app->mDialogList.back()->mId == id;
}

bool Board::IsAppActive() const
{
    LarkAppBase* app = GetAppBase();
    // A board outside an application (tests) counts as active.
    return app == nullptr || app->mActive;
}

bool Board::IsMouseOverBoard() const
{
    if (mManager == nullptr || !mManager->mMouseInWindow)
        return false;
    const int x = mManager->mLastMouseX;
    const int y = mManager->mLastMouseY;
    return x >= mX && y >= mY && x < mX + mWidth && y < mY + mHeight;
}

// ---- Widget operations

void Board::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    mLastRawMouse[0] = manager->mRawMouseX;
    mLastRawMouse[1] = manager->mRawMouseY;
}

void Board::RemovedFromManager(WidgetManager* manager)
{
    mParticles->Clear(0);
    mImageMgr->Clear();
    if (mLogic)
        mLogic->Detach();
    if (LarkAppBase* app = GetAppBase())
        while (!app->mDialogList.empty())
            if (!app->KillDialogObject(app->mDialogList.front()))
                break;
    Widget::RemovedFromManager(manager);
}

void Board::TouchEvent(int32_t type, int32_t touchId, int32_t x, int32_t y)
{
    if (mLogic && !IsPaused() && mLogic->HandleTouch(type, touchId, x, y))
        return;
    Widget::TouchEvent(type, touchId, x, y);
}

void Board::RefreshAll()
{
    Widget::RefreshAll();
    if (mLogic)
        mLogic->GetInterfaceObject();
}

void Board::HandleMessage(int id, AppMessage* message)
{
    Widget::HandleMessage(id, message);
    if (!mLogic)
        return;
    mLogic->OnGameEvent(id);
    // Graphics were reloaded.
    if (id == 6)
    {
        mImageMgr->Clear();
        mLogic->ReloadGraphics(true);
    }
}

void Board::GotFocus()
{
    Widget::GotFocus();
    mFocusFrame = mUpdateCount;
    mWarpedRawMouse[0] = -1;
    mWarpedRawMouse[1] = -1;
    UpdateCursor();
}

void Board::LostFocus()
{
    // The manager has already moved the focus away.
    const bool hadControl = HasControlApartFromFocus();
    Widget::LostFocus();
    if (hadControl)
        SetPaused(true, false);
    mWarpedRawMouse[0] = -1;
    mWarpedRawMouse[1] = -1;
    ResetMouseSettle();
    UpdateCursor();
}

bool Board::IsOptionsKey(int32_t key, uint16_t character, bool debugMode)
{
    // Escape and space always open the options; a debug session keeps every other key.
    if (key == kKeyEscape || key == kKeySpace || character == kKeyEscape || character == ' ')
        return true;
    if (debugMode)
        return false;
    if (key == kKeyReturn || key == kKeyDelete || key == kKeyBackspace)
        return true;
    // Outside debug, Return, Delete, Backspace and every printable ASCII letter, digit or
    // punctuation mark open them, except f, q and w in either case: 'A' and '~' do, 'F' and
    // characters above 126 do not.
    if (character == 0 || character > 126)
        return false;
    const char c = static_cast<char>(character);
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == 'f' || lower == 'q' || lower == 'w')
        return false;
    const bool letterOrDigit = (lower >= 'a' && lower <= 'z') || (c >= '0' && c <= '9');
    const bool punctuation = c > ' ' && c < 127 && !letterOrDigit;
    return letterOrDigit || punctuation;
}

void Board::ShowOptions()
{
    LarkAppBase* app = GetAppBase();
    // A second options dialog is never opened.
    if (app == nullptr || app->GetDialog(kOptionsDialog) != nullptr)
        return;
    BoardShowOptionsDialog();
}

void Board::KeyChar(uint16_t character)
{
    const bool debug = IsDebugModeOn();
    if (IsOptionsKey(0, character, debug))
    {
        ShowOptions();
        return;
    }
    if (!debug || !mLogic)
        return;
    HandleDebugKeyChar(character);
}

void Board::KeyDown(int32_t key)
{
    const bool debug = IsDebugModeOn();
    // Escape always opens the options; Backspace, Return and Delete only outside debug.
    if (key == kKeyEscape || (!debug && (key == kKeyBackspace || key == kKeyReturn || key == kKeyDelete)))
    {
        ShowOptions();
        return;
    }
    if (!mLogic || !mFocused)
        return;
    switch (key)
    {
    // The arrow keys stand in for the wheel; Q and W press the two actions and KeyUp releases
    // them.
    case kKeyUp:
        mLogic->MouseWheel(1);
        break;
    case kKeyDown:
        mLogic->MouseWheel(-1);
        break;
    case 'Q':
        mLogic->InputAction(1, true);
        break;
    case 'W':
        mLogic->InputAction(2, true);
        break;
    default:
        break;
    }
}

void Board::KeyUp(int32_t key)
{
    if (!mLogic || !mFocused)
        return;
    if (key == 'Q')
        mLogic->InputAction(1, false);
    else if (key == 'W')
        mLogic->InputAction(2, false);
}

void Board::MouseEnter()
{
    Widget::MouseEnter();
    mOutsideCount = 0;
    // A board paused without its button resumes when the mouse comes back, if the mode allows a
    // click to resume.
    if (mPaused && (mPauseButton == nullptr || !mPauseButton->mVisible) && mLogic && mLogic->CanResumeByClick())
        SetPaused(false, false);
}

void Board::MouseLeave()
{
    Widget::MouseLeave();
    mOutsideCount = 0;
}

void Board::MouseMove(int32_t, int32_t)
{
    // The board polls the mouse once per update (ForwardMouseMotion).
}

void Board::MouseDrag(int32_t x, int32_t y)
{
    MouseMove(x, y);
}

void Board::MouseDown(int32_t, int32_t, int32_t clickCode)
{
    if (mPaused)
    {
        // A press on the paused board only resumes it.
        SetPaused(false, false);
        return;
    }
    // The press that gave the focus is not a shot.
    if (mUpdateCount == mFocusFrame || !mLogic)
        return;
    mLogic->MouseDown(clickCode);
}

void Board::MouseUp(int32_t, int32_t)
{
    // The button is known only to MouseUpCount.
}

void Board::MouseUpCount(int32_t x, int32_t y, int32_t clickCode)
{
    // MouseUp does nothing here; the button reaches the mode only from this call.
    MouseUp(x, y);
    if (mLogic && !IsPaused())
        mLogic->MouseUp(clickCode);
}

void Board::MouseWheel(int32_t steps)
{
    if (mLogic && !IsPaused())
        mLogic->MouseWheel(steps);
}

// ---- Buttons and dialogs

void Board::ButtonPress(int id)
{
    // In playback these buttons close or rewind the replay in ButtonDepress instead.
    if (!mLogic || IsPlayback())
        return;
    if (id == kActionOneButton || id == kActionTwoButton)
        mLogic->InputAction(id == kActionOneButton ? 1 : 2, true);
}

void Board::ButtonMouseLeave(int id)
{
    // Leaving an action button releases its action, so it does not stay held.
    if (!mLogic || IsPlayback())
        return;
    if (id == kActionOneButton || id == kActionTwoButton)
        mLogic->InputAction(id == kActionOneButton ? 1 : 2, false);
}

void Board::ButtonDepress(int id)
{
    if (!mLogic)
        return;
    switch (id)
    {
    case kReplayButton:
        if (mLogic->CanShowReplay())
            mLogic->StartReplayPlayback();
        break;
    case kTrophyButton:
        ShowNextTrophyDialog();
        break;
    case kNextLevelButton:
        mLogic->GoToNextLevel();
        break;
    case kRestartButton:
        // Mode 5 asks first through the challenge restart dialog.
        if (GetGameMode() == 5)
            ShowChallengeRestartDialog(true);
        else
            RestartGame();
        break;
    case kPauseButton:
        SetPaused(false, false);
        break;
    case kOptionsButton:
        ShowOptions();
        break;
    case kActionOneButton:
        if (IsPlayback())
            CloseReplay();
        break;
    case kActionTwoButton:
        if (IsPlayback())
            mLogic->RewindReplay();
        break;
    default:
        break;
    }
}

void Board::DialogButtonDepress(int dialogId, int buttonId)
{
    ResetMouseSettle();
    LarkAppBase* app = GetAppBase();
    switch (dialogId)
    {
    case kChallengeRestartDialog:
        if (app != nullptr)
            app->KillDialog(dialogId);
        // Only the first button confirms; the run is then abandoned without asking again.
        if (buttonId == Dialog::kFirstButtonId)
            ShowChallengeRestartDialog(false);
        break;
    case kLoadErrorDialog:
        if (app != nullptr)
            app->KillDialog(dialogId);
        // After a load error, a game loaded from a file calls LoadGame with an empty path; any
        // other goes to the main menu.
        if (mFromFile)
            LoadGame(std::string());
        else
            BoardQuitToMainMenu();
        break;
    case kRestartDialog:
        BoardRestoreGameMusic();
        if (mLogic)
            mLogic->OnRestartDialogClosed();
        break;
    default:
        if (mLogic)
            mLogic->DialogButtonDepress(dialogId, buttonId);
        break;
    }
}

// ---- Games

void Board::StartGame(GameLogic* logic)
{
    SetLogic(logic);
    // A game started here is not from a file, so closing its replay returns to play.
    mFromFile = false;
    if (mLogic)
        mLogic->BeginPlay();
    UpdateCursor();
}

void Board::ShowLoadError(const LarkString& message)
{
    TraceLine(("Load error shown: " + message.ToUTF8()).c_str());
    LarkAppBase* app = GetAppBase();
    // Dialogs are closed from the front until the list is empty or one is not closed.
    if (app != nullptr)
        while (!app->mDialogList.empty())
            if (!app->KillDialogObject(app->mDialogList.front()))
                break;
    // An empty game stands behind the message.
    SetLogic(new GameLogic(this));
    mLogic->BeginPlay();
    mLogic->GetBackground()->UseRelaxBackground();
    if (app == nullptr)
        return;
    Dialog* dialog = app->DoDialog(kLoadErrorDialog, true, GetLocString(321), message, GetLocString(0),
                                   Dialog::BUTTONS_FOOTER);
    // With the board as listener the OK button comes back through DialogButtonDepress.
    if (dialog != nullptr)
        dialog->mDialogListener = this;
}

void Board::ShowChallengeRestartDialog(bool ask)
{
    LarkAppBase* app = GetAppBase();
    if (!ask)
    {
        // The run is abandoned: nothing of it is recorded, and a new run
        // starts from the first challenge.
        if (mLogic)
            mLogic->OnQuitGame();
        BoardStartAgain();
        return;
    }
    if (app == nullptr)
        return;
    Dialog* dialog = app->DoDialog(kChallengeRestartDialog, true, GetLocString(30), GetLocString(29), LarkString(),
                                   Dialog::BUTTONS_OK_CANCEL);
    if (dialog == nullptr)
        return;
    dialog->mDialogListener = this;
    // The confirm button gets its own label.
    if (dialog->mYesButton != nullptr)
        dialog->mYesButton->mLabel = GetLocString(147);
}

void Board::RestartGame()
{
    if (!mLogic)
        return;
    // The quit is reported before the replays and queued sounds are cleared, then the mode
    // restarts and its music plays.
    mLogic->OnQuitGame();
    BoardSuppressPowerupZoom();
    mLogic->GetReplayMgr()->Clear();
    mSounds->ClearQueue();
    mLogic->RestartGame();
    mLogic->PlayMusic();
}

void Board::CloseReplay()
{
    // A replay played from a file has no game behind it, so it ends at the main menu.
    if (mFromFile)
        BoardQuitToMainMenu();
    else if (mLogic)
        mLogic->StopReplayPlayback();
}

int Board::GetGameMode() const
{
    return mLogic ? mLogic->GetMode() : 0;
}

std::string Board::GetLevelName() const
{
    LevelInstance* level = mLogic ? mLogic->GetLevel() : nullptr;
    if (level == nullptr || level->GetLevelInfo() == nullptr)
        return std::string();
    return level->GetLevelInfo()->GetPath();
}

bool Board::HasSeveralReplays() const
{
    return mLogic && mLogic->GetReplayMgr()->GetReplayCount() > 1;
}

bool Board::IsNetDuel() const
{
    return mLogic && mLogic->IsNetworkDuel();
}

void Board::ReloadImages(bool flag)
{
    mImageMgr->Clear();
    if (mLogic)
        mLogic->ReloadGraphics(flag);
}

ButtonWidget* Board::GetGameButton(int id) const
{
    switch (id)
    {
    case kReplayButton: return mReplayButton;
    case kNextLevelButton: return mNextLevelButton;
    case kRestartButton: return mRestartButton;
    default: return nullptr;
    }
}

void Board::ShowNextTrophyDialog()
{
    if (gBoardShellHooks.mShowTrophyDialog)
        gBoardShellHooks.mShowTrophyDialog();
}

int Board::MessageBox(const LarkString& text, const LarkString& title, int flags)
{
    ResetMouseSettle();
    SetCursor(kNormalCursor);
    LarkAppBase* app = GetAppBase();
    return app != nullptr ? app->MsgBox(text, title, flags) : 0;
}

void Board::ReplaceParticleMgr()
{
    mParticles = new ParticleMgr();
}

void Board::KeepTopDialog(int slot)
{
    LarkAppBase* app = GetAppBase();
    // Only slots 1 and 2 exist.
    if (app == nullptr || slot < 1 || slot > 2 || app->mDialogList.empty())
        return;
    // The first dialog in the app's list is the one kept.
    Dialog* dialog = app->mDialogList.front();
    // A dialog kept earlier in the slot is not lost.
    delete mKeptDialogs[slot - 1];
    // The dialog leaves the app's list and becomes the board's; the focus returns to the board.
    app->KillDialogEx(dialog->mId, true, false);
    mKeptDialogs[slot - 1] = dialog;
    if (mManager != nullptr)
        mManager->SetFocus(this);
}

void Board::RestoreKeptDialog(int slot)
{
    LarkAppBase* app = GetAppBase();
    if (app == nullptr || slot < 1 || slot > 2 || mKeptDialogs[slot - 1] == nullptr)
        return;
    // Ownership passes back to the app, and the dialog takes the focus.
    auto* dialog = static_cast<Dialog*>(mKeptDialogs[slot - 1]);
    mKeptDialogs[slot - 1] = nullptr;
    app->AddDialog(dialog->mId, dialog);
    if (mManager != nullptr)
        mManager->SetFocus(dialog);
}

Widget* Board::GetKeptDialog(int slot) const
{
    return slot >= 1 && slot <= 2 ? mKeptDialogs[slot - 1] : nullptr;
}

// ---- Drawing

void Board::Draw(Graphics* g)
{
    DrawGame(g);
}

void Board::DrawGame(Graphics* g)
{
    if (!mLogic)
        return;
    {
        const bool slow = IsSlowMotionPlayback();
        // Interpolation covers only the level and overlay, at a quarter step per update, for
        // example 0.5 on the second update after a step.
        InterpolationScope interpolation(slow, static_cast<float>(mUpdateCount % 4) * 0.25f);
        mLogic->DrawLevel(g);
        mLogic->DrawOverlay(g);
    }
    // The paused text is drawn over a half-dark screen; the button shows only for an explicit
    // pause, not for an inactive app or a pausing dialog.
    if (IsPaused() && mLogic->ShowsPausedText())
    {
        g->SetColor(Color(0, 0, 0, 128));
        g->FillRect(0, 0, mWidth, mHeight);
        mLogic->DrawPausedText(g, 300);
        if (mPaused)
            DrawPauseButton(g);
    }
    DrawAimCursor(g);
}

void Board::DrawPauseButton(Graphics* g)
{
    if (mPauseButton == nullptr || !mPauseButton->mVisible)
        return;
    g->PushState();
    g->Translate(mPauseButton->mX, mPauseButton->mY);
    mPauseButton->Draw(g);
    g->PopState();
}

void Board::DrawAimCursor(Graphics* g)
{
    LarkAppBase* app = GetAppBase();
    // Drawn only while its alpha is above zero, the system cursor is hidden and the mouse is over
    // the board.
    if (mAimCursorAlpha <= 0 || app == nullptr || app->mCursor != kHiddenCursor || !IsMouseOverBoard())
        return;
    // Centred on the mouse point.
    Image* image = IMAGE_MOUSEARROW;
    if (image == nullptr || !mLogic)
        return;
    float x = static_cast<float>(mManager->mLastMouseX - mX);
    float y = static_cast<float>(mManager->mLastMouseY - mY);
    const int scheme = mLogic->GetControlScheme();
    // Schemes 8 and 9 shift the cursor by the paddle's position times 1.28, less 512 and 384: a
    // paddle at (400, 300) adds nothing, one at (500, 300) moves it 128 to the right.
    if (scheme == 8 || scheme == 9)
    {
        LevelInstance* level = mLogic->GetLevel();
        if (level != nullptr && level->GetPaddle() != nullptr)
        {
            const Vec2 centre = level->GetPaddle()->GetPosition();
            x += centre.x * 1.28f - 512.0f;
            y += centre.y * 1.28f - 384.0f;
        }
    }
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, mAimCursorAlpha));
    // The image is scaled by the board-to-app size ratio about the mouse point, so it keeps its
    // screen size.
    const float sx = app->mWidth > 0 ? static_cast<float>(mWidth) / static_cast<float>(app->mWidth) : 1.0f;
    const float sy = app->mHeight > 0 ? static_cast<float>(mHeight) / static_cast<float>(app->mHeight) : 1.0f;
    const float w = static_cast<float>(image->GetWidth());
    const float h = static_cast<float>(image->GetHeight());
    if (sx != 1.0f || sy != 1.0f)
        g->PushScale(sx, sy, x, y);
    g->DrawImageF(image, x - w / 2.0f, y - h / 2.0f);
    if (sx != 1.0f || sy != 1.0f)
        g->PopTransform();
    g->PopState();
}

}
