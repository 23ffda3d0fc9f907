/*
 * Computes MD5 digests, HMAC-MD5 on top of them, and a process-wide file key used by
 * HmacMd5BuiltInKey. Md5Update buffers bytes in ctx.block and feeds each complete 64-byte block to
 * Md5Transform. Md5Final appends 0x80, zero bytes and the bit length, then writes the state out
 * little-endian. A context must go through Init, any number of Updates, then Final, and must be
 * initialized again before reuse. The file key lives in gFileKey, which is read or replaced only
 * under gKeyMutex.
 */
#include "streams/MD5.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace Lark
{

namespace
{

// The program's own file key. Changing it invalidates every ".sig" file and
// every stored profile digest, so it only ever changes through the setting.
const uint8_t kBuiltInKey[64] = {
    0xD7, 0x09, 0xEF, 0x5A, 0x4F, 0x62, 0xE9, 0x15,
    0x27, 0x90, 0x6E, 0xA5, 0xFA, 0xF8, 0x8B, 0x28,
    0x80, 0x3F, 0x9B, 0x24, 0xA0, 0x34, 0x24, 0x2C,
    0xA3, 0x3A, 0x93, 0x83, 0x7F, 0xBA, 0xEF, 0x86,
    0xC1, 0x6B, 0xC0, 0xFE, 0xE0, 0xAC, 0x9E, 0x0F,
    0xC1, 0x1C, 0x82, 0x4F, 0x9D, 0xE5, 0xB4, 0xF2,
    0x40, 0x2D, 0x62, 0x99, 0xE7, 0x4B, 0xF1, 0x1B,
    0xF7, 0xEC, 0xC4, 0x5E, 0xDD, 0x16, 0x25, 0x3B,
};

// The current file key; the loading thread may check a signature while the
// main thread reads settings, so every access holds gKeyMutex.
std::mutex gKeyMutex;
// Starts as a copy of kBuiltInKey; SetHmacMd5Key replaces it whole by swapping.
std::vector<uint8_t> gFileKey(kBuiltInKey, kBuiltInKey + sizeof(kBuiltInKey));

// Every call site passes rotations from 4 to 23, so neither shift reaches 32.
inline uint32_t RotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Byte-wise loads give little-endian words regardless of host order, and they work on unaligned
// caller memory: bytes 01 02 03 04 give 0x04030201.
inline uint32_t LoadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void StoreLE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Per-step additive constants: floor(abs(sin(i + 1)) * 2^32).
const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// One step of a round: a = b + ((a + f(b, c, d) + x + t) <<< r). The four
// round functions in the forms that need the fewest operations.
#define LARK_MD5_STEP(f, a, b, c, d, x, t, r) \
    a += f(b, c, d) + (x) + (t);              \
    a = RotateLeft(a, r) + b

inline uint32_t RoundF(uint32_t b, uint32_t c, uint32_t d)
{
    return d ^ (b & (c ^ d)); // (b & c) | (~b & d)
}

inline uint32_t RoundG(uint32_t b, uint32_t c, uint32_t d)
{
    return c ^ (d & (b ^ c)); // (b & d) | (c & ~d)
}

inline uint32_t RoundH(uint32_t b, uint32_t c, uint32_t d)
{
    return b ^ c ^ d;
}

inline uint32_t RoundI(uint32_t b, uint32_t c, uint32_t d)
{
    // Round 4's function: c XOR (b OR NOT d).
    return c ^ (b | ~d);
}

// The block function of RFC 1321 over one 64-byte block, its 64 steps
// written out so that every message index, constant and rotation is fixed.
void Md5Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLE32(block + 4 * i);
    const uint32_t* k = kSine;

    // The steps work on copies, and the results are added back into state afterwards, so each
    // block's output depends on the state before it.
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // The register roles rotate by one each step (a, d, c, b), so no values need moving between
    // steps.
    LARK_MD5_STEP(RoundF, a, b, c, d, x[0], k[0], 7);
    LARK_MD5_STEP(RoundF, d, a, b, c, x[1], k[1], 12);
    LARK_MD5_STEP(RoundF, c, d, a, b, x[2], k[2], 17);
    LARK_MD5_STEP(RoundF, b, c, d, a, x[3], k[3], 22);
    LARK_MD5_STEP(RoundF, a, b, c, d, x[4], k[4], 7);
    LARK_MD5_STEP(RoundF, d, a, b, c, x[5], k[5], 12);
    LARK_MD5_STEP(RoundF, c, d, a, b, x[6], k[6], 17);
    LARK_MD5_STEP(RoundF, b, c, d, a, x[7], k[7], 22);
    LARK_MD5_STEP(RoundF, a, b, c, d, x[8], k[8], 7);
    LARK_MD5_STEP(RoundF, d, a, b, c, x[9], k[9], 12);
    LARK_MD5_STEP(RoundF, c, d, a, b, x[10], k[10], 17);
    LARK_MD5_STEP(RoundF, b, c, d, a, x[11], k[11], 22);
    LARK_MD5_STEP(RoundF, a, b, c, d, x[12], k[12], 7);
    LARK_MD5_STEP(RoundF, d, a, b, c, x[13], k[13], 12);
    LARK_MD5_STEP(RoundF, c, d, a, b, x[14], k[14], 17);
    LARK_MD5_STEP(RoundF, b, c, d, a, x[15], k[15], 22);

    // Round 2 reads message words at (1 + 5i) mod 16: 1, 6, 11, 0, and so on.
    LARK_MD5_STEP(RoundG, a, b, c, d, x[1], k[16], 5);
    LARK_MD5_STEP(RoundG, d, a, b, c, x[6], k[17], 9);
    LARK_MD5_STEP(RoundG, c, d, a, b, x[11], k[18], 14);
    LARK_MD5_STEP(RoundG, b, c, d, a, x[0], k[19], 20);
    LARK_MD5_STEP(RoundG, a, b, c, d, x[5], k[20], 5);
    LARK_MD5_STEP(RoundG, d, a, b, c, x[10], k[21], 9);
    LARK_MD5_STEP(RoundG, c, d, a, b, x[15], k[22], 14);
    LARK_MD5_STEP(RoundG, b, c, d, a, x[4], k[23], 20);
    LARK_MD5_STEP(RoundG, a, b, c, d, x[9], k[24], 5);
    LARK_MD5_STEP(RoundG, d, a, b, c, x[14], k[25], 9);
    LARK_MD5_STEP(RoundG, c, d, a, b, x[3], k[26], 14);
    LARK_MD5_STEP(RoundG, b, c, d, a, x[8], k[27], 20);
    LARK_MD5_STEP(RoundG, a, b, c, d, x[13], k[28], 5);
    LARK_MD5_STEP(RoundG, d, a, b, c, x[2], k[29], 9);
    LARK_MD5_STEP(RoundG, c, d, a, b, x[7], k[30], 14);
    LARK_MD5_STEP(RoundG, b, c, d, a, x[12], k[31], 20);

    // Round 3 reads message words at (5 + 3i) mod 16: 5, 8, 11, 14, 1, and so on.
    LARK_MD5_STEP(RoundH, a, b, c, d, x[5], k[32], 4);
    LARK_MD5_STEP(RoundH, d, a, b, c, x[8], k[33], 11);
    LARK_MD5_STEP(RoundH, c, d, a, b, x[11], k[34], 16);
    LARK_MD5_STEP(RoundH, b, c, d, a, x[14], k[35], 23);
    LARK_MD5_STEP(RoundH, a, b, c, d, x[1], k[36], 4);
    LARK_MD5_STEP(RoundH, d, a, b, c, x[4], k[37], 11);
    LARK_MD5_STEP(RoundH, c, d, a, b, x[7], k[38], 16);
    LARK_MD5_STEP(RoundH, b, c, d, a, x[10], k[39], 23);
    LARK_MD5_STEP(RoundH, a, b, c, d, x[13], k[40], 4);
    LARK_MD5_STEP(RoundH, d, a, b, c, x[0], k[41], 11);
    LARK_MD5_STEP(RoundH, c, d, a, b, x[3], k[42], 16);
    LARK_MD5_STEP(RoundH, b, c, d, a, x[6], k[43], 23);
    LARK_MD5_STEP(RoundH, a, b, c, d, x[9], k[44], 4);
    LARK_MD5_STEP(RoundH, d, a, b, c, x[12], k[45], 11);
    LARK_MD5_STEP(RoundH, c, d, a, b, x[15], k[46], 16);
    LARK_MD5_STEP(RoundH, b, c, d, a, x[2], k[47], 23);

    // Round 4 reads message words at 7i mod 16: 0, 7, 14, 5, and so on.
    LARK_MD5_STEP(RoundI, a, b, c, d, x[0], k[48], 6);
    LARK_MD5_STEP(RoundI, d, a, b, c, x[7], k[49], 10);
    LARK_MD5_STEP(RoundI, c, d, a, b, x[14], k[50], 15);
    LARK_MD5_STEP(RoundI, b, c, d, a, x[5], k[51], 21);
    LARK_MD5_STEP(RoundI, a, b, c, d, x[12], k[52], 6);
    LARK_MD5_STEP(RoundI, d, a, b, c, x[3], k[53], 10);
    LARK_MD5_STEP(RoundI, c, d, a, b, x[10], k[54], 15);
    LARK_MD5_STEP(RoundI, b, c, d, a, x[1], k[55], 21);
    LARK_MD5_STEP(RoundI, a, b, c, d, x[8], k[56], 6);
    LARK_MD5_STEP(RoundI, d, a, b, c, x[15], k[57], 10);
    LARK_MD5_STEP(RoundI, c, d, a, b, x[6], k[58], 15);
    LARK_MD5_STEP(RoundI, b, c, d, a, x[13], k[59], 21);
    LARK_MD5_STEP(RoundI, a, b, c, d, x[4], k[60], 6);
    LARK_MD5_STEP(RoundI, d, a, b, c, x[11], k[61], 10);
    LARK_MD5_STEP(RoundI, c, d, a, b, x[2], k[62], 15);
    LARK_MD5_STEP(RoundI, b, c, d, a, x[9], k[63], 21);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#undef LARK_MD5_STEP

}

void Md5Init(Md5Context& ctx)
{
    // Zeroing the count and block lets a used context start a fresh message.
    ctx.count[0] = ctx.count[1] = 0;
    ctx.state[0] = 0x67452301;
    ctx.state[1] = 0xEFCDAB89;
    ctx.state[2] = 0x98BADCFE;
    ctx.state[3] = 0x10325476;
    std::memset(ctx.block, 0, sizeof(ctx.block));
}

void Md5Update(Md5Context& ctx, const void* data, size_t length)
{
    if (length == 0)
        return;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // Taken before the count is advanced: a count of 100 means 36 bytes are waiting in the block.
    size_t used = ctx.count[0] % kMd5BlockSize;

    // The count is carried as 64 bits across two words, so messages beyond 4 GiB carry into
    // count[1].
    uint64_t total = (uint64_t(ctx.count[1]) << 32 | ctx.count[0]) + length;
    ctx.count[0] = uint32_t(total);
    ctx.count[1] = uint32_t(total >> 32);

    if (used != 0)
    {
        size_t take = kMd5BlockSize - used;
        // Too few bytes to finish the block: they are appended and nothing is hashed yet.
        if (length < take)
        {
            std::memcpy(ctx.block + used, p, length);
            return;
        }
        std::memcpy(ctx.block + used, p, take);
        Md5Transform(ctx.state, ctx.block);
        p += take;
        length -= take;
    }
    // Whole blocks are digested straight from the caller's memory.
    for (; length >= kMd5BlockSize; p += kMd5BlockSize, length -= kMd5BlockSize)
        Md5Transform(ctx.state, p);
    // Fewer than 64 leftover bytes wait in ctx.block for the next Update or Final.
    if (length != 0)
        std::memcpy(ctx.block, p, length);
}

void Md5Final(Md5Context& ctx, uint8_t out[kMd5DigestSize])
{
    uint8_t lengthBits[8];
    // Captured before padding because Md5Update below advances count. Bits are bytes times 8: the
    // high word gets count[1] times 8 plus the top 3 bits of count[0].
    StoreLE32(lengthBits, ctx.count[0] << 3);
    StoreLE32(lengthBits + 4, (ctx.count[1] << 3) | (ctx.count[0] >> 29));

    static const uint8_t padding[kMd5BlockSize] = { 0x80 };
    size_t used = ctx.count[0] % kMd5BlockSize;
    // Brings the count to 56 mod 64. With used 10 that is 46 bytes; with used 60 it is 60 bytes,
    // spilling into a new block. The 8 length bytes then complete a block exactly, so the last
    // Update hashes it and nothing is left buffered.
    size_t padLength = used < 56 ? 56 - used : 120 - used;
    Md5Update(ctx, padding, padLength);
    Md5Update(ctx, lengthBits, sizeof(lengthBits));

    for (int i = 0; i < 4; ++i)
        StoreLE32(out + 4 * i, ctx.state[i]);
}

void Md5Buffer(const void* data, size_t length, uint8_t out[kMd5DigestSize])
{
    Md5Context ctx;
    Md5Init(ctx);
    Md5Update(ctx, data, length);
    Md5Final(ctx, out);
}

int Md5File(const char* path, uint8_t out[kMd5DigestSize])
{
    FILE* file = std::fopen(path, "rb");
    // Returns before out is touched.
    if (!file)
        return 1;
    Md5Context ctx;
    Md5Init(ctx);
    uint8_t piece[1024];
    size_t got;
    while ((got = std::fread(piece, 1, sizeof(piece), file)) > 0)
        Md5Update(ctx, piece, got);
    // ferror separates a read failure from end of file; either way the digest covers the bytes
    // read.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    Md5Final(ctx, out);
    // Md5Final does not clear the context, so the buffered file bytes are wiped here.
    std::memset(&ctx, 0, sizeof(ctx));
    return failed ? 2 : 0;
}

void HmacMd5Init(HmacMd5Context& ctx, const void* key, size_t keyLength)
{
    uint8_t hashedKey[kMd5DigestSize];
    // A key over 64 bytes is replaced by its 16-byte digest. Shorter keys act as zero-padded,
    // because the pads start as constant bytes and only the first keyLength bytes are XORed.
    if (keyLength > kMd5BlockSize)
    {
        Md5Buffer(key, keyLength, hashedKey);
        key = hashedKey;
        keyLength = sizeof(hashedKey);
    }
    std::memset(ctx.innerPad, 0x36, sizeof(ctx.innerPad));
    std::memset(ctx.outerPad, 0x5C, sizeof(ctx.outerPad));
    const uint8_t* k = static_cast<const uint8_t*>(key);
    for (size_t i = 0; i < keyLength; ++i)
    {
        ctx.innerPad[i] ^= k[i];
        ctx.outerPad[i] ^= k[i];
    }
    std::memset(hashedKey, 0, sizeof(hashedKey));
    Md5Init(ctx.md5);
    // The inner pad is hashed now, so Updates continue the inner hash directly. The outer pad is
    // kept for Final.
    Md5Update(ctx.md5, ctx.innerPad, sizeof(ctx.innerPad));
}

void HmacMd5Update(HmacMd5Context& ctx, const void* data, size_t length)
{
    Md5Update(ctx.md5, data, length);
}

void HmacMd5Final(HmacMd5Context& ctx, uint8_t out[kMd5DigestSize])
{
    uint8_t inner[kMd5DigestSize];
    // The output is MD5(outerPad followed by MD5(innerPad followed by data)), reusing the same MD5
    // context for the outer pass.
    Md5Final(ctx.md5, inner);
    Md5Init(ctx.md5);
    Md5Update(ctx.md5, ctx.outerPad, sizeof(ctx.outerPad));
    Md5Update(ctx.md5, inner, sizeof(inner));
    Md5Final(ctx.md5, out);
}

void HmacMd5(const void* key, size_t keyLength, const void* data, size_t length,
             uint8_t out[kMd5DigestSize])
{
    HmacMd5Context ctx;
    HmacMd5Init(ctx, key, keyLength);
    HmacMd5Update(ctx, data, length);
    HmacMd5Final(ctx, out);
    // The pads hold the key mixed with constants: do not leave them on the stack.
    std::memset(&ctx, 0, sizeof(ctx));
}

void HmacMd5BuiltInKey(const void* data, size_t length, uint8_t out[kMd5DigestSize])
{
    HmacMd5Context ctx;
    {
        // The lock covers only mixing the key into the pads. The data is hashed unlocked, so a
        // concurrent SetHmacMd5Key affects only later calls.
        std::lock_guard<std::mutex> lock(gKeyMutex);
        HmacMd5Init(ctx, gFileKey.data(), gFileKey.size());
    }
    HmacMd5Update(ctx, data, length);
    HmacMd5Final(ctx, out);
    std::memset(&ctx, 0, sizeof(ctx));
}

void SetHmacMd5Key(const void* key, size_t keyLength)
{
    const uint8_t* k = static_cast<const uint8_t*>(key);
    // The copy is built before locking. Because copy is declared before the lock, the old key it
    // receives by the swap is freed after the lock is released.
    std::vector<uint8_t> copy(k, k + keyLength);
    std::lock_guard<std::mutex> lock(gKeyMutex);
    gFileKey.swap(copy);
}

std::vector<uint8_t> GetHmacMd5Key()
{
    std::lock_guard<std::mutex> lock(gKeyMutex);
    // Returns a copy taken under the lock, never a reference to the shared key.
    return gFileKey;
}

void ResetHmacMd5Key()
{
    // Restores the built-in bytes through the same locked path as any setting.
    SetHmacMd5Key(kBuiltInKey, sizeof(kBuiltInKey));
}

}
