/*
 * Tests TrophyMgr on four jobs: reading trophy definitions from the string table, turning a
 * profile's progress into earned, new and revoked trophies, sending statistics to a leaderboard,
 * and ordering a list of new trophies. The fixture writes a level list, registers it with the
 * progress services, initialises the manager and creates a fresh BulwarkProfile. Its helpers
 * record mission and level results on that profile. A test then calls CheckTrophies and inspects
 * the profile, the manager's counters and mNewTrophies. FakeTable builds a table of goblet
 * trophies in which single entries can be swapped, for parsing errors and zero thresholds.
 */
#include "progress/TrophyMgr.h"

#include "progress/BulwarkProfile.h"
#include "progress/ProgressServices.h"

#include "common/LeaderboardMgr.h"
#include "common/LocStrings.h"
#include "levels/LevelInfo.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "parse/Localizer.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// The data set's string table and a level list of 45 missions of three
// levels each (ranks 0 to 3 whole, one mission of rank 4), installed for one
// test.
class TrophyFixture : public testing::Test
{
public:
    // With 11 missions to a rank, 44 missions fill ranks 0 to 3 and the 45th begins rank 4.
    static constexpr int kMissions = 45;
    static constexpr int kLevelsPerMission = 3;

    // Gives names such as l3_1; PlayLevels records results under levels/l3_1.bin.
    static std::string LevelName(int mission, int level)
    {
        return "l" + std::to_string(mission) + "_" + std::to_string(level);
    }

    // Each level gets a Par of 3, and then the Adventure block lists missions m0 to m44. The
    // services must point at the parsed levels before Init runs.
    void SetUp() override
    {
        LoadStringTable(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/strings.xml");
        std::string text;
        for (int i = 0; i < kMissions; ++i)
            for (int k = 0; k < kLevelsPerMission; ++k)
                text += "<Par path=\"" + LevelName(i, k) + "\" par=\"3\"/>\n";
        text += "<Adventure>\n";
        for (int i = 0; i < kMissions; ++i)
        {
            text += "<Mission id=\"m" + std::to_string(i) + "\">";
            for (int k = 0; k < kLevelsPerMission; ++k)
                text += "<Level path=\"" + LevelName(i, k) + "\"/>";
            text += "</Mission>\n";
        }
        text += "</Adventure>\n";
        ASSERT_TRUE(mLevels.Parse(mDir.Write("levels.xml", text), false)) << mLevels.GetErrorText().ToUTF8();
        GetProgressServices().mLevels = &mLevels;
        // With no leaderboard, CheckTrophies sends no statistics unless a test installs one.
        GetProgressServices().mLeaderboard = nullptr;
        ASSERT_TRUE(mTrophies.Init()) << mTrophies.mErrorText;
        mProfile = new BulwarkProfile();
    }
    void TearDown() override
    {
        // A default-constructed ProgressServices clears the levels pointer into this fixture and
        // any leaderboard a test installed.
        GetProgressServices() = ProgressServices();
        GetStringTable().Clear();
    }

    // Gold on the first n missions, scores of 1000 each.
    void GoldMissions(int n) { PlayMissions(n, MissionInfo::kGoldTarget); }

    // The first n missions reached and played with the given target's
    // shots (gold or silver) or, for a target above 1, that many shots.
    void PlayMissions(int n, int target)
    {
        // Marks the first n levels reached before any result is recorded. Mission walks in
        // CheckTrophies stop at the first unreached mission, as ARankOfGoldShowsOnlyTheGoldTrophy
        // shows.
        mProfile->SetLevelsReached(n);
        for (int i = 0; i < n; ++i)
        {
            MissionInfo* mission = mLevels.GetMission(i);
            // A target of 0 or 1 asks the mission for its own shot count through GetTarget; a
            // value such as 30 is used as the shot count directly.
            const int shots = target <= 1 ? mission->GetTarget(target) : target;
            mProfile->RecordMissionResult(mission, shots, 1000, false);
        }
    }

    // Every level of the first n missions played with that many shots.
    void PlayLevels(int n, int shots, int score)
    {
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < kLevelsPerMission; ++k)
                mProfile->RecordLevelResult("levels/" + LevelName(i, k) + ".bin", shots, score, false);
    }

    // Returns indices in the stored order, so tests check the ordering CheckTrophies applies as
    // well as the content.
    std::vector<int> NewIndices() const
    {
        std::vector<int> indices;
        for (const RefPtr<TrophyInfo>& trophy : mTrophies.mNewTrophies)
            indices.push_back(trophy->mIndex);
        return indices;
    }

