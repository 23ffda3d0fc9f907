/*
 * Holds a picture in one of several forms: 32-bit ARGB bits ending in a guard word, 256 palette
 * entries plus index bytes that may be shared, premultiplied words in a display pixel format, or
 * host texture data. GetBits turns any of them back into 32-bit bits. Derived software buffers
 * (native alpha, run-length tables, additive addends) are built on demand and dropped by
 * BitsChanged whenever the picture changes. Pixels can be purged and brought back through the
 * ImageReloadRequest in EnsureBitsLoaded. Each image registers with its GraphicsHost, and the
 * purge list compares mLastUseStamp with gDrawUpdateCount. mPixelWidth and mPixelHeight of 0 mean
 * the pixels have the logical size.
 */
#include "graphics/MemoryImage.h"

#include "core/OakException.h"
#include "math/PaletteBuilder.h"
#include "files/PathUtil.h"
#include "core/PurgeEntry.h"
#include "graphics/GraphicsHost.h"
#include "graphics/ImageReloadRequest.h"

#include <algorithm>
#include <cstring>

namespace Lark
{

namespace
{

// A plain memcpy of count elements, for the trivially copyable pixel, index and palette types used
// here.
template <typename T> std::unique_ptr<T[]> CopyArray(const T* source, int64_t count)
{
    std::unique_ptr<T[]> copy(new T[size_t(count)]);
    std::memcpy(copy.get(), source, size_t(count) * sizeof(T));
    return copy;
}

}

// Uses the global host; a null host skips registration and every host call below.
MemoryImage::MemoryImage() : MemoryImage(gGraphicsHost) {}

MemoryImage::MemoryImage(GraphicsHost* host) : mHost(host)
{
    Register();
}

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other), mChangeCount(other.mChangeCount), mPixelWidth(other.mPixelWidth),
      mPixelHeight(other.mPixelHeight), mTextureFlags(other.mTextureFlags),
      mSharedTextureGroup(other.mSharedTextureGroup), mAlphaFlagsFixed(other.mAlphaFlagsFixed),
      mHasTransparentPixels(other.mHasTransparentPixels), mHasTranslucentPixels(other.mHasTranslucentPixels),
      mNativeBltHint(other.mNativeBltHint), mPurgeAfterLoad(other.mPurgeAfterLoad),
      mPurgeAllowed(other.mPurgeAllowed), mPurgeBitsMode(other.mPurgeBitsMode),
      mPalettizeOnReload(other.mPalettizeOnReload), mAlphaThreshold(other.mAlphaThreshold),
      mNativeFormat(other.mNativeFormat), mAlphaFlagsDirty(other.mAlphaFlagsDirty), mHost(other.mHost)
{
    // Taken from the pixel size the initializers copied; bits are copied as n + 1 words so the
    // guard word comes along.
    const int64_t n = GetPixelCount();
    // Reading the source may have to build its bits; it is given its own
    // form back afterwards.
    MemoryImage& source = const_cast<MemoryImage&>(other);
    if (source.mBits)
        mBits = CopyArray(source.mBits.get(), n + 1);
    else if (!source.mPalette)
    {
        uint32_t* bits = source.GetBits();
        mBits = CopyArray(bits, n + 1);
        source.mBits.reset();
    }
    // The copy gets its own index array; DuplicateSharingIndices then swaps in the source's shared
    // array.
    if (source.mPalette && source.mColorIndices)
    {
        mPalette = CopyArray(source.mPalette.get(), 256);
        std::shared_ptr<uint8_t[]> indices(new uint8_t[size_t(n)]);
        std::memcpy(indices.get(), source.mColorIndices.get(), size_t(n));
        mColorIndices = indices;
    }
    if (source.mNativeAlphaData)
    {
        mNativeAlphaData = CopyArray(source.mNativeAlphaData.get(), source.mNativeAlphaCount);
        mNativeAlphaCount = source.mNativeAlphaCount;
    }
    if (source.mRunLengthAlphaData)
        mRunLengthAlphaData = CopyArray(source.mRunLengthAlphaData.get(), n);
    if (source.mRunLengthAdditiveData)
        mRunLengthAdditiveData = CopyArray(source.mRunLengthAdditiveData.get(), n);
    // Each image owns its own request, so a later BitsChanged on one leaves the other reloadable.
    if (source.mReloadRequest)
        mReloadRequest = source.mReloadRequest->Clone();
    Register();
}

