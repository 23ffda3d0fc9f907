// The window of the SDL platform: making it at the application's size,
// switching it between windowed and desktop full screen, and the desktop's
// limits on it.
#include "platform/PlatformSDL.h"

#include "app/LarkAppBase.h"
#include "graphics/NativeDisplay.h"
#include "platform/SDLDisplay.h"
#include "platform/SDLImage.h"
#include "platform/SDLWindowPlacement.h"
#include "widgets/WidgetManager.h"

#include "text/LarkString.h"
#include "threads/MutexLock.h"
#include "text/UTF8.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace Lark
{

int PlatformSDL::MakeDisplay(bool)
{
    SetWindowTitle(mApp->mTitle);
    mLastCursor = nullptr;
    mApp->mFullRedraw = false;
    mApp->mWindowedAtCreation = mApp->mWindowed;
    const bool firstDisplay = !mDisplayMadeOnce;
    // Either way of drawing may make its window anew; the place of the one
    // standing now is kept for the return from full screen.
    SDLWindowPlacement::KeepWindowedPlace(mWindow, *mApp);
    MakeDisplayObject();

    mApp->BeforeDisplayInit();
    mApp->DeleteExtraImageData();
    if (mDisplay->mIs3D)
    {
        int result = MakeAcceleratedDisplay();
        if (result != RESULT_OK)
            return result;
    }
    else
    {
        UseDisplayWindowPlain();
        int result = mWindow == nullptr ? CreateWindow() : RESULT_OK;
        if (result == RESULT_OK)
            result = ApplyScreenMode();
        mDisplay->mInitialized = result == RESULT_OK;
        mDisplay->mErrorText = result == RESULT_OK ? std::string() : std::string(SDL_GetError());
        if (result != RESULT_OK)
            return result;
        NoteWindowMode();
        if (SDLDisplay* display = dynamic_cast<SDLDisplay*>(mDisplay))
        {
            result = display->InitSoftwareScreen(mWindow);
            mDisplay->mInitialized = result == RESULT_OK;
            if (result != RESULT_OK)
                return result;
        }
    }

    mDisplayMadeOnce = true;
    mApp->ReInitImages();
    mApp->mWidgetManager->mScreenImage = mDisplay->GetScreenImage();
    mApp->mWidgetManager->MarkAllDirty();
    mApp->AfterDisplayInit();
    ApplyDesktopWindowSettings();
    if (mApp->mWindowed)
        MeasureFrameInsets();
    else if (firstDisplay)
        SleepMs(kFullScreenSettleMs);
    return RESULT_OK;
}

void PlatformSDL::MakeDisplayObject()
{
    if (mApp->mDisplay != nullptr)
        return;
    mDisplay = new SDLDisplay(mApp);
    mApp->mDisplay = mDisplay;
    bool is3D = mApp->mDefault3D;
    mApp->RegistryReadBoolean("Is3D", is3D);
    mDisplay->mIs3D = is3D;
}

Image* PlatformSDL::CreateImage()
{
    // Images made before the first window are bound to the display too.
    MakeDisplayObject();
    return new SDLImage(dynamic_cast<SDLDisplay*>(mDisplay));
}

int PlatformSDL::MakeAcceleratedDisplay()
{
    SDLDisplay* display = dynamic_cast<SDLDisplay*>(mDisplay);
    if (display == nullptr)
        return RESULT_3D_FAIL;
    // A plain window made while drawing in software gives way to the
    // display's own.
    if (mWindow != nullptr && !DisplayOwnsWindow())
        SDL_DestroyWindow(mWindow);
    int result = display->Init();
    mWindow = display->GetWindow();
    if (result != RESULT_OK)
        return result;
    SDL_GetWindowSize(mWindow, &mWindowWidth, &mWindowHeight);
    // A demo being recorded keeps the rate, so that playback paces alike.
    mApp->DemoNoteDisplay(mDisplay->mRefreshRate);
    return RESULT_OK;
}

void PlatformSDL::UseDisplayWindowPlain()
{
    SDLDisplay* display = dynamic_cast<SDLDisplay*>(mDisplay);
    if (display == nullptr)
        return;
    display->ReleaseDevice();
    if (display->GetWindow() != nullptr)
        mWindow = display->GetWindow();
}

bool PlatformSDL::DisplayOwnsWindow() const
{
    SDLDisplay* display = dynamic_cast<SDLDisplay*>(mDisplay);
    return display != nullptr && mWindow != nullptr && display->GetWindow() == mWindow;
}

void PlatformSDL::NoteWindowMode()
{
    SDL_GetWindowSize(mWindow, &mWindowWidth, &mWindowHeight);
    mDisplay->mPresentRect =
        FitPresentRect(mWindowWidth, mWindowHeight, mApp->GetRealWidth(), mApp->GetRealHeight());
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(mWindow, &mode) == 0 && mode.refresh_rate > 0)
        mDisplay->mRefreshRate = std::min(mode.refresh_rate, 255);
    // A demo being recorded keeps the mode, so that playback paces alike.
    mApp->DemoNoteDisplay(mDisplay->mRefreshRate);
}