    FileTestFolder mDir;
    LevelParser mLevels;
    TrophyMgr mTrophies{nullptr};
    RefPtr<BulwarkProfile> mProfile;
};

// Keeps only the last value per statistic name, so mValues.size() counts the distinct statistics
// sent.
class RecordingLeaderboard : public LeaderboardMgr
{
public:
    RecordingLeaderboard() : LeaderboardMgr(nullptr) { mStatisticsOn = true; }
    void SubmitStat(const std::string& statistic, int value) override { mValues[statistic] = value; }
    std::map<std::string, int> mValues;
};

// A table of 701 entries, trophies a goblet each, with some entries
// replaced.
std::string FakeTable(const std::map<int, std::string>& entries)
{
    // Ids run E0 to E700. A map entry replaces the whole line at its position, id included.
    std::string text = "<Group id=\"T\">\n";
    for (int i = 0; i <= 700; ++i)
    {
        auto it = entries.find(i);
        text += it != entries.end() ? it->second
                                    : "<String id=\"E" + std::to_string(i) + "\" trophy=\"Goblet\">x</String>";
        text += "\n";
    }
    return text + "</Group>\n";
}

}

// The real data set has 121 trophies on 16 pages, of which 120 are counted. Index 121 is past the
// end, so GetTrophy returns null, and page 16 has no caption.
TEST_F(TrophyFixture, TheDataSetDefinesEveryTrophy)
{
    EXPECT_EQ(mTrophies.GetTrophyCount(), 121);
    EXPECT_EQ(mTrophies.GetPageCount(), 16);
    EXPECT_EQ(mTrophies.mCountableTrophies, 120);
    EXPECT_FALSE(mTrophies.GetPageCaption(15).IsEmpty());
    EXPECT_TRUE(mTrophies.GetPageCaption(16).IsEmpty());
    EXPECT_EQ(mTrophies.GetTrophy(121), nullptr);
    // Kinds, modes and sequences by place.
    struct Case
    {
        int index, kind, mode, sequence;
    };
    const Case cases[] = {{0, 1, -1, 0},  {8, 2, -1, 0},   {16, 16, -1, 0}, {24, 17, -1, 0}, {32, 11, 1, 0},
                          {36, 12, 1, 0}, {56, 11, 1, 12}, {57, 3, 1, -1},  {60, 12, 1, 12}, {64, 9, 1, -1},
                          {72, 10, 1, -1}, {80, 5, 2, -1},  {84, 6, 2, -1},  {88, 7, 2, -1},  {92, 8, 2, -1},
                          {96, 13, 5, 1024}, {97, 13, 5, 1}, {107, 14, 5, -1}, {109, 15, 5, -1}, {112, 18, 5, -1},
                          {120, 19, -1, -1}};
    for (const Case& c : cases)
    {
        TrophyInfo* t = mTrophies.GetTrophy(c.index);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->mIndex, c.index);
        EXPECT_EQ(t->mKind, c.kind) << c.index;
        EXPECT_EQ(t->mMode, c.mode) << c.index;
        // A sequence of -1 in a case means the sequence is not checked.
        if (c.sequence >= 0)
        {
            EXPECT_EQ(t->mSequence, c.sequence) << c.index;
        }
    }
    // Counts fill the texts, with digit groups.
    EXPECT_EQ(mTrophies.GetTrophy(1)->mDescription.ToUTF8(), "Pop 2,000 orbs.");
    // Shot-limit trophy 72 has sort key -2000, the negative of its 2000-shot count, so a lower
    // limit gets the higher key.
    EXPECT_EQ(mTrophies.GetTrophy(72)->mSortKey, -2000);
}

