#include "math/Interpolation.h"

#include <cmath>
#include <cstdint>

namespace Lark
{

namespace
{

// Products of a 33-bit value difference and a time, or a time squared, need
// more than 64 bits; the result always fits an int again.
using Wide = __int128;

// (va (tb - ta) + (t - ta)(vb - va)) / (tb - ta); callers ensure ta <= t < tb.
int LerpSegmentInt(int t, int va, int vb, int ta, int tb)
{
    Wide span = Wide(tb) - ta;
    return int(((Wide(vb) - va) * (Wide(t) - ta) + Wide(va) * span) / span);
}

float LerpSegmentFloat(float t, float va, float vb, float ta, float tb)
{
    float span = tb - ta;
    return (va * span + (t - ta) * (vb - va)) / span;
}

// The integer-time float form: the time differences are taken in integers.
float LerpSegmentFloatIntTime(int t, float va, float vb, int ta, int tb)
{
    float span = float(int64_t(tb) - ta);
    return (va * span + float(int64_t(t) - ta) * (vb - va)) / span;
}

}

int InterpolateInt(int t, int start, int end, int duration)
{
    if (t < 0)
        return start;
    if (t >= duration)
        return end;
    return LerpSegmentInt(t, start, end, 0, duration);
}

int InterpolateIntEaseIn(int t, int start, int end, int duration)
{
    if (t <= 0)
        return start;
    if (t >= duration)
        return end;
    Wide t2 = Wide(t) * t;
    Wide d2 = Wide(duration) * duration;
    return int(((Wide(end) - start) * t2 + Wide(start) * d2) / d2);
}

float InterpolateFloat(int t, float start, float end, int duration)
{
    if (t < 0)
        return start;
    if (t >= duration)
        return end;
    return LerpSegmentFloatIntTime(t, start, end, 0, duration);
}

float InterpolateFloatF(float t, float start, float end, float duration)
{
    if (t < 0.0f)
        return start;
    if (t >= duration)
        return end;
    return LerpSegmentFloat(t, start, end, 0.0f, duration);
}

int InterpolateInt2(int t, int y0, int y1, int y2, int d1, int d2)
{
    if (t < 0)
        return y0;
    if (t < d1)
        return LerpSegmentInt(t, y0, y1, 0, d1);
    int64_t end = int64_t(d1) + d2;
    if (t < end)
        return int(((Wide(t) - d1) * (Wide(y2) - y1) + Wide(y1) * d2) / d2);
    return y2;
}

float InterpolateFloat2(int t, float y0, float y1, float y2, int d1, int d2)
{
    if (t < 0)
        return y0;
    if (t < d1)
        return LerpSegmentFloatIntTime(t, y0, y1, 0, d1);
    if (t < int64_t(d1) + d2)
        return (y1 * float(d2) + float(int64_t(t) - d1) * (y2 - y1)) / float(d2);
    return y2;
}

float InterpolateFloat2F(float t, float y0, float y1, float y2, float d1, float d2)
{
    if (t < 0.0f)
        return y0;
    if (t < d1)
        return LerpSegmentFloat(t, y0, y1, 0.0f, d1);
    if (t < d1 + d2)
        return (y1 * d2 + (t - d1) * (y2 - y1)) / d2;
    return y2;
}

// Break times out of order leave some segments empty; each test below only
// passes when its segment has a positive span, so nothing divides by zero.
int InterpolateInt3(int t, int y0, int y1, int y2, int y3, int t1, int t2, int t3)
{
    if (t < 0)
        return y0;
    if (t < t1)
        return LerpSegmentInt(t, y0, y1, 0, t1);
    if (t < t2)
        return LerpSegmentInt(t, y1, y2, t1, t2);
    if (t < t3)
        return LerpSegmentInt(t, y2, y3, t2, t3);
    return y3;
}

float InterpolateFloat3(int t, float y0, float y1, float y2, float y3, int t1, int t2, int t3)
{
    if (t < 0)
        return y0;
    if (t < t1)
        return LerpSegmentFloatIntTime(t, y0, y1, 0, t1);
    if (t < t2)
        return LerpSegmentFloatIntTime(t, y1, y2, t1, t2);
    if (t < t3)
        return LerpSegmentFloatIntTime(t, y2, y3, t2, t3);
    return y3;
}

float WrapAngle(float angle)
{
    const float kPi = 3.1415927f;
    const float kTwoPi = 6.2831855f;
    if (!std::isfinite(angle))
        return 0.0f;
    // Far outside one turn, adding whole turns one at a time would take
    // millions of steps, or never end once a turn is below the float's
    // resolution; fold such angles in one exact step first.
    if (std::fabs(angle) > 64.0f * kTwoPi)
        angle = std::fmod(angle, kTwoPi);
    while (angle <= -kPi)
        angle += kTwoPi;
    while (angle > kPi)
        angle -= kTwoPi;
    return angle;
}

}
