#pragma once
#include <cstdint>

namespace Lark
{

// Character classification and case mapping for the ASCII range only. They
// take any character value, a 16-bit one of a wide string or a plain char
// that may be negative, and leave everything outside ASCII untouched. This
// is what the C library does in the "C" locale, without its undefined
// behaviour for values above 255 or below 0 and without depending on the
// locale the process happens to run in.

inline uint32_t AsciiCode(char c) { return static_cast<unsigned char>(c); }

inline bool IsAsciiSpace(uint32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool IsAsciiDigit(uint32_t c) { return c >= '0' && c <= '9'; }

inline bool IsAsciiUpper(uint32_t c) { return c >= 'A' && c <= 'Z'; }

inline bool IsAsciiLower(uint32_t c) { return c >= 'a' && c <= 'z'; }

inline bool IsAsciiAlpha(uint32_t c) { return IsAsciiUpper(c) || IsAsciiLower(c); }

inline uint32_t AsciiToLower(uint32_t c) { return IsAsciiUpper(c) ? c + ('a' - 'A') : c; }

inline uint32_t AsciiToUpper(uint32_t c) { return IsAsciiLower(c) ? c - ('a' - 'A') : c; }

inline char AsciiToLower(char c) { return static_cast<char>(AsciiToLower(AsciiCode(c))); }

inline char AsciiToUpper(char c) { return static_cast<char>(AsciiToUpper(AsciiCode(c))); }

inline bool IsAsciiSpace(char c) { return IsAsciiSpace(AsciiCode(c)); }

inline bool IsAsciiDigit(char c) { return IsAsciiDigit(AsciiCode(c)); }

// The value of a hexadecimal digit, or -1 when the character is not one.
inline int AsciiHexValue(uint32_t c)
{
    if (IsAsciiDigit(c))
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    return -1;
}

}
