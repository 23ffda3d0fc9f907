// Drawing a text with the active layers of an ImageFont: every glyph of
// every layer becomes a render command, the commands are sorted into
// drawing-order buckets, and the buckets are drawn in order, so that every
// glyph of a lower order is drawn before any glyph of a higher one across
// the whole text.
//
// Under a transform that only scales (and moves), a font that can render its
// glyphs at the scaled size (GlyphDataAtScale) has its own layers drawn from
// those glyphs, placed on whole real pixels with the transform set aside:
// resampling small glyphs by a fraction would drop or double their stems.
#include "graphics/fonts/ImageFont.h"

#include "text/LarkString.h"
#include "threads/Mutex.h"
#include "threads/MutexLock.h"
#include "math/TransformMatrix.h"
#include "graphics/DrawCoord.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/FontLayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Lark
{

namespace
{

// A destination width meaning "draw unscaled".
const float kUnscaled = -1000.0f;

struct RenderCommand
{
    MemoryImage* mImage;
    float mX;
    float mY;
    float mDestWidth;
    float mDestHeight;
    Rect mSrcRect;
    int32_t mDrawMode;
    Color mColor;
    bool mOnRealPixels; // placed in real pixels, drawn with the transform set aside
    RenderCommand* mNext;
};

const int kPoolSize = 4096;
const int kBucketCount = 256;

// Shared by every bitmap font, so drawing holds gFontDrawMutex throughout.
// No allocation per string: the pool and the buckets are fixed, and each
// bucket is a singly linked list with a tail pointer.
RenderCommand gRenderPool[kPoolSize];
RenderCommand* gBucketHead[kBucketCount];
RenderCommand* gBucketTail[kBucketCount];
Mutex gFontDrawMutex;
// Per active layer of the string being drawn: the layer of the glyph data at
// the transform's scale that stands for it, null where the layer is drawn
// through the transform. Kept between strings, so that it rarely allocates.
std::vector<const FontLayer*> gRealLayers;

// How far (real pixels) a glyph drawn on real pixels may stray from where
// the logical layout puts it. Within a word, glyphs keep the spacing of the
// scaled rendering up to that; each word starts where the layout puts it.
// So the text ends where it was measured to end, and what the scaled
// widths lack or add goes into the spaces between words.
const int kMaxRealDrift = 1;
// Scales of the two axes further apart than this ratio draw through the
// transform: glyphs of one size would not fit both.
const float kMaxAspectChange = 1.1f;

int ClampBucket(int value, int low, int high)
{
    return std::min(std::max(value, low), high);
}

// min(255, mult x colour / 255 + add) per channel, the division truncating.
int CombineChannel(int colour, int mult, int add)
{
    return std::min(255, mult * colour / 255 + add);
}

int RoundToPixel(float value)
{
    return DrawCoord(std::floor(value + 0.5f));
}

// The size of glyphs drawn 1:1 under m: the smaller of its two scales when m
// only scales (alike on both axes, within kMaxAspectChange) and moves, 0 for
// any other transform and for one that keeps the size.
float GlyphScaleOf(const Matrix3& m)
{
    if (m.m01 != 0.0f || m.m10 != 0.0f || !(m.m00 > 0.0f) || !(m.m11 > 0.0f))
        return 0.0f;
    if (m.m00 == 1.0f && m.m11 == 1.0f)
        return 0.0f;
    const float low = std::min(m.m00, m.m11);
    const float high = std::max(m.m00, m.m11);
    return high <= low * kMaxAspectChange ? low : 0.0f;
}

// Sets the context's transform and translation aside while glyphs placed
// on real pixels are drawn, and brings them back (at the latest when it
// goes). Swapping moves no matrices and allocates nothing.
class TransformAside
{
public:
    explicit TransformAside(Graphics& g) : mGraphics(g) {}
    ~TransformAside() { Set(false); }
    TransformAside(const TransformAside&) = delete;
    TransformAside& operator=(const TransformAside&) = delete;

    void Set(bool aside)
    {
        if (aside == mAside)
            return;
        mGraphics.mTransformStack.swap(mStack);
        std::swap(mGraphics.mTransX, mTransX);
        std::swap(mGraphics.mTransY, mTransY);
        mAside = aside;
    }

private:
    Graphics& mGraphics;
    std::vector<Matrix3> mStack;
    float mTransX = 0.0f;
    float mTransY = 0.0f;
    bool mAside = false;
};

}

FontData* ImageFont::GlyphDataAtScale(float)
{
    return nullptr;
}

void ImageFont::DrawString(Graphics* g, int x, int y, const LarkString& text, const Color& color, const Rect&)
{
    MutexLock lock(gFontDrawMutex);
    if (!mFontData->mInitialized)
        return;
    Prepare();

    const int lo = ClampBucket(mLowestOrder + 128, 0, kBucketCount - 1);
    const int hi = ClampBucket(mHighestOrder + 128, 0, kBucketCount - 1);
    for (int b = lo; b <= hi; ++b)
        gBucketHead[b] = gBucketTail[b] = nullptr;

    const int savedDrawMode = g->GetDrawMode();
    const Color savedColor = g->GetColor();
    const bool savedColorize = g->GetColorizeImages();
    const bool savedFastStretch = g->GetFastStretch();
    const bool savedLinearBlend = g->GetLinearBlend();
    g->SetColorizeImages(true);
    g->SetFastStretch(false);
    g->SetLinearBlend(true);

    for (ActiveFontLayer& active : mActiveLayers)
    {
        const FontLayer& base = *active.mBaseFontLayer;
        active.mResolvedDrawMode = base.mDrawMode == -1 ? savedDrawMode : base.mDrawMode;
        const Color& mult = active.mColorMultOverride.mAlpha >= 0 ? active.mColorMultOverride : base.mColorMult;
        const Color& add = active.mColorAddOverride.mAlpha >= 0 ? active.mColorAddOverride : base.mColorAdd;
        active.mResolvedColor = Color(CombineChannel(color.mRed, mult.mRed, add.mRed),
                                      CombineChannel(color.mGreen, mult.mGreen, add.mGreen),
                                      CombineChannel(color.mBlue, mult.mBlue, add.mBlue),
                                      CombineChannel(color.mAlpha, mult.mAlpha, add.mAlpha));
    }

    // Glyphs on real pixels: this font's own unscaled layers, when the
    // transform only scales and the font has glyphs for that scale. The
    // transform maps the context's coordinates with the translation added.
    const Matrix3* toReal = g->HasTransform() ? &g->TopTransform() : nullptr;
    const float glyphScale = toReal != nullptr ? GlyphScaleOf(*toReal) : 0.0f;
    const FontData* realData = glyphScale > 0.0f ? GlyphDataAtScale(glyphScale) : nullptr;
    gRealLayers.assign(mActiveLayers.size(), nullptr);
    if (realData != nullptr)
    {
        for (size_t k = 0; k < mActiveLayers.size(); ++k)
        {
            const ActiveFontLayer& active = mActiveLayers[k];
            if (active.mBaseFontLayer->mFontData == mFontData && active.mScale == 1.0f &&
                active.mAltFontLayer == nullptr)
                gRealLayers[k] = realData->FindLayer(active.mBaseFontLayer->mName);
        }
    }
    const auto realX = [&](float logicalX)
    { return RoundToPixel(toReal->m00 * (logicalX + g->mTransX) + toReal->m02); };
    const int realBaseline =
        realData != nullptr ? RoundToPixel(toReal->m11 * (y + g->mTransY) + toReal->m12) : 0;
    int32_t realPen = realData != nullptr ? realX(float(x)) : 0;

    int used = 0;
    int32_t pen = x;
    uint32_t previous = 0;
    for (int ci = 0; ci < text.Length(); ++ci)
    {
        const uint32_t c = mFontData->MapChar(text.CharAt(ci));
        int32_t next = pen;
        int32_t realNext = realPen;
        bool realAdvanced = false;
        for (size_t k = 0; k < mActiveLayers.size(); ++k)
        {
            ActiveFontLayer& active = mActiveLayers[k];
            const FontLayer& layer = *active.mBaseFontLayer;
            const int index = layer.FindCharDataIndex(c);
            const CharData& r = layer.mCharData[index];
            const int kerning = previous != 0 ? r.GetKerning(previous) : 0;
            const float s = active.mScale;
            float gx;
            float gy;
            int32_t end;
            Rect src = r.mImageRect;
            const FontLayer* realLayer = gRealLayers[k];
            // A layer whose glyphs did not fit one pre-scaled image has no
            // pre-scaled rectangles and draws through the matrix instead.
            const bool preScaled = s != 1.0f && mPreScaledImages &&
                                   static_cast<size_t>(index) < active.mScaledCharImageRects.size();
            if (s != 1.0f)
            {
                if (previous == 0)
                {
                    end = static_cast<int32_t>(r.mWidth * s + 0.5f + pen);
                    gx = (r.mOffsetX + layer.mOffsetX) * s + pen;
                }
                else
                {
                    end = static_cast<int32_t>((kerning + active.mSpacing + r.mWidth) * s + 0.5f + pen);
                    gx = (layer.mOffsetX - r.mWidth + r.mOffsetX) * s + end;
                }
                gy = y - (layer.mAscent - layer.mOffsetY - r.mOffsetY) * s;
                if (preScaled)
                    src = active.mScaledCharImageRects[index];
            }
            else
            {
                int32_t start = previous == 0 ? pen : pen + active.mSpacing + kerning;
                gx = static_cast<float>(layer.mOffsetX + start + r.mOffsetX);
                gy = static_cast<float>(y - layer.mAscent + layer.mOffsetY + r.mOffsetY);
                end = start + r.mWidth;
                if (realLayer != nullptr)
                {
                    const CharData& rr = realLayer->FindCharData(c);
                    const int32_t target = realX(float(start));
                    int32_t realStart = target;
                    if (previous != 0 && previous != ' ')
                    {
                        realStart =
                            realPen + RoundToPixel(active.mSpacing * glyphScale) + rr.GetKerning(previous);
                        realStart =
                            std::min(std::max(realStart, target - kMaxRealDrift), target + kMaxRealDrift);
                    }
                    realNext = std::max(realNext, realStart + rr.mWidth);
                    realAdvanced = true;
                    gx = static_cast<float>(realLayer->mOffsetX + realStart + rr.mOffsetX);
                    gy = static_cast<float>(realBaseline - realLayer->mAscent + realLayer->mOffsetY +
                                            rr.mOffsetY);
                    src = rr.mImageRect;
                }
            }
            next = std::max(next, end);
            if (src.mWidth <= 0 || used >= kPoolSize)
                continue;
            if (active.mResolvedColor.mAlpha < 1)
                continue;
            RenderCommand& command = gRenderPool[used++];
            if (realLayer != nullptr)
                command.mImage = realLayer->mImage ? realLayer->mImage->Get() : nullptr;
            else
                command.mImage = active.mImage ? active.mImage->Get() : nullptr;
            command.mColor = active.mResolvedColor;
            command.mDrawMode = active.mResolvedDrawMode;
            command.mX = gx;
            command.mY = gy;
            command.mOnRealPixels = realLayer != nullptr;
            command.mNext = nullptr;
            if (active.mAltFontLayer == nullptr)
            {
                command.mSrcRect = src;
                bool unscaled = s == 1.0f || preScaled;
                command.mDestWidth = unscaled ? kUnscaled : src.mWidth * s;
                command.mDestHeight = unscaled ? kUnscaled : src.mHeight * s;
            }
            else
            {
                command.mSrcRect = active.mAltFontLayer->FindCharData(c).mImageRect;
                const GlyphPlacement place = static_cast<size_t>(index) < active.mAltPlacements.size()
                                                 ? active.mAltPlacements[index]
                                                 : GlyphPlacement();
                command.mX += place.mX;
                command.mY += place.mY;
                command.mDestWidth = place.mWidth;
                command.mDestHeight = place.mHeight;
            }
            const int bucket = ClampBucket(layer.mBaseOrder + 128 + r.mOrder, lo, hi);
            if (gBucketTail[bucket] != nullptr)
                gBucketTail[bucket]->mNext = &command;
            else
                gBucketHead[bucket] = &command;
            gBucketTail[bucket] = &command;
        }
        pen = next;
        if (realData != nullptr)
            realPen = realAdvanced ? realNext : realX(float(next));
        previous = c;
    }

    TransformAside aside(*g);
    for (int b = lo; b <= hi; ++b)
    {
        for (RenderCommand* command = gBucketHead[b]; command != nullptr; command = command->mNext)
        {
            if (command->mImage == nullptr)
                continue;
            g->SetDrawMode(command->mDrawMode);
            g->SetColor(command->mColor);
            aside.Set(command->mOnRealPixels);
            const Rect& src = command->mSrcRect;
            if (command->mDestWidth != kUnscaled)
            {
                // A box of no extent (an alternate glyph that could not be
                // fitted) draws nothing.
                if (!(command->mDestWidth > 0.0f) || !(command->mDestHeight > 0.0f) || src.mWidth <= 0 ||
                    src.mHeight <= 0)
                    continue;
                TransformMatrix m;
                m.Scale(command->mDestWidth / src.mWidth, command->mDestHeight / src.mHeight);
                g->DrawImageMatrixSrc(command->mImage, m, src, command->mX + command->mDestWidth * 0.5f,
                                      command->mY + command->mDestHeight * 0.5f);
            }
            else if (mSubPixelPlacement && !command->mOnRealPixels)
            {
                g->DrawImageFSrc(command->mImage, command->mX + mSubPixelX, command->mY + mSubPixelY, src);
            }
            else
            {
                g->DrawImageSrc(command->mImage, static_cast<int>(command->mX), static_cast<int>(command->mY), src);
            }
        }
    }
    aside.Set(false);

    g->SetDrawMode(savedDrawMode);
    g->SetColor(savedColor);
    g->SetColorizeImages(savedColorize);
    g->SetFastStretch(savedFastStretch);
    g->SetLinearBlend(savedLinearBlend);
}

}
