#include "widgets/Widget.h"

namespace Lark
{

Widget::~Widget() = default;

void Widget::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
}

}
