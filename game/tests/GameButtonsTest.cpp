/*
 * Checks the game's dialog and map buttons against small solid-colour pictures built in memory:
 * which strip cell each button state shows, the size a button takes from its pictures, which map
 * pictures a stage status picks, and which points a world map region accepts. Each test builds a
 * SkinTestApp before making buttons. Global picture slots are replaced through ImageSwap and put
 * back when the test ends. The static region tables written by the world map test are reset at its
 * end.
 */
#include "dialogs/DoOverButton.h"
#include "dialogs/IconButton.h"
#include "dialogs/ImageTextButton.h"
#include "dialogs/StageMapButton.h"
#include "dialogs/WorldMapButton.h"

#include "common/ResourceIds.h"
#include "tests/support/SkinTestApp.h"

#include "graphics/MemoryImage.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
// A picture of width x height whose pixels are ARGB argb, cut into a grid.
std::unique_ptr<MemoryImage> Picture(int width, int height, int cols, int rows, uint32_t argb = 0xFF808080)
{
    // Pixels are written straight through GetBits, and BitsChanged follows once all are set; cols
    // and rows then cut the picture into cells, so 40 x 90 with 1 x 3 gives cells of 40 x 30.
    auto image = std::make_unique<MemoryImage>();
    image->Create(width, height);
    uint32_t* bits = image->GetBits();
    for (int i = 0; i < width * height; ++i)
        bits[i] = argb;
    image->BitsChanged();
    image->mCols = cols;
    image->mRows = rows;
    return image;
}

// Sets a resource id's picture for a test's life.
class ImageSwap
{
public:
    // Keeps a reference to the global slot itself so the destructor can write the saved picture
    // back; copying is deleted so a slot is restored only once.
    ImageSwap(Image*& slot, Image* image) : mSlot(slot), mSaved(slot) { slot = image; }
    ~ImageSwap() { mSlot = mSaved; }
    ImageSwap(const ImageSwap&) = delete;
    ImageSwap& operator=(const ImageSwap&) = delete;

private:
    Image*& mSlot;
    Image* mSaved;
};
}

TEST(IconButton, CellsByStateAndStrip)
{
    struct Case
    {
        bool mToggled;
        int mRows;
        int mNormal, mOver, mPressed;
    };
    // Each case gives the strip row for normal, hover and pressed: untoggled is rows 0, 1, 2 in
    // both lengths; toggled swaps normal and pressed, and a four-row strip uses its last row for
    // hover.
    const Case cases[] = {
        {false, 3, 0, 1, 2},
        {false, 4, 0, 1, 2},
        {true, 3, 2, 1, 0},
        {true, 4, 2, 3, 0},
    };
    SkinTestApp app;
    for (const Case& c : cases)
    {
        // The button takes one cell's size, 40 x 30, whatever the row count, so row r shows at mY
        // = 30 * r.
        auto strip = Picture(40, 30 * c.mRows, 1, c.mRows);
        IconButton button(nullptr, 7, nullptr, strip.get());
        EXPECT_EQ(button.mWidth, 40);
        EXPECT_EQ(button.mHeight, 30);
        button.SetToggled(c.mToggled);
        EXPECT_EQ(button.mNormalRect.mY, 30 * c.mNormal) << c.mToggled << " " << c.mRows;
        EXPECT_EQ(button.mOverRect.mY, 30 * c.mOver) << c.mToggled << " " << c.mRows;
        EXPECT_EQ(button.mDownRect.mY, 30 * c.mPressed) << c.mToggled << " " << c.mRows;
    }
}

TEST(IconButton, ToggleOnWhileHeldWaitsForTheRelease)
{
    SkinTestApp app;
    auto strip = Picture(40, 120, 1, 4);
    IconButton button(nullptr, 7, nullptr, strip.get());
    button.mPressed = true;
    EXPECT_TRUE(button.Toggle());
    EXPECT_TRUE(button.mToggled);
    EXPECT_EQ(button.mNormalRect.mY, 0); // still the old cells
    EXPECT_TRUE(button.mDeferredRefresh);
    // While still held, Update keeps the change pending; only the Update after release applies it,
    // giving toggled row 2, 30 * 2 = 60.
    button.Update();
    EXPECT_EQ(button.mNormalRect.mY, 0);
    button.mPressed = false;
    button.Update();
    EXPECT_FALSE(button.mDeferredRefresh);
    EXPECT_EQ(button.mNormalRect.mY, 60);
    // Off while held changes at once.
    button.mPressed = true;
    EXPECT_FALSE(button.Toggle());
    EXPECT_EQ(button.mNormalRect.mY, 0);
}

