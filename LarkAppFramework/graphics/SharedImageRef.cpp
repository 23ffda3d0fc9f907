#include "graphics/SharedImageRef.h"

#include "graphics/MemoryImage.h"

namespace Lark
{

SharedImageRef::SharedImageRef(const SharedImageRef& other)
    : mSharedImage(other.mSharedImage), mUnsharedImage(other.mUnsharedImage), mOwnsImage(false)
{
    AddReference(mSharedImage);
}

SharedImageRef::SharedImageRef(SharedImage* entry) : mSharedImage(entry)
{
    AddReference(mSharedImage);
}

SharedImageRef::~SharedImageRef()
{
    Release();
}

SharedImageRef& SharedImageRef::operator=(const SharedImageRef& other)
{
    // The new reference is taken before the old one is dropped, so assigning
    // a reference to itself (or to another holder of the same last entry)
    // never lets the count touch 0 in between.
    SharedImage* entry = other.mSharedImage;
    AddReference(entry);
    Release();
    mSharedImage = entry;
    return *this;
}

void SharedImageRef::AssignEntry(SharedImage* entry)
{
    AddReference(entry);
    Release();
    mSharedImage = entry;
}

void SharedImageRef::AssignImage(Image* image)
{
    if (image == mUnsharedImage && mSharedImage == nullptr)
        return; // keeps an owned image alive rather than deleting what it then holds
    Release();
    mUnsharedImage = image;
}

void SharedImageRef::Release()
{
    if (mOwnsImage)
        delete mUnsharedImage;
    mUnsharedImage = nullptr;
    // A reference that owned its image owns nothing once that image is gone:
    // a direct image assigned later belongs to its holder until told again.
    mOwnsImage = false;
    if (mSharedImage != nullptr)
    {
        // The flag is read before the count drops: once it reaches 0 the
        // main thread's release pass may erase the entry at any moment.
        std::atomic<bool>* releaseFlag = mSharedImage->mReleaseFlag;
        if (mSharedImage->mRefCount.fetch_sub(1) == 1 && releaseFlag != nullptr)
            releaseFlag->store(true);
        mSharedImage = nullptr;
    }
}

Image* SharedImageRef::GetImage() const
{
    if (mUnsharedImage != nullptr)
        return mUnsharedImage;
    return mSharedImage != nullptr ? mSharedImage->mImage : nullptr;
}

MemoryImage* SharedImageRef::GetMemoryImage() const
{
    return dynamic_cast<MemoryImage*>(GetImage());
}

Image* SharedImageRef::GetSharedEntryImage() const
{
    return mSharedImage != nullptr ? mSharedImage->mImage : nullptr;
}

void SharedImageRef::AddReference(SharedImage* entry)
{
    if (entry != nullptr)
        entry->mRefCount.fetch_add(1);
}

}
