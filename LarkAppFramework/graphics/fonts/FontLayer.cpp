/*
 * Keeps one font layer's glyph records and metrics, and switches its record store from a dense
 * array indexed by code to a sorted sparse one when needed. Sync reads and writes the layer in the
 * cache stream and converts older stream versions. LoadImage resolves the layer image inside the
 * data folder and loads it through a font host, and ComputeSubPixelBounds measures each glyph's
 * opaque area from that image. GetOrCreateCharData, MakeSparse and Sync keep mFirstCode, mLastCode
 * and mLowIndex in step with the sparse store, which FindCharDataIndex and FindSparse depend on.
 * mCharData is never left empty.
 */
#include "graphics/fonts/FontLayer.h"

#include "streams/DataSync.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "core/OakException.h"
#include "text/LarkString.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/FontData.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

template<>
struct SyncElementMinBits<CharData> { static constexpr int64_t value = 16; };

// One zeroed record: while dense with base 0 it is both the default record and the record of code
// 0.
FontLayer::FontLayer(FontData* owner) : mCharData(1), mFontData(owner) {}

FontLayer::FontLayer(const FontLayer& other, FontData* owner)
    : mCharData(other.mCharData),
      mFontData(owner),
      mName(other.mName),
      mRequiredTags(other.mRequiredTags),
      mExcludedTags(other.mExcludedTags),
      mColorMult(other.mColorMult),
      mColorAdd(other.mColorAdd),
      mImage(other.mImage),
      mDrawMode(other.mDrawMode),
      mOffsetX(other.mOffsetX),
      mOffsetY(other.mOffsetY),
      mSpacing(other.mSpacing),
      mAscent(other.mAscent),
      mAscentPadding(other.mAscentPadding),
      mHeight(other.mHeight),
      mComputedHeight(other.mComputedHeight),
      mLineSpacingOffset(other.mLineSpacingOffset),
      mBaseOrder(other.mBaseOrder),
      mDense(other.mDense),
      mDenseBase(other.mDenseBase),
      mFirstCode(other.mFirstCode),
      mLastCode(other.mLastCode),
      mHasSubPixelBounds(other.mHasSubPixelBounds),
      mLowIndex(other.mLowIndex)
{
}

int FontLayer::FindSparse(uint32_t code) const
{
    // The range check skips the binary search for codes the store cannot hold, and index 0 stands
    // for the default record.
    if (code < mFirstCode || code > mLastCode)
        return 0;
    // The search needs the store sorted by code, which MakeSparse and the sorted insert below
    // keep.
    auto found = std::lower_bound(mCharData.begin(), mCharData.end(), code,
                                  [](const CharData& c, uint32_t v) { return c.mCode < v; });
    if (found == mCharData.end() || found->mCode != code)
        return 0;
    return static_cast<int>(found - mCharData.begin());
}

CharData& FontLayer::GetOrCreateCharData(uint32_t code)
{
    // mCode holds 16 bits, so the code is cut to match; for example 0x10041 is treated as 0x41.
    code &= 0xFFFF;
    int index = FindCharDataIndex(code);
    // Code 0 always maps to the default record, and a found entry with a nonzero code means the
    // record already exists.
    if (code == 0 || mCharData[index].mCode != 0)
        return mCharData[index];
    // Growing a dense base-0 store to 256 entries, each numbered by its index, keeps entry c as
    // the record of c. For example, a 66-entry store asked for code 122 grows to 256 entries and
    // returns entry 122.
    if (mDense && code <= 255 && mDenseBase == 0)
    {
        size_t old = mCharData.size();
        if (old < 256)
        {
            mCharData.resize(256);
            for (size_t i = old; i < 256; ++i)
                mCharData[i].mCode = static_cast<uint16_t>(i);
        }
        return mCharData[code];
    }
    // Any other code (above 255, or a dense store with a nonzero base) needs the sparse form
    // before the sorted insert.
    if (mDense)
        MakeSparse();
    CharData added;
    added.mCode = static_cast<uint16_t>(code);
    auto at = std::lower_bound(mCharData.begin(), mCharData.end(), code,
                               [](const CharData& c, uint32_t v) { return c.mCode < v; });
    at = mCharData.insert(at, added);
    // Refreshes the range that FindSparse checks first.
    mFirstCode = mCharData.front().mCode;
    mLastCode = mCharData.back().mCode;
    const size_t position = size_t(at - mCharData.begin());
    // The insert shifts the indices of later records, so the low-code index must be rebuilt.
    IndexLowCodes();
    return mCharData[position];
}

