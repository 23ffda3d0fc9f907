#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Lark
{

// MD5 message digest (RFC 1321) and HMAC-MD5 (RFC 2104). Every result is the
// 16 digest bytes in the standard order. The keyed digest tells whether a
// data file (a properties ".sig", a player profile) is ours and unchanged; it
// detects damage, it proves nothing about who wrote the file.

struct Md5Context
{
    uint32_t count[2];   // message bytes added so far, 64-bit, low word first
    uint32_t state[4];   // A, B, C, D
    uint8_t block[64];   // bytes of the current, incomplete block
};

struct HmacMd5Context
{
    Md5Context md5;
    uint8_t innerPad[64];
    uint8_t outerPad[64];
};

constexpr size_t kMd5DigestSize = 16;
constexpr size_t kMd5BlockSize = 64;

void Md5Init(Md5Context& ctx);
// Adds length bytes; a length of 0 changes nothing.
void Md5Update(Md5Context& ctx, const void* data, size_t length);
void Md5Final(Md5Context& ctx, uint8_t out[kMd5DigestSize]);
void Md5Buffer(const void* data, size_t length, uint8_t out[kMd5DigestSize]);

// Digest of a file read directly from the disk (not through the pack file).
// Returns 0 on success, 1 when the file cannot be opened (out is left
// untouched), 2 when reading failed part way (out holds the digest of the
// bytes that were read).
int Md5File(const char* path, uint8_t out[kMd5DigestSize]);

// Keys longer than one block are first replaced by their MD5, as RFC 2104 asks.
void HmacMd5Init(HmacMd5Context& ctx, const void* key, size_t keyLength);
void HmacMd5Update(HmacMd5Context& ctx, const void* data, size_t length);
void HmacMd5Final(HmacMd5Context& ctx, uint8_t out[kMd5DigestSize]);
void HmacMd5(const void* key, size_t keyLength, const void* data, size_t length,
             uint8_t out[kMd5DigestSize]);

// HMAC-MD5 with the program's file key: the built-in 64-byte value unless a
// setting replaced it through SetHmacMd5Key. The ".sig" files and the profile
// digests must be made with the same key that checks them.
void HmacMd5BuiltInKey(const void* data, size_t length, uint8_t out[kMd5DigestSize]);

// The file key as a setting. The key is a secret of sorts: never log it.
// Setting takes a copy; any length is accepted (keys over 64 bytes are hashed
// as RFC 2104 asks). Safe to call from any thread.
void SetHmacMd5Key(const void* key, size_t keyLength);
std::vector<uint8_t> GetHmacMd5Key();
// Back to the built-in 64-byte value.
void ResetHmacMd5Key();

}
