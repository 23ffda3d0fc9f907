/*
 * Checks Material, the kind, health, frame, timers and hit sounds of a game object. The tests run
 * it against a GameBench, whose SetNow sets the clock and whose TakeSounds hands back the sounds
 * played since the last call. Blocks made by AddBlock carry a Material that TakeHit, Update and
 * the block's OnStartShot drive; DataPeg gives one an owner that is neither a block nor an orb.
 * The tests cover each kind's hits, the gap before a sound repeats, lava regaining health, a vine
 * shrinking and regrowing, and text properties with range checks. They also cover the binary
 * record with its presence bits, which refuses damaged input, and the frame-time tables read from
 * the resource manifest.
 */
#include "objects/Material.h"

#include "BlockArt.h"
#include "GameBench.h"
#include "Peg.h"
#include "app/LarkAppBase.h"
#include "core/OakException.h"
#include "objects/BlockRect.h"
#include "objects/GameObj.h"
#include "objects/ImageAttributes.h"
#include "resources/ResourceManager.h"
#include "support/GameResourceManifest.h"
#include "text/LarkString.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Lark;

namespace
{

// A block of a kind in the bench's level.
RefPtr<BlockRect> AddBlock(GameBench& bench, int kind, int length = 100)
{
    // Every block gets the same fixed position, 400, 300, in the bench's level; only the kind and
    // the length differ.
    RefPtr<BlockRect> block(new BlockRect());
    block->SetRadius(length, false);
    block->SetMaterialType(kind, true, true);
    Vec2 p(400.0f, 300.0f);
    block->SetPosition(&p);
    bench.mLevel->AddObject(block.Get());
    return block;
}

// Steps only the material, not its owner, so its timers advance without the block's own update.
void RunUpdates(Material* material, int n)
{
    for (int i = 0; i < n; ++i)
        material->Update();
}

// An owner that is neither a block nor an orb.
class DataPeg : public Peg
{
public:
    DataPeg() { SetData(new GameObj(this)); }
};

}

// Each hit of each kind: the health left, the frame shown and the sound.
TEST(Material, TakeHitPerKind)
{
    struct Hit
    {
        int health;
        int frame;
        int32_t sound;
        double pitch;
    };
    struct Case
    {
        int kind;
        std::vector<Hit> hits;
    };
    BlockArtScope art;
    GameBench bench;
    const std::vector<Case> cases = {
        {kMaterialWood, {{0, 1, SOUND_WOODBREAK_ID, 0}}},
        {kMaterialStone, {{1, 1, SOUND_STONEHIT_ID, 0}, {0, 2, SOUND_STONEBREAK_ID, 0}}},
        {kMaterialSteel, {{2, 1, SOUND_STEELHIT_ID, 0}, {1, 2, SOUND_STEELHIT_ID, 2}, {0, 3, SOUND_STEELBREAK_ID, 0}}},
        {kMaterialVine, {{0, 1, SOUND_VINEBREAK_ID, 0}}},
        {kMaterialThickVine, {{1, 1, SOUND_VINEHIT_ID, 0}, {0, 2, SOUND_VINEBREAK_ID, 0}}},
        {kMaterialLava, {{5, 0, SOUND_LAVAHIT1_ID, 0}, {1, 0, SOUND_LAVAHIT2_ID, 0}, {0, 3, SOUND_LAVABREAK_ID, 0}}},
        {kMaterialForceField, {{1, 0, SOUND_FORCEFIELDHIT_ID, 0}, {1, 0, SOUND_FORCEFIELDHIT_ID, 0}}},
        {kMaterialPermanent, {{1, 0, SOUND_STEELHIT_ID, 0}, {1, 0, SOUND_STEELHIT_ID, 0}}},
    };
    // The clock moves on 100 per hit, past the repeat gaps of the next test, so each hit plays
    // exactly one sound. The rows show steel's second hit at pitch 2, lava falling to 5, then 1,
    // then 0 with frame 3, and force-field and permanent blocks never losing their last health.
    int now = 0;
    for (const Case& c : cases)
    {
        RefPtr<BlockRect> block = AddBlock(bench, c.kind);
        Material* m = block->GetMaterial();
        for (size_t i = 0; i < c.hits.size(); ++i)
        {
            SCOPED_TRACE("kind " + std::to_string(c.kind) + " hit " + std::to_string(i + 1));
            bench.SetNow(now += 100);
            m->TakeHit(nullptr);
            EXPECT_EQ(m->GetHealth(), c.hits[i].health);
            EXPECT_EQ(m->GetFrame(), c.hits[i].frame);
            std::vector<PlayedSound> played = bench.TakeSounds();
            // ASSERT ends this row at once if the count is not exactly one, before played[0] is
            // read.
            ASSERT_EQ(played.size(), 1u);
            EXPECT_EQ(played[0].mId, c.hits[i].sound);
            EXPECT_EQ(played[0].mPitch, c.hits[i].pitch);
        }
    }
}

