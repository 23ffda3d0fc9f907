/*
 * Table tests for the number-key index of a character up to a highest index, and for the exponent
 * of a 32-bit power of two.
 */
#include "core/KeyAndBitHelpers.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Lark;

TEST(KeyAndBitHelpers, NumberKeyIndex)
{
    struct Case
    {
        int ch, highest, index;
    };
    // Digits give their own value, and '0' gives 10 only when the highest allows it. '!', '@',
    // '#', '^' and ')' give 11, 12, 13, 16 and 20. Anything else, or any index above the highest,
    // gives 0.
    const Case cases[] = {
        {'1', 9, 1},  {'9', 9, 9},   {'0', 9, 0},   {'0', 10, 10}, {'!', 20, 11}, {'@', 20, 12},
        {'#', 20, 13}, {'^', 20, 16}, {')', 20, 20}, {')', 19, 0},  {'a', 20, 0},  {'A', 20, 0},
        {' ', 20, 0}, {0, 20, 0},    {-1, 20, 0},   {0xE9, 20, 0}, {0x263A, 20, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetNumberKeyIndex(c.ch, c.highest), c.index) << c.ch << " up to " << c.highest;
}

TEST(KeyAndBitHelpers, PowerOfTwoExponent)
{
    struct Case
    {
        int32_t value;
        int exponent;
    };
    const Case cases[] = {{2, 1}, {1024, 10}, {1 << 30, 30}, {INT32_MIN, 31}, {1, 0},  {0, 0},
                          {3, 0}, {1536, 0},  {-2, 0},       {-1024, 0},      {INT32_MAX, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PowerOfTwoExponent(c.value), c.exponent) << c.value;
}
