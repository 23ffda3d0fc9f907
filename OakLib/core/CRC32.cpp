#include "core/CRC32.h"

#include <array>

namespace Lark
{

namespace
{

// Slicing by sixteen: table k gives the remainder of a byte followed by k
// zero bytes, so sixteen bytes are folded in with sixteen independent
// look-ups (16 KB of tables).
using CRC32Tables = std::array<std::array<uint32_t, 256>, 16>;

CRC32Tables BuildCRC32Tables()
{
    CRC32Tables tables{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t v = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            v = (v & 0x80000000u) ? (v << 1) ^ 0x04C11DB7u : (v << 1);
        tables[0][i] = v;
    }
    for (size_t k = 1; k < tables.size(); ++k)
    {
        for (uint32_t i = 0; i < 256; ++i)
            tables[k][i] = (tables[k - 1][i] << 8) ^ tables[0][tables[k - 1][i] >> 24];
    }
    return tables;
}

// The bytes as a big-endian word, read a byte at a time so that any start
// address is fine.
uint32_t LoadBigEndian(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint32_t UpdateSixteenBytes(const CRC32Tables& t, uint32_t crc, const uint8_t* p)
{
    crc ^= LoadBigEndian(p);
    return t[15][crc >> 24] ^ t[14][(crc >> 16) & 0xFF] ^ t[13][(crc >> 8) & 0xFF] ^ t[12][crc & 0xFF] ^
           t[11][p[4]] ^ t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^
           t[4][p[11]] ^ t[3][p[12]] ^ t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]];
}

}

uint32_t UpdateCRC32(uint32_t crc, const void* bytes, size_t count)
{
    // A function-local static is initialised once, thread-safely.
    static const CRC32Tables tables = BuildCRC32Tables();
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (; count >= 16; count -= 16, p += 16)
        crc = UpdateSixteenBytes(tables, crc, p);
    for (; count > 0; --count, ++p)
        crc = (crc << 8) ^ tables[0][((crc >> 24) ^ *p) & 0xFF];
    return crc;
}

}
