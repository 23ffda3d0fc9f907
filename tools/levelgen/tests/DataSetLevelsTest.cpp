// The built data set's levels and scenery, read as the game reads them: the
// level list, every level file (with the guide's sweep that every orb can
// be reached) and every background definition with its pictures in both
// art trees. Runs after the data set is built (GLIMMER_BUILT_DATA_DIR).

#include "Mover.h"
#include "PhysObj.h"
#include "common/TuningTables.h"
#include "files/FileUtil.h"
#include "imagecodecs/ImageLoader.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "objects/BlockRect.h"
#include "objects/GameObj.h"
#include "objects/GroupObj.h"
#include "objects/Material.h"
#include "objects/ObjLayerGroup.h"
#include "objects/ObjLayerMgr.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "scenery/BackgroundElement.h"
#include "scenery/BackgroundMgr.h"
#include "graphics/MemoryImage.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

const std::string kData = GLIMMER_BUILT_DATA_DIR;
constexpr int kStages = 13;

struct ListedLevel
{
    std::string mPath;
    int mPar = 0;
    bool mBoss = false;
    int mMission = 0;
    int mStage = 0;
};

// The level list of the built data set, parsed once.
class DataSetList
{
public:
    static DataSetList& Get()
    {
        static DataSetList list;
        return list;
    }

    LevelParser mParser;
    bool mParsed = false;
    std::vector<ListedLevel> mLevels;

private:
    DataSetList()
    {
        mParsed = mParser.Parse(kData + "/levels/levels.xml", false);
        if (!mParsed)
            return;
        for (int m = 0; m < mParser.GetMissionCount(); ++m)
        {
            MissionInfo* mission = mParser.GetMission(m);
            for (int i = 0; i < mission->GetLevelCount(); ++i)
            {
                LevelInfo* info = mission->GetLevel(i);
                mLevels.push_back({info->GetPath(), info->GetPar(), info->IsBoss(), m, StageOf(m)});
            }
        }
    }

    // 11 missions to a stage.
    static int StageOf(int mission) { return mission / 11; }
};

// The guide's sweep as the level's coverage test runs it (two passes of
// up to 720 half-degree turns), answering which orbs no path touched.
std::vector<WaterBall*> SweepGuide(LevelInstance& level)
{
    Paddle* paddle = level.GetPaddle();
    paddle->SetGuide(true);
    paddle->OnStartShot();
    std::vector<WaterBall*> open;
    for (RefPtr<PhysObj>& obj : level.GetObjects())
        if (obj->GetClassType() == WaterBall::kClassType)
            open.push_back(static_cast<WaterBall*>(obj.Get()));
    for (int pass = 1; pass <= 2 && !open.empty(); ++pass)
    {
        gGuidePass = pass;
        for (int i = 0; i < 720 && !open.empty(); ++i)
        {
            paddle->GuideUpdate(true);
            paddle->SetRotation(paddle->GetRotation() + 0.008726646f);
            open.erase(std::remove_if(open.begin(), open.end(), [](WaterBall* orb) { return orb->IsOnGuidePath(); }),
                       open.end());
        }
    }
    gGuidePass = 0;
    return open;
}

// What one stage's levels hold, summed up.
struct StageFeatures
{
    double mParSum = 0;
    double mObjectSum = 0;
    int mLevels = 0;
};

// Features seen across the whole set.
struct SetFeatures
{
    std::set<int> mMaterials;
    std::set<int> mShells;
    std::set<int> mMoverKinds;
    bool mScaledOrb = false;
    bool mGroup = false;
    bool mCyclingLayers = false;
    bool mShotLayers = false;
    bool mSpawnOrder = false;
    bool mInfiniteUp = false;
};

SetFeatures gSeen;
StageFeatures gStages[kStages];

