#include "app/LarkAppBase.h"

#include "app/AppFontHost.h"
#include "app/AppGraphicsHost.h"
#include "app/AppMessage.h"
#include "app/MainThreadJobQueue.h"
#include "app/SocialLogin.h"
#include "app/UserDataMgr.h"
#include "graphics/GraphicsHost.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/ImageLoader.h"
#include "platform/Platform.h"
#include "raster/SoftwareTriangleTable.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceManagerException.h"
#include "sound/MusicInterface.h"
#include "sound/SoundManager.h"
#include "widgets/WidgetManager.h"

#include "core/AppFileHooks.h"
#include "core/OakException.h"
#include "debug/StartupTiming.h"
#include "debug/Trace.h"
#include "text/AsciiChar.h"
#include "streams/Buffer.h"
#include "math/MersenneTwister.h"
#include "threads/MutexLock.h"
#include "files/PakFile.h"
#include "files/PakInterface.h"
#include "parse/ParseErrorBox.h"
#include "files/PathUtil.h"

#include <cassert>
#include <cstdlib>
#include <exception>
#include <unistd.h>

namespace Lark
{

LarkAppBase* gLarkApp = nullptr;

namespace
{
LarkAppBase::PlatformFactory& DefaultPlatformFactory()
{
    static LarkAppBase::PlatformFactory factory;
    return factory;
}

Platform* MakeDefaultPlatform(LarkAppBase* app)
{
    const LarkAppBase::PlatformFactory& factory = DefaultPlatformFactory();
    return factory ? factory(app) : new Platform(app);
}
}

LarkString LarkAppBase::CaughtExceptionText()
{
    try
    {
        throw;
    }
    catch (const OakException& e)
    {
        return e.mMessage;
    }
    catch (const ResourceManagerException& e)
    {
        return e.mMessage;
    }
    catch (const std::exception& e)
    {
        return LarkString(e.what());
    }
    catch (...)
    {
        return LarkString("unknown error");
    }
}

void LarkAppBase::SetDefaultPlatformFactory(PlatformFactory factory)
{
    DefaultPlatformFactory() = std::move(factory);
}

LarkAppBase::LarkAppBase()
{
    Construct(MakeDefaultPlatform);
}

LarkAppBase::LarkAppBase(const PlatformFactory& makePlatform)
{
    Construct(makePlatform ? makePlatform : PlatformFactory(MakeDefaultPlatform));
}

void LarkAppBase::Construct(const PlatformFactory& makePlatform)
{
    assert(gLarkApp == nullptr && "only one application may exist at a time");
    mPlatform = makePlatform(this);
    assert(mPlatform != nullptr && "the platform factory must make a platform");
    gLarkApp = this;
    mMemoryInUse = 0;
    mPlatformMemoryInUse = 0;
    mUserDataMgr = new UserDataMgr(this);

    // Images register with the application from now on.
    mGraphicsHost.reset(new AppGraphicsHost(this));
    gGraphicsHost = mGraphicsHost.get();
    mMainThreadJobs.reset(new MainThreadJobQueue());
    // Bitmap fonts take their glyph images from the shared-image table.
    mFontHost.reset(new AppFontHost(this));
    gFontHost = mFontHost.get();
    InstallFileHooks();
    InitSoftwareTriangleTable();
    ImageLib::InstallDefaultReaders();

    mLoadingThreadHandle = nullptr;
    mExitOnFatalStop = true;

    const std::string& appFolder = mPlatform->GetAppFolder();
    mProductVersion = mPlatform->GetProductVersion(appFolder);
    mStartDir = GetPathDir(appFolder);

    mStartTicks = GetTicksMs();
    mLastDrawTime = GetClockMs();
    mNextDrawTime = mLastDrawTime;
    mAspectRatio.Set(4, 3);
    for (int i = 0; i < 256; ++i)
    {
        mKeyMap[i] = uint8_t(i);
        mKeyMapReverse[i] = 255;
    }

    SetConstructorStrings();
    mDemoFileName = mDemoBaseName + ".dmo";

    mWidgetManager = new WidgetManager(this);
    mResourceManager = new ResourceManager(this);
    mMainThreadId = 0;
}

void LarkAppBase::SetConstructorStrings()
{
    SetString("DIALOG_BUTTON_OK", "OK");
    SetString("DIALOG_BUTTON_CANCEL", "CANCEL");
    SetString("UPDATE_CHECK_TITLE", "Update Check");
    SetString("UPDATE_CHECK_BODY", "Checking if there are any updates available for this product ...");
    SetString("UP_TO_DATE_TITLE", "Up to Date");
    SetString("UP_TO_DATE_BODY", "There are no updates available for this product at this time.");
    SetString("NEW_VERSION_TITLE", "New Version");
    SetString("NEW_VERSION_BODY", "There is an update available for this product.  Would you like to visit the "
                                  "web site to download it?");
}

LarkAppBase::~LarkAppBase()
{
    LarkAppBase::Shutdown();
    mPlatform->AppDestroying();
    if (!StoreAccelerationSetting() && Is3DAccelerated())
        mPlatform->Query3DOnExit();
    DeleteAllDialogs();
    RemoveMessageBoxHooks();

    delete mWidgetManager;
    mWidgetManager = nullptr;
    // The loading thread owns the resource manager until it has finished.
    JoinLoadingThread();
    delete mResourceManager;
    mResourceManager = nullptr;
    SetDebugFont(nullptr);
    ReleaseSharedImages(true);

    delete mMusicInterface;
    mMusicInterface = nullptr;
    delete mSoundManager;
    mSoundManager = nullptr;

    mPlatform->DeleteDisplay();
    JoinLoadingThread();
    RemoveFileAndThreadHooks();

    gLarkApp = nullptr;
    WriteDemoFile();

    // Images that outlive the application forget it rather than reach a
    // host that is gone.
    {
        MutexLock lock(mCritSect);
        for (MemoryImage* image : mImageSet)
            image->mHost = nullptr;
        mImageSet.clear();
    }
    if (gGraphicsHost == mGraphicsHost.get())
        gGraphicsHost = nullptr;
    if (gFontHost == mFontHost.get())
        gFontHost = nullptr;

    // The pack file (its table and its opener), then any other opener.
    ClosePakFile();
    delete gPakInterface;
    gPakInterface = nullptr;

    delete mPlatform;
    mPlatform = nullptr;
    delete mUserDataMgr;
    mUserDataMgr = nullptr;
}

uint32_t LarkAppBase::GetClockMs()
{
    return mPlatform->GetClockMs();
}

uint32_t LarkAppBase::GetTicksMs()
{
    return mPlatform->GetClockMs();
}

void LarkAppBase::Init()
{
    mMainThreadId = mPlatform->GetCurrentThreadId();
    if (mShuttingDown)
        return;
    InstallMessageBoxHooks();
    InstallMainThreadCallHook();
    StartupMark("Init");
    // Bad data that a step lets out (a damaged pack, a manifest, a file the
    // game's hooks read) ends the start with its message, never with an
    // exception out of main.
    try
    {
        InitSteps();
    }
    catch (...)
    {
        StopOnStartupError(CaughtExceptionText());
    }
}

void LarkAppBase::StopOnStartupError(const LarkString& text)
{
    TraceLine(("Start-up stopped: " + text.ToUTF8()).c_str());
    // Before the program's texts are read the fatal title comes from the
    // data set's defaults file, where it can be read.
    if (GetStringWithDefault("FATAL_ERROR", LarkString()).IsEmpty())
        LoadProperties("properties/default.xml", false, false, true);
    PopupError(text, false);
    FatalStop();
}

void LarkAppBase::InitSteps()
{
    mPlatform->Init();
    StartupMark("platform ready");
    if (!mCommandLineParsed)
        ParseCommandLine();
    // Screen-saver mode silences message boxes only: a fatal error still
    // ends the process.
    ChangeToStartDir();
    ApplyFileKeySetting();
    PreInitHook();
    StartupMark("pack opened");
    if (mPlatform->CheckFatalStop())
    {
        FatalStop();
        return; // reached only when a host keeps the process alive
    }

    mRandomSeed = uint32_t(mPlatform->GetTimeSeconds());
    SeedRandom(mRandomSeed);
    InitSettingsHook();
    StartupMark("parameters, strings and definitions read");
    AfterSettingsHook();
    SetUpDemo();

    ReadFromRegistry();
    FitWindowToScreen();
    mUserDataMgr->Load();
    // Reads nothing unless the program configured a social network.
    SocialLogin::RestoreFromRegistry();
    std::srand(unsigned(mPlatform->GetTimeSeconds()));
    PreWindowHook();

    Rect logical(0, 0, mWidth, mHeight);
    mWidgetManager->SetMouseRects(logical, logical);
    StartupMark("settings and user files read");
    MakeWindow();
    StartupMark("window and display made");
    if (mPlayback)
        ReadDemoDisplayHeader();

    InitSoundManager();
    SetSfxVolume(mSfxVolume);
    SetMusicVolume(mMusicVolume);
    if (mScreenSaverMode)
    {
        mCursor = 11;
        UpdateCursor();
    }
    StartupMark("sound started");
    InitHook();
    mInitialized = true;
    StartupMark("Init done");
}

void LarkAppBase::InstallFileHooks()
{
    SetAppFileHooks([this](const std::string& path, Buffer& out) { return ReadBufferFromFile(path, out, false); },
                    [this](const std::string& path, const void* data, int length)
                    { return length >= 0 && WriteBytesToFile(path, data, uint32_t(length), false); });
}

void LarkAppBase::InstallMainThreadCallHook()
{
    mMainThreadJobs->SetOwnerThread();
    // Once the application closes nobody shows the box: the parse gives up.
    SetMainThreadCallHook([this](const std::function<int()>& job)
                          { return mMainThreadJobs->Call(job, kParseErrorBoxCancel); });
}

void LarkAppBase::RemoveFileAndThreadHooks()
{
    SetAppFileHooks(nullptr, nullptr);
    SetMainThreadCallHook(nullptr);
    // A thread that still hands in a job gets the closed answer.
    mMainThreadJobs->Close();
}

void LarkAppBase::ChangeToStartDir()
{
    if (mChangedDir)
        return;
    mChangedDir = true;
    if (!ChangeDirHook(mStartDir) && !mStartDir.empty())
    {
        // A folder that cannot be entered leaves the working folder as it
        // was; resources are then looked up from there.
        if (chdir(mStartDir.c_str()) != 0)
            return;
    }
}

void LarkAppBase::SetUpDemo()
{
    if (mRecording || mPlayback)
        PlaceDemoFileInDataFolder();
    if (mRecording)
    {
        mPlayback = false;
        if (mRecordNumber > 0)
            SelectRecordDemoFile(mRecordNumber);
        return;
    }
    if (!mPlayback)
        return;
    if (mPlayNumber >= 0)
        SelectPlaybackDemoFile(mPlayNumber);
    std::string error;
    if (ReadDemoFile(error))
        return;
    mPlayback = false;
    PopupError(error, false);
    DoExit(1);
}

void LarkAppBase::InitSoundManager()
{
    if (mSoundManager == nullptr)
    {
        mSoundManager = mNoSound ? new SoundManager() : mPlatform->CreateSoundManager();
        if (mSoundManager != nullptr && !mSoundManager->Initialized())
        {
            delete mSoundManager;
            mSoundManager = nullptr;
        }
        // No back end, or one that did not start: the program runs silent.
        if (mSoundManager == nullptr)
            mSoundManager = new SoundManager();
    }
    if (mMusicInterface == nullptr)
    {
        mMusicInterface = CreateMusicInterface();
        if (mMusicInterface == nullptr)
            mMusicInterface = new MusicInterface();
    }
}

MusicInterface* LarkAppBase::CreateMusicInterface()
{
    if (mNoSound || mNoMusic)
        return new MusicInterface();
    return mPlatform->CreateMusicInterface();
}

void LarkAppBase::Start()
{
    if (mShuttingDown)
        return;
    mRunning = true;
    if (mStartLoadingThreadAtStart)
        StartLoadingThread();
    mPlatform->SetActivityState(1);
    mIdleTimerOn = true;
    mIdleLastTick = GetClockMs();
    if (mBlockingMainLoop)
    {
        MainLoop();
        FinishMainLoop();
    }
}

void LarkAppBase::FinishMainLoop()
{
    if (!mRunning)
        return;
    mRunning = false;
    ProcessDeferredDeletions();
    mIdleTimerOn = false;
    JoinLoadingThread();
    AfterMainLoop();
    WriteToRegistry();
}

void LarkAppBase::JoinLoadingThread()
{
    if (mLoadingThreadHandle == nullptr)
        return;
    // The loader may be waiting for a job of the main thread (a retry box):
    // those are worked off until it has finished, or the join would never
    // end.
    if (mMainThreadJobs->IsOwnerThread())
        mMainThreadJobs->RunUntil([this] { return mLoadingThreadDone.load(std::memory_order_acquire); });
    mPlatform->WaitThread(mLoadingThreadHandle);
    mLoadingThreadHandle = nullptr;
}

void LarkAppBase::LoadingThreadWrapper(void* argument)
{
    LarkAppBase* app = static_cast<LarkAppBase*>(argument);
    StartupMark("loading thread started");
    try
    {
        app->LoadingThreadProc();
    }
    catch (...)
    {
        // Data the loader could not read ends the run as a resource error
        // does: the main thread shows it and shuts down.
        app->ShowResourceError(CaughtExceptionText(), true);
    }
    StartupMark("loading thread ended");
    // Release: everything the loader built is visible to the main thread
    // once it sees the flag.
    app->mLoadingThreadDone.store(true, std::memory_order_release);
    // A main thread waiting in JoinLoadingThread asks the flag again.
    app->mMainThreadJobs->Wake();
}

void LarkAppBase::StartLoadingThread()
{
    if (mLoadingThreadStarted)
        return;
    JoinLoadingThread();
    mYieldToLoadingThread = true;
    mPlatform->SetThreadPriority(nullptr, 3);
    mLoadingThreadStarted = true;
    mLoadingThreadHandle = mPlatform->CreateThread(&LarkAppBase::LoadingThreadWrapper, this);
    // A platform that cannot start a thread gets the loading done here, so
    // the loop does not wait for a loader that never runs.
    if (mLoadingThreadHandle == nullptr)
        LoadingThreadWrapper(this);
}

double LarkAppBase::GetLoadingThreadProgress()
{
    if (mLoadingThreadCompleted)
        return 1.0;
    if (!mLoadingThreadStarted)
        return 0.0;
    int32_t total = mLoadingTotal.load();
    if (total == 0)
        return 0.0;
    double progress = double(mLoadingDone.load()) / double(total);
    return progress > 1.0 ? 1.0 : progress;
}

void LarkAppBase::Shutdown()
{
    if (mMainThreadId != 0 && mPlatform->GetCurrentThreadId() != mMainThreadId)
    {
        mShutdownFromThread = true;
        return;
    }
    if (mShuttingDown)
        return;
    if (mPlatform->DeferShutdown())
        return;
    mShuttingDown = true;
    mExitLoopStep = true;
    JoinLoadingThread();
    if (mPlayback)
    {
        SetMusicVolume(mSavedMusicVolume);
        SetSfxVolume(mSavedSfxVolume);
    }
    if (mMusicInterface != nullptr)
        mMusicInterface->StopAllMusic();
    mPlatform->ShutdownStarting();
    SaveOnShutdown(true);
}

void LarkAppBase::SaveOnShutdown(bool runHook)
{
    PreShutdownSave();
    if (runHook)
        ShutdownHook();
    if (mSettingsRead)
        WriteToRegistry();
    mUserDataMgr->Save();
    mPlatform->AfterShutdownSave();
}

void LarkAppBase::RequestExit(bool exit)
{
    if (exit)
        Shutdown();
}

void LarkAppBase::InitPaths()
{
    mPlatform->InitPaths();
}

void LarkAppBase::EmptyInitStep() {}

void LarkAppBase::FatalStop()
{
    if (mExitOnFatalStop)
    {
        mPlatform->BeforeFatalExit();
        DoExit(1);
    }
    // A host that keeps the process alive still gets no further than here:
    // the application stops instead of running on after a fatal error, and
    // the process ends as a failure.
    SetExitStatus(1);
    Shutdown();
}

void LarkAppBase::SetExitStatus(int status)
{
    int current = mExitStatus.load();
    while (status > current && !mExitStatus.compare_exchange_weak(current, status))
    {
    }
}

void LarkAppBase::DoExit(int status)
{
    mPlatform->Quit();
    std::exit(status);
}

void LarkAppBase::Deactivate()
{
    SetMusicVolume(0);
    mPlatform->SetActivityState(0);
    mFinished = true;
    UpdateCursor();
}

void LarkAppBase::ActivityChanged(bool active)
{
    if (active)
        return;
    if (mPlatform->IsSystemBusy())
        mPlatform->SetActivityState(9);
    mPlatform->ScreenModeChanged();
}

void LarkAppBase::EnterSuspend()
{
    mSuspended = true;
    AppMessage message;
    HandleAppMessage(28, &message);
}

void LarkAppBase::LeaveSuspend()
{
    mSuspended = false;
    AppMessage message;
    HandleAppMessage(29, &message);
}

void LarkAppBase::GotFocus()
{
    AppMessage message;
    HandleAppMessage(5, &message);
}

void LarkAppBase::DialogButtonPress(int dialogId, int buttonId)
{
    if (buttonId == 1000)
        ButtonPress(dialogId + 2000);
    else if (buttonId == 1001)
        ButtonPress(dialogId + 3000);
}

void LarkAppBase::DialogButtonDepress(int dialogId, int buttonId)
{
    if (buttonId == 1000)
        ButtonDepress(dialogId + 2000);
    else if (buttonId == 1001)
        ButtonDepress(dialogId + 3000);
}

bool LarkAppBase::IsConfirmKey(int key)
{
    int lower = key >= 0 ? int(AsciiToLower(uint32_t(key))) : key;
    return lower == 13 || lower == 'r';
}

void LarkAppBase::RehupWidgets()
{
    mWidgetManager->MarkAllDirty();
    mWidgetManager->RefreshAll();
}

void LarkAppBase::ReInitImages()
{
    MutexLock lock(mCritSect);
    for (MemoryImage* image : mImageSet)
        image->ReapplyMemoryOptions();
}

void LarkAppBase::DeleteExtraImageData()
{
    MutexLock lock(mCritSect);
    for (MemoryImage* image : mImageSet)
        image->DeleteNativeData();
}

void LarkAppBase::DeleteNativeImageData()
{
    MutexLock lock(mCritSect);
    for (MemoryImage* image : mImageSet)
        image->DeleteExtraBuffers();
}

// Hooks whose base does nothing or answers a constant; the game overrides
// what it needs.
bool LarkAppBase::UpdateWhenMinimized() { return false; }
void LarkAppBase::RebuildUIResources() {}
void LarkAppBase::InitHook() {}
void LarkAppBase::ShutdownHook() {}
void LarkAppBase::AfterMainLoop() {}
void LarkAppBase::LoadingThreadProc() {}
void LarkAppBase::SuspendHook() {}
void LarkAppBase::PreShutdownSave() {}
void LarkAppBase::PreWindowHook() {}
void LarkAppBase::AfterSettingsHook() {}
void LarkAppBase::SpareHookA() {}
bool LarkAppBase::ReturnsTrueHook() { return true; }
void LarkAppBase::SuppressedMessage(const LarkString&) {}
std::string LarkAppBase::GetProductVersion() { return std::string(); }
void LarkAppBase::SpareHookB() {}
void LarkAppBase::BeforeDisplayInit() {}
void LarkAppBase::AfterDisplayInit() {}
bool LarkAppBase::ChangeDirHook(const std::string&) { return false; }
bool LarkAppBase::AllowPauseMessage() { return false; }
void LarkAppBase::ModalOpen() {}
void LarkAppBase::ModalClose() {}
void LarkAppBase::LostFocus() {}
bool LarkAppBase::DebugKeyFilter(int, bool, bool) { return false; }
bool LarkAppBase::ControllerInput(int, int, bool) { return false; }
bool LarkAppBase::TouchEventHook(int, int, int, int) { return false; }
void LarkAppBase::QuitEventQueued() {}
void LarkAppBase::SpareHookC() {}
LarkString LarkAppBase::GetEmptyText() { return LarkString(); }
void LarkAppBase::WindowResized() {}
void LarkAppBase::PushScreenTransform(Graphics*) {}
void LarkAppBase::PopScreenTransform(Graphics*) {}
void LarkAppBase::PreInitHook() {}
void LarkAppBase::InitSettingsHook() {}
bool LarkAppBase::IsStateFlagClear() { return !mStateFlag; }

}
