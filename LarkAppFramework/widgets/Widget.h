#pragma once

#include <cstdint>

namespace Lark
{

// A rectangle of the screen in the widget tree: every screen, dialog and
// control is one. Position in its parent and size in logical pixels.
// Widgets are deleted through this virtual destructor, by the application's
// deferred deletion when they may still be on the call stack.
class Widget
{
public:
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;

    Widget() = default;
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    virtual void Resize(int32_t x, int32_t y, int32_t width, int32_t height);
};

}
