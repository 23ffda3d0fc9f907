#pragma once

// SDL images over real SDL surfaces, bound to an SDL display that has no
// window: the display's pixel format and 3D switch are the test's to set.

#include "app/LarkAppBase.h"
#include "graphics/MemoryImage.h"
#include "platform/SDLDisplay.h"
#include "platform/SDLImage.h"
#include "tests/support/TestPlatform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Lark
{

class SDLImageFixture : public testing::Test
{
protected:
    SDLImageFixture() : mApp([](LarkAppBase* a) { return new TestPlatform(a); }), mDisplay(&mApp)
    {
        mDisplay.SetDefaultPixelFormat();
        mDisplay.mIs3D = false;
        // The rasteriser reads the native layout from the application's display.
        mApp.mDisplay = &mDisplay;
    }

    ~SDLImageFixture() override { mApp.mDisplay = nullptr; }

    // 16-bit 5-6-5 surfaces.
    void Use565()
    {
        mDisplay.mBitsPerPixel = 16;
        mDisplay.mRedMask = 0xF800;
        mDisplay.mGreenMask = 0x07E0;
        mDisplay.mBlueMask = 0x001F;
        mDisplay.mRedShift = 11;
        mDisplay.mGreenShift = 5;
        mDisplay.mBlueShift = 0;
        mDisplay.mRedBits = 5;
        mDisplay.mGreenBits = 6;
        mDisplay.mBlueBits = 5;
        mDisplay.InitFormatTables();
    }

    // An image of width x height pixels, every one colour.
    std::unique_ptr<SDLImage> Make(int width, int height, uint32_t colour)
    {
        std::unique_ptr<SDLImage> image(new SDLImage(&mDisplay));
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), colour);
        image->CopyBits(pixels.data(), width, height, true);
        return image;
    }

    std::unique_ptr<MemoryImage> MakeMemory(int width, int height, const std::vector<uint32_t>& pixels)
    {
        std::unique_ptr<MemoryImage> image(new MemoryImage());
        image->CopyBits(pixels.data(), width, height, true);
        return image;
    }

    // The surface's pixel (x, y) as stored (a 16-bit pixel widened).
    static uint32_t SurfacePixel(SDLImage& image, int x, int y)
    {
        SDL_Surface* s = image.GetSurface();
        if (s == nullptr)
            return 0xDEADBEEF;
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(s->pitch) * size_t(y);
        if (s->format->BytesPerPixel == 2)
            return reinterpret_cast<const uint16_t*>(row)[x];
        return reinterpret_cast<const uint32_t*>(row)[x];
    }

    LarkAppBase mApp;
    SDLDisplay mDisplay;
};

}