// The cases show which fake positions become which trophies: 587 becomes 0, 589 becomes 1, 591
// becomes 2, 593 becomes 3, 595 becomes 4 and 555 becomes 64. The unknown type at 699 makes Init
// fail, but the 120 trophies before it stay readable.
TEST_F(TrophyFixture, DefinitionsReadTheirAttributes)
{
    GetStringTable().Clear();
    const std::map<int, std::string> entries = {
        {587, "<String id=\"A\" trophy=\"7x\" count=\"12345\" comma=\"0\">%s1 pops</String>"},
        {589, "<String id=\"B\" trophy=\"0\" flair=\"Handle1, Base1b\">b</String>"},
        {591, "<String id=\"C\" trophy=\"9\" color=\"2\">c</String>"},
        {593, "<String id=\"D\" trophy=\"goblet\" color=\"4\">d</String>"},
        {595, "<String id=\"E\" trophy=\"Medal\" medal=\"Eagle+,BigStar\">e</String>"},
        {555, "<String id=\"F\" trophy=\"Bowl\" color=\"4\">f</String>"},
        {699, "<String id=\"Trophy121\" trophy=\"Cup\">g</String>"}};
    LoadStringTable(mDir.Write("fake.xml", FakeTable(entries)));
    EXPECT_FALSE(mTrophies.Init());
    EXPECT_EQ(mTrophies.mErrorText, "TrophyMgr: Trophy121 - Unknown trophy type: Cup");
    ASSERT_EQ(mTrophies.GetTrophyCount(), 120);
    struct Case
    {
        int index, type, colour;
        uint32_t flair, medal;
    };
    const Case cases[] = {{0, 7, 0, 0, 0},           {1, 1, 0, 0x100 | 0x240000, 0}, {2, 7, 1, 0, 0},
                          {3, 4, 0, 0, 0},           {4, 5, 0, 0, 0x18 | 0x2 | 0x1},  {64, 3, 2, 0, 0}};
    for (const Case& c : cases)
    {
        TrophyInfo* t = mTrophies.GetTrophy(c.index);
        EXPECT_EQ(t->mType, c.type) << c.index;
        EXPECT_EQ(t->mColour, c.colour) << c.index;
        EXPECT_EQ(t->mFlairBits, c.flair) << c.index;
        EXPECT_EQ(t->mMedalBits, c.medal) << c.index;
    }
    // %s1 is filled with the count, and comma="0" leaves out digit groups, giving 12345 pops
    // rather than 12,345.
    EXPECT_EQ(mTrophies.GetTrophy(0)->mName.ToUTF8(), "12345 pops");
    EXPECT_EQ(mTrophies.GetTrophy(0)->mCount, 12345);

    GetStringTable().Clear();
    // A space-separated flair list fails on the unknown name Bogus, and only 8 trophies are read.
    LoadStringTable(mDir.Write("flair.xml", FakeTable({{603, "<String id=\"Odd\" trophy=\"Bowl\" flair=\"Lid Bogus\">o</String>"}})));
    EXPECT_FALSE(mTrophies.Init());
    EXPECT_EQ(mTrophies.mErrorText, "TrophyMgr: Odd - Unknown flair: Bogus");
    EXPECT_EQ(mTrophies.GetTrophyCount(), 8);
}

TEST_F(TrophyFixture, CountTrophiesShowOnlyTheHighestNewOne)
{
    // 2000 pops reach trophies 0 and 1 but not 2. Both count as earned, only the higher one is
    // new, and trophy 2's progress text shows 2,000.
    for (int i = 0; i < 2000; ++i)
        mProfile->AddOrbPop();
    // The second argument is the mode just played. Orb-pop trophies have mode -1, and they are
    // still checked here under mode 2.
    mTrophies.CheckTrophies(mProfile.Get(), 2, false);
    EXPECT_TRUE(mProfile->HasTrophy(0));
    EXPECT_TRUE(mProfile->HasTrophy(1));
    EXPECT_FALSE(mProfile->HasTrophy(2));
    EXPECT_EQ(NewIndices(), std::vector<int>({1}));
    EXPECT_EQ(mTrophies.CountEarned(), 2);
    EXPECT_EQ(mTrophies.GetTrophy(2)->mProgressText.ToUTF8().find("2,000") != std::string::npos, true);
    // Already held: not new again.
    mTrophies.CheckTrophies(mProfile.Get(), 1, false);
    EXPECT_TRUE(NewIndices().empty());
}

TEST_F(TrophyFixture, ARankOfGoldShowsOnlyTheGoldTrophy)
{
    // Gold on 11 missions completes rank 0. Its silver (32) and gold (36) trophies are both
    // earned, but only gold is new.
    GoldMissions(11);
    mTrophies.CheckTrophies(mProfile.Get(), 1, false);
    EXPECT_EQ(mTrophies.mRankMedalState[0], 0);
    EXPECT_EQ(mTrophies.mGoldMissions, 11);
    EXPECT_EQ(mTrophies.mMissionMedals.size(), 12u); // the walk stops after the first unreached mission
    EXPECT_TRUE(mProfile->HasTrophy(32)); // stage 1 silver
    EXPECT_TRUE(mProfile->HasTrophy(36)); // stage 1 gold
    EXPECT_EQ(NewIndices(), std::vector<int>({36}));
    // A single-level game does not look at adventure trophies.
    RefPtr<BulwarkProfile> other = new BulwarkProfile();
    // A fresh profile checked in mode 3 does not earn the rank trophy.
    mProfile = other;
    GoldMissions(11);
    mTrophies.CheckTrophies(mProfile.Get(), 3, false);
    EXPECT_FALSE(mProfile->HasTrophy(36));
}

