#pragma once

#include <cstdint>

namespace Lark
{

class Color;
class Graphics;
class LarkString;
class Rect;

// The text face that the drawing context measures and draws with. Only what
// the context itself calls is declared here; the metrics, layers and the
// concrete fonts (bitmap and system fonts) build on it.
class Font
{
public:
    virtual ~Font() = default;

    // Width of the text in pixels; 0 in the base.
    virtual int StringWidth(const LarkString& text);
    // Draws the text with its baseline at y. x and y are in the context's
    // coordinates (its translation not yet added); colour is the context's
    // drawing colour and clip its clip rectangle. The font draws through the
    // context's image operations, which translate and clip. The base draws
    // nothing.
    virtual void DrawString(Graphics* g, int x, int y, const LarkString& text, const Color& color,
                            const Rect& clip);
    // A new independent copy, owned by the caller.
    virtual Font* Duplicate() = 0;
};

}