// The label, dark blue (white while pressed), stands at the bottom with or
// without a picture.
TEST(DoOverButton, SizeAndLabelFollowTheThumbnail)
{
    SkinTestApp app;
    auto thumb = Picture(160, 120, 1, 1);
    struct Case
    {
        Image* thumbnail;
        int width, height;
    };
    // No thumbnail gives 220 x 190, a 160 x 120 one gives 180 x 160; the label offset is half the
    // height less 14, so 95 - 14 = 81 and 80 - 14 = 66.
    for (const Case& c : {Case{nullptr, 220, 190}, Case{thumb.get(), 180, 160}})
    {
        DoOverButton button(1, nullptr, c.thumbnail, 5);
        EXPECT_EQ(button.mWidth, c.width);
        EXPECT_EQ(button.mHeight, c.height);
        EXPECT_EQ(button.mTextOffsetY, c.height / 2 - 14);
        // Alpha is masked off, so only the RGB part is compared.
        EXPECT_EQ(button.GetColor(0).ToInt() & 0xFFFFFF, 0x071339u);
        EXPECT_EQ(button.GetColor(1).ToInt() & 0xFFFFFF, 0x071339u);
        EXPECT_EQ(button.GetColor(6).ToInt() & 0xFFFFFF, 0xFFFFFFu);
    }
}

TEST(ImageTextButton, SizedToItsDrawnBounds)
{
    SkinTestApp app;
    auto icon = Picture(40, 30, 1, 1);
    // Only the icon is given, so its 40 x 30 fixes the button's size.
    ImageTextButton button(icon.get(), nullptr, -1, 3, nullptr, true);
    EXPECT_EQ(button.mWidth, 40);
    EXPECT_EQ(button.mHeight, 30);
    EXPECT_FALSE(button.mClip);
}

TEST(StageMapButton, StatusPicksIconAndHighlight)
{
    // One distinct picture per resource id, each 20 x 10 in two cells.
    std::vector<std::unique_ptr<MemoryImage>> pictures;
    // Declared after the pictures, the swaps are destroyed first, restoring each slot before the
    // picture it points at is freed.
    std::vector<std::unique_ptr<ImageSwap>> swaps;
    Image** slots[] = {&IMAGE_MAP_CITYPIP_GOLD_PERFECT,   &IMAGE_MAP_CITYPIP_BOSS_PERFECT,
                       &IMAGE_MAP_CITYPIP_HIGHLIGHT_GOLD, &IMAGE_MAP_CITYPIP_GOLD,
                       &IMAGE_MAP_CITYPIP_BOSS_GOLD,      &IMAGE_MAP_CITYPIP_SILVER,
                       &IMAGE_MAP_CITYPIP_BOSS_SILVER,    &IMAGE_MAP_CITYPIP_HIGHLIGHT_SILVER,
                       &IMAGE_MAP_CITYPIP_COMPLETE,       &IMAGE_MAP_CITYPIP_BOSS_BRONZE,
                       &IMAGE_MAP_CITYPIP_HIGHLIGHT_COMPLETE, &IMAGE_MAP_CITYPIP_INFECTED,
                       &IMAGE_MAP_CITYPIP_BOSS,           &IMAGE_MAP_CITYPIP_HIGHLIGHT_INFECTED,
                       &IMAGE_MAP_CITYPIP_HIGHLIGHT_BOSS};
    for (Image** slot : slots)
    {
        // Two columns of 20 x 10 give a 10 x 10 cell, which the size checks below rely on.
        pictures.push_back(Picture(20, 10, 2, 1));
        swaps.push_back(std::make_unique<ImageSwap>(*slot, pictures.back().get()));
    }
    struct Case
    {
        int mStatus;
        bool mBoss;
        Image* mIcon;
        Image* mHighlight;
        int mStatusAfter;
    };
    // Status -3 is stored as 0 and draws the perfect icons; 2 and 7 count as complete, bronze only
    // for a boss; non-boss -2 and 3 use the infected pictures. In each boss and non-boss pair only
    // the icon differs.
    const Case cases[] = {
        {-3, false, IMAGE_MAP_CITYPIP_GOLD_PERFECT, IMAGE_MAP_CITYPIP_HIGHLIGHT_GOLD, 0},
        {-3, true, IMAGE_MAP_CITYPIP_BOSS_PERFECT, IMAGE_MAP_CITYPIP_HIGHLIGHT_GOLD, 0},
        {0, false, IMAGE_MAP_CITYPIP_GOLD, IMAGE_MAP_CITYPIP_HIGHLIGHT_GOLD, 0},
        {0, true, IMAGE_MAP_CITYPIP_BOSS_GOLD, IMAGE_MAP_CITYPIP_HIGHLIGHT_GOLD, 0},
        {1, false, IMAGE_MAP_CITYPIP_SILVER, IMAGE_MAP_CITYPIP_HIGHLIGHT_SILVER, 1},
        {1, true, IMAGE_MAP_CITYPIP_BOSS_SILVER, IMAGE_MAP_CITYPIP_HIGHLIGHT_SILVER, 1},
        {2, false, IMAGE_MAP_CITYPIP_COMPLETE, IMAGE_MAP_CITYPIP_HIGHLIGHT_COMPLETE, 2},
        {7, true, IMAGE_MAP_CITYPIP_BOSS_BRONZE, IMAGE_MAP_CITYPIP_HIGHLIGHT_COMPLETE, 7},
        {-2, false, IMAGE_MAP_CITYPIP_INFECTED, IMAGE_MAP_CITYPIP_HIGHLIGHT_INFECTED, -2},
        {-1, true, IMAGE_MAP_CITYPIP_BOSS, IMAGE_MAP_CITYPIP_HIGHLIGHT_BOSS, -1},
        {3, false, IMAGE_MAP_CITYPIP_INFECTED, IMAGE_MAP_CITYPIP_HIGHLIGHT_INFECTED, 3},
    };
    SkinTestApp app;
    for (const Case& c : cases)
    {
        StageMapButton button(nullptr, 4);
        EXPECT_EQ(button.mId, 104);
        button.SetStatus(Point(300, 200), c.mStatus, c.mBoss);
        EXPECT_EQ(button.mIcon, c.mIcon) << c.mStatus << " boss " << c.mBoss;
        EXPECT_EQ(button.mHighlight, c.mHighlight) << c.mStatus << " boss " << c.mBoss;
        EXPECT_EQ(button.mStatus, c.mStatusAfter);
        // Centred on the point at one cell's size.
        EXPECT_EQ(button.mX, 295);
        EXPECT_EQ(button.mY, 195);
        EXPECT_EQ(button.mWidth, 10);
        EXPECT_EQ(button.mHeight, 10);
    }
}

