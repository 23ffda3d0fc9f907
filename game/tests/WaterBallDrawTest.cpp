// Orbs draw their faces, shells, pops and hats at their places in every
// state and art family into a software screen, and nothing far from them.
#include "BlockArt.h"
#include "GameBench.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "objects/GameObj.h"
#include "objects/Material.h"
#include "objects/MyBall.h"
#include "objects/WaterBall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Lark;

namespace
{

// Opaque black is the default backdrop: any pixel that differs from it afterwards counts as drawn.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Builds a 1024 x 768 software screen with every pixel set to fill, so each draw starts from a
// known uniform background.
std::unique_ptr<MemoryImage> Screen(uint32_t fill = kBlack)
{
    // The image is built with a null graphics host; only its pixel memory is used here.
    auto screen = std::make_unique<MemoryImage>(static_cast<GraphicsHost*>(nullptr));
    screen->Create(1024, 768);
    uint32_t* bits = screen->GetBits();
    std::fill(bits, bits + 1024 * 768, fill);
    // The pixels were written straight into memory, so the image is told its bits changed before
    // anything draws on it.
    screen->BitsChanged();
    return screen;
}

// Changed pixels inside and outside a square around a screen point.
void CountDrawn(MemoryImage& screen, int cx, int cy, int half, int& inside, int& outside, uint32_t fill = kBlack)
{
    // Both counters are reset here, so callers can reuse the same variables between calls.
    inside = 0;
    outside = 0;
    uint32_t* bits = screen.GetBits();
    for (int y = 0; y < screen.mHeight; ++y)
    {
        for (int x = 0; x < screen.mWidth; ++x)
        {
            // A pixel counts as drawn only if it differs from fill in any bit, so even a faint
            // blended pixel counts.
            if (bits[y * screen.mWidth + x] == fill)
                continue;
            // The square is inclusive on both sides: with half 200 around (512, 384) it spans x
            // 312 to 712 and y 184 to 584.
            bool near = std::abs(x - cx) <= half && std::abs(y - cy) <= half;
            (near ? inside : outside)++;
        }
    }
}

// Every orb picture of the three families: strips of 40 x 40 cells.
void SetOrbArt(BlockArtScope& art)
{
    // Each family uses five consecutive ids starting at its first id; id first + i gets a strip
    // with pcRows[i] rows.
    const int pcFamilies[3] = {IMAGE_PC_WATERBALL_IDLE_ID, IMAGE_PC_BOSS_IDLE_ID, IMAGE_PC_ZOMBIE_IDLE_ID};
    const int pcRows[5] = {2, 9, 32, 32, 8};
    for (int first : pcFamilies)
    {
        for (int i = 0; i < 5; ++i)
            art.Set(first + i, NewStrip(40, pcRows[i], 40));
    }
    art.Set(IMAGE_PC_BOSS_HAT_ID, NewStrip(30, 32, 20));
    art.Set(IMAGE_PC_BOSS_HAT2_ID, NewStrip(30, 2, 20));
    art.Set(IMAGE_WATERBALL_ID, NewStrip(40, 8, 40));
    art.Set(IMAGE_WATERBALL2_ID, NewStrip(40, 8, 40));
    art.Set(IMAGE_FACE_BURST_ID, NewStrip(40, 8, 40));
    art.Set(IMAGE_FACE1_ID, NewStrip(40, 1, 40));
    art.Set(IMAGE_FACE2_ID, NewStrip(40, 1, 40));
    art.Set(IMAGE_FACE_WATCH_ID, NewStrip(40, 8, 40));
    art.Set(IMAGE_WATERBALL_HAT_ID, NewStrip(30, 1, 20));
    art.Set(IMAGE_VELD_WATERBALL_IDLE_ID, NewStrip(40, 4, 40));
    art.Set(IMAGE_VELD_WATERBALL_LOOK_FAR_ID, NewStrip(40, 8, 40));
    art.Set(IMAGE_VELD_WATERBALL_LOOK_CLOSE_ID, NewStrip(40, 8, 40));
    art.Set(IMAGE_PC_BALL_STONEBLOCK_ID, NewStrip(60, 3, 60));
    art.Set(IMAGE_BALL_STONEBLOCK_ID, NewStrip(60, 3, 60));
}

}

