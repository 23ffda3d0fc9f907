/*
 * Holds the SDL window, its OpenGL context and the screen image, and shows each frame either
 * through the 3D interface or by copying a software picture into the window's surface. Init runs
 * Cleanup while keeping the window, then InitWindow makes or reuses the window and puts it in its
 * mode, then InitDevice makes the context, the screen image and, for 3D, the interface, which is
 * then published to the graphics host. InitSoftwareScreen gives the plain path its software screen
 * image, which PresentSoftware draws into the present rectangle. ReleaseDevice and the destructor
 * both go through Cleanup and differ only in whether the window survives.
 */
#include "platform/SDLDisplay.h"

#include "app/LarkAppBase.h"
#include "graphics/GraphicsHost.h"
#include "graphics/x3d/X3DGraphicsHost.h"
#include "graphics/x3d/X3DImage.h"
#include "graphics/x3d/X3DSettings.h"
#include "platform/PlatformSDL.h"
#include "platform/SDL3DInterface.h"
#include "platform/SDLImage.h"
#include "platform/SDLWindowPlacement.h"

#include "threads/MutexLock.h"
#include "text/UTF8.h"

#include <SDL.h>

#include <algorithm>
#include <string>

namespace Lark
{

namespace
{

// Windows are kept on screen once per run of the program.
bool gWindowKeptOnScreen = false;

// Restores the application's resizable flag on every way out of Init.
class ResizableGuard
{
public:
    // Saves the flag and clears it for the life of the guard, so the application reads as not
    // resizable while Init runs; Saved gives the value from before.
    explicit ResizableGuard(bool& flag) : mFlag(flag), mSaved(flag) { mFlag = false; }
    ~ResizableGuard() { mFlag = mSaved; }
    bool Saved() const { return mSaved; }

private:
    bool& mFlag;
    bool mSaved;
};

// Asks for 8-bit red, green and blue with no alpha or depth buffer and an accelerated visual; Init
// calls it before InitWindow because SDL reads these attributes when the window and context are
// made.
void SetGLAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RETAINED_BACKING, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);
}

}

// The 3D interface is made here, once per display; Cleanup and Init only clean it up and never
// replace it.
SDLDisplay::SDLDisplay(LarkAppBase* app) : mApp(app)
{
    Allow3D();
    m3DInterface = new SDL3DInterface(this);
}

SDLDisplay::~SDLDisplay()
{
    // Cleared so that this last Cleanup destroys the window as well, unlike the Cleanup that Init
    // and ReleaseDevice run.
    mKeepWindow = false;
    Cleanup();
}

void SDLDisplay::Allow3D()
{
    m3DAllowed = true;
}

bool SDLDisplay::Is3DSupported()
{
    return true;
}

bool SDLDisplay::Is3DRecommended()
{
    return true;
}

// Resets the interface's render state; does nothing in software mode or without an interface.
void SDLDisplay::Flush3D()
{
    if (mIs3D && m3DInterface)
        m3DInterface->SetupRenderState();
}

Image* SDLDisplay::GetScreenImage()
{
    return mScreenImage.get();
}

// False only in exclusive full screen; a window or desktop full screen passes.
bool SDLDisplay::CheckWindowFlags()
{
    return !mFullScreen || mDesktopFullScreen;
}

// Counts as ready when there is no interface at all, so checks that need a working device fail
// only on an interface that reports itself invalid.
bool SDLDisplay::Is3DDeviceReady()
{
    return m3DInterface == nullptr || m3DInterface->IsValid();
}

// Software mode copies the picture into the window surface; 3D mode ends the scene first, then
// swaps buffers.
bool SDLDisplay::Present()
{
    if (!mIs3D)
        return PresentSoftware();
    m3DInterface->EndScene();
    return m3DInterface->Present();
}

bool SDLDisplay::IsMinimized()
{
    return mApp->mMinimized;
}

void SDLDisplay::RequestFullRedraw()
{
    mApp->mFullRedraw = true;
}

// When gGraphicsHost is not an X3DGraphicsHost this does nothing in either direction.
void SDLDisplay::PublishInterface(bool on)
{
    // Images reach their textures through the application's graphics host.
    if (X3DGraphicsHost* host = dynamic_cast<X3DGraphicsHost*>(gGraphicsHost))
        host->SetInterface(on ? static_cast<X3DInterfaceImpl*>(m3DInterface) : nullptr);
}

