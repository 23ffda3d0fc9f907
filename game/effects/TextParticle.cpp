/*
 * Draws a text particle, either directly with its font or from a cached image rendered once
 * through DrawText. The width is measured lazily and cached, and ClampToScreen uses it to keep the
 * text inside a rectangle. RenderTextImage measures DrawText's output on a bounds-only image and
 * renders it about the origin into a memory image. It stores the corner offset, so drawing puts
 * the image back at the particle position.
 */
#include "effects/TextParticle.h"

#include "app/LarkAppBase.h"
#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "graphics/CalcBoundsImage.h"
#include "graphics/Color.h"
#include "graphics/DrawCoord.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"

namespace Lark
{

namespace
{

constexpr int kMargin = 10;

}

TextParticle::TextParticle()
    : mDrawAsImage(gLarkApp == nullptr || !gLarkApp->Is3DAccelerated()), mFontId(FONT_ACME_NORMAL_OUTLINE_PLAIN_ID)
{
    mColor = 0xFFFFFF;
    mLife = 100;
    mFadeIn = 10;
    mFadeOut = 10;
}

TextParticle::~TextParticle() = default;

Font* TextParticle::GetFont() const
{
    return GetFontById(mFontId);
}

int TextParticle::GetWidth()
{
    // A missing font or a text of width 0 caches 0, so it is measured again on every call.
    if (mTextWidth == 0)
    {
        Font* font = GetFont();
        mTextWidth = font != nullptr ? font->StringWidth(mText) : 0;
    }
    return mTextWidth;
}

void TextParticle::ClampToScreen(float left, float top, float width, float height)
{
    const int half = GetWidth() / 2;
    const float x = mX - left;
    const float y = mY - top;
    // A left edge of 4 is inside the margin and moves the text right by 10 - 4 = 6. Otherwise a
    // right edge past width - 10 moves it left by the overflow. Vertically only the point itself
    // is checked.
    const int leftEdge = DrawCoord(x - static_cast<float>(half));
    if (leftEdge <= kMargin - 1)
        mX += static_cast<float>(kMargin - leftEdge);
    else if (half + x > width - kMargin)
        mX -= half + x - (width - kMargin);
    const int iy = DrawCoord(y);
    if (iy <= kMargin - 1)
        mY += static_cast<float>(kMargin - iy);
    else if (iy > height - kMargin)
        mY -= static_cast<float>(iy) - (height - kMargin);
}

void TextParticle::DrawText(Graphics* g, int alpha)
{
    Font* font = GetFont();
    if (font == nullptr)
        return;
    const int w = GetWidth();
    g->SetFont(font);
    // The baseline starts one ascent below y, which puts y at the top of the text. Any anchor
    // other than -1 raises it half a font height, centring the text on y.
    int baseline = DrawCoord(mY) + font->GetAscent();
    if (mVerticalAnchor != -1)
        baseline -= font->GetHeight() / 2;
    const float left = mX - static_cast<float>(w / 2);
    // The shadow is drawn at +2, +2 before the text at +1, +1, so it shows one pixel down and
    // right of it.
    if (mShadowColor != 0)
    {
        g->SetColor(Color::ColorFromIntAlpha(static_cast<uint32_t>(mShadowColor) & 0xFFFFFF, alpha));
        g->DrawString(mText, DrawCoord(left + 2.0f), baseline + 2);
    }
    g->SetColor(Color::ColorFromIntAlpha(mColor & 0xFFFFFF, alpha));
    g->DrawString(mText, DrawCoord(left + 1.0f), baseline + 1);
}

void TextParticle::RenderTextImage()
{
    const int fadeIn = mFadeIn;
    const int fadeOut = mFadeOut;
    const float x = mX;
    const float y = mY;
    // Fades and position are saved and zeroed while rendering, then restored, so the image is
    // built about the origin.
    mFadeIn = 0;
    mFadeOut = 0;
    mX = 0.0f;
    mY = 0.0f;
    CalcBoundsImage bounds(false);
    {
        Graphics measure(&bounds);
        CalcBoundsImage::PrepareGraphics(&measure);
        DrawText(&measure, 255);
    }
    Rect box = bounds.GetBoundsRect();
    // Adds one pixel of padding on each side. The padded box's corner becomes the offset added to
    // the position when the image is drawn.
    box.mX -= 1;
    box.mY -= 1;
    box.mWidth += 2;
    box.mHeight += 2;
    mImageOffsetX = box.mX;
    mImageOffsetY = box.mY;
    MemoryImage* image = new MemoryImage();
    image->Create(box.mWidth, box.mHeight);
    {
        Graphics draw(image);
        // Translating by minus the corner puts the bounds' top-left at the image's (0, 0).
        draw.Translate(-box.mX, -box.mY);
        DrawText(&draw, 255);
    }
    mTextImage.reset(RescaleImageToScreen(image));
    mFadeIn = fadeIn;
    mFadeOut = fadeOut;
    mX = x;
    mY = y;
}

void TextParticle::DrawParticle(Graphics* g)
{
    const int alpha = GetFadeAlpha(255);
    if (alpha <= 0)
        return;
    if (!mDrawAsImage)
    {
        DrawText(g, alpha);
        return;
    }
    if (!mTextImage)
        RenderTextImage();
    // The caller's colorize setting is restored afterwards. The white colour carries only the fade
    // alpha onto the cached image.
    const bool colorize = g->GetColorizeImages();
    g->SetColorizeImages(true);
    g->SetColor(Color::ColorFromIntAlpha(0xFFFFFF, alpha));
    g->DrawImage(mTextImage.get(), DrawCoord(mX + static_cast<float>(mImageOffsetX)),
                 DrawCoord(mY + static_cast<float>(mImageOffsetY)));
    g->SetColorizeImages(colorize);
}

}
