#pragma once

#include <string>

namespace Lark
{
class ImageLoadParams;
}

namespace ImageLib
{

class Image;

// Reads an uncompressed Windows bitmap of 4, 8, 24 or 32 bits per pixel
// (4 and 8 palettized, 24 and 32 opaque 32-bit); a positive height stores
// the bottom row first, a negative one the top row first. Other depths, a
// size out of range or a short file give null. The request is not used.
Image* ReadBMPImage(const std::string& path, const Lark::ImageLoadParams& params);

}