void FontLayer::IndexLowCodes()
{
    // Zero marks a code as absent, because index 0 is the default record. The loop starts at 1 and
    // stops where an index no longer fits 16 bits. With duplicate codes the first entry wins, as
    // it does for lower_bound.
    mLowIndex.assign(256, 0);
    for (size_t i = 1; i < mCharData.size() && i <= 0xFFFF; ++i)
        if (mCharData[i].mCode < 256 && mLowIndex[mCharData[i].mCode] == 0)
            mLowIndex[mCharData[i].mCode] = static_cast<uint16_t>(i);
}

// The dense entries are in code order already; sorting keeps the binary
// search sound for stores read from a damaged file too.
void FontLayer::MakeSparse()
{
    mDense = false;
    // A stable sort keeps duplicate codes in their old order, so the first of them stays the one
    // found.
    std::stable_sort(mCharData.begin(), mCharData.end(),
                     [](const CharData& a, const CharData& b) { return a.mCode < b.mCode; });
    mFirstCode = mCharData.front().mCode;
    mLastCode = mCharData.back().mCode;
    IndexLowCodes();
}

void FontLayer::SetKerning(uint32_t first, uint32_t second, int offset)
{
    // The kerning table has 256 entries indexed by the first code, so both codes must be at most
    // 255. The offset is narrowed to 8 bits, so only values from -128 to 127 are kept as given.
    if (first > 255 || second > 255)
        return;
    CharData& record = GetOrCreateCharData(second);
    if (record.mKerningOffsets.size() < 256)
        record.mKerningOffsets.resize(256, 0);
    record.mKerningOffsets[first] = static_cast<int8_t>(offset);
}

void FontLayer::Sync(DataSync& sync)
{
    // The flags added in version 6 come first, because they decide what is read after the record
    // vector.
    const int version = sync.GetVersion();
    if (version >= 6)
    {
        sync.SyncBool(mDense);
        sync.SyncBool(mHasSubPixelBounds);
        sync.AlignToByte();
    }
    sync.SyncString(mName);
    sync.SyncStringVector(mRequiredTags);
    sync.SyncStringVector(mExcludedTags);
    mColorMult.Sync(sync);
    mColorAdd.Sync(sync);
    sync.SyncLong(mDrawMode);
    sync.SyncLong(mOffsetX);
    sync.SyncLong(mOffsetY);
    sync.SyncLong(mSpacing);
    // Three reserved values are written as zero and discarded on read, which keeps the stream
    // layout.
    for (int i = 0; i < 3; ++i)
    {
        int32_t reserved = 0;
        sync.SyncLong(reserved);
    }
    sync.SyncLong(mAscent);
    sync.SyncLong(mAscentPadding);
    if (version <= 4)
    {
        sync.SyncLong(mHeight);
        sync.SyncLong(mComputedHeight);
    }
    else
    {
        // From version 5 one height is stored: the descriptor's if set, else the computed one. For
        // example, mHeight 0 and mComputedHeight 18 write 18, and both fields read back as 18.
        int32_t height = mHeight > 0 ? mHeight : mComputedHeight;
        sync.SyncLong(height);
        mHeight = mComputedHeight = height;
    }
    sync.SyncLong(mLineSpacingOffset);
    sync.SyncLong(mBaseOrder);
    sync.SyncVector(mCharData);
    sync.SyncString(mImageFileName);

    if (mCharData.empty())
        mCharData.emplace_back(); // the default record every look-up may fall back on
    // Values are checked only on read; the exception leaves the layer partly read.
    if (sync.IsReading())
        CheckReadValues();
    // Streams up to version 2 hold no codes, so records are numbered by position.
    if (version <= 2)
    {
        for (size_t i = 0; i < mCharData.size(); ++i)
            mCharData[i].mCode = static_cast<uint16_t>(i);
    }
    // Streams up to version 5 are always dense from code 0 and hold no base, insets or sparse
    // form. The early return leaves mFirstCode and mLastCode untouched.
    if (version <= 5)
    {
        mDense = true;
        mDenseBase = 0;
        ConvertOldKerning();
        return;
    }
    mFirstCode = mCharData.front().mCode;
    mLastCode = mCharData.back().mCode;
    if (mDense)
    {
        // The base goes through a signed short and back without losing bits; for example, 40000 is
        // written as -25536 and read as 40000.
        int16_t base = static_cast<int16_t>(mDenseBase);
        sync.SyncShort(base);
        mDenseBase = static_cast<uint16_t>(base);
    }
    if (mHasSubPixelBounds)
        SyncSubPixelInsets(sync);
    // A sparse store read from a stream is sorted and indexed before any look-up.
    if (sync.IsReading() && !mDense)
        MakeSparse();
}