// The repeat gap: a second break of wood within 10 updates is dropped, a
// second stone hit plays again after 4.
TEST(Material, RepeatGapsOfBreaksAndHits)
{
    BlockArtScope art;
    GameBench bench;
    struct Case
    {
        int kind;
        int later;
        size_t plays;
    };
    const Case cases[] = {
        {kMaterialWood, 9, 1}, {kMaterialWood, 10, 2}, {kMaterialStone, 4, 2}, {kMaterialStone, 3, 1},
    };
    int now = 0;
    for (const Case& c : cases)
    {
        // Each row starts 1000 later, so the sounds of the row before lie outside any gap. Two
        // fresh blocks are hit later updates apart, and both hits' sounds are counted.
        now += 1000;
        RefPtr<BlockRect> a = AddBlock(bench, c.kind);
        RefPtr<BlockRect> b = AddBlock(bench, c.kind);
        bench.SetNow(now);
        a->GetMaterial()->TakeHit(nullptr);
        bench.SetNow(now + c.later);
        b->GetMaterial()->TakeHit(nullptr);
        EXPECT_EQ(bench.TakeSounds().size(), c.plays) << "kind " << c.kind << " after " << c.later;
    }
}

// Lava takes three quick hits to break (9, 5, 1, 0), regains health over
// time, and its break strip ends when the frame passes 7.
TEST(Material, LavaTimeline)
{
    BlockArtScope art;
    GameBench bench;
    RefPtr<BlockRect> block = AddBlock(bench, kMaterialLava);
    Material* m = block->GetMaterial();
    // Whether the health is 9, 8 or 7, one hit lands on 5.
    for (int health : {9, 8, 7})
    {
        m->SetHealth(health);
        m->TakeHit(nullptr);
        EXPECT_EQ(m->GetHealth(), 5);
    }
    m->TakeHit(nullptr);
    EXPECT_EQ(m->GetHealth(), 1);
    // From 1 back to 9: 2..5 after 500..800 updates, 6..9 after 1300..1600.
    const std::pair<int, int> timeline[] = {{499, 1}, {1, 2}, {299, 4}, {1, 5}, {499, 5}, {1, 6}, {299, 8}, {1, 9}};
    // Update counts add up: 499 and then 1 reach update 500, the first rise. Health then holds at
    // 5 from 800 to 1299 before it climbs again.
    for (auto [updates, health] : timeline)
    {
        RunUpdates(m, updates);
        EXPECT_EQ(m->GetHealth(), health);
    }
    m->SetHealth(1);
    m->TakeHit(nullptr);
    // Breaking from 1 shows frame 3. The material stays visible through the next 19 updates and is
    // hidden from the 20th.
    EXPECT_EQ(m->GetFrame(), 3);
    RunUpdates(m, 19);
    EXPECT_TRUE(m->IsVisible());
    RunUpdates(m, 1);
    EXPECT_FALSE(m->IsVisible());
}

