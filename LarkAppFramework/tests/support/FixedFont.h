#pragma once

#include "text/LarkString.h"
#include "graphics/Color.h"
#include "graphics/Font.h"

#include <string>
#include <vector>

namespace Lark
{

// A font of fixed metrics for layout tests: every character is 10 pixels
// wide except ' ' (5), '\n' (0) and 'i' (4); 'V' after 'A' kerns by -2.
// Ascent 10, ascent padding 2, height 14, line spacing offset 2. It draws
// nothing but records each DrawString call.
class FixedFont : public Font
{
public:
    struct Call
    {
        int mX;
        int mY;
        std::string mText;
        Color mColor;
    };
    std::vector<Call> mCalls;

    FixedFont()
    {
        mAscent = 10;
        mAscentPadding = 2;
        mHeight = 14;
        mLineSpacingOffset = 2;
    }

    int CharWidth(uint32_t c) override { return c == ' ' ? 5 : (c == '\n' ? 0 : (c == 'i' ? 4 : 10)); }
    int CharWidthKern(uint32_t c, uint32_t previous) override
    {
        return CharWidth(c) + (previous == 'A' && c == 'V' ? -2 : 0);
    }
    int StringWidth(const LarkString& text) override
    {
        int width = 0;
        uint32_t previous = 0;
        for (int i = 0; i < text.Length(); ++i)
        {
            width += CharWidthKern(text.CharAt(i), previous);
            previous = text.CharAt(i);
        }
        return width;
    }
    void DrawString(Graphics*, int x, int y, const LarkString& text, const Color& color, const Rect&) override
    {
        if (!text.IsEmpty())
            mCalls.push_back({x, y, text.ToStdString(), color});
    }
    Font* Duplicate() override { return new FixedFont(*this); }

    // The drawn texts joined by '|'.
    std::string Texts() const
    {
        std::string all;
        for (const Call& call : mCalls)
            all += (all.empty() ? "" : "|") + call.mText;
        return all;
    }
};

}