TEST_F(TrophyFixture, ModesPickTheirTrophies)
{
    // Level score 5,000,000 earns the first level-points trophy (mode 2).
    mProfile->RecordLevelResult("levels/l0_0.bin", 3, 5000000, false);
    mTrophies.CheckTrophies(mProfile.Get(), 1, false);
    // Mode 1 leaves the level-points trophy alone, and mode 3 checks it.
    EXPECT_FALSE(mProfile->HasTrophy(88));
    mTrophies.CheckTrophies(mProfile.Get(), 3, false); // a duel counts as a level
    EXPECT_TRUE(mProfile->HasTrophy(88));
    EXPECT_EQ(NewIndices(), std::vector<int>({88}));
    // Challenge trophies after a challenge: gold with Border selected.
    for (int i = 0; i < 10; ++i)
    {
        mProfile->SetSelectedPowerups(kPowerupBorder | kPowerupGuide);
        mProfile->RecordChallengeLevel(mLevels.GetMission(0), 1, 6, false);
    }
    mTrophies.CheckTrophies(mProfile.Get(), 5, false);
    EXPECT_EQ(NewIndices(), std::vector<int>({109, 96, 97})); // challenge survivor, Border, Guide
}

TEST_F(TrophyFixture, AConditionThatNoLongerHoldsRevokesSilently)
{
    // Trophies granted without their conditions are taken back by a mode -1 check, and revoking
    // adds nothing to the new list.
    mProfile->GrantTrophy(5);
    mProfile->GrantTrophy(120);
    mTrophies.CheckTrophies(mProfile.Get(), -1, false);
    EXPECT_FALSE(mProfile->HasTrophy(5));
    EXPECT_FALSE(mProfile->HasTrophy(120));
    EXPECT_TRUE(NewIndices().empty());
    EXPECT_FALSE(mTrophies.mChampionPageVisible);
    EXPECT_EQ(mTrophies.CountEarned(), 0);
    // The developer's list: fixed trophies, nothing evaluated.
    mTrophies.CheckTrophies(mProfile.Get(), 1, true);
    EXPECT_EQ(NewIndices(), std::vector<int>({120, 117, 6, 7, 8, 9, 10}));
    EXPECT_FALSE(mProfile->HasTrophy(120));
    // A null profile leaves the earlier list of seven as it was.
    mTrophies.CheckTrophies(nullptr, 1, false); // nothing happens
    EXPECT_EQ(NewIndices().size(), 7u);
}

// Statistics need three things at once: a leaderboard in the services, mBoardExists returning
// true, and a profile with mChecksummed set. Without any one of them nothing is sent.
TEST_F(TrophyFixture, StatisticsGoOnlyForCheckedProfilesOnABoard)
{
    RecordingLeaderboard leaderboard;
    GetProgressServices().mLeaderboard = &leaderboard;
    mTrophies.mBoardExists = [] { return true; };
    mProfile->UnlockAllLevels();
    for (int i = 0; i < 12; ++i)
        mProfile->RecordMissionResult(mLevels.GetMission(i), 200 + i, 10, false);
    mProfile->mChecksummed = false;
    mTrophies.CheckTrophies(mProfile.Get(), -1, false);
    EXPECT_TRUE(leaderboard.mValues.empty());
    mProfile->mChecksummed = true;
    mTrophies.CheckTrophies(mProfile.Get(), -1, false);
    EXPECT_EQ(leaderboard.mValues.size(), 14u);
    // AdvShots comes out as 0, not negative.
    EXPECT_EQ(leaderboard.mValues["AdvShots"], 0); // 2466 shots: never below 0
    EXPECT_EQ(leaderboard.mValues["LevShots"], 2000);
    EXPECT_EQ(leaderboard.mValues["AdvScore"], 120);
    mTrophies.mBoardExists = nullptr;
    leaderboard.mValues.clear();
    mTrophies.CheckTrophies(mProfile.Get(), -1, false);
    EXPECT_TRUE(leaderboard.mValues.empty());
}

