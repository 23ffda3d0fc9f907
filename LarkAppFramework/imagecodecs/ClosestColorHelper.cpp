/*
 * Maps 32-bit colours to the nearest entry of a 256-colour palette. The constructor sorts the
 * entries by alpha and one colour channel, which puts fully transparent entries first and opaque
 * ones last. It also builds per-alpha and per-channel-value starting points into that order.
 * GetClosestIndex sends alpha 0 to the lowest-alpha entry, opaque colours to FindOpaque and the
 * rest to FindTranslucent. Both check the shared cache, then walk outward from a starting point or
 * search every entry, and store the answer.
 */
#include "imagecodecs/ClosestColorHelper.h"

#include "imagecodecs/PaletteImage.h"

#include <algorithm>
#include <climits>

namespace ImageLib
{

namespace
{

int32_t ChannelOf(const PaletteEntry& e, int32_t channel)
{
    return channel == 1 ? e.mRed : (channel == 2 ? e.mGreen : e.mBlue);
}

PaletteEntry MakeEntry(uint32_t color, int32_t index)
{
    PaletteEntry e;
    e.mColor = int32_t(color);
    e.mIndex = index;
    e.mAlpha = int32_t(color >> 24);
    e.mRed = int32_t((color >> 16) & 0xFF);
    e.mGreen = int32_t((color >> 8) & 0xFF);
    e.mBlue = int32_t(color & 0xFF);
    // The -2 multiples and the sum of squares let Distance expand each (x - e)^2 into x^2 - 2xe +
    // e^2, with the parts that do not depend on the pixel already computed.
    e.mAlphaTimesMinus2 = -2 * e.mAlpha;
    e.mRedTimesMinus2 = -2 * e.mRed;
    e.mGreenTimesMinus2 = -2 * e.mGreen;
    e.mBlueTimesMinus2 = -2 * e.mBlue;
    e.mSumOfSquares = e.mRed * e.mRed + e.mGreen * e.mGreen + e.mBlue * e.mBlue;
    if (e.mAlpha < 255)
        e.mSumOfSquares += e.mAlpha * e.mAlpha;
    return e;
}

}

bool PaletteEntryLess::operator()(const PaletteEntry& a, const PaletteEntry& b) const
{
    if (a.mAlpha != b.mAlpha)
        return a.mAlpha < b.mAlpha;
    const int32_t ca = ChannelOf(a, mSortChannel), cb = ChannelOf(b, mSortChannel);
    if (ca != cb)
        return ca < cb;
    return a.mIndex < b.mIndex;
}

ColorMapHash::ColorMapHash(int32_t) : mEntries(new int32_t[2 * kSize])
{
    for (int32_t i = 0; i < kSize; ++i)
    {
        mEntries[2 * i] = 0;
        mEntries[2 * i + 1] = -1;
    }
}

int32_t* ColorMapHash::Lookup(uint32_t color)
{
    // A multiply-add hash whose bits 16 to 29 pick one of the 16384 slots. A colour that meets
    // another in its slot takes the slot over, so the cache forgets the older answer.
    const uint32_t slot = ((color * 214013u + 2531011u) >> 16) & 0x3FFF;
    int32_t* entry = &mEntries[2 * slot];
    if (uint32_t(entry[0]) != color)
    {
        entry[0] = int32_t(color);
        entry[1] = -1;
    }
    return entry;
}

GetClosestColorHelperBase::~GetClosestColorHelperBase() = default;

GetClosestColorHelper::GetClosestColorHelper(const ClosestColorParams& params)
    : mSortChannel(std::clamp(params.mSortChannel, 1, 3)), mCache(int32_t(params.mHashKind)),
      mPalette(params.mPalette)
{
    // A null palette gives 256 entries of colour 0.
    for (int32_t i = 0; i < 256; ++i)
        mRecords[i] = MakeEntry(mPalette != nullptr ? mPalette[i] : 0u, i);
    std::sort(mRecords, mRecords + 256, PaletteEntryLess{mSortChannel});
    // Record 0 has the lowest alpha, so this is a fully transparent entry whenever the palette has
    // one.
    mTransparentIndex = mRecords[0].mIndex;
    for (int32_t i = 0; i < 256; ++i)
    {
        if (mRecords[i].mAlpha > 0 && mRecords[i].mAlpha < 255)
            mHasTranslucent = true;
        if (mRecords[i].mAlpha == 0)
            mLastTransparent = i;
        if (mRecords[i].mAlpha == 255 && mOpaqueStart == 256)
            mOpaqueStart = i;
    }
    // mAlphaStarts[a] is the first non-opaque record with alpha of at least a, else the last
    // non-opaque record. For alphas 0, 0, 128, 200 before the opaque run, a = 150 gives record 3,
    // and a = 250 gives 3 too.
    if (mOpaqueStart > 0)
        for (int32_t a = 0; a < 256; ++a)
        {
            int32_t j = 0;
            while (j < mOpaqueStart && mRecords[j].mAlpha < a)
                ++j;
            mAlphaStarts[a] = uint8_t(j < mOpaqueStart ? j : mOpaqueStart - 1);
        }
    // The opaque run, all alpha 255, is ordered by the sort channel. mChannelStarts[v] is its
    // first record with a channel value of at least v, or 255 past the end.
    if (mOpaqueStart <= 255)
        for (int32_t v = 0; v < 256; ++v)
        {
            int32_t r = mOpaqueStart;
            while (r < 256 && SortValue(mRecords[r]) < v)
                ++r;
            mChannelStarts[v] = uint8_t(r < 256 ? r : 255);
        }
}

int32_t GetClosestColorHelper::SortValue(const PaletteEntry& e) const
{
    return ChannelOf(e, mSortChannel);
}

void GetClosestColorHelper::MapPixels(const uint32_t* pixels, uint8_t* indices, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        indices[i] = uint8_t(GetClosestIndex(pixels[i]));
}

int32_t GetClosestColorHelper::GetCacheCounter() const
{
    return mCache.mCounter;
}

int32_t GetClosestColorHelper::GetClosestIndex(uint32_t color)
{
    // Any colour with alpha 0, whatever its RGB, takes the transparent index without touching the
    // cache.
    if (color < 0x01000000u)
        return mTransparentIndex;
    if ((color >> 24) == 255)
        return FindOpaque(color);
    return FindTranslucent(color);
}

int32_t GetClosestColorHelper::Distance(const PaletteEntry& e, int32_t a, int32_t r, int32_t g, int32_t b,
                                        bool withAlpha) const
{
    int32_t d = r * r + g * g + b * b + e.mSumOfSquares + r * e.mRedTimesMinus2 + g * e.mGreenTimesMinus2 +
                b * e.mBlueTimesMinus2;
    // An opaque entry's square of alpha is not in its sum.
    if (withAlpha)
        d += a * a + a * e.mAlphaTimesMinus2 + (e.mAlpha == 255 ? 255 * 255 : 0);
    return d;
}

// From start, one step down and one up in turn over records low..high,
// closing a direction once the ordering value alone is farther than the best.
int32_t GetClosestColorHelper::Walk(uint32_t color, int32_t start, int32_t low, int32_t high, bool withAlpha) const
{
    const int32_t a = int32_t(color >> 24), r = int32_t((color >> 16) & 0xFF);
    const int32_t g = int32_t((color >> 8) & 0xFF), b = int32_t(color & 0xFF);
    const int32_t key = withAlpha ? a : ChannelOf(MakeEntry(color, 0), mSortChannel);
    auto order = [&](const PaletteEntry& e) { return withAlpha ? e.mAlpha : SortValue(e); };
    int32_t best = Distance(mRecords[start], a, r, g, b, withAlpha);
    int32_t bestRecord = start;
    int32_t down = start - 1, up = start + 1;
    bool downOpen = down >= low, upOpen = up <= high;
    auto step = [&](int32_t& at, bool& open, int32_t dir) {
        const PaletteEntry& e = mRecords[at];
        // Records in this range are ordered by this value, and gap squared is one term of every
        // distance, so it bounds this record and every record further in this direction. With key
        // 100, a value of 90 and a best of 50, 100 > 50 closes the direction.
        const int32_t gap = key - order(e);
        if (gap * gap > best)
        {
            open = false;
            return;
        }
        const int32_t d = Distance(e, a, r, g, b, withAlpha);
        if (d < best)
        {
            best = d;
            bestRecord = at;
        }
        at += dir;
        // The direction stays open only while the next position is within low..high.
        open = dir < 0 ? at >= low : at <= high;
    };
    while (downOpen || upOpen)
    {
        if (downOpen)
            step(down, downOpen, -1);
        if (upOpen)
            step(up, upOpen, 1);
    }
    return mRecords[bestRecord].mIndex;
}

int32_t GetClosestColorHelper::FullSearch(uint32_t color, int32_t first, int32_t last) const
{
    const int32_t a = int32_t(color >> 24), r = int32_t((color >> 16) & 0xFF);
    const int32_t g = int32_t((color >> 8) & 0xFF), b = int32_t(color & 0xFF);
    // The strict comparison keeps the earliest record on ties.
    int32_t best = INT32_MAX, bestRecord = first;
    for (int32_t i = first; i <= last; ++i)
    {
        const int32_t d = Distance(mRecords[i], a, r, g, b, true);
        if (d < best)
        {
            best = d;
            bestRecord = i;
        }
    }
    return mRecords[bestRecord].mIndex;
}

int32_t GetClosestColorHelper::FindOpaque(uint32_t color)
{
    int32_t* entry = mCache.Lookup(color);
    if (entry[1] >= 0)
        return entry[1];
    int32_t index;
    // With no opaque entries, every record is searched, alpha included.
    if (mOpaqueStart > 255)
        index = FullSearch(color, 0, 255);
    else
        index = Walk(color, mChannelStarts[ChannelOf(MakeEntry(color, 0), mSortChannel)], mOpaqueStart, 255, false);
    entry[1] = index;
    return index;
}

int32_t GetClosestColorHelper::FindTranslucent(uint32_t color)
{
    int32_t* entry = mCache.Lookup(color);
    if (entry[1] >= 0)
        return entry[1];
    const int32_t high = mOpaqueStart - 1;
    // Without translucent entries the alpha starts lead nowhere useful.
    int32_t index;
    if (!mHasTranslucent)
        index = FullSearch(color, 0, 255);
    else
        index = Walk(color, std::max<int32_t>(mAlphaStarts[color >> 24], mLastTransparent), mLastTransparent, high,
                     true);
    entry[1] = index;
    return index;
}

GetClosestColorHelper565::GetClosestColorHelper565(const ClosestColorParams& params) : GetClosestColorHelper(params)
{
}

void GetClosestColorHelper565::MapPixels(const uint32_t* pixels, uint8_t* indices, int64_t count)
{
    // Red 0xFF becomes 0xF8 | 0x04 = 0xFC and green 0x37 becomes 0x34 | 0x02 = 0x36; alpha is
    // kept.
    for (int64_t i = 0; i < count; ++i)
        indices[i] = uint8_t(GetClosestIndex((pixels[i] & 0xFFF8FCF8u) | 0x00040204u));
}

GetClosestColorHelper* CreateClosestColorHelper(const ClosestColorParams& params)
{
    if (params.mColorMask == kColorMask565)
        return new GetClosestColorHelper565(params);
    return new GetClosestColorHelper(params);
}

}
