#pragma once
#include "core/OakException.h"

#include <functional>
#include <string>

// The message of the OakException that call throws, or "(no exception)".
inline std::string MessageOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const Lark::OakException& e)
    {
        return e.mMessage.ToStdString();
    }
    return "(no exception)";
}
