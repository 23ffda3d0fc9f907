/*
 * Copies the application display's red, green and blue layouts into a MappedFormat, rejecting any
 * layout the mapped variants cannot draw.
 */
#include "raster/RasterDisplayFormat.h"

#include "app/LarkAppBase.h"
#include "graphics/NativeDisplay.h"

namespace Lark
{

namespace
{

bool LoadChannel(MappedChannel& channel, uint32_t mask, int32_t bits, int32_t shift, const int32_t* table)
{
    if (bits < 1 || bits > 8 || shift < 0 || shift + bits > 24 || table == nullptr)
        return false;
    // The mask must be exactly bits ones starting at shift. For example, 5 bits at shift 11
    // require 0xF800.
    if (mask != ((uint32_t(1) << bits) - 1) << shift)
        return false;
    channel = {mask, bits, shift, table};
    return true;
}

}

bool MappedFormat::Load()
{
    const NativeDisplay* display = gLarkApp != nullptr ? gLarkApp->mDisplay : nullptr;
    if (display == nullptr)
        return false;
    // The && chain stops at the first rejected channel, so a false result can leave earlier
    // channels loaded.
    return LoadChannel(mRed, display->mRedMask, display->mRedBits, display->mRedShift,
                       display->mRedTable.get()) &&
           LoadChannel(mGreen, display->mGreenMask, display->mGreenBits, display->mGreenShift,
                       display->mGreenTable.get()) &&
           LoadChannel(mBlue, display->mBlueMask, display->mBlueBits, display->mBlueShift,
                       display->mBlueTable.get());
}

}
