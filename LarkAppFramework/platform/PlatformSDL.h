#pragma once

#include "graphics/Rect.h"
#include "platform/Platform.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SDL_Cursor;
struct SDL_Window;
union SDL_Event;

namespace Lark
{

class NativeDisplay;

// The desktop platform: SDL2 for the window, events, cursors, display modes,
// clipboard, links and threads, syslog for the system log, and the XDG user
// data folder. The application's constructor creates it (through the
// platform factory that main installs); it starts SDL's video and ends SDL
// when it is deleted, last of all.
//
// MakeDisplay makes the SDLDisplay: with 3D on, its window with an OpenGL
// context and the accelerated interface, whose frames Redraw presents; with
// 3D off, a plain SDL window of the application's size into which the
// display copies its software screen.
//
// Everything runs on the main thread except CreateThread, WaitThread,
// GetCurrentThreadId, the clock and MsgBox (which shows nothing off the main
// thread).
class PlatformSDL : public Platform
{
public:
    static constexpr int kCursorCount = 13;
    static constexpr int kBlankCursor = 11;
    static constexpr uint32_t kDoubleClickMs = 300;
    static constexpr uint32_t kTimerEventMs = 100;
    // The wait after the first display of the process is made full screen,
    // so that the desktop's switch has completed before the first frame.
    static constexpr uint32_t kFullScreenSettleMs = 1000;
    // Characters GetClipboard gives at most.
    static constexpr int kClipboardMaxChars = 1024;

    // One screen as the desktop reports it, in desktop pixels.
    struct ScreenRects
    {
        Rect mFull;
        Rect mUsable; // without panels and docks
    };

    // One button of a message box: its label, the answer it gives, and
    // whether Return (default) or Escape (cancel) presses it.
    struct MsgBoxButton
    {
        const char* mLabel;
        int mAnswer;
        bool mDefault;
        bool mEscape;
    };

    explicit PlatformSDL(LarkAppBase* app);
    ~PlatformSDL() override;

    // The process's real arguments, which GetCommandLine hands to the
    // application's command-line parser. main calls it before it builds the
    // application.
    static void SetCommandLineArgs(int argc, const char* const* argv);
    // The arguments as one line: separated by blanks, an argument that is
    // empty or holds a blank or a tab quoted with '"'. The parser has no escape for
    // '"' itself, so double quotes inside an argument are dropped.
    static std::string JoinCommandLine(const std::vector<std::string>& args);

    void Init() override;
    // A game nobody could see is stopped before it opens its invisible
    // window: on an unasked screenless driver (IsUnaskedScreenlessDriver)
    // it prints kNoDisplayMessage and answers true, and the application's
    // fatal stop ends the run with status 1.
    bool CheckFatalStop() override;
    void InitPaths() override;
    bool DeferShutdown() override;
    int MakeDisplay(bool recreate) override;
    // An SDLImage bound to the display.
    Image* CreateImage() override;
    void DeleteDisplay() override;
    void Quit() override;
    bool Redraw(int argument) override;
    void SetCursor(int cursor) override;
    void SetCursorVisible(bool visible) override;
    void WarpMouse(int x, int y) override;
    bool IsHighDPIDisplay() override;
    int MsgBox(const LarkString& text, const LarkString& title, int buttons, int flag) override;
    void BeginPopup() override;
    bool IsMouseInWindow(bool checkFocus) override;
    void GetScreenSize(bool windowed, int& width, int& height) override;
    Point GetMousePosition() override;
    void SetWindowTitle(const LarkString& title) override;
    void PumpEvents() override;
    void ProcessPendingResize() override;
    // The sound manager and music interface over our audio layer (SDL
    // audio). A device that does not start leaves the manager
    // uninitialized, and the application runs silent.
    MusicInterface* CreateMusicInterface() override;
    SoundManager* CreateSoundManager() override;
    void SetClipboard(const LarkString& text) override;
    LarkString GetClipboard() override;
    // A system font drawn through FreeType from the installed face closest
    // to the name; the metrics-only SysFont where no face file is found.
    Font* CreateSysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline) override;
    std::string GetProductVersion(const std::string& folder) override;
    std::string GetCommandLine() override;
    uint64_t GetCurrentThreadId() override;
    ThreadHandle CreateThread(ThreadProc proc, void* argument) override;
    void WaitThread(ThreadHandle thread) override;

