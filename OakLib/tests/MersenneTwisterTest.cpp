/*
 * Tests MersenneTwister against std::mt19937, whose output it matches with the top bit cleared,
 * and checks seeding, bounded and float draws, the saved-state format and the global shortcuts.
 * Untemper and StateGivingFirstWord build a saved state by hand so that the first draw after
 * loading is a chosen value, which lets a test reach the largest float. The round-trip test saves
 * only right after seeding or after whole batches of 624 draws.
 */
#include "math/MersenneTwister.h"

#include <gtest/gtest.h>

#include <random>

using namespace Lark;

namespace
{

// Inverse of the output tempering, to build a state that yields a chosen draw.
uint32_t Untemper(uint32_t y)
{
    // Undoes the tempering steps in reverse order; one pass suffices for the 18-bit right shift
    // since 18 is at least half of 32.
    y ^= y >> 18;
    y ^= (y << 15) & 0xEFC60000u;
    uint32_t x = y;
    // Each pass recovers 7 more bits of the left-shift step, so five passes cover 35 ≥ 32 bits.
    for (int i = 0; i < 5; ++i)
        x = y ^ ((x << 7) & 0x9D2C5680u);
    y = x;
    x = y;
    // Likewise three passes of the 11-bit right shift cover 33 bits.
    for (int i = 0; i < 3; ++i)
        x = y ^ (x >> 11);
    return x;
}

// A saved state whose first draw (after the regeneration) tempers to `tempered`:
// with words 0 and 1 zero, the twist makes word 0 equal to word 397.
std::string StateGivingFirstWord(uint32_t tempered)
{
    // Every other byte of the 624-word state stays zero.
    std::string state(MersenneTwister::kStateBytes, '\0');
    uint32_t raw = Untemper(tempered);
    // Word 397 goes in little-endian at byte 397 · 4 = 1588, the layout checked by the saved-state
    // test.
    for (int b = 0; b < 4; ++b)
        state[397 * 4 + b] = static_cast<char>((raw >> (8 * b)) & 0xFF);
    return state;
}

}

TEST(MersenneTwister, KnownSequenceForSeed5489)
{
    MersenneTwister twister(5489);
    const int32_t expected[] = {1351727964, 581869302, 1742863086, 1438850937, 545404204};
    for (int32_t value : expected)
        EXPECT_EQ(twister.NextInt(), value);
}

TEST(MersenneTwister, MatchesReferenceWithTopBitCleared)
{
    // The seeds include one with only the top bit set and one with all bits set, so seeding must
    // use all 32 bits.
    const uint32_t seeds[] = {1, 42, 4357, 5489, 19650218, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t seed : seeds)
    {
        MersenneTwister twister;
        twister.SetSeed(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 10000; ++i)
        {
            // NextInt is the reference output with bit 31 cleared, so it is never negative.
            uint32_t want = static_cast<uint32_t>(reference()) & 0x7FFFFFFFu;
            ASSERT_EQ(static_cast<uint32_t>(twister.NextInt()), want) << "seed " << seed << " draw " << i;
        }
    }
}

TEST(MersenneTwister, SeedZeroAndDefaultMeanSeed4357)
{
    // Seed 0 and the default constructor both behave as seed 4357.
    MersenneTwister zero(0), seeded(4357), fresh;
    std::mt19937 reference(4357);
    for (int i = 0; i < 1000; ++i)
    {
        int32_t want = static_cast<int32_t>(reference() & 0x7FFFFFFFu);
        ASSERT_EQ(zero.NextInt(), want);
        ASSERT_EQ(seeded.NextInt(), want);
        ASSERT_EQ(fresh.NextInt(), want);
    }
}

TEST(MersenneTwister, ReseedingRestartsTheSequence)
{
    MersenneTwister twister(77);
    int32_t first = twister.NextInt();
    // 700 more draws run past the 624-word batch, so reseeding must also reset the position within
    // the batch.
    for (int i = 0; i < 700; ++i)
        twister.NextInt();
    twister.SetSeed(77);
    EXPECT_EQ(twister.NextInt(), first);
}

TEST(MersenneTwister, NextIntBelowIsNextIntModuloN)
{
    // The bounds include 1, where every result is 0, and values above the largest NextInt, where
    // the modulo returns the draw unchanged.
    const uint32_t bounds[] = {1, 2, 3, 10, 1000, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t n : bounds)
    {
        MersenneTwister twister(123), copy(123);
        for (int i = 0; i < 200; ++i)
        {
            uint32_t value = twister.NextIntBelow(n);
            EXPECT_LT(value, n);
            EXPECT_EQ(value, static_cast<uint32_t>(copy.NextInt()) % n);
        }
    }
}

