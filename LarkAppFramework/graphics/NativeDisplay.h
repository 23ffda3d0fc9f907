#pragma once

#include "graphics/DisplayResult.h"
#include "graphics/Rect.h"
#include "graphics/x3d/X3DHost.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Lark
{

class Image;
class MemoryImage;
class X3DInterface;

// The display the platform makes for the application: the window's drawing
// surface, accelerated (3D) or software. The platform creates it on its
// first MakeDisplay, keeps it across re-makes and deletes it in its
// DeleteDisplay; the application holds the same pointer and reads and sets
// the fields below. Main thread only.
//
// It owns the accelerated interface while there is one and answers that
// interface's questions about the window (X3DHost); it describes the pixel
// format of native surfaces with saturation tables for additive drawing.
// The SDL display with its OpenGL context derives from it.
class NativeDisplay : public X3DHost
{
public:
    bool mIs3D = false;           // accelerated drawing on; the application switches it
    bool mInitialized = false;    // the last initialisation succeeded
    std::string mErrorText;       // why the last initialisation failed; shown after the result name
    int32_t mRefreshRate = 60;    // Hz, for frame pacing
    int32_t mFrameTime = 0;       // 1000 / refresh rate, ms
    int32_t mFrameIntervalMs = 0; // the soft vsync wait; 0: none
    Rect mPresentRect;            // where the logical screen lies in the window, window pixels

    X3DInterface* m3DInterface = nullptr; // owned; null until a subclass makes it

    // Native pixel format: 32 or 16 bits; mask, bit count and lowest bit of
    // each channel.
    int32_t mBitsPerPixel = 0;
    uint32_t mRedMask = 0;
    uint32_t mGreenMask = 0;
    uint32_t mBlueMask = 0;
    int32_t mRedBits = 0;
    int32_t mGreenBits = 0;
    int32_t mBlueBits = 0;
    int32_t mRedShift = 0;
    int32_t mGreenShift = 0;
    int32_t mBlueShift = 0;
    // Saturation tables of additive drawing: 2 x 2^bits - 1 entries, entry
    // i = min(i, 2^bits - 1), indexed by the sum of two channel values.
    std::unique_ptr<int32_t[]> mRedTable;
    std::unique_ptr<int32_t[]> mGreenTable;
    std::unique_ptr<int32_t[]> mBlueTable;

    int32_t mRealWidth = 0; // the application's real size at the last Init
    int32_t mRealHeight = 0;
    int32_t mDisplayWidth = 0; // what the window covers (the desktop in full screen)
    int32_t mDisplayHeight = 0;
    bool mScaled = false; // the display's size differs from the real size

    NativeDisplay() = default;
    ~NativeDisplay() override;
    NativeDisplay(const NativeDisplay&) = delete;
    NativeDisplay& operator=(const NativeDisplay&) = delete;

    // Lets 3D be switched on; a display that can draw accelerated sets the
    // flag, the base has nothing to allow.
    virtual void Allow3D() {}
    virtual bool Is3DSupported();
    virtual bool Is3DAllowed() const { return m3DAllowed; }
    // Whether the display suggests running accelerated; the application then
    // stores a 3D switch without asking the player.
    virtual bool Is3DRecommended();
    // Applies the default device state of the accelerated interface.
    virtual void Flush3D();
    // The new window size for the accelerated interface's viewport, while
    // 3D is on.
    virtual void Set3DParam(int32_t width, int32_t height);
    // The back buffer the widget tree draws into; null until the display
    // has one.
    virtual Image* GetScreenImage();
    virtual bool CheckWindowFlags();
    // 3D is on and its interface works.
    virtual bool Is3DDeviceReady();
    // Shows the frame drawn into the screen image; false when it could not.
    // A display that draws nothing of its own has nothing to show.
    virtual bool Present();

    // The 32-bit format 0x00RRGGBB with its bit counts and tables.
    void SetDefaultPixelFormat();
    // Rebuilds the three tables and settles the refresh rate (60 to 100 Hz)
    // and the frame time.
    void InitFormatTables();
    bool PresentCoversDisplay() const;
    // The accelerated interface drops the image's texture, whether or not
    // 3D is on.
    void RemoveImageTexture(MemoryImage* image);
    // The name of a display result code, as DisplayResultName gives it.
    static std::string ResultToString(int32_t code);

    // What the accelerated interface asks of the window.
    int32_t GetRealWidth() override { return mRealWidth; }
    int32_t GetRealHeight() override { return mRealHeight; }
    int32_t GetDisplayWidth() override { return mDisplayWidth; }
    int32_t GetDisplayHeight() override { return mDisplayHeight; }
    bool WantsOffscreenFrame() override { return mScaled; }
    Rect GetPresentRect() override { return mPresentRect; }

protected:
    bool m3DAllowed = false;
};

}
