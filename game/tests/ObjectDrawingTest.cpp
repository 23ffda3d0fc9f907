// Blocks and balls draw their pictures at their places in every state
// (plain, damaged, lava, force fields and posts, shrinking vines, turned
// blocks through the rotated-copy cache, katamari and bomb balls, fading
// balls, bullets) into a software screen, within the pictures they have.
#include "BlockArt.h"
#include "GameBench.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "objects/BlockRect.h"
#include "objects/Bullet.h"
#include "objects/GameObj.h"
#include "objects/Material.h"
#include "objects/MyBall.h"
#include "play/GameLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Lark;

namespace
{

// The number of pixels of an opaque black screen that something changed.
int Drawn(MemoryImage& screen)
{
    // Counts every pixel that differs from the opaque black fill that Screen gives, alpha
    // included.
    uint32_t* bits = screen.GetBits();
    int count = 0;
    for (int i = 0; i < screen.mWidth * screen.mHeight; ++i)
        count += bits[i] != 0xFF000000u ? 1 : 0;
    return count;
}

std::unique_ptr<MemoryImage> Screen()
{
    // The screen has no GraphicsHost. Its bits are filled directly with opaque black, so
    // BitsChanged follows the fill.
    auto screen = std::make_unique<MemoryImage>(static_cast<GraphicsHost*>(nullptr));
    screen->Create(1024, 768);
    uint32_t* bits = screen->GetBits();
    std::fill(bits, bits + 1024 * 768, 0xFF000000u);
    screen->BitsChanged();
    return screen;
}

}

TEST(ObjectDrawing, TheUpArrowShowsAboveTheGameModesLine)
{
    BlockArtScope art;
    // The ball and its up arrow both use an 18-pixel single-row strip.
    for (int id : {IMAGE_BALL_ID, IMAGE_BALL_ARROW_UP_ID})
        art.Set(id, NewStrip(18, 1, 18));
    struct Case
    {
        int mLine; // 30 in a game, 0 in the tutorial
        float mY;
        bool mArrow;
    };
    const Case cases[] = {{30, 10.0f, true}, {0, 10.0f, false}, {0, -50.0f, true}, {30, 100.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mLine) + " " + std::to_string(c.mY));
        // gOffscreenMarkerLine is global, so it is set per case and put back to the game value of
        // 30 after the loop.
        gOffscreenMarkerLine = c.mLine;
        GameBench bench;
        RefPtr<MyBall> ball(new MyBall());
        Vec2 p(400, c.mY);
        ball->SetPosition(&p);
        bench.mLevel->AddObject(ball.Get());
        auto screen = Screen();
        Graphics g(screen.get());
        ball->Draw(&g);
        // The arrow stands from y 30 (38 pixels) down; a ball at y 10 ends
        // above that.
        uint32_t* bits = screen->GetBits();
        int below = 0;
        // Counts changed pixels in rows 30 to 59 of the 1024-wide screen.
        for (int i = 30 * 1024; i < 60 * 1024; ++i)
            below += bits[i] != 0xFF000000u ? 1 : 0;
        EXPECT_EQ(below > 0, c.mArrow);
    }
    gOffscreenMarkerLine = 30;
}

TEST(ObjectDrawing, BlocksInEveryState)
{
    struct Case
    {
        const char* what;
        int kind;
        int length;
        bool border;
        int health;      // -1: full
        float angle;
        int materialSet;
        int updates;     // level updates before drawing
    };
    const Case cases[] = {
        {"wood", kMaterialWood, 100, false, -1, 0.0f, 0, 0},
        {"damaged steel", kMaterialSteel, 100, false, 1, 0.0f, 0, 0},
        {"lava at 3", kMaterialLava, 100, false, 3, 0.0f, 0, 0},
        {"force field", kMaterialForceField, 100, false, -1, 0.0f, 0, 0},
        {"scaled-set force field", kMaterialForceField, 100, false, -1, 0.0f, 3, 0},
        {"border post", kMaterialForceField, 13, true, 1, 0.0f, 3, 0},
        {"turned stone, settled", kMaterialStone, 100, false, -1, 0.3f, 0, 3},
        {"turned stone, just turned", kMaterialStone, 100, false, -1, 0.3f, 0, 0},
    };
    for (const Case& c : cases)
    {
        // A new art scope for each case installs the block art plus the force-field emitter and
        // beam strips.
        BlockArtScope art(90, 6);
        art.Set(IMAGE_PC_FORCEFIELD_EMITTER_ID, NewStrip(16, 4, 16));
        art.Set(IMAGE_PC_FORCEFIELD_BEAM_ID, NewStrip(40, 5, 4));
        // gMaterialSet is global and chosen per case; the cases with materialSet 3 cover the
        // scaled set.
        gMaterialSet = c.materialSet;
        GameBench bench;
        RefPtr<BlockRect> block(new BlockRect());
        block->SetBorder(c.border);
        block->SetRadius(c.length, false);
        block->SetMaterialType(c.kind, false, true);
        block->RebuildShape();
        // Posts right of the middle are drawn mirrored, which the software
        // screen does not do: this one stands on the left.
        Vec2 p(c.border ? 100.0f : 400.0f, 300.0f);
        block->SetPosition(&p);
        bench.mLevel->AddObject(block.Get());
        // The rotation is set after the block joins the level. The settled stone runs three level
        // updates before drawing, while the just-turned one runs none, so both cache states are
        // drawn.
        block->SetRotation(c.angle);
        // A health of -1 leaves the material as built.
        if (c.health >= 0)
            block->GetMaterial()->SetHealth(c.health);
        for (int i = 0; i < c.updates; ++i)
            bench.mLevel->Update();
        auto screen = Screen();
        Graphics g(screen.get());
        block->Draw(&g);
        EXPECT_GT(Drawn(*screen), 0) << c.what;
        block->DrawOverlay(&g);
        // Neither drawing pass may leave image colourising switched on.
        EXPECT_FALSE(g.GetColorizeImages()) << c.what;
    }
}

