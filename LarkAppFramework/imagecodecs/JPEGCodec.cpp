#include "imagecodecs/JPEGCodec.h"

#include "files/ReplacingFile.h"
#include "imagecodecs/CodecFile.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/ImageLoadParams.h"
#include "imagecodecs/PNGCodec.h"
#include "imagecodecs/PaletteImage.h"

#include "streams/DataReader.h"
#include "core/OakException.h"
#include "files/PFILE.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace ImageLib
{

namespace
{

const int kSourceBufferSize = 4096;
const char kTrailerTag[] = "morvjpeg";
const int kTrailerSize = 14;
const int kJpegQuality = 80;
// A Huffman-coded 8 x 8 block takes at least one bit, and a component
// sampled 4 times less than the widest in each direction covers 16 times its
// area: at most 8 * 64 * 16 pixels a byte. (Arithmetic coding can pack a
// flat picture tighter; nothing this program reads is coded so, and such a
// picture beyond the bound is refused too.)
const int64_t kMaxPixelsPerDataByte = 8192;

// libjpeg's error exit prints the message and jumps back to the setjmp in
// RunJpegRead or RunJpegWrite. Those functions and the source callbacks
// hold no object with a destructor, so the jump skips nothing; what must be
// released lives in the job and is released by the caller.
struct JpegErrorManager
{
    jpeg_error_mgr mPub;
    jmp_buf mJump;
};

struct JpegSource
{
    jpeg_source_mgr mPub;
    PFILE* mFile;
    JOCTET* mBuffer;      // kSourceBufferSize bytes in libjpeg's permanent pool
    boolean mStartOfFile; // nothing read yet
};

struct JpegReadJob
{
    jpeg_decompress_struct mInfo;
    JpegErrorManager mError;
    bool mCreated;
    PFILE* mFile;
    bool mSizeOnly;
    Image* mImage; // made by RunJpegRead; the caller deletes it on failure
};

struct JpegWriteJob
{
    jpeg_compress_struct mInfo;
    JpegErrorManager mError;
    bool mCreated;
    FILE* mFile;
    const uint32_t* mBits;
    int32_t mWidth;
    int32_t mHeight;
};

void ErrorExit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    JpegErrorManager* error = reinterpret_cast<JpegErrorManager*>(info->err);
    longjmp(error->mJump, 1);
}

void InitSource(j_decompress_ptr info)
{
    reinterpret_cast<JpegSource*>(info->src)->mStartOfFile = TRUE;
}

boolean FillInputBuffer(j_decompress_ptr info)
{
    JpegSource* src = reinterpret_cast<JpegSource*>(info->src);
    long count = src->mFile->Read(src->mBuffer, 1, kSourceBufferSize);
    if (count <= 0)
    {
        if (src->mStartOfFile)
            ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        src->mBuffer[0] = JOCTET(0xFF);
        src->mBuffer[1] = JOCTET(JPEG_EOI);
        count = 2;
    }
    src->mPub.next_input_byte = src->mBuffer;
    src->mPub.bytes_in_buffer = size_t(count);
    src->mStartOfFile = FALSE;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* src = info->src;
    while (count > long(src->bytes_in_buffer))
    {
        count -= long(src->bytes_in_buffer);
        (void)(*src->fill_input_buffer)(info);
    }
    src->next_input_byte += size_t(count);
    src->bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr)
{
}

// An Adobe CMYK JPEG stores its inks inverted; others store them plainly.
uint32_t CmykToPixel(const JSAMPLE* p, bool inverted)
{
    uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted)
    {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    const uint32_t r = c * k / 255, g = m * k / 255, b = y * k / 255;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

void StoreScanline(const JSAMPLE* row, uint32_t* out, int32_t width, int components, bool inverted)
{
    if (components == 1)
    {
        for (int32_t x = 0; x < width; ++x)
            out[x] = 0xFF000000u | (uint32_t(row[x]) * 0x010101u);
    }
    else if (components == 3)
    {
        for (int32_t x = 0; x < width; ++x, row += 3)
            out[x] = 0xFF000000u | (uint32_t(row[0]) << 16) | (uint32_t(row[1]) << 8) | row[2];
    }
    else
    {
        for (int32_t x = 0; x < width; ++x, row += 4)
            out[x] = CmykToPixel(row, inverted);
    }
}

// The libjpeg-turbo colour space whose four bytes per pixel, in memory, are
// our 0xAARRGGBB word with alpha 255; JCS_UNKNOWN without the extension.
J_COLOR_SPACE PixelWordColorSpace()
{
#ifdef JCS_EXTENSIONS
    const uint32_t probe = 1;
    uint8_t first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1 ? JCS_EXT_BGRA : JCS_EXT_ARGB;
#else
    return JCS_UNKNOWN;
#endif
}

// Colour pictures are converted by libjpeg straight into the image's rows,
// a few rows per call.
bool ReadRowsIntoImage(j_decompress_ptr info, uint32_t* bits, int32_t width)
{
    const int kRowsPerCall = 8;
    JSAMPROW rows[kRowsPerCall];
    while (info->output_scanline < info->output_height)
    {
        const JDIMENSION y = info->output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kRowsPerCall, info->output_height - y);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = reinterpret_cast<JSAMPROW>(bits + size_t(y + i) * width);
        if (jpeg_read_scanlines(info, rows, count) == 0)
            return false;
    }
    return true;
}

// Other pictures go through one row of libjpeg's samples at a time.
bool ReadRowsThroughSamples(j_decompress_ptr info, uint32_t* bits, int32_t width, int components)
{
    JSAMPARRAY line = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                 JDIMENSION(width * components), 1);
    const bool inverted = info->saw_Adobe_marker != 0;
    while (info->output_scanline < info->output_height)
    {
        const JDIMENSION y = info->output_scanline;
        if (jpeg_read_scanlines(info, line, 1) != 1)
            return false;
        StoreScanline(line[0], bits + size_t(y) * width, width, components, inverted);
    }
    return true;
}

