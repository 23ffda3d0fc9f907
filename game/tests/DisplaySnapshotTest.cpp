// The in-game display drawn twice: in software into a MemoryImage (through
// its cached meter picture) and through the accelerated layer into an
// OpenGL window (Mesa under Xvfb, drawn directly): a mission meter of ten
// slots with its gold, silver and bronze bands, sockets, the balls left,
// the pace marks and a half-full bonus meter. The two pictures are written
// as PNG files (GLIMMER_SNAPSHOT_DIR keeps them) and must agree within 2
// levels; the balls stand where the layout put them.
#include "DisplayBench.h"
#include "common/ResourceIds.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/x3d/X3DImage.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "play/InterfaceMgr.h"
#include "tests/support/GLReadback.h"
#include "tests/support/GLSnapshotTest.h"
#include "tests/support/PixelCompare.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Lark;

namespace
{

constexpr int kWidth = 1024;
constexpr int kHeight = 64;
constexpr uint32_t kBack = 0xFF102030;

// An opaque picture of one colour with a lighter one-pixel frame.
MemoryImage* Picture(int width, int height, uint32_t colour)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            pixels.push_back(frame ? (colour | 0xFF808080u) : colour);
        }
    auto* image = new MemoryImage();
    image->CopyBits(pixels.data(), width, height, true);
    return image;
}

class ArtScope
{
public:
    ~ArtScope()
    {
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it)
            *it->first = it->second;
    }
    void Set(Image*& global, MemoryImage* image)
    {
        mImages.emplace_back(image);
        mSaved.emplace_back(&global, global);
        global = image;
    }

private:
    std::vector<std::unique_ptr<MemoryImage>> mImages;
    std::vector<std::pair<Image**, Image*>> mSaved;
};

void SetArt(ArtScope& art)
{
    art.Set(IMAGE_INT_BALLBAR, Picture(1024, 40, 0xFF202830));
    art.Set(IMAGE_INT_BALL, Picture(18, 18, 0xFFE0E0F0));
    art.Set(IMAGE_INT_SOCKET_GOLD, Picture(22, 22, 0xFF806010));
    art.Set(IMAGE_INT_SOCKET_SILVER, Picture(22, 22, 0xFF606070));
    art.Set(IMAGE_INT_SOCKET_BRONZE, Picture(22, 22, 0xFF603010));
    art.Set(IMAGE_INT_SOCKET_NORMAL, Picture(22, 22, 0xFF303030));
    art.Set(IMAGE_INT_SLOT_GOLD, Picture(52, 22, 0xFF806010));
    art.Set(IMAGE_INT_SLOT_SILVER, Picture(52, 22, 0xFF606070));
    art.Set(IMAGE_INT_SLOT_NORMAL, Picture(52, 22, 0xFF303030));
    art.Set(IMAGE_INT_BACKGROUND_GOLD, Picture(64, 30, 0xFFC09020));
    art.Set(IMAGE_INT_BACKGROUND_SILVER, Picture(64, 30, 0xFF9090A0));
    art.Set(IMAGE_INT_BACKGROUND_BRONZE, Picture(64, 30, 0xFF905020));
    art.Set(IMAGE_INT_PACEBAR_GOLD, Picture(6, 20, 0xFFFFD000));
    art.Set(IMAGE_INT_PACEBAR_SILVER, Picture(6, 20, 0xFFD0D0FF));
    art.Set(IMAGE_INT_BONUSBAR_BACK, Picture(96, 30, 0xFF203040));
    art.Set(IMAGE_INT_BONUSBAR, Picture(80, 14, 0xFF20C040));
    art.Set(IMAGE_INT_BONUSBALL_BB, Picture(20, 12, 0xFFA0A0A0));
}

std::unique_ptr<MemoryImage> ImageOfPixels(const std::vector<uint32_t>& pixels)
{
    std::unique_ptr<MemoryImage> image(new MemoryImage(nullptr));
    image->CopyBits(pixels.data(), kWidth, kHeight, true);
    return image;
}

class DisplaySnapshotTest : public GLSnapshotTest
{
protected:
    DisplaySnapshotTest() : GLSnapshotTest(kWidth, kHeight) {}
    void SetUp() override { OpenWindow("DisplaySnapshotTest"); }
    void TearDown() override { CloseWindow(); }
};

}

