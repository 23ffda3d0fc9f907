#include "app/ImageMemoryGuard.h"
#include "app/LarkAppBase.h"
#include "app/MemoryPurge.h"
#include "graphics/GraphicsHost.h"
#include "graphics/MemoryImage.h"
#include "graphics/NativeDisplay.h"
#include "platform/Platform.h"
#include "imagecodecs/ImageLoadParams.h"
#include "tests/support/CodecTestFiles.h"
#include "tests/support/TraceApp.h"
#include "tests/X3DTestDevice.h"

#include "threads/MutexLock.h"
#include "core/PurgeEntry.h"
#include "text/StringUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Lark;

namespace
{
// An application with a picture "pics/Ball.png" (7 x 5 grey) in a fresh
// folder.
class AppImages : public testing::Test
{
protected:
    void SetUp() override
    {
        mFolder.Write("pics/Ball.png", CodecTest::ReadFixture("png_grey.png"));
        mBall = mFolder.Path("pics/Ball");
    }
    void TearDown() override { gDrawUpdateCount = 0; }

    size_t TableSize()
    {
        MutexLock lock(mApp.mCritSect);
        return mApp.mSharedImages.size();
    }
    bool IsRegistered(MemoryImage* image)
    {
        MutexLock lock(mApp.mCritSect);
        return mApp.mImageSet.count(image) != 0;
    }
    // A purgeable image of the ball (it has a reload request).
    MemoryImage* LoadBall()
    {
        ImageLoadParams request(mBall);
        MemoryImage* image = mApp.GetImageFromFile(request);
        EXPECT_NE(image, nullptr);
        return image;
    }

    TestFolder mFolder;
    TraceApp mApp;
    std::string mBall;
};

}

TEST_F(AppImages, SharedImagesAreFoundByUpperCaseNameAndVariant)
{
    struct Lookup
    {
        std::string mName;
        std::string mVariant;
        bool mNew;
        size_t mEntries;
    };
    // Upper-cased names are never on the disk: found only through the table.
    const Lookup lookups[] = {
        {mBall, "", true, 1},
        {StringToUpper(mBall), "", false, 1},
        {mBall, "glow", true, 2},
        {StringToUpper(mBall), "GLOW", false, 2},
    };
    std::vector<SharedImageRef> refs;
    for (const Lookup& lookup : lookups)
    {
        ImageLoadParams request(lookup.mName);
        bool isNew = !lookup.mNew;
        refs.push_back(mApp.GetSharedImage(request, lookup.mVariant, &isNew));
        EXPECT_EQ(isNew, lookup.mNew) << lookup.mName << " " << lookup.mVariant;
        EXPECT_EQ(TableSize(), lookup.mEntries);
        ASSERT_NE(refs.back().GetMemoryImage(), nullptr);
        EXPECT_EQ(refs.back()->mWidth, 7);
        EXPECT_EQ(refs.back()->mHeight, 5);
    }
    EXPECT_EQ(refs[0].GetImage(), refs[1].GetImage());
    EXPECT_EQ(refs[2].GetImage(), refs[3].GetImage());
    EXPECT_NE(refs[0].GetImage(), refs[2].GetImage());
    EXPECT_EQ(refs[0].mSharedImage->mRefCount.load(), 2);
}

