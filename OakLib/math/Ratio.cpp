/*
 * Reduces a fraction to lowest terms with Euclid's algorithm.
 */
#include "math/Ratio.h"

namespace Lark
{

void Ratio::Set(int32_t numerator, int32_t denominator)
{
    if (numerator == 0 && denominator == 0)
    {
        mNumerator = 0;
        mDenominator = 1;
        return;
    }
    // In 64 bits: INT32_MIN % -1 and INT32_MIN / -1 overflow in 32.
    int64_t x = numerator;
    int64_t y = denominator;
    // Example: (-4, 6) passes x through 6, -4, 2, so both divide by 2: -2/3.
    while (y != 0)
    {
        int64_t r = x % y;
        x = y;
        y = r;
    }
    mNumerator = int32_t(numerator / x);
    mDenominator = int32_t(denominator / x);
}

}
