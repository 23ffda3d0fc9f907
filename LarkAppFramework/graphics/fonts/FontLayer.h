#pragma once

#include "graphics/Color.h"
#include "graphics/fonts/CharData.h"
#include "graphics/fonts/FontHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lark
{

class DataSync;
class FontData;

// One layer of a bitmap font: a set of glyphs in one image, drawn with one
// colour, offset and order. Layers of a font are drawn on top of each other
// (a shadow, an outline, the face).
//
// Characters: entry 0 of mCharData is the default record (code 0, all
// zero), which every look-up of a missing character yields. While dense,
// the record of code c is entry c - mDenseBase; once a code above 255 is
// added the store becomes sparse: sorted by code, found by binary search.
class FontLayer
{
public:
    // The largest magnitude of a layer metric, offset, spacing or order (and
    // of a glyph's offset) that a descriptor or a cache file may give: text
    // widths and glyph positions summed from them stay inside 32 bits.
    static constexpr int32_t kMaxMetric = 100000;
    static bool IsSaneMetric(int64_t value) { return value >= -kMaxMetric && value <= kMaxMetric; }

    std::vector<CharData> mCharData;
    FontData* mFontData;                  // the owner
    std::string mName;                    // upper case
    std::string mImageFileName;           // relative to the descriptor's folder
    std::vector<std::string> mRequiredTags; // upper case
    std::vector<std::string> mExcludedTags;
    Color mColorMult = Color(255, 255, 255, 255);
    Color mColorAdd = Color(0, 0, 0, 0);
    FontImageRef mImage;
    int32_t mDrawMode = -1;               // -1: the context's; 0 normal; 1 additive
    int32_t mOffsetX = 0;                 // added to every glyph's position
    int32_t mOffsetY = 0;
    int32_t mSpacing = 0;                 // extra advance before every character after the first
    int32_t mAscent = 0;
    int32_t mAscentPadding = 0;
    int32_t mHeight = 0;                  // as set by the descriptor; 0 when not set
    int32_t mComputedHeight = 0;          // from the image map
    int32_t mLineSpacingOffset = 0;
    int32_t mBaseOrder = 0;               // drawing order of the layer's glyphs
    bool mDense = true;
    uint16_t mDenseBase = 0;
    uint16_t mFirstCode = 0;              // range of the sparse store
    uint16_t mLastCode = 0;
    bool mHasSubPixelBounds = false;
    // Sparse store: the index of the record of each code below 256 (0 when
    // absent), refilled wherever the store is sorted or grows. A look-up
    // trusts an entry only when the record there has the code, so a store
    // changed behind it still finds its records by the binary search.
    std::vector<uint16_t> mLowIndex;

    explicit FontLayer(FontData* owner);
    // Every field but the image file name, which stays empty; the image is
    // shared. The copy belongs to owner.
    FontLayer(const FontLayer& other, FontData* owner);
    FontLayer& operator=(const FontLayer&) = delete;

    const CharData& FindCharData(uint32_t code) const { return mCharData[FindCharDataIndex(code)]; }
    // The index of the record found, 0 for the default record. Inline for
    // the dense store and the codes below 256 of a sparse one, which text
    // looks up for every character it measures and draws.
    int FindCharDataIndex(uint32_t code) const
    {
        const size_t count = mCharData.size();
        if (mDense)
        {
            const uint16_t i = static_cast<uint16_t>(code - mDenseBase);
            return i < count ? i : 0;
        }
        if (code < mLowIndex.size())
        {
            const uint16_t i = mLowIndex[code];
            if (i != 0 && i < count && mCharData[i].mCode == code)
                return i;
        }
        return FindSparse(code);
    }
    // The record of code, created (zeroed) when missing.
    CharData& GetOrCreateCharData(uint32_t code);
    // In the record of second, the kerning after first becomes offset. Codes
    // above 255 are ignored.
    void SetKerning(uint32_t first, uint32_t second, int offset);

    // The layer's part of the cache stream (sync.GetVersion() is the
    // stream's version); runs the conversions of older versions.
    void Sync(DataSync& sync);
    // Loads the layer image from the folder through the font data's host;
    // false (reported) when there is no image file name or it fails.
    bool LoadImage(const std::string& folder);
    // The path of an image that a descriptor or a cache names relative to
    // folder. ".." may lead out of folder as long as the path stays inside
    // the data folder (the working folder, which relative paths start from);
    // for a folder that lies outside the data folder the bound is folder
    // itself. An empty or absolute name, or one that climbs past the bound,
    // gives false.
    static bool ResolveImagePath(const std::string& folder, const std::string& name, std::string& out);

    // The opaque area of one glyph, to a fraction of a pixel.
    void ComputeSubPixelBounds(CharData& record);
    // Computes the bounds of every record unless already done; true when it
    // had to.
    bool EnsureSubPixelBounds();

private:
    // Throws OakException when a value read from a cache is out of range.
    void CheckReadValues() const;
    void MakeSparse();
    // The binary search of the sparse store.
    int FindSparse(uint32_t code) const;
    // Fills mLowIndex from a sparse store.
    void IndexLowCodes();
    void ConvertOldKerning();
    void SyncSubPixelInsets(DataSync& sync);
};

}
