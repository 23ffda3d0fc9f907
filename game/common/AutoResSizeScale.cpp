/*
 * Computes factors from design units to real pixels, either from the window's real size over its
 * logical size or from an image's pixel size over its logical size. The factors are then applied
 * to values, points and rectangles.
 */
#include "common/AutoResSizeScale.h"

#include "app/LarkAppBase.h"
#include "graphics/MemoryImage.h"
#include "graphics/Point.h"
#include "graphics/Rect.h"

namespace Lark
{

AutoResSizeScale::AutoResSizeScale(bool fromWindow)
{
    SetFromWindow(fromWindow);
}

void AutoResSizeScale::SetFromWindow(bool fromWindow)
{
    // Reset first, so an early return leaves 1, 1.
    mScaleX = 1.0f;
    mScaleY = 1.0f;
    if (!fromWindow || gLarkApp == nullptr || gLarkApp->mWidth <= 0 || gLarkApp->mHeight <= 0)
        return;
    mScaleX = float(gLarkApp->GetRealWidth()) / float(gLarkApp->mWidth);
    mScaleY = float(gLarkApp->GetRealHeight()) / float(gLarkApp->mHeight);
}

void AutoResSizeScale::AutoResSizeScaleFromImage(Image* image, bool fromWindow)
{
    MemoryImage* memoryImage = dynamic_cast<MemoryImage*>(image);
    const bool hasRealSize = memoryImage != nullptr && memoryImage->HasPixelSize();
    // Inside this branch the window's factors apply only if the image has a pixel size; otherwise
    // the result is 1, 1.
    if (fromWindow || !hasRealSize || image->mWidth <= 0 || image->mHeight <= 0)
    {
        SetFromWindow(hasRealSize);
        return;
    }
    mScaleX = float(memoryImage->mPixelWidth) / float(image->mWidth);
    mScaleY = float(memoryImage->mPixelHeight) / float(image->mHeight);
}

Point AutoResSizeScale::ScalePoint(const Point& p) const
{
    return Point(int(float(p.mX) * mScaleX), int(float(p.mY) * mScaleY));
}

Rect AutoResSizeScale::ScaleRect(const Rect& r) const
{
    // Each field is truncated on its own: (3, 0, 3, 0) at 1.5 gives x 4 and width 4, so the right
    // edge is 8, not 9.
    return Rect(int32_t(float(r.mX) * mScaleX), int32_t(float(r.mY) * mScaleY), int32_t(float(r.mWidth) * mScaleX),
                int32_t(float(r.mHeight) * mScaleY));
}

void AutoResSizeScale::ScaleFPoint(float x, float y, float& outX, float& outY) const
{
    outX = x * mScaleX;
    outY = y * mScaleY;
}

}
