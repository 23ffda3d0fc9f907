/*
 * Describes the window's native pixel format and frame pacing for drawing code.
 * SetDefaultPixelFormat fills in the 0x00RRGGBB masks, takes each channel's shift and bit count
 * from its mask, then calls InitFormatTables. InitFormatTables builds the per-channel saturation
 * tables and settles the refresh rate and frame time. The 3D hooks answer "no" here unless an
 * accelerated interface exists and 3D is on.
 */
#include "graphics/NativeDisplay.h"

#include "graphics/x3d/X3DInterface.h"

#include <algorithm>
#include <bitset>

namespace Lark
{

namespace
{

// Bits set in the mask: a population count, so a mask that reaches bit 31
// never shifts past the word.
int32_t MaskBits(uint32_t mask)
{
    return int32_t(std::bitset<32>(mask).count());
}

// Position of the lowest set bit, e.g. 0x07E0 gives 5. An empty mask gives 0 rather than 32.
int32_t MaskShift(uint32_t mask)
{
    int32_t shift = 0;
    while (shift < 32 && !(mask & (uint32_t(1) << shift)))
        ++shift;
    return shift < 32 ? shift : 0;
}

// bits is clamped to 0..16, which keeps the table at no more than 131071 entries. For bits 5: max
// 31, size 63, entries 0..31 equal their index and 32..62 are 31.
std::unique_ptr<int32_t[]> SaturationTable(int32_t bits)
{
    bits = std::clamp(bits, 0, 16);
    const int32_t max = (1 << bits) - 1;
    const int32_t size = 2 * (1 << bits) - 1;
    std::unique_ptr<int32_t[]> table(new int32_t[size_t(size)]);
    for (int32_t i = 0; i < size; ++i)
        table[size_t(i)] = std::min(i, max);
    return table;
}

}

NativeDisplay::~NativeDisplay()
{
    // The destructor deletes the interface it owns; the pointer is never shared with another
    // owner.
    delete m3DInterface;
}

bool NativeDisplay::Is3DSupported()
{
    return false;
}

bool NativeDisplay::Is3DRecommended()
{
    return false;
}

void NativeDisplay::Flush3D() {}

void NativeDisplay::Set3DParam(int32_t width, int32_t height)
{
    if (mIs3D && m3DInterface)
        m3DInterface->SetViewportSize(width, height);
}

Image* NativeDisplay::GetScreenImage()
{
    return nullptr;
}

bool NativeDisplay::CheckWindowFlags()
{
    return false;
}

bool NativeDisplay::Is3DDeviceReady()
{
    return mIs3D && m3DInterface && m3DInterface->IsValid();
}

bool NativeDisplay::Present()
{
    return true;
}

void NativeDisplay::SetDefaultPixelFormat()
{
    mBitsPerPixel = 32;
    mRedMask = 0x00FF0000;
    mGreenMask = 0x0000FF00;
    mBlueMask = 0x000000FF;
    mRedShift = MaskShift(mRedMask);
    mGreenShift = MaskShift(mGreenMask);
    mBlueShift = MaskShift(mBlueMask);
    mRedBits = MaskBits(mRedMask);
    mGreenBits = MaskBits(mGreenMask);
    mBlueBits = MaskBits(mBlueMask);
    InitFormatTables();
}

void NativeDisplay::InitFormatTables()
{
    mRedTable = SaturationTable(mRedBits);
    mGreenTable = SaturationTable(mGreenBits);
    mBlueTable = SaturationTable(mBlueBits);
    // The rate is compared as unsigned, so a negative rate becomes a huge value and settles at
    // 100, just as rates above 100 do. Rates below 60 become 60.
    const uint32_t rate = uint32_t(mRefreshRate);
    if (rate <= 59)
        mRefreshRate = 60;
    else if (rate >= 101)
        mRefreshRate = 100;
    // Whole milliseconds, e.g. 1000 / 60 = 16.
    mFrameTime = 1000 / mRefreshRate;
}

bool NativeDisplay::PresentCoversDisplay() const
{
    return mPresentRect.mWidth == mDisplayWidth && mPresentRect.mHeight == mDisplayHeight;
}

void NativeDisplay::RemoveImageTexture(MemoryImage* image)
{
    if (m3DInterface)
        m3DInterface->RemoveImageTexture(image);
}

std::string NativeDisplay::ResultToString(int32_t code)
{
    return DisplayResultName(code);
}

}
