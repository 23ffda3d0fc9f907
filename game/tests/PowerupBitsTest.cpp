/*
 * Checks that PowerupBitFromName maps each power-up name to its bit whatever its letter case, and
 * gives 0 for any name it does not match whole.
 */
#include "common/PowerupBits.h"

#include <gtest/gtest.h>

#include <string>

using namespace Lark;

TEST(PowerupBits, NamesGiveTheirBitsWholeAndInAnyCase)
{
    struct Case
    {
        std::string name;
        PowerupBits bit;
    };
    // The 7-byte name (Guide, a NUL, then x) gives 0, as do a prefix, a longer name, a leading
    // space and the empty name.
    const Case cases[] = {
        {"Guide", 0x1},
        {"guide", 0x1},
        {"GUIDE", 0x1},
        {"gUiDe", 0x1},
        {"Border", 0x400},
        {"StickyPaddle", 0x4},
        {"KatamariBall", 0x10},
        {"MultiBall", 0x40},
        {"BulletTime", 0x2},
        {"LaserBall", 0x20},
        {"GrowPaddle", 0x200},
        {"DoOver", 0x80},
        {"TractorBeam", 0x100},
        {"ExplosiveBall", 0x8},
        {"Boost", 0x800},
        {"BonusBall", 0x1000},
        {"choosetwo", 0x1000000},
        {"CHOOSETWO", 0x1000000},
        {"Shuffle", 0x2000000},
        {"Laser", 0},
        {"LaserBalls", 0},
        {" Guide", 0},
        {"", 0},
        {std::string("Guide\0x", 7), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PowerupBitFromName(c.name), c.bit) << '"' << c.name << '"';
}
