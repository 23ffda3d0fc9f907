/*
 * A drawing context holding a translation, a stack of composed matrices, colour with opacity, a
 * clip rectangle and a font. Each drawing call maps its integer coordinates through these into
 * destination pixels, clips them, and hands the result to the destination Image. PushState and
 * PopState save and restore the whole state. Rendering into an image runs BeginRenderToImage, then
 * NextRenderPass once per target piece, then EndRenderToImage; the state pushed by Begin is
 * restored at the start of each pass and dropped at the end.
 */
#include "graphics/Graphics.h"
#include "graphics/TextDrawnObserver.h"

#include "text/LarkString.h"
#include "math/TransformMatrix.h"
#include "graphics/Font.h"
#include "graphics/GraphicsHost.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"

#include <cassert>
#include <cmath>
#include <utility>

namespace Lark
{

Graphics::Graphics(Image* dest)
{
    // A null destination becomes gEmptyImage, so mDestImage is never null; later calls dereference
    // it without checking.
    mDestImage = dest ? dest : &gEmptyImage;
    mIs3D = dest ? dest->IsDrawnIn3D() : false;
    ResetClipToImage();
}

// Copies only the GraphicsState part and the render-to-image flag; any other Graphics member
// starts in its default state.
Graphics::Graphics(const Graphics& other) : GraphicsState(other), mRenderingToImage(other.mRenderingToImage) {}

Graphics::~Graphics() = default;

Graphics* Graphics::NewCopy() const
{
    return new Graphics(*this);
}

void Graphics::PushState()
{
    mStateStack.push_back(*this);
}

void Graphics::PopState()
{
    // An unmatched PopState does nothing rather than failing.
    if (mStateStack.empty())
        return;
    CopyState(mStateStack.back());
    mStateStack.pop_back();
}

void Graphics::PushTransform(const Matrix3& m)
{
    // Each entry stores the product with everything pushed before it, so TopTransform is the full
    // composition and popping restores the previous one without recomputing.
    if (mTransformStack.empty())
        mTransformStack.push_back(m);
    else
        mTransformStack.push_back(mTransformStack.back().Multiply(m));
}

void Graphics::PopTransform()
{
    if (!mTransformStack.empty())
        mTransformStack.pop_back();
}

void Graphics::PushScale(float sx, float sy, float cx, float cy)
{
    TransformMatrix m;
    // The centre is taken in destination terms: cx and cy plus the current translation.
    m.Translate(-(cx + mTransX), -(cy + mTransY));
    m.Scale(sx, sy);
    m.Translate(cx + mTransX, cy + mTransY);
    PushTransform(m);
}

void Graphics::ApplyImageScale()
{
    MemoryImage* image = dynamic_cast<MemoryImage*>(mDestImage);
    if (!image || !image->HasPixelSize() || image->mWidth <= 0 || image->mHeight <= 0)
        return;
    TransformMatrix m;
    // The ratio of pixel size to logical size; for example, 200 pixels over a width of 100 gives
    // 2.0.
    m.Scale(float(image->GetPixelWidth()) / float(image->mWidth),
            float(image->GetPixelHeight()) / float(image->mHeight));
    PushTransform(m);
    mLinearBlend = true;
}

void Graphics::Translate(int dx, int dy)
{
    mTransX += float(dx);
    mTransY += float(dy);
}

void Graphics::TranslateF(float dx, float dy)
{
    mTransX += dx;
    mTransY += dy;
}

void Graphics::ApplyOpacity()
{
    mDrawColor = mColor;
    if (mOpacity < 1.0f)
        mDrawColor.mAlpha = int32_t(mOpacity * float(mColor.mAlpha));
}

void Graphics::SetColor(const Color& color)
{
    mColor = color;
    ApplyOpacity();
}

void Graphics::SetOpacity(float opacity, bool multiply)
{
    // With multiply, opacities compound: 0.5 followed by SetOpacity(0.5, true) gives 0.25.
    mOpacity = multiply ? mOpacity * opacity : opacity;
    ApplyOpacity();
}

void Graphics::ResetClipToImage()
{
    const MemoryImage* image = dynamic_cast<const MemoryImage*>(mDestImage);
    // The pixel size wins over the logical size when the image has one.
    if (image && image->HasPixelSize())
        mClipRect = Rect(0, 0, image->GetPixelWidth(), image->GetPixelHeight());
    else
        mClipRect = Rect(0, 0, mDestImage->mWidth, mDestImage->mHeight);
}

Rect Graphics::TranslatedRect(int x, int y, int width, int height) const
{
    // The translation is added as a float, then truncated toward zero: x = 3 with mTransX = -4.5
    // gives -1.5, which becomes -1.
    return Rect(int32_t(float(x) + mTransX), int32_t(float(y) + mTransY), width, height);
}

void Graphics::ClipRect(int x, int y, int width, int height)
{
    Rect r = TranslatedRect(x, y, width, height);
    if (HasTransform())
        TransformRect(r);
    // Intersecting can only shrink the clip; SetClipRect resets to the image first so that it can
    // grow again.
    mClipRect = Rect::Intersection(mClipRect, r);
}

void Graphics::SetClipRect(int x, int y, int width, int height)
{
    ResetClipToImage();
    ClipRect(x, y, width, height);
}

void Graphics::ClearClipRect()
{
    // In 3D the clip becomes a fixed square from -100000 to 100000 instead of the image bounds.
    if (mIs3D)
        mClipRect = Rect(-100000, -100000, 200000, 200000);
    else
        ResetClipToImage();
}

void Graphics::TransformRect(Rect& r) const
{
    if (!HasTransform())
        return;
    const Matrix3& m = TopTransform();
    const float xs[4] = {float(r.mX), float(r.mX + r.mWidth), float(r.mX + r.mWidth), float(r.mX)};
    const float ys[4] = {float(r.mY), float(r.mY), float(r.mY + r.mHeight), float(r.mY + r.mHeight)};
    float minX = 10000000.0f, minY = 10000000.0f;
    float maxX = -10000000.0f, maxY = -10000000.0f;
    for (int i = 0; i < 4; ++i)
    {
        float tx, ty;
        m.TransformPoint(xs[i], ys[i], tx, ty);
        minX = std::fmin(minX, tx);
        minY = std::fmin(minY, ty);
        maxX = std::fmax(maxX, tx);
        maxY = std::fmax(maxY, ty);
    }
    // Kept inside int range before converting: a huge scale or a NaN would
    // make the conversion undefined.
    auto whole = [](float v) { return int32_t(std::fmax(-1.0e9f, std::fmin(1.0e9f, v))); };
    // The minimum is rounded up and the maximum down, so only whole pixels inside the mapped box
    // count: minX 2.3 and maxX 7.8 give left 3 and width 4.
    int32_t left = whole(std::ceil(minX));
    int32_t top = whole(std::ceil(minY));
    r = Rect(left, top, whole(std::floor(maxX)) - left, whole(std::floor(maxY)) - top);
}

bool Graphics::IsRectVisible(int x, int y, int width, int height) const
{
    Rect r = TranslatedRect(x, y, width, height);
    if (HasTransform())
        TransformRect(r);
    const Rect& c = mClipRect;
    return c.mX < r.mX + r.mWidth && c.mY < r.mY + r.mHeight && r.mX < c.mX + c.mWidth && r.mY < c.mY + c.mHeight;
}

void Graphics::FillRect(int x, int y, int width, int height)
{
    // A fully transparent drawing colour draws nothing.
    if (mDrawColor.mAlpha == 0)
        return;
    if (!HasTransform())
    {
        Rect r = TranslatedRect(x, y, width, height);
        mDestImage->FillRect(Rect::Intersection(r, mClipRect), mDrawColor, mDrawMode);
        return;
    }
    const Matrix3& m = TopTransform();
    if (m.m01 != 0.0f || m.m10 != 0.0f || m.m02 != 0.0f || m.m12 != 0.0f)
    {
        // Rotated, sheared or moved inside the matrix: a polygon.
        const Point corners[4] = {Point(x, y), Point(x + width, y), Point(x + width, y + height),
                                  Point(x, y + height)};
        PolyFill(corners, 4, true);
        return;
    }
    // A pure scale keeps the rectangle a rectangle.
    const float tx = float(int32_t(mTransX));
    const float ty = float(int32_t(mTransY));
    const float xs[4] = {float(x), float(x + width), float(x + width), float(x)};
    const float ys[4] = {float(y), float(y), float(y + height), float(y + height)};
    float minX = 1000000.0f, minY = 1000000.0f;
    float maxX = -1000000.0f, maxY = -1000000.0f;
    for (int i = 0; i < 4; ++i)
    {
        float px, py;
        m.TransformPoint(xs[i] + tx, ys[i] + ty, px, py);
        minX = std::fmin(minX, px);
        minY = std::fmin(minY, py);
        maxX = std::fmax(maxX, px);
        maxY = std::fmax(maxY, py);
    }
    // Left and top are rounded to the nearest pixel, while width and height are truncated.
    Rect r(int32_t(minX + 0.5f), int32_t(minY + 0.5f), int32_t(maxX - minX), int32_t(maxY - minY));
    mDestImage->FillRect(Rect::Intersection(r, mClipRect), mDrawColor, mDrawMode);
}

void Graphics::DrawRect(int x, int y, int width, int height)
{
    if (mDrawColor.mAlpha == 0)
        return;
    Rect outline = TranslatedRect(x, y, width + 1, height + 1);
    // The image draws the outline directly only when there is no transform and the outline, one
    // pixel wider and taller than width by height, lies wholly inside the clip. Otherwise four
    // one-pixel fills are drawn, and they clip themselves.
    if (!HasTransform() && Rect::Intersection(outline, mClipRect) == outline)
    {
        mDestImage->DrawRect(TranslatedRect(x, y, width, height), mDrawColor, mDrawMode);
        return;
    }
    FillRect(x, y, width + 1, 1);
    FillRect(x, y + height, width + 1, 1);
    // The side edges skip the top and bottom rows already filled, so each is height - 1 pixels
    // tall.
    FillRect(x, y + 1, 1, height - 1);
    FillRect(x + width, y + 1, 1, height - 1);
}

void Graphics::ClearRect(int x, int y, int width, int height)
{
    Rect r = TranslatedRect(x, y, width, height);
    // Unlike FillRect, ClearRect ignores the transform stack and the drawing colour.
    mDestImage->ClearRect(Rect::Intersection(r, mClipRect));
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2)
{
    float px1 = float(x1) + mTransX, py1 = float(y1) + mTransY;
    float px2 = float(x2) + mTransX, py2 = float(y2) + mTransY;
    // DrawLine applies the matrix stack, while DrawLineAA below uses only the translation.
    if (HasTransform())
    {
        float tx1, ty1, tx2, ty2;
        TopTransform().TransformPoint(px1, py1, tx1, ty1);
        TopTransform().TransformPoint(px2, py2, tx2, ty2);
        px1 = tx1;
        py1 = ty1;
        px2 = tx2;
        py2 = ty2;
    }
    double dx1 = px1, dy1 = py1, dx2 = px2, dy2 = py2;
    if (!ClipLine(dx1, dy1, dx2, dy2))
        return;
    mDestImage->DrawLine(dx1, dy1, dx2, dy2, mDrawColor, mDrawMode);
}

void Graphics::DrawLineAA(int x1, int y1, int x2, int y2)
{
    double dx1 = double(float(x1) + mTransX), dy1 = double(float(y1) + mTransY);
    double dx2 = double(float(x2) + mTransX), dy2 = double(float(y2) + mTransY);
    if (!ClipLine(dx1, dy1, dx2, dy2))
        return;
    mDestImage->DrawLineAA(dx1, dy1, dx2, dy2, mDrawColor, mDrawMode);
}

bool Graphics::ClipLine(double& x1, double& y1, double& x2, double& y2) const
{
    const double left = mClipRect.mX;
    const double right = double(mClipRect.mX) + mClipRect.mWidth; // first column outside
    const double top = mClipRect.mY;
    const double bottom = double(mClipRect.mY) + mClipRect.mHeight;
    // A NaN end point has no place in the clip.
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2))
        return false;

    // Ordering by x lets the left edge move only x1 and the right edge only x2. For example, (0,0)
    // to (10,10) clipped at left 5 gets y1 += 5 x 10 / 10, giving (5,5).
    if (x1 > x2)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x1 < left)
    {
        if (x2 < left)
            return false;
        y1 += (left - x1) * (y2 - y1) / (x2 - x1);
        x1 = left;
    }
    if (x2 >= right)
    {
        if (x1 >= right)
            return false;
        // The end is pulled to right - 1, the last column inside, so the clipped line ends on an
        // inclusive pixel.
        y2 += ((right - 1) - x2) * (y2 - y1) / (x2 - x1);
        x2 = right - 1;
    }
    // The line is reordered by y after x clipping, so the top and bottom edges each move one end
    // only.
    if (y1 > y2)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y1 < top)
    {
        if (y2 < top)
            return false;
        x1 += (top - y1) * (x2 - x1) / (y2 - y1);
        y1 = top;
    }
    if (y2 >= bottom)
    {
        if (y1 >= bottom)
            return false;
        x2 += ((bottom - 1) - y2) * (x2 - x1) / (y2 - y1);
        y2 = bottom - 1;
    }
    return true;
}

