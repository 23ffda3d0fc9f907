#include "text/StringFormat.h"

#include "text/LarkString.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>
#include <vector>

namespace Lark
{

namespace
{

// Most formatted texts (messages, trace lines) fit here without touching the
// heap.
constexpr size_t kFirstBufferSize = 160;

// The game sets it from its string table; read by any thread.
std::atomic<char> gGroupSeparator{','};

}

std::string FormatStringV(const char* format, va_list args)
{
    assert(format != nullptr && "FormatStringV needs a format");
    if (format == nullptr)
        return std::string();
    char first[kFirstBufferSize];
    va_list attempt;
    va_copy(attempt, args);
    int needed = std::vsnprintf(first, sizeof(first), format, attempt);
    va_end(attempt);
    if (needed < 0)
        return std::string();
    size_t length = static_cast<size_t>(needed);
    if (length < sizeof(first))
        return std::string(first, length);

    // vsnprintf told the exact length: format once more into a buffer that
    // holds all of it, so nothing is ever cut.
    std::vector<char> buffer(length + 1);
    va_copy(attempt, args);
    int written = std::vsnprintf(buffer.data(), buffer.size(), format, attempt);
    va_end(attempt);
    if (written < 0)
        return std::string();
    // Both passes format the same arguments, so written equals length.
    return std::string(buffer.data(), std::min(static_cast<size_t>(written), length));
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatStringV(format, args);
    va_end(args);
    return result;
}

std::string FormatGroupedIntStd(int64_t value)
{
    if (value == 0)
        return "0";
    // The magnitude in unsigned arithmetic, so the most negative value works.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string reversed;
    int digits = 0;
    while (magnitude > 0)
    {
        if (digits > 0 && digits % 3 == 0)
            reversed += gGroupSeparator.load(std::memory_order_relaxed);
        reversed += static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    }
    if (value < 0)
        reversed += '-';
    return std::string(reversed.rbegin(), reversed.rend());
}

void SetDigitGroupSeparator(char separator)
{
    gGroupSeparator.store(separator, std::memory_order_relaxed);
}

LarkString FormatGroupedInt(int64_t value) { return LarkString(FormatGroupedIntStd(value)); }

LarkString IntToLarkString(int value) { return FormatLarkString("%d", value); }

LarkString UIntToLarkString(unsigned int value) { return FormatLarkString("%u", value); }

LarkString FormatLarkStringV(const char* format, va_list args) { return LarkString(FormatStringV(format, args)); }

LarkString FormatLarkString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LarkString result = FormatLarkStringV(format, args);
    va_end(args);
    return result;
}

}
