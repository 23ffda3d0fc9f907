#pragma once

#include <string>

namespace Lark
{
class ImageLoadParams;
class MemoryImage;
struct DecodedImage;
}

namespace ImageLib
{

class Image;

// Hands a loaded picture to the form that MemoryImage::SetFromDecodedImage
// takes: the pixels (32-bit, or indices and palette) move over when the
// image owns them and are copied otherwise, leaving the image without them;
// the paths and the logical size go along. False, and out unchanged, when
// the image has no pixels.
bool MoveToDecodedImage(Image& image, Lark::DecodedImage& out);
// Loads through GetImage and hands the picture over; false when nothing
// was loaded (params.mError may say why an alpha picture was not used).
bool LoadDecodedImage(Lark::ImageLoadParams& params, Lark::DecodedImage& out);

// Writes the image's 32-bit pixels (at their real pixel size) as an RGBA
// PNG; false when it has no pixels or the file cannot be written.
bool WriteMemoryImagePNG(Lark::MemoryImage& image, const std::string& path);

}