// A broken vine block shrinks for 20 updates while its frames advance every
// 10, holding the last frame; at the next shot start it regrows.
TEST(Material, VineShrinksAndRegrows)
{
    BlockArtScope art(90, 2);
    GameBench bench;
    RefPtr<BlockRect> block = AddBlock(bench, kMaterialVine);
    Material* m = block->GetMaterial();
    // Hit goes through the block rather than through TakeHit, and the test then checks that the
    // block stops colliding.
    block->Hit(nullptr);
    EXPECT_EQ(m->GetHealth(), 0);
    EXPECT_FALSE(block->IsCollidable());
    EXPECT_EQ(m->GetFrame(), 1);
    // Breaking starts the shrink timer at 20 updates and the frame timer at 10.
    EXPECT_EQ(m->GetShrinkTimer(), 20.0f);
    EXPECT_EQ(m->GetFrameTimer(), 10.0f);
    for (int i = 0; i < 19; ++i)
        block->Update();
    EXPECT_TRUE(block->IsVisible());
    EXPECT_EQ(m->GetFrame(), 1) << "the last frame is held";
    block->Update();
    EXPECT_FALSE(block->IsVisible());
    // Drains the break sound, so the comparison after OnStartShot sees the grow sound alone.
    bench.TakeSounds();

    bench.SetNow(500);
    // OnStartShot restores health 1, visibility and collision. It restarts the shrink timer at 1,
    // which reaches 0 over 19 updates as the vine grows back.
    block->OnStartShot();
    EXPECT_EQ(m->GetHealth(), 1);
    EXPECT_TRUE(block->IsVisible());
    EXPECT_TRUE(block->IsCollidable());
    EXPECT_EQ(bench.TakeSounds(), (std::vector<PlayedSound>{{SOUND_VINEGROW_ID, 0.0, 1.0}}));
    EXPECT_EQ(m->GetShrinkTimer(), 1.0f);
    for (int i = 0; i < 19; ++i)
        block->Update();
    EXPECT_EQ(m->GetShrinkTimer(), 0.0f) << "grown back";
    EXPECT_EQ(m->GetFrame(), 0);
    block->Update();
    EXPECT_FALSE(m->IsAnimating());
    // Regrow answers false when there is nothing to regrow.
    EXPECT_FALSE(block->GetMaterial()->Regrow()) << "already whole";
}

TEST(Material, PropertiesAreCheckedAndReset)
{
    GameBench bench;
    RefPtr<DataPeg> owner(new DataPeg());
    RefPtr<Material> m(new Material(owner.Get()));
    m->SetType(kMaterialSteel, true);
    struct Case
    {
        const char* name;
        const char* text;
        int health;
        int maxHealth;
        int kind;
    };
    // The rows act in order on one material. 256 and -1 are refused and leave 7, 255 becomes
    // health and maximum, kind 2 makes it stone with health 2, 9 is refused, and health 0 keeps
    // the maximum at 2.
    const Case cases[] = {
        {"Material_Health", "7", 7, 7, kMaterialSteel},
        {"Material_Health", "256", 7, 7, kMaterialSteel},  // one byte in the stream
        {"Material_Health", "-1", 7, 7, kMaterialSteel},
        {"Material_Health", "255", 255, 255, kMaterialSteel},
        {"Misc_Type", "2", 2, 2, kMaterialStone},          // override cleared
        {"Misc_Type", "9", 2, 2, kMaterialStone},          // no such kind
        {"Material_Health", "0", 0, 2, kMaterialStone},    // broken, no override
    };
    for (const Case& c : cases)
    {
        LarkString text(c.text);
        // SyncProp answers true for these names even when it refuses the value.
        EXPECT_TRUE(m->SyncProp(LarkString(c.name), text, false));
        EXPECT_EQ(m->GetHealth(), c.health) << c.name << " " << c.text;
        EXPECT_EQ(m->GetMaxHealth(), c.maxHealth) << c.name << " " << c.text;
        EXPECT_EQ(m->GetType(), c.kind) << c.name << " " << c.text;
    }
    LarkString out;
    // With the last argument true the value goes out, and the kind is written as text.
    EXPECT_TRUE(m->SyncProp(LarkString("Misc_Type"), out, true));
    EXPECT_EQ(out.ToStdString(), "2");
    // A name the material does not handle gives false.
    EXPECT_FALSE(m->SyncProp(LarkString("Dim_Radius"), out, true));
}

