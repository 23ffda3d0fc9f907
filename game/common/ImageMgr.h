#pragma once

#include "common/WrappedImage.h"

#include "core/RefCount.h"
#include "files/FileUtil.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Lark
{

struct PurgeEntry;

// A named cache of images the game makes while it runs (composed block
// pictures, background layers, thumbnails, rotated cells). Names compare
// without regard to letter case. The cache holds one reference to each
// holder; an image lives while the cache or any other holder refers to it.
// Owned through a counting pointer. Main thread only.
class ImageMgr : public RefCount
{
public:
    using ImageMap = std::map<std::string, WrappedImageRef, NoCaseLess>;

    ImageMap mImages;
    // Every image added or stored gets purge bits, so that the memory purge
    // may drop its pixels.
    bool mPurgeable = false;

    ImageMgr() = default;
    ~ImageMgr() override;

    // The holder stored under the name, or null.
    WrappedImageRef FindImage(const std::string& name) const;
    // Wraps image in a new owning holder and stores it under the name (the
    // earlier holder of that name is released); a null image stores an
    // empty holder. Returns the holder, which the cache keeps alive.
    WrappedImageRef AddImage(const std::string& name, MemoryImage* image);
    // Stores an existing holder (may be null) under the name.
    void SetImageRef(const std::string& name, const WrappedImageRef& holder);
    // The number of entries removed: 0 or 1.
    int RemoveImage(const std::string& name);
    void Clear();
    // Bytes held by the images of all holders.
    uint32_t GetMemSize() const;
    // Offers every image to a memory purge.
    void AddPurgeEntries(std::vector<PurgeEntry>& entries) const;
    // Drops the entries whose image is gone or holds no data any more (after
    // a purge).
    void RemoveImagesWithoutData();

private:
    void ApplyPurgeable(const WrappedImageRef& holder) const;
};

}
