#pragma once

#include <string>

class PFILE;

namespace Lark
{
class ImageLoadParams;
}

namespace ImageLib
{

class Image;

// Reads a PNG through libpng from the current position of an open file
// (the JPEG reader uses this for the alpha picture stored inside a JPEG).
// Palette and grey files give a palettized image (grey: the 256-step grey
// ramp), every other kind 32-bit pixels. A size-only request answers the
// size with kFlagPalettized (palette, grey) and kFlagGrey (grey). Null on
// any failure; the file stays open.
Image* ReadPNGImage(PFILE* file, const Lark::ImageLoadParams& params);
// Opens the path through the file layer and reads it; null on failure.
Image* ReadPNGFile(const std::string& path, const Lark::ImageLoadParams& params);

// Writes the image as an 8-bit PNG: 32-bit pixels as RGBA, a palettized
// image as a palette PNG (with a tRNS when an entry is not opaque), or, with
// kFlagGrey, its indices as grey levels. The file is written through a
// fresh file that replaces the name once whole (ReplacingFile): nothing is
// written through a link at the name, and a folder or a pipe there is left
// as it is. False when the file cannot be created or libpng fails; whatever
// stood at the name then stays.
bool WritePNGImage(const std::string& path, Image* image);

}
