#pragma once
#include <cstdint>

namespace Lark
{

class LarkString;

// Decodes one UTF-8 sequence at cursor, using at most `available` bytes.
// Returns the number of bytes used and moves the cursor past them, or returns
// 0 for an invalid sequence and leaves the cursor where it was.
// Invalid: no bytes; a continuation byte (0x80-0xBF) or 0xFC-0xFF as the
// lead; a missing or malformed (not 10xxxxxx) continuation byte; overlong
// forms (lead 0xC0/0xC1, 0xE0 then < 0xA0, 0xF0 then < 0x90, 0xF8 then
// < 0x88); the surrogates 0xD800-0xDFFF; 0xFFFE and 0xFFFF. Five-byte
// sequences (lead 0xF8-0xFB) are accepted.
// `out` receives the full code value, which may lie above 0xFFFF: store it in
// a LarkString with AppendCodePoint.
int DecodeUTF8Char(int available, const uint8_t*& cursor, uint32_t& out);

// Appends a code value as UTF-16: one character up to 0xFFFF, a surrogate
// pair up to 0x10FFFF, and U+FFFD (the replacement character) above that,
// since a 16-bit string cannot hold it. Returns the characters appended.
int AppendCodePoint(LarkString& text, uint32_t code);

}
