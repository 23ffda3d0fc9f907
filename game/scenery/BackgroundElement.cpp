/*
 * Scenery elements draw a dark image, optionally blended with a light image, at a place whose y is
 * shifted by a shared scroll value times 768 times the element's own mScroll. Plain draws go
 * through DrawImageAtPlace, which builds a matrix only when scaled or rotated. DrawAt and
 * DrawLevelUp build a LazyTransform around the image centre and hand it to DrawTransformed, which
 * crossfades dark and light by a 0..255 light level. ColorizeScope supplies the blend alpha, and
 * DrawLevelUp reads the origin offsets stored by SetLevelUpOrigin.
 */
#include "scenery/BackgroundElement.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "math/Interpolation.h"
#include "math/LazyTransform.h"
#include "math/TransformMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Lark
{

// Shared by every element. GetDrawPosition adds it times 768 times each element's mScroll to y;
// for example, 0.5 with mScroll 0.2 lowers the image by 76.8.
float BackgroundElement::sSharedScroll = 0.0f;

namespace
{

constexpr float kScreenHeight = 768.0f;

// Sets colouring on and the colour to white at alpha; restores both after.
class ColorizeScope
{
public:
    // The previous colorize flag and colour are saved before being changed and restored by the
    // destructor, so each scope leaves the Graphics as it found it.
    ColorizeScope(Graphics* g, int alpha) : mG(g), mColorize(g->GetColorizeImages()), mColor(g->mColor)
    {
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, std::clamp(alpha, 0, 255)));
    }
    ~ColorizeScope()
    {
        mG->SetColor(mColor);
        mG->SetColorizeImages(mColorize);
    }

private:
    Graphics* mG;
    bool mColorize;
    Color mColor;
};

}

BackgroundElement::BackgroundElement() : mAttributes(false)
{
    mAttributes.mKind = ParserElement::kStart;
}

BackgroundElement::~BackgroundElement() = default;

void BackgroundElement::SetDarkImage(MemoryImage* image)
{
    AssignWrappedImage(mDarkImage, image, false);
}

void BackgroundElement::GetDrawPosition(float& x, float& y) const
{
    x = mX;
    y = mY + sSharedScroll * kScreenHeight * mScroll;
}

// Without an image the result is a 1x1 rect at the origin. Untransformed, it is the image rect at
// the truncated draw position. Otherwise two opposite corners, mapped by the same matrix
// DrawImageAtPlace uses, give the box.
Rect BackgroundElement::GetBounds() const
{
    MemoryImage* image = GetDarkImage();
    if (image == nullptr)
        return Rect(0, 0, 1, 1);
    float px, py;
    GetDrawPosition(px, py);
    const float w = static_cast<float>(image->GetWidth());
    const float h = static_cast<float>(image->GetHeight());
    if (mRotation == 0.0f && mScaleX == 1.0f && mScaleY == 1.0f)
        return Rect(static_cast<int>(px), static_cast<int>(py), image->GetWidth(), image->GetHeight());
    TransformMatrix m;
    if (mRotation != 0.0f)
        m.RotateRad(mRotation);
    m.Translate(w / 2, h / 2);
    m.Scale(mScaleX, mScaleY);
    float x1, y1, x2, y2;
    m.TransformPoint(-w / 2, -h / 2, x1, y1);
    m.TransformPoint(w / 2, h / 2, x2, y2);
    const int left = static_cast<int>(std::min(x1, x2) + px);
    const int top = static_cast<int>(std::min(y1, y2) + py);
    const int right = static_cast<int>(std::max(x1, x2) + px);
    const int bottom = static_cast<int>(std::max(y1, y2) + py);
    return Rect(left, top, right - left, bottom - top);
}

// Parallax moves scale with mScroll, so an element with mScroll 0 stays put. MoveBy also skips
// such elements but moves the rest by the full delta.
void BackgroundElement::ShiftParallax(float dx, float dy)
{
    mX += dx * mScroll;
    mY += dy * mScroll;
}

