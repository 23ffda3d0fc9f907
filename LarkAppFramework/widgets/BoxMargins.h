#pragma once

#include <cstdint>

namespace Lark
{

// Distances from the four edges of a rectangle inwards, in pixels; used as
// insets and margins.
struct BoxMargins
{
    int32_t mLeft = 0;
    int32_t mTop = 0;
    int32_t mRight = 0;
    int32_t mBottom = 0;

    BoxMargins() = default;
    BoxMargins(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : mLeft(left), mTop(top), mRight(right), mBottom(bottom)
    {
    }

    void Add(int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        mLeft += left;
        mTop += top;
        mRight += right;
        mBottom += bottom;
    }
    bool IsZero() const { return mLeft == 0 && mTop == 0 && mRight == 0 && mBottom == 0; }
};

}
