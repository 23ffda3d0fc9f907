/*
 * Tests the level generator and its recipe reader, both against the committed level list and
 * recipe and against small lists written into temporary folders. A generator reads a list with a
 * recipe (ReadList), writes every level file (WriteAll), and CheckAll then compares the files on
 * disk with what it builds, naming the file at fault in GetError. Serialise turns a loaded or a
 * built level into bytes, so the two can be compared exactly. The geometry helpers below give the
 * layout test its clearances between orbs, blocks, the paddle's circle and the 800 x 600 field.
 * ListWith, kPars and kLevels make a one-mission list that matches kSmallRecipe.
 */
#include "LevelGenerator.h"
#include "LevelDesigns.h"
#include "LevelRecipes.h"

#include "PhysObj.h"
#include "files/FileUtil.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "play/SyncSaveVersion.h"
#include "objects/BlockRect.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// The committed list in the source data tree, not the built one;
// RecipeWritesTheListAndNamesItsFaults expects the recipe's WriteList output to equal this file
// byte for byte.
const std::string kDataSetList = std::string(GLIMMER_SOURCE_DATA_DIR) + "/levels/levels.xml";
const std::string kRecipe = GLIMMER_LEVEL_RECIPE;

// A recipe of the three coded levels in one mission.
const char* const kSmallRecipe = "stage 1 Test\nmission m ace=4\n"
                                 "level first_light par=3 design\nlevel twin_falls par=4 design\n"
                                 "level stone_garden par=5 design\n";

// Class types in the level's own object order, so comparing two of these vectors checks the order
// as well as the content.
std::vector<int> ClassesOf(LevelInstance& level)
{
    std::vector<int> classes;
    for (auto& obj : level.GetObjects())
        classes.push_back(obj->GetClassType());
    return classes;
}

// The level list with the data set's three levels in one mission, with
// extra text in place of the mission's levels.
std::string ListWith(const std::string& pars, const std::string& levels)
{
    // With kPars and kLevels this gives one mission "m" playing first_light, twin_falls and
    // stone_garden at pars 3, 4 and 5, as kSmallRecipe does. The paths carry no ".bin", while the
    // error messages the tests expect name the files with it.
    return pars + "<Adventure><Mission id=\"m\">" + levels + "</Mission></Adventure>\n";
}

// These pars must match kSmallRecipe's; ListAndDesignsMustAgree sets first_light to 7 to get the
// mismatch error.
const char* const kPars = "<Par path=\"first_light\" par=\"3\"/><Par path=\"twin_falls\" par=\"4\"/>"
                          "<Par path=\"stone_garden\" par=\"5\"/>";
const char* const kLevels = "<Level path=\"first_light\"/><Level path=\"twin_falls\"/>"
                            "<Level path=\"stone_garden\"/>";

float Distance(const Vec2& a, const Vec2& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The ends of a block's middle line: its position, half its length each
// way, turned by its rotation (a positive angle lifts the right end).
void BlockEnds(const BlockRect& block, Vec2& left, Vec2& right)
{
    Vec2 p = block.GetPosition();
    float d = static_cast<float>(block.GetLength()) * 0.5f;
    float a = block.GetRotation();
    // The sine is negated so that a positive angle gives the right end the smaller y. Example:
    // length 100 at (400, 300), rotation pi/2: d = 50, offset about (0, -50), so left is (400,
    // 350) and right is (400, 250).
    Vec2 offset(d * std::cos(a), -d * std::sin(a));
    left = Vec2(p.x - offset.x, p.y - offset.y);
    right = Vec2(p.x + offset.x, p.y + offset.y);
}

float DistanceToSegment(const Vec2& p, const Vec2& a, const Vec2& b)
{
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    // t is where p projects onto a-to-b, as a fraction of the segment; the clamp makes points
    // beyond an end measure to that end. Example: a (0, 0), b (10, 0), p (15, 3): t = 1.5 becomes
    // 1, and the distance is hypot(5, 3), about 5.83.
    float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0f, 1.0f);
    return Distance(p, Vec2(a.x + t * dx, a.y + t * dy));
}

