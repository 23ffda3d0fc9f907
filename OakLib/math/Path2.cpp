/*
 * Path2's destructor, and a smooth reading that is plain GetPoint.
 */
#include "math/Path2.h"

namespace Lark
{

Path2::~Path2() = default;

PathPoint Path2::GetPointSmooth(float t) const
{
    return GetPoint(t);
}

}