MemoryImage::~MemoryImage()
{
    // Unregisters from the host so its image list and purge lists no longer reach this image;
    // mAlive false makes GetMemSize answer 0.
    if (mHost)
        mHost->RemoveMemoryImage(this);
    mAlive = false;
}

void MemoryImage::Register()
{
    // A new image counts as used in the frame it was made in, so that a
    // memory purge in that frame leaves it alone.
    mLastUseStamp = gDrawUpdateCount;
    if (mHost)
        mHost->AddMemoryImage(this);
}

// The copy shares the source's index bytes; mOwnsIndices false keeps GetMemSize from counting them
// twice. Null when the source is not palettized.
MemoryImage* MemoryImage::DuplicateSharingIndices(MemoryImage* source)
{
    if (!source || !source->mColorIndices)
        return nullptr;
    MemoryImage* copy = new MemoryImage(*source);
    copy->mColorIndices = source->mColorIndices;
    copy->mOwnsIndices = false;
    return copy;
}

int64_t MemoryImage::GetPixelCount() const
{
    return int64_t(GetPixelWidth()) * int64_t(GetPixelHeight());
}

// A refused size, negative or above the limits, first empties the image, so no buffer remains
// sized for the old dimensions, and then throws.
int64_t MemoryImage::CheckedPixelCount(int64_t width, int64_t height)
{
    if (width >= 0 && height >= 0 && width <= kMaxDimension && height <= kMaxDimension &&
        width * height <= kMaxPixelCount)
        return width * height;
    FreePicture();
    FreeSWBuffers();
    mWidth = mHeight = 0;
    mPixelWidth = mPixelHeight = 0;
    ThrowOakException("Image size refused: %lld x %lld pixels", static_cast<long long>(width),
                      static_cast<long long>(height));
}

// All n pixels are zero, fully transparent; word n is the guard.
std::unique_ptr<uint32_t[]> MemoryImage::AllocateBits(int64_t pixelCount)
{
    std::unique_ptr<uint32_t[]> bits(new uint32_t[size_t(pixelCount) + 1]);
    std::fill(bits.get(), bits.get() + pixelCount, 0u);
    bits[size_t(pixelCount)] = kGuardWord;
    return bits;
}

void MemoryImage::FreePicture()
{
    mBits.reset();
    mPalette.reset();
    mColorIndices.reset();
    // With the indices gone there is nothing shared left, so ownership goes back to the default.
    mOwnsIndices = true;
}

void MemoryImage::FreeSWBuffers()
{
    mNativeAlphaData.reset();
    mNativeAlphaCount = 0;
    mRunLengthAlphaData.reset();
    mRunLengthAdditiveData.reset();
    mAdditiveAddendData.reset();
}

bool MemoryImage::HasPixelData() const
{
    // Index bytes alone do not count as pixel data: they need the palette.
    return mBits || mPalette || mNativeAlphaData || mTextureData;
}

// The reload request goes because the file no longer describes the pixels; with purge mode -1 this
// also turns later purging off.
void MemoryImage::BitsChanged()
{
    mAlphaFlagsDirty = true;
    ++mChangeCount;
    mLastUseStamp = gDrawUpdateCount;
    FreeSWBuffers();
    mReloadRequest.reset();
}

void MemoryImage::SetBits(uint32_t* pixels, int width, int height)
{
    // Ownership is taken before CheckedPixelCount, so pixels are freed if the size is refused. The
    // guard word is written at index n, so the buffer must hold n + 1 words.
    std::unique_ptr<uint32_t[]> owned(pixels);
    const int64_t n = CheckedPixelCount(width, height);
    FreePicture();
    mBits = std::move(owned);
    if (mBits)
        mBits[size_t(n)] = kGuardWord;
    // The new buffers have exactly this size.
    mPixelWidth = mPixelHeight = 0;
    mWidth = width;
    mHeight = height;
    BitsChanged();
}

void MemoryImage::SetPalettizedBits(uint8_t* indices, int width, int height, uint32_t* palette)
{
    std::shared_ptr<uint8_t[]> ownedIndices(indices);
    std::unique_ptr<uint32_t[]> ownedPalette(palette);
    CheckedPixelCount(width, height);
    FreePicture();
    // If either pointer is null, both arrays are freed and the image keeps only the new size.
    if (ownedIndices && ownedPalette)
    {
        mColorIndices = ownedIndices;
        mPalette = std::move(ownedPalette);
    }
    mPixelWidth = mPixelHeight = 0;
    mWidth = width;
    mHeight = height;
    BitsChanged();
}

