// The scopes that step out of the screen scaling for one drawing block:
// real pixels of an image, window pixels of a context, and thumbnails in
// place of in-game images while a level preview is drawn. Each undoes its
// change exactly once, also when an exception leaves the block.
#include "common/AutoResImageSwap.h"
#include "common/AutoResSizeImage.h"
#include "common/AutoResSizeScale.h"
#include "common/AutoResSizeWindow.h"
#include "common/AutoResSizeWindowScale.h"

#include "support/GameResourceManifest.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/Point.h"
#include "tests/support/TraceApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace Lark;

namespace
{

// An application of 1024 x 768 design units in a window of the given size,
// counting the screen transforms taken off and put back.
class ScreenApp : public TraceApp
{
public:
    ScreenApp(int realWidth, int realHeight)
    {
        mWidth = 1024;
        mHeight = 768;
        mRenderWidth = realWidth;
        mRenderHeight = realHeight;
    }
    void PushScreenTransform(Graphics*) override { ++mPushes; }
    void PopScreenTransform(Graphics*) override { ++mPops; }
    int mPushes = 0;
    int mPops = 0;
};

std::unique_ptr<MemoryImage> ImageOfSize(int width, int height, int rows = 1)
{
    auto image = std::make_unique<MemoryImage>();
    image->Create(width, height);
    image->mRows = rows;
    return image;
}

}

TEST(AutoResSizeScale, WindowAndImageFactors)
{
    {
        ScreenApp app(1024, 768);
        AutoResSizeScale window(true);
        EXPECT_FLOAT_EQ(window.mScaleX, 1.0f);
        EXPECT_FLOAT_EQ(window.mScaleY, 1.0f);
    }
    ScreenApp app(1536, 960);
    AutoResSizeScale window(true);
    EXPECT_FLOAT_EQ(window.mScaleX, 1.5f);
    EXPECT_FLOAT_EQ(window.mScaleY, 1.25f);
    EXPECT_EQ(window.ScalePoint(Point(3, 3)), Point(4, 3));
    EXPECT_EQ(window.ScaleRect(Rect(1, 2, 3, 5)), Rect(1, 2, 4, 6));
    EXPECT_FLOAT_EQ(window.ScaleX(10.0f), 15.0f);
    float x = 0, y = 0;
    window.ScaleFPoint(2.0f, 2.0f, x, y);
    EXPECT_FLOAT_EQ(x, 3.0f);
    EXPECT_FLOAT_EQ(y, 2.5f);
    AutoResSizeScale none(false);
    EXPECT_FLOAT_EQ(none.mScaleX, 1.0f);

    // From an image: its pixels over its logical size; without a separate
    // pixel size 1, 1 even when the window's factors were asked for.
    auto art = ImageOfSize(30, 20);
    art->SetLogicalSize(20, 10);
    auto plain = ImageOfSize(30, 20);
    struct Case
    {
        MemoryImage* mImage;
        bool mFromWindow;
        float mX, mY;
    };
    for (const Case& c : {Case{art.get(), false, 1.5f, 2.0f}, Case{art.get(), true, 1.5f, 1.25f},
                          Case{plain.get(), false, 1.0f, 1.0f}, Case{plain.get(), true, 1.0f, 1.0f}})
    {
        AutoResSizeScale scale(false);
        scale.AutoResSizeScaleFromImage(c.mImage, c.mFromWindow);
        EXPECT_FLOAT_EQ(scale.mScaleX, c.mX) << c.mFromWindow;
        EXPECT_FLOAT_EQ(scale.mScaleY, c.mY) << c.mFromWindow;
    }
}