bool RunJpegRead(JpegReadJob* job)
{
    j_decompress_ptr info = &job->mInfo;
    if (setjmp(job->mError.mJump))
        return false;
    jpeg_create_decompress(info);
    job->mCreated = true;
    SetJPEGFileSource(info, job->mFile);
    jpeg_read_header(info, TRUE);
    if (info->jpeg_color_space == JCS_GRAYSCALE)
        info->out_color_space = JCS_GRAYSCALE;
    else if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK)
        info->out_color_space = JCS_CMYK;
    else
        info->out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(info);
    if (!IsSaneImageSize(info->output_width, info->output_height))
        return false;
    if (job->mSizeOnly)
    {
        job->mImage = new Image();
        job->mImage->mWidth = int32_t(info->output_width);
        job->mImage->mHeight = int32_t(info->output_height);
        return true;
    }
    const long size = job->mFile->GetSize();
    if (!CanDataFillImage(info->output_width, info->output_height, size, kMaxPixelsPerDataByte))
        return false;
    const J_COLOR_SPACE wordSpace = PixelWordColorSpace();
    const bool direct = info->out_color_space == JCS_RGB && wordSpace != JCS_UNKNOWN;
    if (direct)
        info->out_color_space = wordSpace;
    jpeg_start_decompress(info);
    const int components = info->output_components;
    const bool expected = (info->out_color_space == JCS_GRAYSCALE && components == 1) ||
                          (info->out_color_space == JCS_RGB && components == 3) ||
                          (info->out_color_space == JCS_CMYK && components == 4) || (direct && components == 4);
    if (!expected)
        return false;
    const int32_t width = int32_t(info->output_width);
    const int32_t height = int32_t(info->output_height);
    // Every row is written by the decoder, or the picture thrown away.
    job->mImage = Image::NewUncleared(width, height);
    uint32_t* bits = job->mImage->mBits;
    const bool read = direct ? ReadRowsIntoImage(info, bits, width)
                             : ReadRowsThroughSamples(info, bits, width, components);
    if (!read)
        return false;
    jpeg_finish_decompress(info);
    return true;
}