void MemoryImage::CopyBits(const uint32_t* pixels, int width, int height, bool updateFlags)
{
    // Copying the image's own buffer onto itself would do nothing useful and could overlap.
    if (pixels && pixels == mBits.get())
        return;
    const int64_t n = CheckedPixelCount(width, height);
    mPalette.reset();
    mColorIndices.reset();
    mOwnsIndices = true;
    // Only a size change reallocates; same-sized bits keep their buffer and the logical size. With
    // null pixels, a new buffer stays zeroed and an old one keeps its content.
    if (!mBits || GetPixelWidth() != width || GetPixelHeight() != height)
    {
        mBits = AllocateBits(n);
        mPixelWidth = mPixelHeight = 0;
        mWidth = width;
        mHeight = height;
    }
    if (pixels)
        std::memcpy(mBits.get(), pixels, size_t(n) * sizeof(uint32_t));
    mBits[size_t(n)] = kGuardWord;
    BitsChanged();
    // BitsChanged has just marked the flags dirty, so this rescans unless they were fixed.
    if (updateFlags)
        UpdateAlphaFlags();
}

void MemoryImage::Create(int width, int height)
{
    CheckedPixelCount(width, height);
    // A palette of the old size would be read with the new size: the whole
    // old picture goes.
    FreePicture();
    // No buffer is allocated here: the first GetBits finds no picture and no reload request
    // (BitsChanged dropped it) and allocates zeroed bits.
    mPixelWidth = mPixelHeight = 0;
    mWidth = width;
    mHeight = height;
    mHasTransparentPixels = true;
    mHasTranslucentPixels = true;
    BitsChanged();
}

void MemoryImage::Clear()
{
    uint32_t* bits = GetBits();
    std::fill(bits, bits + GetPixelCount(), 0u);
    BitsChanged();
}

// Fixed flags stop UpdateAlphaFlags from rescanning, even after later changes.
void MemoryImage::SetAlphaFlags(bool hasTransparent, bool hasTranslucent)
{
    mHasTransparentPixels = hasTransparent;
    mHasTranslucentPixels = hasTranslucent;
    mAlphaFlagsFixed = true;
}

void MemoryImage::SetNativeBltHint(bool hint)
{
    mNativeBltHint = hint;
}

uint32_t* MemoryImage::GetBits()
{
    if (mBits)
        return mBits.get();
    // Only an image with no other form tries the reload request; a palette, native data or texture
    // is converted below instead.
    if (!mPalette && !mNativeAlphaData && !mTextureData)
    {
        EnsureBitsLoaded(false);
        if (mBits)
            return mBits.get();
    }
    const int64_t n = CheckedPixelCount(GetPixelWidth(), GetPixelHeight());
    std::unique_ptr<uint32_t[]> bits = AllocateBits(n);
    if (mPalette && mColorIndices)
    {
        const uint8_t* indices = mColorIndices.get();
        for (int64_t i = 0; i < n; ++i)
            bits[size_t(i)] = mPalette[indices[i]];
        mPalette.reset();
        mColorIndices.reset();
        mOwnsIndices = true;
        // Native data built for the 256 palette entries cannot be read per pixel once the indices
        // are gone.
        mNativeAlphaData.reset();
        mNativeAlphaCount = 0;
    }
    else if (mNativeAlphaData && mNativeAlphaCount >= n)
    {
        const PixelFormat& f = mNativeFormat;
        // Divides out the premultiplied alpha and moves the channel to 8 bits. Example: red at
        // shift 16 with 8 bits, alpha 127 gives t = 128, and a stored 0x3F0000 gives 0x3F0000 x
        // 256 / 128 = 0x7E0000, then 0x7E.
        auto widen = [](uint32_t w, uint32_t t, uint32_t mask, int bits, int shift) {
            // Un-premultiplied, clamped to the channel instead of wrapping.
            uint64_t value = std::min<uint64_t>(uint64_t(w & mask) * 256 / t, mask);
            return uint32_t((value * 256) >> (bits + shift)) & 0xFF;
        };
        for (int64_t i = 0; i < n; ++i)
        {
            uint32_t w = mNativeAlphaData[size_t(i)];
            uint32_t t = (w >> 24) + 1;
            bits[size_t(i)] = (w & 0xFF000000) | widen(w, t, f.mRedMask, f.mRedBits, f.mRedShift) << 16 |
                              widen(w, t, f.mGreenMask, f.mGreenBits, f.mGreenShift) << 8 |
                              widen(w, t, f.mBlueMask, f.mBlueBits, f.mBlueShift);
        }
    }
    else if (mTextureData && mHost)
    {
        // A failed readback leaves transparent black rather than whatever the host wrote.
        if (!mHost->ReadBackImageBits(*this, bits.get()))
            std::fill(bits.get(), bits.get() + n, 0u);
        bits[size_t(n)] = kGuardWord;
    }
    // With no form to convert, zeroed bits are kept, so this returns non-null whenever
    // CheckedPixelCount accepts the size.
    mBits = std::move(bits);
    return mBits.get();
}