void BackgroundElement::MoveBy(float dx, float dy)
{
    if (mScroll == 0.0f)
        return;
    mX += dx;
    mY += dy;
}

void BackgroundElement::SetLevelUpOrigin(int centreX, int centreY)
{
    MemoryImage* image = GetDarkImage();
    if (image == nullptr)
        return;
    // This is the offset of the scaled image centre from the given point. For example, width 100,
    // mScaleX 2, mX 10 and centreX 300 give -190. DrawLevelUp adds it scaled by ox and oy.
    mLevelUpOriginX = image->GetWidth() * mScaleX * 0.5f + mX - static_cast<float>(centreX);
    mLevelUpOriginY = image->GetHeight() * mScaleY * 0.5f + mY - static_cast<float>(centreY);
}

void BackgroundElement::Draw(Graphics* g)
{
    DrawImageAtPlace(g, GetDarkImage());
}

void BackgroundElement::DrawImageAtPlace(Graphics* g, MemoryImage* image)
{
    if (image == nullptr)
        return;
    float px, py;
    GetDrawPosition(px, py);
    if (mScaleX == 1.0f && mScaleY == 1.0f && mRotation == 0.0f)
    {
        g->DrawImage(image, static_cast<int>(px), static_cast<int>(py));
        return;
    }
    TransformMatrix m;
    if (mRotation != 0.0f)
        m.RotateRad(mRotation);
    m.Translate(image->GetWidth() / 2.0f, image->GetHeight() / 2.0f);
    m.Scale(mScaleX, mScaleY);
    g->DrawImageMatrix(image, m, px, py);
}

void BackgroundElement::DrawAt(Graphics* g, float x, float y, int light)
{
    MemoryImage* image = GetDarkImage();
    if (image == nullptr)
        return;
    LazyTransform transform;
    if (mRotation != 0.0f)
        transform.RotateRad(mRotation);
    transform.Scale(mScaleX, mScaleY);
    transform.Translate(image->GetWidth() * mScaleX * 0.5f + x, image->GetHeight() * mScaleY * 0.5f + y);
    DrawTransformed(g, transform, light);
}

void BackgroundElement::DrawTransformed(Graphics* g, const LazyTransform& transform, int light)
{
    MemoryImage* dark = GetDarkImage();
    if (dark == nullptr)
        return;
    MemoryImage* lit = GetLightImage();
    if (lit == nullptr || lit == dark || light <= 0)
    {
        g->DrawImageTransform(dark, transform, 0, 0);
        return;
    }
    // Between 0 and 255 the lit image is laid over the dark one at alpha light, and with
    // mCrossfade the dark one fades to 255 - light. The first scope ends before the second begins,
    // so state is restored in between.
    if (light < 255)
    {
        if (mCrossfade)
        {
            ColorizeScope scope(g, 255 - light);
            g->DrawImageTransform(dark, transform, 0, 0);
        }
        else
            g->DrawImageTransform(dark, transform, 0, 0);
        ColorizeScope scope(g, light);
        g->DrawImageTransform(lit, transform, 0, 0);
        return;
    }
    // Fully lit: the dark picture's derived buffers are not needed again.
    dark->DeleteExtraBuffers();
    g->DrawImageTransform(lit, transform, 0, 0);
    g->SetColorizeImages(false);
}