    // The usable area of the screen that shows the window; without a window,
    // of the screen holding the preferred position (the origin when there
    // is none), else of the first screen. Desktop pixels.
    Rect GetScreenWorkArea();
    // Whether the application has a stored window position (mPreferredX is
    // not -1) that a screen still shows: a position on a screen that is
    // gone would hide the window.
    static bool IsPreferredPositionOnScreen(const LarkAppBase& app);
    SDL_Window* GetWindow() const { return mWindow; }
    NativeDisplay* GetDisplay() const { return mDisplay; }
    SDL_Cursor* GetCursorHandle(int index) const;
    // Whether the pointer shows: a cursor is chosen and it was not hidden on
    // request.
    bool IsPointerShown() const { return mCursorChosen && mShownByRequest; }
    // Width and height the window frame adds to the content area.
    void GetFrameInsets(int& width, int& height) const;

    // True when message boxes must answer at once: GLIMMER_HEADLESS is set
    // (to anything but "" or "0"), or SDL runs on its offscreen or dummy
    // video driver.
    static bool IsHeadless();
    // True when SDL runs on a video driver that shows nothing ("offscreen"
    // or "dummy", SDL's fallback without an X or Wayland display) although
    // nobody asked for one: SDL_VIDEODRIVER is unset or empty and
    // GLIMMER_HEADLESS is not set (as IsHeadless reads it). The arguments
    // are the driver's name and the two variables' values (null when unset).
    static bool IsUnaskedScreenlessDriver(const char* driver, const char* videoDriverVariable,
                                          const char* headlessVariable);
    // What a start-up without a display stops with.
    static constexpr const char* kNoDisplayMessage =
        "No display found: run Glimmerfall on a desktop, or under xvfb-run";

    // Desktop rules, without the desktop, so that they can be checked alone.
    // The work area: the usable rectangle of windowScreen when it is a valid
    // index, else of the first screen whose full rectangle holds (x, y)
    // ((0, 0) when x is -1), else of the first screen; an empty rectangle
    // without screens.
    static Rect ChooseWorkArea(const std::vector<ScreenRects>& screens, int windowScreen, int x, int y);
    // Over all display modes, the largest width and separately the largest
    // height; 10000 x 10000 without modes or when either is 0.
    static void LargestModeSize(const std::vector<std::pair<int, int>>& modes, int& width, int& height);
    // The frame insets from the border sizes the desktop reports; 0 x 0 when
    // it reports none, 100 x 100 when either comes out negative.
    static void FrameInsetsFromBorders(bool known, int top, int left, int bottom, int right, int& width,
                                       int& height);
    // The buttons of a button-set code (its low four bits), in the order
    // they are shown.
    static std::vector<MsgBoxButton> MsgBoxButtonsFor(int buttons);
    // The answer of a box that nobody can see: its default button's, and 2
    // for a plain OK box, as the desktop box answers for it.
    static int DefaultMsgBoxAnswer(int buttons);
    // What a pressed button answers (buttonAnswer -1: the box was closed).
    static int MsgBoxResult(int buttons, int buttonAnswer);
    // Clipboard text (UTF-8) narrowed to 8-bit characters: a character up to
    // 255 stays, any other (a surrogate pair counting once) becomes '?';
    // ends at the first zero or after kClipboardMaxChars characters.
    static LarkString NarrowClipboardText(const char* utf8);
    // A link as the desktop's opener gets it: a URL with a scheme has its
    // blanks, control characters, non-ASCII bytes and characters that URLs
    // do not allow percent-escaped; a file path goes as it is. Empty (refused)
    // for an empty link or one that begins with '-', which the opener would
    // read as an option.
    static std::string EscapeLinkForOpener(const std::string& utf8);
    // The resource folder of an installation or a build tree: "data" beside
    // the program, else beside its folder, else one folder further up;
    // empty when none is a folder.
    static std::string FindResourceFolder(const std::string& programFolder);
    // Where a logical screen of the real size shows in a window: as large as
    // it fits with its aspect kept, centred.
    static Rect FitPresentRect(int windowWidth, int windowHeight, int realWidth, int realHeight);
    // The 32 x 32 bitmaps of a built-in cursor for SDL_CreateCursor (rows of
    // 4 bytes, leftmost pixel in the top bit) and its hot spot; false for an
    // index without a cursor (12 and out of range).
    static bool BuildCursorBitmap(int index, uint8_t data[128], uint8_t mask[128], int& hotX, int& hotY);

protected:
    // One SDL event, as PumpEvents handles it.
    void HandleEvent(const SDL_Event& event);

private:
    void CreateCursors();
    void FreeCursors();
    void SetCursorChosen(bool chosen);
    void SetShownByRequest(bool shown);
    void ApplyPointerVisibility();
    bool IsMainThread();
    void MeasureFrameInsets();

