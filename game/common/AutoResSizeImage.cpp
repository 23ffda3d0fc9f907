/*
 * Swaps a memory image's logical size for its pixel size and turns off texture scaling, after
 * reading the scale from the image. The saved sizes go back in Restore, which the destructor also
 * calls and which acts only once.
 */
#include "common/AutoResSizeImage.h"

#include "graphics/MemoryImage.h"
#include "graphics/x3d/X3DTextureData.h"

namespace Lark
{

AutoResSizeImage::AutoResSizeImage(Image* image, bool fromWindow) : AutoResSizeScale(false)
{
    // Taken first, while the image still holds the pixel size that the lines below erase.
    AutoResSizeScaleFromImage(image, fromWindow);
    mImage = dynamic_cast<MemoryImage*>(image);
    if (mImage == nullptr)
        return;
    mImage->PrepareForDrawing(false);
    mRealWidth = mImage->mPixelWidth;
    mRealHeight = mImage->mPixelHeight;
    mWidth = mImage->mWidth;
    mHeight = mImage->mHeight;
    if (mRealWidth == 0)
        return;
    mImage->mPixelWidth = 0;
    mImage->mPixelHeight = 0;
    mImage->mWidth = mRealWidth;
    mImage->mHeight = mRealHeight;
    if (mImage->mTextureData != nullptr)
        mImage->mTextureData->mScaled = false;
    // Set only after a change, so Restore does nothing for other images.
    mRestored = false;
}

AutoResSizeImage::~AutoResSizeImage()
{
    Restore();
}

void AutoResSizeImage::Restore()
{
    if (mRestored)
        return;
    mRestored = true;
    mImage->mPixelWidth = mRealWidth;
    mImage->mPixelHeight = mRealHeight;
    mImage->mWidth = mWidth;
    mImage->mHeight = mHeight;
    if (mImage->mTextureData != nullptr)
        mImage->mTextureData->mScaled = true;
}

}
