#include "imagecodecs/TGACodec.h"

#include "files/ReplacingFile.h"
#include "imagecodecs/CodecFile.h"
#include "imagecodecs/ImageLibImage.h"

#include <cstdio>
#include <memory>

namespace ImageLib
{

namespace
{

const uint8_t kTgaTrueColor = 2;
const uint8_t kTgaDepth = 32;
const uint8_t kTgaDescriptor = 0x28; // 8 alpha bits, top-left origin
const int kTgaHeaderSize = 18;

}

Image* ReadTGAImage(const std::string& path, const Lark::ImageLoadParams& /*params*/)
{
    CodecFile file(path);
    if (!file.IsOpen())
        return nullptr;
    uint8_t header[kTgaHeaderSize];
    if (!file.ReadBytes(header, kTgaHeaderSize))
        return nullptr;
    const int32_t width = header[12] | (header[13] << 8);
    const int32_t height = header[14] | (header[15] << 8);
    if (header[16] != kTgaDepth || header[17] != kTgaDescriptor || !IsSaneImageSize(width, height))
        return nullptr;
    // The pixels follow the header directly; a file too short for them is
    // refused before anything is allocated.
    const int64_t bytes = int64_t(width) * height * 4;
    if (file.GetRemaining() < bytes)
        return nullptr;
    std::unique_ptr<Image> image(new Image(width, height, false));
    if (!file.ReadBytes(image->mBits, long(bytes)))
        return nullptr;
    return image.release();
}

bool WriteTGAImage(const std::string& path, Image* image)
{
    if (image == nullptr || !IsSaneImageSize(image->mWidth, image->mHeight))
        return false;
    const uint32_t* bits = image->GetBits();
    if (bits == nullptr)
        return false;
    uint8_t header[kTgaHeaderSize] = {};
    header[2] = kTgaTrueColor;
    header[12] = uint8_t(image->mWidth);
    header[13] = uint8_t(image->mWidth >> 8);
    header[14] = uint8_t(image->mHeight);
    header[15] = uint8_t(image->mHeight >> 8);
    header[16] = kTgaDepth;
    header[17] = kTgaDescriptor;
    if (image->mWidth > 0xFFFF || image->mHeight > 0xFFFF)
        return false;
    // Through a fresh file that replaces the name only when it is whole
    // (see WritePNGImage).
    Lark::ReplacingFile out;
    if (!out.Open(path, "wb"))
        return false;
    const size_t count = size_t(image->GetPixelCount());
    bool ok = std::fwrite(header, 1, sizeof header, out.Get()) == sizeof header;
    // The words 0xAARRGGBB are stored little-endian: blue, green, red, alpha.
    ok = ok && std::fwrite(bits, 4, count, out.Get()) == count;
    return ok && out.Commit();
}

}
