/*
 * Draws the arrow buttons at the ends of a scroll bar. With a normal image the plain ButtonWidget
 * look is used; otherwise it draws a grey bevelled square and a four-line triangle whose direction
 * comes from the bar's orientation, the button's id or mArrowType.
 */
#include "widgets/ScrollbuttonWidget.h"

#include "graphics/Graphics.h"

namespace Lark
{

namespace
{
const Color kFace(212, 212, 212);
const Color kShadow(132, 132, 132);
const Color kLight(255, 255, 255);
const Color kDark(0, 0, 0);
}

ScrollbuttonWidget::ScrollbuttonWidget(int32_t id, ButtonListener* listener, int32_t arrowType)
    : ButtonWidget(id, listener), mArrowType(arrowType)
{
}

void ScrollbuttonWidget::Draw(Graphics* g)
{
    if (mNormalImage != nullptr)
    {
        ButtonWidget::Draw(g);
        return;
    }
    // The pressed look shows only while the pointer is still over an enabled button, so dragging
    // off the button shows it raised.
    bool pressed = mPressed && mHovered && !mDisabled;
    g->SetColor(kFace);
    g->FillRect(0, 0, mWidth, mHeight);
    if (pressed)
    {
        g->SetColor(kShadow);
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
    }
    else
    {
        g->SetColor(kLight);
        g->FillRect(1, 1, mWidth - 2, 1);
        g->FillRect(1, 1, 1, mHeight - 2);
        g->SetColor(kDark);
        g->FillRect(0, mHeight - 1, mWidth, 1);
        g->FillRect(mWidth - 1, 0, 1, mHeight);
        g->SetColor(kShadow);
        g->FillRect(1, mHeight - 2, mWidth - 2, 1);
        g->FillRect(mWidth - 2, 1, 1, mHeight - 2);
    }
    DrawArrow(g, pressed);
}

// Four one-pixel lines of lengths 1, 3, 5 and 7, the tip first; a pressed
// arrow sits one pixel right and down.
void ScrollbuttonWidget::DrawArrow(Graphics* g, bool pressed)
{
    const int32_t p = pressed ? 1 : 0;
    g->SetColor(mDisabled ? kShadow : kDark);
    // Horizontal bars and types 3 and 4 draw columns; all other cases draw rows.
    if (mHorizontal || mArrowType == 3 || mArrowType == 4)
    {
        bool left = mId == 0 || mArrowType == 3;
        for (int32_t j = 0; j < 4; ++j)
        {
            int32_t x = p + (mWidth - 4) / 2 + (left ? j : 3 - j);
            // Column j is 2j+1 pixels tall and centred on the middle. A left arrow has its tip,
            // column 0, at the left.
            g->FillRect(x, mHeight / 2 - j - (1 - p), 1, 2 * j + 1);
        }
        return;
    }
    bool up = mId == 0 || mArrowType == 1;
    for (int32_t i = 0; i < 4; ++i)
    {
        int32_t y = p + (mHeight - 4) / 2 + (up ? i : 3 - i);
        // Example: a 16-pixel square, not pressed: rows 6 to 9, with row 0 one pixel wide at x 7
        // and row 3 seven pixels wide at x 4.
        g->FillRect(mWidth / 2 - i - (1 - p), y, 2 * i + 1, 1);
    }
}

}
