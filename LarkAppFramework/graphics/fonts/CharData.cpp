#include "graphics/fonts/CharData.h"

#include "streams/DataSync.h"

namespace Lark
{

// Kerning vectors are vectors of bytes in the cache.
inline void SyncElement(DataSync& sync, int8_t& v)
{
    sync.SyncByte(v);
}
template<>
struct SyncElementMinBits<int8_t> { static constexpr int64_t value = 8; };

void CharData::GetSubPixelUV(float& left, float& top, float& right, float& bottom) const
{
    const int w = mImageRect.mWidth;
    const int h = mImageRect.mHeight;
    if (w <= 0 || h <= 0)
    {
        left = top = 0.0f;
        right = bottom = 1.0f;
        return;
    }
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    left = mSubPixelInsets[0] / 255.0f * 2.0f / fw;
    top = mSubPixelInsets[1] / 255.0f * 2.0f / fh;
    right = (fw - mSubPixelInsets[2] / 255.0f * 2.0f) / fw;
    bottom = (fh - mSubPixelInsets[3] / 255.0f * 2.0f) / fh;
}

void CharData::Sync(DataSync& sync)
{
    if (sync.GetVersion() >= 6)
        SyncPacked(sync);
    else
        SyncOld(sync);
}

// Flag bits first, then only the fields that are not 0.
void CharData::SyncPacked(DataSync& sync)
{
    bool wide = mCode > 255;
    bool hasKerning = !mKerningOffsets.empty();
    bool hasRect = mImageRect.mWidth > 0;
    bool hasOffsetX = mOffsetX != 0;
    bool hasOffsetY = mOffsetY != 0;
    bool hasAdvance = mWidth != 0;
    bool hasOrder = mOrder != 0;
    sync.SyncBool(wide);
    sync.SyncBool(hasKerning);
    sync.SyncBool(hasRect);
    sync.SyncBool(hasOffsetX);
    sync.SyncBool(hasOffsetY);
    sync.SyncBool(hasAdvance);
    sync.SyncBool(hasOrder);
    sync.AlignToByte();
    if (wide)
        sync.SyncShort(mCode);
    else
        sync.SyncByte(mCode);
    if (hasKerning)
    {
        sync.SyncVector(mKerningOffsets);
        sync.SyncByte(mKerningBase);
    }
    if (hasRect)
    {
        // Read as 0..65535: a damaged file cannot give negative sizes.
        uint16_t x = static_cast<uint16_t>(mImageRect.mX), y = static_cast<uint16_t>(mImageRect.mY);
        uint16_t w = static_cast<uint16_t>(mImageRect.mWidth), h = static_cast<uint16_t>(mImageRect.mHeight);
        sync.SyncShort(x);
        sync.SyncShort(y);
        sync.SyncShort(w);
        sync.SyncShort(h);
        mImageRect = Rect(x, y, w, h);
    }
    if (hasOffsetX)
        SyncOffset(sync, mOffsetX);
    if (hasOffsetY)
        SyncOffset(sync, mOffsetY);
    if (hasAdvance)
        sync.SyncShort(mWidth);
    if (hasOrder)
        sync.SyncByte(mOrder);
}

// Glyph offsets reach +-100000 (a descriptor's range), so from version 8
// they are whole int32; version 6 and 7 streams hold them in 16 bits, read
// sign-extended. The field in memory is never narrowed.
void CharData::SyncOffset(DataSync& sync, int32_t& offset)
{
    if (sync.GetVersion() >= 8)
    {
        sync.SyncLong(offset);
        return;
    }
    int16_t v = static_cast<int16_t>(offset);
    sync.SyncShort(v);
    if (sync.IsReading())
        offset = v;
}

// Versions up to 5: every field, the advance and order as int32.
void CharData::SyncOld(DataSync& sync)
{
    sync.SyncVector(mKerningOffsets);
    sync.SyncByte(mCode);
    sync.SyncLong(mImageRect.mX);
    sync.SyncLong(mImageRect.mY);
    sync.SyncLong(mImageRect.mWidth);
    sync.SyncLong(mImageRect.mHeight);
    sync.SyncLong(mOffsetX);
    sync.SyncLong(mOffsetY);
    int32_t width = mWidth;
    int32_t order = mOrder;
    sync.SyncLong(width);
    sync.SyncLong(order);
    mWidth = static_cast<int16_t>(width);
    mOrder = static_cast<int8_t>(order);
}

}