void MemoryImage::ScanAlphaFlags()
{
    mHasTransparentPixels = false;
    mHasTranslucentPixels = false;
    // Alpha below 255 with a non-zero alpha byte is translucent, alpha 0 is transparent:
    // 0x80FF0000 is translucent, 0x00123456 transparent.
    auto test = [this](uint32_t p) {
        if (p < 0xFF000000u)
        {
            if (p > 0x00FFFFFFu)
                mHasTranslucentPixels = true;
            else
                mHasTransparentPixels = true;
        }
    };
    const int64_t n = GetPixelCount();
    if (mBits)
    {
        for (int64_t i = 0; i < n; ++i)
            test(mBits[size_t(i)]);
        return;
    }
    // Only the palette entries that pixels use describe the picture.
    bool used[256] = {};
    // This path expects the palette and indices; UpdateAlphaFlags only calls it when both are
    // present.
    const uint8_t* indices = mColorIndices.get();
    for (int64_t i = 0; i < n; ++i)
        used[indices[i]] = true;
    for (int i = 0; i < 256; ++i)
        if (used[i])
            test(mPalette[size_t(i)]);
}

void MemoryImage::UpdateAlphaFlags()
{
    if (!mAlphaFlagsDirty)
        return;
    // Purged pixels are reloaded first, with the memory options reapplied, so there is something
    // to scan.
    if (!HasPixelData())
        EnsureBitsLoaded(true);
    // Fixed flags return early with the dirty mark still set.
    if (mAlphaFlagsFixed)
        return;
    if (mBits || (mPalette && mColorIndices))
        ScanAlphaFlags();
    else
    {
        // Native data or texture alone cannot be scanned here, so transparency is assumed and
        // translucency is not.
        mHasTransparentPixels = true;
        mHasTranslucentPixels = false;
    }
    mAlphaFlagsDirty = false;
}

bool MemoryImage::Palettize()
{
    UpdateAlphaFlags();
    if (mPalette)
        return true;
    uint32_t* bits = GetBits();
    if (!bits)
        return false;
    const int64_t n = GetPixelCount();
    std::shared_ptr<uint8_t[]> indices(new uint8_t[size_t(n) + 1]);
    std::unique_ptr<uint32_t[]> palette(new uint32_t[256]());
    // A failure also clears mPalettizeOnReload, so ReapplyMemoryOptions does not try again after
    // each reload.
    if (!BuildPaletteFromPixels(bits, GetPixelWidth(), GetPixelHeight(), indices.get(), palette.get(), nullptr))
    {
        mPalettizeOnReload = false;
        return false;
    }
    mColorIndices = indices;
    mOwnsIndices = true;
    mPalette = std::move(palette);
    mBits.reset();
    // Native words built per pixel no longer match the indexed form, so they are dropped with the
    // bits.
    mNativeAlphaData.reset();
    mNativeAlphaCount = 0;
    mPalettizeOnReload = true;
    return true;
}

