#pragma once

#include <algorithm>

namespace Lark
{

// A rectangle in doubles: fractional destinations of stretched and
// transformed drawing.
struct FRect
{
    double mX = 0;
    double mY = 0;
    double mWidth = 0;
    double mHeight = 0;

    FRect() = default;
    FRect(double x, double y, double width, double height) : mX(x), mY(y), mWidth(width), mHeight(height) {}
};

// The overlap of a and b; all zero when they do not overlap.
inline FRect IntersectFRect(const FRect& a, const FRect& b)
{
    const double left = std::max(a.mX, b.mX);
    const double top = std::max(a.mY, b.mY);
    const double right = std::min(a.mX + a.mWidth, b.mX + b.mWidth);
    const double bottom = std::min(a.mY + a.mHeight, b.mY + b.mHeight);
    if (right <= left || bottom <= top)
        return FRect();
    return FRect(left, top, right - left, bottom - top);
}

}
