#pragma once

#include <cstdint>
#include <memory>

namespace ImageLib
{

struct ClosestColorParams;

// One palette entry as the search reads it: the colour, its index, its
// channels, the channels times -2 and the sum of their squares (alpha's
// square only for entries below 255).
struct PaletteEntry
{
    int32_t mColor;
    int32_t mIndex;
    int32_t mAlpha;
    int32_t mRed;
    int32_t mGreen;
    int32_t mBlue;
    int32_t mAlphaTimesMinus2;
    int32_t mRedTimesMinus2;
    int32_t mGreenTimesMinus2;
    int32_t mBlueTimesMinus2;
    int32_t mSumOfSquares;
};

// Alpha ascending, then the sort channel, then the index: a total order.
struct PaletteEntryLess
{
    int32_t mSortChannel; // 1 red, 2 green, 3 blue
    bool operator()(const PaletteEntry& a, const PaletteEntry& b) const;
};

// 16384 remembered answers, direct mapped by a hash of the colour; an
// index of -1 marks an empty entry.
class ColorMapHash
{
public:
    static constexpr int32_t kSize = 16384;

    explicit ColorMapHash(int32_t hashKind);
    // The entry of colour; an entry holding another colour is emptied for it.
    int32_t* Lookup(uint32_t color);

    int32_t mCounter = 0; // nothing changes it

private:
    std::unique_ptr<int32_t[]> mEntries; // kSize pairs (colour, index)
};

class GetClosestColorHelperBase
{
public:
    virtual ~GetClosestColorHelperBase();
    // indices[i] = the palette index closest to pixels[i], i < count.
    virtual void MapPixels(const uint32_t* pixels, uint8_t* indices, int64_t count) = 0;
    virtual int32_t GetCacheCounter() const = 0;
};

// The closest palette entry by squared distance over the channels (alpha
// too for translucent colours): the palette sorted by alpha and one colour
// channel, a starting point per alpha and per channel value, a walk down
// and up from it that closes each direction as soon as the ordering value
// alone is farther than the best so far, and a cache of earlier answers.
// A colour whose class (opaque, translucent) the palette lacks is answered
// by a search over every record. The palette is not copied: it must live
// as long as the helper.
class GetClosestColorHelper : public GetClosestColorHelperBase
{
public:
    explicit GetClosestColorHelper(const ClosestColorParams& params);

    void MapPixels(const uint32_t* pixels, uint8_t* indices, int64_t count) override;
    int32_t GetCacheCounter() const override;
    int32_t GetClosestIndex(uint32_t color);

protected:
    int32_t FindOpaque(uint32_t color);
    int32_t FindTranslucent(uint32_t color);
    // Every record from first to last (inclusive) by the same distance.
    int32_t FullSearch(uint32_t color, int32_t first, int32_t last) const;
    int32_t Walk(uint32_t color, int32_t start, int32_t low, int32_t high, bool withAlpha) const;
    int32_t Distance(const PaletteEntry& e, int32_t a, int32_t r, int32_t g, int32_t b, bool withAlpha) const;
    int32_t SortValue(const PaletteEntry& e) const;

    int32_t mSortChannel;
    uint8_t mAlphaStarts[256] = {};
    int32_t mOpaqueStart = 256;
    uint8_t mChannelStarts[256] = {};
    ColorMapHash mCache;
    const uint32_t* mPalette; // not owned
    PaletteEntry mRecords[256];
    int32_t mTransparentIndex = 0;
    int32_t mLastTransparent = 0;
    bool mHasTranslucent = false; // some entry with alpha 1 to 254
};

// For pictures prepared for 16 bits: each pixel is first reduced to 5-6-5
// precision, the dropped bits set to the middle of the step.
class GetClosestColorHelper565 : public GetClosestColorHelper
{
public:
    explicit GetClosestColorHelper565(const ClosestColorParams& params);
    void MapPixels(const uint32_t* pixels, uint8_t* indices, int64_t count) override;
};

// The 5-6-5 kind when the colour mask is 0xFFF8FCF8, else the plain kind.
// The caller owns the helper.
GetClosestColorHelper* CreateClosestColorHelper(const ClosestColorParams& params);

}
