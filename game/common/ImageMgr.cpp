/*
 * Keeps named image holders in a case-blind map and lets the game look them up, replace them and
 * drop them. Adding or storing a holder marks its image purgeable when mPurgeable is on. The
 * memory total and the purge offers walk every entry and skip holders with no image. After a
 * purge, RemoveImagesWithoutData drops the entries left without pixels.
 */
#include "common/ImageMgr.h"

#include "core/PurgeEntry.h"

namespace Lark
{

ImageMgr::~ImageMgr()
{
    Clear();
}

WrappedImageRef ImageMgr::FindImage(const std::string& name) const
{
    auto it = mImages.find(name);
    return it != mImages.end() ? it->second : WrappedImageRef();
}

WrappedImageRef ImageMgr::AddImage(const std::string& name, MemoryImage* image)
{
    WrappedImageRef holder(new WrappedImage(image, true));
    // Assigning over a name already present releases the cache's reference to the earlier holder,
    // which lives on only if something else holds it.
    mImages[name] = holder;
    ApplyPurgeable(holder);
    return holder;
}

void ImageMgr::SetImageRef(const std::string& name, const WrappedImageRef& holder)
{
    mImages[name] = holder;
    ApplyPurgeable(holder);
}

int ImageMgr::RemoveImage(const std::string& name)
{
    // Names compare without case, so removing "Bg" also removes an entry stored as "bg".
    return int(mImages.erase(name));
}

void ImageMgr::Clear()
{
    // Emptied first, so that an image's destructor never meets a half-cleared map.
    ImageMap images;
    images.swap(mImages);
}

uint32_t ImageMgr::GetMemSize() const
{
    uint32_t total = 0;
    for (const auto& entry : mImages)
    {
        // Empty holders and holders whose image is null add nothing to the total.
        if (entry.second && entry.second->mObject != nullptr)
            total += uint32_t(entry.second->mObject->GetMemSize());
    }
    return total;
}

void ImageMgr::AddPurgeEntries(std::vector<PurgeEntry>& entries) const
{
    for (const auto& entry : mImages)
    {
        if (entry.second && entry.second->mObject != nullptr)
            entry.second->mObject->AddPurgeEntry(entries);
    }
}

void ImageMgr::RemoveImagesWithoutData()
{
    for (auto it = mImages.begin(); it != mImages.end();)
    {
        const WrappedImageRef& holder = it->second;
        // erase returns the next iterator, so the loop advances by hand only when it keeps an
        // entry.
        if (!holder || holder->mObject == nullptr || !holder->mObject->HasPixelData())
            it = mImages.erase(it);
        else
            ++it;
    }
}

void ImageMgr::ApplyPurgeable(const WrappedImageRef& holder) const
{
    // Purge bits are only ever set here; turning mPurgeable off later leaves earlier images
    // marked.
    if (mPurgeable && holder && holder->mObject != nullptr)
        holder->mObject->SetPurgeBits(true);
}

}