// Runs under the application's critical section; the interface is withdrawn from the graphics host
// before it is cleaned, so images stop reaching it first.
void SDLDisplay::Cleanup()
{
    MutexLock lock(mApp->mCritSect);
    PublishInterface(false);
    if (m3DInterface)
        m3DInterface->Cleanup();
    mScreenImage.reset();
    mSoftwareWindow = nullptr;
    if (mGLContext)
    {
        // The context is unbound from the window before it is deleted.
        SDL_GL_MakeCurrent(mWindow, nullptr);
        SDL_GL_DeleteContext(mGLContext);
        mGLContext = nullptr;
    }
    // mKeepWindow decides whether the window outlives the device: Init and ReleaseDevice set it,
    // the destructor clears it.
    if (!mKeepWindow && mWindow)
    {
        SDL_DestroyWindow(mWindow);
        mWindow = nullptr;
    }
}

// Drops the context, interface state and screen image but leaves the window for the caller to take
// over; mReady stays false until the next Init.
void SDLDisplay::ReleaseDevice()
{
    mKeepWindow = true;
    Cleanup();
    mKeepWindow = false;
    mReady = false;
}

// Only desktop full screen without widescreen stretch narrows the rectangle: the picture keeps its
// aspect at full display height and is centred between bars. A 1920x1080 display with an 800x600
// picture gives w = 1080 * 800 / 600 = 1440, so x is 240 and width 1440 at full height. A
// 1280x1024 display gives w = 1365, wider than the display, so the whole display is used.
Rect SDLDisplay::ComputePresentRect(int32_t displayWidth, int32_t displayHeight, int32_t realWidth,
                                    int32_t realHeight, bool desktopFullScreen, bool widescreenStretch)
{
    Rect present(0, 0, displayWidth, displayHeight);
    if (widescreenStretch || !desktopFullScreen || realHeight <= 0)
        return present;
    const int32_t w = int32_t(float(displayHeight) * (float(realWidth) / float(realHeight)));
    // A display narrower than the picture's aspect is filled whole.
    if (displayWidth - w > 0)
    {
        present.mX = (displayWidth - w) / 2;
        present.mWidth = w;
    }
    return present;
}

// Pulls a window of the given size back 4 pixels inside the work area: right and bottom edges
// first, then left and top, so a window larger than the area ends at the left and top margins.
// With area 0,0,1920,1040 and an 800-wide window at x 1500, 2300 >= 1916, so x becomes 1116.
Point SDLDisplay::KeepInside(const Point& position, int32_t width, int32_t height, const Rect& workArea)
{
    int32_t x = position.mX;
    if (x + width >= workArea.mX + workArea.mWidth - 4)
        x = workArea.mX + workArea.mWidth - 4 - width;
    x = std::max(x, workArea.mX + 4);
    int32_t y = position.mY;
    if (y + height >= workArea.mY + workArea.mHeight - 4)
        y = workArea.mY + workArea.mHeight - 4 - height;
    y = std::max(y, workArea.mY + 4);
    return Point(x, y);
}

// Prefers the platform's work area when the application's platform is a PlatformSDL, then the
// usable bounds of display 0, and an empty rectangle if neither can be had.
Rect SDLDisplay::GetWorkArea() const
{
    if (PlatformSDL* platform = dynamic_cast<PlatformSDL*>(mApp->mPlatform))
        return platform->GetScreenWorkArea();
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        return Rect(usable.x, usable.y, usable.w, usable.h);
    return Rect();
}

// Ten pixels in from the work area's top-left corner; used to place windows that go desktop full
// screen.
Point SDLDisplay::GetDefaultWindowPos() const
{
    const Rect area = GetWorkArea();
    return Point(area.mX + 10, area.mY + 10);
}

