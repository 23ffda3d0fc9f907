#pragma once
#include <utility>

namespace Lark
{

// A point of a 2-D path: x, then y, in screen units. The same pair as the
// point vectors of DataSync, so paths store their points directly.
using PathPoint = std::pair<float, float>;

// A 2-D path travelled by a parameter t from 0 (start) to 1 (end).
class Path2
{
public:
    virtual ~Path2();

    virtual PathPoint GetPoint(float t) const = 0;
    // A smoother reading where the path is made of samples; by default the
    // same as GetPoint.
    virtual PathPoint GetPointSmooth(float t) const;
};

}
