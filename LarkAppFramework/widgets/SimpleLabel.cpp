/*
 * Draws one line of text with its own duplicate of a font, which it deletes. SetText replaces the
 * duplicate only when given a font, then sizes the label to the text. Draw paints at the ascent,
 * so the text's top meets the label's top.
 */
#include "widgets/SimpleLabel.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"

namespace Lark
{

SimpleLabel::SimpleLabel(Font* font, const LarkString& text)
{
    mAcceptsMouse = false;
    mClip = false;
    SetText(text, font);
}

SimpleLabel::~SimpleLabel()
{
    delete mFont;
}

void SimpleLabel::SetText(const LarkString& text, Font* font)
{
    if (font != nullptr)
    {
        delete mFont;
        mFont = font->Duplicate();
    }
    mText = text;
    if (mFont != nullptr)
        Resize(mX, mY, mFont->StringWidth(mText), mFont->GetHeight());
}

void SimpleLabel::Draw(Graphics* g)
{
    if (mFont == nullptr)
        return;
    g->SetFont(mFont);
    g->SetColor(mColor);
    g->DrawString(mText, 0, mFont->GetAscent());
}

}
