#pragma once

#include "parse/BasicExpression.h"

#include <cstdint>

namespace Lark
{

// The same formulas as Expression over 32-bit integers. A number's sign and
// leading run of decimal digits give its value (value x 10 + digit; anything
// from a '.' on counts for nothing, so "1.9" is 1 and ".5" is 0). Division
// truncates toward 0 ("-7/2" is -3). A number or a result outside the 32-bit
// range fails with "Integer overflow" instead of wrapping.
class IntExpression : public BasicExpression<int32_t>
{
public:
    using BasicExpression<int32_t>::BasicExpression;
};

}