void FontLayer::CheckReadValues() const
{
    for (int32_t value : {mOffsetX, mOffsetY, mSpacing, mAscent, mAscentPadding, mHeight, mComputedHeight,
                          mLineSpacingOffset, mBaseOrder})
    {
        // Bounds each value to plus or minus kMaxMetric.
        if (!IsSaneMetric(value))
            ThrowOakException("FontData: layer %s holds %d, out of range", mName.c_str(), value);
    }
    for (const CharData& record : mCharData)
    {
        const Rect& r = record.mImageRect;
        const bool rectOk = r.mX >= 0 && r.mY >= 0 && r.mX <= 65535 && r.mY <= 65535 && r.mWidth >= 0 &&
                            r.mHeight >= 0 && r.mWidth <= 65535 && r.mHeight <= 65535;
        if (!rectOk || !IsSaneMetric(record.mOffsetX) || !IsSaneMetric(record.mOffsetY))
            ThrowOakException("FontData: layer %s has a glyph out of range", mName.c_str());
    }
}

void FontLayer::SyncSubPixelInsets(DataSync& sync)
{
    for (CharData& record : mCharData)
    {
        // Only records at least one pixel wide carry insets. Widths are synced earlier with the
        // vector, so the reader and the writer skip the same records.
        if (record.mImageRect.mWidth < 1)
            continue;
        for (uint8_t& inset : record.mSubPixelInsets)
            sync.SyncByte(inset);
    }
}

// Older streams keep a pair's kerning in the record of its first character,
// indexed by the second; now it lives in the second's record, indexed by the
// first.
void FontLayer::ConvertOldKerning()
{
    // The copy keeps the old tables readable while the live records are cleared and refilled.
    std::vector<CharData> old = mCharData;
    for (CharData& record : mCharData)
        record.mKerningOffsets.clear();
    for (const CharData& first : old)
    {
        for (size_t k = 0; k < first.mKerningOffsets.size(); ++k)
        {
            int8_t offset = first.mKerningOffsets[k];
            // Zero offsets carry nothing, and first codes above 255 cannot index the new 256-entry
            // table.
            if (offset == 0 || k > 255 || first.mCode > 255)
                continue;
            // The store is dense from 0 here, so index k is the record of the second code. A
            // missing record yields the default record, which is skipped so that it never gains a
            // table.
            int index = FindCharDataIndex(static_cast<uint32_t>(k));
            CharData& second = mCharData[index];
            if (second.mCode == 0)
                continue;
            if (second.mKerningOffsets.size() < 256)
                second.mKerningOffsets.resize(256, 0);
            second.mKerningOffsets[first.mCode] = offset;
        }
    }
}

bool FontLayer::LoadImage(const std::string& folder)
{
    if (mImageFileName.empty())
        return false;
    // The font's own host comes first, then the global one.
    FontHost* host = mFontData->mHost != nullptr ? mFontData->mHost : gFontHost;
    if (host == nullptr)
        return false;
    // A name from a cache file stays inside the data folder.
    std::string path;
    if (!ResolveImagePath(folder, mImageFileName, path))
    {
        mFontData->Error(LarkString("Failed to Load Image: ") + mImageFileName.c_str());
        return false;
    }
    bool newlyLoaded = false;
    FontImageRef image = host->GetSharedImage(path, newlyLoaded);
    // Covers both a null reference and a reference holding no image.
    if (!image || image->Get() == nullptr)
    {
        mFontData->Error(LarkString("Failed to Load Image: ") + path.c_str());
        return false;
    }
    // Only the caller that loaded the image palettizes it, so a shared image is converted once.
    // Without pixel data yet, the flag defers this to the reload.
    if (newlyLoaded)
    {
        MemoryImage* picture = image->Get();
        if (picture->HasPixelData())
            picture->Palettize();
        else
            picture->mPalettizeOnReload = true;
    }
    mImage = image;
    return true;
}

