/*
 * Reaches past SDL to the X server for tests that check what actually reached the screen: it reads
 * root-window pixels, finds where an SDL window is shown and how big it is, and fakes pointer
 * motion and clicks through XTest. Window lookups go through SDL's window-manager info and fail
 * when the window isn't on X11. Place and size queries first sync SDL's connection, so they see
 * the server after the requests sent before them. XTest is loaded at run time, so without it the
 * pointer calls return false instead of the program failing to link.
 */
#include "tests/support/XScreenGrab.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

namespace Lark
{

namespace
{

bool X11WindowOf(SDL_Window* window, SDL_SysWMinfo& info)
{
    // The version has to be set before SDL_GetWindowWMInfo, which fills info for the SDL version
    // it names.
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

// The two calls of the XTest extension the pointer needs; null when the
// library is missing. The library stays loaded for the process.
struct XTest
{
    int (*fakeMotion)(::Display*, int screen, int x, int y, unsigned long delay) = nullptr;
    int (*fakeButton)(::Display*, unsigned int button, int press, unsigned long delay) = nullptr;
};

const XTest& LoadXTest()
{
    // Loaded on first use only; later calls reuse the same pointers, and the library handle is
    // never closed.
    static const XTest calls = []
    {
        XTest loaded;
        if (void* library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL))
        {
            loaded.fakeMotion =
                reinterpret_cast<decltype(loaded.fakeMotion)>(dlsym(library, "XTestFakeMotionEvent"));
            loaded.fakeButton =
                reinterpret_cast<decltype(loaded.fakeButton)>(dlsym(library, "XTestFakeButtonEvent"));
        }
        return loaded;
    }();
    return calls;
}
}

std::vector<uint32_t> GrabXScreen(int x, int y, int width, int height)
{
    std::vector<uint32_t> pixels;
    ::Display* display = XOpenDisplay(nullptr);
    if (!display)
        return pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (image)
    {
        pixels.reserve(size_t(width) * size_t(height));
        // Row by row from the top left, keeping the low 24 bits of each pixel and forcing alpha to
        // opaque; a 2 x 1 grab gives two words.
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                pixels.push_back(0xFF000000u | uint32_t(XGetPixel(image, col, row) & 0xFFFFFF));
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixels;
}

bool WaitForXServer(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!X11WindowOf(window, info))
        return false;
    // A round trip on SDL's own connection: the server answers it only
    // after the requests before it, the swap's image among them.
    XSync(info.info.x11.display, False);
    return true;
}

bool ShownWindowPlace(SDL_Window* window, int& left, int& top)
{
    SDL_SysWMinfo info;
    if (!WaitForXServer(window) || !X11WindowOf(window, info))
        return false;
    ::Window child = 0;
    return XTranslateCoordinates(info.info.x11.display, info.info.x11.window,
                                 DefaultRootWindow(info.info.x11.display), 0, 0, &left, &top, &child);
}

bool ShownWindowSize(SDL_Window* window, int& width, int& height)
{
    SDL_SysWMinfo info;
    XWindowAttributes attributes;
    if (!WaitForXServer(window) || !X11WindowOf(window, info) ||
        !XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

std::vector<uint32_t> GrabShownWindow(SDL_Window* window, int x, int y, int width, int height)
{
    int left = 0, top = 0;
    if (!ShownWindowPlace(window, left, top))
        return {};
    // The rectangle asked for is relative to the window: with the window at (100,50), x 10 and y
    // 20 are read from (110,70) on the root.
    return GrabXScreen(left + x, top + y, width, height);
}

bool MoveXPointer(SDL_Window* window, int x, int y)
{
    const XTest& xtest = LoadXTest();
    SDL_SysWMinfo info;
    int left = 0, top = 0;
    if (xtest.fakeMotion == nullptr || !ShownWindowPlace(window, left, top) || !X11WindowOf(window, info))
        return false;
    ::Display* display = info.info.x11.display;
    xtest.fakeMotion(display, DefaultScreen(display), left + x, top + y, 0);
    // Sends the fake event without waiting for any reply.
    XFlush(display);
    return true;
}

bool PressXPointer(SDL_Window* window, int button, bool down)
{
    const XTest& xtest = LoadXTest();
    SDL_SysWMinfo info;
    // A button press carries no position, so only the window's X11 display is needed, not its
    // place.
    if (xtest.fakeButton == nullptr || !X11WindowOf(window, info))
        return false;
    xtest.fakeButton(info.info.x11.display, unsigned(button), down ? 1 : 0, 0);
    XFlush(info.info.x11.display);
    return true;
}
}
