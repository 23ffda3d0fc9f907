#pragma once

#include "widgets/Widget.h"

#include "graphics/Color.h"
#include "text/LarkString.h"

namespace Lark
{

class Font;

// One line of text in a font and colour; it takes no mouse input.
class SimpleLabel : public Widget
{
public:
    Font* mFont = nullptr; // owned copy
    LarkString mText;
    Color mColor = Color::White;

    SimpleLabel(Font* font, const LarkString& text);
    ~SimpleLabel() override;

    // With a font, replaces the copy; the label takes the text's size.
    void SetText(const LarkString& text, Font* font);
    void Draw(Graphics* g) override;
};

}
