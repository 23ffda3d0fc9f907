// The application's images: loading pictures through the image codecs, the
// table of shared images keyed by name and variant, the register of every
// software image, and the memory accounting over them.
//
// Threads: the loading thread loads and shares images while the main thread
// draws and releases them. mCritSect guards mImageSet and mSharedImages.
// An entry is published once its image is made: the thread that inserted
// it loads the image without holding mCritSect (so the main loop is not
// held up by a decode), then stores it and clears the entry's loading flag
// under gSharedLoadLock; lookups that find the entry still loading wait for
// that. The release pass deletes only entries whose count is 0, and the
// loading thread holds a reference for as long as it loads, so a release
// never meets an image being made.
#include "app/LarkAppBase.h"

#include "app/ImageFileReloadRequest.h"
#include "graphics/MemoryImage.h"
#include "graphics/NativeDisplay.h"
#include "graphics/x3d/X3DInterfaceImpl.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/ImageLoadParams.h"
#include "imagecodecs/ImageLoader.h"
#include "platform/Platform.h"
#include "sound/SoundManager.h"

#include "threads/MutexLock.h"
#include "files/PathUtil.h"
#include "text/StringUtil.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace Lark
{

namespace
{
std::mutex gSharedLoadLock;
std::condition_variable gSharedLoadDone;

int32_t ClampToInt32(int64_t value)
{
    return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, value)));
}

// Bytes of the display's shared texture pages (none without an accelerated
// interface). Main thread: the interface belongs to it.
int64_t SharedTextureBytes(NativeDisplay* display)
{
    if (display == nullptr)
        return 0;
    X3DInterfaceImpl* device = dynamic_cast<X3DInterfaceImpl*>(display->m3DInterface);
    return device != nullptr ? device->GetSharedTextureMemSize() : 0;
}

// Stores the loaded image (or null) in the entry and wakes the lookups
// waiting for it.
void PublishSharedImage(SharedImage& entry, Image* image)
{
    {
        std::lock_guard<std::mutex> lock(gSharedLoadLock);
        entry.mImage = image;
        entry.mLoading = false;
    }
    gSharedLoadDone.notify_all();
}

void WaitForSharedImage(SharedImage& entry)
{
    if (!entry.mLoading)
        return;
    std::unique_lock<std::mutex> lock(gSharedLoadLock);
    gSharedLoadDone.wait(lock, [&entry] { return !entry.mLoading; });
}
}

void LarkAppBase::AddMemoryImage(MemoryImage* image)
{
    MutexLock lock(mCritSect);
    mImageSet.insert(image);
}

void LarkAppBase::RemoveMemoryImage(MemoryImage* image)
{
    MutexLock lock(mCritSect);
    mImageSet.erase(image);
}

Image* LarkAppBase::CreateImage()
{
    Image* image = mPlatform->CreateImage();
    return image != nullptr ? image : new MemoryImage();
}

Font* LarkAppBase::CreateSysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline,
                                 bool)
{
    return mPlatform->CreateSysFont(face, pointSize, bold, italic, underline);
}

MemoryImage* LarkAppBase::GetImageFromFile(ImageLoadParams& request, bool updateAlpha, bool)
{
    DecodedImage decoded;
    std::unique_ptr<ImageLib::Image> sizeOnly;
    if (request.mSizeOnly || request.mDeferPixels)
    {
        // Only the size now; the pixels come through the reload request
        // when the image is first used.
        ImageLoadParams probe = request;
        probe.MakeSizeOnly();
        sizeOnly.reset(ImageLib::GetImage(probe));
        request.mFoundPath = probe.mFoundPath;
        request.mError = probe.mError;
        if (!sizeOnly || !ImageLib::IsSaneImageSize(sizeOnly->mWidth, sizeOnly->mHeight))
            return nullptr;
    }
    else if (!ImageLib::LoadDecodedImage(request, decoded))
    {
        return nullptr;
    }

    Image* made = CreateImage();
    MemoryImage* image = dynamic_cast<MemoryImage*>(made);
    if (image == nullptr)
    {
        delete made;
        image = new MemoryImage();
    }
    if (sizeOnly)
    {
        image->mWidth = sizeOnly->mWidth;
        image->mHeight = sizeOnly->mHeight;
        image->mReloadRequest.reset(new ImageFileReloadRequest(request, sizeOnly->mPath));
        image->mFileName = GetPathFileName(sizeOnly->mPath, false);
        if (sizeOnly->mLogicalWidth != 0 && sizeOnly->mLogicalHeight != 0)
            image->SetLogicalSize(sizeOnly->mLogicalWidth, sizeOnly->mLogicalHeight);
    }
    else
    {
        ImageFileReloadRequest reload(request, decoded.mFilePath);
        image->SetFromDecodedImage(decoded, &reload);
        if (updateAlpha)
            image->UpdateAlphaFlags();
    }
    image->mFilePath = request.mFileName;
    return image;
}

