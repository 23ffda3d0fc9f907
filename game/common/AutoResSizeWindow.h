#pragma once

namespace Lark
{

class AutoResSizeImage;
class Graphics;

// For one drawing block, a Graphics draws in window pixels: the
// application's screen scale transform is taken off it while the object is
// active and put back once at its end.
class AutoResSizeWindow
{
public:
    bool mActive = false;
    Graphics* mGraphics; // not owned

    AutoResSizeWindow(Graphics* g, bool active);
    // Active when the image scope found a separate pixel size.
    AutoResSizeWindow(Graphics* g, const AutoResSizeImage& image);
    virtual ~AutoResSizeWindow();
    AutoResSizeWindow(const AutoResSizeWindow&) = delete;
    AutoResSizeWindow& operator=(const AutoResSizeWindow&) = delete;

    // Takes the transform off now, when not active yet.
    void Activate();
};

}
