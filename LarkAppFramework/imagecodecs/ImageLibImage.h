#pragma once

#include <cstdint>
#include <string>

namespace ImageLib
{

// Size limits of every decoded picture. A header that declares more is bad
// data: the readers refuse it before allocating anything.
const int32_t kMaxImageSide = 16384;
const int64_t kMaxImagePixels = int64_t(1) << 26;

// True for a width and height that are both positive, within kMaxImageSide
// and together within kMaxImagePixels (computed in 64 bits).
bool IsSaneImageSize(int64_t width, int64_t height);

// True when dataBytes of coded data could fill width x height pixels at no
// more than maxPixelsPerByte pixels a byte, the most the format's coding can
// give. A picture declared far larger than its data is refused before its
// pixels are allocated; so is one whose data cannot be measured (-1).
bool CanDataFillImage(int64_t width, int64_t height, int64_t dataBytes, int64_t maxPixelsPerByte);

// The picture as the file readers hand it over: either 32-bit pixels
// 0xAARRGGBB (row after row, with one spare word after the last pixel), or
// one colour index per pixel with a palette of 256 words 0xAARRGGBB. An
// image answered to a size-only request has its size and no pixels at all.
//
// Buffers are allocated with new[] and freed by the image when it owns
// them; whoever detaches a buffer takes over its ownership. Used by one
// thread at a time.
class Image
{
public:
    // Bits of mFlags, set by the size-only answers of the readers and read
    // by WritePNGImage.
    static constexpr int32_t kFlagPalettized = 0x1;
    static constexpr int32_t kFlagGrey = 0x2;

    uint32_t* mBits = nullptr;         // width x height + 1 words, or null
    uint32_t* mPalette = nullptr;      // 256 words, or null
    uint8_t* mColorIndices = nullptr;  // width x height bytes, or null
    int32_t mHeight = 0;
    bool mOwnsBits = false;
    bool mOwnsColorIndices = false;
    bool mOwnsPalette = false;
    // The size of the base-resolution picture when this one was loaded from
    // the art-resolution folder; 0 and 0 otherwise.
    int32_t mLogicalHeight = 0;
    int32_t mLogicalWidth = 0;
    int32_t mWidth = 0;
    std::string mAlphaPath; // the alpha picture merged into this one
    std::string mPath;      // the file this picture was read from
    int32_t mFlags = 0;

    Image();
    // Allocates zeroed bits, or zeroed indices and a zeroed palette. The
    // size must pass IsSaneImageSize.
    Image(int32_t width, int32_t height, bool palettized);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // A new image around given 32-bit pixels (width x height + 1 words when
    // owned, as the image then frees them with delete[]).
    static Image* ImageFromBits(uint32_t* bits, int32_t width, int32_t height, bool owns);
    // A new image of 32-bit pixels that are not cleared (the word past the
    // end is), for decoders that write every pixel or throw the image away.
    // The size must pass IsSaneImageSize.
    static Image* NewUncleared(int32_t width, int32_t height);

    // Frees what the image owns, then allocates zeroed buffers of the size;
    // false (and the image left empty) when the size is not sane.
    bool Allocate(int32_t width, int32_t height, bool palettized);
    void SetBits(uint32_t* bits, int32_t width, int32_t height, bool owns);
    // Replaces the indices and frees the bits: the image becomes palettized
    // once it has a palette too.
    void SetIndices(uint8_t* indices, int32_t width, int32_t height, bool owns);
    void SetPalette(uint32_t* palette, bool owns);
    // Forget the bits, or the indices and palette, without freeing them.
    void DetachBits();
    void DetachPalette();
    // Every palette entry = value (allocating the palette when missing).
    void FillPalette(uint32_t value);
    void SetLogicalSize(int32_t width, int32_t height);

    bool IsPalettized() const { return mColorIndices != nullptr && mPalette != nullptr; }
    bool HasPixels() const { return mBits != nullptr || IsPalettized(); }
    int64_t GetPixelCount() const { return int64_t(mWidth) * mHeight; }

    // The 32-bit pixels, expanding a palettized image first; null when the
    // image has no pixels.
    uint32_t* GetBits();
    // bits[i] = palette[index[i]]; the indices and the palette are dropped.
    // False when the image is not palettized or has no size.
    bool ExpandPalette();

    // Takes the lowest byte (blue) of each of alpha's pixels as this image's
    // alpha; the image becomes 32-bit. False, and nothing changed, when the
    // sizes differ or either image has no pixels.
    bool CopyAlphaFrom(Image& alpha);
    // The same with this image cut into columns x rows equal cells, each of
    // alpha's size; every cell gets the same alpha.
    bool CopyGridAlphaFrom(Image& alpha, int32_t columns, int32_t rows);
    // Turns an alpha picture into a mask of one colour (0x00RRGGBB): the
    // image becomes palettized with the lowest byte of every pixel (or of
    // every palette entry) as the alpha.
    void MakeAlphaMask(uint32_t color);

private:
    void FreeBits();
    void FreeIndices();
    void FreePalette();
    // The lowest byte of pixel i of a 32-bit or palettized image.
    uint8_t AlphaSourceByte(int64_t i) const;
};

}
