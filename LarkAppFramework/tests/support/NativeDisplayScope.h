/*
 * Builds a native display from three channel masks and installs it on a test application, so that
 * variants which read the display's format see that layout. It also fills a RasterModel::Layout
 * with the same masks, bit counts and shifts, so the tests can set the model's expected pixels
 * against the variants. Bits and Shift derive the counts from each mask; for example, 565 red
 * 0xF800 gives 5 bits and shift 11.
 */
#pragma once

#include "app/LarkAppBase.h"
#include "graphics/NativeDisplay.h"
#include "tests/support/RasterPixelModel.h"
#include "tests/support/TraceApp.h"

#include <cstdint>

namespace RasterTest
{

using namespace Lark;

struct NativeLayout
{
    const char* mName;
    uint32_t mMask[3];
};

inline const NativeLayout kLayout888 = {"888", {0x00FF0000u, 0x0000FF00u, 0x000000FFu}};
inline const NativeLayout kLayout565 = {"565", {0xF800u, 0x07E0u, 0x001Fu}};
inline const NativeLayout kLayout555 = {"555", {0x7C00u, 0x03E0u, 0x001Fu}};

// Counts the set bits of the mask by shifting it right until it is empty; 0x07E0 gives 6.
inline int Bits(uint32_t mask)
{
    int n = 0;
    for (; mask != 0; mask >>= 1)
        n += int(mask & 1);
    return n;
}

// Counts the zero bits below the lowest set bit; 0x03E0 gives 5. The mask must be non-zero.
inline int Shift(uint32_t mask)
{
    int n = 0;
    for (; (mask & 1) == 0; mask >>= 1)
        ++n;
    return n;
}

// An application whose display has the given native layout, for the
// variants that read it.
class NativeDisplayScope
{
public:
    explicit NativeDisplayScope(const NativeLayout& layout)
    {
        auto* display = new NativeDisplay();
        // Only the 888 red mask lies above 0xFFFF, so 888 gets 32 bits per pixel and 565 and 555
        // get 16.
        display->mBitsPerPixel = layout.mMask[0] > 0xFFFF ? 32 : 16;
        display->mRedMask = layout.mMask[0];
        display->mGreenMask = layout.mMask[1];
        display->mBlueMask = layout.mMask[2];
        display->mRedBits = Bits(layout.mMask[0]);
        display->mGreenBits = Bits(layout.mMask[1]);
        display->mBlueBits = Bits(layout.mMask[2]);
        display->mRedShift = Shift(layout.mMask[0]);
        display->mGreenShift = Shift(layout.mMask[1]);
        display->mBlueShift = Shift(layout.mMask[2]);
        display->InitFormatTables();
        mApp.mDisplay = display; // the test platform deletes it
        for (int c = 0; c < 3; ++c)
        {
            mModel.mMask[c] = layout.mMask[c];
            mModel.mBits[c] = Bits(layout.mMask[c]);
            mModel.mShift[c] = Shift(layout.mMask[c]);
        }
    }

    TraceApp mApp;
    RasterModel::Layout mModel;
};

}
