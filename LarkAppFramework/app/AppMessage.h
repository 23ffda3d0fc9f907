#pragma once

#include "text/LarkString.h"

#include <cstdint>

namespace Lark
{

// An application message as it travels to HandleAppMessage and on to every
// widget. The message type travels beside it; the framework's own types are
// 1 pause request, 2 resume, 5 focus gained, 28 suspend entered, 29 suspend
// left. The game adds its own.
class AppMessage
{
public:
    int32_t value1 = 0;
    int32_t value2 = 0;
    void* data = nullptr; // message 22: the pop-up widget
    LarkString text;
    int32_t result = 0;   // set by whoever handles the message

    AppMessage() = default;
    AppMessage(int32_t v1, int32_t v2) : value1(v1), value2(v2) {}
    AppMessage(const LarkString& t, int32_t v1, int32_t v2) : value1(v1), value2(v2), text(t) {}
};

}