// The offset of the first byte where two streams differ, or -1.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        if (a[i] != b[i])
            return static_cast<long>(i);
    }
    // If one stream is a prefix of the other, the answer is the shorter length: 10 equal bytes
    // against 12 gives 10.
    return a.size() == b.size() ? -1 : static_cast<long>(n);
}

bool InsideField(const Vec2& p, float margin)
{
    // The margin lets a caller require a whole circle inside the field: with margin 9, an orb at x
    // = 5 fails, while margin 0 tests the point only.
    return p.x >= margin && p.x <= 800.0f - margin && p.y >= margin && p.y <= 600.0f - margin;
}

}

// The first mission of the committed list: the three coded levels, in
// front of the first stage's scenery; the power-ups open one by one.
TEST(LevelGen, DataSetListParsesWithTheGamesParser)
{
    LevelParser parser;
    ASSERT_TRUE(parser.Parse(kDataSetList, false)) << parser.GetErrorText().ToUTF8();
    // No single default background; there are 13 defaults, one for each stage.
    EXPECT_EQ(parser.GetDefaultBackgroundPath(), "");
    EXPECT_EQ(parser.GetNumDefBackgrounds(), 13);

    ASSERT_EQ(parser.GetMissionCount(), 137);
    MissionInfo* mission = parser.GetMission(0);
    EXPECT_EQ(mission->GetId(), "mission01");
    EXPECT_EQ(mission->GetBackground(), "background1.xml");
    ASSERT_EQ(mission->GetLevelCount(), 3);
    const char* const names[3] = {"first_light.bin", "twin_falls.bin", "stone_garden.bin"};
    for (int i = 0; i < mission->GetLevelCount(); ++i)
    {
        LevelInfo* level = mission->GetLevel(i);
        EXPECT_EQ(level->GetPath(), names[i]);
        EXPECT_GE(level->GetPar(), 1) << level->GetPath();
        EXPECT_FALSE(level->IsBoss()) << level->GetPath();
        // Each level path of the first mission maps back to mission index 0.
        EXPECT_EQ(parser.FindMissionOfLevel(level->GetPath()), 0);
    }
    EXPECT_LE(mission->GetTarget(MissionInfo::kGoldTarget), mission->GetTarget(MissionInfo::kSilverTarget));
    EXPECT_LT(mission->GetTarget(MissionInfo::kSilverTarget), mission->GetBalls());
    EXPECT_GE(mission->GetAce(), 1);
    EXPECT_LE(mission->GetAce(), mission->GetTarget(MissionInfo::kGoldTarget));

    // The first mission offers the guide; in the end every power-up once,
    // and the two special entries.
    EXPECT_TRUE(parser.HasPowerupUnlocked(0));
    std::vector<PowerupBits> first;
    parser.GetPowerupsUnlockedAt(0, first);
    EXPECT_EQ(first, std::vector<PowerupBits>{kPowerupGuide});
    bool chooseTwo = false;
    bool shuffle = false;
    // 1000 lies past the last mission index, so the count covers the whole list: 13 power-ups,
    // with choose-two and shuffle both unlocked by then.
    EXPECT_EQ(parser.CountPowerupsUnlocked(1000, &chooseTwo, &shuffle), 13);
    EXPECT_TRUE(chooseTwo);
    EXPECT_TRUE(shuffle);
    std::vector<PowerupBits> order;
    parser.GetPowerupOrder(order);
    PowerupBits all = 0;
    for (PowerupBits bit : order)
        all |= bit;
    // 0x1FFF has the low thirteen bits set, so the OR of the order reaches it only if each of the
    // thirteen power-up bits appears in the order.
    EXPECT_EQ(all, 0x1FFF);
}

