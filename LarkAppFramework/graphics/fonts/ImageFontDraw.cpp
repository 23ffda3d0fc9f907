// Drawing a text with the active layers of an ImageFont: every glyph of
// every layer becomes a render command, the commands are sorted into
// drawing-order buckets, and the buckets are drawn in order, so that every
// glyph of a lower order is drawn before any glyph of a higher one across
// the whole text.
#include "graphics/fonts/ImageFont.h"

#include "text/LarkString.h"
#include "threads/Mutex.h"
#include "threads/MutexLock.h"
#include "math/TransformMatrix.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/FontLayer.h"

#include <algorithm>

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

int ClampBucket(int value, int low, int high)
{
    return std::min(std::max(value, low), high);
}

// min(255, mult x colour / 255 + add) per channel, the division truncating.
int CombineChannel(int colour, int mult, int add)
{
    return std::min(255, mult * colour / 255 + add);
}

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

    int used = 0;
    int32_t pen = x;
    uint32_t previous = 0;
    for (int ci = 0; ci < text.Length(); ++ci)
    {
        const uint32_t c = mFontData->MapChar(text.CharAt(ci));
        int32_t next = pen;
        for (ActiveFontLayer& active : mActiveLayers)
        {
            const FontLayer& layer = *active.mBaseFontLayer;
            const int index = layer.FindCharDataIndex(c);
            const CharData& r = layer.mCharData[index];
            const int kerning = previous != 0 ? r.GetKerning(previous) : 0;
            const float s = active.mScale;
            float gx;
            float gy;
            int32_t end;
            Rect src = r.mImageRect;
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
            }
            next = std::max(next, end);
            if (src.mWidth <= 0 || used >= kPoolSize)
                continue;
            if (active.mResolvedColor.mAlpha < 1)
                continue;
            RenderCommand& command = gRenderPool[used++];
            command.mImage = active.mImage ? active.mImage->Get() : nullptr;
            command.mColor = active.mResolvedColor;
            command.mDrawMode = active.mResolvedDrawMode;
            command.mX = gx;
            command.mY = gy;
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
        previous = c;
    }

    for (int b = lo; b <= hi; ++b)
    {
        for (RenderCommand* command = gBucketHead[b]; command != nullptr; command = command->mNext)
        {
            if (command->mImage == nullptr)
                continue;
            g->SetDrawMode(command->mDrawMode);
            g->SetColor(command->mColor);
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
            else if (mSubPixelPlacement)
            {
                g->DrawImageFSrc(command->mImage, command->mX + mSubPixelX, command->mY + mSubPixelY, src);
            }
            else
            {
                g->DrawImageSrc(command->mImage, static_cast<int>(command->mX), static_cast<int>(command->mY), src);
            }
        }
    }

    g->SetDrawMode(savedDrawMode);
    g->SetColor(savedColor);
    g->SetColorizeImages(savedColorize);
    g->SetFastStretch(savedFastStretch);
    g->SetLinearBlend(savedLinearBlend);
}

}
