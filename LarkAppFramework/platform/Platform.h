#pragma once

#include "graphics/DisplayResult.h"
#include "graphics/Point.h"

#include <cstdint>
#include <string>

namespace Lark
{

class Font;
class Image;
class LarkAppBase;
class LarkString;
class MusicInterface;
class SoundManager;
class Widget;

// The host layer under the application: window and display, events,
// cursors, message boxes, clipboard, threads, the sound back ends, images
// and system fonts, the installation's folders, and the clock. Every
// operation has a neutral body, so a platform overrides only what its host
// offers; a platform that overrides nothing lets the application start up to
// MakeDisplay, which fails.
//
// The application creates its platform in its constructor, keeps the only
// pointer to it and deletes it last. Everything runs on the main thread
// except CreateThread, WaitThread, GetCurrentThreadId and the clock.
class Platform
{
public:
    // A started thread, or null. What it points to is the platform's own.
    using ThreadHandle = void*;
    using ThreadProc = void (*)(void* argument);

    // MsgBox button sets (low four bits of the code) and answers; the
    // numbering of the usual desktop message-box constants.
    enum MsgBoxButtons
    {
        MSGBOX_OK = 0,
        MSGBOX_OKCANCEL = 1,
        MSGBOX_ABORTRETRYIGNORE = 2,
        MSGBOX_YESNOCANCEL = 3,
        MSGBOX_YESNO = 4,
        MSGBOX_RETRYCANCEL = 5
    };
    enum MsgBoxAnswer
    {
        ANSWER_OK = 1,
        ANSWER_CANCEL = 2,
        ANSWER_ABORT = 3,
        ANSWER_RETRY = 4,
        ANSWER_IGNORE = 5,
        ANSWER_YES = 6,
        ANSWER_NO = 7
    };

