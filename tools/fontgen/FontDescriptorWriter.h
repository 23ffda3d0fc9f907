#pragma once

#include "graphics/Color.h"

#include <string>

namespace Lark
{

struct RenderedFont;

// The look of a generated bitmap font beyond its glyphs: the outline and
// drop shadow layers and the point size the descriptor declares.
struct GeneratedFontStyle
{
    int mPointSize = 16;
    Color mOutlineColor = Color(0, 0, 0, 255);
    bool mShadow = false;
    int mShadowX = 1;
    int mShadowY = 1;
    int mShadowAlpha = 128; // 0..255, times the text's alpha
    // The outline layer's name in the descriptor ("Outline"; a second,
    // wider outline goes by "Outline2"). Code colours it by this name.
    std::string mOutlineLayer = "Outline";
    // A drop shadow drawn only while the font carries this tag (empty:
    // none); the plain shadow, if any, gives way to it then.
    std::string mTagShadow;
    int mTagShadowX = 0;
    int mTagShadowY = 2;
    int mTagShadowAlpha = 200;
};

// Writes a rendered font as the data set keeps bitmap fonts: one PNG of
// white glyphs per layer ("<name>_main.png", "<name>_<outline layer>.png")
// and the descriptor "<name>.txt" that places them (layers Main, the
// outline, Shadow and TagShadow as rendered and asked for).
class FontDescriptorWriter
{
public:
    // The descriptor's text for glyph images named after name.
    static std::string DescriptorText(const RenderedFont& font, const GeneratedFontStyle& style,
                                      const std::string& name);
    // Writes the images and the descriptor into folder (which must exist);
    // false, with error set, when a file cannot be written.
    static bool Write(const RenderedFont& font, const GeneratedFontStyle& style, const std::string& folder,
                      const std::string& name, std::string& error);
    // A character as a quoted descriptor string.
    static std::string QuoteChar(uint32_t code);
};

}
