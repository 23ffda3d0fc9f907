/*
 * Builds 2-D affine transforms on the inherited Matrix3. Translate, RotateRad, RotateDeg, Scale
 * and ScaleUniform all reduce to PreMultiply with an affine matrix whose last row is 0, 0, 1. The
 * matrix called last therefore acts last on a point.
 */
#include "math/TransformMatrix.h"

#include <cmath>

namespace Lark
{

TransformMatrix::TransformMatrix()
{
    LoadIdentity();
}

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

void TransformMatrix::PreMultiply(float a, float b, float c, float d, float tx, float ty)
{
    Matrix3 x;
    x.LoadIdentity();
    x.m00 = a;
    x.m01 = b;
    x.m02 = tx;
    x.m10 = c;
    x.m11 = d;
    x.m12 = ty;
    // The new matrix goes on the left. After Translate(5, 0) then ScaleUniform(2), the point (1,
    // 0) is moved to (6, 0) and then scaled to (12, 0).
    Matrix3::operator=(x.Multiply(*this));
}

void TransformMatrix::Translate(float x, float y)
{
    PreMultiply(1.0f, 0.0f, 0.0f, 1.0f, x, y);
}

void TransformMatrix::RotateRad(float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    PreMultiply(c, s, -s, c, 0.0f, 0.0f);
}

void TransformMatrix::RotateDeg(float degrees)
{
    // Multiplication first, in float, so the angle matches to the last bit.
    RotateRad(degrees * 3.1415927f / 180.0f);
}

void TransformMatrix::Scale(float sx, float sy)
{
    PreMultiply(sx, 0.0f, 0.0f, sy, 0.0f, 0.0f);
}

void TransformMatrix::ScaleUniform(float s)
{
    Scale(s, s);
}

}
