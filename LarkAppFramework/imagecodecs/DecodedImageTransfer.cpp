#include "imagecodecs/DecodedImageTransfer.h"

#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/ImageLoader.h"
#include "imagecodecs/PNGCodec.h"

#include "graphics/ImageReloadRequest.h"
#include "graphics/MemoryImage.h"

#include <cstring>
#include <memory>

namespace ImageLib
{

namespace
{

// An owned buffer moves as it is (it was allocated with new[] of the full
// size); a borrowed one of count elements is copied into a zeroed buffer of
// size elements.
template <typename T> std::unique_ptr<T[]> TakeOrCopy(T* data, bool owned, int64_t count, int64_t size)
{
    if (owned)
        return std::unique_ptr<T[]>(data);
    std::unique_ptr<T[]> copy(new T[size]());
    std::memcpy(copy.get(), data, size_t(count) * sizeof(T));
    return copy;
}

}

bool MoveToDecodedImage(Image& image, Lark::DecodedImage& out)
{
    if (!image.HasPixels() || !IsSaneImageSize(image.mWidth, image.mHeight))
        return false;
    const int64_t count = image.GetPixelCount();
    if (image.mBits != nullptr)
    {
        // The 32-bit form keeps its spare word for the image's guard.
        out.mBits = TakeOrCopy(image.mBits, image.mOwnsBits, count, count + 1);
        out.mColorIndices.reset();
        out.mPalette.reset();
        image.DetachBits();
    }
    else
    {
        out.mColorIndices = TakeOrCopy(image.mColorIndices, image.mOwnsColorIndices, count, count);
        out.mPalette = TakeOrCopy(image.mPalette, image.mOwnsPalette, 256, 256);
        out.mBits.reset();
        image.DetachPalette();
    }
    out.mWidth = image.mWidth;
    out.mHeight = image.mHeight;
    out.mFilePath = image.mPath;
    out.mAlphaFilePath = image.mAlphaPath;
    out.mLogicalWidth = image.mLogicalWidth;
    out.mLogicalHeight = image.mLogicalHeight;
    return true;
}

bool LoadDecodedImage(Lark::ImageLoadParams& params, Lark::DecodedImage& out)
{
    std::unique_ptr<Image> image(GetImage(params));
    return image && MoveToDecodedImage(*image, out);
}

bool WriteMemoryImagePNG(Lark::MemoryImage& image, const std::string& path)
{
    uint32_t* bits = image.GetBits();
    if (bits == nullptr)
        return false;
    // The image keeps its pixels: the codec image only borrows them.
    std::unique_ptr<Image> view(Image::ImageFromBits(bits, image.GetPixelWidth(), image.GetPixelHeight(), false));
    return view != nullptr && WritePNGImage(path, view.get());
}

}