// Gives 100 by 100 when there is no window, so callers never read zeros from a missing window.
void SDLDisplay::GetWindowSize(int32_t& width, int32_t& height) const
{
    if (!mWindow)
    {
        width = height = 100;
        return;
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(mWindow, &w, &h);
    width = w;
    height = h;
}

// Compares the live window size with the stored one; false with no window.
bool SDLDisplay::HasWindowSizeChanged() const
{
    if (!mWindow)
        return false;
    int32_t width = 0, height = 0;
    GetWindowSize(width, height);
    return width != mWindowWidth || height != mWindowHeight;
}

void SDLDisplay::WindowMoved() {}

// Moves a windowed window back inside the work area at most once per run: the global flag is set
// before the position is checked, so later calls do nothing even when no move was needed. After a
// move the stored size is read back from the window.
void SDLDisplay::KeepWindowOnScreen()
{
    if (gWindowKeptOnScreen || !mWindow || mFullScreen)
        return;
    gWindowKeptOnScreen = true;
    int x = 0, y = 0;
    SDL_GetWindowPosition(mWindow, &x, &y);
    const Point kept = KeepInside(Point(x, y), mWindowWidth, mWindowHeight, GetWorkArea());
    if (kept.mX == x && kept.mY == y)
        return;
    SDL_SetWindowPosition(mWindow, kept.mX, kept.mY);
    GetWindowSize(mWindowWidth, mWindowHeight);
}

int32_t SDLDisplay::Init()
{
    // Held until Init returns, so the application's resizable flag is restored on every return
    // path; the saved value decides the new window's resizable flag.
    ResizableGuard resizable(mApp->mResizable);
    mResizableAtInit = resizable.Saved();
    // Tears down the old device but keeps the window, so a re-made display reuses it.
    mKeepWindow = true;
    Cleanup();
    mKeepWindow = false;
    if (Is3DAllowed())
        mIs3D = true;
    mReady = false;
    mInitialized = false;
    mErrorText.clear();
    SetGLAttributes();

    const int32_t oldWidth = mWindowWidth;
    const int32_t oldHeight = mWindowHeight;
    const bool oldFullScreen = mFullScreen;
    mFullScreen = !mApp->mWindowed;
    mRealWidth = mApp->GetRealWidth();
    mRealHeight = mApp->GetRealHeight();
    // Full screen, or a windowed size below 1, uses the real size; the display size starts equal
    // and InitWindow replaces it with the desktop mode in desktop full screen.
    mWindowWidth = mFullScreen || mApp->mWindowedWidth < 1 ? mRealWidth : mApp->mWindowedWidth;
    mWindowHeight = mFullScreen || mApp->mWindowedHeight < 1 ? mRealHeight : mApp->mWindowedHeight;
    mDisplayWidth = mWindowWidth;
    mDisplayHeight = mWindowHeight;

    // Stops at the first failure; mReady and mInitialized turn true only after both steps succeed.
    int32_t result = InitWindow(oldFullScreen, oldWidth, oldHeight);
    if (result != RESULT_OK)
        return result;
    result = InitDevice();
    if (result != RESULT_OK)
        return result;
    mReady = true;
    mInitialized = true;
    return RESULT_OK;
}

int32_t SDLDisplay::InitWindow(bool oldFullScreen, int32_t oldWidth, int32_t oldHeight)
{
    // Desktop full screen is chosen only when the 3D device is ready; otherwise full screen is
    // exclusive.
    mDesktopFullScreen = mFullScreen && Is3DDeviceReady();
    const uint32_t fullScreenMode = mDesktopFullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_FULLSCREEN;
    const bool existed = mWindow != nullptr;
    // A reused window reports its current size as the old size, overriding the sizes Init passed.
    if (existed)
    {
        int w = 0, h = 0;
        SDL_GetWindowSize(mWindow, &w, &h);
        oldWidth = w;
        oldHeight = h;
    }
    else
    {
        // High DPI is allowed on new windows; OpenGL is asked for only in 3D mode, and resizing
        // follows the flag saved before the guard cleared it.
        uint32_t flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
        if (mFullScreen)
            flags |= fullScreenMode;
        if (mIs3D)
            flags |= SDL_WINDOW_OPENGL;
        if (mResizableAtInit)
            flags |= SDL_WINDOW_RESIZABLE;
        // SDL picks the place unless a stored position applies, which happens only in windowed
        // mode; desktop full screen without one starts at the default corner.
        int x = int(SDL_WINDOWPOS_UNDEFINED), y = int(SDL_WINDOWPOS_UNDEFINED);
        // A stored position on a screen that is gone would hide the window.
        if (!mFullScreen && PlatformSDL::IsPreferredPositionOnScreen(*mApp))
        {
            x = mApp->mPreferredX;
            y = mApp->mPreferredY;
        }
        else if (mDesktopFullScreen)
        {
            const Point p = GetDefaultWindowPos();
            x = p.mX;
            y = p.mY;
        }
        mWindow = SDL_CreateWindow(ToStorableUTF8(mApp->mTitle).c_str(), x, y, mWindowWidth, mWindowHeight, flags);
        if (!mWindow)
        {
            // SDL's reason is kept in mErrorText for the caller.
            mErrorText = SDL_GetError();
            return RESULT_DD_CREATE_FAIL;
        }
    }
    if (mDesktopFullScreen)
    {
        if (existed)
        {
            // An existing window is moved to the default corner before it goes desktop full
            // screen.
            const Point p = GetDefaultWindowPos();
            SDL_SetWindowPosition(mWindow, p.mX, p.mY);
        }
        SDL_DisplayMode mode;
        // The display size becomes the current mode of the display holding the window; if that
        // cannot be read it stays the window size.
        const int index = SDL_GetWindowDisplayIndex(mWindow);
        if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0)
        {
            mDisplayWidth = mode.w;
            mDisplayHeight = mode.h;
        }
    }
    // Scaling is needed whenever the display size differs from the real size, and it is refused if
    // the 3D device is not ready.
    mScaled = mDisplayWidth != mRealWidth || mDisplayHeight != mRealHeight;
    mPresentRect = ComputePresentRect(mDisplayWidth, mDisplayHeight, mRealWidth, mRealHeight, mDesktopFullScreen,
                                      mApp->mWidescreenStretch);
    if (mScaled && !Is3DDeviceReady())
        return RESULT_DISPLAY_SCALE_FAIL;
    // After the mode is applied the stored size is read back from the window, then the window is
    // kept on screen, which does nothing in full screen.
    ApplyWindowMode(oldFullScreen, oldWidth, oldHeight, fullScreenMode);
    GetWindowSize(mWindowWidth, mWindowHeight);
    KeepWindowOnScreen();
    return RESULT_OK;
}

