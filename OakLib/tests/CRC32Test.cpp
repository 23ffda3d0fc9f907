/*
 * Tests UpdateCRC32 against fixed vectors, against split updates and against a bit-by-bit
 * reference form; the checksum is chained by passing the previous result as the seed.
 */
#include "core/CRC32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace Lark;

TEST(CRC32, KnownVectors)
{
    const char* s = "123456789";
    EXPECT_EQ(UpdateCRC32(0, s, 9), 0x89A1897Fu);
    EXPECT_EQ(UpdateCRC32(0xFFFFFFFFu, s, 9), 0x0376E6E7u);
    const uint8_t one = 1;
    // One byte 1 with seed 0: in the bitwise form the bit reaches bit 31 after 7 shifts, and the
    // eighth step XORs in the generator, leaving 0x04C11DB7 itself.
    EXPECT_EQ(UpdateCRC32(0, &one, 1), 0x04C11DB7u);
    EXPECT_EQ(UpdateCRC32(1234, s, 0), 1234u);
}

TEST(CRC32, SplitUpdatesEqualOneCall)
{
    const char* s = "The quick brown fox jumps over the lazy dog";
    size_t n = std::strlen(s);
    uint32_t whole = UpdateCRC32(0xFFFFFFFFu, s, n);
    for (size_t cut = 0; cut <= n; ++cut)
        EXPECT_EQ(UpdateCRC32(UpdateCRC32(0xFFFFFFFFu, s, cut), s + cut, n - cut), whole) << cut;
}

namespace
{

// The generator applied one bit at a time, most significant bit first.
uint32_t BitwiseCRC32(uint32_t crc, const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        crc ^= uint32_t(bytes[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : (crc << 1);
    }
    return crc;
}

}

TEST(CRC32, EveryLengthAndStartMatchesTheBitwiseForm)
{
    std::mt19937 random(28);
    // Eight extra bytes let every start offset from 0 to 7 still reach 1000 bytes, so each
    // alignment of the input is covered.
    std::vector<uint8_t> bytes(1000 + 8);
    for (auto& b : bytes)
        b = uint8_t(random());
    for (size_t start = 0; start < 8; ++start)
    {
        for (size_t length = 0; length <= 1000; ++length)
        {
            const uint32_t seed = random();
            ASSERT_EQ(UpdateCRC32(seed, bytes.data() + start, length),
                      BitwiseCRC32(seed, bytes.data() + start, length))
                << "start " << start << ", length " << length;
        }
    }
}
