#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>

#if defined(__GNUC__)
#define LARK_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define LARK_PRINTF_FORMAT(fmtIndex, firstArg)
#endif

namespace Lark
{

class LarkString;

// Numbers to text and printf-style formatting.

LarkString IntToLarkString(int value);           // "%d"
LarkString UIntToLarkString(unsigned int value); // "%u"

// Digits grouped by three with ',' for scores and counts: 1234567 gives
// "1,234,567", -1234 gives "-1,234", 999 gives "999".
LarkString FormatGroupedInt(int64_t value);
std::string FormatGroupedIntStd(int64_t value);
// The character between the groups (',' until set).
void SetDigitGroupSeparator(char separator);

// printf-style formatting. The result is always the whole formatted text,
// however long; only a format the C library cannot carry out (an invalid
// conversion) gives "". The LarkString forms are narrow strings of the
// formatted bytes.
LarkString FormatLarkString(const char* format, ...) LARK_PRINTF_FORMAT(1, 2);
LarkString FormatLarkStringV(const char* format, va_list args) LARK_PRINTF_FORMAT(1, 0);
std::string FormatString(const char* format, ...) LARK_PRINTF_FORMAT(1, 2);
std::string FormatStringV(const char* format, va_list args) LARK_PRINTF_FORMAT(1, 0);

}
