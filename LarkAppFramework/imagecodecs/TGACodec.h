#pragma once

#include <string>

namespace Lark
{
class ImageLoadParams;
}

namespace ImageLib
{

class Image;

// Uncompressed 32-bit TGA with 8 alpha bits and the top-left origin
// (descriptor 0x28), the only kind the program writes; any other pixel
// depth or descriptor, a size out of range or a short file gives null. The
// request is not used.
Image* ReadTGAImage(const std::string& path, const Lark::ImageLoadParams& params);
// Writes that layout (expanding a palettized image first) to a plain file,
// as WritePNGImage writes; false when the file cannot be written.
bool WriteTGAImage(const std::string& path, Image* image);

}
