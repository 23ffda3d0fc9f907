/*
 * Appends 32-bit values, float bit patterns and 16-bit values to a Bytes buffer, lowest byte
 * first, so tests can spell out expected streams.
 */
#pragma once
#include "ByteTestHelpers.h"

#include <cstring>
#include <initializer_list>

// Little-endian pieces for building expected streams.
inline void PutLong(Bytes& b, int32_t v)
{
    // Each pass takes the next byte up, so 0x01020304 appends 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

inline void PutFloats(Bytes& b, std::initializer_list<float> values)
{
    for (float f : values)
    {
        uint32_t bits;
        // memcpy takes the float's exact bit pattern without converting its value.
        std::memcpy(&bits, &f, 4);
        PutLong(b, static_cast<int32_t>(bits));
    }
}

inline void PutShort(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
