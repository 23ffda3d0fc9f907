/*
 * Lays out text in the block's rectangle line by line and draws each line through
 * Graphics::WriteString; measuring runs the same layout on a locally made Graphics given only the
 * font. Draw scans characters, summing kerned widths against the current line's rectangle
 * (narrowed by that line's indents through GetLineRect, which reads mCurrentLine). It breaks at
 * the last space, after a hyphen, at a line feed, or where the width runs out. Accepted colour
 * codes take no width. Each layout leaves its line count, widest line and total height in the
 * block's fields.
 */
#include "graphics/TextBlock.h"

#include "text/LarkString.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"

#include <algorithm>
#include <cassert>

namespace Lark
{

namespace
{

int IndentAt(const std::vector<int32_t>& indents, int line)
{
    return indents[std::min<size_t>(static_cast<size_t>(line), indents.size() - 1)];
}

}

void TextBlock::AddLineIndents(int indent, int count)
{
    for (int i = 0; i < count; ++i)
    {
        mLeftIndents.push_back(indent);
        mRightIndents.push_back(indent);
    }
}

Rect TextBlock::GetLineRect() const
{
    Rect r = mRect;
    if (!mLeftIndents.empty())
    {
        int indent = IndentAt(mLeftIndents, mCurrentLine);
        r.mX += indent;
        r.mWidth -= indent;
    }
    if (!mRightIndents.empty())
        r.mWidth -= IndentAt(mRightIndents, mCurrentLine);
    return r;
}

int TextBlock::Draw(Graphics* g, const LarkString& text)
{
    Font* font = g->GetFont();
    assert(font != nullptr && "TextBlock::Draw needs a font");
    if (font == nullptr)
        return 0;
    const Color saved = g->GetColor();
    uint32_t startWord = saved.ToInt();
    // An opaque colour is passed on with its alpha byte cleared: 0xFF336699 becomes 0x336699.
    if ((startWord >> 24) == 0xFF)
        startWord &= 0xFFFFFF;
    const int startColor = static_cast<int>(startWord);
    const int length = text.Length();
    // GetLineRect below reads mCurrentLine, so this reset must come first.
    mCurrentLine = 0;
    mLinesDrawn = 0;
    int widest = 0;
    int yOff = font->GetAscent();
    const int advance = mLineSpacing == -1 ? font->GetLineSpacing() : mLineSpacing;
    Rect r = GetLineRect();
    int lineStart = 0;
    uint32_t lastRead = 0;

    while (lineStart < length)
    {
        int i = lineStart;
        int used = 0;
        int breakAt = -1;
        bool atLineFeed = false;
        bool lineEnded = false;
        uint32_t previous = 0;
        int pairSkip = 0;
        while (i < length)
        {
            const uint32_t c = text.CharAt(i);
            lastRead = c;
            pairSkip = 0;
            if (c == '\n')
            {
                breakAt = i;
                atLineFeed = true;
                lineEnded = true;
                break;
            }
            if (c == ' ')
                breakAt = i;
            if (c == '^' || c == '}')
            {
                int pos = i;
                int color = 0;
                // An accepted code is skipped without width; scanning resumes after its last
                // character, pos.
                if (g->ParseColorCode(text, pos, length, 0, color))
                {
                    i = pos + 1;
                    continue;
                }
                // A doubled "^" or "}" is one character of text: measured
                // once, never split, as WriteString draws it.
                pairSkip = pos - i;
            }
            const int m = font->CharWidthKern(c, previous);
            // This character would overflow the line, so the line ends before it.
            if (used + m > r.mWidth)
            {
                lineEnded = true;
                break;
            }
            used += m;
            i += 1 + pairSkip;
            previous = c;
            // The break goes after the hyphen, so the hyphen stays on this line.
            if (c == '-')
                breakAt = i;
        }
        // The text ran out with no overflow and no line feed; the tail below draws the rest.
        if (!lineEnded)
            break;

        int end;
        int nextStart;
        int lineAdvance = advance;
        if (breakAt == -1)
        {
            // Nothing to break at: as many characters as fit, at least one.
            end = i > lineStart ? i : lineStart + 1 + pairSkip;
            nextStart = end;
        }
        else
        {
            end = breakAt;
            if (atLineFeed)
            {
                nextStart = breakAt + 1;
                if (end == lineStart && mEmptyLineHeight != -1)
                    lineAdvance = mEmptyLineHeight;
            }
            else
            {
                // The space at breakAt is left off this line, and the spaces after it are skipped
                // so the next line does not start with them.
                nextStart = breakAt;
                while (nextStart < length && text.CharAt(nextStart) == ' ')
                    ++nextStart;
            }
        }
        int width = g->WriteString(text, r.mX, r.mY + yOff, r.mWidth, mJustification, true, lineStart,
                                   end - lineStart, startColor);
        ++mLinesDrawn;
        widest = std::max(widest, width);
        yOff += lineAdvance;
        lineStart = nextStart;
        ++mCurrentLine;
        r = GetLineRect();
    }

    // The last unbroken line is passed with length -1; a negative width is not counted as a line.
    if (lineStart < length)
    {
        int width = g->WriteString(text, r.mX, r.mY + yOff, r.mWidth, mJustification, true, lineStart, -1,
                                   startColor);
        if (width >= 0)
        {
            ++mLinesDrawn;
            yOff += advance;
        }
        widest = std::max(widest, width);
    }
    else if (lastRead == '\n')
    {
        ++mLinesDrawn;
        yOff += advance;
    }

    g->SetColor(saved);
    mWidestLine = widest;
    // yOff began at the ascent and gained one advance per line. Taking one advance back and adding
    // the descent gives, for ascent 12, descent 4, advance 16 and two lines: 44 + 4 - 16 = 32.
    mTotalHeight = yOff + font->GetDescent() - advance;
    return mTotalHeight;
}

void TextBlock::MeasureWithFont(Font* font, const LarkString& text, int& widest, int& height)
{
    Graphics measure;
    measure.SetFont(font);
    height = Draw(&measure, text);
    widest = mWidestLine;
}

void TextBlock::Measure(Graphics* g, const LarkString& text, int& widest, int& height)
{
    MeasureWithFont(g->GetFont(), text, widest, height);
}

}
