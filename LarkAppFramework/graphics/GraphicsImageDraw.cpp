// The image operations of the drawing context that the fonts draw with.
#include "graphics/Graphics.h"

#include "math/TransformMatrix.h"
#include "graphics/Image.h"

namespace Lark
{

namespace
{

// True when src lies wholly inside the image (sums in 64 bits).
bool SourceInside(const Image* image, const Rect& src)
{
    return src.mX >= 0 && src.mY >= 0 && src.mWidth > 0 && src.mHeight > 0 &&
           int64_t(src.mX) + src.mWidth <= image->mWidth && int64_t(src.mY) + src.mHeight <= image->mHeight;
}

}

void Graphics::BltThroughTransform(Image* image, const Matrix3& placement, const Rect& src)
{
    Matrix3 full = TopTransform().Multiply(placement);
    mDestImage->BltMatrix(image, 0, 0, full, mClipRect, ImageColor(), mDrawMode, src, mLinearBlend);
}

void Graphics::DrawSrcThroughTransform(Image* image, float x, float y, const Rect& src)
{
    TransformMatrix m;
    m.Translate(src.mWidth * 0.5f + x + mTransX, src.mHeight * 0.5f + y + mTransY);
    BltThroughTransform(image, m, src);
}

void Graphics::DrawImageSrc(Image* image, int x, int y, const Rect& src)
{
    if (image == nullptr || !SourceInside(image, src))
        return;
    if (HasTransform())
    {
        DrawSrcThroughTransform(image, float(x), float(y), src);
        return;
    }
    Rect d(int32_t(x + mTransX), int32_t(y + mTransY), src.mWidth, src.mHeight);
    Rect c = Rect::Intersection(d, mClipRect);
    if (c.mWidth <= 0 || c.mHeight <= 0)
        return;
    Rect part(src.mX + c.mX - d.mX, src.mY + c.mY - d.mY, c.mWidth, c.mHeight);
    mDestImage->Blt(image, c.mX, c.mY, part, ImageColor(), mDrawMode);
}

void Graphics::DrawImageFSrc(Image* image, float x, float y, const Rect& src)
{
    if (image == nullptr || !SourceInside(image, src))
        return;
    if (HasTransform())
    {
        DrawSrcThroughTransform(image, x, y, src);
        return;
    }
    mDestImage->BltF(image, x + mTransX, y + mTransY, src, mClipRect, ImageColor(), mDrawMode);
}

void Graphics::DrawImageStretch(Image* image, const Rect& dest, const Rect& src)
{
    if (image == nullptr || !SourceInside(image, src) || dest.mWidth < 1 || dest.mHeight < 1)
        return;
    if (HasTransform())
    {
        TransformMatrix m;
        m.Scale(float(dest.mWidth) / src.mWidth, float(dest.mHeight) / src.mHeight);
        m.Translate(dest.mWidth * 0.5f + dest.mX + mTransX, dest.mHeight * 0.5f + dest.mY + mTransY);
        BltThroughTransform(image, m, src);
        return;
    }
    Rect d(int32_t(dest.mX + mTransX), int32_t(dest.mY + mTransY), dest.mWidth, dest.mHeight);
    mDestImage->StretchBlt(image, d, src, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageMatrixSrc(Image* image, const Matrix3& m, const Rect& src, float x, float y)
{
    if (image == nullptr || !SourceInside(image, src))
        return;
    if (HasTransform())
    {
        TransformMatrix placed;
        placed.CopyFrom(m);
        placed.Translate(x + mTransX, y + mTransY);
        BltThroughTransform(image, placed, src);
        return;
    }
    mDestImage->BltMatrix(image, x + mTransX, y + mTransY, m, mClipRect, ImageColor(), mDrawMode, src,
                          mLinearBlend);
}

}
