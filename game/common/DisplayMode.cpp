/*
 * Holds the start-up art resolution and tests whether an angle lies off the multiples of 45
 * degrees.
 */
#include "common/DisplayMode.h"

#include <cmath>

namespace Lark
{

int gDisplayMode = 1;

bool IsAngleOffMultipleOf45(float radians)
{
    const double step = 3.14159265358979 / 4.0;
    double r = std::fmod(std::fabs(static_cast<double>(radians)), step);
    return r > 0.01 && step - r > 0.01;
}

}
