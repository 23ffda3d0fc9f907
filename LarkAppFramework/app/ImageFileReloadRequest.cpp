/*
 * Reloads an image file by keeping a copy of the original load request, set up so that a reload
 * always decodes full pixels. Load decodes through ImageLib and records the file it read.
 * PrepareReload clears the previous attempt's results before the next load.
 */
#include "app/ImageFileReloadRequest.h"

#include "imagecodecs/DecodedImageTransfer.h"

namespace Lark
{

ImageFileReloadRequest::ImageFileReloadRequest(const ImageLoadParams& params, const std::string& loadedPath)
    : mParams(params), mLoadedPath(loadedPath)
{
    // Size-only and deferred loading are both turned off, so every Load decodes the pixels; any
    // stored error is cleared as well.
    mParams.mSizeOnly = false;
    mParams.mDeferPixels = false;
    mParams.mError.clear();
}

std::unique_ptr<ImageReloadRequest> ImageFileReloadRequest::Clone() const
{
    return std::unique_ptr<ImageReloadRequest>(new ImageFileReloadRequest(*this));
}

bool ImageFileReloadRequest::Load(DecodedImage& out)
{
    // The load works on a copy, so mParams stays as set for the next reload. If the load fails,
    // mLoadedPath keeps its earlier value.
    ImageLoadParams params = mParams;
    if (!ImageLib::LoadDecodedImage(params, out))
        return false;
    mLoadedPath = out.mFilePath;
    return true;
}

void ImageFileReloadRequest::PrepareReload()
{
    // Clears the found path and the error, so the next Load does not start from what the previous
    // attempt left.
    mParams.mFoundPath.clear();
    mParams.mError.clear();
}

}
