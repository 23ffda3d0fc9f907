#include "core/OakException.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace Lark
{

OakException::OakException(const char* message)
    : mMessage(message != nullptr ? message : "")
{
}

OakException::OakException(const LarkString& message)
    : mMessage(message)
{
}

const char* OakException::what() const noexcept
{
    if (mMessage.IsWide())
        return "OakException with a wide message";
    return mMessage.GetRawData();
}

namespace
{

// printf-style formatting into a narrow LarkString. The first attempt fits
// most messages; a longer text is formatted again into a buffer of its exact
// size, so nothing is cut off. A format error gives an empty text.
LarkString FormatMessage(const char* format, va_list args)
{
    if (format == nullptr)
        return LarkString();
    char small[160];
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0)
        return LarkString();
    if (static_cast<size_t>(needed) < sizeof small)
        return LarkString(small, needed, false);
    std::string big(static_cast<size_t>(needed) + 1, '\0');
    va_copy(copy, args);
    int written = std::vsnprintf(&big[0], big.size(), format, copy);
    va_end(copy);
    if (written < 0)
        return LarkString();
    return LarkString(big.data(), written < needed ? written : needed, false);
}

}

void ThrowOakException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LarkString message = FormatMessage(format, args);
    va_end(args);
    throw OakException(message);
}

}