// A global hook, null unless set; it sees every string drawn through any context.
TextDrawnObserver gTextDrawnObserver = nullptr;

void Graphics::DrawString(const LarkString& text, int x, int y)
{
    if (!mFont)
        return;
    if (gTextDrawnObserver != nullptr)
        gTextDrawnObserver(*this, text, x, y);
    mFont->DrawString(this, x, y, text, mDrawColor, mClipRect);
}

int Graphics::StringWidth(const LarkString& text)
{
    // A missing font asserts in debug builds; in other builds the width is 0.
    assert(mFont && "Graphics::StringWidth needs a font");
    return mFont ? mFont->StringWidth(text) : 0;
}

bool Graphics::RenderToImagePossible() const
{
    return gGraphicsHost && gGraphicsHost->Is3DAccelerated();
}

bool Graphics::BeginRenderToImage(bool flag)
{
    MemoryImage* image = dynamic_cast<MemoryImage*>(mDestImage);
    if (!image || !RenderToImagePossible())
        return false;
    // The host supplies the image to draw into; on null, the context is left unchanged.
    Image* target = gGraphicsHost->BeginRenderToImage(image, flag);
    if (!target)
        return false;
    mDestImage = target;
    mClipRect = Rect(0, 0, target->mWidth, target->mHeight);
    mRenderingToImage = true;
    // Pushed after the target, clip and flag are set, so each NextRenderPass's CopyState returns
    // to this starting point.
    PushState();
    mIs3D = true;
    return true;
}

bool Graphics::NextRenderPass()
{
    if (!mRenderingToImage || !RenderToImagePossible() || !mDestImage->IsDrawnIn3D())
        return false;
    if (!gGraphicsHost->NextRenderTargetPiece())
    {
        // With no piece left, the render ends and false stops the caller's pass loop.
        EndRenderToImage();
        return false;
    }
    if (!mStateStack.empty())
        CopyState(mStateStack.back());
    return true;
}

void Graphics::EndRenderToImage()
{
    if (!mRenderingToImage || !RenderToImagePossible() || !mDestImage->IsDrawnIn3D())
        return;
    gGraphicsHost->EndRenderToImage(mDestImage);
    mRenderingToImage = false;
    // Drops the state pushed by BeginRenderToImage without restoring it.
    if (!mStateStack.empty())
        mStateStack.pop_back();
    // Recomputed from whatever image is the destination now.
    mIs3D = mDestImage->IsDrawnIn3D();
}

}
