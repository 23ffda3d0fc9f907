#include "core/CRC32.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Lark;

TEST(CRC32, KnownVectors)
{
    const char* s = "123456789";
    EXPECT_EQ(UpdateCRC32(0, s, 9), 0x89A1897Fu);
    EXPECT_EQ(UpdateCRC32(0xFFFFFFFFu, s, 9), 0x0376E6E7u);
    const uint8_t one = 1;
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
