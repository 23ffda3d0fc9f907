/*
 * Keeps one rotated copy of a source cell per slot. FindCurrent is the cheap check: it answers
 * only from the slot's remembered source, cell and angle, without touching the cache.
 * GetRotatedImage is the slow path. It records the new request, looks up its key in the shared
 * ImageMgr, and only on a miss measures, draws and stores a fresh copy. Clear forgets the slot, so
 * the next FindCurrent misses.
 */
#include "common/RotatedImage.h"

#include "common/DisplayMode.h"
#include "common/ImageMgr.h"

#include "graphics/CalcBoundsImage.h"
#include "graphics/Graphics.h"
#include "graphics/ImageUtil.h"
#include "graphics/MemoryImage.h"

#include "math/LazyTransform.h"
#include "text/StringFormat.h"

namespace Lark
{

Image* RotatedImage::FindCurrent(Image* source, const LazyTransform& transform, const Rect& src) const
{
    // The angle is compared exactly against the float stored by GetRotatedImage, so any change
    // misses here, even one that the cache key's four-decimal rounding would still find.
    if (source != mSource || src.mY != mCell || !(transform.GetAngle() == mAngle))
        return nullptr;
    return mImage ? mImage->mObject : nullptr;
}

Image* RotatedImage::GetRotatedImage(Graphics* g, Image* source, const LazyTransform& transform, const Rect& src,
                                     ImageMgr* cache, const std::string& baseKey)
{
    mSource = source;
    mAngle = transform.GetAngle();
    mCell = src.mY;
    // Example: base key "blk", cell 64 and angle 0.5 give "blk_64_0.5000".
    const std::string key = baseKey + FormatString("_%d_%.4f", mCell, double(mAngle));
    mImage = cache->FindImage(key);
    // A cached wrapper without an image counts as a miss and is filled below.
    if (mImage && mImage->mObject != nullptr)
        return mImage->mObject;

    const bool linear = g->GetLinearBlend();
    // This first pass draws into a bounds-only image to learn the area the turned cell covers. It
    // uses the caller's blend mode so the measure matches the real draw.
    CalcBoundsImage bounds(false);
    {
        Graphics measure(&bounds);
        CalcBoundsImage::PrepareGraphics(&measure);
        measure.SetLinearBlend(linear);
        measure.DrawImageTransformSrc(source, transform, src, 0.0f, 0.0f);
    }
    // The +4 gives 2 pixels of margin on each side. The second pass draws with the transform's
    // origin at the copy's centre.
    const int width = bounds.GetBoundsWidth() + 4;
    const int height = bounds.GetBoundsHeight() + 4;
    MemoryImage* copy = new MemoryImage();
    copy->Create(width, height);
    AssignWrappedImage(mImage, copy, true);
    {
        Graphics draw(copy);
        draw.SetLinearBlend(linear);
        draw.DrawImageTransformSrc(source, transform, src, float(width / 2), float(height / 2));
    }
    if (GetDisplayMode() == 0)
    {
        // The 800 x 600 art set: the copy keeps its logical size but holds
        // only as many pixels as that art has.
        const int realWidth = int(float(width) * 800.0f * (1.0f / 1024.0f));
        const int realHeight = int(float(height) * 600.0f / 768.0f);
        // When the resize gives null, the full-size copy stays bound.
        if (MemoryImage* small = ResizeImage(copy, realWidth, realHeight, 0))
        {
            small->SetLogicalSize(width, height);
            AssignWrappedImage(mImage, small, true);
        }
    }
    // Stored under the key so that other slots showing the same cell at the same angle find this
    // copy.
    cache->SetImageRef(key, mImage);
    return mImage->mObject;
}

void RotatedImage::Clear()
{
    mSource = nullptr;
    mImage = nullptr;
    mAngle = 0.0f;
    mCell = 0;
}

}