uint32_t* MemoryImage::GetNativeAlphaData(const PixelFormat& format)
{
    // Once built, the cached buffer is returned whatever format is passed; mNativeFormat records
    // the one it was built for.
    if (mNativeAlphaData)
        return mNativeAlphaData.get();
    UpdateAlphaFlags();
    // The threshold applies only to 16-bit formats: alpha below it becomes 0, and the colour then
    // premultiplies to 0 as well.
    const bool threshold = mAlphaThreshold > 0 && format.mBitsPerPixel == 16;
    const uint32_t* colors;
    int64_t count;
    if (mPalette && mColorIndices)
    {
        colors = mPalette.get();
        count = 256;
    }
    else
    {
        colors = GetBits();
        count = GetPixelCount();
    }
    std::unique_ptr<uint32_t[]> native(new uint32_t[size_t(count) + 1]);
    for (int64_t i = 0; i < count; ++i)
    {
        uint32_t c = colors[size_t(i)];
        uint32_t alpha = c >> 24;
        if (threshold && int32_t(alpha) < mAlphaThreshold)
            alpha = 0;
        uint32_t k = alpha + 1;
        // Premultiplies by alpha + 1, then keeps the top mRedBits bits at mRedShift. Example: red
        // 200 at alpha 127 gives 100; for 5 bits at shift 11 that is 100 >> 3 = 12, moved left by
        // 11.
        uint32_t red = ((((c & 0xFF0000) * k) >> 8) >> (24 - format.mRedBits) << format.mRedShift) & format.mRedMask;
        uint32_t green =
            ((((c & 0xFF00) * k) >> 8) >> (16 - format.mGreenBits) << format.mGreenShift) & format.mGreenMask;
        uint32_t blue = ((((c & 0xFF) * k) >> 8) >> (8 - format.mBlueBits) << format.mBlueShift) & format.mBlueMask;
        native[size_t(i)] = red | green | blue | (alpha << 24);
    }
    mNativeAlphaData = std::move(native);
    mNativeAlphaCount = count;
    mNativeFormat = format;
    return mNativeAlphaData.get();
}

// Each byte is the number of pixels from it to the end of its run (pixels
// of one class, side by side in one row), capped at 255.
void MemoryImage::BuildRunLengthTable(uint8_t* table, int (*classOf)(uint32_t), const uint32_t* values)
{
    // Runs are counted from the right, so each entry tells how many pixels follow in its class:
    // classes A A B in a row give 2 1 1.
    const int32_t width = GetPixelWidth();
    const int32_t height = GetPixelHeight();
    for (int32_t y = 0; y < height; ++y)
    {
        const int64_t row = int64_t(y) * width;
        int run = 0;
        int runClass = -1;
        for (int32_t x = width - 1; x >= 0; --x)
        {
            int c = classOf(values[size_t(row + x)]);
            run = c == runClass ? run + 1 : 1;
            runClass = c;
            table[size_t(row + x)] = uint8_t(std::min(run, 255));
        }
    }
}

const uint32_t* MemoryImage::GetAdditiveAddendData()
{
    if (mAdditiveAddendData)
        return mAdditiveAddendData.get();
    const int64_t n = GetPixelCount();
    // A palettized image is read through SourcePixel without building bits; otherwise bits are
    // needed.
    if (!(mPalette && mColorIndices) && !GetBits())
        return nullptr;
    std::unique_ptr<uint32_t[]> addend(new uint32_t[size_t(n) + 1]);
    for (int64_t i = 0; i < n; ++i)
    {
        const uint32_t s = SourcePixel(i), as = s >> 24;
        // Each channel is premultiplied by the pixel's alpha and the alpha byte left 0. Example:
        // 0x80FF0000 gives red 255 x 128 >> 8 = 127.
        addend[size_t(i)] = (((s >> 16) & 0xFF) * as) >> 8 << 16 | (((s >> 8) & 0xFF) * as) >> 8 << 8 |
                            ((s & 0xFF) * as) >> 8;
    }
    addend[size_t(n)] = 0;
    mAdditiveAddendData = std::move(addend);
    return mAdditiveAddendData.get();
}

uint8_t* MemoryImage::GetRunLengthAlphaData()
{
    UpdateAlphaFlags();
    if (mRunLengthAlphaData)
        return mRunLengthAlphaData.get();
    const int64_t n = GetPixelCount();
    // One 32-bit word per pixel whose top byte is the alpha the table reads.
    std::unique_ptr<uint32_t[]> alphas(new uint32_t[size_t(n) + 1]);
    // Native words keep the alpha in their top byte after any threshold, so the table follows what
    // is drawn.
    if (mNativeAlphaData && mNativeAlphaCount == n && !mPalette)
        std::memcpy(alphas.get(), mNativeAlphaData.get(), size_t(n) * sizeof(uint32_t));
    else if (mPalette && mColorIndices)
    {
        const uint32_t* entries =
            mNativeAlphaData && mNativeAlphaCount == 256 ? mNativeAlphaData.get() : mPalette.get();
        for (int64_t i = 0; i < n; ++i)
            alphas[size_t(i)] = entries[mColorIndices[size_t(i)]];
    }
    else
        std::memcpy(alphas.get(), GetBits(), size_t(n) * sizeof(uint32_t));
    mRunLengthAlphaData.reset(new uint8_t[size_t(n) + 1]);
    BuildRunLengthTable(
        mRunLengthAlphaData.get(),
        [](uint32_t p) {
            uint32_t a = p >> 24;
            // Class 0 transparent, 1 opaque, 2 partly transparent.
            return a == 0 ? 0 : (a == 255 ? 1 : 2);
        },
        alphas.get());
    return mRunLengthAlphaData.get();
}