TEST(ObjectDrawing, ShrinkingVine)
{
    BlockArtScope art(90, 3);
    GameBench bench;
    RefPtr<BlockRect> block(new BlockRect());
    block->SetRadius(100, false);
    block->SetMaterialType(kMaterialVine, true, true);
    Vec2 p(400, 300);
    block->SetPosition(&p);
    bench.mLevel->AddObject(block.Get());
    // A Hit with a null argument followed by five updates puts the vine mid-shrink before it is
    // drawn.
    block->Hit(nullptr);
    for (int i = 0; i < 5; ++i)
        block->Update();
    auto screen = Screen();
    Graphics g(screen.get());
    block->Draw(&g);
    EXPECT_GT(Drawn(*screen), 0);
}

TEST(ObjectDrawing, BallsAndBullets)
{
    BlockArtScope art;
    for (int id : {IMAGE_BALL_ID, IMAGE_BALL_BIG1_ID, IMAGE_BALL_BIG2_ID, IMAGE_BALL_BIG1_BOMBSYMBOL_ID,
                   IMAGE_BALL_LASER_ID, IMAGE_BALL_ARROW_UP_ID, IMAGE_BULLETLINE_ID})
        art.Set(id, NewStrip(18, 1, 18));
    struct Case
    {
        const char* what;
        int powerups;
        float y;
        bool fading;
    };
    const Case cases[] = {
        {"plain", 0, 300, false},
        {"katamari bomb", 0x18, 300, false},
        {"laser", 0x20, 300, false},
        {"above the screen", 0, -100, false},
        {"fading out", 0, 300, true},
    };
    for (const Case& c : cases)
    {
        GameBench bench;
        bench.mLevel->SetActivePowerups(c.powerups);
        RefPtr<MyBall> ball(new MyBall());
        Vec2 p(400, c.y);
        ball->SetPosition(&p);
        bench.mLevel->AddObject(ball.Get());
        // Called after AddObject, once the ball belongs to the level whose powerups were just set.
        ball->ApplyLevelPowerups();
        if (c.fading)
        {
            // StartFade(10) and one update of the GameObj leave the ball partway through its fade.
            ball->StartFade(10);
            ball->GetGameObj()->Update();
        }
        auto screen = Screen();
        Graphics g(screen.get());
        ball->Draw(&g);
        EXPECT_GT(Drawn(*screen), 0) << c.what;
        // After each ball is drawn, the draw mode must be back at 0.
        EXPECT_EQ(g.GetDrawMode(), 0) << c.what;
    }
    GameBench bench;
    RefPtr<Bullet> bullet(new Bullet());
    // The bullet starts at (300, 300) and sits at (400, 300) with 10 of its 30 lifetime updates
    // run before it is drawn.
    bullet->mStartPos = Vec2(300, 300);
    bullet->mLifetime = 30;
    Vec2 p(400, 300);
    bullet->SetPosition(&p);
    bench.mLevel->AddObject(bullet.Get());
    for (int i = 0; i < 10; ++i)
        bullet->Update();
    auto screen = Screen();
    Graphics g(screen.get());
    bullet->Draw(&g);
    EXPECT_GT(Drawn(*screen), 0);
}
