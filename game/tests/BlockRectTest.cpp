/*
 * Checks BlockRect in isolation and inside a bench level: the outline's corners by material kind,
 * length, border flag and upward reach, the sideways nudge given to a ball that lands almost
 * straight down, hits being ignored during path prediction, the Border power-up's blocks switching
 * off, and stream round trips at two versions. MakeBlock sets every property first and calls
 * RebuildShape last. Corners then sorts the first four outline points, so cases can list corners
 * in any order.
 */
#include "objects/BlockRect.h"

#include "Ball.h"
#include "BlockArt.h"
#include "GameBench.h"
#include "core/OakException.h"
#include "objects/GameObj.h"
#include "objects/Material.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Lark;

namespace
{

// Pi / 2 as a float; it is used both as a rotation and as a nonzero angle that turns on the upward
// reach.
constexpr float kHalfPi = 1.5707964f;

RefPtr<BlockRect> MakeBlock(int kind, int length, bool border = false, bool infiniteUp = false, float angle = 0.0f)
{
    RefPtr<BlockRect> block(new BlockRect());
    block->SetBorder(border);
    block->SetRadius(length, false);
    block->SetMaterialType(kind, false, true);
    block->SetRotation(angle);
    if (infiniteUp)
        block->SetInfiniteUp(true);
    // Called after every setter, so the outline reflects the kind, length, border, rotation and
    // reach together.
    block->RebuildShape();
    return block;
}

// The four corners in the block's own frame, whatever order the polygon
// keeps them in.
std::vector<std::pair<float, float>> Corners(BlockRect& block)
{
    std::vector<std::pair<float, float>> corners;
    const std::vector<Vec2>& points = block.GetPoints();
    // At most four points are taken. An outline with fewer points yields fewer pairs and fails the
    // comparison.
    for (size_t i = 0; i < 4 && i < points.size(); ++i)
        corners.emplace_back(points[i].x, points[i].y);
    // Pairs sort by x, then by y, so the result does not depend on the order the points were
    // stored in.
    std::sort(corners.begin(), corners.end());
    return corners;
}

}

TEST(BlockRect, ShapeByKindLengthAndReach)
{
    using C = std::vector<std::pair<float, float>>;
    struct Case
    {
        const char* what;
        int kind;
        int length;
        bool border;
        bool infiniteUp;
        float angle;
        C corners;
    };
    // The half-thickness is 6 for wood, 1 for vine, 2 for thick vine and 1 for a border beam. A
    // 13-long post spans plus and minus 6.5. The upward reach adds 500 to the +x end at +pi/2 and
    // to the -x end at -pi/2. A length of 5000 comes out as 1000.
    const Case cases[] = {
        {"wood", kMaterialWood, 100, false, false, 0.0f, {{-50, -6}, {-50, 6}, {50, -6}, {50, 6}}},
        {"vine", kMaterialVine, 100, false, false, 0.0f, {{-50, -1}, {-50, 1}, {50, -1}, {50, 1}}},
        {"thick vine", kMaterialThickVine, 100, false, false, 0.0f, {{-50, -2}, {-50, 2}, {50, -2}, {50, 2}}},
        {"border post", kMaterialForceField, 13, true, false, 0.0f, {{-6.5f, -6}, {-6.5f, 6}, {6.5f, -6}, {6.5f, 6}}},
        {"border beam", kMaterialForceField, 800, true, false, 0.0f, {{-400, -1}, {-400, 1}, {400, -1}, {400, 1}}},
        {"up, +pi/2", kMaterialWood, 100, false, true, kHalfPi, {{-50, -6}, {-50, 6}, {550, -6}, {550, 6}}},
        {"up, -pi/2", kMaterialWood, 100, false, true, -kHalfPi, {{-550, -6}, {-550, 6}, {50, -6}, {50, 6}}},
        {"length clamped", kMaterialWood, 5000, false, false, 0.0f, {{-500, -6}, {-500, 6}, {500, -6}, {500, 6}}},
    };
    for (const Case& c : cases)
    {
        RefPtr<BlockRect> block = MakeBlock(c.kind, c.length, c.border, c.infiniteUp, c.angle);
        EXPECT_EQ(Corners(*block), c.corners) << c.what;
    }
}

