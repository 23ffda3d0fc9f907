#pragma once

#include "math/TransformMatrix.h"

namespace Lark
{

// A 2-D transform that keeps a translation, one rotation angle and one scale
// as separate numbers and builds its matrix only when asked, so the drawing
// code can draw the common cases (a plain offset, a rotation about a point, a
// scale, a horizontal mirror) without a full matrix blit.
//
// Component form: translation, then rotation or scale (never both), then the
// post-translation: T(post) X T(trans). A translation after a rotation or a
// scale goes to the post-translation; a rotation or a scale after that still
// goes to the one angle or scale, applied before the post-translation, so
// rotate a, translate t, rotate b gives T(t) R(a + b), not the product of
// the three calls. A scale is held only with a zero translation. The first
// combination the components cannot hold (rotation with scale, a scale after
// a translation, a negative y scale, a negative x scale that is not an exact
// mirror) switches the transform to full-matrix mode for good: the matrix is
// built from the components, and every later call is composed onto it. To
// start again, construct a fresh transform.
class LazyTransform
{
public:
    LazyTransform();

    void Translate(float x, float y);
    void RotateRad(float angle);
    void RotateDeg(float degrees);
    void Scale(float sx, float sy);
    void ScaleUniform(float s);

    // Enters full-matrix mode, building the matrix from the components.
    void SwitchToMatrix();
    // Rebuilds the matrix from the components when they changed.
    void BuildMatrix();
    const TransformMatrix& GetMatrix();

    bool IsFullMatrix() const { return mFullMatrix; }
    bool HasRotation() const { return mHasRotation; }
    bool HasScale() const { return mHasScale; }
    float GetTranslateX() const { return mTransX; }
    float GetTranslateY() const { return mTransY; }
    float GetPostTranslateX() const { return mPostTransX; }
    float GetPostTranslateY() const { return mPostTransY; }
    float GetScaleX() const { return mScaleX; }
    float GetScaleY() const { return mScaleY; }
    // Radians.
    float GetAngle() const { return mAngle; }

private:
    bool HasPostTranslation() const;

    TransformMatrix mMatrix;
    bool mDirty = true;
    bool mFullMatrix = false;
    bool mHasRotation = false;
    bool mHasScale = false;
    float mTransX = 0.0f;
    float mTransY = 0.0f;
    float mPostTransX = 0.0f;
    float mPostTransY = 0.0f;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    float mAngle = 0.0f;
};

}