// Loads one level file and checks what every level must hold.
void CheckLevel(const ListedLevel& listed)
{
    SCOPED_TRACE(listed.mPath);
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    ASSERT_TRUE(level->Load(kData + "/levels/" + listed.mPath)) << level->GetErrorText().ToUTF8();
    EXPECT_EQ(level->GetLevelInfo()->GetPar(), listed.mPar);
    EXPECT_EQ(level->GetLevelInfo()->IsBoss(), listed.mBoss);

    Paddle* paddle = level->GetPaddle();
    ASSERT_NE(paddle, nullptr);
    EXPECT_GE(paddle->GetRadius(), 150);
    EXPECT_LE(paddle->GetRadius(), 250);
    EXPECT_NEAR(paddle->GetPosition().x, 400.0f, 1.0f);
    EXPECT_NEAR(paddle->GetPosition().y, 300.0f, 1.0f);
    const float sweep = static_cast<float>(paddle->GetRadius()) / 2.0f + 18.0f;

    int paddles = 0;
    std::vector<WaterBall*> orbs;
    std::map<std::string, int> minions;
    std::vector<std::string> bosses;
    for (RefPtr<PhysObj>& obj : level->GetObjects())
    {
        const int type = obj->GetClassType();
        EXPECT_NE(type, 100) << "a game ball in a level file";
        EXPECT_NE(type, 107) << "a bullet in a level file";
        paddles += type == Paddle::kClassType;
        if (type != WaterBall::kClassType)
            continue;
        WaterBall* orb = static_cast<WaterBall*>(obj.Get());
        orbs.push_back(orb);
        if (orb->IsBoss())
            bosses.push_back(orb->GetRespawnId());
        else if (!orb->GetRespawnId().empty())
            ++minions[orb->GetRespawnId()];
        const Vec2 p = orb->GetPosition();
        const float distance = std::hypot(p.x - 400.0f, p.y - 300.0f);
        EXPECT_GT(distance, sweep + orb->GetRadius()) << "an orb in the paddle's turning circle at " << p.x << ", "
                                                      << p.y;
    }
    EXPECT_EQ(paddles, 1);
    EXPECT_FALSE(orbs.empty());
    if (listed.mBoss)
    {
        ASSERT_EQ(bosses.size(), 1u);
        EXPECT_GE(minions[bosses[0]], 2) << "the boss's minions carry its respawn id";
    }
    else
    {
        EXPECT_TRUE(bosses.empty());
    }

    const std::vector<WaterBall*> unreached = SweepGuide(*level);
    for (WaterBall* orb : unreached)
        ADD_FAILURE() << "no guide path reaches the orb at " << orb->GetPosition().x << ", " << orb->GetPosition().y;
    level->Clear();
}

}

// The adventure: 137 missions in 13 stages of 11 (5 in the last), three
// levels each, every stage closed by its boss.
TEST(DataSetLevels, ListHoldsTheAdventure)
{
    DataSetList& list = DataSetList::Get();
    ASSERT_TRUE(list.mParsed) << list.mParser.GetErrorText().ToUTF8();
    LevelParser& parser = list.mParser;
    ASSERT_EQ(parser.GetMissionCount(), 137);
    EXPECT_EQ(parser.GetNumDefBackgrounds(), kStages);
    const std::regex id("[A-Za-z0-9_]+");
    std::set<std::string> ids;
    for (int m = 0; m < parser.GetMissionCount(); ++m)
    {
        MissionInfo* mission = parser.GetMission(m);
        SCOPED_TRACE(mission->GetId());
        EXPECT_TRUE(std::regex_match(mission->GetId(), id));
        EXPECT_TRUE(ids.insert(mission->GetId()).second);
        const bool lastOfStage = m % 11 == 10 || m == 136;
        EXPECT_EQ(mission->GetId().rfind("boss", 0) == 0, lastOfStage);
        EXPECT_EQ(mission->IsBoss(), lastOfStage);
        ASSERT_EQ(mission->GetLevelCount(), 3);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(mission->GetLevel(i)->IsBoss(), lastOfStage) << mission->GetLevel(i)->GetPath();
            EXPECT_GE(mission->GetLevel(i)->GetPar(), 1);
            EXPECT_LE(mission->GetLevel(i)->GetPar(), 255);
        }
        EXPECT_GE(mission->GetAce(), 1);
        EXPECT_LE(mission->GetAce(), mission->GetTarget(MissionInfo::kGoldTarget));
        EXPECT_LE(mission->GetTarget(MissionInfo::kGoldTarget), mission->GetTarget(MissionInfo::kSilverTarget));
        EXPECT_LT(mission->GetTarget(MissionInfo::kSilverTarget), mission->GetBalls());
        EXPECT_EQ(mission->GetBackground(), "background" + std::to_string(m / 11 + 1) + ".xml");
        EXPECT_TRUE(FileExists(kData + "/levels/backgrounds/" + mission->GetBackground()));
    }
    // The thirteen power-ups unlock over the first stages, then the choice
    // of two and the shuffle.
    bool chooseTwo = false;
    bool shuffle = false;
    EXPECT_EQ(parser.CountPowerupsUnlocked(43, &chooseTwo, &shuffle), 13);
    EXPECT_TRUE(chooseTwo);
    EXPECT_FALSE(shuffle);
    parser.CountPowerupsUnlocked(136, &chooseTwo, &shuffle);
    EXPECT_TRUE(shuffle);
    std::vector<PowerupBits> first;
    parser.GetPowerupsUnlockedAt(0, first);
    EXPECT_EQ(first, std::vector<PowerupBits>{kPowerupGuide});
    // Every challenge's background is there.
    for (int n = 1; n <= 20; ++n)
        EXPECT_TRUE(FileExists(kData + "/levels/backgrounds/" + parser.GetChallengeBackground(n))) << n;
}