TEST_F(AppImages, ReleasedImagesWaitForTheReleasePassAndCanBeRevived)
{
    ImageLoadParams request(mBall);
    SharedImageRef ref = mApp.GetSharedImage(request);
    MemoryImage* image = ref.GetMemoryImage();
    ASSERT_NE(image, nullptr);
    ref.Release();
    EXPECT_TRUE(mApp.mSharedImagesReleased.load());
    EXPECT_EQ(TableSize(), 1u);
    EXPECT_TRUE(IsRegistered(image)); // still alive until the pass

    bool isNew = true;
    SharedImageRef revived = mApp.GetSharedImage(request, "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(revived.GetMemoryImage(), image);
    mApp.ReleaseQueuedImages(); // held again: the pass keeps it
    EXPECT_EQ(TableSize(), 1u);
    EXPECT_TRUE(IsRegistered(image));

    revived.Release();
    mApp.ReleaseQueuedImages();
    EXPECT_EQ(TableSize(), 0u);
    EXPECT_FALSE(IsRegistered(image)); // deleted
    EXPECT_FALSE(mApp.mSharedImagesReleased.load());
}

TEST_F(AppImages, AFailedLoadIsANullEntryAndANewLookupLoadsAgain)
{
    ImageLoadParams missing(mFolder.Path("pics/Missing"));
    bool isNew = false;
    SharedImageRef ref = mApp.GetSharedImage(missing, "", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_TRUE(ref.IsNull());
    EXPECT_EQ(TableSize(), 1u);
    SharedImageRef again = mApp.GetSharedImage(missing, "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_TRUE(again.IsNull());

    ref.Release();
    again.Release();
    mApp.ReleaseQueuedImages();
    EXPECT_EQ(TableSize(), 0u);
    // The file appears: the next lookup loads it.
    mFolder.Write("pics/Missing.png", CodecTest::ReadFixture("png_grey.png"));
    SharedImageRef loaded = mApp.GetSharedImage(missing, "", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_FALSE(loaded.IsNull());
}

TEST_F(AppImages, PlaceholderNamesGiveAnEmptyImage)
{
    ImageLoadParams request("!scratch");
    SharedImageRef ref = mApp.GetSharedImage(request, "a");
    ASSERT_NE(ref.GetMemoryImage(), nullptr);
    EXPECT_EQ(ref->mWidth, 0);
    EXPECT_FALSE(ref->HasPixelData());
}

TEST_F(AppImages, DeferredPixelsLoadOnFirstUse)
{
    ImageLoadParams request(mBall);
    request.mDeferPixels = true;
    std::unique_ptr<MemoryImage> image(mApp.GetImageFromFile(request));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mWidth, 7);
    EXPECT_EQ(image->mHeight, 5);
    EXPECT_FALSE(image->HasPixelData());
    EXPECT_EQ(image->mFilePath, mBall);

    ImageLoadParams eager(mBall);
    std::unique_ptr<MemoryImage> reference(mApp.GetImageFromFile(eager));
    ASSERT_NE(reference, nullptr);
    const uint32_t* bits = image->GetBits();
    const uint32_t* expected = reference->GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_TRUE(std::equal(bits, bits + 35, expected));

    ImageLoadParams missing(mFolder.Path("nothing"));
    missing.mDeferPixels = true;
    EXPECT_EQ(mApp.GetImageFromFile(missing), nullptr);
}

TEST_F(AppImages, PurgeFreesTheImagesUsedLongestAgoFirst)
{
    // Stamps 3, 1 and 2 with the frame at 10; the image drawn in this frame
    // offers nothing.
    std::unique_ptr<MemoryImage> recent(LoadBall()), oldest(LoadBall()), middle(LoadBall()), drawn(LoadBall());
    recent->mLastUseStamp = 3;
    oldest->mLastUseStamp = 1;
    middle->mLastUseStamp = 2;
    drawn->mLastUseStamp = 10;
    gDrawUpdateCount = 10;
    std::vector<PurgeEntry> offers;
    CollectImagePurgeEntries(offers);
    EXPECT_EQ(offers.size(), 3u);

    // One byte more than an image holds takes two images.
    const int32_t each = oldest->GetMemSize();
    ASSERT_GT(each, 0);
    EXPECT_EQ(RunMemoryPurge(uint32_t(each) + 1), uint32_t(2 * each));
    EXPECT_FALSE(oldest->HasPixelData());
    EXPECT_FALSE(middle->HasPixelData());
    EXPECT_TRUE(recent->HasPixelData());
    EXPECT_TRUE(drawn->HasPixelData());
    EXPECT_EQ(RunMemoryPurge(0), 0u);
    EXPECT_TRUE(recent->HasPixelData());

    // A purged picture comes back when it is used.
    ASSERT_NE(oldest->GetBits(), nullptr);
    EXPECT_TRUE(oldest->HasPixelData());
}

TEST_F(AppImages, ANewImageCountsAsUsedInTheFrameItWasMadeIn)
{
    gDrawUpdateCount = 10;
    std::unique_ptr<MemoryImage> made(LoadBall());
    std::unique_ptr<MemoryImage> copy(new MemoryImage(*made));
    EXPECT_EQ(made->mLastUseStamp, 10);
    EXPECT_EQ(copy->mLastUseStamp, 10);
    std::vector<PurgeEntry> offers;
    CollectImagePurgeEntries(offers);
    EXPECT_TRUE(offers.empty()); // a purge in this frame leaves them

    gDrawUpdateCount = 11; // unused in the next frame: both are offered
    CollectImagePurgeEntries(offers);
    EXPECT_EQ(offers.size(), 2u);
}

TEST_F(AppImages, MemoryUsageKeepsBothTotalsAgainstTheirBudgets)
{
    struct Step
    {
        int32_t mBudget;
        int32_t mPlatformBudget;
        int32_t mBytes;
        int32_t mTotal;         // mMemoryInUse after the step
        int32_t mPlatformTotal; // mPlatformMemoryInUse after the step
        int mReports;           // MemoryBudgetExceeded calls so far
    };
    const Step steps[] = {
        {0, 0, 100, 100, 100, 1},        // budgets of 0 report every growth
        {0, 0, -40, 60, 60, 1},          // shrinking is never reported
        {1000, 1000, 900, 960, 960, 1},  // inside both budgets
        {1000, 1000, 50, 1010, 1010, 2}, // past both
        {5000, 1000, 1, 1011, 1011, 3},  // past the platform's budget only
        {1000, 5000, 1, 1012, 1012, 4},  // past the application's only
        {5000, 5000, 1, 1013, 1013, 4},
    };
    mApp.mMemoryInUse = 0;
    mApp.mPlatformMemoryInUse = 0;
    for (const Step& step : steps)
    {
        mApp.mMemoryBudget = step.mBudget;
        mApp.mPlatformMemoryBudget = step.mPlatformBudget;
        mApp.AddMemoryUsage(step.mBytes);
        EXPECT_EQ(mApp.mMemoryInUse, step.mTotal) << step.mBytes;
        EXPECT_EQ(mApp.mPlatformMemoryInUse, step.mPlatformTotal) << step.mBytes;
        EXPECT_EQ(mApp.GetTestPlatform().mMemoryBudgetCalls, step.mReports) << step.mBytes;
    }
}

TEST_F(AppImages, SharedTexturePagesCountInTheMemoryTotals)
{
    // An accelerated interface holding two shared pages of 256 x 256.
    class PagedDevice : public X3DRecordingDevice
    {
    public:
        using X3DRecordingDevice::X3DRecordingDevice;
        int64_t GetSharedTextureMemSize() const override { return 2 * 256 * 256 * 4; }
    };
    constexpr int32_t kPages = 2 * 256 * 256 * 4;
    std::unique_ptr<MemoryImage> image(LoadBall());
    image->mLastUseStamp = 5;
    const int32_t withoutPages = mApp.ComputeMemoryUsage();
    const int32_t usedWithoutPages = mApp.GetMemoryUsedSince(5, 6);

    ASSERT_EQ(mApp.mPlatform->MakeDisplay(false), 0);
    mApp.mDisplay->m3DInterface = new PagedDevice(mApp.mDisplay); // the display owns it
    EXPECT_EQ(mApp.ComputeMemoryUsage(), withoutPages + kPages);
    EXPECT_EQ(mApp.GetMemoryUsedSince(5, 6), usedWithoutPages + kPages);
    EXPECT_EQ(mApp.GetMemoryUsedSince(6, 7), kPages); // the pages whatever the range
}

TEST_F(AppImages, NestedMemoryGuardsReportTheChangeOnce)
{
    std::unique_ptr<MemoryImage> image(new MemoryImage());
    gDrawUpdateCount = 4;
    const int32_t before = mApp.mMemoryInUse;
    {
        ImageMemoryGuard outer(image.get());
        EXPECT_EQ(image->mLastUseStamp, 4);
        {
            ImageMemoryGuard inner(image.get());
            image->Create(10, 10);
            image->GetBits();
        }
        EXPECT_EQ(mApp.mMemoryInUse, before); // the inner guard reported nothing
    }
    EXPECT_EQ(mApp.mMemoryInUse, before + 400);
    EXPECT_EQ(mApp.GetTestPlatform().mMemoryBudgetCalls, 1); // a budget of 0 reports every growth
    {
        ImageMemoryGuard guard(image.get());
        image->SetPurgeBits(true);
        image->ReleaseBuffers();
    }
    EXPECT_EQ(mApp.mMemoryInUse, before);
    EXPECT_EQ(mApp.GetTestPlatform().mMemoryBudgetCalls, 1); // shrinking is not reported
}

TEST_F(AppImages, MemoryUsedSinceCountsImagesUsedInTheRange)
{
    std::unique_ptr<MemoryImage> early(LoadBall()), late(LoadBall());
    early->mLastUseStamp = 2;
    late->mLastUseStamp = 5;
    const int32_t each = early->GetMemSize();
    ASSERT_GT(each, 0);
    EXPECT_EQ(mApp.GetMemoryUsedSince(0, 5), each);
    EXPECT_EQ(mApp.GetMemoryUsedSince(5, 6), each);
    EXPECT_EQ(mApp.GetMemoryUsedSince(0, 6), 2 * each);
    EXPECT_EQ(mApp.GetMemoryUsedSince(6, 100), 0);
}

// The loading thread shares and drops images while the main thread runs
// its release passes and takes the same images: every reference handed out
// stands for a whole image, and nothing is deleted while held.
TEST_F(AppImages, LoadingThreadAndReleasePassDoNotRace)
{
    const char* const variants[] = {"a", "b", "c", "d"};
    std::atomic<bool> done{false};
    std::atomic<int> nullImages{0};
    auto share = [&](int i) {
        ImageLoadParams request(mBall);
        SharedImageRef ref = mApp.GetSharedImage(request, variants[i % 4]);
        MemoryImage* image = ref.GetMemoryImage();
        // Read-only checks: an image is used by one thread at a time, and
        // both threads hold these.
        if (image == nullptr || image->mWidth != 7 || !image->HasPixelData())
            ++nullImages;
    };
    std::thread loader([&] {
        for (int i = 0; i < 300; ++i)
            share(i);
        done = true;
    });
    int passes = 0;
    while (!done || passes < 10)
    {
        share(passes);
        mApp.ReleaseQueuedImages();
        ++passes;
    }
    loader.join();
    mApp.ReleaseQueuedImages();
    EXPECT_EQ(nullImages.load(), 0);
    EXPECT_EQ(TableSize(), 0u);
}
