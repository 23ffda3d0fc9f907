#pragma once
#include <cstddef>
#include <cstdint>

namespace Lark
{

// Most-significant-bit-first CRC-32 with generator 0x04C11DB7: no reflection,
// no final inversion. The caller supplies the start value, and split updates
// chain: UpdateCRC32(UpdateCRC32(s, a), b) == UpdateCRC32(s, a + b).
// This is not zlib's reflected CRC.
uint32_t UpdateCRC32(uint32_t crc, const void* bytes, size_t count);

}
