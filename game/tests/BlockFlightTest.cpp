// Returning blocks fly out of an orb: the level's schedule, the flight
// itself, and a played level that repeats whether its effects run or not.

#include "effects/BlockSpawnParticle.h"

#include "BlockArt.h"
#include "EffectsTestSupport.h"
#include "LevelPlayBench.h"
#include "ParticleSystem.h"
#include "effects/TextParticle.h"
#include "graphics/fonts/FreeTypeFont.h"
#include "graphics/fonts/ImageFont.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/PNGCodec.h"
#include "math/Interpolation.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace Lark;

namespace
{

Bytes Snapshot(LevelInstance& level)
{
    bool old = gInGameSnapshot;
    gInGameSnapshot = true;
    DataSync sync;
    sync.SetWriterMemory(1024);
    level.SyncPlayState(sync);
    gInGameSnapshot = old;
    return Written(sync);
}

void Restore(LevelInstance& level, const Bytes& bytes)
{
    bool old = gInGameSnapshot;
    gInGameSnapshot = true;
    DataSync sync;
    sync.SetReaderBytes(bytes);
    level.SyncPlayState(sync);
    gInGameSnapshot = old;
}

std::vector<BlockSpawnParticle*> Flights(LevelPlayBench& bench)
{
    std::vector<BlockSpawnParticle*> flights;
    ParticleSystem* particles = bench.mBoard.GetParticles();
    for (int i = 0; i < particles->GetCount(); ++i)
        if (auto* flight = dynamic_cast<BlockSpawnParticle*>(particles->GetParticle(i)))
            flights.push_back(flight);
    return flights;
}

}

TEST(BlockFlight, ScheduleByBlockCount)
{
    struct Case
    {
        std::vector<int> lengths;
        std::vector<int> waits; // InterpolateInt(j, 20, clamp(30 n, 50, 150), n)
    };
    const Case cases[] = {
        {{40}, {20}},
        {{40, 250, 60}, {20, 43, 66}},
        {{40, 250, 60, 199, 200, 300}, {20, 41, 63, 85, 106, 128}},
        {{40, 40, 40, 40, 40, 40, 40, 40}, {20, 36, 52, 68, 85, 101, 117, 133}},
    };
    for (const Case& c : cases)
    {
        LevelPlayBench bench;
        bench.AddPaddle();
        bench.AddOrb(400, 100, kMaterialWood);
        for (size_t i = 0; i < c.lengths.size(); ++i)
            bench.AddBlock(100.0f + 80.0f * i, 500, c.lengths[i]);
        bench.mLevel->StartSpawnSequence(false);
        std::vector<BlockSpawnParticle*> flights = Flights(bench);
        ASSERT_EQ(flights.size(), c.lengths.size());
        for (size_t j = 0; j < flights.size(); ++j)
        {
            BlockRect* block = flights[j]->GetBlock();
            int flight = block->GetLength() < 200 ? 10 : 30;
            EXPECT_EQ(-flights[j]->GetStartTime(), c.waits[j]) << c.lengths.size() << " blocks, j " << j;
            EXPECT_EQ(flights[j]->GetDuration(), flight);
            EXPECT_EQ(block->GetSpawnDelay(), c.waits[j] + flight) << "hidden for its wait and flight";
        }
    }
}

TEST(BlockFlight, WaitingFlightDoesNothing)
{
    LevelPlayBench bench;
    BlockArtScope art;
    WaterBall* orb = bench.AddOrb(100, 100, kMaterialWood);
    BlockRect* block = bench.AddBlock(500, 400, 60);
    RefPtr<BlockSpawnParticle> flight(new BlockSpawnParticle(orb, block, 10));
    flight->SetStartTime(-5);
    block->SetSpawnDelay(15);
    for (int i = 0; i < 4; ++i)
    {
        flight->Update();
        EXPECT_EQ(orb->GetForcedLookTimer(), 0);
        EXPECT_TRUE(bench.mSounds->mLog.empty());
        EXPECT_EQ(DrawCalls(*flight), 0u);
        EXPECT_FLOAT_EQ(flight->mX, 100.0f);
    }
    EXPECT_EQ(DrawCalls(*block), 0u) << "the block itself stays hidden";
    flight->Update(); // age 0: the flight starts
    EXPECT_EQ(orb->GetForcedLookTimer(), 0) << "the level turns the orb, not the particle";
    ASSERT_EQ(bench.mSounds->mLog.size(), 1u);
    EXPECT_EQ(bench.mSounds->mLog[0].mId, SOUND_SPAWN_BLOCK_ID);
    EXPECT_GT(DrawCalls(*flight), 0u);
    EXPECT_EQ(block->GetSpawnDelay(), 15) << "drawing leaves the block hidden";
    for (int i = 0; i < 5; ++i)
        flight->Update();
    EXPECT_NEAR(flight->mX, 300.0f, 1e-3f);
    EXPECT_NEAR(flight->mY, 250.0f, 1e-3f);
    int left = 0;
    while (flight->Update())
        ++left;
    EXPECT_EQ(left, 4) << "it ends when its life of 10 is reached";
}

