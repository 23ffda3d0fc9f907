/*
 * Decodes an uncompressed BMP in file order: the signature and file header, the info header's
 * fields, then a seek past the info header to the palette. Next come the palette for 4 and 8 bits
 * and then the pixel rows. The size of the row data is checked against what is left of the file
 * before the Image is allocated. Each stored row is decoded into the image's indices or 32-bit
 * pixels, with bottom-up files turned so that row 0 is the top.
 */
#include "imagecodecs/BMPReader.h"

#include "imagecodecs/CodecFile.h"
#include "imagecodecs/ImageLibImage.h"

#include "files/PFILE.h"

#include <cstring>
#include <memory>
#include <vector>

namespace ImageLib
{

namespace
{

const uint16_t kBmpSignature = 0x4D42; // "BM"
// The 2-byte signature plus the 12 bytes skipped after it; the info header's own size is counted
// from here.
const long kBmpFileHeaderSize = 14;

struct BmpInfo
{
    uint32_t mHeaderSize = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    uint16_t mBitsPerPixel = 0;
    uint32_t mColorsUsed = 0;
};

bool ReadInfoHeader(CodecFile& file, BmpInfo& info)
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t planes = 0;
    uint32_t skipped = 0;
    uint32_t important = 0;
    if (!file.ReadU32(info.mHeaderSize) || !file.ReadU32(width) || !file.ReadU32(height) ||
        !file.ReadU16(planes) || !file.ReadU16(info.mBitsPerPixel))
        return false;
    // Compression, image size and the two resolutions are not used.
    for (int i = 0; i < 4; ++i)
    {
        if (!file.ReadU32(skipped))
            return false;
    }
    if (!file.ReadU32(info.mColorsUsed) || !file.ReadU32(important))
        return false;
    // Read unsigned and reinterpreted, so a top-down file's negative height survives.
    info.mWidth = int32_t(width);
    info.mHeight = int32_t(height);
    return file.Get()->Seek(long(kBmpFileHeaderSize + info.mHeaderSize), 0) == 0;
}

bool ReadPalette(CodecFile& file, const BmpInfo& info, uint32_t* palette)
{
    // A colour count of 0 means the full table for the depth: 16 entries at 4 bits, 256 at 8.
    // Entries that are not read stay 0.
    uint32_t count = info.mColorsUsed != 0 ? info.mColorsUsed : (1u << info.mBitsPerPixel);
    if (count > 256)
        count = 256;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t bgrx[4];
        if (!file.ReadBytes(bgrx, 4))
            return false;
        // Stored as blue, green, red, reserved; the reserved byte is dropped and alpha is set
        // opaque.
        palette[i] = 0xFF000000u | (uint32_t(bgrx[2]) << 16) | (uint32_t(bgrx[1]) << 8) | bgrx[0];
    }
    return true;
}

// One stored row into image row y.
void DecodeRow(const uint8_t* src, Image& image, int32_t y, int bitsPerPixel)
{
    const int32_t width = image.mWidth;
    const int64_t start = int64_t(y) * width;
    if (bitsPerPixel == 4)
    {
        // The high nibble is the left pixel: x = 5 takes the low nibble of byte 2.
        for (int32_t x = 0; x < width; ++x)
            image.mColorIndices[start + x] = (x & 1) == 0 ? uint8_t(src[x / 2] >> 4) : uint8_t(src[x / 2] & 0x0F);
    }
    else if (bitsPerPixel == 8)
    {
        for (int32_t x = 0; x < width; ++x)
            image.mColorIndices[start + x] = src[x];
    }
    else
    {
        // 3 bytes per pixel at 24 bits and 4 at 32, stored blue, green, red; a 32-bit pixel's
        // fourth byte is ignored.
        const int step = bitsPerPixel / 8;
        for (int32_t x = 0; x < width; ++x)
        {
            const uint8_t* p = src + int64_t(x) * step;
            image.mBits[start + x] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
    }
}

}

Image* ReadBMPImage(const std::string& path, const Lark::ImageLoadParams& /*params*/)
{
    CodecFile file(path);
    if (!file.IsOpen())
        return nullptr;
    uint16_t signature = 0;
    if (!file.ReadU16(signature) || signature != kBmpSignature || !file.Skip(12))
        return nullptr;
    BmpInfo info;
    if (!ReadInfoHeader(file, info))
        return nullptr;
    const int bpp = info.mBitsPerPixel;
    if (bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return nullptr;
    const bool topDown = info.mHeight < 0;
    // Negated in 64 bits, so even the most negative 32-bit height does not overflow.
    const int64_t height = topDown ? -int64_t(info.mHeight) : int64_t(info.mHeight);
    if (!IsSaneImageSize(info.mWidth, height))
        return nullptr;
    const bool palettized = bpp <= 8;
    uint32_t palette[256] = {};
    if (palettized && !ReadPalette(file, info, palette))
        return nullptr;
    // Rows are padded to whole 32-bit words. A file too short for them, or
    // one whose header size pointed past its end, is refused before the
    // picture is allocated.
    const int64_t stride = (int64_t(info.mWidth) * bpp + 31) / 32 * 4;
    // Stride example: 10 pixels at 24 bits is 240 bits, rounded up to 8 words, so 32 bytes. A
    // remaining size of -1 (unknown) also refuses the file.
    if (file.GetRemaining() < stride * height)
        return nullptr;
    std::unique_ptr<Image> image(new Image(info.mWidth, int32_t(height), palettized));
    if (palettized)
        std::memcpy(image->mPalette, palette, sizeof palette);
    std::vector<uint8_t> row(static_cast<size_t>(stride));
    for (int64_t i = 0; i < height; ++i)
    {
        if (!file.ReadBytes(row.data(), long(stride)))
            return nullptr;
        // A bottom-up file's first stored row is the image's last: i = 0 goes to row height - 1.
        const int32_t y = int32_t(topDown ? i : height - 1 - i);
        DecodeRow(row.data(), *image, y, bpp);
    }
    return image.release();
}

}
