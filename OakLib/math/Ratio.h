#pragma once

#include <cstdint>

namespace Lark
{

// A fraction kept in lowest terms, such as a window's aspect ratio.
class Ratio
{
public:
    int32_t mNumerator = 1;
    int32_t mDenominator = 1;

    // 1/1.
    Ratio() = default;

    // Stores both divided by their greatest common divisor (Euclid's, so
    // signs follow the remainders: (-4, 6) gives -2/3). (0, b) gives 0/1 and
    // (a, 0) gives 1/0; (0, 0), which has no divisor, gives 0/1.
    void Set(int32_t numerator, int32_t denominator);
};

}