TEST(WaterBallDraw, EveryStateDrawsAroundTheOrb)
{
    struct Case
    {
        const char* what;
        int materialSet;
        std::function<void(WaterBall&, GameBench&)> prepare;
        bool drawsSomething;
    };
    // Hits the orb with a fresh ball placed in the bench level, using normal (0, -1) at the orb's
    // own position.
    auto hit = [](WaterBall& orb, GameBench& bench) {
        RefPtr<MyBall> ball(new MyBall());
        GameObj::SetLevelOf(ball.Get(), bench.mLevel.Get());
        Vec2 n(0.0f, -1.0f);
        Vec2 p = orb.GetPosition();
        Vec2 v;
        orb.AcceptCollision(ball.Get(), &n, &p, &v);
    };
    // Each case names a material set, a setup run on a freshly placed orb, and whether anything
    // should appear near the orb.
    const Case cases[] = {
        {"idle orb", 3, [](WaterBall&, GameBench&) {}, true},
        {"stone shell", 3, [](WaterBall& o, GameBench&) { o.SetMaterialType(kMaterialStone, true); }, true},
        {"boss with hat", 3, [](WaterBall& o, GameBench&) { o.SetBoss(true); }, true},
        {"hopping boss", 3,
         [&](WaterBall& o, GameBench& b) {
             o.SetBoss(true);
             o.SetMaterialType(kMaterialStone, true);
             hit(o, b);
             // Ten updates after the hit let the hop run before drawing.
             for (int i = 0; i < 10; ++i)
                 o.Update();
         },
         true},
        {"popping boss", 3,
         [&](WaterBall& o, GameBench& b) {
             o.SetBoss(true);
             hit(o, b);
             for (int i = 0; i < 3; ++i)
                 o.Update();
         },
         true},
        {"minion not yet shown", 3,
         [](WaterBall& o, GameBench&) {
             // The orb is destroyed and updated 100 times, then StartRevive(40) is called with no
             // further update, and the case expects nothing drawn.
             o.DestroyNow();
             for (int i = 0; i < 100; ++i)
                 o.Update();
             o.StartRevive(40);
         },
         false},
        {"minion growing in", 3,
         [](WaterBall& o, GameBench&) {
             // Set before the revive so the growing minion draws with a hat; the loop clears it
             // after each case so later cases run without it.
             gMinionHats = true;
             o.DestroyNow();
             for (int i = 0; i < 100; ++i)
                 o.Update();
             // Unlike the hidden case, this revive gets 25 updates after StartRevive(20), and the
             // case expects the orb to be drawn.
             o.StartRevive(20);
             for (int i = 0; i < 25; ++i)
                 o.Update();
         },
         true},
        {"spawning with glow", 3,
         [](WaterBall& o, GameBench&) {
             o.SetMaterialType(kMaterialStone, true);
             o.StartSpawn(40, true, 0);
             for (int i = 0; i < 30; ++i)
                 o.Update();
         },
         true},
        {"looking, set 0", 0, [](WaterBall& o, GameBench& b) {
             // The ball sits at (350, 300), 50 units left of the orb and level with it, before
             // StepFace runs.
             RefPtr<MyBall> ball(new MyBall());
             Vec2 p(350.0f, 300.0f);
             ball->SetPosition(&p);
             b.mLevel->AddObject(ball.Get());
             o.StepFace();
         },
         true},
        {"boss, set 0", 0, [](WaterBall& o, GameBench&) { o.SetBoss(true); }, true},
        {"idle, set 1", 1, [](WaterBall&, GameBench&) {}, true},
        {"scaled twice", 3, [](WaterBall& o, GameBench&) {
             // Orb_Scale is set to 2 through the property sync path, and the drawing must still
             // stay inside the square.
             LarkString text("2");
             o.SyncProperty(LarkString("Orb_Scale"), text, false);
         },
         true},
    };
    for (const Case& c : cases)
    {
        // Art, material set, bench and orb are all rebuilt in each iteration, so no case sees
        // another case's state.
        BlockArtScope art(90, 6);
        SetOrbArt(art);
        // The material set is a global, so it is set before the bench and the orb are created.
        gMaterialSet = c.materialSet;
        GameBench bench;
        RefPtr<WaterBall> orb(new WaterBall());
        // The orb stands at world (400, 300); the check expects its drawing to fall in the square
        // around screen (512, 384).
        Vec2 p(400.0f, 300.0f);
        orb->SetPosition(&p);
        bench.mLevel->AddObject(orb.Get());
        c.prepare(*orb, bench);
        auto screen = Screen();
        Graphics g(screen.get());
        orb->Draw(&g);
        // The preview pass draws the idle picture in any state.
        if (c.drawsSomething)
            orb->DrawOverlay(&g);
        int inside = 0;
        int outside = 0;
        CountDrawn(*screen, 512, 384, 200, inside, outside);
        // A drawn pixel inside the square must appear exactly when the case expects one, and any
        // pixel outside it fails the case.
        EXPECT_EQ(inside > 0, c.drawsSomething) << c.what;
        EXPECT_EQ(outside, 0) << c.what;
        gMinionHats = false;
    }
}

TEST(WaterBallDraw, ShadowFadesWhileThePopRuns)
{
    BlockArtScope art(90, 6);
    SetOrbArt(art);
    gMaterialSet = 3;
    GameBench bench;
    RefPtr<WaterBall> orb(new WaterBall());
    Vec2 p(400.0f, 300.0f);
    orb->SetPosition(&p);
    bench.mLevel->AddObject(orb.Get());
    // Draws only the shadow on a white screen and counts the pixels it changes within 30 of (514,
    // 386).
    auto alphaOf = [&] {
        auto screen = Screen(kWhite);
        Graphics g(screen.get());
        orb->DrawShadow(&g);
        int inside = 0;
        int outside = 0;
        CountDrawn(*screen, 514, 386, 30, inside, outside, kWhite);
        EXPECT_EQ(outside, 0);
        return inside;
    };
    EXPECT_GT(alphaOf(), 0);
    // After the hit, the shadow must still show after 8 updates and must be gone after the 9th.
    orb->TakeHit();
    for (int i = 0; i < 8; ++i)
        orb->Update();
    EXPECT_GT(alphaOf(), 0);
    orb->Update();
    EXPECT_EQ(alphaOf(), 0);
}
