#pragma once

#include "widgets/ButtonListener.h"
#include "widgets/DialogListener.h"
#include "graphics/SharedImageRef.h"

#include "files/RegularFile.h"
#include "math/Ratio.h"
#include "streams/Buffer.h"
#include "text/LarkString.h"
#include "threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Lark
{

class AppFontHost;
class AppGraphicsHost;
class AppMessage;
class Dialog;
class Buffer;
class Font;
class Image;
class ImageLoadParams;
class Graphics;
class MainThreadJobQueue;
class MemoryImage;
class MusicInterface;
class NativeDisplay;
class Platform;
class ResourceManager;
class SoundManager;
class UserDataMgr;
class Widget;
class WidgetManager;

// The application object. Exactly one exists per process: the game derives
// its application class from it, builds it on the stack of main and calls
// Init, Start, Shutdown and the destructor, in that order. Every other part
// reaches it through gLarkApp.
//
// It owns the platform, the widget manager, the sound manager and the music
// interface; it holds the window geometry, the volumes, the timing state of
// the main loop, the event queue and the property tables. Its virtual
// operations are the hooks the game overrides.
//
// Threads: everything runs on the main thread, except LoadingThreadProc (on
// the loading thread) and Shutdown, which another thread may call; it then
// only raises mShutdownFromThread, and the main loop completes it.
class LarkAppBase : public ButtonListener, public DialogListener
{
public:
    // Makes the application's platform. The application owns the result.
    using PlatformFactory = std::function<Platform*(LarkAppBase* app)>;

    // One queued application event; see QueueAppEvent for the kinds.
    struct QueuedEvent
    {
        int32_t mKind = 0;
        int32_t mX = 0;      // window pixels, where the kind has a mouse position
        int32_t mY = 0;
        float mExtra1 = 0;   // second raw mouse position; 0 in every event posted here
        float mExtra2 = 0;
        int32_t mKey = 0;    // key, character, button state or detail of the kind
    };

    // Event kinds. The numbers are the contract with the platform's event
    // pump; keys are desktop virtual-key codes (16 Shift, 17 Control,
    // 18 Alt, 13 Return, 115 F4).
    enum EventKind
    {
        EVENT_MINIMIZE = 0,      // key 0 minimized, 1 restored
        EVENT_TICK = 2,          // at most every 100 ms
        EVENT_LBUTTON_DOWN = 3,
        EVENT_RBUTTON_DOWN = 4,
        EVENT_MBUTTON_DOWN = 5,
        EVENT_LBUTTON_DOUBLE = 6,
        EVENT_RBUTTON_DOUBLE = 7,
        EVENT_LBUTTON_UP = 8,
        EVENT_RBUTTON_UP = 9,
        EVENT_MBUTTON_UP = 10,
        EVENT_MOUSE_MOVE = 11,
        EVENT_KEY_DOWN = 12,
        EVENT_ALT_KEY_DOWN = 13,
        EVENT_KEY_UP = 14,
        EVENT_ALT_KEY_UP = 15,
        EVENT_CHAR = 16,         // key is a UTF-16 code unit
        EVENT_QUIT = 17,
        EVENT_WHEEL = 18,        // key is wheel steps x 120
        EVENT_FOCUS = 21,        // key 1 gained, 0 lost
        EVENT_LAST = 22
    };

    // ---- Services and ownership ----
    Mutex mCritSect;                 // guards mImageSet and the memory totals
    int32_t mMemoryInUse = 0;
    int32_t mPlatformMemoryInUse = 0;
    Platform* mPlatform = nullptr;   // owned
    UserDataMgr* mUserDataMgr = nullptr; // owned; made by the constructor, deleted last
    WidgetManager* mWidgetManager = nullptr; // owned
    ResourceManager* mResourceManager = nullptr; // owned; the resource manifest and its groups
    SoundManager* mSoundManager = nullptr;   // owned; null until Init
    MusicInterface* mMusicInterface = nullptr; // owned; null until Init
    NativeDisplay* mDisplay = nullptr; // the platform's; null while there is none

    // ---- Identity and folders ----
    uint32_t mRandomSeed = 0;        // seconds since 1970 at Init
    std::string mDisplayName;
    std::string mCompanyName;
    // Names the per-user data folder; empty: mCompanyName does.
    std::string mCompanyFullName;
    std::string mDataSubFolder1;
    std::string mDataSubFolder2;
    std::string mProductName = "Product";
    LarkString mTitle = "LarkApp";
    std::string mRegistryKey;
    std::string mStartDir;           // the program's folder, or "-changedir"
    bool mChangedDir = false;
    std::string mProductVersion;

    // ---- Window geometry (pixels) ----
    int32_t mPreferredX = -1;
    int32_t mPreferredY = -1;
    int32_t mPreferredWidth = 0;     // 0: not stored
    int32_t mPreferredHeight = 0;
    int32_t mWidth = 640;            // logical (design) size
    int32_t mHeight = 480;
    int32_t mWindowedWidth = 0;      // 0: the real size
    int32_t mWindowedHeight = 0;
    int32_t mRenderWidth = 0;        // drawing surface; 0: the logical size
    int32_t mRenderHeight = 0;
    float mWindowScaleFactor = 0;
    int32_t mColorDepth = 32;
    Ratio mAspectRatio;              // 4:3

    // ---- Flags ----
    bool mNoSound = false;
    bool mNoMusic = false;
    bool mCommandLineParsed = false;
    bool mBlockingMainLoop = true;   // false: a host drives UpdateApp; the loop never sleeps
    bool mExitOnFatalStop = true;
    bool mFinished = false;          // Deactivate ran
    bool mRunning = false;           // between Start and FinishMainLoop
    // Set once by Shutdown on the main thread; the loading thread asks it
    // to stop early.
    std::atomic<bool> mShuttingDown{false};
    bool mExitLoopStep = false;
    bool mWindowed = true;
    bool mWindowedAtCreation = true; // mWindowed when the display was made
    bool mFullRedraw = false;
    bool mWindowedFailed = false;
    bool mFullScreenFailed = false;
    // The alternate display setting: on when the flag is set and the value
    // lies in 1..255.
    bool mAltDisplay = false;
    uint16_t mAltDisplayValue = 0;
    bool mInitialized = false;
    bool mScreenSaverMode = false;
    bool mPopupActive = false;
    bool mSettingsRead = false;
    bool mUrlOpenPending = false;
    bool mShutdownAfterUrl = false;
    bool mRememberMute = false;
    bool mMutedForDemo = false;
    bool mAutoMuteOnMinimize = true;
    bool mPauseMusicOnMute = false;
    // Raised by the last release of a shared image, on any thread.
    std::atomic<bool> mSharedImagesReleased{false};
    bool mInDraw = false;
    bool mDrawSkipped = false;
    bool mUpdatedSinceDraw = true;
    bool mDemoHold = false;
    bool mPaused = false;
    bool mSuspended = false;
    bool mMouseInWindow = false;
    bool mIdleTimerOn = false;
    bool mHasFocus = false;
    bool mMinimized = false;
    bool mStateFlag = false;
    bool mActive = false;
    bool mShowFPS = false;
    int32_t mFpsMode = 0;
    bool mFpsFlag = false;
    bool mCustomCursors = false;
    bool mForceDraw = false;
    bool mQuitRequested = false;
    bool mDebugKeys = false;
    bool mResizable = false;
    bool mKeepAspect = false;
    bool mSetLogicalFromWindow = false;
    bool mAllowMaximizeFullScreen = true;
    bool mCtrlDown = false;
    bool mAltDown = false;
    bool mShiftDown = false;
    bool mVsyncUpdates = false;      // pace updates by drawn frames
    bool mVsyncBroken = false;       // vsync pacing proved unreliable; never cleared
    bool mWaitForVSync = false;
    bool mSoftVSync = true;
    bool mDisplay3DChanged = false;
    bool mDefault3D = false;
    bool mUsePreferredSize = true;
    bool mWidescreenStretch = false;
    bool mCleanExit = true;          // false: the previous run ended without its shutdown save
    // Raised by Shutdown on another thread; the main loop completes it.
    std::atomic<bool> mShutdownFromThread{false};

    // ---- Counters and timers ----
    // Logical updates since start; counted by the main thread, read by the
    // loading thread when it stamps the sounds it loads.
    std::atomic<int32_t> mUpdateCount{0};
    int32_t mUpdateDepth = 0;        // nesting of UpdateAppStep
    int32_t mMuteCount = 0;
    int32_t mAutoMuteCount = 0;
    int32_t mCursor = 0;             // 0-12
    uint64_t mMainThreadId = 0;
    uint32_t mStartTicks = 0;
    int32_t mRefreshRate = 100;      // Hz
    int32_t mUpdatePeriod = 10;      // ms per logical update
    double mSpeed = 1.0;             // always positive

    // ---- Frame timing (main loop) ----
    int32_t mLoopState = 0;          // 0 events, 1 timing due, 2 update ran, 3 frame ended
    int32_t mUpdatesThisFrame = 0;
    double mTimeAccum = 0;           // ms owed to updates; never above kMaxTimeOwedMs
    double mFracAccum = 0;           // fractional update carry of vsync pacing
    uint32_t mLastTimerTick = 0;     // 0: none yet
    int32_t mCatchUpSuppressMs = 0;  // while above 0, leftover time is dropped
    uint32_t mLagCheckCounter = 0;
    uint32_t mLastLagCheck = 0;
    int32_t mLagCount = 0;
    uint32_t mLastDrawTime = 0;
    uint32_t mNextDrawTime = 0;      // while loading: earliest next frame
    uint32_t mLastSecondTick = 0;
    uint32_t mLastFastDrawTime = 0;  // playback catch-up: last progress draw
    bool mFastDrawTimeSet = false;
    bool mDisplayLost = false;       // the last present failed
    uint32_t mLastDisplayRemake = 0; // clock ms of the last re-make of a lost display; 0: none

    // ---- Idle tick and link watch ----
    uint32_t mIdleLastTick = 0;
    uint32_t mIdleStart = 0;
    std::string mUrlString;
    uint32_t mUrlOpenTime = 0;

    // ---- Volumes (0..1) ----
    double mMusicVolume = 0.85;
    double mSfxVolume = 0.85;
    double mSavedMusicVolume = 0;
    double mSavedSfxVolume = 0;

    // ---- Loading thread ----
    bool mStartLoadingThreadAtStart = true;
    bool mLoadingThreadStarted = false;
    // Set on the loading thread when LoadingThreadProc has returned; polled
    // by the update gate on the main thread.
    std::atomic<bool> mLoadingThreadDone{false};
    bool mLoadingThreadCompleted = false; // the update gate saw it done
    bool mYieldToLoadingThread = false;
    // Progress, set by the game on the loading thread.
    std::atomic<int32_t> mLoadingTotal{0};
    std::atomic<int32_t> mLoadingDone{0};
    void* mLoadingThreadHandle = nullptr; // the platform's thread handle

    // ---- Demo recording and playback ----
    bool mRecording = false;
    bool mPlayback = false;          // never both
    int32_t mRecordNumber = -1;
    int32_t mPlayNumber = -1;
    std::string mDemoBaseName = "larkapp";
    std::string mDemoFileName;       // base name + ".dmo"
    int32_t mDemoTargetUpdate = 0;   // playback runs unpaced until mUpdateCount reaches it
    bool mDemoFastForward = false;
    bool mDemoStepDraw = false;
    bool mDemoLoadingCompleted = false;
    int32_t mDemoNextUpdate = 0;     // update number of the next demo command
    int32_t mDemoEndUpdate = 0;      // playback: the update count at which the recording ended
    int32_t mDemoMouseX = 0;         // the last mouse position written or replayed (logical)
    int32_t mDemoMouseY = 0;
    bool mDemoHeaderConsumed = true; // the next command header must be read
    bool mDemoShortForm = false;     // the current command is of the short form
    int32_t mDemoCommand = 0;        // id of the current command
    int32_t mDemoCommandCount = 0;   // headers written or read
    int32_t mDemoCommandBitPos = 0;  // read position of the current header
    bool mDemoFileLoaded = false;    // playback: the stream came from a demo file
    Buffer mDemoBuffer;              // the command stream; main thread only
    std::list<std::pair<std::string, int32_t>> mDemoMarks; // (name, update)
    // Told of every command header written or read, with its update number,
    // form and id, in stream order; empty by default. A developer's aid.
    std::function<void(int32_t update, bool shortForm, int32_t id)> mDemoCommandTrace;

    // ---- Tables ----
    uint8_t mKeyMap[256];            // identity
    uint8_t mKeyMapReverse[256];     // all 255
    std::map<std::string, LarkString> mStrings; // framework message texts by id
    std::map<std::string, bool> mBoolProps;
    std::map<std::string, int32_t> mIntProps;
    std::map<std::string, double> mDoubleProps;
    std::set<MemoryImage*> mImageSet; // every live MemoryImage; under mCritSect
    SharedImageMap mSharedImages;    // under mCritSect; the table owns the entries' images
    // Bytes; at 0 every growth is reported to the platform. One for each
    // total (mMemoryInUse, mPlatformMemoryInUse).
    int32_t mMemoryBudget = 0;
    int32_t mPlatformMemoryBudget = 0;
    std::list<std::pair<Widget*, int32_t>> mDeferredDeletions; // (widget, update depth)
    std::map<int32_t, Dialog*> mDialogs; // open dialogs by id; owned
    std::list<Dialog*> mDialogList;  // the same dialogs, in the order they were added
    std::deque<QueuedEvent> mEventQueue;
    LarkString mThreadErrorText;     // under mCritSect

    // The platform comes from the default factory (see SetDefaultPlatformFactory).
    LarkAppBase();
    // The platform comes from makePlatform (a test platform, for example).
    explicit LarkAppBase(const PlatformFactory& makePlatform);
    ~LarkAppBase() override;
    LarkAppBase(const LarkAppBase&) = delete;
    LarkAppBase& operator=(const LarkAppBase&) = delete;

    // The factory the default constructor uses; an empty one gives the
    // neutral Platform.
    static void SetDefaultPlatformFactory(PlatformFactory factory);

    // ---- Virtual operations (the game's hooks) ----
    virtual bool UpdateWhenMinimized();
    virtual bool ProcessFrame();
    virtual void UpdateFrames();
    virtual bool DoUpdateFrames();
    virtual void DoUpdateFramesF(float fraction);
    virtual int32_t MakeDisplay(bool recreate);
    virtual void MakeWindow();
    virtual void UpdateCursor();
    virtual void ReInitImages();
    virtual void DeleteExtraImageData();
    virtual void DeleteNativeImageData();
    // Once, when the update gate sees the loading thread done.
    virtual void RebuildUIResources();
    virtual void InitSoundManager();
    virtual MusicInterface* CreateMusicInterface();
    // End of Init: the game's start-up.
    virtual void InitHook();
    virtual void ShutdownHook();
    virtual void AfterMainLoop();
    // Runs on the loading thread.
    virtual void LoadingThreadProc();
    virtual void SuspendHook();
    virtual void EnterSuspend();
    virtual void LeaveSuspend();
    virtual void PreShutdownSave();
    virtual void WriteToRegistry();
    virtual void ReadFromRegistry();
    virtual void PreWindowHook();
    virtual void AfterSettingsHook();
    virtual void SpareHookA();
    virtual bool ReturnsTrueHook();
    virtual void WriteImageMemoryReport();
    virtual void RehupWidgets();
    virtual void HandleAppMessage(int type, AppMessage* message);
    virtual void BeginPopup();
    virtual void EndPopup();
    virtual int MsgBox(const LarkString& text, const LarkString& title, int buttonSet);
    // Shows text in a fatal-error box; exitAfter ends the process (status 1).
    virtual void PopupError(const LarkString& text, bool exitAfter);
    // Deletes the widget at the next safe point of the main loop.
    virtual void SafeDeleteWidget(Widget* widget);
    // Receives the texts that screen-saver mode does not show.
    virtual void SuppressedMessage(const LarkString& text);
    virtual void URLOpenFailed(const std::string& url);
    virtual void URLOpenSucceeded(const std::string& url);
    virtual void Deactivate();
    virtual std::string GetProductVersion();
    virtual void SpareHookB();
    virtual void Shutdown();
    virtual void ParseCommandLine();
    virtual void ParseCommandLineString(const std::string& text);
    virtual void HandleCmdLineParam(const std::string& name, const std::string& value);
    virtual void ActivityChanged(bool active);
    virtual void FatalStop();
    virtual void Start();
    virtual void Init();
    virtual void BeforeDisplayInit();
    virtual void AfterDisplayInit();
    // True when the hook changed the working folder itself.
    virtual bool ChangeDirHook(const std::string& path);
    virtual void PlaySample(int32_t soundId);
    virtual void PlaySamplePan(int32_t soundId, int32_t pan);
    virtual double GetMusicVolume();
    virtual double GetSfxVolume();
    virtual bool IsMuted();
    virtual void SetMusicVolume(double volume);
    virtual void SetSfxVolume(double volume);
    // Counted muting; automatic mutes come from minimizing.
    virtual void Mute(bool automatic);
    virtual void Unmute(bool automatic);
    // 0..1.
    virtual double GetLoadingThreadProgress();
    virtual int32_t GetWindowWidth();
    virtual int32_t GetWindowHeight();
    virtual void GetCurrentWindowSize(int32_t& width, int32_t& height);
    virtual void GetMaxWindowSize(int32_t& width, int32_t& height);
    virtual void FitWindowToScreen();
    virtual bool AllowPauseMessage();
    virtual void SwitchScreenMode(bool windowed);
    virtual void SwitchScreenModeEx(bool windowed, bool is3D, bool force);
    virtual void ModalOpen();
    virtual void ModalClose();
    void DialogButtonPress(int dialogId, int buttonId) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;
    virtual void RequestExit(bool exit);
    virtual void GotFocus();
    virtual void LostFocus();
    virtual bool IsConfirmKey(int key);
    // True consumes the key (developer keys).
    virtual bool DebugKeyDown(int key);
    // True consumes the key before it is queued.
    virtual bool DebugKeyFilter(int key, bool control, bool alt);
    // Offered every key-down (key, 0, true), key-up (key, 0, false) and
    // typed character (0, character, true) before the focus widget; true
    // consumes it.
    virtual bool ControllerInput(int key, int character, bool down);
    virtual bool TouchEventHook(int type, int index, int x, int y);
    virtual void QuitEventQueued();
    virtual void SpareHookC();
    virtual LarkString GetEmptyText();
    virtual void WindowResized();
    virtual bool DrawFrame(bool force);
    virtual void RedrawScreen(int argument);
    virtual void PushScreenTransform(Graphics* g);
    virtual void PopScreenTransform(Graphics* g);
    // Start of Init, after the working folder is set: the game adds its
    // pack file here.
    virtual void PreInitHook();
    virtual void InitSettingsHook();
    virtual void MainLoop();
    virtual bool UpdateAppStep(bool* updated);
    virtual bool UpdateApp();
    virtual bool IsStateFlagClear();

    // ---- Lifecycle ----
    void FinishMainLoop();
    void StartLoadingThread();
    // Status 0 for a normal quit, 1 for every failure.
    [[noreturn]] void DoExit(int status);
    // What the process should exit with once Start has returned: 0 after a
    // normal quit, 1 when the run ended through a failure that shut the
    // application down instead of ending the process (an error raised on
    // another thread, a fatal stop that does not exit). main returns it.
    int GetExitStatus() const { return mExitStatus.load(); }
    // Any thread; a failure status is never lowered again.
    void SetExitStatus(int status);
    // Jobs that other threads hand to the main thread; the loop works them
    // off every step (see MainThreadJobQueue).
    MainThreadJobQueue& GetMainThreadJobs() { return *mMainThreadJobs; }
    void SaveOnShutdown(bool runHook);
    void InitPaths();
    void EmptyInitStep();

    // ---- Main loop and timing ----
    void UpdateFrameTimer();
    // Forgets the time owed to updates (after long operations); with
    // suppressCatchUp the next second's updates drop their leftover time.
    void ClearUpdateBacklog(bool suppressCatchUp);
    void ProcessDeferredDeletions();
    int32_t GetRealWidth() const;
    int32_t GetRealHeight() const;
    void SetWindowTitle(const LarkString& title);
    void SetCursor(int32_t cursor);

    // ---- Display and window modes (LarkAppBaseDisplay.cpp) ----
    // Re-applies the current screen mode and 3D setting.
    virtual void ResetScreenMode();
    // Switches accelerated drawing; with remake the display is made again
    // (a failure falls back to software drawing, or is fatal without 3D).
    void Set3DAcceleration(bool is3D, bool remake);
    // Enlarges a resizable window to the scale factor of the screen.
    virtual void AdjustWindowScale();
    // The user resized the window to (width, height) client pixels.
    void ApplyWindowSize(int32_t width, int32_t height, bool force);
    virtual void WindowMaximized();
    bool Is3DAccelerated();
    bool Is3DRecommended();
    bool Is3DSupported();

    // ---- Dialogs by id (LarkAppBaseDialogs.cpp) ----
    // A new dialog of the framework; the game makes its own skinned ones.
    virtual Dialog* NewDialog(int id, bool modal, const LarkString& title, const LarkString& header,
                              const LarkString& footer, int buttonMode);
    // Replaces any dialog of this id with a new one and shows it.
    virtual Dialog* DoDialog(int id, bool modal, const LarkString& title, const LarkString& header,
                             const LarkString& footer, int buttonMode);
    // Shows the dialog under id and takes ownership; a dialog already shown
    // under id is removed and deleted at the next safe point. A dialog of
    // width 0 is laid out first.
    virtual void AddDialog(int id, Dialog* dialog);
    virtual void AddDialogObject(Dialog* dialog);
    virtual Dialog* GetDialog(int id);
    virtual int GetDialogCount();
    // False when no dialog has this id.
    virtual bool KillDialogEx(int id, bool removeWidget, bool deleteIt);
    virtual bool KillDialog(int id);
    virtual bool KillDialogObject(Dialog* dialog);
    // Shows a resource error: at once on the main thread; from another
    // thread the text waits for the main thread, which shows it when it
    // completes the shutdown that exitAfter then requests.
    void ShowResourceError(const LarkString& text, bool exitAfter);
    // The same with the resource manager's error text.
    void ShowResourceError(bool exitAfter);

    // ---- Settings store (LarkAppBaseSettings.cpp) ----
    // Values under "SOFTWARE\" + mRegistryKey; a name "A\B" is the value B
    // of the subkey A. Types: 1 string, 3 binary, 4 32-bit integer. Every
    // access takes part in demo recording and playback. All answer false
    // with an empty mRegistryKey.
    bool RegistryWrite(const std::string& name, uint32_t type, const uint8_t* data, uint32_t length);
    // length: the buffer's capacity in, the value's length out.
    bool RegistryRead(const std::string& name, uint32_t* type, uint8_t* buffer, uint32_t* length);
    bool RegistryWriteString(const std::string& name, const std::string& value);
    bool RegistryWriteLarkString(const std::string& name, const LarkString& value);
    bool RegistryWriteInteger(const std::string& name, int value);
    bool RegistryWriteBoolean(const std::string& name, bool value);
    bool RegistryWriteData(const std::string& name, const uint8_t* data, uint32_t length);
    bool RegistryReadString(const std::string& name, std::string& value);
    bool RegistryReadLarkString(const std::string& name, LarkString& value);
    bool RegistryReadInteger(const std::string& name, int& value);
    bool RegistryReadBoolean(const std::string& name, bool& value);
    bool RegistryReadData(const std::string& name, uint8_t* buffer, uint32_t* length);
    bool RegistryGetValueNames(const std::string& subKey, std::vector<std::string>& names);
    bool RegistryEraseKey(const LarkString& name);
    void RegistryEraseValue(const LarkString& name);
    void SetCustomCursors(bool on);
    // Whole files, through the demo unless skipDemo. A write creates the
    // folders and answers whether all length bytes were written (0 bytes
    // answer false); a read answers false for a missing or empty file, one
    // of more than maxBytes, and anything on the disk but a regular file.
    bool WriteBytesToFile(const std::string& path, const void* data, uint32_t length, bool skipDemo);
    bool WriteBufferToFile(const std::string& path, const Buffer& buffer);
    bool ReadBufferFromFile(const std::string& path, Buffer& buffer, bool skipDemo,
                            uint64_t maxBytes = kMaxWholeFileBytes);
    // The player's files by name, through the user-file registry: names are
    // relative to the user data folder and may not leave it.
    bool ReadUserFile(const std::string& name, Buffer& buffer, bool skipDemo);
    bool WriteUserFile(const std::string& name, const void* data, uint32_t length, bool skipDemo);

    // ---- Events and activity ----
    // Called by the platform for every event; true means consumed: the
    // platform must not pass it on (handled, when given, receives 0).
    bool QueueAppEvent(int32_t kind, int32_t key, int32_t x, int32_t y, int32_t* handled);
    // Dispatches the first queued event (all when oneEvent is false);
    // answers whether events remain.
    bool ProcessEventQueue(bool oneEvent);
    void SetMinimized(bool minimized);
    void SetPaused(bool paused);
    void UpdateActiveState();
    void SetMousePosition(int32_t x, int32_t y, bool onlyWhenActive);
    void SetTextInputActive(bool active, Widget* edit);

    // ---- Property tables ----
    void SetString(const std::string& id, const LarkString& value);
    void SetBoolean(const std::string& id, bool value);
    void SetInteger(const std::string& id, int32_t value);
    void SetDouble(const std::string& id, double value);
    LarkString GetString(const std::string& id) const;
    LarkString GetStringWithDefault(const std::string& id, const LarkString& defaultValue) const;
    std::string GetNarrowString(const std::string& id, const std::string& defaultValue) const;
    std::string GetNarrowStringOrEmpty(const std::string& id) const;
    bool GetBoolean(const std::string& id) const;
    int32_t GetInteger(const std::string& id) const;
    double GetDouble(const std::string& id) const;
    bool GetBooleanWithDefault(const std::string& id, bool defaultValue) const;
    int32_t GetIntegerWithDefault(const std::string& id, int32_t defaultValue) const;
    double GetDoubleWithDefault(const std::string& id, double defaultValue) const;

    // ---- Images ----
    // Every MemoryImage registers here for its whole life.
    void AddMemoryImage(MemoryImage* image);
    void RemoveMemoryImage(MemoryImage* image);
    // Bytes of the sounds, the shared texture pages and every image into
    // mMemoryInUse, plus the platform's bytes into mPlatformMemoryInUse;
    // answers their sum. Main thread: it asks the display's accelerated
    // interface.
    int32_t ComputeMemoryUsage();
    void ReleaseQueuedImages();
    // Loads a picture through the image codecs into a new image of the
    // platform (owned by the caller; null when nothing loads). A request
    // that defers its pixels gets an image of the right size whose pixels
    // load on first use. The third flag has no effect.
    virtual MemoryImage* GetImageFromFile(ImageLoadParams& request, bool updateAlpha = false, bool unused = false);
    // The shared image of the request's file and the variant, compared
    // without regard to case; loads it on first use (a failed load gives a
    // null entry). A name starting with '!' gives an empty image for the
    // caller to fill. isNew tells whether this call made the entry. Any
    // thread; lookups of an entry another thread is loading wait for it, so
    // never call it while holding mCritSect (the loader needs it to
    // register its image).
    virtual SharedImageRef GetSharedImage(ImageLoadParams& request, const std::string& variant = std::string(),
                                          bool* isNew = nullptr, bool unused = false);
    // Deletes the entries of the shared table that nobody holds any more
    // and their images; at shutdown with all set, every entry.
    void ReleaseSharedImages(bool all);
    // Bytes of the sounds and images last used in updates [from, to), and
    // of the shared texture pages. Main thread, as ComputeMemoryUsage.
    int32_t GetMemoryUsedSince(int32_t from, int32_t to);
    // The memory purge's accounting (bytes, negative when memory was freed):
    // both totals change; growth past either budget is reported to the
    // platform (MemoryBudgetExceeded).
    void AddMemoryUsage(int32_t bytes);
    // A new empty image of the platform (a software image when the platform
    // makes none); owned by the caller.
    Image* CreateImage();
    Font* CreateSysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline,
                        bool extra);
    // Hue, saturation and lightness 0-255 (clamped) to opaque 0xFFRRGGBB.
    static uint32_t HSLToRGB(int hue, int saturation, int lightness);

    // ---- Properties files ----
    // Reads a properties file into the property tables; a file that fails
    // its signature check or does not parse changes nothing. False, after a
    // message, when a required file is missing or the file is refused.
    bool LoadProperties(const std::string& fileName, bool required, bool checkSignature, bool noRecord = false);
    bool LoadDefaultProperties();
    // Reads "properties/resources.xml" into the resource manager; a manifest
    // that cannot be read shows its error and ends the program.
    void LoadResourceManifest();
    // True when fileName + ".sig" holds exactly the keyed digest of buffer.
    virtual bool CheckSignature(const Buffer& buffer, const std::string& fileName);
    // Takes the key of the keyed digests (".sig" files, profile digests) from
    // the environment variable GLIMMER_FILE_KEY, 1 to 1024 bytes as hex
    // digits; unset leaves the key as it is (the built-in one unless the
    // program set its own). A malformed value is reported
    // (never shown) and the built-in key used: false. Called by Init before
    // any file is checked.
    bool ApplyFileKeySetting();

    // ---- Links ----
    // Opens a link in the desktop's browser; whether it worked is decided
    // later by the focus (URLOpenSucceeded or URLOpenFailed). Opening the
    // link already pending answers true and opens nothing.
    virtual bool OpenURL(const std::string& url, bool shutdownAfter = false);

    // ---- Developer aids ----
    // Keeps a copy of font for the overlays (the caller keeps its own).
    void SetDebugFont(Font* font);
    // While mShowFPS is on, counts the frame and draws the developer overlay
    // (by mFpsMode: frames per second, mouse position, memory in MB, the
    // accelerated interface's batches in this frame) at the lower right of
    // the real drawing area; in demo playback the box above it shows the
    // time the recording has left ("hh:mm:ss"), with or without mShowFPS.
    // DrawFrame calls it after the widgets are drawn.
    void DrawDebugOverlay(Graphics* g);
    // The overlay's texts as last computed: line 0 the lower box, line 1 the
    // box above it ("" when not shown).
    LarkString GetDebugOverlayText(int line) const;

    // ---- Demo recording and playback ----
    // Commands of the demo stream (long form; the short form has 0 mouse
    // moved a little and 1 mouse button).
    enum DemoCommandId
    {
        DEMO_MOUSE_POS = 0,
        DEMO_FOCUS = 1,
        DEMO_MINIMIZE = 2,
        DEMO_KEY_DOWN = 3,
        DEMO_KEY_UP = 4,
        DEMO_CHAR = 5,
        DEMO_QUIT = 6,
        DEMO_MOUSE_ENTER = 7,
        DEMO_MOUSE_LEAVE = 8,
        DEMO_LOADING_DONE = 9,
        DEMO_VALUE_NAMES = 10,
        DEMO_SETTING_READ = 11,
        DEMO_SETTING_WRITE = 12,
        DEMO_KEY_ERASE = 13,
        DEMO_FILE_EXISTS = 14,
        DEMO_FILE_READ = 15,
        DEMO_FILE_WRITE = 16,
        DEMO_HTTP_RESULT = 17,
        DEMO_BUFFER = 18,
        DEMO_WHEEL = 21,
        DEMO_DISPLAY = 23,
        DEMO_EMPTY = 31
    };
    // The demo layer's entry points, called where recorded input enters the
    // program. Without recording or playback they do nothing.
    void SelectRecordDemoFile(int32_t number);
    void SelectPlaybackDemoFile(int32_t number);
    // False with a message naming the file when it cannot be used.
    bool ReadDemoFile(std::string& error);
    // Recording only; the stream is written once, at exit.
    void WriteDemoFile();
    // Reads the display command that playback recorded after MakeWindow.
    void ReadDemoDisplayHeader();
    // Replays the input commands due at the current update.
    void ProcessDemoInput();
    // Reads the next header when the last was consumed; answers whether the
    // command is due at this update.
    bool DemoReadCommandHeader();
    // Writes the update delta of a new command, with empty commands for
    // gaps of more than 15 updates; the caller writes form and id.
    void DemoWriteUpdateDelta();
    void DemoRecordEvent(const QueuedEvent& event);
    // A command without payload (7 mouse entered, 8 left, 9 loading done).
    void DemoRecordCommand(int32_t command);
    void DemoPlaybackKey(int32_t character);
    void ToggleDemoSound();
    // The platform calls it each time it has made the display, with the
    // display's refresh rate (Hz).
    void DemoNoteDisplay(int32_t refreshRate);

    // Outside reads and writes through the demo. Recording: live runs the
    // access and its result is written to the stream. Playback: the result
    // comes from the stream and live does not run; once the demo has ended
    // (quit asked, stream used up) the answer is whenEnded, or not found.
    // Otherwise, and on any thread but the main one, live runs alone.
    // A stream that does not hold the expected command is out of step: the
    // program stops with a message and status 1.
    // A one-bit result: 12 settings write, 13 key erase, 14 file test,
    // 16 file write.
    bool DemoSyncResult(int32_t command, const std::function<bool()>& live, bool whenEnded);
    // 11: a settings value (type, bytes); false when not found.
    bool DemoSyncSettingRead(uint32_t& type, std::vector<uint8_t>& data,
                             const std::function<bool(uint32_t&, std::vector<uint8_t>&)>& live);
    // 10: the value names of a settings key.
    bool DemoSyncValueNames(std::vector<std::string>& names,
                            const std::function<bool(std::vector<std::string>&)>& live, bool whenEnded);
    // 15: a whole file; false when not found.
    bool DemoSyncFileRead(Buffer& data, const std::function<bool(Buffer&)>& live);
    // 18: in recording the value is written, in playback it is replaced by
    // the recorded one, otherwise it is left.
    void DemoSyncBuffer(Buffer& buffer);
    void DemoSyncLarkString(LarkString& text);
    // 17: one result of an HTTP transfer: its id (int32), the result code
    // (one byte) and the content (32-bit length and bytes). Recording
    // writes it; nothing otherwise.
    void DemoRecordHTTPResult(int32_t transferId, int32_t result, const std::string& content);
    // Playback: when the command due now is a result of this transfer,
    // takes it and answers true; a result of another transfer is left for
    // that transfer. False outside playback.
    bool DemoTakeHTTPResult(int32_t transferId, int32_t& result, std::string& content);

    // Services whose answers a demo records.
    // Whether the file exists (the pack file first); through the demo when
    // throughDemo is set.
    bool FileExists(const std::string& path, bool throughDemo);
    // During playback the file is left alone and the answer is true.
    bool RemoveFile(const std::string& path);
    // Nothing during playback.
    void CopyToClipboard(const LarkString& text);
    // The recorded text during playback.
    LarkString GetClipboard();

    // The longest stretch of time the loop catches up after a stall.
    static constexpr double kMaxTimeOwedMs = 200.0;

protected:
    // Clock through the platform, so that tests can drive it.
    uint32_t GetClockMs();
    uint32_t GetTicksMs();

private:
    void Construct(const PlatformFactory& makePlatform);
    void SetConstructorStrings();
    void ChangeToStartDir();
    // Init's steps after the hooks of the lower layers are installed.
    void InitSteps();
    // Shows why start-up cannot go on, under the fatal title, and stops.
    void StopOnStartupError(const LarkString& text);
    void SetUpDemo();
    // Demo playback of the input command just read.
    void ReplayDemoInput();
    void ReplayDemoMouse();
    void JoinLoadingThread();
    static void LoadingThreadWrapper(void* app);
    // The message of the exception being handled; called inside a catch.
    static LarkString CaughtExceptionText();

    // Main-loop steps.
    bool RunPlaybackCatchUp(float fraction);
    bool RunTimingStep(double frameMs, float fraction, bool vsyncPaced);
    void RunFractionalUpdates(float fraction);
    void CheckLag(uint32_t now);
    bool YieldToLoadingThread(uint32_t now, int32_t slept);
    void UpdateNextDrawTime(uint32_t before);
    // The developer overlay over the drawn widget tree, when it is on.
    void DrawOverlaysOnScreen();

    // Event steps.
    bool AppendEvent(const QueuedEvent& event);
    void DispatchEvent(const QueuedEvent& event);
    void DispatchMouse(const QueuedEvent& event);
    void DispatchKeyDown(const QueuedEvent& event);
    void DispatchFocus();
    void DispatchIdleTick();
    void ClearHeldKeys();

    // Display steps.
    void UseRealSizeForWindow();
    // What MakeWindow does about a failed result; true: try again.
    bool RecoverWindow(int32_t result, bool& modeChanged);
    // A scale failure: the stored window size is dropped and the mode
    // re-applied once; false when that was already done.
    bool DropPreferredSize();
    [[noreturn]] void DisplayFailed(int32_t result);
    void ReportScreenModeSwitch();

    // Settings and dialog steps of the destructor. StoreAccelerationSetting
    // answers whether it asked the player.
    bool StoreAccelerationSetting();
    void DeleteAllDialogs();
    // The data-file parsers ask the player through the application's boxes
    // (on the thread that runs Init) from Init until the destructor.
    void InstallMessageBoxHooks();
    void RemoveMessageBoxHooks();
    // The registry key path of a value name; valueName receives its last part.
    std::string SettingsKeyPath(const std::string& name, std::string& valueName) const;

    // Whole-file reads and writes of the lower layers (path and spline
    // files, for one) go through this application's, so that demos record
    // them; from construction until the destructor.
    void InstallFileHooks();
    // The data-file parsers hand their retry boxes from other threads to
    // the main thread; from Init until the destructor.
    void InstallMainThreadCallHook();
    void RemoveFileAndThreadHooks();
    // A relative demo file name is taken from the user data folder, not
    // from the working folder (which is the resource folder).
    void PlaceDemoFileInDataFolder();

    std::unique_ptr<AppGraphicsHost> mGraphicsHost;
    std::unique_ptr<AppFontHost> mFontHost;          // installed in gFontHost
    std::unique_ptr<MainThreadJobQueue> mMainThreadJobs;
    std::atomic<int> mExitStatus{0};
};

// The one application; null before it is constructed and after it is
// destroyed.
extern LarkAppBase* gLarkApp;

// Passes an application message to gLarkApp's HandleAppMessage, when there
// is an application.
void SendAppMessage(int type, AppMessage* message);

}