// A ball landing almost vertically on a flat top leaves with |v.x| 0.2.
TEST(BlockRect, NudgeOffFlatTops)
{
    struct Case
    {
        Vec2 velocity;
        Vec2 normal;
        bool nudge;
        Vec2 expected;
    };
    // The y part is reflected, and x is raised to 0.2 only when the ball arrives on a top with
    // normal (0, -1), the nudge is on, and |v.x| is below 0.2. The sign of x is kept, and 0
    // becomes +0.2. An underside hit, a ball already moving away, and a block with the nudge off
    // leave x alone, yet HandleCollision still returns true in every case.
    const Case cases[] = {
        {{0.05f, 3.0f}, {0.0f, -1.0f}, true, {0.2f, -3.0f}},
        {{-0.1f, 3.0f}, {0.0f, -1.0f}, true, {-0.2f, -3.0f}},
        {{0.0f, 3.0f}, {0.0f, -1.0f}, true, {0.2f, -3.0f}},
        {{0.5f, 3.0f}, {0.0f, -1.0f}, true, {0.5f, -3.0f}},
        {{0.05f, -3.0f}, {0.0f, 1.0f}, true, {0.05f, 3.0f}},   // underside
        {{0.05f, 3.0f}, {0.0f, -1.0f}, false, {0.05f, -3.0f}},
        {{0.05f, -3.0f}, {0.0f, -1.0f}, true, {0.05f, -3.0f}}, // leaving: unchanged
    };
    for (const Case& c : cases)
    {
        RefPtr<BlockRect> block = MakeBlock(kMaterialPermanent, 100);
        block->SetNudge(c.nudge);
        RefPtr<Ball> ball(new Ball());
        ball->SetVelocity(c.velocity);
        Vec2 still;
        EXPECT_TRUE(block->HandleCollision(ball.Get(), &c.normal, &still));
        EXPECT_NEAR(ball->GetVelocity().x, c.expected.x, 1e-6f);
        EXPECT_NEAR(ball->GetVelocity().y, c.expected.y, 1e-6f);
    }
}

// While a guide path is predicted a hit changes nothing and plays nothing.
TEST(BlockRect, NoHitWhileAPathIsPredicted)
{
    BlockArtScope art;
    GameBench bench;
    RefPtr<BlockRect> block = MakeBlock(kMaterialWood, 100);
    bench.mLevel->AddObject(block.Get());
    RefPtr<Ball> ball(new Ball());
    ball->SetVelocity(0.0f, 3.0f);
    Vec2 up(0.0f, -1.0f);
    Vec2 still;
    // The flag is set only around this call, so the second hit below counts and takes health from
    // 1 to 0.
    gSimulatingPath = true;
    block->HandleCollision(ball.Get(), &up, &still);
    gSimulatingPath = false;
    EXPECT_EQ(block->GetMaterial()->GetHealth(), 1);
    EXPECT_TRUE(bench.TakeSounds().empty());
    ball->SetVelocity(0.0f, 3.0f);
    block->HandleCollision(ball.Get(), &up, &still);
    EXPECT_EQ(block->GetMaterial()->GetHealth(), 0);
    EXPECT_FALSE(block->IsCollidable());
}

// The Border power-up's five blocks: with Boost three hits on a beam switch
// the border off, without it one does; the posts stay in view.
TEST(BlockRect, BorderSwitchesOffUnderHits)
{
    for (bool boost : {false, true})
    {
        BlockArtScope art;
        GameBench bench;
        bench.mLevel->SetActivePowerups(boost ? 0x800 : 0);
        std::vector<RefPtr<BlockRect>> blocks;
        const struct
        {
            int length;
            float x;
            float y;
            float angle;
        } parts[] = {{13, 795, 596, 0}, {13, 5, 596, 0}, {800, 400, 595, 0}, {600, 795, 300, kHalfPi}, {600, 5, 300, kHalfPi}};
        for (const auto& part : parts)
        {
            RefPtr<BlockRect> block = MakeBlock(kMaterialForceField, part.length, true, part.angle != 0.0f, part.angle);
            Vec2 p(part.x, part.y);
            block->SetPosition(&p);
            bench.mLevel->AddObject(block.Get());
            blocks.push_back(block);
        }
        for (auto& block : blocks)
            block->OnStartShot();
        for (auto& block : blocks)
        {
            // The fade is finished first, so the health checked right after is the one set by
            // OnStartShot: 3 with the power-up bit, otherwise 1.
            block->GetGameObj()->FinishFade();
            EXPECT_EQ(block->GetMaterial()->GetHealth(), boost ? 3 : 1);
        }
        BlockRect* floor = blocks[2].Get();
        int hits = 0;
        // The cap of 5 stops the loop if the floor never starts fading. The count records how many
        // hits it took to start the fade.
        while (!floor->GetGameObj()->IsFading() && hits < 5)
        {
            floor->Hit(nullptr);
            ++hits;
        }
        EXPECT_EQ(hits, boost ? 3 : 1) << "boost " << boost;
        // 31 updates of every block pass before the floor is checked as hidden and not collidable.
        for (int i = 0; i < 31; ++i)
        {
            for (auto& block : blocks)
                block->Update();
        }
        EXPECT_FALSE(floor->IsVisible());
        EXPECT_FALSE(floor->IsCollidable());
        EXPECT_TRUE(blocks[0]->IsVisible()) << "a switched-off post stays in view";
        EXPECT_EQ(blocks[0]->GetMaterial()->GetHealth(), 0);
        // The post keeps counting as a border emitter after the switch-off, with health 0; the
        // floor beam never counts as one.
        EXPECT_TRUE(BlockRect::IsBorderEmitter(blocks[0].Get()));
        EXPECT_FALSE(BlockRect::IsBorderEmitter(floor));
    }
}

