/*
 * Implements the size checks and the buffer handling of Image. The constructor and Allocate make
 * zeroed buffers only after IsSaneImageSize passes. The Set and Detach methods swap or let go of
 * buffers according to the ownership flags. The Free helpers delete only owned buffers and always
 * null the pointer. GetBits turns a palettized image into 32-bit pixels through ExpandPalette,
 * which the alpha copies rely on, while MakeAlphaMask goes the other way, from pixels to indices
 * with a made palette.
 */
#include "imagecodecs/ImageLibImage.h"

#include <cassert>
#include <memory>
#include <cstring>

namespace ImageLib
{

bool IsSaneImageSize(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
        return false;
    // Each side is already at most 16384, so the product cannot overflow; 16384 x 4096 = 2^26
    // passes, 16384 x 4097 fails.
    return width * height <= kMaxImagePixels;
}

bool CanDataFillImage(int64_t width, int64_t height, int64_t dataBytes, int64_t maxPixelsPerByte)
{
    if (dataBytes < 0)
        return false;
    // With the GIF reader's 16384 pixels a byte, 10 remaining bytes allow at most 163840 pixels.
    return width * height <= dataBytes * maxPixelsPerByte;
}

Image::Image() = default;

Image::Image(int32_t width, int32_t height, bool palettized)
{
    const bool ok = Allocate(width, height, palettized);
    // Without asserts a refused size leaves a 0 x 0 image with no buffers.
    assert(ok && "ImageLib::Image: size must be checked with IsSaneImageSize first");
    (void)ok;
}

Image::~Image()
{
    FreeBits();
    FreeIndices();
    FreePalette();
}

Image* Image::ImageFromBits(uint32_t* bits, int32_t width, int32_t height, bool owns)
{
    Image* image = new Image();
    image->SetBits(bits, width, height, owns);
    return image;
}

Image* Image::NewUncleared(int32_t width, int32_t height)
{
    assert(IsSaneImageSize(width, height) && "ImageLib::Image: size must be checked with IsSaneImageSize first");
    const size_t count = size_t(width) * size_t(height);
    // The unique_ptr frees the buffer if creating the Image throws; it is released only once the
    // image owns it.
    std::unique_ptr<uint32_t[]> bits(new uint32_t[count + 1]);
    bits[count] = 0;
    Image* image = ImageFromBits(bits.get(), width, height, true);
    bits.release();
    return image;
}

bool Image::Allocate(int32_t width, int32_t height, bool palettized)
{
    FreeBits();
    FreeIndices();
    FreePalette();
    // The size is zeroed first so that a refused size leaves no dimensions without buffers behind
    // them.
    mWidth = 0;
    mHeight = 0;
    if (!IsSaneImageSize(width, height))
        return false;
    const int64_t count = int64_t(width) * height;
    if (palettized)
    {
        // The () zero-fills, so every index starts at 0 and every palette entry at 0x00000000.
        mColorIndices = new uint8_t[count]();
        mOwnsColorIndices = true;
        mPalette = new uint32_t[256]();
        mOwnsPalette = true;
    }
    else
    {
        mBits = new uint32_t[count + 1]();
        mOwnsBits = true;
    }
    mWidth = width;
    mHeight = height;
    return true;
}

void Image::SetBits(uint32_t* bits, int32_t width, int32_t height, bool owns)
{
    // Passing the current buffer again must not free it, or the image would keep a deleted
    // pointer.
    if (bits != mBits)
        FreeBits();
    mBits = bits;
    mOwnsBits = owns;
    mWidth = width;
    mHeight = height;
}

void Image::SetIndices(uint8_t* indices, int32_t width, int32_t height, bool owns)
{
    // Left in place, the old bits would be what GetBits returns instead of the new indices.
    FreeBits();
    if (indices != mColorIndices)
        FreeIndices();
    mColorIndices = indices;
    mOwnsColorIndices = owns;
    mWidth = width;
    mHeight = height;
}

void Image::SetPalette(uint32_t* palette, bool owns)
{
    if (palette != mPalette)
        FreePalette();
    mPalette = palette;
    mOwnsPalette = owns;
}

void Image::DetachBits()
{
    mBits = nullptr;
    mOwnsBits = false;
}

void Image::DetachPalette()
{
    mColorIndices = nullptr;
    mOwnsColorIndices = false;
    mPalette = nullptr;
    mOwnsPalette = false;
}

void Image::FillPalette(uint32_t value)
{
    if (mPalette == nullptr)
        SetPalette(new uint32_t[256], true);
    for (int i = 0; i < 256; ++i)
        mPalette[i] = value;
}

void Image::SetLogicalSize(int32_t width, int32_t height)
{
    mLogicalWidth = width;
    mLogicalHeight = height;
}

uint32_t* Image::GetBits()
{
    // This runs once: afterwards mBits is set and the indices and palette are gone.
    if (mBits == nullptr && IsPalettized())
        ExpandPalette();
    return mBits;
}

bool Image::ExpandPalette()
{
    if (!IsPalettized() || mWidth <= 0 || mHeight <= 0)
        return false;
    const int64_t count = GetPixelCount();
    uint32_t* bits = new uint32_t[count + 1]();
    // The new bits are filled before the indices and palette are freed, since the loop reads both.
    for (int64_t i = 0; i < count; ++i)
        bits[i] = mPalette[mColorIndices[i]];
    FreeIndices();
    FreePalette();
    FreeBits();
    mBits = bits;
    mOwnsBits = true;
    return true;
}

uint8_t Image::AlphaSourceByte(int64_t i) const
{
    // Callers check HasPixels first; with no bits the image is taken as palettized.
    if (mBits != nullptr)
        return uint8_t(mBits[i] & 0xFF);
    return uint8_t(mPalette[mColorIndices[i]] & 0xFF);
}

bool Image::CopyAlphaFrom(Image& alpha)
{
    if (alpha.mWidth != mWidth || alpha.mHeight != mHeight || !alpha.HasPixels() || !HasPixels())
        return false;
    // This image becomes 32-bit here, while alpha stays as it is because AlphaSourceByte reads its
    // palette directly.
    uint32_t* bits = GetBits();
    const int64_t count = GetPixelCount();
    for (int64_t i = 0; i < count; ++i)
        bits[i] = (bits[i] & 0x00FFFFFF) | (uint32_t(alpha.AlphaSourceByte(i)) << 24);
    mAlphaPath = alpha.mPath;
    return true;
}

bool Image::CopyGridAlphaFrom(Image& alpha, int32_t columns, int32_t rows)
{
    if (columns <= 0 || rows <= 0 || mWidth % columns != 0 || mHeight % rows != 0)
        return false;
    const int32_t cellWidth = mWidth / columns;
    const int32_t cellHeight = mHeight / rows;
    if (cellWidth != alpha.mWidth || cellHeight != alpha.mHeight || !alpha.HasPixels() || !HasPixels())
        return false;
    uint32_t* bits = GetBits();
    for (int32_t y = 0; y < mHeight; ++y)
    {
        // With 2 columns, a 64-wide image and a 32-wide alpha, x = 40 reads alpha column 8 of row
        // y % cellHeight.
        const int64_t alphaRow = int64_t(y % cellHeight) * cellWidth;
        uint32_t* row = bits + int64_t(y) * mWidth;
        for (int32_t x = 0; x < mWidth; ++x)
        {
            const uint32_t a = alpha.AlphaSourceByte(alphaRow + x % cellWidth);
            row[x] = (row[x] & 0x00FFFFFF) | (a << 24);
        }
    }
    mAlphaPath = alpha.mPath;
    return true;
}

void Image::MakeAlphaMask(uint32_t color)
{
    const uint32_t rgb = color & 0x00FFFFFF;
    if (IsPalettized())
    {
        // The low byte becomes the alpha and the rest is dropped: 0xFF123480 becomes 0x80 followed
        // by rgb.
        for (int i = 0; i < 256; ++i)
            mPalette[i] = (mPalette[i] << 24) | rgb;
        return;
    }
    if (mBits == nullptr)
        return;
    const int64_t count = GetPixelCount();
    // Each index is the pixel's blue byte, and palette entry i carries alpha i, so the index
    // equals the alpha.
    uint8_t* indices = new uint8_t[count];
    for (int64_t i = 0; i < count; ++i)
        indices[i] = uint8_t(mBits[i] & 0xFF);
    uint32_t* palette = new uint32_t[256];
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = (i << 24) | rgb;
    // SetIndices frees mBits, which the loop above has already read; SetPalette then makes the
    // image palettized.
    SetIndices(indices, mWidth, mHeight, true);
    SetPalette(palette, true);
}

void Image::FreeBits()
{
    // The pointer is cleared even when it is not owned, so the image never keeps a buffer that it
    // no longer holds.
    if (mOwnsBits)
        delete[] mBits;
    mBits = nullptr;
    mOwnsBits = false;
}

void Image::FreeIndices()
{
    if (mOwnsColorIndices)
        delete[] mColorIndices;
    mColorIndices = nullptr;
    mOwnsColorIndices = false;
}

void Image::FreePalette()
{
    if (mOwnsPalette)
        delete[] mPalette;
    mPalette = nullptr;
    mOwnsPalette = false;
}

}
