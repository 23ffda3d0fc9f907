#include "graphics/Rect.h"

#include <algorithm>

namespace Lark
{

Rect Rect::Intersection(const Rect& a, const Rect& b)
{
    // Sums in 64 bits so that huge rectangles (the "no clip" ones) cannot wrap.
    int64_t x = std::max(a.mX, b.mX);
    int64_t w = std::min(int64_t(a.mX) + a.mWidth, int64_t(b.mX) + b.mWidth) - x;
    if (w < 0)
        return Rect();
    int64_t y = std::max(a.mY, b.mY);
    int64_t h = std::min(int64_t(a.mY) + a.mHeight, int64_t(b.mY) + b.mHeight) - y;
    if (h < 0)
        return Rect();
    return Rect(int32_t(x), int32_t(y), int32_t(std::min<int64_t>(w, INT32_MAX)),
                int32_t(std::min<int64_t>(h, INT32_MAX)));
}

}