void BackgroundElement::DrawLevelUp(Graphics* g, float t, float b, float c, int d, int e)
{
    MemoryImage* image = GetDarkImage();
    if (image == nullptr)
        return;
    // light is interpolated from d. The position moves by mLevelUpDX and mLevelUpDY times t, and y
    // also adds c times mScroll plus the shared scroll offset.
    int light = InterpolateInt(d, 0, 255, 25);
    float x = mLevelUpDX * t + mX;
    float y = mLevelUpDY * t + c * mScroll + sSharedScroll * kScreenHeight * mScroll + mY;
    if (mLevelUpScale == 0.0f)
    {
        DrawAt(g, x, y, light);
        return;
    }
    // k grows with b by |mLevelUpScale|; for example, b 1.5 with mLevelUpScale 0.4 gives 1.2. ox
    // and oy scale the origin offset and are zeroed by mKeepX, mKeepY or mWarpOrigin.
    const float k = (b - 1.0f) * std::fabs(mLevelUpScale) + 1.0f;
    float ox = mKeepX ? 0.0f : k - 1.0f;
    float oy = mKeepY ? 0.0f : k - 1.0f;
    if (mWarpOrigin)
        ox = oy = 0.0f;
    float kx = k;
    float ky = k;
    // A positive e adds a bump to the horizontal scale and origin, and a fifth of that bump
    // vertically.
    if (e > 0)
    {
        const float w = std::clamp(std::fabs(mScroll) * mLevelUpWarp, 0.0f, 1.0f);
        const float bump = InterpolateFloat2(e, 0.0f, w, 0.0f, 20, 20);
        kx = k + bump;
        ky = k + 0.2f * bump;
        ox += bump;
        oy += 0.2f * bump;
    }
    // Scales of 10 or more fade the plain image out instead, at alpha 255 - 1275t: 128 at t 0.1,
    // and gone from t 0.2.
    if (mLevelUpScale >= 10.0f)
    {
        const int alpha = 255 - static_cast<int>(5.0f * 255.0f * t);
        if (alpha > 0)
        {
            ColorizeScope scope(g, alpha);
            Draw(g);
        }
        return;
    }
    // Scales above 1 slide the unscaled, unlit image sideways, away from x 512, by 500 per unit of
    // t.
    if (mLevelUpScale > 1.0f)
    {
        x += x < 512.0f ? -500.0f * t : 500.0f * t;
        kx = ky = 1.0f;
        light = 0;
    }
    LazyTransform transform;
    if (mRotation != 0.0f)
        transform.RotateRad(mRotation);
    transform.Scale(kx * mScaleX, ky * mScaleY);
    transform.Translate(ox * mLevelUpOriginX + image->GetWidth() * mScaleX * 0.5f + x,
                        oy * mLevelUpOriginY + image->GetHeight() * mScaleY * 0.5f + y);
    DrawTransformed(g, transform, light);
}

void BackgroundElement::DrawLit(Graphics* g, float fraction)
{
    MemoryImage* dark = GetDarkImage();
    MemoryImage* lit = GetLightImage();
    if (dark == nullptr)
        return;
    // A fraction of 0.5 gives alpha 127. The plain image is drawn under the lit one only while
    // partly lit, so at full light only the lit image shows.
    const int alpha = std::clamp(static_cast<int>(fraction * 255.0f), 0, 255);
    if (lit == nullptr || lit == dark || alpha <= 0)
    {
        Draw(g);
        return;
    }
    if (alpha < 255)
        Draw(g);
    ColorizeScope scope(g, alpha);
    DrawImageAtPlace(g, lit);
}

void BackgroundElement::DeleteImageBuffers()
{
    if (MemoryImage* dark = GetDarkImage())
        dark->DeleteExtraBuffers();
    if (MemoryImage* lit = GetLightImage())
        lit->DeleteExtraBuffers();
}

// Acts only on a 1x1 dark image when both images have palettes. A copy of the lit image that
// shares its pixel indices takes the dark palette, copied as 256 entries, and replaces the dark
// image.
void BackgroundElement::ApplyDarkPalette()
{
    MemoryImage* dark = GetDarkImage();
    MemoryImage* lit = GetLightImage();
    if (dark == nullptr || lit == nullptr || !dark->mPalette || !lit->mPalette)
        return;
    if (dark->GetWidth() != 1 || dark->GetHeight() != 1)
        return;
    MemoryImage* copy = MemoryImage::DuplicateSharingIndices(lit);
    if (copy == nullptr)
        return;
    std::memcpy(copy->mPalette.get(), dark->mPalette.get(), 256 * sizeof(uint32_t));
    copy->BitsChanged();
    AssignWrappedImage(mDarkImage, copy, true);
}

}