// The list the recipe gives is the committed one, and a recipe with a
// fault names its line.
TEST(LevelGen, RecipeWritesTheListAndNamesItsFaults)
{
    LevelRecipes recipes;
    ASSERT_TRUE(recipes.Read(kRecipe)) << recipes.GetError();
    std::vector<uint8_t> stored;
    ASSERT_TRUE(ReadFileToBytes(kDataSetList, stored));
    // A byte-for-byte match, so any change to the recipe or to the list writer must be followed by
    // rewriting the committed list.
    EXPECT_EQ(recipes.WriteList(), std::string(stored.begin(), stored.end()));

    struct Case
    {
        const char* text;
        const char* message;
    };
    // Each text must fail to read with "t.txt:" and the faulty line in its message. Par 0 and par
    // 300 both fall outside 1..255, and levels "a" and "A" collide as "A.bin", so names differ
    // only if they differ beyond case. A first stage numbered 2 is rejected.
    const Case cases[] = {
        {"mission m ace=1\n", "t.txt:1: a mission before the first stage"},
        {"stage 1 A\nmission m ace=1\nlevel a par=2 arc n=3 | wobble n=2\n", "t.txt:3: unknown part wobble"},
        {"stage 1 A\nmission m ace=1\nlevel a par=0 arc n=3\n", "t.txt:3: level a needs par=<1..255>"},
        {"stage 1 A\nmission m ace=1\nlevel a par=300 arc n=3\n", "t.txt:3: level a needs par=<1..255>"},
        {"stage 1 A\nmission m-1 ace=1\n", "t.txt:2: a mission needs an id"},
        {"stage 1 A\nmission m ace=1\nlevel a par=2 arc n=3\nlevel A par=2 row n=3\n", "t.txt:4: duplicate level A.bin"},
        {"stage 1 A\nmission m ace=1\nlevel nowhere par=2 design\n", "t.txt:3: no coded design nowhere.bin"},
        {"stage 2 A\n", "t.txt:1: stages are numbered"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(recipes.ReadText(c.text, "t.txt")) << c.text;
        EXPECT_NE(recipes.GetError().find(c.message), std::string::npos) << recipes.GetError();
    }
    // A malformed setting of a part fails the build, naming the level.
    ASSERT_TRUE(recipes.ReadText("stage 1 A\nmission m ace=1\nlevel a par=2 arc n=3 move=1,2\n", "t.txt"));
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    std::string error;
    // The missions here are those of the last successful ReadText, so level a is this recipe's
    // only level.
    EXPECT_FALSE(LevelRecipes::Build(recipes.GetMissions()[0].mLevels[0], *level, error));
    EXPECT_EQ(error, "a.bin: move needs type,radius,period");
    level->Clear();
}

TEST(LevelGen, LevelsReadBackEqual)
{
    TestFolder folder;
    LevelGenerator generator;
    ASSERT_TRUE(generator.ReadList(kDataSetList, kRecipe)) << generator.GetError();
    // 411 is 137 missions times 3 levels, so in the committed list no two missions share a level
    // (a shared level is written only once).
    ASSERT_EQ(generator.GetEntries().size(), 411u);
    ASSERT_TRUE(generator.WriteAll(folder.Path("levels"))) << generator.GetError();

    // In detail: the coded levels, the first stage and every boss level; the
    // check at the end compares all of them.
    for (const LevelGenerator::Entry& entry : generator.GetEntries())
    {
        // Kept for detail: paths starting "s01", boss entries and entries whose recipe has no
        // parts (the coded designs). The rest are skipped here, but CheckAll at the end still
        // compares them.
        if (entry.mPath.rfind("s01", 0) != 0 && !entry.mBoss && entry.mRecipe->mParts.size() > 0)
            continue;
        SCOPED_TRACE(entry.mPath);
        RefPtr<LevelInstance> built = generator.Build(entry);
        RefPtr<LevelInstance> loaded(new LevelInstance(nullptr));
        ASSERT_TRUE(loaded->Load(folder.Path("levels/" + entry.mPath))) << loaded->GetErrorText().ToUTF8();
        // Both levels go through the same Serialise; FirstDifference gives -1 for identical bytes,
        // or else the offset where they first diverge.
        const std::vector<uint8_t> read = LevelGenerator::Serialise(*loaded);
        const std::vector<uint8_t> made = LevelGenerator::Serialise(*built);
        EXPECT_EQ(FirstDifference(read, made), -1) << read.size() << " bytes read, " << made.size() << " built";
        EXPECT_EQ(ClassesOf(*loaded), ClassesOf(*built));
        // The paddle is the last object of a loaded level.
        EXPECT_EQ(loaded->GetPaddle(), loaded->GetObjects().back().Get());
        EXPECT_EQ(loaded->GetLevelInfo()->GetPar(), entry.mPar);
        // The boss flag follows the "boss" prefix of the level's path.
        EXPECT_EQ(loaded->GetLevelInfo()->IsBoss(), entry.mPath.rfind("boss", 0) == 0);
        EXPECT_EQ(loaded->GetLevelVersion(), kSaveVersion);
        // The par stored in the file is the list's.
        RefPtr<LevelInfo> info = LevelInstance::ReadLevelInfo(folder.Path("levels/" + entry.mPath));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->GetPar(), entry.mPar);
        loaded->Clear();
        built->Clear();
    }
    EXPECT_TRUE(generator.CheckAll(folder.Path("levels"))) << generator.GetError();
}

