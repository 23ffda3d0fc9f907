#pragma once

#include <cstdint>

namespace Lark
{

// An integer rectangle: (mX, mY) is the top-left pixel, and it covers mX to
// mX + mWidth - 1 and mY to mY + mHeight - 1. A width or height of 0 or less
// is empty; nothing normalises negative sizes.
class Rect
{
public:
    int32_t mX;
    int32_t mY;
    int32_t mWidth;
    int32_t mHeight;

    Rect() : mX(0), mY(0), mWidth(0), mHeight(0) {}
    Rect(int32_t x, int32_t y, int32_t width, int32_t height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

    // The overlap of a and b. Rectangles that only touch give a zero-size
    // rectangle at the touching coordinate; rectangles apart give (0, 0, 0, 0).
    static Rect Intersection(const Rect& a, const Rect& b);

    bool operator==(const Rect& other) const
    {
        return mX == other.mX && mY == other.mY && mWidth == other.mWidth && mHeight == other.mHeight;
    }
    bool operator!=(const Rect& other) const { return !(*this == other); }
};

}
