#pragma once

namespace Lark
{

// Linear interpolation over one, two or three time segments. Before time 0
// every function gives its first value, from the end of its last segment on
// its last value, and between it moves linearly. Times are in whatever unit
// the caller counts (usually updates). The integer forms truncate toward zero;
// they compute in 128 bits so that large values or durations cannot overflow.

// start to end over [0, duration).
int InterpolateInt(int t, int start, int end, int duration);
// start to end along t^2 over [0, duration): slow at first.
int InterpolateIntEaseIn(int t, int start, int end, int duration);
float InterpolateFloat(int t, float start, float end, int duration);
float InterpolateFloatF(float t, float start, float end, float duration);

// y0 to y1 over [0, d1), then y1 to y2 over [d1, d1 + d2).
int InterpolateInt2(int t, int y0, int y1, int y2, int d1, int d2);
float InterpolateFloat2(int t, float y0, float y1, float y2, int d1, int d2);
float InterpolateFloat2F(float t, float y0, float y1, float y2, float d1, float d2);

// Three segments by absolute break times 0 < t1 < t2 < t3: y0 to y1 over
// [0, t1), y1 to y2 over [t1, t2), y2 to y3 over [t2, t3).
int InterpolateInt3(int t, int y0, int y1, int y2, int y3, int t1, int t2, int t3);
float InterpolateFloat3(int t, float y0, float y1, float y2, float y3, int t1, int t2, int t3);

// The angle (radians) wrapped into (-pi, pi] by whole turns. An angle that is
// not finite has no place on the circle and gives 0.
float WrapAngle(float angle);

}
