#pragma once

namespace Lark
{

// A 3x3 matrix of floats for 2-D affine transforms. A point (x, y) is the
// column vector (x, y, 1), so the translation sits in m02 and m12.
// Elements are public and named by row and column, as the drawing code
// reads them directly.
class Matrix3
{
public:
    float m00, m01, m02;
    float m10, m11, m12;
    float m20, m21, m22;

    // Starts as the zero matrix, so a matrix never holds indeterminate values.
    Matrix3();

    void Zero();
    void LoadIdentity();

    // Element by row and column, both 0..2.
    float& At(int row, int col);
    float At(int row, int col) const;

    // Determinant of the 2x2 matrix left when row r and column c are removed.
    float Minor(int r, int c) const;
    float Determinant() const;
    // The inverse by cofactors; the zero matrix when the determinant is 0.
    Matrix3 Inverse() const;

    // this x other (rows of this by columns of other).
    Matrix3 Multiply(const Matrix3& other) const;
    void MultiplyInPlace(const Matrix3& other);

    // (m00 x + m01 y + m02, m10 x + m11 y + m12), written to outX and outY.
    void TransformPoint(float x, float y, float& outX, float& outY) const;
    // this x (x, y, z), written to out[0..2].
    void MultiplyVec3(float x, float y, float z, float out[3]) const;
};

}
