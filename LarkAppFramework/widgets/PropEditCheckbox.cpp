/*
 * The checkbox maps its state to the strings "y" and "n", applies on every click, and draws itself
 * as flat filled rectangles.
 */
#include "widgets/PropEditCheckbox.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "widgets/PropEdit.h"
#include "widgets/PropEditBag.h"

namespace Lark
{

namespace
{
enum { COLOR_OUTLINE = 0, COLOR_INSIDE = 1, COLOR_MARK = 2 };
}

PropEditCheckbox::PropEditCheckbox(PropEditBag* bag) : Checkbox(nullptr, nullptr, 0, nullptr), mBag(bag)
{
    mListener = this;
    SetColor(COLOR_OUTLINE, Color(255, 255, 255, 255));
    SetColor(COLOR_INSIDE, Color(0, 0, 0, 255));
    SetColor(COLOR_MARK, Color(0, 255, 0, 255));
}

LarkString PropEditCheckbox::GetValueText()
{
    return mChecked ? "y" : "n";
}

void PropEditCheckbox::SetValueText(const LarkString& text)
{
    // Any text other than exactly "y" unchecks the box.
    SetChecked(text.EqualsCString("y"), false);
}

void PropEditCheckbox::CheckboxChecked(int, bool)
{
    mBag->Apply();
}

void PropEditCheckbox::Draw(Graphics* g)
{
    // A 1-pixel outline is the outer fill with the inner fill drawn 1 pixel in from each edge.
    g->SetColor(GetColor(COLOR_OUTLINE));
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetColor(GetColor(COLOR_INSIDE));
    g->FillRect(1, 1, mWidth - 2, mHeight - 2);
    if (mChecked)
    {
        g->SetColor(GetColor(COLOR_MARK));
        // The mark is inset 4 pixels on each side; in a 22-pixel cell it is a 14 by 14 square.
        g->FillRect(4, 4, mWidth - 8, mHeight - 8);
    }
    if (mFocused)
        DrawPropEditFocus(g, mWidth, mHeight);
}

}
