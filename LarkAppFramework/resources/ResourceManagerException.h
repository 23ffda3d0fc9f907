#pragma once

#include "text/LarkString.h"

#include <exception>

namespace Lark
{

// Thrown by the resource getters. mMessage is the manager's error text when
// it was thrown; what() is not overridden, catchers read the member.
class ResourceManagerException : public std::exception
{
public:
    explicit ResourceManagerException(const LarkString& message) : mMessage(message) {}

    LarkString mMessage;
};

}
