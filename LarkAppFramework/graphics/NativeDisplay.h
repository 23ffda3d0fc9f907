#pragma once

#include "graphics/Rect.h"

#include <cstdint>
#include <string>

namespace Lark
{

class Image;

// The display the platform makes for the application: the window's drawing
// surface, accelerated (3D) or software. The platform creates it on its
// first MakeDisplay, keeps it across re-makes and deletes it in its
// DeleteDisplay; the application holds the same pointer and reads and sets
// the fields below. Main thread only.
//
// This is the part of the display that the application's window and mode
// handling uses; the SDL display with its OpenGL context derives from it.
class NativeDisplay
{
public:
    bool mIs3D = false;           // accelerated drawing on; the application switches it
    bool mInitialized = false;    // the last initialisation succeeded
    std::string mErrorText;       // why the last initialisation failed; shown after the result name
    int32_t mRefreshRate = 60;    // Hz
    int32_t mFrameIntervalMs = 0; // the soft vsync wait; 0: none
    Rect mPresentRect;            // where the logical screen lies in the window, window pixels

    NativeDisplay() = default;
    virtual ~NativeDisplay();
    NativeDisplay(const NativeDisplay&) = delete;
    NativeDisplay& operator=(const NativeDisplay&) = delete;

    void Allow3D() { m3DAllowed = true; }
    virtual bool Is3DSupported();
    bool Is3DAllowed() const { return m3DAllowed; }
    // Whether the display suggests running accelerated; the application then
    // stores a 3D switch without asking the player.
    virtual bool Is3DRecommended();
    // The back buffer the widget tree draws into; null until the display
    // has one.
    virtual Image* GetScreenImage();
    const Rect& GetPresentRect() const { return mPresentRect; }

private:
    bool m3DAllowed = false;
};

}