uint8_t* MemoryImage::GetRunLengthAdditiveData(const PixelFormat& format)
{
    if (mRunLengthAdditiveData)
        return mRunLengthAdditiveData.get();
    const uint32_t* native = GetNativeAlphaData(format);
    const int64_t n = GetPixelCount();
    std::unique_ptr<uint32_t[]> words(new uint32_t[size_t(n) + 1]);
    for (int64_t i = 0; i < n; ++i)
        words[size_t(i)] = mNativeAlphaCount == 256 && mColorIndices ? native[mColorIndices[size_t(i)]]
                                                                     : native[size_t(i)];
    mRunLengthAdditiveData.reset(new uint8_t[size_t(n) + 1]);
    BuildRunLengthTable(
        mRunLengthAdditiveData.get(), [](uint32_t p) { return (p & 0xFFFFFF) == 0 ? 0 : 1; }, words.get());
    return mRunLengthAdditiveData.get();
}

void MemoryImage::PrepareForDrawing(bool createTexture)
{
    UpdateAlphaFlags();
    // Alpha flags are brought up to date before the host builds a texture from the image.
    if (createTexture && mHost)
        mHost->CreateTextureForImage(this);
}

void MemoryImage::DeleteSWBuffers()
{
    // The picture must survive in 32-bit form when only the buffers about
    // to go hold it.
    if (!mBits && !mColorIndices && (mNativeAlphaData || mTextureData))
        GetBits();
    FreeSWBuffers();
}

void MemoryImage::DeleteTextureData()
{
    if (mHost)
        mHost->RemoveImageTexture(this);
}

void MemoryImage::DeleteExtraBuffers()
{
    DeleteSWBuffers();
    DeleteTextureData();
}

// Only the native words and the additive table go; bits are built first when the picture would
// otherwise exist only in the forms being kept or dropped.
void MemoryImage::DeleteNativeData()
{
    if (!mBits && !mColorIndices && (mPalette || mNativeAlphaData || mTextureData))
        GetBits();
    if (!HasPixelData())
        return;
    mNativeAlphaData.reset();
    mNativeAlphaCount = 0;
    mRunLengthAdditiveData.reset();
}

void MemoryImage::ReapplyMemoryOptions()
{
    if (!HasPixelData())
        return;
    // Repeats after a reload what was done to the previous pixels: palettizing first, then
    // purging.
    if (mPalettizeOnReload)
        Palettize();
    if (mPurgeAfterLoad)
        PurgeBits();
}

void MemoryImage::PurgeBits()
{
    if (!mPurgeAllowed)
        return;
    // Set even when nothing is purged now, so ReapplyMemoryOptions purges after the next load.
    mPurgeAfterLoad = true;
    if (mHost && mHost->Is3DAccelerated())
    {
        if (!mTextureData)
            return;
    }
    else
    {
        if (!mBits && !mColorIndices)
            return;
        // Without a 3D host, drawing needs the native form for the display format, so it is built
        // before the bits go.
        GetNativeAlphaData(mHost ? mHost->GetDisplayPixelFormat() : PixelFormat());
    }
    mBits.reset();
    // The palette and indices survive unless a texture holds the picture.
    if (mTextureData)
    {
        mPalette.reset();
        mColorIndices.reset();
        mOwnsIndices = true;
    }
}

void MemoryImage::ReleaseBuffers()
{
    const bool purge = GetPurgeBits();
    if (!purge && !mBits && !mPalette)
        return;
    // The bits count as present while the derived buffers go, so nothing
    // rebuilds them first.
    const bool textureOnSharedPage =
        mSharedTextureGroup > 0 && mTextureData && mHost && mHost->GetTextureMemSize(*this) == 0;
    FreeSWBuffers();
    if (!textureOnSharedPage)
        DeleteTextureData();
    if (purge)
        FreePicture();
    // With no texture left, the next UpdateAlphaFlags will rescan, and the change count marks the
    // picture as changed.
    if (!mTextureData)
    {
        mAlphaFlagsDirty = true;
        ++mChangeCount;
    }
}

