#pragma once

#include "widgets/ButtonWidget.h"

#include <cstdint>

namespace Lark
{

// The arrow button at an end of a scroll bar: any ButtonWidget when it has
// images, else a bevelled grey square with a small black triangle.
class ScrollbuttonWidget : public ButtonWidget
{
public:
    bool mHorizontal = false; // set by the bar
    // 0: the direction follows the id (0 up or left, 1 down or right);
    // 1 up, 2 down, 3 left, 4 right.
    int32_t mArrowType;

    ScrollbuttonWidget(int32_t id, ButtonListener* listener, int32_t arrowType = 0);

    void Draw(Graphics* g) override;

private:
    void DrawArrow(Graphics* g, bool pressed);
};

}
