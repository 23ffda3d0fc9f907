// The named image cache, the rotated-cell slots that share its copies, and
// the counted wrap around a MemoryImage they hold.
#include "common/DisplayMode.h"
#include "common/ImageMgr.h"
#include "common/RotatedImage.h"
#include "common/WrappedImage.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include "core/PurgeEntry.h"
#include "math/LazyTransform.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Lark;

namespace
{

// Counts its deletions.
class CountedImage : public MemoryImage
{
public:
    // The counter must outlive every instance, because the destructor adds one through the stored
    // pointer; Create gives the image a size by size shape, 4 by 4 unless told otherwise.
    explicit CountedImage(int* deletions, int size = 4) : mDeletions(deletions) { Create(size, size); }
    ~CountedImage() override { ++*mDeletions; }
    int* mDeletions;
};

// An opaque picture of width x height (every pixel filled).
MemoryImage* SolidImage(int width, int height)
{
    MemoryImage* image = new MemoryImage();
    // The pixel count is multiplied in size_t rather than int, and every pixel gets the same value
    // whose top byte is 0xFF, which the rotation test later reads back as full alpha.
    std::vector<uint32_t> pixels(size_t(width) * height, 0xFF4080C0u);
    image->CopyBits(pixels.data(), width, height, true);
    return image;
}

}

// A wrap is shared by reference: assigning the same image again keeps the wrap, and an owned image
// is deleted only when the last reference to its wrap goes.
TEST(WrappedImage, HoldersShareAndReleaseTheirImage)
{
    int deletions = 0;
    CountedImage* owned = new CountedImage(&deletions);
    WrappedImageRef holder;
    // Passing true makes the wrap own the image, so the CountedImage is deleted with the wrap
    // rather than by the test.
    AssignWrappedImage(holder, static_cast<MemoryImage*>(owned), true);
    WrappedImage* wrap = holder.Get();
    // The same image again: the same wrap, and it still owns.
    AssignWrappedImage(holder, static_cast<MemoryImage*>(owned), false);
    EXPECT_EQ(holder.Get(), wrap);
    EXPECT_TRUE(holder->mOwns);
    WrappedImageRef other;
    // Both refs now point at one wrap, so emptying holder below still leaves the wrap alive
    // through other.
    AssignImageRef(other, holder);
    // Assigning a null image leaves holder empty, but deletions stays 0 because other still holds
    // the wrap.
    AssignWrappedImage(holder, static_cast<MemoryImage*>(nullptr), true);
    EXPECT_FALSE(holder);
    EXPECT_EQ(deletions, 0); // the other holder keeps it
    // Dropping the last reference destroys the wrap and, since it owns the image, the CountedImage
    // with it: deletions goes from 0 to 1.
    ReleaseImageRef(other);
    EXPECT_EQ(deletions, 1);

    // Not owning: never deleted with the wrap.
    CountedImage kept(&deletions);
    // kept lives on the stack, so the wrap is told not to own it; its own destructor runs only at
    // the test's end, after the last check.
    AssignWrappedImage(holder, static_cast<MemoryImage*>(&kept), false);
    ReleaseImageRef(holder);
    EXPECT_EQ(deletions, 1);
}

// Names match without regard to case, and adding under a name already held drops the cache's hold
// on the image that was there.
TEST(ImageMgr, NamesAnyCaseAndReplacementReleasesTheEarlierImage)
{
    int deletions = 0;
    RefPtr<ImageMgr> cache(new ImageMgr());
    WrappedImageRef first = cache->AddImage("Block_Wood", new CountedImage(&deletions));
    EXPECT_EQ(cache->FindImage("BLOCK_WOOD"), first);
    EXPECT_EQ(cache->FindImage("block_wood"), first);
    // A prefix of a stored name does not match, so FindImage gives an empty ref.
    EXPECT_FALSE(cache->FindImage("block_woo"));
    // first is emptied before the replacement so that the cache holds the only reference; the
    // replacement can then delete the first image at once.
    first = nullptr;
    cache->AddImage("BLOCK_WOOD", new CountedImage(&deletions));
    EXPECT_EQ(deletions, 1);
    // Both spellings land on one entry, so the map holds one image.
    EXPECT_EQ(cache->mImages.size(), 1u);

    WrappedImageRef shared = cache->FindImage("block_wood");
    // RemoveImage returns how many entries it took out: 1 the first time, 0 once the name is gone.
    EXPECT_EQ(cache->RemoveImage("Block_Wood"), 1);
    EXPECT_EQ(cache->RemoveImage("Block_Wood"), 0);
    // shared still refers to the removed wrap, so its image lives until shared is emptied on the
    // next line.
    EXPECT_EQ(deletions, 1); // still held here
    shared = nullptr;
    EXPECT_EQ(deletions, 2);

    // Even a null image yields a non-empty wrap, whose mObject is null.
    WrappedImageRef empty = cache->AddImage("nothing", nullptr);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->mObject, nullptr);
    cache->AddImage("a", new CountedImage(&deletions));
    // Dropping the cache's last reference deletes the image under "a" (deletions 3); the entry for
    // "nothing" holds no image and adds no count.
    cache = nullptr; // the cache goes, and with it what only it held
    EXPECT_EQ(deletions, 3);
}