int32_t MemoryImage::GetMemSize()
{
    if (!mAlive)
        return 0;
    const int64_t n = GetPixelCount();
    int64_t size = 0;
    if (mBits)
        size += 4 * n;
    if (mPalette)
        size += 1024;
    if (mColorIndices && mOwnsIndices)
        size += n;
    if (mRunLengthAlphaData)
        size += n;
    if (mNativeAlphaData)
        size += 4 * mNativeAlphaCount;
    if (mRunLengthAdditiveData)
        size += n;
    if (mAdditiveAddendData)
        size += 4 * n;
    if (mTextureData && mHost)
        size += mHost->GetTextureMemSize(*this);
    // Clamped so a very large image does not wrap. Example: 100 x 50 bits plus palette and owned
    // indices gives 20000 + 1024 + 5000.
    return int32_t(std::min<int64_t>(size, INT32_MAX));
}

void MemoryImage::SetFromDecodedImage(DecodedImage& decoded, const ImageReloadRequest* request)
{
    if (decoded.mWidth <= 0 || decoded.mHeight <= 0)
        return;
    // Checked before any array is released, so a refused size throws while decoded still owns its
    // arrays.
    const int64_t n = CheckedPixelCount(decoded.mWidth, decoded.mHeight);
    mPixelWidth = mPixelHeight = 0;
    if (decoded.mColorIndices)
    {
        // A missing palette is replaced by 256 zero entries; missing bits below by zeroed pixels.
        uint32_t* palette = decoded.mPalette ? decoded.mPalette.release() : new uint32_t[256]();
        SetPalettizedBits(decoded.mColorIndices.release(), decoded.mWidth, decoded.mHeight, palette);
    }
    else
    {
        uint32_t* bits = decoded.mBits ? decoded.mBits.release() : AllocateBits(n).release();
        SetBits(bits, decoded.mWidth, decoded.mHeight);
    }
    mFileName = GetPathFileName(decoded.mFilePath, false);
    mAlphaName = GetPathFileName(decoded.mAlphaFilePath, false);
    // Cloned only after SetBits or SetPalettizedBits, because their BitsChanged drops the reload
    // request.
    mReloadRequest = request ? request->Clone() : nullptr;
    // Applied after the pixel size was reset, so the decoded size becomes the pixel size and the
    // logical size is set over it.
    if (decoded.mLogicalWidth != 0 && decoded.mLogicalHeight != 0)
        SetLogicalSize(decoded.mLogicalWidth, decoded.mLogicalHeight);
}

bool MemoryImage::EnsureBitsLoaded(bool reapply)
{
    if (HasPixelData())
        return true;
    if (!mReloadRequest)
        return false;
    DecodedImage decoded;
    if (!mReloadRequest->Load(decoded))
        return false;
    // Taking the picture frees the reload request (the picture changed):
    // hold it aside meanwhile.
    std::unique_ptr<ImageReloadRequest> request = std::move(mReloadRequest);
    try
    {
        SetFromDecodedImage(decoded, nullptr);
    }
    catch (...)
    {
        mReloadRequest = std::move(request);
        throw;
    }
    mReloadRequest = std::move(request);
    // Counts as used in this frame, so a purge in the same frame leaves the freshly loaded pixels
    // alone.
    mLastUseStamp = gDrawUpdateCount;
    if (reapply)
        ReapplyMemoryOptions();
    if (mHost)
        mHost->ClearUpdateBacklog(false);
    return true;
}

bool MemoryImage::ReloadBits()
{
    if (!mReloadRequest)
        return false;
    // A clone is probed so that the kept request is unchanged when the lookup fails or finds the
    // same file.
    std::unique_ptr<ImageReloadRequest> probe = mReloadRequest->Clone();
    probe->PrepareReload();
    DecodedImage decoded;
    if (!probe->Load(decoded))
        return false;
    // The same path means there is nothing new to load.
    if (probe->GetLoadedPath() == mReloadRequest->GetLoadedPath())
        return false;
    if (decoded.mWidth <= 0 || decoded.mHeight <= 0)
        return false;
    // Every buffer of the old picture goes, whatever the purge mode: it has
    // the old size, and the new pixels come back through the request.
    ReleaseBuffers();
    FreeSWBuffers();
    FreePicture();
    // Only the kept request's path and the new size are taken; the decoded pixels are dropped and
    // come back later through EnsureBitsLoaded.
    mReloadRequest->SetLoadedPath(probe->GetLoadedPath());
    mPixelWidth = mPixelHeight = 0;
    mWidth = decoded.mWidth;
    mHeight = decoded.mHeight;
    // The logical size is set only when it differs from the decoded size, so pixel size stays 0
    // for a file at its own size.
    if (decoded.mLogicalWidth != 0 && decoded.mLogicalHeight != 0 &&
        (decoded.mLogicalWidth != mWidth || decoded.mLogicalHeight != mHeight))
        SetLogicalSize(decoded.mLogicalWidth, decoded.mLogicalHeight);
    mAlphaFlagsDirty = true;
    return true;
}

