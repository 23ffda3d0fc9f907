/*
 * Builds up a 3x3 transform one call at a time. Translate, RotateRad, RotateDeg, Scale and
 * ScaleUniform each fill an identity Matrix3 with one elementary transform and hand it to
 * PreMultiply. PreMultiply replaces the matrix with that one's Multiply of it, so each call goes
 * in front of all earlier ones.
 */
#include "TransformMatrix.h"

#include <cmath>

namespace Lark
{

TransformMatrix::TransformMatrix()
{
    LoadIdentity();
}

// With false, LoadIdentity is skipped and the elements stay as Matrix3's construction leaves them.
TransformMatrix::TransformMatrix(bool loadIdentity)
{
    if (loadIdentity)
        LoadIdentity();
}

TransformMatrix& TransformMatrix::CopyFrom(const Matrix3& matrix)
{
    Matrix3::operator=(matrix);
    return *this;
}

void TransformMatrix::PreMultiply(const Matrix3& x)
{
    Matrix3::operator=(x.Multiply(*this));
}

void TransformMatrix::Translate(float x, float y)
{
    Matrix3 t;
    t.LoadIdentity();
    t.m02 = x;
    t.m12 = y;
    PreMultiply(t);
}

void TransformMatrix::RotateRad(float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    Matrix3 r;
    r.LoadIdentity();
    r.m00 = c;
    r.m01 = s;
    r.m10 = -s;
    r.m11 = c;
    PreMultiply(r);
}

void TransformMatrix::RotateDeg(float degrees)
{
    // Multiplication first, in float, so the angle matches to the last bit.
    RotateRad(degrees * 3.1415927f / 180.0f);
}

void TransformMatrix::Scale(float sx, float sy)
{
    Matrix3 s;
    s.LoadIdentity();
    s.m00 = sx;
    s.m11 = sy;
    PreMultiply(s);
}

void TransformMatrix::ScaleUniform(float s)
{
    Scale(s, s);
}

}