TEST(ImageMgr, PurgeableCachesMarkTheirImagesAndSizesAddUp)
{
    RefPtr<ImageMgr> cache(new ImageMgr());
    cache->AddImage("plain", SolidImage(4, 4));
    // mPurgeable is still false when "plain" is added, so its image carries no purge bits.
    EXPECT_FALSE(cache->FindImage("plain")->mObject->GetPurgeBits());
    cache->mPurgeable = true;
    WrappedImageRef marked = cache->AddImage("marked", SolidImage(2, 2));
    EXPECT_TRUE(marked->mObject->GetPurgeBits());
    WrappedImageRef outside(new WrappedImage(SolidImage(1, 1), true));
    // SetImageRef stores a wrap made outside the cache, and with mPurgeable set it marks that
    // wrap's image as well.
    cache->SetImageRef("outside", outside);
    EXPECT_TRUE(outside->mObject->GetPurgeBits());
    // Neither the null ref nor the wrap with no image adds to the memory size, so the sum below
    // covers only the three named entries.
    cache->SetImageRef("null", nullptr);
    cache->AddImage("empty", nullptr);

    uint32_t expected = 0;
    for (const char* name : {"plain", "marked", "outside"})
        expected += uint32_t(cache->FindImage(name)->mObject->GetMemSize());
    EXPECT_GT(expected, 0u);
    EXPECT_EQ(cache->GetMemSize(), expected);

    std::vector<PurgeEntry> entries;
    cache->AddPurgeEntries(entries);
    // Only an upper bound is checked: at most one purge entry for each of the three entries that
    // hold an image.
    EXPECT_LE(entries.size(), 3u);

    // Only the entries that still hold data stay (a made image holds none
    // until its pixels are first asked for, as after a purge).
    MemoryImage* dataless = new MemoryImage();
    dataless->Create(3, 3);
    cache->AddImage("dataless", dataless);
    // This drops the image with no data yet, the null ref and the empty wrap, leaving the three
    // entries that hold pixels.
    cache->RemoveImagesWithoutData();
    EXPECT_TRUE(cache->FindImage("plain"));
    EXPECT_TRUE(cache->FindImage("outside"));
    EXPECT_TRUE(cache->FindImage("marked"));
    EXPECT_FALSE(cache->FindImage("dataless"));
    EXPECT_FALSE(cache->FindImage("null"));
    EXPECT_FALSE(cache->FindImage("empty"));
    EXPECT_EQ(cache->mImages.size(), 3u);
    // Clear empties the map, and the size of an empty cache reads 0.
    cache->Clear();
    EXPECT_TRUE(cache->mImages.empty());
    EXPECT_EQ(cache->GetMemSize(), 0u);
}