void SDLDisplay::ApplyWindowMode(bool oldFullScreen, int32_t oldWidth, int32_t oldHeight, uint32_t fullScreenMode)
{
    if (mDesktopFullScreen)
    {
        SDLWindowPlacement::EnterDesktopFullScreen(mWindow);
        return;
    }
    if (mFullScreen)
    {
        // An exclusive full screen that changes size leaves full screen first, so the new size is
        // set on a plain window before full screen is entered again.
        if (oldFullScreen && (oldWidth != mWindowWidth || oldHeight != mWindowHeight))
            SDL_SetWindowFullscreen(mWindow, 0);
        SDL_SetWindowSize(mWindow, mWindowWidth, mWindowHeight);
        SDL_SetWindowFullscreen(mWindow, fullScreenMode);
        return;
    }
    // Windowed mode returns to a window of the computed size.
    SDLWindowPlacement::LeaveFullScreen(mWindow, *mApp, mWindowWidth, mWindowHeight);
}

int32_t SDLDisplay::InitDevice()
{
    // A context is tried in both modes; only the 3D path requires one.
    mGLContext = SDL_GL_CreateContext(mWindow);
    // Taken at once: later SDL calls would replace SDL's reason.
    const std::string contextError = mGLContext ? std::string() : std::string(SDL_GetError());
    if (mGLContext)
        NoteGLContextMade();
    // The screen image is made at the application's logical size in both modes; the plain path
    // later gets its own screen from InitSoftwareScreen.
    mScreenImage.reset(new X3DImage(m3DInterface, mApp->mWidth, mApp->mHeight));
    SetDefaultPixelFormat();
    if (mIs3D)
    {
        if (!mGLContext)
        {
            // Without a context every OpenGL call does nothing: say why SDL made none.
            mErrorText = "3D init error: SDL_GL_CreateContext failed: " + contextError;
            return RESULT_3D_FAIL;
        }
        // Scale factors map logical to real pixels: real 1600x1200 and logical 800x600 give scale
        // 2 and inverse 0.5 on each axis. They are skipped, keeping the old values, when any size
        // is zero or less.
        if (mApp->mWidth > 0 && mApp->mHeight > 0 && mRealWidth > 0 && mRealHeight > 0)
        {
            gX3DScreenScaleX = float(mRealWidth) / float(mApp->mWidth);
            gX3DScreenInvScaleX = float(mApp->mWidth) / float(mRealWidth);
            gX3DScreenScaleY = float(mRealHeight) / float(mApp->mHeight);
            gX3DScreenInvScaleY = float(mApp->mHeight) / float(mRealHeight);
        }
        // A swap interval of 1 ties each buffer swap to the display's refresh.
        SDL_GL_SetSwapInterval(1);
        if (!m3DInterface->Init())
        {
            // An error code set by the interface is returned as it stands; otherwise the failure
            // becomes RESULT_3D_FAIL with the interface's last error text.
            if (m3DInterface->mErrorCode != 0)
                return m3DInterface->mErrorCode;
            mErrorText = "3D init error: " + gX3DLastErrorText;
            return RESULT_3D_FAIL;
        }
        // The window may have changed size since the context was made.
        m3DInterface->SetViewportSize(mDisplayWidth, mDisplayHeight);
        // Published only after the interface has initialised, so images reach textures through a
        // working device.
        PublishInterface(true);
    }
    InitFormatTables();
    return RESULT_OK;
}

