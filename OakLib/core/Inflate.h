#pragma once
#include <cstddef>
#include <cstdint>

namespace Lark
{

// Inflates one whole zlib stream (the two-byte header, deflate blocks and the
// big-endian Adler-32 of the output) from in[0, inLength) into exactly
// outLength bytes at out. It accepts and refuses what zlib's uncompress does
// with an output buffer of outLength bytes: true only for a complete, valid
// stream that holds exactly outLength bytes and whose check value matches;
// bytes after the check value are ignored. On false the contents of out are
// unspecified. Reads and writes stay inside both buffers whatever the input.
bool InflateZlib(const uint8_t* in, size_t inLength, uint8_t* out, size_t outLength);

// zlib's Adler-32: the start value is 1, and split updates chain.
uint32_t UpdateAdler32(uint32_t adler, const uint8_t* bytes, size_t length);

}