SharedImageRef LarkAppBase::GetSharedImage(ImageLoadParams& request, const std::string& variant, bool* isNew, bool)
{
    SharedImageRef ref;
    SharedImage* entry = nullptr;
    bool inserted = false;
    {
        MutexLock lock(mCritSect);
        auto result = mSharedImages.try_emplace(std::make_pair(StringToUpper(request.mFileName), StringToUpper(variant)));
        entry = &result.first->second;
        inserted = result.second;
        if (inserted)
        {
            entry->mReleaseFlag = &mSharedImagesReleased;
            entry->mLoading = true;
        }
        // Taken under the lock: an entry waiting for the release pass is
        // revived before the pass can see its count at 0.
        ref.AssignEntry(entry);
    }
    if (isNew != nullptr)
        *isNew = inserted;
    if (!inserted)
    {
        WaitForSharedImage(*entry);
        return ref;
    }

    Image* image = nullptr;
    try
    {
        if (!request.mFileName.empty() && request.mFileName[0] == '!')
            image = CreateImage(); // a placeholder the caller fills
        else
            image = GetImageFromFile(request, false);
        if (MemoryImage* picture = request.mPalettize ? dynamic_cast<MemoryImage*>(image) : nullptr)
        {
            if (picture->HasPixelData())
                picture->Palettize();
            else
                picture->mPalettizeOnReload = true;
        }
    }
    catch (...)
    {
        PublishSharedImage(*entry, nullptr);
        throw;
    }
    PublishSharedImage(*entry, image);
    return ref;
}

void LarkAppBase::ReleaseQueuedImages()
{
    ReleaseSharedImages(false);
}

void LarkAppBase::ReleaseSharedImages(bool all)
{
    MutexLock lock(mCritSect);
    if (!all && !mSharedImagesReleased.exchange(false))
        return;
    for (auto it = mSharedImages.begin(); it != mSharedImages.end();)
    {
        SharedImage& entry = it->second;
        if (!all && entry.mRefCount.load() != 0)
        {
            ++it;
            continue;
        }
        delete entry.mImage;
        entry.mImage = nullptr;
        it = mSharedImages.erase(it);
    }
    if (all)
        mSharedImagesReleased = false;
}

int32_t LarkAppBase::ComputeMemoryUsage()
{
    MutexLock lock(mCritSect);
    int64_t total = mSoundManager != nullptr ? mSoundManager->GetTotalDataSize() : 0;
    total += SharedTextureBytes(mDisplay);
    for (MemoryImage* image : mImageSet)
        total += image->GetMemSize();
    mMemoryInUse = ClampToInt32(total);
    mPlatformMemoryInUse = mPlatform->GetMemoryInUse();
    return ClampToInt32(int64_t(mMemoryInUse) + mPlatformMemoryInUse);
}

int32_t LarkAppBase::GetMemoryUsedSince(int32_t from, int32_t to)
{
    MutexLock lock(mCritSect);
    int64_t total = mSoundManager != nullptr ? mSoundManager->GetDataSizeUsedBetween(from, to) : 0;
    total += SharedTextureBytes(mDisplay);
    for (MemoryImage* image : mImageSet)
    {
        if (image->mLastUseStamp >= from && image->mLastUseStamp < to)
            total += image->GetMemSize();
    }
    return ClampToInt32(total);
}

void LarkAppBase::AddMemoryUsage(int32_t bytes)
{
    bool overBudget = false;
    {
        MutexLock lock(mCritSect);
        mMemoryInUse = ClampToInt32(int64_t(mMemoryInUse) + bytes);
        mPlatformMemoryInUse = ClampToInt32(int64_t(mPlatformMemoryInUse) + bytes);
        overBudget = bytes > 0 && (mMemoryInUse > mMemoryBudget || mPlatformMemoryInUse > mPlatformMemoryBudget);
    }
    // Outside the lock: the platform may answer with a purge.
    if (overBudget)
        mPlatform->MemoryBudgetExceeded();
}

uint32_t LarkAppBase::HSLToRGB(int hue, int saturation, int lightness)
{
    const int h = std::clamp(hue, 0, 255);
    const int s = std::clamp(saturation, 0, 255);
    const int l = std::clamp(lightness, 0, 255);
    const int v = l <= 127 ? l * (s + 255) / 255 : l + s - (s * l) / 255;
    const int m = int(2.0 * l - v);
    const int sector = (h * 6) / 256;
    const int frac = h - (sector * 256) / 6;
    const double d = (frac * 6) * (v - m) / 255.0;
    const int up = std::min(int(m + d), 255);
    const int down = std::max(int(v - d), 0);
    int red, green, blue;
    switch (sector)
    {
    case 0: red = v; green = up; blue = m; break;
    case 1: red = down; green = v; blue = m; break;
    case 2: red = m; green = v; blue = up; break;
    case 3: red = m; green = down; blue = v; break;
    case 4: red = up; green = m; blue = v; break;
    default: red = v; green = m; blue = down; break;
    }
    return 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

}