int32_t SDLDisplay::InitSoftwareScreen(SDL_Window* window)
{
    mSoftwareWindow = window;
    SetDefaultPixelFormat();
    // The real size: an application that draws its logical picture smaller
    // (or larger) scales it onto this screen itself.
    const int32_t width = std::max(mApp->GetRealWidth(), 1);
    const int32_t height = std::max(mApp->GetRealHeight(), 1);
    std::unique_ptr<SDLImage> screen(new SDLImage(this));
    // Opaque black, so that the picture moves into its surface at once.
    const size_t count = size_t(width) * size_t(height);
    uint32_t* black = new uint32_t[count + 1];
    std::fill(black, black + count, 0xFF000000u);
    screen->SetBits(black, width, height);
    // The screen image must not be purged.
    screen->mPurgeAllowed = false;
    // On failure the local pointer frees the new image and mScreenImage keeps its previous value.
    if (!screen->EnsureSurface())
    {
        mErrorText = std::string("software screen: ") + SDL_GetError();
        return RESULT_DD_CREATE_FAIL;
    }
    mScreenImage = std::move(screen);
    // SDL's own window framebuffer, not a renderer: a renderer would bring
    // its own OpenGL context to a window that may carry the display's.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return RESULT_OK;
}

bool SDLDisplay::PresentSoftware()
{
    // Fails without a software screen image or a window set by InitSoftwareScreen.
    SDLImage* screen = dynamic_cast<SDLImage*>(mScreenImage.get());
    if (screen == nullptr || mSoftwareWindow == nullptr)
        return false;
    SDL_Surface* target = SDL_GetWindowSurface(mSoftwareWindow);
    if (target == nullptr)
        return false;
    // A screen drawn by the software image's operations holds its picture
    // in 32-bit pixels; those are shown as they stand.
    SDL_Surface* picture = screen->GetSurface();
    SDL_Surface* wrapped = nullptr;
    // With no surface yet, the raw pixels are wrapped without copying as a 32-bit surface with
    // red, green and blue masks and no alpha, and the wrapper is freed after the blit.
    if (picture == nullptr)
    {
        uint32_t* bits = screen->GetBits();
        if (bits == nullptr)
            return false;
        const int32_t w = screen->GetPixelWidth(), h = screen->GetPixelHeight();
        wrapped = SDL_CreateRGBSurfaceFrom(bits, w, h, 32, w * 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
        if (wrapped == nullptr)
            return false;
        picture = wrapped;
    }
    SDL_Rect to{0, 0, target->w, target->h};
    // The present rectangle is used when it has area; otherwise the picture fills the window.
    if (mPresentRect.mWidth > 0 && mPresentRect.mHeight > 0)
        to = SDL_Rect{mPresentRect.mX, mPresentRect.mY, mPresentRect.mWidth, mPresentRect.mHeight};
    // Any border the picture leaves uncovered is cleared to black first, so old pixels do not show
    // in the bars.
    if (to.x > 0 || to.y > 0 || to.w < target->w || to.h < target->h)
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    int result;
    // Equal sizes copy directly; any other size is stretched into the rectangle.
    if (to.w == picture->w && to.h == picture->h)
        result = SDL_BlitSurface(picture, nullptr, target, &to);
    else
        result = SDL_BlitScaled(picture, nullptr, target, &to);
    if (wrapped != nullptr)
        SDL_FreeSurface(wrapped);
    // True only when both the blit and the window update succeed.
    return result == 0 && SDL_UpdateWindowSurface(mSoftwareWindow) == 0;
}

}
