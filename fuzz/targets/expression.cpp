// A formula over a few variables.
#include "parse/Expression.h"
#include "text/LarkString.h"

#include <string>

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The text passes through c_str, so it stops at the first zero byte.
    Expression expression(LarkString(std::string(reinterpret_cast<const char*>(data), size).c_str()));
    expression.SetVariable("p", 0.5f);
    expression.SetVariable("level", 12.0f);
    // This value is near the float maximum, so arithmetic on "big" can overflow.
    expression.SetVariable("big", 3.0e38f);
    expression.Evaluate();
    return 0;
}
