#pragma once

#include "common/ResourceIds.h"

namespace Lark
{

// The size class of the thumbnails a level preview draws with: 0 outside a
// preview, else 1 (previews 161 to 256 pixels wide), 2 (wider) or 3
// (narrower). Composed block pictures are kept apart by it.
extern int gThumbnailSizeClass;

// An in-game image id and the thumbnail id drawn in its place in previews.
// The thumbnail's size-class variants are the ids 20 (class 2) and 40
// (class 3) above it.
struct ThumbnailSwapPair
{
    ResourceId mInGame;
    ResourceId mThumbnail;
};

constexpr int kThumbnailSwapCount = 20;
extern const ThumbnailSwapPair kThumbnailImageSwapTable[kThumbnailSwapCount];

// For the drawing of one level preview (size: its width in pixels; 0 or
// below counts as 256), the globals of the in-game images of level objects
// hold thumbnails of the matching size class, given logical sizes that lay
// out like the in-game images; software drawing may blit pixels unscaled
// meanwhile. At the end of the block every exchanged global,
// gThumbnailSizeClass and gUnscaledBltEnabled are as before. Inactive, it
// changes nothing. Main thread, during drawing.
class AutoResImageSwap
{
public:
    bool mActive;
    bool mSavedUnscaledBlt = false;
    int mSize;
    int* mSizeClass; // gThumbnailSizeClass
    int mSavedSizeClass;
    // The pairs exchanged at the start, exchanged back at the end: choosing
    // them again then could read globals the swap itself changed.
    ThumbnailSwapPair mPairs[kThumbnailSwapCount] = {};

    AutoResImageSwap(bool active, int size);
    ~AutoResImageSwap();
    AutoResImageSwap(const AutoResImageSwap&) = delete;
    AutoResImageSwap& operator=(const AutoResImageSwap&) = delete;

private:
    void SwapImages(bool activating);
    void ChoosePairs();
};

}
