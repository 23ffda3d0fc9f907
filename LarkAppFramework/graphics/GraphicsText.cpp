// Text operations of the drawing context: colour codes, justified lines and
// word wrapping, on top of Font::DrawString.
#include "graphics/Graphics.h"

#include "text/AsciiChar.h"
#include "text/LarkString.h"
#include "graphics/Font.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <map>

namespace Lark
{

namespace
{

// Text may carry colour codes: a caret, then a colour name or 0x with six hex digits, ended by an
// opening brace, switches colour; a lone closing brace returns to the start colour; a doubled
// caret or closing brace is one literal character. Names live in one process-wide map compared
// without regard to case. WriteString measures a piece of text and, when drawing, draws it run by
// run between codes, changing colour through SetColor; WriteWordWrapped finds the line breaks and
// calls WriteString for each line, then restores the colour. The static measuring helpers run
// these on a fresh Graphics given only the source's font.
struct NoCaseLarkLess
{
    bool operator()(const LarkString& a, const LarkString& b) const { return a.CompareNoCase(b) < 0; }
};

// Filled once on the main thread at start-up, read afterwards.
std::map<LarkString, int, NoCaseLarkLess>& ColorNames()
{
    static std::map<LarkString, int, NoCaseLarkLess> names;
    return names;
}

// "0x" and six hex digits; false when it does not scan.
bool ScanHexColor(const LarkString& name, int& value)
{
    // Every character after the first two must be a hex digit, so sscanf cannot stop early on
    // trailing text; %x itself accepts the leading 0x.
    std::string text = name.ToStdString();
    for (size_t i = 2; i < text.size(); ++i)
    {
        if (AsciiHexValue(AsciiCode(text[i])) < 0)
            return false;
    }
    unsigned int scanned = 0;
    if (std::sscanf(text.c_str(), "%x", &scanned) != 1)
        return false;
    value = static_cast<int>(scanned);
    return true;
}

}

void Graphics::SetColorName(const LarkString& name, int value)
{
    ColorNames()[name] = value;
}

void Graphics::ClearColorNames()
{
    ColorNames().clear();
}

int Graphics::GetNamedColor(const LarkString& name, int defaultValue)
{
    auto found = ColorNames().find(name);
    return found == ColorNames().end() ? defaultValue : found->second;
}

bool Graphics::ParseColorCode(const LarkString& text, int& pos, int end, int startColor, int& color)
{
    if (!mColorCodesEnabled)
        return false;
    // A single closing brace resets to startColor and leaves pos on it. A doubled one leaves pos
    // on the second brace and reports plain text.
    if (text.CharAt(pos) == '}')
    {
        if (pos + 1 < end && text.CharAt(pos + 1) == '}')
        {
            ++pos;
            return false;
        }
        color = startColor;
        return true;
    }
    // A caret at the end, or a doubled caret (with pos then on the second), is plain text.
    if (pos + 1 >= end)
        return false;
    ++pos;
    if (text.CharAt(pos) == '^')
        return false;
    LarkString name;
    while (pos < end && text.CharAt(pos) != '{')
        name.AppendChar(text.CharAt(pos++));
    // A name never closed by an opening brace takes up the rest of the text and sets colour 0.
    if (pos >= end)
    {
        color = 0;
        return true;
    }
    // Exactly eight characters starting with 0x form a hex colour; a bad one, like an unknown
    // name, falls back to startColor.
    if (name.Length() == 8 && name.CharAt(0) == '0' && name.CharAt(1) == 'x')
    {
        if (!ScanHexColor(name, color))
            color = startColor;
    }
    else
    {
        color = GetNamedColor(name, startColor);
    }
    return true;
}

int Graphics::WriteString(const LarkString& text, int x, int y, int width, int justification, bool draw, int start,
                          int length, int startColor)
{
    assert(mFont != nullptr && "Graphics::WriteString needs a font");
    if (mFont == nullptr)
        return 0;
    // A startColor of -1 means the current draw colour.
    if (startColor == -1)
        startColor = static_cast<int>(mDrawColor.ToInt());
    // Centred (0) and right-aligned (1) text need the width first, from a measuring pass with
    // justification -1 that draws nothing. Width 200 and measured 120 move x by 40 when centred,
    // or by 80 when right-aligned.
    if (draw && (justification == 0 || justification == 1))
    {
        int measured = WriteString(text, x, y, width, -1, false, start, length, startColor);
        x += justification == 1 ? width - measured : (width - measured) / 2;
    }
    start = std::max(start, 0);
    const int textLength = text.Length();
    // The end is computed in 64 bits, so a large length cannot wrap past the end of the text.
    const int end = length < 0 ? textLength : int(std::min<int64_t>(int64_t(start) + length, textLength));
    int advance = 0;
    LarkString run;
    for (int i = start; i < end; ++i)
    {
        const uint32_t ch = text.CharAt(i);
        if (ch == '}' || ch == '^')
        {
            int pos = i;
            int color = 0;
            // On a code, the pending run is drawn, the colour changes to the code's low three
            // bytes (keeping the current alpha), and the run's width is added; i = pos and the
            // loop's increment then skip past the code.
            if (ParseColorCode(text, pos, end, startColor, color))
            {
                if (draw)
                {
                    DrawString(run, x + advance, y);
                    SetColor(Color((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF, mColor.mAlpha));
                }
                advance += mFont->StringWidth(run);
                run.Clear();
                i = pos;
                continue;
            }
            // A doubled "}" or "^" leaves pos on its second character: one
            // of the two is text.
            run.AppendChar(ch);
            i = pos;
            continue;
        }
        run.AppendChar(ch);
    }
    if (draw)
        DrawString(run, x + advance, y);
    // The total is the sum of the run widths, each run measured on its own.
    return advance + mFont->StringWidth(run);
}

int Graphics::DrawStringColored(const LarkString& text, int x, int y, int startColor)
{
    // WriteString leaves the last code's colour set, so the colour is restored here.
    const Color saved = mColor;
    int width = WriteString(text, x, y, -1, -1, true, 0, -1, startColor);
    SetColor(saved);
    return width;
}

int Graphics::GetColoredStringWidth(Graphics* g, const LarkString& text)
{
    Graphics measure;
    measure.SetFont(g->GetFont());
    // A startColor of -1 reads the fresh context's draw colour; nothing is drawn.
    return measure.WriteString(text, 0, 0, -1, -1, false, 0, -1, -1);
}

int Graphics::WriteWordWrapped(const Rect& r, const LarkString& text, int lineSpacing, int justification,
                               int* maxWidth, int maxChars, int* lastWidth)
{
    assert(mFont != nullptr && "Graphics::WriteWordWrapped needs a font");
    if (mFont == nullptr)
        return 0;
    Font* font = mFont;
    const Color saved = mColor;
    // A value at or above 0xFF000000 has its top byte cleared, so 0xFFFFFFFF cannot reach
    // WriteString as -1, which there means the current colour.
    uint32_t startWord = mColor.ToInt();
    if (startWord >= 0xFF000000u)
        startWord &= 0xFFFFFF;
    const int startColor = static_cast<int>(startWord);
    const int length = text.Length();
    if (maxChars < 0)
        maxChars = length;
    if (lineSpacing == -1)
        lineSpacing = font->GetLineSpacing();

    // yOff is the current line's baseline measured from r.mY; it starts one ascent, less its
    // padding, below the top.
    int yOff = font->GetAscent() - font->GetAscentPadding();
    // *lastWidth lets the first line continue after text already drawn on it.
    int xOffset = lastWidth != nullptr ? *lastWidth : 0;
    int widest = 0;
    int lineStart = 0;
    uint32_t lastRead = 0;
    bool stopped = false; // a negative width ends the text without a final line

    while (lineStart < length)
    {
        int breakAt = -1;
        int lineWidth = xOffset;
        uint32_t previous = 0;
        bool atLineFeed = false;
        bool lineEnded = false;
        int i = lineStart;
        int pairSkip = 0;
        while (i < length)
        {
            const uint32_t ch = text.CharAt(i);
            lastRead = ch;
            pairSkip = 0;
            // Codes take no width: a parsed code makes the loop jump past it.
            if (ch == '^' || ch == '}')
            {
                int pos = i;
                int color = 0;
                if (ParseColorCode(text, pos, length, 0, color))
                {
                    i = pos + 1;
                    continue;
                }
                // A doubled "^" or "}" is one character of text, measured
                // once and passed as a pair, as WriteString draws it.
                pairSkip = pos - i;
            }
            // A line feed or space marks a break at its own index; a hyphen marks one just after
            // itself, so the hyphen stays on its line.
            if (ch == '\n')
            {
                breakAt = i;
                atLineFeed = true;
            }
            else if (ch == ' ')
            {
                breakAt = i;
            }
            lineWidth += font->CharWidthKern(ch, previous);
            // The line ends at a line feed or when a character pushes the width past r.mWidth; if
            // the loop runs out instead, the rest is left for the final line below.
            if (atLineFeed || lineWidth > r.mWidth)
            {
                lineEnded = true;
                break;
            }
            i += 1 + pairSkip;
            previous = ch;
            if (ch == '-')
                breakAt = i;
        }
        if (!lineEnded)
            break; // the rest is the final line

        int nextStart;
        int count;
        int width;
        if (breakAt == -1)
        {
            // One word wider than the line: cut before the character that
            // overflowed, keeping at least one character so wrapping ends.
            breakAt = i > lineStart ? i : lineStart + 1 + pairSkip;
            // maxChars caps the characters drawn; once it is used up, nothing more is drawn.
            count = std::min(breakAt, maxChars) - lineStart;
            if (count <= 0)
                break;
            width = WriteString(text, r.mX + xOffset, r.mY + yOff, r.mWidth, justification, true, lineStart, count,
                                startColor);
            lineWidth = width;
            if (maxWidth != nullptr)
                *maxWidth = std::max(*maxWidth, width);
            if (lastWidth != nullptr)
                *lastWidth = width;
            nextStart = breakAt;
        }
        else
        {
            count = std::min(breakAt, maxChars) - lineStart;
            // Lines whose baseline falls outside the clip rows, allowing one line spacing of slack
            // below, are measured but not drawn, unless a transform is active.
            const int baseline = static_cast<int>(r.mY + yOff + mTransY);
            const bool visible = !mTransformStack.empty() ||
                                 (baseline >= mClipRect.mY && baseline < mClipRect.mY + mClipRect.mHeight + lineSpacing);
            width = WriteString(text, r.mX + xOffset, r.mY + yOff, r.mWidth, justification, visible, lineStart,
                                std::max(count, 0), startColor);
            lineWidth = width + xOffset;
            nextStart = breakAt;
            if (atLineFeed)
            {
                // The line feed is consumed; after a space break, all following spaces are skipped
                // so the next line does not start with them.
                nextStart = breakAt + 1;
            }
            else
            {
                while (nextStart < length && text.CharAt(nextStart) == ' ')
                    ++nextStart;
            }
        }
        if (width < 0)
        {
            stopped = true;
            break;
        }
        widest = std::max(widest, lineWidth);
        yOff += lineSpacing;
        xOffset = 0;
        lineStart = nextStart;
    }

    // What remains after the last break is drawn as the final line, up to maxChars.
    if (!stopped && lineStart < length && maxChars > lineStart)
    {
        const int count = std::min(length, maxChars) - lineStart;
        const int width = WriteString(text, r.mX + xOffset, r.mY + yOff, r.mWidth, justification, true, lineStart,
                                      count, startColor);
        if (width >= 0)
        {
            widest = std::max(widest, width);
            if (maxWidth != nullptr)
                *maxWidth = std::max(*maxWidth, width);
            if (lastWidth != nullptr)
                *lastWidth = width;
            yOff += lineSpacing;
        }
    }
    else if (!stopped && lineStart >= length && lastRead == '\n')
    {
        // Text ending in a line feed adds one empty line, so a following call starts at x offset
        // 0.
        yOff += lineSpacing;
        if (lastWidth != nullptr)
            *lastWidth = 0;
    }

    SetColor(saved);
    if (maxWidth != nullptr)
        *maxWidth = widest;
    // yOff is one spacing past the last baseline; removing that spacing and adding the descent
    // gives the text's bottom relative to r.mY. For example, with ascent 12, padding 2, spacing
    // 16, descent 4 and two lines, yOff runs 10, 26, 42, and the result is 42 - 16 + 4 = 30.
    return yOff - lineSpacing + font->GetDescent();
}

int Graphics::DrawStringWordWrapped(const LarkString& text, int x, int y, int width, int lineSpacing,
                                    int justification, int* maxWidth)
{
    assert(mFont != nullptr && "Graphics::DrawStringWordWrapped needs a font");
    if (mFont == nullptr)
        return 0;
    // x is the right edge for right-aligned text and the centre for centred text; both are turned
    // here into the left edge.
    if (justification == 1)
        x -= width;
    else if (justification == 0)
        x -= width / 2;
    // The rectangle's top is set so that the first baseline lands on y.
    Rect r(x, y + mFont->GetAscentPadding() - mFont->GetAscent(), width, 0);
    return WriteWordWrapped(r, text, lineSpacing, justification, maxWidth, -1, nullptr);
}

int Graphics::GetWordWrappedHeight(Graphics* g, int width, const LarkString& text, int lineSpacing, int* maxWidth)
{
    Graphics measure;
    measure.SetFont(g->GetFont());
    return measure.WriteWordWrapped(Rect(0, 0, width, 0), text, lineSpacing, -1, maxWidth, -1, nullptr);
}

}