// The orb that brings the blocks back looks at each as its flight starts:
// the level turns it when the block's wait left equals its flight, whether
// or not the flights' particles run.
TEST(BlockFlight, TheLevelTurnsTheBringingOrbToEachFlight)
{
    LevelPlayBench bench;
    bench.AddPaddle();
    WaterBall* orb = bench.AddOrb(400, 100, kMaterialWood);
    BlockRect* near = bench.AddBlock(200, 500, 40);
    BlockRect* far = bench.AddBlock(600, 500, 250);
    bench.mLevel->StartSpawnSequence(false);
    // Waits 20 and 40 (two blocks), flights 10 and 30.
    ASSERT_EQ(near->GetSpawnDelay(), 30);
    ASSERT_EQ(far->GetSpawnDelay(), 70);
    // A turn sets the look's timer to 30; the orb's own step follows.
    std::vector<int> turns;
    int last = orb->GetForcedLookTimer();
    for (int u = 1; u <= 60; ++u)
    {
        bench.mLevel->Update();
        if (orb->GetForcedLookTimer() > last)
            turns.push_back(u);
        last = orb->GetForcedLookTimer();
    }
    EXPECT_EQ(turns, (std::vector<int>{21, 41}));
}

TEST(BlockFlight, TurnsOnlyWhenMoving)
{
    LevelPlayBench bench;
    BlockRect* block = bench.AddBlock(400, 300, 120, kMaterialWood, 0.6f);
    WaterBall* onBlock = bench.AddOrb(400, 300, kMaterialWood);
    WaterBall* aside = bench.AddOrb(100, 300, kMaterialWood);
    BlockSpawnParticle still(onBlock, block, 30);
    BlockSpawnParticle flying(aside, block, 30);
    // As the level makes them: after a wait, here of one update.
    still.SetStartTime(-1);
    flying.SetStartTime(-1);
    still.Update();
    flying.Update();
    EXPECT_FALSE(still.IsMoving());
    EXPECT_TRUE(flying.IsMoving());
    for (int age = 1; age < 29; ++age)
    {
        still.Update();
        flying.Update();
        EXPECT_EQ(still.GetDrawRotation(), 0.0f) << "age " << age;
        if (age < 15)
        {
            // Aligned with the motion (rightwards, angle 0): the nearer end leads.
            EXPECT_NEAR(flying.GetDrawRotation(), -0.6f, 1e-4f) << "age " << age;
        }
    }
    // In the last half of its flight it turns into its own orientation.
    ASSERT_EQ(flying.mAge, 28);
    EXPECT_NEAR(flying.GetDrawRotation(), InterpolateFloat(13, -0.6f, 0.0f, 15), 1e-4f);
    // Small blocks grow to 1.5 and settle to 1.
    EXPECT_NEAR(flying.GetDrawScale(), InterpolateFloat2(28, 0.0f, 1.5f, 1.0f, 21, 9), 1e-5f);
}

TEST(BlockFlight, FreezesUnderTheHintDialog)
{
    LevelPlayBench bench;
    WaterBall* orb = bench.AddOrb(100, 100, kMaterialWood);
    BlockRect* block = bench.AddBlock(500, 400, 60);
    BlockSpawnParticle flight(orb, block, 10);
    for (int i = 0; i < 3; ++i)
        flight.Update();
    const float x = flight.mX;
    {
        TopDialog hint(bench.mApp, 42);
        for (int i = 0; i < 100; ++i)
            EXPECT_TRUE(flight.Update());
        EXPECT_EQ(flight.mAge, 3);
        EXPECT_FLOAT_EQ(flight.mX, x);
    }
    flight.Update();
    EXPECT_EQ(flight.mAge, 4);
    EXPECT_GT(flight.mX, x);
}

namespace
{

std::unique_ptr<MemoryImage> BlackScreen()
{
    auto screen = std::make_unique<MemoryImage>(static_cast<GraphicsHost*>(nullptr));
    screen->Create(1024, 768);
    uint32_t* bits = screen->GetBits();
    std::fill(bits, bits + 1024 * 768, 0xFF000000u);
    screen->BitsChanged();
    return screen;
}

// How one run treats the effects.
enum class Effects
{
    kNone,         // particles neither updated nor drawn
    kUpdatedDrawn, // updated every update, drawn with the level now and then
};

// The level starts with its blocks coming back out of an orb, then plays a
// scripted shot: launches, turns and releases at fixed updates.
void Play(LevelPlayBench& bench, int from, int to, Effects effects, MemoryImage* screen)
{
    ParticleSystem* particles = bench.mBoard.GetParticles();
    for (int u = from; u < to; ++u)
    {
        if (u == 0)
            bench.mLevel->StartSpawnSequence(false);
        if (u % 37 == 0)
            bench.mLogic->ApplyReplayEvent(ReplayEvent::InitRotatePaddle(u % 74 == 0 ? 0.07f : -0.045f));
        if (u % 250 == 210)
            bench.mLogic->ApplyReplayEvent(ReplayEvent::InitActionPress(1));
        if (u % 250 == 220)
            bench.mLogic->ApplyReplayEvent(ReplayEvent::InitActionRelease(1));
        if (effects == Effects::kUpdatedDrawn)
        {
            particles->Update();
            if (screen != nullptr && u % 20 == 0)
            {
                Graphics g(screen);
                bench.mLevel->Draw(&g);
                particles->Draw(&g);
            }
        }
        bench.mLevel->Update();
    }
}

}

