#include "math/LazyTransform.h"

namespace Lark
{

LazyTransform::LazyTransform() = default;

bool LazyTransform::HasPostTranslation() const
{
    return mPostTransX != 0.0f || mPostTransY != 0.0f;
}

void LazyTransform::Translate(float x, float y)
{
    if (mFullMatrix)
    {
        mMatrix.Translate(x, y);
        return;
    }
    mDirty = true;
    if (mHasRotation || mHasScale)
    {
        mPostTransX += x;
        mPostTransY += y;
    }
    else
    {
        mTransX += x;
        mTransY += y;
    }
}

void LazyTransform::RotateRad(float angle)
{
    // The one angle is applied before the post-translation, so a rotation
    // after a post-translation adds to it rather than turning the offset:
    // rotate a, translate t, rotate b gives T(t) R(a + b). Drawing code
    // places its objects relying on this.
    if (!mFullMatrix && !mHasScale)
    {
        mDirty = true;
        mHasRotation = true;
        mAngle += angle;
        return;
    }
    SwitchToMatrix();
    mMatrix.RotateRad(angle);
}

void LazyTransform::RotateDeg(float degrees)
{
    RotateRad(degrees * 3.1415927f / 180.0f);
}

void LazyTransform::Scale(float sx, float sy)
{
    if (!mFullMatrix)
    {
        // Only a scale of an untranslated, unrotated transform, or an exact
        // horizontal mirror of one, stays in component form. Like the angle,
        // the one scale is applied before the post-translation, so a scale
        // after a post-translation multiplies it and leaves the offset alone.
        bool mirror = mScaleX * sx == -1.0f;
        if (!mHasRotation && mTransX == 0.0f && mTransY == 0.0f && sy >= 0.0f &&
            (sx >= 0.0f || mirror))
        {
            mDirty = true;
            mHasScale = true;
            mScaleX *= sx;
            mScaleY *= sy;
            return;
        }
        SwitchToMatrix();
    }
    mMatrix.Scale(sx, sy);
}

void LazyTransform::ScaleUniform(float s)
{
    Scale(s, s);
}

void LazyTransform::SwitchToMatrix()
{
    if (mFullMatrix)
        return;
    BuildMatrix();
    mFullMatrix = true;
}

void LazyTransform::BuildMatrix()
{
    if (!mDirty)
        return;
    mDirty = false;
    mMatrix.LoadIdentity();
    mMatrix.m02 = mTransX;
    mMatrix.m12 = mTransY;
    if (mHasScale)
    {
        mMatrix.m00 = mScaleX;
        mMatrix.m11 = mScaleY;
    }
    else if (mHasRotation)
    {
        mMatrix.RotateRad(mAngle);
    }
    if (HasPostTranslation())
        mMatrix.Translate(mPostTransX, mPostTransY);
}

const TransformMatrix& LazyTransform::GetMatrix()
{
    BuildMatrix();
    return mMatrix;
}

}
