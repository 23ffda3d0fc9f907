#pragma once

#include "graphics/NativeDisplay.h"
#include "graphics/Point.h"
#include "graphics/Rect.h"

#include <cstdint>
#include <memory>

struct SDL_Window;

namespace Lark
{

class LarkAppBase;
class X3DImage;

// The desktop display: one SDL window, an OpenGL context on it and the
// accelerated interface (SDL3DInterface) bound to both. Init makes or
// re-makes window, context, screen image and device; the window survives a
// re-make (switching between windowed and full screen keeps it). The screen
// image has the application's logical size; when the window's size differs
// from the application's real size the device draws each frame off-screen
// and shows it in the present rectangle, pillar-boxed in desktop full
// screen unless widescreen stretching is on. Main thread only.
class SDLDisplay : public NativeDisplay
{
public:
    // app: not owned; it outlives the display.
    explicit SDLDisplay(LarkAppBase* app);
    ~SDLDisplay() override;

    // 0 on success, else a result code with mErrorText saying why.
    int32_t Init();
    // Releases the interface's textures and device objects, the screen image,
    // the context and, unless mKeepWindow is set, the window.
    void Cleanup();
    // Cleanup that keeps the window, for drawing in software into it.
    void ReleaseDevice();

    void Allow3D() override;
    bool Is3DSupported() override;
    bool Is3DRecommended() override;
    void Flush3D() override;
    Image* GetScreenImage() override;
    // False only in exclusive full screen.
    bool CheckWindowFlags() override;
    // The interface works; true when there is none.
    bool Is3DDeviceReady() override;
    // 3D on: ends the scene and swaps. 3D off: copies the software screen
    // into the window (scaled into the present rectangle); false when there
    // is nothing to show it in.
    bool Present() override;
    // Drawing in software into window (not owned; the platform's plain
    // window or the display's own): a screen image of the logical size
    // whose picture lives in an SDL surface, shown by Present.
    int32_t InitSoftwareScreen(SDL_Window* window);

    bool IsMinimized() override;
    void RequestFullRedraw() override;

    // The window's size from SDL; 100 x 100 without a window.
    void GetWindowSize(int32_t& width, int32_t& height) const;
    // SDL reports a size other than the stored one (which stays).
    bool HasWindowSizeChanged() const;
    void WindowMoved();
    Point GetDefaultWindowPos() const;

    SDL_Window* GetWindow() const { return mWindow; }
    LarkAppBase* GetApp() const { return mApp; }
    void* GetContext() const { return mGLContext; }
    bool IsReady() const { return mReady; }
    bool IsFullScreen() const { return mFullScreen; }
    bool IsDesktopFullScreen() const { return mDesktopFullScreen; }

    // The part of a display of that size that shows a real picture: all
    // of it, or in desktop full screen without widescreen stretching the
    // centred width of the real aspect at full height when that is
    // narrower (single-precision arithmetic, truncated).
    static Rect ComputePresentRect(int32_t displayWidth, int32_t displayHeight, int32_t realWidth,
                                   int32_t realHeight, bool desktopFullScreen, bool widescreenStretch);
    // A window position kept 4 pixels inside every edge of the work area,
    // the left and top edges winning when the window is too large.
    static Point KeepInside(const Point& position, int32_t width, int32_t height, const Rect& workArea);

private:
    int32_t InitWindow(bool oldFullScreen, int32_t oldWidth, int32_t oldHeight);
    int32_t InitDevice();
    void ApplyWindowMode(bool oldFullScreen, int32_t oldWidth, int32_t oldHeight, uint32_t fullScreenMode);
    void KeepWindowOnScreen();
    Rect GetWorkArea() const;
    void PublishInterface(bool on);
    bool PresentSoftware();

    LarkAppBase* mApp; // not owned
    std::unique_ptr<Image> mScreenImage; // an X3DImage while 3D is on, else an SDLImage
    SDL_Window* mSoftwareWindow = nullptr; // not owned; where Present shows a software screen
    bool mReady = false;
    int32_t mWindowWidth = 0;
    int32_t mWindowHeight = 0;
    bool mFullScreen = false;
    bool mDesktopFullScreen = false;
    bool mKeepWindow = false;
    bool mResizableAtInit = false; // the application's resizable flag as Init found it
    SDL_Window* mWindow = nullptr; // owned
    void* mGLContext = nullptr;    // SDL_GLContext, owned
};

}
