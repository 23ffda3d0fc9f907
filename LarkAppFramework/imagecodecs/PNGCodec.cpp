#include "imagecodecs/PNGCodec.h"

#include "files/ReplacingFile.h"
#include "imagecodecs/CodecFile.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/ImageLoadParams.h"

#include "files/PFILE.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

namespace ImageLib
{

namespace
{

// Ancillary chunks kept and the largest chunk read into memory: a chunk
// declared larger is an error ("chunk data is too large"), not a buffer.
const png_uint_32 kMaxCachedChunks = 1000;
const png_alloc_size_t kMaxChunkBytes = 8 * 1024 * 1024;
// A byte of deflate data gives at most 1032 bytes, and a byte of a row at
// most 8 pixels (1 bit each).
const int64_t kMaxPixelsPerDataByte = 1032 * 8;

// libpng reports errors by longjmp back to the setjmp in RunPngRead and
// RunPngWrite. Those two functions, and every callback libpng calls, hold
// no object with a destructor, so the jump skips nothing; everything that
// must be released lives in the job and is released by the caller.
struct PngReadJob
{
    png_structp mPng = nullptr;
    png_infop mInfo = nullptr;
    PFILE* mFile = nullptr;
    bool mSizeOnly = false;
    Image* mImage = nullptr; // made by RunPngRead; the caller deletes it on failure
};

struct PngWriteJob
{
    png_structp mPng = nullptr;
    png_infop mInfo = nullptr;
    FILE* mFile = nullptr;
    Image* mImage = nullptr;
    int mColorType = PNG_COLOR_TYPE_RGB_ALPHA;
    png_color mPlte[256];
    int mPlteCount = 0;
    png_byte mTrns[256];
    int mTrnsCount = 0;
};

void ReadFromPFile(png_structp png, png_bytep data, size_t length)
{
    PFILE* file = static_cast<PFILE*>(png_get_io_ptr(png));
    if (length > size_t(LONG_MAX) || file->Read(data, 1, long(length)) != long(length))
        png_error(png, "Read Error");
}

// libpng reports a chunk longer than its limits as a benign error, which a
// reader takes as a warning and then allocates the chunk; here it is an
// error. Other warnings are printed as libpng prints them.
void ReadWarning(png_structp png, png_const_charp message)
{
    if (std::strstr(message, "chunk data is too large") != nullptr)
        png_error(png, message);
    std::fprintf(stderr, "libpng warning: %s\n", message);
}

// Palette entries 0x00RRGGBB from the PLTE, alpha from the tRNS for the
// entries it covers and 0xFF for the other PLTE entries; the rest stay 0.
void FillPaletteFromPlte(png_structp png, png_infop info, uint32_t* palette, png_colorp plte, int count)
{
    for (int i = 0; i < count && i < 256; ++i)
        palette[i] = 0xFF000000u | (uint32_t(plte[i].red) << 16) | (uint32_t(plte[i].green) << 8) | plte[i].blue;
    png_bytep trans = nullptr;
    int transCount = 0;
    if (png_get_tRNS(png, info, &trans, &transCount, nullptr) != 0 && trans != nullptr)
    {
        for (int i = 0; i < transCount && i < 256; ++i)
            palette[i] = (palette[i] & 0x00FFFFFF) | (uint32_t(trans[i]) << 24);
    }
}

// The grey ramp; a grey tRNS level (8 bits or fewer) is made transparent.
void FillGreyPalette(png_structp png, png_infop info, uint32_t* palette, int bitDepth)
{
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = 0xFF000000u | (i * 0x010101u);
    png_color_16p transColor = nullptr;
    if (bitDepth <= 8 && png_get_tRNS(png, info, nullptr, nullptr, &transColor) != 0 && transColor != nullptr)
    {
        const uint32_t maxLevel = (1u << bitDepth) - 1;
        const uint32_t level = transColor->gray;
        if (level <= maxLevel)
            palette[level * 255 / maxLevel] &= 0x00FFFFFF;
    }
}

// The transformations that turn any other kind of PNG into the bytes blue,
// green, red, alpha of little-endian 0xAARRGGBB words.
void SetTrueColorTransforms(png_structp png, png_infop info, int bitDepth, int colorType)
{
    png_set_expand(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (!hasAlpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
}

bool RunPngRead(PngReadJob* job)
{
    png_structp png = job->mPng;
    png_infop info = job->mInfo;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, job->mFile, ReadFromPFile);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (!IsSaneImageSize(width, height))
        return false;
    if (job->mSizeOnly)
    {
        job->mImage = new Image();
        job->mImage->mWidth = int32_t(width);
        job->mImage->mHeight = int32_t(height);
        if (colorType == PNG_COLOR_TYPE_PALETTE)
            job->mImage->mFlags = Image::kFlagPalettized;
        else if (colorType == PNG_COLOR_TYPE_GRAY)
            job->mImage->mFlags = Image::kFlagPalettized | Image::kFlagGrey;
        return true;
    }

    if (!CanDataFillImage(width, height, RemainingBytes(job->mFile), kMaxPixelsPerDataByte))
        return false;
    png_colorp plte = nullptr;
    int plteCount = 0;
    const bool palette = colorType == PNG_COLOR_TYPE_PALETTE &&
                         png_get_PLTE(png, info, &plte, &plteCount) != 0 && plteCount > 0;
    const bool grey = colorType == PNG_COLOR_TYPE_GRAY;
    const bool indexed = palette || grey;
    // A picture read in one pass has every row written by the reader (or is
    // thrown away); interlaced passes each write part of a row.
    const bool onePass = png_get_interlace_type(png, info) == PNG_INTERLACE_NONE;
    job->mImage = !indexed && onePass ? Image::NewUncleared(int32_t(width), int32_t(height))
                                      : new Image(int32_t(width), int32_t(height), indexed);
    Image* image = job->mImage;
    if (palette)
    {
        FillPaletteFromPlte(png, info, image->mPalette, plte, plteCount);
        // Sub-byte indices are unpacked to one byte per pixel.
        if (bitDepth < 8)
            png_set_packing(png);
    }
    else if (grey)
    {
        FillGreyPalette(png, info, image->mPalette, bitDepth);
        if (bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        else if (bitDepth == 16)
            png_set_strip_16(png);
    }
    else
    {
        SetTrueColorTransforms(png, info, bitDepth, colorType);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // Whatever the file, a row must now be exactly one image row.
    const size_t pixelBytes = indexed ? 1 : 4;
    if (png_get_rowbytes(png, info) != size_t(width) * pixelBytes || png_get_bit_depth(png, info) != 8)
        return false;
    uint8_t* base = indexed ? image->mColorIndices : reinterpret_cast<uint8_t*>(image->mBits);
    for (int pass = 0; pass < passes; ++pass)
    {
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, base + size_t(y) * width * pixelBytes, nullptr);
    }
    png_read_end(png, nullptr);
    return true;
}

// The PLTE reaches the last entry that is not 0 and the highest index the
// pixels use, whichever is later: an index past the PLTE is an error to
// some readers and a colour of their own choosing to others, so a used
// entry of 0 (transparent black) is written like any other.
void PreparePaletteWrite(PngWriteJob& job)
{
    const Image* image = job.mImage;
    const uint32_t* palette = image->mPalette;
    int last = 0;
    for (int i = 0; i < 256; ++i)
    {
        if (palette[i] != 0)
            last = i;
    }
    const uint8_t* indices = image->mColorIndices;
    const size_t count = size_t(image->mWidth) * size_t(image->mHeight);
    for (size_t i = 0; i < count && last < 255; ++i)
        last = std::max(last, int(indices[i]));
    job.mPlteCount = last + 1;
    // The tRNS reaches the last entry of the PLTE that is not fully opaque,
    // so a transparent entry inside the PLTE stays transparent.
    int lastAlpha = 0;
    for (int i = 0; i < job.mPlteCount; ++i)
    {
        job.mPlte[i].red = png_byte(palette[i] >> 16);
        job.mPlte[i].green = png_byte(palette[i] >> 8);
        job.mPlte[i].blue = png_byte(palette[i]);
        job.mTrns[i] = png_byte(palette[i] >> 24);
        if ((palette[i] >> 24) != 0xFF)
            lastAlpha = i;
    }
    job.mTrnsCount = lastAlpha + 1;
}

bool RunPngWrite(PngWriteJob* job)
{
    png_structp png = job->mPng;
    png_infop info = job->mInfo;
    Image* image = job->mImage;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, job->mFile);
    png_set_IHDR(png, info, png_uint_32(image->mWidth), png_uint_32(image->mHeight), 8, job->mColorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_8 sig = {};
    if (job->mColorType == PNG_COLOR_TYPE_GRAY)
    {
        sig.gray = 8;
    }
    else
    {
        sig.red = sig.green = sig.blue = sig.alpha = 8;
    }
    png_set_sBIT(png, info, &sig);
    if (job->mColorType == PNG_COLOR_TYPE_PALETTE)
    {
        png_set_PLTE(png, info, job->mPlte, job->mPlteCount);
        png_set_tRNS(png, info, job->mTrns, job->mTrnsCount, nullptr);
    }
    png_write_info(png, info);
    const bool indexed = job->mColorType != PNG_COLOR_TYPE_RGB_ALPHA;
    if (!indexed)
        png_set_bgr(png);
    const size_t rowBytes = size_t(image->mWidth) * (indexed ? 1 : 4);
    const uint8_t* base = indexed ? image->mColorIndices : reinterpret_cast<const uint8_t*>(image->mBits);
    for (int32_t y = 0; y < image->mHeight; ++y)
        png_write_row(png, base + size_t(y) * rowBytes);
    png_write_end(png, info);
    return true;
}

}

Image* ReadPNGImage(PFILE* file, const Lark::ImageLoadParams& params)
{
    if (file == nullptr)
        return nullptr;
    PngReadJob job;
    job.mFile = file;
    job.mSizeOnly = params.mSizeOnly;
    job.mPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ReadWarning);
    if (job.mPng == nullptr)
        return nullptr;
    job.mInfo = png_create_info_struct(job.mPng);
    bool ok = false;
    if (job.mInfo != nullptr)
    {
        try
        {
            ok = RunPngRead(&job);
        }
        catch (const std::bad_alloc&)
        {
            ok = false;
        }
    }
    png_destroy_read_struct(&job.mPng, job.mInfo != nullptr ? &job.mInfo : nullptr, nullptr);
    if (!ok)
    {
        delete job.mImage;
        return nullptr;
    }
    return job.mImage;
}

Image* ReadPNGFile(const std::string& path, const Lark::ImageLoadParams& params)
{
    CodecFile file(path);
    if (!file.IsOpen())
        return nullptr;
    return ReadPNGImage(file.Get(), params);
}

bool WritePNGImage(const std::string& path, Image* image)
{
    if (image == nullptr || image->mWidth <= 0 || image->mHeight <= 0 || !image->HasPixels())
        return false;
    PngWriteJob job;
    job.mImage = image;
    if (image->mBits != nullptr)
    {
        // A 32-bit image is written as RGBA, grey flag or not.
        job.mColorType = PNG_COLOR_TYPE_RGB_ALPHA;
    }
    else if ((image->mFlags & Image::kFlagGrey) != 0)
    {
        job.mColorType = PNG_COLOR_TYPE_GRAY;
    }
    else
    {
        job.mColorType = PNG_COLOR_TYPE_PALETTE;
        PreparePaletteWrite(job);
    }
    // Through a fresh file that replaces the name only when it is whole:
    // nothing is written through what stood there, and a failed write
    // leaves the older picture.
    Lark::ReplacingFile out;
    if (!out.Open(path, "wb"))
        return false;
    job.mFile = out.Get();
    job.mPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (job.mPng != nullptr)
        job.mInfo = png_create_info_struct(job.mPng);
    bool ok = job.mInfo != nullptr && RunPngWrite(&job);
    if (job.mPng != nullptr)
        png_destroy_write_struct(&job.mPng, job.mInfo != nullptr ? &job.mInfo : nullptr);
    return ok && out.Commit();
}

}
