#pragma once

#include <string>

namespace Lark
{
class ImageLoadParams;
}

namespace ImageLib
{

class Image;

// Reads the first picture of a GIF87a or GIF89a file into a palettized
// image: the transparent colour of a graphic control extension becomes
// entry 0x00000000, and an alpha plane after the file's trailer (the marker
// "!gifalpha_morvi_version1!" followed by one alpha byte per colour-table
// entry, as the last bytes of the file) gives every entry its alpha. A
// size-only request answers the logical screen size with kFlagPalettized.
// Damaged picture data ends decoding early and keeps what was decoded (the
// rest stays index 0); a bad header, a minimum code size outside 1..11, or a
// file without a picture give null.
Image* ReadGIFImage(const std::string& path, const Lark::ImageLoadParams& params);

}
