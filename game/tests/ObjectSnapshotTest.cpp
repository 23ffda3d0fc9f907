// A scene of game objects drawn twice: in software into a MemoryImage and
// through the accelerated layer into an OpenGL window (Mesa under Xvfb): a
// turned paddle holding three balls, orbs of every shell, a boss with its
// hat and a minion wearing one. Shadows are part of the accelerated drawing
// only, so the software picture draws them itself before the objects. The
// two pictures are written as PNG files (GLIMMER_SNAPSHOT_DIR keeps them)
// and must agree within 2 levels.
#include "common/PowerupBits.h"
#include "common/ResourceIds.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsHost.h"
#include "graphics/MemoryImage.h"
#include "graphics/x3d/GL3DInterface.h"
#include "graphics/x3d/GLWindow.h"
#include "graphics/x3d/X3DGraphicsHost.h"
#include "graphics/x3d/X3DHost.h"
#include "graphics/x3d/X3DImage.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "levels/LevelInstance.h"
#include "objects/Material.h"
#include "objects/MyBall.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "raster/SoftwareTriangleTable.h"
#include "tests/support/GLReadback.h"
#include "tests/support/GLSnapshotTest.h"
#include "tests/support/PixelCompare.h"
#include "tests/support/TestFolder.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

constexpr int kWidth = 512;
constexpr int kHeight = 384;

// An opaque picture of cellsDown cells of width x cellHeight, each cell a
// colour of its own with a lighter frame, so that a wrong cell or place
// shows.
MemoryImage* Picture(int width, int cellHeight, int cellsDown, uint32_t seed, bool framed = true)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < cellHeight * cellsDown; ++y)
    {
        int cell = y / cellHeight;
        int cy = y % cellHeight;
        for (int x = 0; x < width; ++x)
        {
            uint32_t r = (seed * 53 + static_cast<uint32_t>(cell) * 37) & 0xFF;
            uint32_t g = (seed * 97 + static_cast<uint32_t>(cell) * 71) & 0xFF;
            uint32_t b = (seed * 29 + 128) & 0xFF;
            bool frame = framed && (x == 0 || cy == 0 || x == width - 1 || cy == cellHeight - 1);
            if (frame)
            {
                r = 255;
                g = 255;
            }
            pixels.push_back(0xFF000000u | (r << 16) | (g << 8) | b);
        }
    }
    auto* image = new MemoryImage();
    image->CopyBits(pixels.data(), width, cellHeight * cellsDown, true);
    image->mRows = cellsDown;
    return image;
}

class ArtScope
{
public:
    ~ArtScope()
    {
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it)
            *GetImageRefById(it->first) = it->second;
    }
    void Set(int id, MemoryImage* image)
    {
        mImages.emplace_back(image);
        Image** slot = GetImageRefById(id);
        mSaved.emplace_back(id, *slot);
        *slot = image;
    }

private:
    std::vector<std::unique_ptr<MemoryImage>> mImages;
    std::vector<std::pair<int, Image*>> mSaved;
};

void SetArt(ArtScope& art)
{
    uint32_t seed = 1;
    // The turned paddle's pieces are plain: the two layers may pick
    // neighbouring texels along a seam.
    art.Set(IMAGE_PADDLE_ID, Picture(164, 16, 1, seed++, false));
    art.Set(IMAGE_PADDLE_CENTER_ID, Picture(12, 12, 1, seed++));
    art.Set(IMAGE_BALL_ID, Picture(18, 18, 1, seed++));
    art.Set(IMAGE_ARROW_ID, Picture(10, 20, 1, seed++));
    const int families[3] = {IMAGE_PC_WATERBALL_IDLE_ID, IMAGE_PC_BOSS_IDLE_ID, IMAGE_PC_ZOMBIE_IDLE_ID};
    const int rows[5] = {2, 9, 32, 32, 8};
    for (int first : families)
    {
        for (int i = 0; i < 5; ++i)
            art.Set(first + i, Picture(40, 40, rows[i], seed++));
    }
    art.Set(IMAGE_PC_BOSS_HAT_ID, Picture(30, 20, 32, seed++));
    art.Set(IMAGE_PC_BOSS_HAT2_ID, Picture(30, 20, 2, seed++));
    const int shells[6] = {IMAGE_PC_BALL_WOODBLOCK_ID,  IMAGE_PC_BALL_STONEBLOCK_ID,    IMAGE_PC_BALL_STEELBLOCK_ID,
                           IMAGE_PC_BALL_VINEBLOCK_ID, IMAGE_PC_BALL_VINETHICKBLOCK_ID, IMAGE_PC_BALL_LAVABLOCK_ID};
    for (int id : shells)
        art.Set(id, Picture(60, 60, 17, seed++));
}

// The scene's objects in a level of its own. Screen positions are whole
// pixels (world units that are multiples of 25).
struct Scene
{
    RefPtr<LevelInstance> level{new LevelInstance(nullptr)};
    RefPtr<Paddle> paddle{new Paddle()};
    std::vector<RefPtr<WaterBall>> orbs;

