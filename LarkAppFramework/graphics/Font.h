#pragma once

#include <cstdint>
#include <string>

namespace Lark
{

class Color;
class Graphics;
class LarkString;
class Rect;

// The text face that the drawing context and all text layout use: metrics,
// measurement with kerning, drawing a string through a Graphics, and the
// optional features of layered fonts (named layer colours, scale, spacing,
// shared textures). The layered bitmap font ImageFont and the platform font
// SysFont implement it. The base keeps the metrics both share and gives
// default bodies for everything but Duplicate.
//
// Characters are the 16-bit units of a LarkString (0..0xFFFF). All metrics
// and widths are in pixels.
class Font
{
public:
    int32_t mAscent = 0;            // from the top of a line to the baseline
    // Empty space at the top of the ascent: text layout puts the first
    // baseline mAscent - mAscentPadding below the top.
    int32_t mAscentPadding = 0;
    int32_t mHeight = 0;            // full line height
    int32_t mLineSpacingOffset = 0; // extra space between lines
    // While set, glyphs are placed at the fractional offsets below.
    bool mSubPixelPlacement = false;
    float mSubPixelX = 0.0f;
    float mSubPixelY = 0.0f;

    Font() = default;
    // Copies the seven metric and placement fields.
    Font(const Font& other) = default;
    Font& operator=(const Font&) = delete;
    virtual ~Font() = default;

    virtual int GetAscent();
    virtual int GetAscentPadding();
    // mHeight - mAscent.
    virtual int GetDescent();
    virtual int GetHeight();
    virtual int GetLineSpacingOffset();
    // mHeight + mLineSpacingOffset.
    virtual int GetLineSpacing();
    // Extra advance per character; 0 in the base.
    virtual int GetSpacing();
    // Width of the text; 0 in the base.
    virtual int StringWidth(const LarkString& text);
    // Sum of the kerned widths of length characters from start (length < 0:
    // to the end). A start before the text counts from its first character;
    // a start at or beyond its end gives 0. With kernWithPrevious the first
    // character kerns against the one before it.
    virtual int SubstringWidth(const LarkString& text, int start, int length, bool kernWithPrevious);
    // StringWidth of the one-character text.
    virtual int CharWidth(uint32_t c);
    // CharWidth (c); previous is ignored in the base.
    virtual int CharWidthKern(uint32_t c, uint32_t previous);
    // Draws the text with its baseline at y. x and y are in the context's
    // coordinates (its translation not yet added); colour is the context's
    // drawing colour and clip its clip rectangle. The font draws through the
    // context's image operations, which translate and clip. The base draws
    // nothing.
    virtual void DrawString(Graphics* g, int x, int y, const LarkString& text, const Color& color,
                            const Rect& clip);
    // Layered fonts: the colour added to (SetLayerColor, SetLayerColorInt with
    // 0xAARRGGBB) or multiplied with (SetLayerColorMult) the named layer.
    virtual void SetLayerColor(const std::string& layerName, const Color& color);
    virtual void SetLayerColorInt(const std::string& layerName, uint32_t color);
    virtual void SetLayerColorMult(const std::string& layerName, const Color& color);
    virtual void SetSharedTextureGroup(int group);
    virtual void SetScale(float scale);
    virtual void SetSpacing(int spacing);
    virtual void PrepareForDrawing(bool createTextures);
    virtual void ReleaseBuffers();
    // True when every character of the text can be drawn; always in the base.
    virtual bool HasGlyphsFor(const LarkString& text);
    // Replaces, in place, every character the font cannot draw.
    virtual void ReplaceMissingChars(LarkString& text, uint32_t replacement);
    // A copy of text passed through ReplaceMissingChars.
    virtual LarkString GetWithMissingCharsReplaced(const LarkString& text, uint32_t replacement);
    // A new independent copy, owned by the caller.
    virtual Font* Duplicate() = 0;
    virtual bool IsSameFont(Font* other);

    // Places glyphs at the fractional parts of x and y (truncated towards
    // zero, so negative for negative values).
    void SetSubPixelPlacement(float x, float y);
    void ClearSubPixelPlacement() { mSubPixelPlacement = false; }
};

}
