#pragma once

#include <string>

class PFILE;
struct jpeg_decompress_struct;

namespace Lark
{
class ImageLoadParams;
}

namespace ImageLib
{

class Image;

// Reads a JPEG through libjpeg into opaque 32-bit pixels (grey files give
// equal red, green and blue; CMYK files are converted to RGB), then looks
// for the trailer that the program's own tools append after the end-of-image
// marker: the last 14 bytes "morvjpeg", the int32 offset and the uint16
// size of an information block. The block can add an alpha channel from a
// PNG stored in the same file and turn the picture into a palettized one
// (ReadPaletteBlock). A missing trailer, an unreadable block or a failed
// alpha PNG leave the colour picture; a block too short for its own fields,
// like any libjpeg error, gives null.
Image* ReadJPEGImage(const std::string& path, const Lark::ImageLoadParams& params);
// Writes 32-bit pixels (a palettized image is expanded) as a baseline RGB
// JPEG of quality 80 to a plain file, written as WritePNGImage writes;
// false on failure.
bool WriteJPEGImage(const std::string& path, Image* image);
// Makes libjpeg read the open file through the file layer, 4096 bytes at a
// time. A file that ends early gets an end-of-image marker (with libjpeg's
// "Premature end of JPEG file" warning); an empty one is libjpeg's error
// "Empty input file".
void SetJPEGFileSource(jpeg_decompress_struct* info, PFILE* file);

}
