#include "core/KeyAndBitHelpers.h"

#include <cstring>

namespace Lark
{

int GetNumberKeyIndex(int character, int highestIndex)
{
    // strchr would match only the low byte of a larger value, and 0 would
    // find the table's terminator. Case plays no part: no letter is listed.
    if (character < 0 || character > 255 || character == 0)
        return 0;
    const int c = character;
    int index = 0;
    if (c >= '1' && c <= '9')
    {
        index = c - '0';
    }
    else if (c == '0')
    {
        index = 10;
    }
    else
    {
        static const char kShifted[] = "!@#$%^&*()";
        const char* p = std::strchr(kShifted, c);
        if (!p)
            return 0;
        index = 11 + int(p - kShifted);
    }
    return index > highestIndex ? 0 : index;
}

int PowerOfTwoExponent(int32_t value)
{
    uint32_t v = uint32_t(value);
    if (v <= 1 || (v & (v - 1)) != 0)
        return 0;
    int k = 0;
    while (v > 1)
    {
        v >>= 1;
        ++k;
    }
    return k;
}

}