// Without a strip nothing animates or draws, but hits still count.
TEST(Material, OwnerWithoutStrip)
{
    GameBench bench;
    RefPtr<DataPeg> owner(new DataPeg());
    bench.mLevel->AddObject(owner.Get());
    RefPtr<Material> m(new Material(owner.Get()));
    m->SetType(kMaterialLava, true);
    // Health still drops to 5, but with no image Update leaves the regeneration timer where it
    // was.
    m->TakeHit(nullptr);
    EXPECT_EQ(m->GetHealth(), 5);
    EXPECT_EQ(m->GetImage(), nullptr);
    float before = m->GetRegenTimer();
    m->Update();
    EXPECT_EQ(m->GetRegenTimer(), before);
}

// The record: presence bits, then only the fields whose bit is set; a
// reader keeps a field whose bit is clear.
TEST(Material, StreamKeepsAbsentFieldsAndRefusesDamage)
{
    RefPtr<DataPeg> owner(new DataPeg());
    RefPtr<Material> written(new Material(owner.Get()));
    written->SetType(kMaterialLava, true);
    written->TakeHit(nullptr);  // health 5, regeneration 500
    // A lava record after one hit leaves its frame bit clear, hence the seven bytes.
    Bytes bytes = WriteAt(113, [&](DataSync& s) { written->Sync(s); });
    // bits, kind, health, regeneration timer
    EXPECT_EQ(bytes.size(), 3u + 4u);

    RefPtr<Material> read(new Material(owner.Get()));
    // The reader starts as wood and takes a stone record with frame 1 first. The check after the
    // lava record then shows a frame kept from the earlier read.
    read->SetType(kMaterialWood, true);
    Bytes withFrame = WriteAt(113, [&](DataSync& s) {
        RefPtr<Material> framed(new Material(owner.Get()));
        framed->SetType(kMaterialStone, true);
        framed->TakeHit(nullptr);
        framed->Sync(s);
    });
    EXPECT_TRUE(ReadAt(113, withFrame, [&](DataSync& s) { read->Sync(s); }));
    EXPECT_EQ(read->GetFrame(), 1);
    EXPECT_TRUE(ReadAt(113, bytes, [&](DataSync& s) { read->Sync(s); }));
    EXPECT_EQ(read->GetFrame(), 1) << "the frame bit is clear: the frame stays";
    EXPECT_EQ(read->GetType(), kMaterialLava);
    EXPECT_EQ(read->GetHealth(), 5);
    EXPECT_EQ(read->GetRegenTimer(), 500.0f);

    Bytes badKind = bytes;
    // Byte 1 holds the kind, and 9 names none.
    badKind[1] = 9;
    Bytes nanTimer = bytes;
    Bytes nan = FloatBytes(std::nanf(""));
    // Bytes 3 to 6 hold the regeneration timer, and a NaN there must be refused.
    std::copy(nan.begin(), nan.end(), nanTimer.begin() + 3);
    // Timers are drawn as whole updates: one beyond any game's length is
    // refused, one at that length reads.
    Bytes farTimer = bytes;
    Bytes far = FloatBytes(-33554432.0f);
    std::copy(far.begin(), far.end(), farTimer.begin() + 3);
    Bytes longTimer = bytes;
    Bytes longest = FloatBytes(16777216.0f);
    std::copy(longest.begin(), longest.end(), longTimer.begin() + 3);
    // The longest timer is accepted, read into the same material used before.
    EXPECT_TRUE(ReadAt(113, longTimer, [&](DataSync& s) { read->Sync(s); }));
    // Besides a bad kind and bad timers, a record one byte short must throw too.
    for (const Bytes& damaged : {badKind, nanTimer, farTimer, Bytes(bytes.begin(), bytes.end() - 1)})
    {
        RefPtr<Material> target(new Material(owner.Get()));
        EXPECT_THROW(ReadAt(113, damaged, [&](DataSync& s) { target->Sync(s); }), OakException);
    }
}

