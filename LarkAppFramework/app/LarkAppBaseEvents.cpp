// Application events: filtering what the platform posts, the queue, the
// dispatch to the widget manager, and the activity state.
#include "app/LarkAppBase.h"

#include "app/AppMessage.h"
#include "platform/KeyCodes.h"
#include "platform/Platform.h"
#include "sound/MusicInterface.h"
#include "sound/SoundManager.h"
#include "widgets/WidgetManager.h"

#include <cstring>

namespace Lark
{

namespace
{
// Counts every kind from EVENT_KEY_DOWN to EVENT_ALT_KEY_UP inclusive, ups as well as downs, so it
// relies on those kinds being contiguous in the enum.
bool IsKeyEvent(int32_t kind)
{
    return kind >= LarkAppBase::EVENT_KEY_DOWN && kind <= LarkAppBase::EVENT_ALT_KEY_UP;
}

bool IsKeyDownEvent(int32_t kind)
{
    return kind == LarkAppBase::EVENT_KEY_DOWN || kind == LarkAppBase::EVENT_ALT_KEY_DOWN;
}
}

// Does nothing while there is no application object.
void SendAppMessage(int type, AppMessage* message)
{
    if (gLarkApp != nullptr)
        gLarkApp->HandleAppMessage(type, message);
}

// Returns true only when the event counts as consumed, and then writes 0 to *handled; a false
// return does not mean the event was dropped, since most kinds are still queued.
bool LarkAppBase::QueueAppEvent(int32_t kind, int32_t key, int32_t x, int32_t y, int32_t* handled)
{
    // The unsigned cast sends a negative kind, such as -1, to a huge value, so this one compare
    // rejects both ends of the range.
    if (uint32_t(kind) > uint32_t(EVENT_LAST))
        return false;
    // Focus is recorded before the message-box check, so it stays current while a box is up;
    // during demo playback focus events are ignored entirely.
    if (kind == EVENT_FOCUS)
    {
        if (mPlayback)
            return false;
        mHasFocus = key != 0;
    }
    // Input given to a message box never reaches the widgets.
    if (mPopupActive)
        return false;

    // Modifier flags track both the down and the up of plain and Alt keys, and are updated first
    // so the debug filter already sees this press.
    if (IsKeyEvent(kind))
    {
        bool down = IsKeyDownEvent(kind);
        if (key == kKeyShift)
            mShiftDown = down;
        else if (key == kKeyControl)
            mCtrlDown = down;
        else if (key == kKeyAlt)
            mAltDown = down;
    }
    // A key taken by the debug filter is reported handled and never queued.
    if (IsKeyDownEvent(kind) && DebugKeyFilter(key, mCtrlDown, mAltDown))
    {
        if (handled != nullptr)
            *handled = 0;
        return true;
    }
    // During playback these keys still reach the debug and demo handlers here, because
    // DispatchEvent drops everything but a quit.
    if (mPlayback)
    {
        if (kind == EVENT_KEY_DOWN)
            DebugKeyDown(key);
        else if (kind == EVENT_CHAR)
            DemoPlaybackKey(key);
    }

    QueuedEvent event;
    event.mKind = kind;
    event.mKey = key;
    event.mX = x;
    event.mY = y;
    // AppendEvent may refuse the event; the consumed result below is worked out either way.
    AppendEvent(event);

    bool consumed = false;
    // Only a quit, and Alt key-downs other than F4, are reported consumed.
    if (kind == EVENT_QUIT)
    {
        QuitEventQueued();
        consumed = true;
    }
    else if (kind == EVENT_ALT_KEY_DOWN)
    {
        // Alt+F4 is left to the system, which closes the window and then
        // posts a quit.
        consumed = key != kKeyF4;
    }
    if (consumed && handled != nullptr)
        *handled = 0;
    return consumed;
}

// Refuses while a message box is up, after a queued quit, and for a tick right behind a tick: a
// queue ending in TICK drops a new TICK, but one ending in a key event takes it.
bool LarkAppBase::AppendEvent(const QueuedEvent& event)
{
    if (mPopupActive)
        return false;
    if (!mEventQueue.empty())
    {
        int32_t last = mEventQueue.back().mKind;
        // Nothing follows a quit; ticks in a row coalesce.
        if (last == EVENT_QUIT)
            return false;
        if (event.mKind == EVENT_TICK && last == EVENT_TICK)
            return false;
    }
    mEventQueue.push_back(event);
    return true;
}

// Returns whether events remain, so a caller passing oneEvent knows to call again.
bool LarkAppBase::ProcessEventQueue(bool oneEvent)
{
    while (!mEventQueue.empty())
    {
        // The event is copied before the pop, which would destroy the front element; a dispatch
        // that remakes the window clears the queue, and the loop then simply ends.
        QueuedEvent event = mEventQueue.front();
        mEventQueue.pop_front();
        DispatchEvent(event);
        if (oneEvent)
            break;
    }
    return !mEventQueue.empty();
}

void LarkAppBase::DispatchEvent(const QueuedEvent& event)
{
    // Recording sees every event, including ones playback ignores just below.
    if (mRecording && !mShuttingDown)
        DemoRecordEvent(event);
    if (mPlayback)
    {
        // Live input is ignored while a demo plays; only a quit counts.
        if (event.mKind == EVENT_QUIT)
        {
            mQuitRequested = true;
            Shutdown();
        }
        return;
    }
    switch (event.mKind)
    {
    case EVENT_MINIMIZE:
        if (!mShuttingDown)
            SetMinimized(event.mKey == 0);
        break;
    case EVENT_TICK: DispatchIdleTick(); break;
    case EVENT_KEY_DOWN:
    case EVENT_ALT_KEY_DOWN: DispatchKeyDown(event); break;
    case EVENT_KEY_UP:
    case EVENT_ALT_KEY_UP: mWidgetManager->KeyUp(event.mKey); break;
    // Only the low 16 bits of the character code are passed on.
    case EVENT_CHAR: mWidgetManager->KeyChar(uint32_t(event.mKey) & 0xFFFF); break;
    case EVENT_QUIT:
        mQuitRequested = true;
        Shutdown();
        break;
    // Integer division turns a delta of 240 into 2 steps and anything smaller than 120 in size
    // into 0.
    case EVENT_WHEEL: mWidgetManager->MouseWheel(event.mKey / 120); break;
    case EVENT_FOCUS: DispatchFocus(); break;
    default:
        if (event.mKind >= EVENT_LBUTTON_DOWN && event.mKind <= EVENT_MOUSE_MOVE)
            DispatchMouse(event);
        break;
    }
}

void LarkAppBase::DispatchMouse(const QueuedEvent& event)
{
    // Any button event ends a pause; plain moves do not.
    if (event.mKind != EVENT_MOUSE_MOVE)
        SetPaused(false);
    if (mFinished)
        return;
    // The raw position is stored before MouseToLogical rewrites the copies x and y.
    mWidgetManager->SetRawMousePos(event.mX, event.mY);
    int32_t x = event.mX;
    int32_t y = event.mY;
    mWidgetManager->MouseToLogical(x, y);
    mWidgetManager->SetRawMousePos2(event.mExtra1, event.mExtra2);
    mWidgetManager->MouseMove(x, y);
    // The first mouse event after leaving records the same command 7 that DispatchIdleTick records
    // on entering.
    if (!mMouseInWindow)
    {
        if (mRecording)
            DemoRecordCommand(7);
        mMouseInWindow = true;
        UpdateCursor();
    }

    // Signed click codes: 1 left, -1 right, 3 middle, 2 left double,
    // -2 right double.
    static const int32_t kDownCodes[] = {1, -1, 3, 2, -2};
    static const int32_t kUpCodes[] = {1, -1, 3};
    static const int32_t kUpBits[] = {WidgetManager::kLeftButton, WidgetManager::kRightButton,
                                      WidgetManager::kMiddleButton};
    // The tables are indexed by the offset from the first kind of each range, so offset 0 gives
    // code 1 for a left press.
    if (event.mKind >= EVENT_LBUTTON_DOWN && event.mKind <= EVENT_RBUTTON_DOUBLE)
    {
        mPlatform->MouseButtonDown();
        mWidgetManager->MouseDown(x, y, kDownCodes[event.mKind - EVENT_LBUTTON_DOWN]);
    }
    else if (event.mKind >= EVENT_LBUTTON_UP && event.mKind <= EVENT_MBUTTON_UP)
    {
        int index = event.mKind - EVENT_LBUTTON_UP;
        // The input state is reset only when the released button was the last one held: with only
        // the left bit down, releasing left leaves 0; with right also held it does not.
        if ((mWidgetManager->mDownButtons & ~kUpBits[index]) == 0)
            mPlatform->ResetInputState();
        mWidgetManager->MouseUp(x, y, kUpCodes[index]);
    }
}

void LarkAppBase::DispatchKeyDown(const QueuedEvent& event)
{
    int32_t key = event.mKey;
    // Alt+Return toggles the mode unless either mode has failed; held keys are then cleared so
    // none stays marked down across the switch.
    if (event.mKind == EVENT_ALT_KEY_DOWN && key == kKeyReturn && !mWindowedFailed && !mFullScreenFailed)
    {
        SwitchScreenMode(!mWindowed);
        ClearHeldKeys();
        return;
    }
    // Ctrl+Alt+D is read from the widget manager's key array; the D still goes on to the widgets
    // unless the debug handler takes it.
    if (key == 'D' && mWidgetManager->mKeyDown[kKeyControl] && mWidgetManager->mKeyDown[kKeyAlt])
        mDebugKeys = !mDebugKeys;
    if (mDebugKeys && DebugKeyDown(key))
        return;
    mWidgetManager->KeyDown(key);
}

void LarkAppBase::ClearHeldKeys()
{
    std::memset(mWidgetManager->mKeyDown, 0, sizeof(mWidgetManager->mKeyDown));
    mCtrlDown = false;
    mAltDown = false;
    mShiftDown = false;
}

void LarkAppBase::DispatchFocus()
{
    if (mFinished || mShuttingDown)
        return;
    UpdateActiveState();
    // mHasFocus was already set when the event was queued; regaining focus in full screen redraws
    // everything.
    if (mHasFocus && !mWindowed)
        mWidgetManager->MarkAllDirty();
    // The browser taking the focus means the link opened.
    if (mUrlOpenPending && !mHasFocus)
        URLOpenSucceeded(mUrlString);
}

void LarkAppBase::DispatchIdleTick()
{
    if (mFinished || !mIdleTimerOn)
        return;
    uint32_t t = GetTicksMs();
    // A gap over 500 ms between ticks restarts the idle span; unsigned subtraction stays right
    // across tick wrap-around.
    if (t - mIdleLastTick > 500)
        mIdleStart = t;
    mIdleLastTick = t;
    // After 5 s of steady ticks and 8 s since the link was opened, lost focus means success;
    // keeping focus past 12 s means failure.
    if (mUrlOpenPending && t - mIdleStart > 5000 && t - mUrlOpenTime > 8000)
    {
        if (!mHasFocus)
            URLOpenSucceeded(mUrlString);
        else if (t - mUrlOpenTime > 12000)
            URLOpenFailed(mUrlString);
    }

    // Enter and leave are found by polling; only leaving sends MouseExit, at the current pointer
    // position mapped to logical coordinates.
    bool inWindow = mPlatform->IsMouseInWindow(true);
    if (inWindow == mMouseInWindow)
        return;
    if (mRecording && !mShuttingDown)
        DemoRecordCommand(inWindow ? 7 : 8);
    if (!inWindow)
    {
        Point p = mPlatform->GetMousePosition();
        mWidgetManager->SetRawMousePos(p.mX, p.mY);
        int32_t x = p.mX;
        int32_t y = p.mY;
        mWidgetManager->MouseToLogical(x, y);
        mWidgetManager->MouseExit(x, y);
    }
    mMouseInWindow = inWindow;
    UpdateCursor();
}

void LarkAppBase::UpdateActiveState()
{
    // Acts only on changes; losing activity also resets platform input and cancels any held mouse
    // press.
    bool active = mHasFocus && !mMinimized;
    if (active == mActive)
        return;
    mActive = active;
    if (active)
    {
        if (mAutoMuteOnMinimize)
            Unmute(true);
        mWidgetManager->GotAppFocus();
        GotFocus();
        return;
    }
    if (mAutoMuteOnMinimize)
        Mute(true);
    mWidgetManager->LostAppFocus();
    LostFocus();
    mPlatform->ResetInputState();
    mWidgetManager->CancelMouseDown();
}

void LarkAppBase::SetMinimized(bool minimized)
{
    if (minimized == mMinimized)
        return;
    mMinimized = minimized;
    if (minimized)
    {
        if (mAutoMuteOnMinimize)
            Mute(true);
    }
    else
    {
        if (mAutoMuteOnMinimize)
            Unmute(true);
        // Restoring redraws everything before the active state is re-evaluated.
        mWidgetManager->MarkAllDirty();
    }
    UpdateActiveState();
}

void LarkAppBase::SetPaused(bool paused)
{
    if (paused == mPaused)
        return;
    mPaused = paused;
    if (!paused)
    {
        // The time spent paused is not caught up.
        mLastTimerTick = GetClockMs();
        mTimeAccum = 0;
        // While suspended, unpausing leaves sound output paused.
        if (mSuspended)
            return;
    }
    if (mMusicInterface != nullptr)
        mMusicInterface->SetOutputPaused(paused);
    if (mSoundManager != nullptr)
        mSoundManager->SetOutputPaused(paused);
}

void LarkAppBase::HandleAppMessage(int type, AppMessage* message)
{
    // Type 2 always unpauses; type 1 pauses only with a nonzero value1 and AllowPauseMessage;
    // every message then reaches the widgets.
    if (type == 2)
        SetPaused(false);
    else if (type == 1 && message != nullptr && message->value1 != 0 && AllowPauseMessage())
        SetPaused(true);
    mWidgetManager->HandleMessage(type, message);
}

void LarkAppBase::SetMousePosition(int32_t x, int32_t y, bool onlyWhenActive)
{
    if (onlyWhenActive && !mActive)
        return;
    // Logical coordinates are mapped to mouse space, stored as the raw position, then the pointer
    // is moved there.
    mWidgetManager->LogicalToMouse(x, y);
    mWidgetManager->SetRawMousePos(x, y);
    mPlatform->WarpMouse(x, y);
}

void LarkAppBase::SetTextInputActive(bool active, Widget* edit)
{
    mPlatform->SetTextInputActive(active, edit);
}

}
