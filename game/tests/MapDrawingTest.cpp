#include "shell/MapDrawing.h"
#include "shell/MapCoords.h"

#include "common/ResourceIds.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Lark;

namespace
{

// A solid picture of one colour, cols cells across.
std::unique_ptr<MemoryImage> Solid(int width, int height, uint32_t argb, int cols = 1)
{
    std::unique_ptr<MemoryImage> image(new MemoryImage(static_cast<GraphicsHost*>(nullptr)));
    image->Create(width, height);
    uint32_t* bits = image->GetBits();
    for (int i = 0; i < width * height; ++i)
        bits[i] = argb;
    image->mCols = cols;
    return image;
}

uint32_t PixelAt(MemoryImage& image, int x, int y)
{
    return image.GetBits()[y * image.GetWidth() + x] & 0xFFFFFF;
}

// Blends write an opaque 255 as 254, and edge pixels of the paths are
// smoothed: colours match within a few levels per channel.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected)
{
    for (int shift : {0, 8, 16})
    {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (a - e > 3 || e - a > 3)
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

// Binds the world view's pictures to solid test pictures for one test and
// unbinds them afterwards.
class WorldArt
{
public:
    WorldArt()
    {
        Bind(IMAGE_MAP_WORLD_BACKGROUND, Solid(1024, 768, 0xFF000000));
        Image** worlds[] = {&IMAGE_MAP_WORLD_STAGE1, &IMAGE_MAP_WORLD_STAGE2, &IMAGE_MAP_WORLD_STAGE3};
        for (Image** w : worlds)
            Bind(*w, Solid(20, 20, 0xFFFF0000));
        Bind(IMAGE_MAP_STAGENUMBER_ORB, Solid(13 * 10, 10, 0xFF0000FF, 13));
        Bind(IMAGE_MAP_STAGENUMBER_INFECTED, Solid(13 * 10, 10, 0xFF00FF00, 13));
        Bind(IMAGE_MAP_STAGENUMBER_COMPLETE, Solid(13 * 10, 10, 0xFFFFFFFF, 13));
    }
    ~WorldArt()
    {
        for (Image** slot : mSlots)
            *slot = nullptr;
    }

private:
    void Bind(Image*& slot, std::unique_ptr<MemoryImage> image)
    {
        slot = image.get();
        mSlots.push_back(&slot);
        mImages.push_back(std::move(image));
    }
    std::vector<Image**> mSlots;
    std::vector<std::unique_ptr<MemoryImage>> mImages;
};

}

TEST(MapDrawing, RankZeroShowsNoStagePictureAndOneInfectedMarker)
{
    WorldArt art;
    MemoryImage screen(static_cast<GraphicsHost*>(nullptr));
    screen.Create(1024, 768);
    Graphics g(&screen);
    const int states[13] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    DrawMapWorldPictures(&g, 0);
    DrawMapWorldPaths(&g, 0, states, 255);
    DrawMapStageMarkers(&g, 0, states, nullptr);
    // No world picture: stage 0's corner shows the background.
    EXPECT_EQ(PixelAt(screen, gMapWorldPicturePos[0].mX + 2, gMapWorldPicturePos[0].mY + 2), 0x000000u);
    // Stage 0 (the first) infected, every other marker an orb.
    EXPECT_TRUE(Near(PixelAt(screen, gMapStageMarker[0].mX, gMapStageMarker[0].mY), 0x00FF00u));
    for (int i = 1; i < 12; ++i)
        EXPECT_TRUE(Near(PixelAt(screen, gMapStageMarker[i].mX, gMapStageMarker[i].mY), 0x0000FFu)) << i;
    // Stage 12's marker waits for rank 12.
    EXPECT_EQ(PixelAt(screen, gMapStageMarker[12].mX, gMapStageMarker[12].mY), 0x000000u);
}

TEST(MapDrawing, ReachedStagesShowTheirPictures)
{
    WorldArt art;
    EXPECT_EQ(GetMapWorldPicture(0, 2), IMAGE_MAP_WORLD_STAGE1);
    EXPECT_EQ(GetMapWorldPicture(1, 2), IMAGE_MAP_WORLD_STAGE2);
    EXPECT_EQ(GetMapWorldPicture(2, 2), nullptr); // the stage at the rank
    EXPECT_EQ(GetMapWorldPicture(3, 2), nullptr);
    EXPECT_EQ(GetMapWorldPicture(12, 12), IMAGE_MAP_WORLD_STAGE13_INFECTED);
    // The debug "perfect" mark: a stage with an unplayed mission skips its
    // picture too; stage 12 shows its infected one.
    EXPECT_TRUE(GetMapStagePerfectMark(1, 2, 3, true));
    EXPECT_FALSE(GetMapStagePerfectMark(1, 2, 3, false));
    EXPECT_FALSE(GetMapStagePerfectMark(1, 2, 2, true));
    EXPECT_TRUE(GetMapStagePerfectMark(2, 2, 0, false));
    EXPECT_EQ(GetMapWorldPicture(1, 2, true), nullptr);
    EXPECT_EQ(GetMapWorldPicture(12, 13, true), IMAGE_MAP_WORLD_STAGE13_INFECTED);
    EXPECT_EQ(GetMapWorldPicture(12, 13, false), IMAGE_MAP_WORLD_STAGE13);
}

TEST(MapDrawing, PathFromStageTenToElevenWrapsAroundTheEdges)
{
    MemoryImage screen(static_cast<GraphicsHost*>(nullptr));
    screen.Create(1024, 768);
    Graphics g(&screen);
    const int states[13] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    DrawMapWorldPaths(&g, 12, states, 255);
    const Point& ten = gMapStageMarker[10];
    const Point& eleven = gMapStageMarker[11];
    const int y = ten.mY - 16;
    const uint32_t gold = 0xDFD14E;
    // Leaves at the right edge, comes back at the left edge.
    EXPECT_TRUE(Near(PixelAt(screen, 990, y), gold));
    EXPECT_TRUE(Near(PixelAt(screen, 40, y + (eleven.mY - y) * (40 - 28) / (eleven.mX - 28)), gold));
    // Nothing on the straight line between the two markers.
    const int mx = ten.mX - (ten.mX - eleven.mX) / 4;
    const int my = ten.mY - (ten.mY - eleven.mY) / 4;
    EXPECT_EQ(PixelAt(screen, mx, my), 0x000000u);
}

TEST(MapDrawing, BestResultBuildsInOrder)
{
    const struct
    {
        int counter;
        int parts;
    } cases[] = {
        {64, 0},
        {65, kBestCaption},
        {75, kBestCaption | kBestShots},
        {85, kBestCaption | kBestShots | kBestScore},
        {89, kBestCaption | kBestShots | kBestScore},
        {90, kBestCaption | kBestShots | kBestScore | kBestMedal},
        {1 << 30, kBestCaption | kBestShots | kBestScore | kBestMedal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetMapBestResultParts(c.counter), c.parts) << c.counter;
}

TEST(MapDrawing, BossFaceFollowsTheMouse)
{
    // Eight cells: straight right of the face is angle 0.
    const int right = GetMapBossFaceCell(100, 100, 200, 100, 8);
    const int left = GetMapBossFaceCell(100, 100, 0, 100, 8);
    EXPECT_EQ((right + 4) % 8, left);
    for (int mx = 0; mx < 200; mx += 13)
    {
        const int cell = GetMapBossFaceCell(100, 100, mx, 30, 8);
        EXPECT_GE(cell, 0);
        EXPECT_LT(cell, 8);
    }
}