// The tables of frame times and shell offsets come from the manifest's
// image attributes of the current art set; absent ones keep the defaults.
TEST(Material, ImageParamsFromTheManifest)
{
    ResourceTest::TempFolder folder;
    WorkingFolder working(GameTest::GameResourceSet::CopyDataSet(folder));
    ResourceTest::ResourceApp app;
    ResourceManager& manager = *app.mResourceManager;
    // The manifest sets lava's frame and shrink times and the stone orb's frame time and offsets
    // under one id prefix, and wood's frame time under another.
    folder.Write("properties/resources.xml",
                      "<ResourceManifest>\n<Resources id=\"Materials\">\n<SetDefaults saveattr=\"true\"/>\n"
                      "<Image id=\"IMAGE_PC_BLOCK_LAVA\" path=\"images/orb.png\" frametime=\"7\" shrinkframetime=\"3\"/>\n"
                      "<Image id=\"IMAGE_PC_BALL_STONEBLOCK\" path=\"images/orb.png\" frametime=\"9\" offx=\"1.5\" "
                      "offy=\"-2\"/>\n"
                      "<Image id=\"IMAGE_PC2_BLOCK_WOOD\" path=\"images/orb.png\" frametime=\"11\"/>\n"
                      "</Resources>\n</ResourceManifest>\n");
    ASSERT_TRUE(manager.ParseResourcesFile("properties/resources.xml")) << manager.GetErrorText().ToStdString();
    // LoadImageParams reads through the global application, so the test's app must be it.
    ASSERT_EQ(gLarkApp, &app) << "the attributes come from the application's manager";
    // gMaterialSet and the tables are global. The set is restored and the tables reloaded at the
    // end, so later tests find them as before.
    int savedSet = gMaterialSet;
    struct Case
    {
        int set;
        int lavaFrame;
        int lavaShrink;
        int woodFrame;
        int stoneOrbFrame;
        float stoneOffsetX;
        float stoneOffsetY;
    };
    // Set 3 takes the lava and stone values, set 4 only wood's 11, and set 0 none. Where no value
    // is given the tables keep 4, 10 and 5, with offsets of 0.
    const Case cases[] = {
        {3, 7, 3, 4, 9, 1.5f, -2.0f},
        {4, 4, 10, 11, 5, 0.0f, 0.0f},  // set 4 takes the ids 19 further on
        {0, 4, 10, 4, 5, 0.0f, 0.0f},   // no images of its own: the defaults
    };
    for (const Case& c : cases)
    {
        gMaterialSet = c.set;
        Material::LoadImageParams();
        EXPECT_EQ(gMaterialFrameTimeTable[kMaterialLava], c.lavaFrame) << c.set;
        EXPECT_EQ(gMaterialShrinkFrameTimeTable[kMaterialLava], c.lavaShrink) << c.set;
        EXPECT_EQ(gMaterialFrameTimeTable[kMaterialWood], c.woodFrame) << c.set;
        EXPECT_EQ(gOrbMaterialFrameTimeTable[kMaterialStone], c.stoneOrbFrame) << c.set;
        EXPECT_EQ(gOrbMaterialOffsetTable[kMaterialStone][0], c.stoneOffsetX) << c.set;
        EXPECT_EQ(gOrbMaterialOffsetTable[kMaterialStone][1], c.stoneOffsetY) << c.set;
    }
    gMaterialSet = savedSet;
    Material::LoadImageParams();
}
