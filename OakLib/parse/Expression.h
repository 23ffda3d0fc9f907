#pragma once

#include "parse/BasicExpression.h"

namespace Lark
{

// A formula over floats (see BasicExpression for the grammar). Numbers are
// read as C's "%f" reads them (0 when nothing converts; past the float range,
// infinity). The number editors and the mission formulas evaluate through it.
class Expression : public BasicExpression<float>
{
public:
    using BasicExpression<float>::BasicExpression;
};

}
