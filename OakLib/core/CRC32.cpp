#include "core/CRC32.h"

#include <array>

namespace Lark
{

namespace
{

std::array<uint32_t, 256> BuildCRC32Table()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t v = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            v = (v & 0x80000000u) ? (v << 1) ^ 0x04C11DB7u : (v << 1);
        table[i] = v;
    }
    return table;
}

}

uint32_t UpdateCRC32(uint32_t crc, const void* bytes, size_t count)
{
    // A function-local static is initialised once, thread-safely.
    static const std::array<uint32_t, 256> table = BuildCRC32Table();
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ p[i]) & 0xFF];
    return crc;
}

}
