/*
 * Builds load requests; MakeSizeOnly turns a request into a size-only one that looks up a single
 * name, preferring the file name.
 */
#include "imagecodecs/ImageLoadParams.h"

namespace Lark
{

ImageLoadParams::ImageLoadParams(const std::string& fileName, bool findSeparateAlpha)
    : mFindSeparateAlpha(findSeparateAlpha)
    , mFileName(fileName)
{
}

void ImageLoadParams::MakeSizeOnly()
{
    mSizeOnly = true;
    if (mFileName.empty())
        mFileName = mAlphaName;
    mAlphaName.clear();
}

}
