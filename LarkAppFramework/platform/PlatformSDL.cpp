#include "platform/PlatformSDL.h"

#include "app/LarkAppBase.h"
#include "graphics/NativeDisplay.h"
#include "widgets/WidgetManager.h"

#include "text/LarkString.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "registry/Registry.h"
#include "files/SystemUtil.h"
#include "text/UTF8.h"

#include <SDL.h>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace Lark
{

namespace
{
// The process's arguments; set by main before the platform exists.
std::vector<std::string>& CommandLineArgs()
{
    static std::vector<std::string> args;
    return args;
}

// What a started thread runs; the thread frees it when the procedure has
// returned.
struct ThreadRecord
{
    Platform::ThreadProc mProc;
    void* mArgument;
};

int RunThreadRecord(void* data)
{
    ThreadRecord* record = static_cast<ThreadRecord*>(data);
    record->mProc(record->mArgument);
    delete record;
    return 0;
}

std::string ProgramFolder()
{
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    path[length] = '\0';
    return GetPathDir(path);
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
}

PlatformSDL::PlatformSDL(LarkAppBase* app) : Platform(app)
{
    assert(app != nullptr && "the SDL platform serves an application");
    mCreatorThreadId = SDL_ThreadID();
    // No press yet: far enough in the past that the first press is single.
    for (uint32_t& time : mLastPressTime)
        time = GetClockMs() - 10000;
    SDL_SetHint(SDL_HINT_VIDEO_MAC_FULLSCREEN_SPACES, "0");
    // Ctrl+C in a terminal ends the game through its normal quit, so the
    // settings are saved.
    if (SDL_Init(SDL_INIT_VIDEO) == 0)
        mVideoStarted = true;
    else
        std::fprintf(stderr, "Glimmerfall: SDL video could not start: %s\n", SDL_GetError());
    CreateCursors();
    if (mCursors[0] != nullptr)
        SDL_SetCursor(mCursors[0]);
    SetSystemOpenerHook([](const std::string& link) {
        std::string url = EscapeLinkForOpener(link);
        return !url.empty() && SDL_OpenURL(url.c_str()) == 0;
    });
}

PlatformSDL::~PlatformSDL()
{
    SetSystemOpenerHook(nullptr);
    if (mWindow != nullptr && !DisplayOwnsWindow())
        SDL_DestroyWindow(mWindow);
    mWindow = nullptr;
    // The application let go of the display before; only a platform used
    // without one still holds it.
    if (mApp != nullptr && mApp->mDisplay == mDisplay)
        mApp->mDisplay = nullptr;
    delete mDisplay;
    mDisplay = nullptr;
    FreeCursors();
    SDL_Quit();
    // The settings the application wrote into the registry reach their file
    // here, after everything else has let go of them.
    if (mRegistryLoaded)
    {
        if (!RegistrySave())
            std::fprintf(stderr, "Glimmerfall: the settings could not be saved to %sregistry.bin\n",
                         GetAppDataDir().c_str());
        RegistryRelease();
    }
}

void PlatformSDL::SetCommandLineArgs(int argc, const char* const* argv)
{
    std::vector<std::string>& args = CommandLineArgs();
    args.clear();
    for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i)
        args.push_back(argv[i]);
}

std::string PlatformSDL::JoinCommandLine(const std::vector<std::string>& args)
{
    std::string line;
    for (size_t i = 0; i < args.size(); ++i)
    {
        std::string arg;
        for (char c : args[i])
        {
            if (c != '"')
                arg += c;
        }
        if (i > 0)
            line += ' ';
        if (arg.empty() || arg.find_first_of(" \t") != std::string::npos)
            line += '"' + arg + '"';
        else
            line += arg;
    }
    return line;
}

std::string PlatformSDL::GetCommandLine()
{
    return JoinCommandLine(CommandLineArgs());
}

void PlatformSDL::Init()
{
    SetWindowTitle(mApp->mTitle);
    mApp->mHasFocus = true;
    mApp->mActive = true;
    mApp->mWidgetManager->mAppHasFocus = true;
    InitPaths();
    // Saves that a crash cut short leave their temporary files beside the
    // settings; this run has written nothing there yet.
    RemoveStaleTempFiles(GetAppDataDir());
    RegistryLoad(GetAppDataDir() + "registry.bin");
    mRegistryLoaded = true;
    MeasureFrameInsets();
}

bool PlatformSDL::CheckFatalStop()
{
    if (!IsUnaskedScreenlessDriver(SDL_GetCurrentVideoDriver(), std::getenv("SDL_VIDEODRIVER"),
                                   std::getenv("GLIMMER_HEADLESS")))
        return false;
    std::fprintf(stderr, "Glimmerfall: %s\n", kNoDisplayMessage);
    return true;
}

void PlatformSDL::InitPaths()
{
    std::string folder = ComputeUserDataFolder(
        mApp->mCompanyFullName.empty() ? mApp->mCompanyName : mApp->mCompanyFullName, mApp->mProductName);
    if (!mApp->mDataSubFolder1.empty())
        folder += mApp->mDataSubFolder1 + "/";
    if (!mApp->mDataSubFolder2.empty())
        folder += mApp->mDataSubFolder2 + "/";
    SetBaseFolder(folder);

    std::string resources = FindResourceFolder(ProgramFolder());
    if (!resources.empty())
        mApp->mStartDir = resources;
}

std::string PlatformSDL::FindResourceFolder(const std::string& programFolder)
{
    if (programFolder.empty())
        return std::string();
    std::string folder = RemoveTrailingSeparator(programFolder);
    for (int level = 0; level < 3 && !folder.empty(); ++level)
    {
        std::string candidate = folder + "/data";
        if (IsFolder(candidate))
            return candidate;
        folder = GetPathDir(folder);
    }
    return std::string();
}

bool PlatformSDL::DeferShutdown()
{
    if (mApp->mWindowed || mShutdownDeferred)
        return false;
    // Leave full screen first, so that the desktop gets its screen back
    // before the process ends; the pump completes the shutdown on its next
    // timer tick.
    mShutdownDeferred = true;
    mApp->SwitchScreenMode(true);
    return true;
}

void PlatformSDL::Quit()
{
    SDL_Quit();
}

bool PlatformSDL::Redraw(int)
{
    // The plain window shows nothing, so presenting it always succeeds.
    return mDisplay == nullptr || mDisplay->Present();
}

void PlatformSDL::BeginPopup()
{
    if (mApp->mWindowedAtCreation || mDisplay == nullptr || !mDisplay->mInitialized || !IsMainThread())
        return;
    mApp->SwitchScreenMode(true);
    mApp->mPopupActive = false;
    mApp->mWidgetManager->MarkAllDirty();
    mApp->DrawFrame(false);
}

SDL_Cursor* PlatformSDL::GetCursorHandle(int index) const
{
    if (index < 0 || index >= kCursorCount)
        return nullptr;
    return mCursors[index];
}

void PlatformSDL::CreateCursors()
{
    for (int index = 0; index < kCursorCount; ++index)
    {
        uint8_t data[128];
        uint8_t mask[128];
        int hotX = 0;
        int hotY = 0;
        if (BuildCursorBitmap(index, data, mask, hotX, hotY))
            mCursors[index] = SDL_CreateCursor(data, mask, 32, 32, hotX, hotY);
    }
}

void PlatformSDL::FreeCursors()
{
    for (SDL_Cursor*& cursor : mCursors)
    {
        if (cursor != nullptr)
            SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    mLastCursor = nullptr;
}

void PlatformSDL::SetCursor(int cursor)
{
    if (cursor > kCursorCount - 1)
        cursor = 0;
    SDL_Cursor* handle = cursor >= 0 ? mCursors[cursor] : nullptr;
    if (handle == nullptr)
        handle = mCursors[kBlankCursor];
    if (handle == mLastCursor)
        return;
    mLastCursor = handle;
    if (handle != nullptr)
        SDL_SetCursor(handle);
    SetCursorChosen(handle != nullptr);
}

void PlatformSDL::SetCursorVisible(bool visible)
{
    SetShownByRequest(visible);
}

void PlatformSDL::SetCursorChosen(bool chosen)
{
    if (chosen == mCursorChosen)
        return;
    mCursorChosen = chosen;
    ApplyPointerVisibility();
}

void PlatformSDL::SetShownByRequest(bool shown)
{
    if (shown == mShownByRequest)
        return;
    mShownByRequest = shown;
    ApplyPointerVisibility();
}

void PlatformSDL::ApplyPointerVisibility()
{
    SDL_ShowCursor(IsPointerShown() ? SDL_ENABLE : SDL_DISABLE);
}

void PlatformSDL::WarpMouse(int x, int y)
{
    if (mWindow != nullptr)
        SDL_WarpMouseInWindow(mWindow, x, y);
}

bool PlatformSDL::IsMouseInWindow(bool)
{
    return SDL_GetMouseFocus() != nullptr;
}

Point PlatformSDL::GetMousePosition()
{
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    return Point(x, y);
}

void PlatformSDL::SetWindowTitle(const LarkString& title)
{
    // SDL takes UTF-8: an 8-bit title's accented letters are encoded, not
    // passed as stray bytes.
    if (mWindow != nullptr)
        SDL_SetWindowTitle(mWindow, ToStorableUTF8(title).c_str());
}

uint64_t PlatformSDL::GetCurrentThreadId()
{
    // The whole id: cutting it to 32 bits could make two threads look alike.
    return uint64_t(SDL_ThreadID());
}

bool PlatformSDL::IsMainThread()
{
    uint64_t mainThread = mApp->mMainThreadId != 0 ? mApp->mMainThreadId : mCreatorThreadId;
    return GetCurrentThreadId() == mainThread;
}

Platform::ThreadHandle PlatformSDL::CreateThread(ThreadProc proc, void* argument)
{
    if (proc == nullptr)
        return nullptr;
    ThreadRecord* record = new (std::nothrow) ThreadRecord{proc, argument};
    if (record == nullptr)
        return nullptr;
    SDL_Thread* thread = SDL_CreateThread(RunThreadRecord, "thread", record);
    if (thread == nullptr)
    {
        // The thread never ran, so nothing else will free its record.
        delete record;
        std::fprintf(stderr, "Glimmerfall: a thread could not be started: %s\n", SDL_GetError());
    }
    return thread;
}

void PlatformSDL::WaitThread(ThreadHandle thread)
{
    if (thread != nullptr)
        SDL_WaitThread(static_cast<SDL_Thread*>(thread), nullptr);
}

}