// Every level file loads as the list says, holds what a level must, and
// lets the guide reach every orb. The sweep takes about 0.1 s a level under
// the sanitizers, so the levels go in 26 parts that run side by side: the
// odd or even missions of one stage.
class DataSetStage : public testing::TestWithParam<int>
{
};

TEST_P(DataSetStage, LevelsLoadAndEveryOrbCanBeReached)
{
    DataSetList& list = DataSetList::Get();
    ASSERT_TRUE(list.mParsed) << list.mParser.GetErrorText().ToUTF8();
    const auto start = std::chrono::steady_clock::now();
    int count = 0;
    const int stage = GetParam() / 2;
    const int half = GetParam() % 2;
    for (const ListedLevel& level : list.mLevels)
    {
        if (level.mStage != stage || level.mMission % 2 != half)
            continue;
        CheckLevel(level);
        ++count;
    }
    EXPECT_GE(count, 6);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("seconds", std::to_string(seconds));
}

INSTANTIATE_TEST_SUITE_P(Stages, DataSetStage, testing::Range(0, 2 * kStages));

// Across the set: every block material and orb shell, movers of several
// kinds, groups, both kinds of layers, spawn orders and walls that reach up
// without end; pars and objects grow along the adventure.
TEST(DataSetLevels, SetCoversTheFeaturesAndGrows)
{
    DataSetList& list = DataSetList::Get();
    ASSERT_TRUE(list.mParsed);
    for (const ListedLevel& level : list.mLevels)
    {
        RefPtr<LevelInstance> loaded(new LevelInstance(nullptr));
        ASSERT_TRUE(loaded->Load(kData + "/levels/" + level.mPath)) << level.mPath;
        for (RefPtr<PhysObj>& obj : loaded->GetObjects())
        {
            if (obj->GetMover() != nullptr)
                gSeen.mMoverKinds.insert(std::abs(obj->GetMover()->GetType()));
            ObjLayerGroup* layers = GameObj::GetObjLayerGroup(obj.Get());
            if (layers != nullptr && layers->GetPositionCount() > 1)
                (loaded->GetLayerMgr()->GetPeriod() > 0 ? gSeen.mCyclingLayers : gSeen.mShotLayers) = true;
            gSeen.mGroup = gSeen.mGroup || obj->GetClassType() == GroupObj::kClassType;
            if (obj->GetClassType() == BlockRect::kClassType)
            {
                BlockRect* block = static_cast<BlockRect*>(obj.Get());
                gSeen.mMaterials.insert(block->GetMaterial()->GetType());
                gSeen.mSpawnOrder = gSeen.mSpawnOrder || block->HasSpawnOrder();
                gSeen.mInfiniteUp = gSeen.mInfiniteUp || block->IsInfiniteUp();
            }
            if (obj->GetClassType() == WaterBall::kClassType)
            {
                WaterBall* orb = static_cast<WaterBall*>(obj.Get());
                gSeen.mShells.insert(orb->GetMaterial()->GetType());
                gSeen.mScaledOrb = gSeen.mScaledOrb || orb->GetScale() != 1.0f;
            }
        }
        StageFeatures& stage = gStages[level.mStage];
        stage.mParSum += level.mPar;
        stage.mObjectSum += static_cast<double>(loaded->GetObjects().size());
        ++stage.mLevels;
        loaded->Clear();
    }
    EXPECT_EQ(gSeen.mMaterials, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(gSeen.mShells, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_GE(gSeen.mMoverKinds.size(), 3u);
    EXPECT_TRUE(gSeen.mScaledOrb);
    EXPECT_TRUE(gSeen.mGroup);
    EXPECT_TRUE(gSeen.mCyclingLayers);
    EXPECT_TRUE(gSeen.mShotLayers);
    EXPECT_TRUE(gSeen.mSpawnOrder);
    EXPECT_TRUE(gSeen.mInfiniteUp);
    // The adventure in thirds: each harder than the one before.
    auto third = [](int from, int to, bool par) {
        double sum = 0;
        int n = 0;
        for (int s = from; s < to; ++s)
        {
            sum += par ? gStages[s].mParSum : gStages[s].mObjectSum;
            n += gStages[s].mLevels;
        }
        return sum / std::max(1, n);
    };
    EXPECT_LT(third(0, 4, true), third(4, 8, true));
    EXPECT_LT(third(4, 8, true), third(8, 13, true));
    EXPECT_LT(third(0, 4, false), third(4, 8, false));
    EXPECT_LT(third(4, 8, false), third(8, 13, false));
}

namespace
{

// Every background file: the thirteen of the adventure and the twenty of
// the challenges, in one art tree ("" design size, "res_800/" 800 x 600).
struct BackgroundCase
{
    std::string mFile;
    std::string mTree;
};

// Named in the test list by its file, not by its bytes.
void PrintTo(const BackgroundCase& c, std::ostream* os)
{
    *os << (c.mTree.empty() ? "" : c.mTree + "/") << c.mFile;
}

std::vector<BackgroundCase> AllBackgrounds()
{
    std::vector<BackgroundCase> cases;
    for (const char* tree : {"", "res_800/"})
    {
        for (int n = 1; n <= kStages; ++n)
            cases.push_back({"background" + std::to_string(n) + ".xml", tree});
        for (int n = 1; n <= 20; ++n)
            cases.push_back({LevelParser::GetChallengeBackground(n), tree});
    }
    return cases;
}

class DataSetBackground : public testing::TestWithParam<BackgroundCase>
{
protected:
    void SetUp() override
    {
        ImageLib::InstallDefaultReaders();
        BuildTuningTables();
        SetImageFolderPrefix(GetParam().mTree);
    }
    void TearDown() override
    {
        SetImageFolderPrefix("");
        gBackgroundContrast = 0.25f;
    }
};

std::vector<uint32_t> PaletteOf(const MemoryImage* image)
{
    return std::vector<uint32_t>(image->mPalette.get(), image->mPalette.get() + 256);
}

}

// A background parses with its pictures from the art tree: a sky with its
// colour, layers at several scroll factors, a group that moves as one in
// the level-up, a ground strip with the thumbnail colour; pictures
// recoloured by palette pictures, by hue and lit through an evening
// palette; and the contrast setting recolours what is drawn.
TEST_P(DataSetBackground, ParsesWithItsPicturesAndFollowsTheContrast)
{
    WorkingFolder working(kData);
    gBackgroundContrast = 0.25f;
    BackgroundMgr manager(nullptr);
    const std::string path = "levels/backgrounds/" + GetParam().mFile;
    ASSERT_TRUE(manager.Parse(path, false)) << manager.GetErrorText().ToUTF8();
    ASSERT_GE(manager.GetElementCount(), 8);
    EXPECT_EQ(manager.GetFireworkLayer(), 3);
    EXPECT_EQ(manager.GetLevelUpScroll(), 768);
    EXPECT_TRUE(manager.GetElement(0)->mAttributes.HasAttribute("SkyColor"));
    ASSERT_NE(manager.GetThumbBGElement(), nullptr);
    EXPECT_NE(manager.GetThumbBGElement()->mAttributes.GetAttribute("def").find("sidewalk"), std::string::npos);

    std::set<float> scrolls;
    bool palette = false, hsl = false, darkpath = false, grouped = false;
    for (const RefPtr<BackgroundElement>& element : manager.GetElements())
    {
        const ParserElement& a = element->mAttributes;
        SCOPED_TRACE(a.GetAttribute("def"));
        ASSERT_NE(element->GetDarkImage(), nullptr);
        EXPECT_TRUE(element->GetDarkImage()->mPalette != nullptr) << "a palettized picture";
        EXPECT_GT(element->GetDarkImage()->GetWidth(), 1);
        scrolls.insert(element->mScroll);
        palette = palette || (a.HasAttribute("base") && a.HasAttribute("path"));
        hsl = hsl || a.HasAttribute("hsl");
        darkpath = darkpath || (a.HasAttribute("darkpath") && element->GetLightImage() != element->GetDarkImage());
        grouped = grouped || element->mLevelUpOriginX != 0.0f || element->mLevelUpOriginY != 0.0f;
    }
    EXPECT_GE(scrolls.size(), 5u);
    EXPECT_TRUE(palette);
    EXPECT_TRUE(hsl);
    EXPECT_TRUE(darkpath);
    EXPECT_TRUE(grouped);

    // The contrast setting recolours the drawn palettes; 0.25 again brings
    // back what was drawn at first.
    MemoryImage* sky = manager.GetElement(0)->GetDarkImage();
    const std::vector<uint32_t> before = PaletteOf(sky);
    gBackgroundContrast = 1.0f;
    manager.ApplyContrast();
    EXPECT_NE(PaletteOf(sky), before);
    gBackgroundContrast = 0.25f;
    manager.ApplyContrast();
    EXPECT_EQ(PaletteOf(sky), before);
}

INSTANTIATE_TEST_SUITE_P(Files, DataSetBackground, testing::ValuesIn(AllBackgrounds()),
                         [](const testing::TestParamInfo<BackgroundCase>& info) {
                             std::string name = (info.param.mTree.empty() ? "design_" : "low_") + info.param.mFile;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