TEST_F(DisplaySnapshotTest, SoftwareAndOpenGLAgreeOnTheMeter)
{
    ArtScope art;
    SetArt(art);
    MissionBench bench(GameLogic::kModeMission);
    bench.mLogic->SetMission(3, 5, 10, {2, 2, 2});
    bench.mLogic->BuildRounds({120, 120, 120});
    bench.mLogic->mShots = 4;
    auto* display = new InterfaceMgr(bench.mLogic.Get());
    bench.mLogic->SetDisplay(display);
    display->SetShowMarks(true);
    display->SetShowPace(true);
    display->UpdateTargets();
    // The stand-in's level has no bonus points: the fill is set through
    // the snapshot record (a half-full meter).
    {
        DataSync sync;
        const uint8_t record[] = {0x20, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00};
        sync.SetReaderMemory(record, sizeof(record), false);
        display->Sync(sync);
    }
    ASSERT_EQ(display->GetBonusFill(), 0.5f);

    auto draw = [&](Graphics& g)
    {
        g.SetColor(Color::ColorFromInt(kBack));
        g.FillRect(0, 0, kWidth, kHeight);
        display->Draw(&g);
    };
    std::unique_ptr<MemoryImage> software(new MemoryImage(nullptr));
    software->Create(kWidth, kHeight);
    {
        Graphics g(software.get());
        draw(g);
    }
    EXPECT_TRUE(display->HasCachedMeter()) << "software drawing goes through the cached meter";
    X3DImage screen(mDevice.get(), kWidth, kHeight);
    ASSERT_TRUE(mDevice->BeginScene());
    {
        Graphics g(&screen);
        draw(g);
    }
    mDevice->EndScene();
    std::unique_ptr<MemoryImage> accelerated = ImageOfPixels(ReadBackBuffer(kWidth, kHeight, true));

    TestFolder folder;
    EXPECT_TRUE(ImageLib::WriteMemoryImagePNG(*software, SnapshotPngPath(folder, "display_software.png")));
    EXPECT_TRUE(ImageLib::WriteMemoryImagePNG(*accelerated, SnapshotPngPath(folder, "display_opengl.png")));

    const uint32_t* a = software->GetBits();
    const uint32_t* b = accelerated->GetBits();
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            size_t i = size_t(y) * kWidth + x;
            if (ColourDistance(a[i], b[i]) > 2 && ++differing <= 10)
                ADD_FAILURE() << "pixel " << x << "," << y << std::hex << ": software " << a[i] << ", OpenGL "
                              << b[i];
        }
    EXPECT_EQ(differing, 0);

    // Balls fill the slots from the fifth on; the used slots show sockets.
    // (Blending the cached meter may lower a channel by a level or two.)
    const auto& slots = display->GetSlots();
    auto near = [&](float x, float y, uint32_t colour)
    { return ColourDistance(a[size_t(y) * kWidth + size_t(x)], colour) <= 2; };
    EXPECT_TRUE(near(slots[4].x + 9, slots[4].y + 9, 0xFFE0E0F0u)) << "a ball";
    EXPECT_TRUE(near(slots[9].x + 9, slots[9].y + 9, 0xFFE0E0F0u)) << "a ball";
    EXPECT_TRUE(near(slots[0].x + 9, slots[0].y + 9, 0xFF806010u)) << "a gold socket";
    EXPECT_TRUE(near(slots[3].x + 9, slots[3].y + 9, 0xFF606070u)) << "a silver socket";
    // The bonus meter shows its first 40 pixels.
    EXPECT_TRUE(near(926 + 3 + 20, 7 + 7, 0xFF20C040u));
    EXPECT_FALSE(near(926 + 3 + 60, 7 + 7, 0xFF20C040u));
}

// A long allowance: large slots, then strips of five small ones that change
// medal inside a group, and the bronze band under the last groups.
TEST_F(DisplaySnapshotTest, SmallSlotStripsAgree)
{
    ArtScope art;
    SetArt(art);
    MissionBench bench(GameLogic::kModeMission);
    bench.mLogic->SetMission(18, 32, 50, {3, 2, 4});
    bench.mLogic->BuildRounds({120, 120, 120});
    bench.mLogic->mShots = 12;
    bench.mLogic->mRound = 1;
    auto* display = new InterfaceMgr(bench.mLogic.Get());
    bench.mLogic->SetDisplay(display);
    display->SetShowMarks(true);
    display->SetShowPace(true);
    display->UpdateTargets();
    ASSERT_LT(display->GetBigSlotCount(), 50);
    ASSERT_GT(display->GetBigSlotCount(), 0);

    auto draw = [&](Graphics& g)
    {
        g.SetColor(Color::ColorFromInt(kBack));
        g.FillRect(0, 0, kWidth, kHeight);
        display->Draw(&g);
    };
    std::unique_ptr<MemoryImage> software(new MemoryImage(nullptr));
    software->Create(kWidth, kHeight);
    {
        Graphics g(software.get());
        draw(g);
    }
    X3DImage screen(mDevice.get(), kWidth, kHeight);
    ASSERT_TRUE(mDevice->BeginScene());
    {
        Graphics g(&screen);
        draw(g);
    }
    mDevice->EndScene();
    std::unique_ptr<MemoryImage> accelerated = ImageOfPixels(ReadBackBuffer(kWidth, kHeight, true));
    TestFolder folder;
    EXPECT_TRUE(
        ImageLib::WriteMemoryImagePNG(*software, SnapshotPngPath(folder, "display_small_software.png")));
    EXPECT_TRUE(
        ImageLib::WriteMemoryImagePNG(*accelerated, SnapshotPngPath(folder, "display_small_opengl.png")));
    const uint32_t* a = software->GetBits();
    const uint32_t* b = accelerated->GetBits();
    int differing = 0;
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i)
    {
        if (ColourDistance(a[i], b[i]) > 2 && ++differing <= 10)
            ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth << std::hex << ": software " << a[i]
                          << ", OpenGL " << b[i];
    }
    EXPECT_EQ(differing, 0);
    // The last slot holds a ball.
    const auto& slots = display->GetSlots();
    EXPECT_LE(
        ColourDistance(a[size_t(slots.back().y + 9) * kWidth + size_t(slots.back().x + 9)], 0xFFE0E0F0u), 2);
}
