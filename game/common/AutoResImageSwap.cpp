/*
 * Swaps a fixed set of in-game images with thumbnail images for as long as an AutoResImageSwap
 * object lives, so that a small preview draws with the thumbnail art. When the constructor is
 * active, it picks thumbnail variants for the requested size, lays each thumbnail out like the
 * image it replaces, and swaps the image slots. The destructor swaps the same pairs back. It also
 * restores the unscaled-blit flag and gThumbnailSizeClass to their earlier values, so objects must
 * be destroyed in the reverse order of their creation.
 */
#include "common/AutoResImageSwap.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <utility>

namespace Lark
{

// Set to the offset plus one (1, 2 or 3) while a swap is in place; the destructor puts back the
// earlier value.
int gThumbnailSizeClass = 0;

// The last pair maps the paddle thumbnail to itself, so its swap exchanges a slot with itself
// unless a size variant replaces it.
const ThumbnailSwapPair kThumbnailImageSwapTable[kThumbnailSwapCount] = {
    {IMAGE_PC_WATERBALL_IDLE_ID, IMAGE_THUMBNAIL_WATERBALL_IDLE_ID},
    {IMAGE_PC_BOSS_IDLE_ID, IMAGE_THUMBNAIL_BOSS_IDLE_ID},
    {IMAGE_PC_BOSS_HAT_ID, IMAGE_THUMBNAIL_BOSS_HAT_ID},
    {IMAGE_PC_BALL_WOODBLOCK_ID, IMAGE_THUMBNAIL_BALL_WOODBLOCK_ID},
    {IMAGE_PC_BALL_STONEBLOCK_ID, IMAGE_THUMBNAIL_BALL_STONEBLOCK_ID},
    {IMAGE_PC_BALL_STEELBLOCK_ID, IMAGE_THUMBNAIL_BALL_STEELBLOCK_ID},
    {IMAGE_PC_BALL_LAVABLOCK_ID, IMAGE_THUMBNAIL_BALL_LAVABLOCK_ID},
    {IMAGE_PC_BALL_VINEBLOCK_ID, IMAGE_THUMBNAIL_BALL_VINEBLOCK_ID},
    {IMAGE_PC_BALL_VINETHICKBLOCK_ID, IMAGE_THUMBNAIL_BALL_VINETHICKBLOCK_ID},
    {IMAGE_RELAX_BG_ID, IMAGE_THUMBNAIL_RELAX_BG_ID},
    {IMAGE_PC_BLOCK_STEEL_ID, IMAGE_THUMBNAIL_BLOCK_STEEL_ID},
    {IMAGE_PC_BLOCK_STEEL_RIVET_ID, IMAGE_THUMBNAIL_BLOCK_STEEL_RIVET_ID},
    {IMAGE_PC_BLOCK_WOOD_ID, IMAGE_THUMBNAIL_BLOCK_WOOD_ID},
    {IMAGE_PC_BLOCK_STONE_ID, IMAGE_THUMBNAIL_BLOCK_STONE_ID},
    {IMAGE_PC_BLOCK_LAVA_ID, IMAGE_THUMBNAIL_BLOCK_LAVA_ID},
    {IMAGE_PC_BLOCK_VINE_ID, IMAGE_THUMBNAIL_BLOCK_VINE_ID},
    {IMAGE_PC_BLOCK_VINE_LEAVES_ID, IMAGE_THUMBNAIL_BLOCK_VINE_LEAVES_ID},
    {IMAGE_PC_BLOCK_VINETHICK_ID, IMAGE_THUMBNAIL_BLOCK_VINETHICK_ID},
    {IMAGE_PC_BLOCK_VINETHICK_LEAVES_ID, IMAGE_THUMBNAIL_BLOCK_VINETHICK_LEAVES_ID},
    {IMAGE_THUMBNAIL_PADDLE_ID, IMAGE_THUMBNAIL_PADDLE_ID},
};

namespace
{

// The paddle thumbnail lays out 264 design units wide, keeping its shape.
constexpr float kPaddleThumbnailWidth = 264.0f;

// Offset of the size class: 0 for 161 to 256 pixels, 1 above, 2 below.
int SizeClassOffset(int size)
{
    if (size > 256)
        return 1;
    // For example, 300 gives 1, 100 gives 2, and 200 gives 0.
    return size < 161 ? 2 : 0;
}

// A thumbnail given the in-game image's width, and a height that keeps the
// in-game cell height for each of its own rows.
void LayOutLike(Image* thumbnail, Image* inGame)
{
    MemoryImage* image = dynamic_cast<MemoryImage*>(thumbnail);
    if (image == nullptr || inGame == nullptr)
        return;
    image->PrepareForDrawing(false);
    const int inGameRows = inGame->mRows > 0 ? inGame->mRows : 1;
    // For example, a 2-row thumbnail next to a 3-row in-game image 120 high gets a height of 2 *
    // 120 / 3 = 80.
    image->SetLogicalSize(inGame->mWidth, image->mRows * inGame->mHeight / inGameRows);
}

void SizePaddleThumbnail(Image* paddle)
{
    MemoryImage* image = dynamic_cast<MemoryImage*>(paddle);
    if (image == nullptr || image->mWidth <= 0)
        return;
    image->PrepareForDrawing(false);
    // Sized once: an earlier preview left its pixel size recorded.
    if (image->HasPixelSize())
        return;
    // For example, a 132-wide paddle gives a factor of 2, so a height of 50 becomes 100.
    const float factor = kPaddleThumbnailWidth / float(image->mWidth);
    image->SetLogicalSize(int(kPaddleThumbnailWidth), int(float(image->mHeight) * factor));
}

}

// A size of zero or less counts as 256, which is class offset 0.
AutoResImageSwap::AutoResImageSwap(bool active, int size)
    : mActive(active), mSize(size > 0 ? size : 256), mSizeClass(&gThumbnailSizeClass),
      mSavedSizeClass(gThumbnailSizeClass)
{
    if (!mActive)
        return;
    mSavedUnscaledBlt = gUnscaledBltEnabled;
    gUnscaledBltEnabled = true;
    SwapImages(true);
}

AutoResImageSwap::~AutoResImageSwap()
{
    if (mActive)
    {
        gUnscaledBltEnabled = mSavedUnscaledBlt;
        SwapImages(false);
    }
    *mSizeClass = mSavedSizeClass;
}

void AutoResImageSwap::ChoosePairs()
{
    // The pairs are chosen on activation and kept, so the swap back uses exactly the same ids.
    std::copy(std::begin(kThumbnailImageSwapTable), std::end(kThumbnailImageSwapTable), mPairs);
    const int offset = SizeClassOffset(mSize);
    if (offset == 0)
        return;
    // A variant left out of the manifest, or shipped as a 1 x 1
    // placeholder, falls back to the class-1 thumbnail.
    for (ThumbnailSwapPair& pair : mPairs)
    {
        // Size variants sit 20 ids apart: a size of 300 tries thumbnail + 20, and a size of 100
        // tries thumbnail + 40.
        const int candidate = pair.mThumbnail + 20 * offset;
        Image* image = GetImageById(candidate);
        if (image != nullptr && (image->mWidth > 1 || image->mHeight > 1))
            pair.mThumbnail = ResourceId(candidate);
    }
}

void AutoResImageSwap::SwapImages(bool activating)
{
    *mSizeClass = SizeClassOffset(mSize) + 1;
    if (activating)
        ChoosePairs();
    for (int i = 0; i < kThumbnailSwapCount; ++i)
    {
        Image** inGame = GetImageRefById(mPairs[i].mInGame);
        Image** thumbnail = GetImageRefById(mPairs[i].mThumbnail);
        // The paddle pair is skipped because SizePaddleThumbnail sizes it after the swaps.
        if (activating && i != kThumbnailSwapCount - 1)
            LayOutLike(*thumbnail, *inGame);
        // Swapping the slots means every lookup by id sees the other image until the second swap
        // puts them back.
        std::swap(*inGame, *thumbnail);
    }
    if (activating)
        SizePaddleThumbnail(IMAGE_THUMBNAIL_PADDLE);
}

}
