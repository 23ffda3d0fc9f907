/*
 * Implements a 3x3 float matrix whose named elements loops reach through a table of member
 * pointers, so At, Minor, Inverse and Multiply share one indexing scheme. Inverse is built from
 * Minor and Determinant. Multiply and MultiplyInPlace compose transforms.
 */
#include "math/Matrix3.h"

#include <cassert>

namespace Lark
{

namespace
{

// Row and column to member, so loops can address the named elements.
float Matrix3::* const kElements[3][3] = {
    {&Matrix3::m00, &Matrix3::m01, &Matrix3::m02},
    {&Matrix3::m10, &Matrix3::m11, &Matrix3::m12},
    {&Matrix3::m20, &Matrix3::m21, &Matrix3::m22},
};

}

Matrix3::Matrix3()
{
    Zero();
}

void Matrix3::Zero()
{
    m00 = m01 = m02 = 0.0f;
    m10 = m11 = m12 = 0.0f;
    m20 = m21 = m22 = 0.0f;
}

void Matrix3::LoadIdentity()
{
    Zero();
    m00 = m11 = m22 = 1.0f;
}

float& Matrix3::At(int row, int col)
{
    assert(row >= 0 && row < 3 && col >= 0 && col < 3 && "Matrix3 element out of range");
    return this->*kElements[row][col];
}

float Matrix3::At(int row, int col) const
{
    assert(row >= 0 && row < 3 && col >= 0 && col < 3 && "Matrix3 element out of range");
    return this->*kElements[row][col];
}

float Matrix3::Minor(int r, int c) const
{
    // The two rows and two columns that remain, in order.
    int rows[2];
    int cols[2];
    // Collecting the remaining indices in ascending order gives the standard minor, which the
    // cofactor signs in Inverse rely on.
    for (int i = 0, n = 0; i < 3; ++i)
        if (i != r)
            rows[n++] = i;
    for (int j = 0, n = 0; j < 3; ++j)
        if (j != c)
            cols[n++] = j;
    float a = At(rows[0], cols[0]);
    float b = At(rows[0], cols[1]);
    float cc = At(rows[1], cols[0]);
    float d = At(rows[1], cols[1]);
    return a * d - b * cc;
}

float Matrix3::Determinant() const
{
    return m00 * Minor(0, 0) - m01 * Minor(0, 1) + m02 * Minor(0, 2);
}

Matrix3 Matrix3::Inverse() const
{
    Matrix3 result;
    float det = Determinant();
    // A singular matrix gives the zero matrix from the constructor rather than dividing by zero.
    if (det == 0.0f)
        return result;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            // Minor(j, i), with its indices swapped, transposes the cofactors into the adjugate.
            // For diag(2, 4, 1), det is 8 and element (0, 0) is 4 / 8 = 0.5.
            float cofactor = Minor(j, i);
            if ((i + j) % 2 != 0)
                cofactor = -cofactor;
            result.At(i, j) = cofactor / det;
        }
    return result;
}

Matrix3 Matrix3::Multiply(const Matrix3& other) const
{
    Matrix3 result;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            result.At(i, j) = At(i, 0) * other.At(0, j) + At(i, 1) * other.At(1, j) + At(i, 2) * other.At(2, j);
    return result;
}

void Matrix3::MultiplyInPlace(const Matrix3& other)
{
    *this = Multiply(other);
}

void Matrix3::TransformPoint(float x, float y, float& outX, float& outY) const
{
    // The bottom row is not used: the point is treated as affine with w = 1.
    outX = m00 * x + m01 * y + m02;
    outY = m10 * x + m11 * y + m12;
}

void Matrix3::MultiplyVec3(float x, float y, float z, float out[3]) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = At(i, 0) * x + At(i, 1) * y + At(i, 2) * z;
}

}
