#pragma once

#include "graphics/Color.h"
#include "graphics/Rect.h"
#include "graphics/fonts/FontHost.h"

#include <vector>

namespace Lark
{

class FontLayer;

// A glyph box in another font's image: where the alternate glyph is drawn
// relative to the glyph it replaces, and how large.
struct GlyphPlacement
{
    float mX = 0.0f;
    float mY = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
};

// One font layer as an ImageFont measures and draws it: the layer with the
// scale, spacing, colour overrides and image chosen for this font. Made by
// ImageFont::GenerateActiveLayers.
class ActiveFontLayer
{
public:
    // With pre-scaled images: one rectangle per record of the base layer in
    // the pre-scaled image.
    std::vector<Rect> mScaledCharImageRects;
    // With alternate font data: one box per record of the base layer.
    std::vector<GlyphPlacement> mAltPlacements;
    FontLayer* mBaseFontLayer = nullptr; // not owned
    FontLayer* mAltFontLayer = nullptr;  // not owned; null without alternate data
    // Alpha -1: no override, the base layer's colour applies.
    Color mColorMultOverride = Color(0, 0, 0, -1);
    Color mColorAddOverride = Color(0, 0, 0, -1);
    float mScale = 1.0f;
    int32_t mSpacing = 0;
    FontImageRef mImage;                 // the image the glyphs are drawn from
    Color mResolvedColor;                // filled by each drawing
    int32_t mResolvedDrawMode = 0;

    ActiveFontLayer() = default;
    // Shares the image; the resolved colour starts afresh.
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer& other);
    virtual ~ActiveFontLayer() = default;
};

}