// A level saved and loaded again plays alike with its effects updated and
// drawn or not, and from a snapshot taken while blocks are in flight.
TEST(BlockFlight, PlayedLevelRepeatsWithOrWithoutEffects)
{
    BlockArtScope art;
    Bytes file;
    {
        LevelPlayBench bench;
        BuildLevel(bench);
        DataSync sync;
        sync.SetWriterMemory(4096);
        bench.mLevel->SyncLevelStream(sync);
        file = Written(sync);
    }
    auto load = [&](LevelPlayBench& bench) {
        ASSERT_TRUE(bench.mLevel->LoadFromMemory(file.data(), static_cast<int>(file.size()), "levels/flight.bin"));
    };
    const int kMidFlight = 40;
    const int kEnd = 3000;
    Bytes result[2];
    Bytes midFlight;
    for (int run = 0; run < 2; ++run)
    {
        LevelPlayBench bench;
        load(bench);
        auto screen = BlackScreen();
        Effects effects = run == 0 ? Effects::kUpdatedDrawn : Effects::kNone;
        Play(bench, 0, kMidFlight, effects, screen.get());
        if (run == 0)
        {
            EXPECT_FALSE(Flights(bench).empty());
            midFlight = Snapshot(*bench.mLevel);
        }
        Play(bench, kMidFlight, kEnd, effects, screen.get());
        EXPECT_GT(bench.mLevel->GetShotsTaken() + bench.mLevel->GetRefunds(), 2);
        result[run] = Snapshot(*bench.mLevel);
    }
    EXPECT_EQ(result[0], result[1]) << "effects change nothing in the level";

    LevelPlayBench bench;
    load(bench);
    Restore(*bench.mLevel, midFlight);
    EXPECT_TRUE(bench.mLevel->IsSpawnSequenceRunning());
    Play(bench, kMidFlight, kEnd, Effects::kUpdatedDrawn, nullptr);
    EXPECT_EQ(Snapshot(*bench.mLevel), result[0]) << "a snapshot in mid-flight plays on alike";
}

// The software-drawn field while blocks fly and points float, as a PNG in
// the test's folder (and where GLIMMER_EFFECTS_PNG names, to look at it).
TEST(BlockFlight, FieldWithFlightsAndPointsAsPNG)
{
    BlockArtScope art;
    FreeTypeFontStyle style;
    style.mFamily = "DejaVu Sans";
    style.mPixelSize = 18;
    style.mBold = true;
    std::unique_ptr<ImageFont> font(MakeFreeTypeFont(style));
    Font* savedNormal = FONT_ACME_NORMAL_OUTLINE_PLAIN;
    Font* savedTiny = FONT_ACME_TINY;
    FONT_ACME_NORMAL_OUTLINE_PLAIN = font.get();
    FONT_ACME_TINY = font.get();
    {
        LevelPlayBench bench;
        BuildLevel(bench);
        ParticleSystem* particles = bench.mBoard.GetParticles();
        bench.mLevel->StartSpawnSequence(false);
        int shown = 0;
        for (int u = 0; u < 50; ++u)
        {
            // Points as the level's scoring shows them.
            if (u == 15)
            {
                for (auto& obj : bench.mLevel->GetObjects())
                    if (obj->GetClassType() == WaterBall::kClassType || obj->GetClassType() == BlockRect::kClassType)
                        bench.mLevel->ShowPointsText(obj.Get(), 100 * ++shown);
            }
            particles->Update();
            bench.mLevel->Update();
        }
        int flying = 0;
        for (BlockSpawnParticle* flight : Flights(bench))
            flying += flight->mAge >= 0 && flight->mAge < flight->mLife ? 1 : 0;
        EXPECT_GT(flying, 0);
        int texts = 0;
        for (int i = 0; i < particles->GetCount(); ++i)
        {
            if (auto* text = dynamic_cast<TextParticle*>(particles->GetParticle(i)))
            {
                ++texts;
                EXPECT_GE(text->mX, 10.0f);
                EXPECT_LE(text->mY, 758.0f);
            }
        }
        EXPECT_EQ(texts, shown);

        auto screen = BlackScreen();
        {
            Graphics g(screen.get());
            bench.mLevel->Draw(&g);
            particles->Draw(&g);
        }
        TestFolder folder;
        const std::string path = folder.Path("field.png");
        std::unique_ptr<ImageLib::Image> png(ImageLib::Image::ImageFromBits(screen->GetBits(), 1024, 768, false));
        ASSERT_TRUE(ImageLib::WritePNGImage(path, png.get()));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
        if (const char* keep = std::getenv("GLIMMER_EFFECTS_PNG"))
            ImageLib::WritePNGImage(keep, png.get());
    }
    FONT_ACME_NORMAL_OUTLINE_PLAIN = savedNormal;
    FONT_ACME_TINY = savedTiny;
}