TEST(LevelGen, CheckNamesTheFileThatIsMissingDamagedOrDifferent)
{
    struct Case
    {
        const char* name;
        void (*damage)(const std::string& levels);
        const char* message;
    };
    // Each case damages twin_falls.bin after a clean WriteAll, and CheckAll must fail with the
    // case's message and that file's name.
    const Case cases[] = {
        {"missing", [](const std::string& levels) { RemoveFile(levels + "/twin_falls.bin"); },
         "Level Not Found: "},
        {"cut short",
         [](const std::string& levels) {
             std::vector<uint8_t> bytes;
             ReadFileToBytes(levels + "/twin_falls.bin", bytes);
             // Only the first half of the bytes is written back, leaving a file cut short.
             WriteBytesToFileMakeDirs(levels + "/twin_falls.bin", bytes.data(), static_cast<long>(bytes.size() / 2));
         },
         "Error reading "},
        {"another level's file",
         [](const std::string& levels) {
             // This leaves a file that reads as a level but holds first_light's objects, so it
             // passes loading and is caught as different.
             CopyFile(levels + "/first_light.bin", levels + "/twin_falls.bin", true);
         },
         " differs from the level levelgen builds"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder and generator, so the damage done in one case never
        // reaches the next.
        TestFolder folder;
        const std::string levels = folder.Path("levels");
        LevelGenerator generator;
        ASSERT_TRUE(generator.ReadList(folder.Write("levels.xml", ListWith(kPars, kLevels)),
                                       folder.Write("recipe.txt", kSmallRecipe)))
            << generator.GetError();
        ASSERT_TRUE(generator.WriteAll(levels)) << generator.GetError();
        c.damage(levels);
        EXPECT_FALSE(generator.CheckAll(levels));
        EXPECT_NE(generator.GetError().find(c.message), std::string::npos) << generator.GetError();
        EXPECT_NE(generator.GetError().find("twin_falls.bin"), std::string::npos) << generator.GetError();
    }
}

// One level under two names: the same objects in another order, at another
// par, is still the same level, and the check names both files.
TEST(LevelGen, CheckFindsALevelPlayedTwice)
{
    // Level a is this arc with these walls; level c keeps the walls but has a row, so c is never
    // the same as a.
    const std::string parts[] = {"arc n=6 r=200 from=20 to=160 shell=0,0,1", "walls mat=1 len=180 x=30"};
    auto recipe = [&parts](const std::string& second) {
        return "stage 1 T\nmission m ace=2\nlevel a par=2 " + parts[0] + " | " + parts[1] +
               "\nlevel b par=3 " + second + "\nlevel c par=2 row n=6 y=70 | " + parts[1] + "\n";
    };
    const std::string list =
        ListWith("<Par path=\"a\" par=\"2\"/><Par path=\"b\" par=\"3\"/><Par path=\"c\" par=\"2\"/>",
                 "<Level path=\"a\"/><Level path=\"b\"/><Level path=\"c\"/>");
    struct Case
    {
        std::string second;
        bool same;
    };
    // Level b with a's two parts in either order counts as the same level, even at par 3 against
    // a's par 2. A radius of 210, or the shells given in another order, makes b a different level.
    const Case cases[] = {
        {parts[1] + " | " + parts[0], true},
        {parts[0] + " | " + parts[1], true},
        {parts[1] + " | arc n=6 r=210 from=20 to=160 shell=0,0,1", false},
        {parts[1] + " | arc n=6 r=200 from=20 to=160 shell=0,1,0", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.second);
        TestFolder folder;
        LevelGenerator generator;
        ASSERT_TRUE(generator.ReadList(folder.Write("levels.xml", list), folder.Write("recipe.txt", recipe(c.second))))
            << generator.GetError();
        ASSERT_TRUE(generator.WriteAll(folder.Path("levels"))) << generator.GetError();
        // CheckAll fails exactly when b duplicates a.
        EXPECT_EQ(generator.CheckAll(folder.Path("levels")), !c.same) << generator.GetError();
        if (c.same)
        {
            EXPECT_NE(generator.GetError().find("b.bin holds the same objects as a.bin"), std::string::npos)
                << generator.GetError();
        }
    }
}

TEST(LevelGen, ListAndDesignsMustAgree)
{
    struct Case
    {
        std::string list;
        const char* message;
    };
    // The faults, in order: a listed level with no recipe, a recipe level no mission plays, a
    // level with no par entry, and a par that differs from the recipe's.
    const Case cases[] = {
        {ListWith(std::string(kPars) + "<Par path=\"unbuilt\" par=\"2\"/>",
                  std::string(kLevels) + "<Level path=\"unbuilt\"/>"),
         "level unbuilt.bin of mission m has no recipe"},
        {ListWith(kPars, "<Level path=\"first_light\"/><Level path=\"twin_falls\"/>"),
         "no mission plays the level stone_garden.bin"},
        {ListWith(kPars, "<Level path=\"lost\"/>"), "Par value not found for: lost.bin"},
        {ListWith("<Par path=\"first_light\" par=\"7\"/><Par path=\"twin_falls\" par=\"4\"/>"
                  "<Par path=\"stone_garden\" par=\"5\"/>",
                  kLevels),
         "level first_light.bin has par 7, its recipe 3"},
    };
    TestFolder folder;
    const std::string recipe = folder.Write("recipe.txt", kSmallRecipe);
    for (const Case& c : cases)
    {
        LevelGenerator generator;
        EXPECT_FALSE(generator.ReadList(folder.Write("levels.xml", c.list), recipe)) << c.list;
        EXPECT_NE(generator.GetError().find(c.message), std::string::npos) << generator.GetError();
    }
    // A level that two missions play is written once.
    LevelGenerator generator;
    const std::string twice = std::string(kPars) + "<Adventure><Mission id=\"a\">" + kLevels +
                              "</Mission><Mission id=\"b\"><Level path=\"twin_falls\"/></Mission></Adventure>";
    // twin_falls is played by missions a and b but gives one entry, so there are three entries,
    // not four.
    ASSERT_TRUE(generator.ReadList(folder.Write("twice.xml", twice), recipe)) << generator.GetError();
    EXPECT_EQ(generator.GetEntries().size(), 3u);
}

// Every level has its paddle turning freely in the middle, orbs to pop that
// neither overlap each other, the blocks nor the paddle's circle, all of it
// inside the play field, and a par no higher than its orbs.
TEST(LevelGen, LayoutsArePlayable)
{
    LevelGenerator generator;
    ASSERT_TRUE(generator.ReadList(kDataSetList, kRecipe)) << generator.GetError();
    const float kBallRadius = 9.0f;
    const float kBlockHalfThickness = 6.0f;
    for (const LevelGenerator::Entry& entry : generator.GetEntries())
    {
        SCOPED_TRACE(entry.mPath);
        RefPtr<LevelInstance> level = generator.Build(entry);
        Paddle* paddle = level->GetPaddle();
        ASSERT_NE(paddle, nullptr);
        const std::vector<int> classes = ClassesOf(*level);
        EXPECT_EQ(std::count(classes.begin(), classes.end(), Paddle::kClassType), 1);
        EXPECT_FLOAT_EQ(paddle->GetPosition().x, 400.0f);
        EXPECT_FLOAT_EQ(paddle->GetPosition().y, 300.0f);
        // The paddle's ends sweep this circle; a held ball sits on its front.
        const float sweep = static_cast<float>(paddle->GetRadius()) / 2.0f + 2.0f * kBallRadius;

        std::vector<WaterBall*> orbs;
        std::vector<BlockRect*> blocks;
        for (auto& obj : level->GetObjects())
        {
            if (obj->GetClassType() == WaterBall::kClassType)
                orbs.push_back(static_cast<WaterBall*>(obj.Get()));
            else if (obj->GetClassType() == BlockRect::kClassType)
                blocks.push_back(static_cast<BlockRect*>(obj.Get()));
        }
        EXPECT_GE(orbs.size(), 5u);
        EXPECT_GE(blocks.size(), 1u);
        EXPECT_GE(entry.mPar, 1);
        // Integer division: 11 orbs allow a par of at most 5.
        EXPECT_LE(entry.mPar, static_cast<int>(orbs.size()) / 2);

        for (size_t i = 0; i < orbs.size(); ++i)
        {
            Vec2 p = orbs[i]->GetPosition();
            float r = orbs[i]->GetRadius();
            EXPECT_TRUE(InsideField(p, r)) << "orb " << i;
            EXPECT_GT(Distance(p, paddle->GetPosition()), sweep + r) << "orb " << i;
            for (size_t j = i + 1; j < orbs.size(); ++j)
                EXPECT_GT(Distance(p, orbs[j]->GetPosition()), r + orbs[j]->GetRadius() + 4.0f)
                    << "orbs " << i << " and " << j;
            for (size_t b = 0; b < blocks.size(); ++b)
            {
                Vec2 left, right;
                BlockEnds(*blocks[b], left, right);
                // The clearance is measured from the block's middle line: for an orb of radius 9
                // that is more than 9 + 6 + 4 = 19.
                EXPECT_GT(DistanceToSegment(p, left, right), r + kBlockHalfThickness + 4.0f)
                    << "orb " << i << " at " << p.x << ", " << p.y << " and block " << b << " from " << left.x << ", " << left.y << " to " << right.x << ", " << right.y;
            }
        }
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            Vec2 left, right;
            BlockEnds(*blocks[b], left, right);
            // Only the ends of the middle line are checked, with margin 0; the block's thickness
            // is not counted here.
            EXPECT_TRUE(InsideField(left, 0.0f) && InsideField(right, 0.0f)) << "block " << b;
            // A block must stay clear of the paddle's sweep by its half thickness; with radius 200
            // the middle line lies more than 124 from the centre.
            EXPECT_GT(DistanceToSegment(paddle->GetPosition(), left, right), sweep + kBlockHalfThickness)
                << "block " << b;
        }
        level->Clear();
    }
}