bool MemoryImage::IsPurgeCandidate() const
{
    // Only images not used in the current draw update and still holding pixels can be purged.
    return mLastUseStamp < gDrawUpdateCount && HasPixelData();
}

int32_t MemoryImage::PurgeCallback(MemoryImage* image)
{
    const int32_t before = image->GetMemSize();
    image->ReleaseBuffers();
    const int32_t after = image->GetMemSize();
    // Bytes freed, or 0 when the size did not shrink.
    return after < before ? before - after : 0;
}

void MemoryImage::AddPurgeEntry(std::vector<PurgeEntry>& entries)
{
    if (!IsPurgeCandidate())
        return;
    // The use stamp goes with the entry, and the callback frees through ReleaseBuffers and reports
    // what it freed.
    entries.emplace_back(mLastUseStamp, this,
                         [](void* image) { return PurgeCallback(static_cast<MemoryImage*>(image)); });
}

bool MemoryImage::GetPurgeBits() const
{
    // Mode -1 purges only images that can load their pixels again; 0 never purges and any other
    // value always does.
    if (mPurgeBitsMode == -1)
        return mReloadRequest != nullptr;
    return mPurgeBitsMode != 0;
}

void MemoryImage::SetPurgeBits(bool purge)
{
    mPurgeBitsMode = purge ? 1 : 0;
}

void MemoryImage::SetSharedTextureGroup(int group)
{
    if (group == mSharedTextureGroup)
        return;
    // A texture made for the old group is dropped so a new one is made for the new group.
    if (mTextureData)
        DeleteTextureData();
    mSharedTextureGroup = group;
}

void MemoryImage::SetLogicalSize(int width, int height)
{
    // The first change records the current size as the pixel size. Example: 64 x 64 pixels set to
    // 128 x 128 keeps pixels 64 x 64 with a logical size of 128 x 128. The same size leaves the
    // pixel size at 0.
    if (mPixelWidth == 0 && mPixelHeight == 0)
    {
        if (width == mWidth && height == mHeight)
            return;
        mPixelWidth = mWidth;
        mPixelHeight = mHeight;
    }
    mWidth = width;
    mHeight = height;
}

Point MemoryImage::MapPointToReal(const Point& p) const
{
    if (mPixelWidth == 0 || mWidth <= 0 || mHeight <= 0)
        return p;
    float rx = float(mPixelWidth) / float(mWidth);
    float ry = float(mPixelHeight) / float(mHeight);
    // Rounds half up: at scale 0.5, (10, 11) maps to (5, 6).
    return Point(int32_t(float(p.mX) * rx + 0.5f), int32_t(float(p.mY) * ry + 0.5f));
}

namespace
{

Rect MapRect(const Rect& r, float rx, float ry, int32_t limitX, int32_t limitY)
{
    int32_t left = int32_t(float(r.mX) * rx + 0.5f);
    // Edges are rounded separately, and the far edges are clamped to the limit so the rectangle
    // stays within the buffer.
    int32_t right = int32_t(std::min(float(limitX), float(r.mX + r.mWidth) * rx + 0.5f));
    int32_t top = int32_t(float(r.mY) * ry + 0.5f);
    int32_t bottom = int32_t(std::min(float(limitY), float(r.mY + r.mHeight) * ry + 0.5f));
    return Rect(left, top, right - left, bottom - top);
}

}

Rect MemoryImage::MapRectToReal(const Rect& r) const
{
    if (mPixelWidth == 0 || mWidth <= 0 || mHeight <= 0)
        return r;
    return MapRect(r, float(mPixelWidth) / float(mWidth), float(mPixelHeight) / float(mHeight), mPixelWidth,
                   mPixelHeight);
}

Rect MemoryImage::MapRectToLogical(const Rect& r) const
{
    if (mPixelWidth == 0 || mPixelHeight <= 0)
        return r;
    // The reverse mapping of MapRectToReal, clamped to the logical size.
    return MapRect(r, float(mWidth) / float(mPixelWidth), float(mHeight) / float(mPixelHeight), mWidth, mHeight);
}

}
