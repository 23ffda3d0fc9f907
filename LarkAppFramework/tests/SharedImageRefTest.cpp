#include "graphics/SharedImageRef.h"

#include "graphics/Image.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace Lark;

namespace
{
// An image that counts its deletions.
class CountedImage : public Image
{
public:
    explicit CountedImage(int* deletions) : mDeletions(deletions) {}
    ~CountedImage() override { ++*mDeletions; }

private:
    int* mDeletions;
};

// A table entry as the application makes it, with its release flag.
struct Entry
{
    std::atomic<bool> mReleased{false};
    SharedImage mShared;
    Entry() { mShared.mReleaseFlag = &mReleased; }
};
}

TEST(SharedImageRef, CopiesCountTheEntryAndNeverOwn)
{
    int deletions = 0;
    CountedImage* image = new CountedImage(&deletions);
    {
        SharedImageRef owner;
        owner.AssignImage(image);
        owner.mOwnsImage = true;
        {
            SharedImageRef copy(owner);
            EXPECT_EQ(copy.GetImage(), image);
            EXPECT_FALSE(copy.mOwnsImage);
        }
        EXPECT_EQ(deletions, 0); // the copy's end leaves the image alive
        EXPECT_EQ(owner.GetImage(), image);
    }
    EXPECT_EQ(deletions, 1); // the owner's end deletes it

    Entry entry;
    {
        SharedImageRef first(&entry.mShared);
        SharedImageRef second(first);
        SharedImageRef third;
        third = second;
        EXPECT_EQ(entry.mShared.mRefCount.load(), 3);
    }
    EXPECT_EQ(entry.mShared.mRefCount.load(), 0);
    EXPECT_TRUE(entry.mReleased.load());
}

TEST(SharedImageRef, AssignTakesTheEntryButNotTheDirectImage)
{
    int deletions = 0;
    CountedImage image(&deletions);
    SharedImageRef direct;
    direct.AssignImage(&image);
    SharedImageRef target;
    target = direct;
    EXPECT_TRUE(target.IsNull());
    EXPECT_EQ(target.mSharedImage, nullptr);

    Entry entry;
    MemoryImage* picture = new MemoryImage(nullptr);
    entry.mShared.mImage = picture;
    SharedImageRef both(&entry.mShared);
    both.AssignImage(&image); // the direct image hides the entry's
    EXPECT_EQ(both.GetImage(), &image);
    EXPECT_EQ(both.GetMemoryImage(), nullptr); // not a software image
    EXPECT_EQ(both.GetSharedEntryImage(), nullptr); // AssignImage dropped the entry
    SharedImageRef entryRef(&entry.mShared);
    EXPECT_EQ(entryRef.GetMemoryImage(), picture);
    EXPECT_EQ(entryRef->mWidth, 0);
    entryRef.Release();
    delete picture;
}

TEST(SharedImageRef, ReleasingTheLastReferenceRaisesTheFlagOnce)
{
    Entry entry;
    SharedImageRef ref(&entry.mShared);
    EXPECT_TRUE(ref.IsNull()); // an entry without an image stands for none
    ref.Release();
    EXPECT_TRUE(entry.mReleased.load());
    entry.mReleased = false;
    ref.Release(); // already empty: nothing more
    EXPECT_FALSE(entry.mReleased.load());
    EXPECT_EQ(entry.mShared.mRefCount.load(), 0);
}

TEST(SharedImageRef, SelfAssignmentKeepsTheReference)
{
    Entry entry;
    SharedImageRef ref(&entry.mShared);
    SharedImageRef& alias = ref;
    ref = alias;
    EXPECT_EQ(ref.mSharedImage, &entry.mShared);
    EXPECT_EQ(entry.mShared.mRefCount.load(), 1);
    EXPECT_FALSE(entry.mReleased.load()); // the count never touched 0
    ref.AssignEntry(&entry.mShared);
    EXPECT_EQ(entry.mShared.mRefCount.load(), 1);
    EXPECT_FALSE(entry.mReleased.load());
}

TEST(SharedImageRef, ReleaseForgetsOwnership)
{
    int deletions = 0;
    CountedImage* owned = new CountedImage(&deletions);
    CountedImage borrowed(&deletions);
    SharedImageRef ref;
    ref.AssignImage(owned);
    ref.mOwnsImage = true;
    ref.AssignImage(&borrowed); // releases (deletes) the owned one first
    EXPECT_EQ(deletions, 1);
    EXPECT_FALSE(ref.mOwnsImage);
    ref.Release(); // the borrowed image is not deleted
    EXPECT_EQ(deletions, 1);
}