bool FontLayer::ResolveImagePath(const std::string& folder, const std::string& name, std::string& out)
{
    // Rejects an empty name, one starting with a separator, and a drive-letter form such as "C:x".
    if (name.empty() || IsPathSeparator(name[0]) || (name.size() > 1 && name[1] == ':'))
        return false;
    const std::string from = AppendPathSeparator(folder);
    // A relative folder is joined to the name and bounded by the empty prefix, the working folder.
    // For example, "fonts" and "../img/a.png" give "fonts/../img/a.png", which stays inside.
    if (from.empty() || !IsPathSeparator(from[0]))
        return ConfinePath("", from + name, out);
    const std::string data = AppendPathSeparator(GetCurrentDir());
    // A folder under the working folder is made relative to it, so ".." may climb up to the data
    // folder. For example, working folder "/app/" and folder "/app/fonts" check "fonts/" plus the
    // name against "/app/". The size test keeps a root of "/" from matching.
    if (data.size() > 1 && from.compare(0, data.size(), data) == 0)
        return ConfinePath(data, from.substr(data.size()) + name, out);
    return ConfinePath(from, name, out);
}

void FontLayer::ComputeSubPixelBounds(CharData& record)
{
    const Rect& r = record.mImageRect;
    MemoryImage* image = mImage ? mImage->Get() : nullptr;
    if (r.mWidth <= 0 || r.mHeight <= 0 || image == nullptr)
        return;
    // Makes the pixels available, either as palette indices or as 32-bit bits, before they are
    // read.
    image->PrepareForDrawing(false);
    if (!image->mColorIndices && !image->mBits)
        image->GetBits();
    const bool indexed = image->mColorIndices && image->mPalette;
    if (!indexed && !image->mBits)
        return;
    const int rowLength = image->GetPixelWidth();
    const int width = std::min(image->GetWidth(), image->GetPixelWidth());
    const int height = std::min(image->GetHeight(), image->GetPixelHeight());
    // The extremes start at the opposite edges, so a fully transparent glyph ends with left w, top
    // h, right 0 and bottom 0.
    float minX = float(r.mX + r.mWidth), minY = float(r.mY + r.mHeight);
    float maxX = float(r.mX), maxY = float(r.mY);
    // Only the part of the rectangle inside the image is read (a damaged
    // cache may name one of 65535 x 65535 pixels).
    const int64_t top = std::max<int64_t>(r.mY, 0), bottomEnd = std::min<int64_t>(int64_t(r.mY) + r.mHeight, height);
    const int64_t left = std::max<int64_t>(r.mX, 0), rightEnd = std::min<int64_t>(int64_t(r.mX) + r.mWidth, width);
    for (int64_t py = top; py < bottomEnd; ++py)
    {
        for (int64_t px = left; px < rightEnd; ++px)
        {
            // Rows are mPixelWidth long, even when the drawn width is smaller.
            int64_t i = py * rowLength + px;
            uint32_t argb = indexed ? image->mPalette[image->mColorIndices[i]] : image->mBits[i];
            uint32_t alpha = argb >> 24;
            if (alpha == 0)
                continue;
            // A partly opaque pixel counts in proportion. For example, pixel 5 with alpha 128
            // moves the minimum to about 5.5 and the maximum to about 5.5.
            float a = alpha / 255.0f;
            minX = std::min(minX, float(px) + 1 - a);
            minY = std::min(minY, float(py) + 1 - a);
            maxX = std::max(maxX, float(px) + a);
            maxY = std::max(maxY, float(py) + a);
        }
    }
    const float w = float(r.mWidth), h = float(r.mHeight);
    const float l = minX - r.mX, t = minY - r.mY, right = maxX - r.mX, bottom = maxY - r.mY;
    // Each inset is stored as a fraction of two pixels scaled to 255, and anything beyond two
    // pixels saturates. For example, a left inset of 0.5 gives 63. On the far side, a width of 10
    // with right at 9.3 gives 0.7 * 127.5 = 89.
    record.mSubPixelInsets[0] = l > 2 ? 255 : uint8_t(int(l * 0.5f * 255));
    record.mSubPixelInsets[1] = t > 2 ? 255 : uint8_t(int(t * 0.5f * 255));
    record.mSubPixelInsets[2] = uint8_t(int((w - std::max(right, w - 2)) * 0.5f * 255));
    record.mSubPixelInsets[3] = uint8_t(int((h - std::max(bottom, h - 2)) * 0.5f * 255));
}

bool FontLayer::EnsureSubPixelBounds()
{
    if (mHasSubPixelBounds)
        return false;
    // Sync writes the insets only when this flag is set. Records with no area keep their old
    // insets.
    mHasSubPixelBounds = true;
    for (CharData& record : mCharData)
        ComputeSubPixelBounds(record);
    return true;
}

}
