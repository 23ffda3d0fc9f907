#pragma once
#include "text/LarkString.h"

#include <exception>

namespace Lark
{

// The one exception of the in-house library: bad data found by a parser,
// reader, the serialiser or a loader. Whoever loads a file or a network
// packet catches it, reports mMessage and skips the input.
class OakException : public std::exception
{
public:
    explicit OakException(const char* message);
    explicit OakException(const LarkString& message);

    // The message as 8-bit text (narrow messages as they are; a wide message
    // gives a fixed notice, read mMessage for its text).
    const char* what() const noexcept override;

    LarkString mMessage;
};

// Formats printf-style into an OakException's message and throws it. The
// message is never cut short, whatever its length.
[[noreturn]] void ThrowOakException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

}