    // app is the application served; not owned.
    explicit Platform(LarkAppBase* app);
    virtual ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // First step of the application's Init, right after the main thread's id
    // is recorded.
    virtual void Init();
    // The application's destructor, after its final Shutdown.
    virtual void AppDestroying();
    // True stops the application through its fatal-stop path during Init.
    virtual bool CheckFatalStop();
    // Just before a fatal stop ends the process.
    virtual void BeforeFatalExit();
    virtual bool UsesTextInputPanel();
    // Computes the user data folder and the resource folder.
    virtual void InitPaths();
    // Last step of the application's save at shutdown.
    virtual void AfterShutdownSave();
    // The tracked memory total passed its budget.
    virtual void MemoryBudgetExceeded();
    virtual void SetFloatHint(float hint);
    // Bytes the platform holds itself; added to the application's total.
    virtual int GetMemoryInUse();
    // True makes Shutdown return at once; the platform calls it again later.
    virtual bool DeferShutdown();
    // Makes the display and the window; 0 on success, else a DisplayResult.
    virtual int MakeDisplay(bool recreate);
    virtual void DeleteDisplay();
    // Shutdown calls it before the settings are saved.
    virtual void ShutdownStarting();
    // The last call before the process exits on one of the application's
    // exit paths.
    virtual void Quit();
    virtual bool Query3DOnExit();
    // True: switching 3D re-applies the screen mode instead of re-making the
    // display.
    virtual bool PrefersScreenModeReset();
    // Presents the finished frame; false when that failed.
    virtual bool Redraw(int argument);
    // Once a second from DrawFrame; time is the clock in milliseconds.
    virtual void SecondTick(uint32_t time);
    // Cursor index 0-12, or -1 for none.
    virtual void SetCursor(int cursor);
    virtual void SetCursorVisible(bool visible);
    // False: the platform does not show cursor images; the application
    // draws them itself.
    virtual bool SetCustomCursor(Image* image);
    // Moves the pointer to (x, y) in window pixels.
    virtual void WarpMouse(int x, int y);
    // An edit widget gained or lost the keyboard.
    virtual void SetTextInputActive(bool active, Widget* edit);
    virtual void ReservedA();
    // Whether the full-screen display is still settling: false while
    // windowed or without a display, else the negation of the display's
    // window-flag test.
    virtual bool CheckDisplayState();
    virtual bool IsHighDPIDisplay();
    // 1 the main loop starts, 0 deactivated, 1 or 4 from a screen-mode
    // switch, 9 from the activity hook.
    virtual void SetActivityState(int state);
    // A modal message box; answers a MsgBoxAnswer (0 in the base).
    virtual int MsgBox(const LarkString& text, const LarkString& title, int buttons, int flag);
    virtual bool ReservedB();
    // Around a modal message box.
    virtual void BeginPopup();
    virtual void EndPopup();
    // While true, a failed display is not re-made.
    virtual bool IsSystemBusy();
    // On every mouse-button press.
    virtual void MouseButtonDown();
    // Forgets held keys and buttons (after a popup, on deactivation).
    virtual void ResetInputState();
    virtual void ScreenModeChanged();
    virtual void HandleWindowedEvent();
    virtual bool IsMouseInWindow(bool checkFocus);
    // The largest window the screen takes, in pixels.
    virtual void GetScreenSize(bool windowed, int& width, int& height);
    // The pointer's position in the window.
    virtual Point GetMousePosition();
    virtual Point GetMouseDisplayPosition();
    virtual void PrepareOverlayDraw();
    virtual void SetWindowTitle(const LarkString& title);
    // After the application's MakeWindow succeeded.
    virtual void WindowCreated();
    virtual void ScreenModeSwitched();
    // Posts the host's pending events to the application; once per main-loop
    // pass.
    virtual void PumpEvents();
    // At the start of every timing step.
    virtual void ProcessPendingResize();
    // New sound back ends owned by the caller, or null (the application then
    // uses its null ones).
    virtual MusicInterface* CreateMusicInterface();
    virtual SoundManager* CreateSoundManager();
    virtual void SetClipboard(const LarkString& text);
    virtual LarkString GetClipboard();
    // Hands a link (UTF-8) to the desktop's browser or mail program; true
    // when it was handed over. The base uses the system opener, where the
    // platform may install its desktop service.
    virtual bool OpenURL(const std::string& url);
    // A new empty image of the display, owned by the caller, or null.
    virtual Image* CreateImage();
    virtual Font* CreateSysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline);
    virtual void DebugActionA();
    virtual void DebugActionB();
    virtual void DebugActionC();
    virtual void DebugStep(int direction);
    virtual const std::string& GetAppFolder();
    virtual std::string GetProductVersion(const std::string& folder);
    virtual std::string GetCommandLine();
    // Any thread. 0 in the base, so the application cannot tell threads
    // apart without a real platform.
    virtual uint64_t GetCurrentThreadId();
    // Any thread. Runs proc(argument) on a new thread; null when it cannot.
    virtual ThreadHandle CreateThread(ThreadProc proc, void* argument);
    // Any thread. Waits for the thread to end; nothing for null.
    virtual void WaitThread(ThreadHandle thread);
    // Handle null means the calling thread.
    virtual void SetThreadPriority(ThreadHandle thread, int level);
    virtual void ReservedC();
    virtual bool ReservedD();
    virtual bool HasSocialLogin();
    virtual void SocialLogin();
    virtual void SocialLogout();
    virtual void SocialRequest(const std::string& request);
    virtual bool ReservedE();
    virtual bool ReservedF();
    virtual bool ReservedG();
    virtual bool ReservedH();
    virtual void ReservedI();

    // The application's clock, so that the main loop can be driven by a
    // simulated clock. Any thread. The base uses the system's millisecond
    // tick count (wrapping after about 49 days), sleep and wall clock.
    virtual uint32_t GetClockMs();
    virtual void SleepMs(uint32_t milliseconds);
    // Seconds since 1970.
    virtual int64_t GetTimeSeconds();

protected:
    LarkAppBase* mApp;
    std::string mAppFolder; // nothing in the base fills it
};

}
