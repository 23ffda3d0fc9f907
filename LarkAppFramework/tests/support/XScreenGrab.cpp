#include "tests/support/XScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Lark
{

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
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                pixels.push_back(0xFF000000u | uint32_t(XGetPixel(image, col, row) & 0xFFFFFF));
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixels;
}

}