// A slot keeps one rotated copy of a cell and files it in the cache by a name made from the
// prefix, a number and the angle printed to four decimals, so 0.5 and 0.50001 both give
// "wood_10_0.5000".
TEST(RotatedImage, AnglesThatPrintAlikeShareOneCopy)
{
    // The 10 by 20 strip holds two 10 by 10 cells, and cell is the lower one, starting at y 10.
    std::unique_ptr<MemoryImage> strip(SolidImage(10, 20)); // two 10 x 10 cells
    RefPtr<ImageMgr> cache(new ImageMgr());
    MemoryImage screen;
    screen.Create(8, 8);
    Graphics g(&screen);
    const Rect cell(0, 10, 10, 10);

    RotatedImage slot;
    LazyTransform half;
    half.RotateRad(0.5f);
    // Before any request the slot holds nothing, so FindCurrent gives null.
    EXPECT_EQ(slot.FindCurrent(strip.get(), half, cell), nullptr);
    Image* copy = slot.GetRotatedImage(&g, strip.get(), half, cell, cache.Get(), "wood");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(slot.FindCurrent(strip.get(), half, cell), copy);
    EXPECT_TRUE(cache->FindImage("wood_10_0.5000"));
    // A 10 x 10 cell turned by 0.5 rad covers about 13.6 pixels, plus the margins.
    EXPECT_GE(copy->GetWidth(), 17);
    // A 10 by 10 square turned by 0.5 rad spans 10 times (cos 0.5 plus sin 0.5), about 10 times
    // 1.357 or 13.6 pixels; the margins bring the width to 17 to 19.
    EXPECT_LE(copy->GetWidth(), 19);
    EXPECT_EQ(copy->GetWidth(), copy->GetHeight());
    // Drawn about the copy's centre: opaque there, clear in the corners.
    MemoryImage* pixels = static_cast<MemoryImage*>(copy);
    const int size = copy->GetWidth();
    // The centre pixel sits at row size / 2 and column size / 2; for a size of 18 that is index 9
    // * 18 + 9 = 171, and its alpha must be 0xFF.
    EXPECT_EQ(pixels->GetBits()[(size / 2) * size + size / 2] >> 24, 0xFFu);
    // The first and last pixels lie outside the turned square, so they stay fully clear.
    EXPECT_EQ(pixels->GetBits()[0], 0u);
    EXPECT_EQ(pixels->GetBits()[size * size - 1], 0u);

    LazyTransform nearly;
    nearly.RotateRad(0.50001f);
    // FindCurrent misses because the slot's angle is not exactly 0.50001, but GetRotatedImage
    // finds the same copy in the cache by its printed name, so no second entry is made.
    EXPECT_EQ(slot.FindCurrent(strip.get(), nearly, cell), nullptr);
    EXPECT_EQ(slot.GetRotatedImage(&g, strip.get(), nearly, cell, cache.Get(), "wood"), copy);
    EXPECT_EQ(cache->mImages.size(), 1u);
    // Another cell or source is another copy.
    EXPECT_EQ(slot.FindCurrent(strip.get(), nearly, Rect(0, 0, 10, 10)), nullptr);
    // The upper cell gives a different copy and a second cache entry, although the angle prints
    // the same.
    EXPECT_NE(slot.GetRotatedImage(&g, strip.get(), nearly, Rect(0, 0, 10, 10), cache.Get(), "wood"), copy);
    EXPECT_EQ(cache->mImages.size(), 2u);
    // After Clear the slot holds no copy, so FindCurrent gives null even for a null source and an
    // empty rect.
    slot.Clear();
    EXPECT_EQ(slot.FindCurrent(nullptr, LazyTransform(), Rect()), nullptr);
}

TEST(RotatedImage, LowResolutionArtHoldsFewerPixels)
{
    std::unique_ptr<MemoryImage> cell(SolidImage(60, 60));
    RefPtr<ImageMgr> cache(new ImageMgr());
    Graphics g(nullptr);
    LazyTransform none;
    RotatedImage slot;
    // The display mode is 0 only for the one call and goes back to 1 before the ASSERT below, so a
    // failed assertion cannot leave the global at 0 for later tests.
    gDisplayMode = 0;
    Image* copy = slot.GetRotatedImage(&g, cell.get(), none, Rect(0, 0, 60, 60), cache.Get(), "k");
    gDisplayMode = 1;
    ASSERT_NE(copy, nullptr);
    MemoryImage* memory = static_cast<MemoryImage*>(copy);
    // In mode 0 the copy of the 60 by 60 cell reports 64 by 64 while holding only 50 by 50 pixels.
    EXPECT_EQ(copy->GetWidth(), 64);
    EXPECT_EQ(copy->GetHeight(), 64);
    EXPECT_EQ(memory->GetPixelWidth(), 50);
    EXPECT_EQ(memory->GetPixelHeight(), 50);
}