    // Display and window.
    int CreateWindow();
    int ApplyScreenMode();
    void NoteWindowMode();
    // The SDL display's window with its OpenGL context and accelerated
    // interface; the display owns that window.
    int MakeAcceleratedDisplay();
    // The display object, made on first need (without a window).
    void MakeDisplayObject();
    // Images that outlive the display keep their pictures in 32-bit pixels.
    void ForgetDisplayInImages();
    // Drawing in software: the display lets go of its context, and a window
    // it made stays in use as the plain window.
    void UseDisplayWindowPlain();
    bool DisplayOwnsWindow() const;
    void GetWindowedSize(int& width, int& height) const;
    void ApplyDesktopWindowSettings();

    // Event pump.
    bool PumpTimer();
    void Post(int32_t kind, int32_t key, int32_t x, int32_t y);
    void HandleWindowEvent(uint8_t kind, int32_t data1, int32_t data2);
    void HandleWindowMoved(int32_t x, int32_t y);
    void HandleWindowResized(int32_t width, int32_t height);
    void UpdatePresentRect(int32_t width, int32_t height);
    void TranslateKey(bool down, int32_t sdlKey, uint16_t modifiers);
    void TranslateText(const char* utf8);
    void TranslateButtonDown(int button, int32_t x, int32_t y);
    void TranslateButtonUp(int button, int32_t x, int32_t y);

    NativeDisplay* mDisplay = nullptr; // owned; the application holds the same pointer
    SDL_Window* mWindow = nullptr;     // owned; null while there is no window
    int mWindowWidth = 0;          // the window size last seen, in pixels
    int mWindowHeight = 0;
    bool mVideoStarted = false;
    bool mRegistryLoaded = false; // Init loaded it; the destructor saves it

    SDL_Cursor* mCursors[kCursorCount] = {}; // owned; null where none is made
    SDL_Cursor* mLastCursor = nullptr;       // not owned; null: set the next one
    bool mCursorChosen = true;
    bool mShownByRequest = true;

    // Double clicks: press times per button (0 left, 1 middle, 2 right), ms.
    bool mMovedSinceLastPress = false;
    uint32_t mLastPressTime[3] = {0, 0, 0};

    uint32_t mPendingResize = 0; // clock at the resize, ms; 0 for none
    bool mTimerStarted = false;
    uint32_t mLastTimerEvent = 0; // ms

    bool mDisplayMadeOnce = false;
    bool mShutdownDeferred = false;

    int mFrameInsetWidth = 0;
    int mFrameInsetHeight = 0;

    // The thread that made the platform: the main thread until the
    // application records its own.
    uint64_t mCreatorThreadId = 0;
};

}
