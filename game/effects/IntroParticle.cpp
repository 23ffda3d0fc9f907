/*
 * Types a multi-line text into the lower right of the screen, one character every 6 updates. At
 * each line end it pauses 120 updates with a blinking cursor, and after the last line it fades out
 * over 200 updates and ends. While the powerup or hint dialog is on top, the age is set to -1 and
 * all state is held. The constructor splits the text on newlines and places it so the widest line
 * ends at x 960 and the last line's bottom sits at y 742.
 */
#include "effects/IntroParticle.h"

#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "graphics/Color.h"
#include "graphics/DrawCoord.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "math/Interpolation.h"

#include <algorithm>

namespace Lark
{

namespace
{

constexpr int kTypeEvery = 6;       // updates per character
constexpr int kLineWait = 120;      // updates of the pause at a line end
constexpr int kFadeLength = 200;    // updates
constexpr int kPowerupDialogId = 34;
constexpr int kHintDialogId = 42;

}

IntroParticle::IntroParticle(const LarkString& text)
{
    int start = 0;
    while (true)
    {
        // A trailing newline leaves an empty last line.
        const int end = text.FindChar('\n', start);
        if (end < 0)
        {
            mLines.push_back(text.Substr(start));
            break;
        }
        mLines.push_back(text.Substr(start, end - start));
        start = end + 1;
    }
    mLife = 0;
    mFadeOut = kFadeLength;
    Font* font = FONT_ACME_MEDIUM;
    int widest = 0;
    int lineHeight = 0;
    if (font != nullptr)
    {
        for (const LarkString& line : mLines)
            widest = std::max(widest, font->StringWidth(line));
        lineHeight = font->GetHeight();
    }
    mX = static_cast<float>(960 - widest);
    mY = static_cast<float>(742 - lineHeight * static_cast<int>(mLines.size()));
}

int IntroParticle::LineEnd(int i) const
{
    // This counts characters up to the end of line i, newlines not counted: for two lines of 5,
    // LineEnd(0) is 5 and LineEnd(1) is 10.
    int end = 0;
    for (int k = 0; k <= i && k < static_cast<int>(mLines.size()); ++k)
        end += mLines[k].Length();
    return end;
}

void IntroParticle::TypeOne()
{
    const int total = LineEnd(static_cast<int>(mLines.size()) - 1);
    // Empty text, or text already fully typed, goes straight to the final pause, after which the
    // fade starts.
    if (mTyped >= total)
    {
        // Nothing (left) to type: the text is complete.
        mWait = 1;
        mLastLine = true;
        return;
    }
    ++mTyped;
    for (int i = 0; i < static_cast<int>(mLines.size()); ++i)
    {
        if (LineEnd(i) < mTyped)
            continue;
        if (LineEnd(i) == mTyped)
        {
            mWait = 1;
            mLastLine = mTyped == total;
        }
        return;
    }
}

bool IntroParticle::UpdateParticle()
{
    if (mAge < 0)
        return true;
    if (IsTopDialog(kPowerupDialogId) || IsTopDialog(kHintDialogId))
    {
        mAge = -1;
        return true;
    }
    if (mFade > 0)
        return ++mFade < kFadeLength;
    if (mWait > 0)
    {
        if (++mWait >= kLineWait)
        {
            mWait = 0;
            if (mLastLine)
                mFade = 1;
        }
        return true;
    }
    if (++mTypeCounter % kTypeEvery == 0)
        TypeOne();
    return true;
}

void IntroParticle::DrawLines(Graphics* g, int alpha)
{
    Font* font = g->GetFont();
    const int height = font->GetHeight();
    int y = DrawCoord(mY) + font->GetAscent();
    const int x = DrawCoord(mX);
    int left = mTyped;
    int cursorX = x;
    int cursorTop = DrawCoord(mY);
    for (const LarkString& line : mLines)
    {
        if (left < 0)
            break;
        // The variable left counts typed characters not yet drawn: with 7 typed of Hello and
        // World, it draws Hello, then Wo, and the cursor follows the last drawn character.
        const LarkString shown = left < line.Length() ? line.Substr(0, left) : line;
        g->SetColor(Color::ColorFromIntAlpha(0x000000, alpha));
        g->DrawString(shown, x + 1, y + 1);
        g->SetColor(Color::ColorFromIntAlpha(0x00FF00, alpha));
        g->DrawString(shown, x, y);
        cursorX = x + font->StringWidth(shown);
        cursorTop = y - font->GetAscent();
        left -= line.Length();
        if (left <= 0)
            break;
        y += height;
    }
    // During a pause the cursor is hidden in alternate blocks of 20 updates; once the fade starts
    // it is gone.
    const bool blinkOff = mWait > 0 && (mWait / 20) % 2 == 1;
    if (mFade == 0 && !blinkOff)
        g->FillRect(cursorX, cursorTop, 20, height);
}

void IntroParticle::DrawParticle(Graphics* g)
{
    Font* font = FONT_ACME_MEDIUM;
    // Nothing is drawn at age 0 or while held at a negative age.
    if (mAge <= 0 || font == nullptr)
        return;
    const int alpha = mFade > 0 ? InterpolateInt(mFade, 255, 0, kFadeLength) : 255;
    g->SetFont(font);
    DrawLines(g, alpha);
}

}
