#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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

// The length of the sequence a lead byte starts (1 to 5), for readers that
// take bytes one at a time; 0 when it cannot start one (a continuation byte
// or 0xFC-0xFF).
int UTF8SequenceLength(uint8_t lead);

// Appends a code value as UTF-16: one character up to 0xFFFF, a surrogate
// pair up to 0x10FFFF, and U+FFFD (the replacement character) above that,
// since a 16-bit string cannot hold it. Returns the characters appended.
int AppendCodePoint(LarkString& text, uint32_t code);

// Appends the UTF-8 form of one code value (up to 4 bytes).
void AppendUTF8(std::string& out, uint32_t code);

// The UTF-8 form of a 16-bit string: a surrogate pair becomes one 4-byte
// sequence; every other character is encoded on its own, lone surrogates
// and 0xFFFE/0xFFFF included, unless replaceUnstorable turns those into
// U+FFFD.
std::string EncodeUTF8(const LarkString& text, bool replaceUnstorable);

// The UTF-8 form of a 16-bit string in which DecodeUTF8Char finds every
// character again: surrogate pairs become one 4-byte sequence, and what
// UTF-8 cannot carry (lone surrogates, 0xFFFE, 0xFFFF) becomes U+FFFD.
std::string ToStorableUTF8(const LarkString& text);

// Decodes UTF-8 bytes into text until an invalid sequence, the end of the
// bytes or maxChars 16-bit characters (a surrogate pair counts two), dropping
// a byte-order mark at the start when asked. Returns the bytes consumed.
size_t DecodeUTF8Into(LarkString& text, const uint8_t* bytes, size_t count, int maxChars,
                      bool dropByteOrderMark);

}