bool RunJpegWrite(JpegWriteJob* job)
{
    j_compress_ptr info = &job->mInfo;
    if (setjmp(job->mError.mJump))
        return false;
    jpeg_create_compress(info);
    job->mCreated = true;
    jpeg_stdio_dest(info, job->mFile);
    info->image_width = JDIMENSION(job->mWidth);
    info->image_height = JDIMENSION(job->mHeight);
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, kJpegQuality, TRUE);
    jpeg_start_compress(info, TRUE);
    JSAMPARRAY line = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                 JDIMENSION(job->mWidth * 3), 1);
    while (info->next_scanline < info->image_height)
    {
        const uint32_t* src = job->mBits + size_t(info->next_scanline) * job->mWidth;
        for (int32_t x = 0; x < job->mWidth; ++x)
        {
            line[0][x * 3] = JSAMPLE(src[x] >> 16);
            line[0][x * 3 + 1] = JSAMPLE(src[x] >> 8);
            line[0][x * 3 + 2] = JSAMPLE(src[x]);
        }
        jpeg_write_scanlines(info, line, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

// Decodes the JPEG data of the open file; null on any libjpeg error.
Image* DecodeJpeg(PFILE* file, bool sizeOnly)
{
    JpegReadJob job;
    std::memset(&job, 0, sizeof job);
    job.mFile = file;
    job.mSizeOnly = sizeOnly;
    job.mInfo.err = jpeg_std_error(&job.mError.mPub);
    job.mError.mPub.error_exit = ErrorExit;
    bool ok = false;
    try
    {
        ok = RunJpegRead(&job);
    }
    catch (const std::bad_alloc&)
    {
        ok = false;
    }
    if (job.mCreated)
        jpeg_destroy_decompress(&job.mInfo);
    if (!ok)
    {
        delete job.mImage;
        return nullptr;
    }
    return job.mImage;
}

// Reads the trailer's information block; false when there is none or it
// cannot be read (the decoded picture then stands as it is).
bool ReadTrailerBlock(PFILE* file, std::vector<uint8_t>& block)
{
    uint8_t trailer[kTrailerSize];
    if (file->Seek(-kTrailerSize, 2) != 0 || file->Read(trailer, 1, kTrailerSize) != kTrailerSize)
        return false;
    if (std::memcmp(trailer, kTrailerTag, 8) != 0)
        return false;
    const int32_t offset = int32_t(uint32_t(trailer[8]) | (uint32_t(trailer[9]) << 8) |
                                   (uint32_t(trailer[10]) << 16) | (uint32_t(trailer[11]) << 24));
    const uint16_t size = uint16_t(trailer[12] | (trailer[13] << 8));
    if (size == 0 || offset < 0 || file->Seek(offset, 0) != 0)
        return false;
    block.resize(size);
    return file->Read(block.data(), 1, size) == size;
}

// Merges the alpha PNG stored at offset; false when it cannot be read or
// its size differs.
bool ApplyTrailerAlpha(PFILE* file, int32_t offset, Image& image, const Lark::ImageLoadParams& params)
{
    if (offset < 0 || file->Seek(offset, 0) != 0)
        return false;
    std::unique_ptr<Image> alpha(ReadPNGImage(file, params));
    return alpha && image.CopyAlphaFrom(*alpha);
}

}

void SetJPEGFileSource(jpeg_decompress_struct* info, PFILE* file)
{
    if (info->src == nullptr)
    {
        JpegSource* src = static_cast<JpegSource*>((*info->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegSource)));
        src->mBuffer = static_cast<JOCTET*>((*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info),
                                                                      JPOOL_PERMANENT, kSourceBufferSize));
        info->src = &src->mPub;
    }
    JpegSource* src = reinterpret_cast<JpegSource*>(info->src);
    src->mPub.init_source = InitSource;
    src->mPub.fill_input_buffer = FillInputBuffer;
    src->mPub.skip_input_data = SkipInputData;
    src->mPub.resync_to_restart = jpeg_resync_to_restart;
    src->mPub.term_source = TermSource;
    src->mPub.bytes_in_buffer = 0;
    src->mPub.next_input_byte = nullptr;
    src->mFile = file;
    src->mStartOfFile = TRUE;
}

Image* ReadJPEGImage(const std::string& path, const Lark::ImageLoadParams& params)
{
    CodecFile file(path);
    if (!file.IsOpen())
        return nullptr;
    std::unique_ptr<Image> image(DecodeJpeg(file.Get(), params.mSizeOnly));
    if (!image || params.mSizeOnly)
        return image.release();

    std::vector<uint8_t> block;
    if (!ReadTrailerBlock(file.Get(), block))
        return image.release();
    try
    {
        Lark::DataReader reader;
        reader.OpenMemory(block.data(), int(block.size()), false);
        const bool hasAlpha = reader.ReadBool();
        const bool hasPalette = reader.ReadBool();
        reader.AlignToByte();
        if (hasAlpha)
        {
            const int32_t pngOffset = int32_t(reader.ReadLong());
            if (!ApplyTrailerAlpha(file.Get(), pngOffset, *image, params))
                return image.release();
        }
        if (hasPalette)
            ReadPaletteBlock(reader, *image);
    }
    catch (const Lark::OakException&)
    {
        return nullptr;
    }
    return image.release();
}

bool WriteJPEGImage(const std::string& path, Image* image)
{
    if (image == nullptr || !IsSaneImageSize(image->mWidth, image->mHeight) || image->GetBits() == nullptr)
        return false;
    JpegWriteJob job;
    std::memset(&job, 0, sizeof job);
    job.mBits = image->mBits;
    job.mWidth = image->mWidth;
    job.mHeight = image->mHeight;
    // Through a fresh file that replaces the name only when it is whole
    // (see WritePNGImage).
    Lark::ReplacingFile out;
    if (!out.Open(path, "wb"))
        return false;
    job.mFile = out.Get();
    job.mInfo.err = jpeg_std_error(&job.mError.mPub);
    job.mError.mPub.error_exit = ErrorExit;
    bool ok = RunJpegWrite(&job);
    if (job.mCreated)
        jpeg_destroy_compress(&job.mInfo);
    return ok && out.Commit();
}

}