Rect PlatformSDL::FitPresentRect(int windowWidth, int windowHeight, int realWidth, int realHeight)
{
    if (windowWidth <= 0 || windowHeight <= 0 || realWidth <= 0 || realHeight <= 0)
        return Rect();
    // Compare the aspects in integers: windowWidth / windowHeight against
    // realWidth / realHeight.
    int64_t wide = int64_t(windowWidth) * realHeight;
    int64_t tall = int64_t(windowHeight) * realWidth;
    int width = windowWidth;
    int height = windowHeight;
    if (wide > tall)
        width = int(tall / realHeight);
    else if (tall > wide)
        height = int(wide / realWidth);
    return Rect((windowWidth - width) / 2, (windowHeight - height) / 2, width, height);
}

void PlatformSDL::GetWindowedSize(int& width, int& height) const
{
    width = mApp->mWindowedWidth > 0 ? mApp->mWindowedWidth : mApp->GetRealWidth();
    height = mApp->mWindowedHeight > 0 ? mApp->mWindowedHeight : mApp->GetRealHeight();
}

int PlatformSDL::CreateWindow()
{
    if (!mVideoStarted)
        return RESULT_DD_CREATE_FAIL;
    int width = 0;
    int height = 0;
    GetWindowedSize(width, height);
    if (width <= 0 || height <= 0)
        return RESULT_DD_CREATE_FAIL;

    // A stored position on a screen that is gone would hide the window.
    int x = int(SDL_WINDOWPOS_CENTERED);
    int y = int(SDL_WINDOWPOS_CENTERED);
    if (IsPreferredPositionOnScreen(*mApp))
    {
        x = mApp->mPreferredX;
        y = mApp->mPreferredY;
    }
    // Made as a window; ApplyScreenMode then places it for full screen.
    uint32_t flags = SDL_WINDOW_SHOWN;
    if (mApp->mResizable)
        flags |= SDL_WINDOW_RESIZABLE;

    mWindow = SDL_CreateWindow(ToStorableUTF8(mApp->mTitle).c_str(), x, y, width, height, flags);
    if (mWindow == nullptr)
    {
        std::fprintf(stderr, "Glimmerfall: the window could not be made: %s\n", SDL_GetError());
        return RESULT_DD_CREATE_FAIL;
    }
    return RESULT_OK;
}

int PlatformSDL::ApplyScreenMode()
{
    if (!mApp->mWindowed)
    {
        if (SDLWindowPlacement::EnterDesktopFullScreen(mWindow) != 0)
        {
            std::fprintf(stderr, "Glimmerfall: full screen failed: %s\n", SDL_GetError());
            return RESULT_EXCLUSIVE_FAIL;
        }
        return RESULT_OK;
    }
    int width = 0;
    int height = 0;
    GetWindowedSize(width, height);
    if (width <= 0 || height <= 0)
        return RESULT_DD_CREATE_FAIL;
    if (SDLWindowPlacement::LeaveFullScreen(mWindow, *mApp, width, height) != 0)
    {
        std::fprintf(stderr, "Glimmerfall: leaving full screen failed: %s\n", SDL_GetError());
        return RESULT_DISPCHANGE_FAIL;
    }
    SDL_SetWindowResizable(mWindow, mApp->mResizable ? SDL_TRUE : SDL_FALSE);
    return RESULT_OK;
}

void PlatformSDL::ApplyDesktopWindowSettings()
{
    // A fixed-size window needs no limits. SDL has no aspect-ratio lock; the
    // display keeps the aspect by letterboxing instead.
    if (mWindow == nullptr || !mApp->mResizable)
        return;
    int32_t width = 0;
    int32_t height = 0;
    mApp->GetCurrentWindowSize(width, height);
    if (width > 0 && height > 0)
        SDL_SetWindowMinimumSize(mWindow, width, height);
}

void PlatformSDL::DeleteDisplay()
{
    // The display's own window goes with the display.
    if (mWindow != nullptr && !DisplayOwnsWindow())
        SDL_DestroyWindow(mWindow);
    mWindow = nullptr;
    mWindowWidth = 0;
    mWindowHeight = 0;
    mLastCursor = nullptr;
    ForgetDisplayInImages();
    delete mDisplay;
    mDisplay = nullptr;
    mApp->mDisplay = nullptr;
}

void PlatformSDL::ForgetDisplayInImages()
{
    MutexLock lock(mApp->mCritSect);
    for (MemoryImage* image : mApp->mImageSet)
        if (SDLImage* native = dynamic_cast<SDLImage*>(image))
            native->ForgetDisplay();
}

void PlatformSDL::MeasureFrameInsets()
{
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    // Before the window exists, or on a desktop without a window manager,
    // there is no frame to measure.
    bool known = mWindow != nullptr && SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right) == 0;
    FrameInsetsFromBorders(known, top, left, bottom, right, mFrameInsetWidth, mFrameInsetHeight);
}

void PlatformSDL::GetFrameInsets(int& width, int& height) const
{
    width = mFrameInsetWidth;
    height = mFrameInsetHeight;
}

void PlatformSDL::FrameInsetsFromBorders(bool known, int top, int left, int bottom, int right, int& width,
                                         int& height)
{
    if (!known)
    {
        width = 0;
        height = 0;
        return;
    }
    width = left + right;
    height = top + bottom;
    if (width < 0 || height < 0)
    {
        width = 100;
        height = 100;
    }
}

}
