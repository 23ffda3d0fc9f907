#pragma once
#include "text/LarkString.h"

#include <cstdint>
#include <string>

namespace Lark
{

// Uniform character access for code that works on both the standard 8-bit
// string and LarkString, so each algorithm is written once. Characters are
// unsigned values (0 .. 255 for a standard string).

inline size_t TextLength(const std::string& text) { return text.size(); }

inline uint32_t TextCharAt(const std::string& text, size_t i) { return static_cast<unsigned char>(text[i]); }

inline size_t TextLength(const LarkString& text) { return static_cast<size_t>(text.Length()); }

inline uint32_t TextCharAt(const LarkString& text, size_t i) { return text.CharAt(static_cast<int>(i)); }

}
