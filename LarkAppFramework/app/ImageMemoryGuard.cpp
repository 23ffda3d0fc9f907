/*
 * Measures how much an image's memory size changes over a scope: the constructor records the size
 * and marks the image as being measured, and the destructor reports the difference through
 * AddMemoryUsage.
 */
#include "app/ImageMemoryGuard.h"

#include "app/MemoryPurge.h"
#include "graphics/GraphicsHost.h"
#include "graphics/MemoryImage.h"

namespace Lark
{

ImageMemoryGuard::ImageMemoryGuard(MemoryImage* image) : mImage(image)
{
    // A null image, or one an outer guard is already measuring, leaves this guard inert, so the
    // change is counted only once.
    if (mImage == nullptr || mImage->mMemoryMeasuring)
    {
        mImage = nullptr;
        return;
    }
    mImage->mMemoryMeasuring = true;
    mImage->mLastUseStamp = gDrawUpdateCount;
    mSizeBefore = mImage->GetMemSize();
}

ImageMemoryGuard::~ImageMemoryGuard()
{
    if (mImage == nullptr)
        return;
    mImage->mMemoryMeasuring = false;
    // The subtraction is done in 64 bits so it cannot overflow before the result is narrowed.
    const int64_t change = int64_t(mImage->GetMemSize()) - mSizeBefore;
    if (change != 0)
        AddMemoryUsage(int32_t(change));
}

}
