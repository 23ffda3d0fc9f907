#pragma once

#include "graphics/Color.h"
#include "graphics/fonts/ImageFont.h"

#include <cstddef>
#include <memory>
#include <string>

namespace Lark
{

class FontData;
struct RenderedFont;

// The look of a font rendered from an installed face: its family (found
// through fontconfig), pixel size, styles, and the optional outline and
// drop shadow layers with their colours.
struct FreeTypeFontStyle
{
    std::string mFamily;
    int mPixelSize = 16;
    bool mBold = false;
    bool mItalic = false;
    int mOutline = 0;                     // pixels; 0 for none
    Color mOutlineColor = Color(0, 0, 0, 255);
    bool mShadow = false;
    int mShadowX = 1;
    int mShadowY = 1;
    Color mShadowColor = Color(0, 0, 0, 255);
};

// A bitmap font over the rendered glyphs: layers "SHADOW" (base order -2,
// the face's glyphs moved by the shadow offset), "OUTLINE" (-1) and "MAIN"
// (0), each an image of white glyphs whose colour comes from the text
// colour (main) or from the layer's colour with the text's alpha. The
// caller owns the result.
FontData* MakeRenderedFontData(const RenderedFont& rendered, const FreeTypeFontStyle& style);
// Finds, renders (rendered glyphs are kept for later fonts of the same look)
// and builds the font (a FreeTypeFont); null when no face file is found or
// rendering fails.
ImageFont* MakeFreeTypeFont(const FreeTypeFontStyle& style);

// The bounds of the two caches of rendered glyphs, which keep the most
// recently used within them. Rendered faces (8-bit coverage, kept for fonts
// made later at the same size and styles): a few MB holds every font of the
// data set. Scaled looks (the 32-bit glyph images of fonts drawn under a
// scaling transform, each font's gone with it): a look larger than
// kMaxScaledLookBytes is drawn through the transform instead.
const size_t kRenderCacheBytes = size_t(8) << 20;
const size_t kRenderCacheLooks = 256;
const size_t kScaledLookCacheBytes = size_t(48) << 20;
const size_t kScaledLookCacheLooks = 256;
const size_t kMaxScaledLookBytes = size_t(16) << 20;

// What a cache of rendered glyphs holds: its looks, and their bytes.
struct GlyphCacheFigures
{
    size_t mLooks;
    size_t mBytes;
};
GlyphCacheFigures GetRenderCacheFigures();
GlyphCacheFigures GetScaledLookCacheFigures();

// A font rendered from an installed face. It measures in its own pixels as
// every ImageFont does; drawn under a transform that scales (a screen
// smaller than the picture), it draws glyphs rendered again at the scaled
// size, with outline and shadow scaled alike, so that small text keeps
// whole stems on the screen.
class FreeTypeFont : public ImageFont
{
public:
    // data (built from the face file at style's size) is counted as for
    // ImageFont(FontData*).
    FreeTypeFont(FontData* data, const FreeTypeFontStyle& style, const std::string& file, int faceIndex);
    // Shares the glyphs rendered for other scales.
    FreeTypeFont(const FreeTypeFont& other);
    Font* Duplicate() override;

protected:
    FontData* GlyphDataAtScale(float scale) override;

private:
    struct ScaledGlyphs;
    // Shared with the copies: the look to scale, and the key of the scaled
    // looks made for them.
    std::shared_ptr<ScaledGlyphs> mScaled;
};

}
