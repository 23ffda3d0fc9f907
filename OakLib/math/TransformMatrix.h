#pragma once

#include "math/Matrix3.h"

namespace Lark
{

// A Matrix3 with the operations that compose 2-D transforms. Every composing
// operation pre-multiplies (new = X x old), so the operation called last is
// the last one applied to a point. Angles in radians unless the name says
// degrees.
class TransformMatrix : public Matrix3
{
public:
    // The identity.
    TransformMatrix();
    // The identity when asked, else the zero matrix.
    explicit TransformMatrix(bool loadIdentity);

    TransformMatrix& CopyFrom(const Matrix3& matrix);

    void Translate(float x, float y);
    // Pre-multiplies by [cos a, sin a, 0; -sin a, cos a, 0; 0, 0, 1].
    void RotateRad(float angle);
    void RotateDeg(float degrees);
    void Scale(float sx, float sy);
    void ScaleUniform(float s);

private:
    // Pre-multiplies by the affine matrix [a, b, tx; c, d, ty; 0, 0, 1].
    void PreMultiply(float a, float b, float c, float d, float tx, float ty);
};

}
