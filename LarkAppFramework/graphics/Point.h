#pragma once

#include <cstdint>

namespace Lark
{

// An integer point; arrays of them are polygon vertices.
class Point
{
public:
    int32_t mX;
    int32_t mY;

    Point() : mX(0), mY(0) {}
    Point(int32_t x, int32_t y) : mX(x), mY(y) {}

    bool operator==(const Point& other) const { return mX == other.mX && mY == other.mY; }
    bool operator!=(const Point& other) const { return !(*this == other); }
};

}