TEST(MersenneTwister, NextIntBelowZeroIsAMistake)
{
    // Debug builds assert with that message; release builds return 0.
    MersenneTwister twister;
#ifdef NDEBUG
    EXPECT_EQ(twister.NextIntBelow(0), 0u);
#else
    EXPECT_DEATH(twister.NextIntBelow(0), "n must not be 0");
#endif
}

TEST(MersenneTwister, NextFloatStaysWithinRange)
{
    MersenneTwister twister(9), copy(9);
    for (int i = 0; i < 2000; ++i)
    {
        float x = twister.NextFloat(2.5f);
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(x, 2.5f);
        // NextFloat scales NextInt by max / 2147483647, so a draw of 2147483647 gives exactly max.
        EXPECT_NEAR(x, 2.5 * copy.NextInt() / 2147483647.0, 1e-6);
    }
    EXPECT_EQ(twister.NextFloat(0.0f), 0.0f);
}

TEST(MersenneTwister, NextFloatReachesItsUpperEnd)
{
    std::string state = StateGivingFirstWord(0xFFFFFFFFu);
    // A tempered word with all bits set loses bit 31 in NextInt, giving kMaxInt.
    MersenneTwister probe = MersenneTwister::MersenneTwisterFromState(state);
    ASSERT_EQ(probe.NextInt(), MersenneTwister::kMaxInt);

    MersenneTwister twister = MersenneTwister::MersenneTwisterFromState(state);
    EXPECT_EQ(twister.NextFloat(1.0f), 1.0f);
}

TEST(MersenneTwister, SavedStateIsLittleEndianWords)
{
    MersenneTwister twister(0x04030201u);
    std::string bytes = twister.SaveState();
    // 624 words of four bytes make 2496 bytes, lowest byte of each word first.
    ASSERT_EQ(bytes.size(), 2496u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\x02\x03\x04", 4));
    // Word 1 = 1812433253 * (w0 ^ (w0 >> 30)) + 1.
    uint32_t w1 = 1812433253u * 0x04030201u + 1u;
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(static_cast<uint8_t>(bytes[4 + b]), (w1 >> (8 * b)) & 0xFF) << b;
}

TEST(MersenneTwister, StateRoundTripResumesAtBatchBoundary)
{
    // Right after seeding and after a whole batch of 624 draws the saved
    // words are exactly what the next draw regenerates from.
    const int drawsBeforeSave[] = {0, 624, 1248};
    for (int draws : drawsBeforeSave)
    {
        MersenneTwister original(2024);
        for (int i = 0; i < draws; ++i)
            original.NextInt();
        // Both loading paths, the factory and SetState over a used generator, must continue
        // exactly like the original.
        MersenneTwister restored = MersenneTwister::MersenneTwisterFromState(original.SaveState());
        MersenneTwister overwritten(99);
        overwritten.NextInt();
        overwritten.SetState(original.SaveState());
        for (int i = 0; i < 1500; ++i)
        {
            int32_t want = original.NextInt();
            ASSERT_EQ(restored.NextInt(), want) << draws << " " << i;
            ASSERT_EQ(overwritten.NextInt(), want) << draws << " " << i;
        }
    }
}

TEST(MersenneTwister, StateOfWrongLengthSeedsDefault)
{
    // Empty, short and one-byte-off lengths are all refused, and the generator falls back to the
    // default seed instead of using the bytes.
    const size_t lengths[] = {0, 4, 2495, 2497};
    for (size_t length : lengths)
    {
        MersenneTwister twister(31337);
        twister.NextInt();
        twister.SetState(std::string(length, '\x5A'));
        MersenneTwister fromState = MersenneTwister::MersenneTwisterFromState(std::string(length, '\x5A'));
        MersenneTwister reference;
        for (int i = 0; i < 700; ++i)
        {
            int32_t want = reference.NextInt();
            ASSERT_EQ(twister.NextInt(), want) << length;
            ASSERT_EQ(fromState.NextInt(), want) << length;
        }
    }
}

TEST(MersenneTwister, GlobalShortcutsDrawFromOneGenerator)
{
    // The shortcuts and GetGlobalRandom share one generator, so the second value after
    // SeedRandom(5489) comes from GetGlobalRandom.
    SeedRandom(5489);
    EXPECT_EQ(RandomInt(), 1351727964);
    EXPECT_EQ(GetGlobalRandom().NextInt(), 581869302);

    // SeedRandom(0) matches a default MersenneTwister, and interleaved int and float shortcuts
    // must keep step with the same calls on it.
    SeedRandom(0);
    MersenneTwister reference;
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(RandomIntBelow(6), reference.NextIntBelow(6));
        EXPECT_FLOAT_EQ(RandomFloatUpTo(3.0f), reference.NextFloat(3.0f));
    }
}