// Each case starts from a new profile and is checked in mode -1, so conditions of every mode are
// evaluated. For example, 500 orb pops earn trophy 0 but not 1, and 10 bonus balls earn 8 but not
// 9.
TEST_F(TrophyFixture, EveryConditionKind)
{
    struct Case
    {
        const char* name;
        std::function<void(TrophyFixture&)> setUp;
        std::vector<int> earned;    // among them the one at the threshold
        std::vector<int> notEarned; // the next threshold
    };
    const Case cases[] = {
        {"1 orb pops", [](TrophyFixture& f) { for (int i = 0; i < 500; ++i) f.mProfile->AddOrbPop(); }, {0}, {1}},
        {"2 bonus balls", [](TrophyFixture& f) { for (int i = 0; i < 10; ++i) f.mProfile->AddBonusBall(); }, {8}, {9}},
        {"3 all-silver ranks", [](TrophyFixture& f) { f.PlayMissions(44, MissionInfo::kSilverTarget); }, {32, 35, 57}, {36, 58, 61}},
        {"4 all-gold ranks", [](TrophyFixture& f) { f.GoldMissions(44); }, {39, 57, 61}, {40, 62}},
        {"5 and 6 levels", [](TrophyFixture& f) { f.PlayLevels(34, 1, 10); }, {80, 84}, {81, 85}},
        {"7 level score", [](TrophyFixture& f) { f.mProfile->RecordLevelResult("l0_0", 1, 5000000, false); }, {88}, {89}},
        {"8 level shots", [](TrophyFixture& f) { f.mProfile->UnlockAllLevels(); f.PlayLevels(kMissions, 10, 1); }, {92}, {93}},
        {"8 needs every level", [](TrophyFixture& f) { f.mProfile->UnlockAllLevels(); f.PlayLevels(kMissions - 1, 1, 1); }, {}, {92}},
        {"9 adventure score", [](TrophyFixture& f) { f.mProfile->RecordMissionResult(f.mLevels.GetMission(0), 1, 250000, false); }, {64}, {65}},
        {"10 adventure shots", [](TrophyFixture& f) { f.PlayMissions(kMissions, 30); f.mProfile->UnlockAllLevels(); }, {72, 75}, {76}},
        {"10 needs every level reached", [](TrophyFixture& f) { f.PlayMissions(kMissions, 1); }, {}, {72}},
        {"14 gold challenge levels", [](TrophyFixture& f) { for (int i = 0; i < 25; ++i) f.mProfile->RecordChallengeLevel(f.mLevels.GetMission(0), 1, 1, false); }, {107}, {108}},
        {"15 best challenge level", [](TrophyFixture& f) { f.mProfile->AddChallengeScore(10, 6, false); }, {109}, {110}},
        {"16 perfect levels", [](TrophyFixture& f) { f.mProfile->RecordLevelResult("l3_1", 2, 5, true); }, {16}, {17}},
        {"17 perfect missions", [](TrophyFixture& f) { f.mProfile->SetLevelsReached(3); f.mProfile->RecordMissionResult(f.mLevels.GetMission(2), 2, 5, true); }, {24}, {25}},
        {"18 best challenge score", [](TrophyFixture& f) { f.mProfile->AddChallengeScore(100000, 1, false); }, {112}, {113}},
    };
    // The case names starting with "8 needs" and "10 needs" show that shot-total trophies need
    // every level played or every level reached. One mission short, or levels never unlocked,
    // earns nothing.
    for (const Case& c : cases)
    {
        mProfile = new BulwarkProfile();
        c.setUp(*this);
        mTrophies.CheckTrophies(mProfile.Get(), -1, false);
        for (int index : c.earned)
            EXPECT_TRUE(mProfile->HasTrophy(index)) << c.name << ": " << index;
        for (int index : c.notEarned)
            EXPECT_FALSE(mProfile->HasTrophy(index)) << c.name << ": " << index;
    }
}