TEST(BlockRect, CurrentStreamAndSpawnOrder)
{
    struct Case
    {
        int spawnOrder;
        size_t extra;
    };
    // Spawn order 1 adds nothing to the stream, and any other value adds one byte. The first case
    // sets the base size.
    const Case cases[] = {{1, 0}, {0, 1}, {7, 1}};
    size_t base = 0;
    for (const Case& c : cases)
    {
        RefPtr<BlockRect> block = MakeBlock(kMaterialSteel, 250, false, true, 0.5f);
        block->SetSpawnOrder(c.spawnOrder);
        // One hit before writing; the read copy must come back with health 2, so the damage
        // travels in the stream.
        block->GetMaterial()->TakeHit(nullptr);
        Bytes bytes = WriteAt(113, [&](DataSync& s) { block->Sync(s); });
        if (base == 0)
            base = bytes.size();
        EXPECT_EQ(bytes.size(), base + c.extra) << "spawn order " << c.spawnOrder;
        RefPtr<BlockRect> read(new BlockRect());
        EXPECT_TRUE(ReadAt(113, bytes, [&](DataSync& s) { read->Sync(s); }));
        EXPECT_EQ(read->GetSpawnOrder(), c.spawnOrder);
        EXPECT_EQ(read->GetLength(), 250);
        EXPECT_EQ(read->GetMaterialType(), kMaterialSteel);
        EXPECT_EQ(read->GetMaterial()->GetHealth(), 2);
        EXPECT_TRUE(read->IsInfiniteUp());
        // Equal corners show the reader rebuilds the outline, including the upward reach at angle
        // 0.5.
        EXPECT_EQ(Corners(*read), Corners(*block));
    }
}

// Old level files name kinds by index: 5 a force field, 6 lava, 7 and above
// retired kinds that the level drops.
TEST(BlockRect, LegacyKinds)
{
    struct Case
    {
        int index;
        int kind;
        bool obsolete;
    };
    const Case cases[] = {{0, kMaterialWood, false}, {3, kMaterialVine, false}, {5, kMaterialForceField, false},
                          {6, kMaterialLava, false},  {7, kMaterialWood, true},  {200, kMaterialWood, true}};
    RefPtr<BlockRect> block = MakeBlock(kMaterialWood, 120);
    // Written at version 30, the old layout in which the kind is stored as a one-byte index.
    Bytes bytes = WriteAt(30, [&](DataSync& s) { block->Sync(s); });
    // From the end: the game data's flag byte, timer 4 (a float from
    // version 23), int 2, then the old kind index.
    const size_t kindAt = bytes.size() - 1 - 4 - 1 - 1;
    for (const Case& c : cases)
    {
        Bytes legacy = bytes;
        // Only the kind byte changes; the cast lets index 200 fit into a single byte.
        legacy[kindAt] = static_cast<uint8_t>(c.index);
        RefPtr<BlockRect> read(new BlockRect());
        EXPECT_TRUE(ReadAt(30, legacy, [&](DataSync& s) { read->Sync(s); })) << c.index;
        EXPECT_EQ(read->GetMaterialType(), c.kind) << c.index;
        // Indices 7 and above read as wood but mark the object obsolete, and the length of 120
        // survives every case.
        EXPECT_EQ(read->GetGameObj()->IsObsolete(), c.obsolete) << c.index;
        EXPECT_EQ(read->GetLength(), 120);
    }
}
