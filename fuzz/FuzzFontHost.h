#pragma once

#include "graphics/fonts/FontHost.h"

#include <string>

namespace Lark
{

class FontData;

// The font targets' host: every layer image is the same small picture made
// in memory (no file is read), and errors are dropped, so that a font from
// fuzzed data has images and its metrics, scaling and drawing all run.
class FuzzFontHost : public FontHost
{
public:
    void ShowError(const LarkString& text) override;

    // Lays out and draws a text with a font over data (initialized or not)
    // at scales 1, 0.5 and 3, into a small picture.
    static void UseFont(FontData* data);
    // Writes the font as the cache file and reads the file back as a
    // stream (without images: a layer without one fails LoadCache by
    // design, and the font is then read from its descriptor). Traps when
    // what is read back differs from the font.
    static void ExpectCacheHoldsFont(FontData& font, const std::string& cache);

protected:
    MemoryImage* LoadImageFile(const std::string& path) override;
};

}
