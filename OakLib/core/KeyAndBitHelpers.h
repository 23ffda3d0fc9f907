#pragma once

#include <cstdint>

namespace Lark
{

// The number-row index of a typed character: '1'..'9' give 1..9, '0' gives
// 10, and the shifted symbols of the US number row ! @ # $ % ^ & * ( ) give
// 11..20. Any other character, or an index above highestIndex, gives 0.
int GetNumberKeyIndex(int character, int highestIndex);

// k when value is 2^k for k from 1 to 31 (the top bit alone counts as 2^31);
// 0 for any other value, 1 included.
int PowerOfTwoExponent(int32_t value);

}