TEST(AutoResSizeImage, RealPixelsForOneBlockUndoneOnce)
{
    ScreenApp app(2048, 1536);
    auto art = ImageOfSize(40, 20);
    art->SetLogicalSize(20, 10);
    {
        AutoResSizeImage real(art.get(), false);
        EXPECT_EQ(art->mWidth, 40);
        EXPECT_EQ(art->mHeight, 20);
        EXPECT_FALSE(art->HasPixelSize());
        EXPECT_FLOAT_EQ(real.ScaleX(10.0f), 20.0f);
        real.Restore();
        EXPECT_EQ(art->mWidth, 20);
        art->mWidth = 7; // restored already: the end of the block leaves it
    }
    EXPECT_EQ(art->mWidth, 7);
    art->mWidth = 20;

    // An exception leaving the block still undoes it.
    try
    {
        AutoResSizeImage real(art.get(), true);
        AutoResSizeWindow window(nullptr, real);
        EXPECT_EQ(app.mPops, 1);
        throw std::runtime_error("drawing failed");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(art->mWidth, 20);
    EXPECT_EQ(art->mHeight, 10);
    EXPECT_EQ(art->GetPixelWidth(), 40);
    EXPECT_EQ(art->GetPixelHeight(), 20);
    EXPECT_EQ(app.mPushes, 1);

    // An image without a separate pixel size: nothing to do.
    auto plain = ImageOfSize(8, 8);
    {
        AutoResSizeImage real(plain.get(), true);
        AutoResSizeWindow window(nullptr, real);
        EXPECT_TRUE(real.mRestored);
        EXPECT_FLOAT_EQ(real.mScaleX, 1.0f);
    }
    EXPECT_EQ(plain->mWidth, 8);
    EXPECT_EQ(app.mPops, 1);
    EXPECT_EQ(app.mPushes, 1);
}

TEST(AutoResSizeWindowScale, CarriesTranslationAndClipIntoWindowPixels)
{
    {
        ScreenApp app(1024, 768);
        Graphics g(nullptr);
        g.mTransX = 10.0f;
        {
            AutoResSizeWindowScale scale(&g);
            EXPECT_FLOAT_EQ(scale.mScaleX, 1.0f);
            EXPECT_FALSE(scale.mWindow.mActive);
        }
        EXPECT_FLOAT_EQ(g.mTransX, 10.0f);
        EXPECT_EQ(app.mPops + app.mPushes, 0);
    }
    ScreenApp app(2048, 1536);
    Graphics g(nullptr);
    g.mTransX = 10.0f;
    g.mTransY = 3.0f;
    g.mIs3D = true;
    g.mClipRect = Rect(600, 700, 1000, 100);
    try
    {
        AutoResSizeWindowScale scale(&g);
        EXPECT_EQ(app.mPops, 1);
        EXPECT_FLOAT_EQ(g.mTransX, 20.0f);
        EXPECT_FLOAT_EQ(g.mTransY, 6.0f);
        EXPECT_EQ(g.mClipRect, Rect(1200, 1400, 848, 136));
        throw std::runtime_error("drawing failed");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(app.mPushes, 1);
    EXPECT_FLOAT_EQ(g.mTransX, 20.0f); // the caller's own context stays converted
}

namespace
{

// The images of the 20 swapped pairs, bound to their globals: in-game
// images 40 x 40 in two rows, class-1 thumbnails 8 x 8, class-2 ones
// 16 x 16, class-3 ones 4 x 4 (or a 1 x 1 placeholder for the first pair),
// and a 33 x 11 paddle thumbnail in each class.
class SwapImages
{
public:
    SwapImages()
    {
        GameTest::ClearResourceGlobals();
        for (const ThumbnailSwapPair& pair : kThumbnailImageSwapTable)
        {
            const bool paddle = pair.mInGame == pair.mThumbnail;
            if (!paddle)
                Bind(pair.mInGame, 40, 40, 2);
            Bind(pair.mThumbnail, paddle ? 33 : 8, paddle ? 11 : 8, 1);
            Bind(pair.mThumbnail + 20, paddle ? 33 : 16, paddle ? 11 : 16, 1);
            if (pair.mInGame == IMAGE_PC_WATERBALL_IDLE_ID)
                Bind(pair.mThumbnail + 40, 1, 1, 1);
            else
                Bind(pair.mThumbnail + 40, paddle ? 33 : 4, paddle ? 11 : 4, 1);
        }
    }
    ~SwapImages() { GameTest::ClearResourceGlobals(); }

    void Bind(int id, int width, int height, int rows)
    {
        mImages.push_back(ImageOfSize(width, height, rows));
        *GetImageRefById(id) = mImages.back().get();
    }
    std::vector<Image*> Globals() const
    {
        std::vector<Image*> out;
        for (int id = 0; id < RESOURCE_ID_COUNT; ++id)
            if (Image** global = GetImageRefById(id))
                out.push_back(*global);
        return out;
    }

    std::vector<std::unique_ptr<MemoryImage>> mImages;
};

}

TEST(AutoResImageSwap, SizesChooseTheThumbnailClass)
{
    struct Case
    {
        int mSize;
        int mClass;
        int mThumbnailWidth; // of the boss thumbnail now in the in-game global
    };
    const Case cases[] = {{160, 3, 4}, {161, 1, 8}, {256, 1, 8}, {257, 2, 16}, {0, 1, 8}, {-5, 1, 8}};
    for (const Case& c : cases)
    {
        SwapImages images;
        const std::vector<Image*> before = images.Globals();
        Image* bossThumbnail = GetImageById(IMAGE_THUMBNAIL_BOSS_IDLE_ID + 20 * (c.mClass - 1));
        gThumbnailSizeClass = 0;
        gUnscaledBltEnabled = false;
        {
            AutoResImageSwap swap(true, c.mSize);
            EXPECT_EQ(gThumbnailSizeClass, c.mClass) << c.mSize;
            EXPECT_TRUE(gUnscaledBltEnabled);
            EXPECT_EQ(IMAGE_PC_BOSS_IDLE, bossThumbnail) << c.mSize;
            EXPECT_EQ(static_cast<MemoryImage*>(IMAGE_PC_BOSS_IDLE)->GetPixelWidth(), c.mThumbnailWidth);
            // Laid out as the in-game image: its width, and its cell height
            // for each of the thumbnail's one row.
            EXPECT_EQ(IMAGE_PC_BOSS_IDLE->mWidth, 40) << c.mSize;
            EXPECT_EQ(IMAGE_PC_BOSS_IDLE->mHeight, 20) << c.mSize;
            // A 1 x 1 variant falls back to the class-1 thumbnail.
            EXPECT_EQ(static_cast<MemoryImage*>(IMAGE_PC_WATERBALL_IDLE)->GetPixelWidth(), c.mClass == 2 ? 16 : 8)
                << c.mSize;
            EXPECT_EQ(IMAGE_THUMBNAIL_PADDLE->mWidth, 264);
            EXPECT_EQ(IMAGE_THUMBNAIL_PADDLE->mHeight, 88);
        }
        EXPECT_EQ(images.Globals(), before) << c.mSize;
        EXPECT_EQ(gThumbnailSizeClass, 0);
        EXPECT_FALSE(gUnscaledBltEnabled);
    }
}

TEST(AutoResImageSwap, PaddleSizedOnceAndEverythingUndoneOnException)
{
    SwapImages images;
    const std::vector<Image*> before = images.Globals();
    MemoryImage* paddle = static_cast<MemoryImage*>(IMAGE_THUMBNAIL_PADDLE);
    gThumbnailSizeClass = 5;
    gUnscaledBltEnabled = true;
    {
        AutoResImageSwap first(true, 200);
    }
    EXPECT_EQ(paddle->mWidth, 264);
    paddle->SetLogicalSize(100, 50); // as a caller may have it
    try
    {
        AutoResImageSwap again(true, 200);
        EXPECT_EQ(paddle->mWidth, 100); // its pixel size is recorded: not sized again
        throw std::runtime_error("drawing failed");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(images.Globals(), before);
    EXPECT_EQ(gThumbnailSizeClass, 5);
    EXPECT_TRUE(gUnscaledBltEnabled);

    // Inactive: nothing changes.
    {
        AutoResImageSwap idle(false, 100);
        EXPECT_EQ(gThumbnailSizeClass, 5);
        EXPECT_EQ(images.Globals(), before);
    }
    gUnscaledBltEnabled = false;
    gThumbnailSizeClass = 0;
}

// The in-game image of a pair may be missing: the swap still exchanges the
// globals and gives every one back.
TEST(AutoResImageSwap, MissingImagesAreExchangedBackToo)
{
    SwapImages images;
    IMAGE_PC_BLOCK_WOOD = nullptr;
    IMAGE_THUMBNAIL_BIG_BOSS_HAT = nullptr;
    const std::vector<Image*> before = images.Globals();
    {
        AutoResImageSwap swap(true, 300);
        EXPECT_NE(IMAGE_PC_BLOCK_WOOD, nullptr);
        EXPECT_EQ(IMAGE_THUMBNAIL_BIG_BLOCK_WOOD, nullptr);
        EXPECT_EQ(static_cast<MemoryImage*>(IMAGE_PC_BOSS_HAT)->GetPixelWidth(), 8); // fallback
    }
    EXPECT_EQ(images.Globals(), before);
    gThumbnailSizeClass = 0;
}