// Every fake entry has a threshold of 0, and the adventure has 137 one-level missions. Zero shots
// on each mission and level, plus one challenge score, meet every condition: 120 counted trophies,
// the champion (120), and its page shown.
TEST_F(TrophyFixture, EveryOtherTrophyMakesTheChampion)
{
    // Thresholds of 0 and a full adventure of one-level missions, every one
    // played for gold in 0 shots.
    GetStringTable().Clear();
    LoadStringTable(mDir.Write("zero.xml", FakeTable({})));
    ASSERT_TRUE(mTrophies.Init()) << mTrophies.mErrorText;
    std::string text;
    for (int i = 0; i < 137; ++i)
        text += "<Par path=\"a" + std::to_string(i) + "\" par=\"2\"/>\n";
    text += "<Adventure>\n";
    for (int i = 0; i < 137; ++i)
        text += "<Mission id=\"a" + std::to_string(i) + "\"><Level path=\"a" + std::to_string(i) + "\"/></Mission>\n";
    LevelParser adventure;
    ASSERT_TRUE(adventure.Parse(mDir.Write("adventure.xml", text + "</Adventure>\n"), false))
        << adventure.GetErrorText().ToUTF8();
    GetProgressServices().mLevels = &adventure;
    mProfile->UnlockAllLevels();
    // Records both the mission result and its single level's result, so mission-based and
    // level-based conditions both hold.
    for (int i = 0; i < adventure.GetMissionCount(); ++i)
    {
        MissionInfo* mission = adventure.GetMission(i);
        mProfile->RecordMissionResult(mission, 0, 0, false);
        mProfile->RecordLevelResult(mission->GetLevel(0)->GetFilePath(), 0, 0, false);
    }
    mProfile->AddChallengeScore(0, 1, false);
    mTrophies.CheckTrophies(mProfile.Get(), -1, false);
    EXPECT_EQ(mTrophies.CountEarned(), 120);
    EXPECT_TRUE(mProfile->HasTrophy(120));
    EXPECT_TRUE(mTrophies.mChampionPageVisible);
    EXPECT_EQ(mTrophies.mRankMedalState[12], 0);
    // Without the others: no champion, and the bit goes again.
    RefPtr<BulwarkProfile> fresh = new BulwarkProfile();
    // A profile holding only trophy 120 loses it and hides the champion page.
    fresh->GrantTrophy(120);
    mTrophies.CheckTrophies(fresh.Get(), -1, false);
    EXPECT_FALSE(fresh->HasTrophy(120));
    EXPECT_FALSE(mTrophies.mChampionPageVisible);
}

// OrderNewTrophies filters and reorders the list in place; kept gives the surviving positions in
// their final order. Count and shot-limit trophies of one kind keep only the highest sort key:
// -1800 beats -2000. A gold rank hides a silver rank with an equal key but not one with another
// key. Both power-ups stay, 32 before 8. A gold level or rank trophy covers a silver one with the
// same key, but a higher silver key survives behind it.
TEST(TrophyMgr, OrderNewTrophies)
{
    struct T
    {
        int kind, sortKey, count;
    };
    struct Case
    {
        const char* name;
        std::vector<T> earned;
        std::vector<int> kept; // positions in earned
    };
    const Case cases[] = {
        {"two orb counts", {{1, 500, 500}, {1, 2000, 2000}}, {1}},
        {"rank gold hides silver", {{11, 0, 0}, {12, 0, 0}}, {1}},
        {"silver of another rank after gold", {{12, 2, 0}, {11, 5, 0}, {11, 2, 0}}, {0}},
        {"every power-up", {{13, 8, 10}, {13, 32, 10}}, {1, 0}},
        {"gold levels cover silver", {{5, 100, 100}, {6, 100, 100}, {5, 300, 300}}, {1, 2}},
        {"gold ranks cover silver", {{3, 4, 4}, {4, 4, 4}}, {1}},
        {"more silver ranks than gold", {{3, 8, 8}, {4, 4, 4}}, {1, 0}},
        {"lowest shot limit", {{10, -2000, 2000}, {10, -1800, 1800}}, {1}},
        {"mixed", {{1, 500, 500}, {13, 8, 10}, {12, 2, 0}, {11, 2, 0}}, {1, 2, 0}},
    };
    for (const Case& c : cases)
    {
        std::vector<RefPtr<TrophyInfo>> list;
        for (size_t i = 0; i < c.earned.size(); ++i)
        {
            RefPtr<TrophyInfo> t = new TrophyInfo();
            t->mIndex = static_cast<int>(i);
            t->mKind = c.earned[i].kind;
            t->mSortKey = c.earned[i].sortKey;
            t->mCount = c.earned[i].count;
            list.push_back(t);
        }
        TrophyMgr::OrderNewTrophies(list);
        std::vector<int> kept;
        for (const RefPtr<TrophyInfo>& t : list)
            kept.push_back(t->mIndex);
        EXPECT_EQ(kept, c.kept) << c.name;
    }
}
