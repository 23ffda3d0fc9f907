#pragma once

#include "graphics/Rect.h"

#include <cstdint>
#include <vector>

namespace Lark
{

class Font;
class Graphics;
class LarkString;

// Lays out a text in a rectangle line by line, breaking at spaces, after
// hyphens and at line feeds, with left and right indents that may differ per
// line (so text can flow around a picture), a justification, a line spacing
// and a separate height for empty lines. Lines are drawn through
// Graphics::WriteString, so colour codes work. The last layout's line count,
// widest line and total height size the boxes around it.
class TextBlock
{
public:
    int32_t mCurrentLine = 0;
    int32_t mEmptyLineHeight = -1;       // advance after an empty line; -1: the normal advance
    int32_t mJustification = -1;         // -1 left, 0 centred, 1 right
    std::vector<int32_t> mLeftIndents;   // entry n for line n; the last holds for later lines
    int32_t mLineSpacing = -1;           // -1: the font's line spacing
    Rect mRect;                          // the height is not used by the layout
    std::vector<int32_t> mRightIndents;
    int32_t mTotalHeight = 0;
    int32_t mLinesDrawn = 0;
    int32_t mWidestLine = 0;

    TextBlock() = default;
    explicit TextBlock(const Rect& rect) : mRect(rect) {}

    // Appends indent count times to both indent lists.
    void AddLineIndents(int indent, int count);
    // The rectangle of the current line, indents taken off.
    Rect GetLineRect() const;
    // Lays out and draws with g's font and colour; returns the total height.
    int Draw(Graphics* g, const LarkString& text);
    // The same layout without drawing; fills the results.
    void MeasureWithFont(Font* font, const LarkString& text, int& widest, int& height);
    void Measure(Graphics* g, const LarkString& text, int& widest, int& height);
};

}
