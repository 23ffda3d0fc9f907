/*
 * Converts image pixels into the texels of one device texture piece, row by row, adding one texel
 * and one row that repeat the image's edge. BytesPerTexel gives each format's size, PutTexel
 * encodes one 32-bit pixel, and MakeSource chooses 32-bit bits or palette indices as the source.
 * X3DTextureDataPiece::Upload locks the piece, fills it through CopyImageAreaToTexels and unlocks
 * it; the base lock and read methods do nothing and return null.
 */
#include "graphics/x3d/X3DTextureDataPiece.h"

#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"
#include "graphics/x3d/X3DPixels.h"
#include "graphics/x3d/X3DTypes.h"

#include <algorithm>
#include <cstring>

namespace Lark
{

X3DTextureDataPiece::~X3DTextureDataPiece() = default;

int BytesPerTexel(int format)
{
    // Any format not listed, ARGB8888 among them, takes 4 bytes.
    switch (format)
    {
    case X3DFORMAT_PALETTE8:
        return 1;
    case X3DFORMAT_ARGB4444:
    case X3DFORMAT_RGB565:
        return 2;
    default:
        return 4;
    }
}

namespace
{

// One texel of the format from a 32-bit pixel or palette entry. Palette
// entries arrive already premultiplied when the image has alpha.
void PutTexel(uint8_t* texel, int format, uint32_t word, bool premultiply, bool fromPalette)
{
    switch (format)
    {
    case X3DFORMAT_ARGB4444:
    {
        // ARGB4444 premultiplies each 32-bit pixel whatever the flag; a palette entry is used as
        // MakeSource left it.
        uint16_t value = To4444(fromPalette ? word : PremultiplyWord(word));
        std::memcpy(texel, &value, 2);
        break;
    }
    case X3DFORMAT_RGB565:
    {
        // RGB565 drops alpha, so it is never premultiplied.
        uint16_t value = To565(word);
        std::memcpy(texel, &value, 2);
        break;
    }
    default:
    {
        uint32_t value = premultiply && !fromPalette ? PremultiplyWord(word) : word;
        std::memcpy(texel, &value, 4);
        break;
    }
    }
}

// Where the pixels come from: 32-bit words, or indices into a palette (a
// premultiplied copy when the image has alpha).
struct PixelSource
{
    const uint32_t* mBits = nullptr;
    const uint8_t* mIndices = nullptr;
    uint32_t mPalette[256];
    bool mPremultiply = false;
    int32_t mRowLength = 0;
};

bool MakeSource(MemoryImage* image, PixelSource& source)
{
    source.mRowLength = image->GetPixelWidth();
    source.mPremultiply = image->mHasTransparentPixels || image->mHasTranslucentPixels;
    // 32-bit bits win when both they and indices exist.
    if (image->mBits)
    {
        source.mBits = image->mBits.get();
        return true;
    }
    // No usable pixels: the caller then leaves the texels untouched.
    if (!image->mPalette || !image->mColorIndices)
        return false;
    source.mIndices = image->mColorIndices.get();
    // The palette is premultiplied once here rather than once per texel.
    for (int i = 0; i < 256; ++i)
        source.mPalette[i] = source.mPremultiply ? PremultiplyWord(image->mPalette[i]) : image->mPalette[i];
    return true;
}

void CopyRow(const PixelSource& source, int64_t first, int count, int width, int format, uint8_t* row)
{
    const int bytes = BytesPerTexel(format);
    for (int i = 0; i < count; ++i)
    {
        uint8_t* texel = row + size_t(i) * bytes;
        if (source.mBits)
            PutTexel(texel, format, source.mBits[size_t(first + i)], source.mPremultiply, false);
        else if (format == X3DFORMAT_PALETTE8)
            *texel = source.mIndices[size_t(first + i)];
        else
            PutTexel(texel, format, source.mPalette[source.mIndices[size_t(first + i)]], false, true);
    }
    // One more texel repeats the edge, so filtering never reads past it.
    if (count < width)
        std::memcpy(row + size_t(count) * bytes, row + size_t(count - 1) * bytes, size_t(bytes));
}

}

void CopyImageAreaToTexels(MemoryImage* image, int x, int y, int width, int height, int format,
                           uint8_t* buffer, int pitch)
{
    // n and m count the pixels inside the image: a 64-wide piece at x = 256 of a 300-wide image
    // copies n = 44 columns.
    const int n = std::min(width, image->GetPixelWidth() - x);
    const int m = std::min(height, image->GetPixelHeight() - y);
    // Also guarantees count of at least 1 for the edge copy in CopyRow.
    if (n < 1 || m < 1 || x < 0 || y < 0)
        return;
    PixelSource source;
    if (!MakeSource(image, source))
        return;
    for (int row = 0; row < m; ++row)
        CopyRow(source, int64_t(y + row) * source.mRowLength + x, n, width, format,
                buffer + size_t(row) * pitch);
    // The row below the last repeats it, n + 1 texels with the edge texel, capped at the piece
    // width: 45 in the example above.
    if (m < height)
    {
        const size_t written = size_t(std::min(n + 1, width)) * BytesPerTexel(format);
        std::memcpy(buffer + size_t(m) * pitch, buffer + size_t(m - 1) * pitch, written);
    }
}

void X3DTextureDataPiece::Upload(X3DInterfaceImpl* device, MemoryImage* image, int x, int y, int width,
                                 int height, int format)
{
    int pitch = 0;
    const Rect area(0, 0, width, height);
    // The whole piece is locked; when the lock fails the upload is skipped.
    uint8_t* buffer = LockForWrite(device, &pitch, area, 2);
    if (!buffer)
        return;
    CopyImageAreaToTexels(image, x, y, width, height, format, buffer, pitch);
    UnlockWrite(device, area, 2);
    // UploadDone is a hook that does nothing in the base.
    UploadDone(device, image);
}

void X3DTextureDataPiece::UploadDone(X3DInterfaceImpl*, MemoryImage*) {}

uint8_t* X3DTextureDataPiece::LockForRead(X3DInterfaceImpl*, int*)
{
    // Null means no read-back, and ReadBack then returns false.
    return nullptr;
}

void X3DTextureDataPiece::UnlockRead(X3DInterfaceImpl*) {}

std::unique_ptr<uint32_t[]> X3DTextureDataPiece::ReadPalette(RefCount*)
{
    return nullptr;
}

uint8_t* X3DTextureDataPiece::LockForWrite(X3DInterfaceImpl*, int*, const Rect&, int)
{
    // With this base lock, Upload writes nothing.
    return nullptr;
}

void X3DTextureDataPiece::UnlockWrite(X3DInterfaceImpl*, const Rect&, int) {}

}