    Scene()
    {
        paddle->SetRadius(150, true);
        Vec2 p(200.0f, 175.0f);
        paddle->SetPosition(&p);
        paddle->SetRotation(0.35f);
        level->AddObject(paddle.Get());
        level->SetActivePowerups(kPowerupMultiBall | kPowerupBoost);
        paddle->ApplyPowerups();
        paddle->OnStartShot();
        for (const StickyBall& held : paddle->GetHeldBalls())
            held.mBall->FinishFade();
        for (int kind = 0; kind <= 6; ++kind)
            AddOrb(50.0f + 50.0f * static_cast<float>(kind), 50.0f, kind)->SetFacing(kind % 2);
        WaterBall* boss = AddOrb(350.0f, 250.0f, kMaterialNone);
        boss->SetBoss(true);
        boss->SetFacing(1);
        WaterBall* minion = AddOrb(50.0f, 250.0f, kMaterialNone);
        minion->DestroyNow();
        for (int i = 0; i < 100; ++i)
            minion->Update();
        minion->StartRevive(20);
        for (int i = 0; i < 40; ++i)
            minion->Update();
        minion->SetFacing(0);
    }
    ~Scene() { level->Clear(); }

    WaterBall* AddOrb(float x, float y, int kind)
    {
        RefPtr<WaterBall> orb(new WaterBall());
        orb->SetMaterialType(kind, true);
        Vec2 p(x, y);
        orb->SetPosition(&p);
        level->AddObject(orb.Get());
        orbs.push_back(orb);
        return orb.Get();
    }

    void Draw(Graphics& g, bool drawShadows)
    {
        g.SetColor(Color(24, 32, 64));
        g.FillRect(0, 0, kWidth, kHeight);
        if (drawShadows)
        {
            for (auto& orb : orbs)
                orb->DrawShadow(&g);
            paddle->DrawShadow(&g);
        }
        for (auto& orb : orbs)
            orb->Draw(&g);
        paddle->Draw(&g);
    }
};

std::unique_ptr<MemoryImage> ImageOfPixels(const std::vector<uint32_t>& pixels)
{
    std::unique_ptr<MemoryImage> image(new MemoryImage(nullptr));
    image->CopyBits(pixels.data(), kWidth, kHeight, true);
    return image;
}

class ObjectSnapshotTest : public GLSnapshotTest
{
protected:
    ObjectSnapshotTest() : GLSnapshotTest(kWidth, kHeight) {}

    void SetUp() override
    {
        OpenWindow("ObjectSnapshotTest");
        mSavedSet = gMaterialSet;
        gMaterialSet = 3;
        gMinionHats = true;
    }

    void TearDown() override
    {
        gMinionHats = false;
        gMaterialSet = mSavedSet;
        CloseWindow();
    }

    int mSavedSet = 3;
};

}

TEST_F(ObjectSnapshotTest, SoftwareAndOpenGLAgreeOnAScene)
{
    ArtScope art;
    SetArt(art);
    Scene scene;
    ASSERT_EQ(scene.paddle->GetHeldBalls().size(), 3u);

    std::unique_ptr<MemoryImage> software(new MemoryImage(nullptr));
    software->Create(kWidth, kHeight);
    {
        Graphics g(software.get());
        scene.Draw(g, true);
    }
    X3DImage screen(mDevice.get(), kWidth, kHeight);
    ASSERT_TRUE(mDevice->BeginScene());
    {
        Graphics g(&screen);
        scene.Draw(g, false);
    }
    mDevice->EndScene();
    std::unique_ptr<MemoryImage> accelerated = ImageOfPixels(ReadBackBuffer(kWidth, kHeight, true));

    TestFolder folder;
    EXPECT_TRUE(ImageLib::WriteMemoryImagePNG(*software, SnapshotPngPath(folder, "objects_software.png")));
    EXPECT_TRUE(ImageLib::WriteMemoryImagePNG(*accelerated, SnapshotPngPath(folder, "objects_opengl.png")));

    // Orbs and hats stand on whole pixels and must agree within 2 levels.
    // The turned paddle and the balls on it stand between pixels, where the
    // two layers sample differently (one blends an edge pixel, the other
    // picks the nearest texel), and the software layer's blits between
    // pixels come out up to 4 levels darker than the texels (its filter
    // weights): there each channel must lie within 4 levels of the range
    // that the other picture shows around that pixel.
    constexpr int kTurnedTolerance = 4;
    const uint32_t* a = software->GetBits();
    const uint32_t* b = accelerated->GetBits();
    auto near = [&](int x, int y, bool between) {
        const uint32_t pixel = a[size_t(y) * kWidth + x];
        if (!between)
            return ColourDistance(pixel, b[size_t(y) * kWidth + x]) <= 2;
        for (int shift : {0, 8, 16})
        {
            int low = 255;
            int high = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    int nx = std::clamp(x + dx, 0, kWidth - 1);
                    int ny = std::clamp(y + dy, 0, kHeight - 1);
                    int c = Channel(b[size_t(ny) * kWidth + nx], shift);
                    low = std::min(low, c);
                    high = std::max(high, c);
                }
            int c = Channel(pixel, shift);
            if (c < low - kTurnedTolerance || c > high + kTurnedTolerance)
                return false;
        }
        return true;
    };
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            bool paddleArea = x >= 150 && x < 370 && y >= 150 && y < 280;
            if (!near(x, y, paddleArea) && ++differing <= 10)
                ADD_FAILURE() << "pixel " << x << "," << y << std::hex << ": software " << a[size_t(y) * kWidth + x]
                              << ", OpenGL " << b[size_t(y) * kWidth + x];
        }
    EXPECT_EQ(differing, 0);
    // Something of every object was drawn: the boss's hat above it and an
    // orb of the top row.
    EXPECT_GT(ColourDistance(a[size_t(64) * kWidth + 64], 0xFF182040), 20);
    EXPECT_GT(ColourDistance(a[size_t(300) * kWidth + 448], 0xFF182040), 20);
}
