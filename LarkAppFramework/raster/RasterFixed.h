#pragma once

#include <cstdint>

// Fixed-point helpers of the triangle walk. Positions, texel coordinates and
// vertex colours are 16.16; 32-bit results wrap like the 32-bit registers the
// walk was designed around (computed through unsigned types, so the
// wrapping is defined).
namespace Lark
{

inline int32_t Wrap32(int64_t value)
{
    return int32_t(uint32_t(uint64_t(value)));
}

// The 16.16 product of p and q, rounded toward minus infinity, cut to 32 bits.
inline int32_t FixMul(int32_t p, int32_t q)
{
    return Wrap32((int64_t(p) * int64_t(q)) >> 16);
}

// 2^48 / d rounded toward zero; d is never 0.
inline int64_t Recip48(int64_t d)
{
    return (int64_t(1) << 48) / d;
}

// Bits 32..63 of n x r taken modulo 2^64: for a 16.16 difference n over a
// distance d and r = Recip48(d), n / d in 16.16, a hair below the quotient.
inline int32_t RecipMul(int64_t n, int64_t r)
{
    const uint64_t product = uint64_t(n) * uint64_t(r);
    return int32_t(uint32_t(product >> 32));
}

// The same quotient without the cut to 32 bits, for the edges' x: an edge
// flatter than one row per 32768 columns keeps its true slope instead of
// wrapping.
inline int64_t RecipMulWide(int64_t n, int64_t r)
{
    return int64_t((__int128(n) * __int128(r)) >> 32);
}

// The 16.16 product of a wide slope and a 32-bit distance, not cut.
inline int64_t FixMulWide(int64_t p, int64_t q)
{
    return int64_t((__int128(p) * __int128(q)) >> 16);
}

// Ceiling of a 16.16 value as an integer.
inline int32_t FixCeil(int64_t x)
{
    return int32_t((x + 0xFFFF) >> 16);
}

}