TEST(WorldMapButton, TakesOpaquePixelsAndTheCentre)
{
    // Region 2's picture at (100, 50): the left half opaque, the right half
    // transparent; its centre point far off at (400, 400).
    auto region = Picture(60, 40, 1, 1, 0x00000000);
    uint32_t* bits = region->GetBits();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x)
            bits[y * 60 + x] = 0xFF336699;
    region->BitsChanged();
    ImageSwap swap(IMAGE_MAP_WORLD_STAGE3, region.get());
    // These tables are static and shared by every WorldMapButton, hence the reset to Point() at
    // the end of the test.
    WorldMapButton::sRegionImagePos[2] = Point(100, 50);
    WorldMapButton::sRegionCentre[2] = Point(400, 400);
    struct Case
    {
        int mX, mY;
        bool mTaken;
    };
    // A point is taken on an opaque pixel of the picture, or when its squared distance from the
    // centre is under 676: (425, 400) gives 625, (426, 400) gives 676, (418, 418) gives 648.
    const Case cases[] = {
        {100, 50, true},   // the first opaque pixel
        {129, 89, true},   // the last opaque one
        {130, 50, false},  // transparent
        {159, 89, false},  // transparent, the picture's corner
        {99, 50, false},   // left of the picture
        {100, 90, false},  // below it
        {400, 400, true},  // the centre
        {425, 400, true},  // 25 from it
        {426, 400, false}, // 26 from it
        {418, 418, true},  // 648 < 676
        {419, 419, false}, // 722
    };
    SkinTestApp app;
    WorldMapButton button(nullptr, 2);
    // The button covers the whole 1024 x 768 screen, so its shape comes only from IsPointVisible.
    EXPECT_EQ(button.mWidth, 1024);
    EXPECT_EQ(button.mHeight, 768);
    EXPECT_EQ(button.mId, 2);
    for (const Case& c : cases)
        EXPECT_EQ(button.IsPointVisible(c.mX, c.mY), c.mTaken) << c.mX << "," << c.mY;

    // Through the manager's hit test: a click on a transparent pixel falls
    // through to what lies below.
    app.mWidgetManager->AddWidget(&button);
    bool found = false;
    int32_t lx = 0;
    int32_t ly = 0;
    // (110, 60) is the picture's opaque pixel (10, 10) and (140, 60) the transparent (40, 10); the
    // button is removed before it goes out of scope.
    EXPECT_EQ(app.mWidgetManager->FindWidgetAt(110, 60, 0x10, found, lx, ly), &button);
    EXPECT_NE(app.mWidgetManager->FindWidgetAt(140, 60, 0x10, found, lx, ly), &button);
    app.mWidgetManager->RemoveWidget(&button);
    WorldMapButton::sRegionImagePos[2] = Point();
    WorldMapButton::sRegionCentre[2] = Point();
}
