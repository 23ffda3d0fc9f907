#pragma once

#include "graphics/Rect.h"

#include <cstdint>
#include <vector>

namespace Lark
{

class DataSync;

// One character of one font layer: where its glyph lies in the layer image,
// where it is placed relative to the pen, how far it advances, and its
// kerning against the character before it.
class CharData
{
public:
    // Entry k is the extra advance when the character with code
    // k + mKerningBase precedes this one; empty until a kerning pair names
    // this character second, then 256 entries.
    std::vector<int8_t> mKerningOffsets;
    uint16_t mCode = 0;
    Rect mImageRect;         // the glyph's pixels in the layer image
    int32_t mOffsetX = 0;    // glyph position relative to the pen
    int32_t mOffsetY = 0;
    int16_t mWidth = 0;      // advance width
    int8_t mOrder = 0;       // added to the layer's base order
    uint8_t mKerningBase = 0;
    // Opaque-area insets left, top, right, bottom; 0..255 stand for 0..2
    // pixels.
    uint8_t mSubPixelInsets[4] = {0, 0, 0, 0};

    // The kerning after the character previous; 0 outside the table.
    int GetKerning(uint32_t previous) const
    {
        const uint16_t k = static_cast<uint16_t>(previous - mKerningBase);
        return k < mKerningOffsets.size() ? mKerningOffsets[k] : 0;
    }
    // The opaque area as fractions of the image rectangle; 0, 0, 1, 1 for
    // an empty rectangle.
    void GetSubPixelUV(float& left, float& top, float& right, float& bottom) const;
    // The cache record form of the stream's version (sync.GetVersion()).
    void Sync(DataSync& sync);

private:
    void SyncPacked(DataSync& sync);
    void SyncOld(DataSync& sync);
    static void SyncOffset(DataSync& sync, int32_t& offset);
};

}
