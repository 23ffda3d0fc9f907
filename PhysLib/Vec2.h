#pragma once

namespace Lark
{

// A point, velocity or normal of the physics world: units of the 800 x 600
// play field, y growing downward; velocities are displacements per step.
struct Vec2
{
    float x = 0.0f;
    float y = 0.0f;

    Vec2() = default;
    Vec2(float ax, float ay) : x(ax), y(ay) {}
};

inline Vec2 operator+(const Vec2& a, const Vec2& b) { return Vec2(a.x + b.x, a.y + b.y); }
inline Vec2 operator-(const Vec2& a, const Vec2& b) { return Vec2(a.x - b.x, a.y - b.y); }
inline Vec2 operator*(const Vec2& a, float s) { return Vec2(a.x * s, a.y * s); }
inline float Dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }

}
