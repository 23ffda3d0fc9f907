// The level-up award without a window: its timeline per medal and mode run
// on a counted clock (one Update per 10 ms step), the medal path files
// written by the tests, the title fitting and the layers per mode, and the
// player names inserted into the texts as they stand.
#include "FileTestFolder.h"
#include "ParticleSystem.h"
#include "StringTableScope.h"
#include "common/ResourceIds.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/FixedFont.h"
#include "effects/LevelUpParticle.h"
#include "effects/LevelUpRules.h"
#include "math/PointPath.h"
#include "math/Spline2.h"
#include "progress/TrophyMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// The sounds the award plays, bound to distinct ids for the test.
class SoundIds
{
public:
    SoundIds()
    {
        int32_t* ids[] = {&SOUND_MEDALGOLD, &SOUND_MEDALSILVER, &SOUND_PASSROUND, &SOUND_TROPHY, &SOUND_WHOOSH2};
        for (int i = 0; i < 5; ++i)
        {
            mSaved[i] = *ids[i];
            *ids[i] = 901 + i;
        }
    }
    ~SoundIds()
    {
        int32_t* ids[] = {&SOUND_MEDALGOLD, &SOUND_MEDALSILVER, &SOUND_PASSROUND, &SOUND_TROPHY, &SOUND_WHOOSH2};
        for (int i = 0; i < 5; ++i)
            *ids[i] = mSaved[i];
    }

private:
    int32_t mSaved[5] = {};
};

// An award on a counted clock: each Tick is one update of the system that
// holds it; the services record what the award asks for and at which age.
struct AwardRun
{
    std::vector<std::pair<int, int>> mSounds; // (age, sound)
    std::vector<int> mTrophyAges;
    std::vector<std::pair<int, int>> mHints;  // (age, text id)
    std::vector<LarkString> mHintArgs;
    bool mHintTargets = false;
    int mFlagSets = 0;
    bool mWaiting = false;
    bool mAccelerated = true;
    bool mTotalShown = false;
    std::vector<std::pair<int, bool>> mTotalCalls; // (age, shown)
    RefPtr<ParticleSystem> mSystem;
    RefPtr<LevelUpParticle> mAward;

    explicit AwardRun(const LevelUpFacts& facts)
    {
        LevelUpParticle::Services s;
        s.mAccelerated = [this] { return mAccelerated; };
        s.mWaiting = [this] { return mWaiting; };
        s.mPlaySound = [this](int sound) { mSounds.emplace_back(mAward->mAge, sound); };
        s.mShowTrophyDialog = [this] { mTrophyAges.push_back(mAward->mAge); };
        s.mShowHint = [this](int text, const std::vector<LarkString>& args, bool targets) {
            mHints.emplace_back(mAward->mAge, text);
            mHintArgs = args;
            mHintTargets = targets;
        };
        s.mSetHintFlag = [this] { ++mFlagSets; };
        s.mShowTotalScore = [this](bool show) {
            mTotalShown = mTotalShown || show;
            mTotalCalls.emplace_back(mAward ? mAward->mAge : -1, show);
        };
        mSystem = new ParticleSystem();
        mAward = new LevelUpParticle(facts, s);
        mSystem->AddParticle(mAward.Get());
    }
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            mSystem->Update();
    }
    void TickTo(int age)
    {
        while (mAward->mAge < age)
            Tick();
    }
};

LevelUpFacts Facts(int rank, bool missionGame)
{
    LevelUpFacts f;
    f.mMedalRank = rank;
    f.mMissionGame = missionGame;
    f.mMission = missionGame;
    f.mRelax = !missionGame;
    f.mShots = 4;
    return f;
}

// A won challenge level whose own score is the given one.
LevelUpFacts ChallengeFacts(int rank, int score)
{
    LevelUpFacts f = Facts(rank, true);
    f.mMission = false;
    f.mChallenge = true;
    f.mChallengeScore = score;
    return f;
}

}

// b (flight) 70 gold, 60 silver, 20 below; c (title) 80 for a mission game,
// else 60; the rest follows from them.
TEST(LevelUpTimeline, StartAgesPerMedalAndMode)
{
    struct Case
    {
        int rank;
        bool mission, trophy, hint;
        int title, targets, medal, flight, splat, text, score, buttons, records, trophyAge, hintAge;
    };
    const Case cases[] = {
        {0, true, false, false, 80, 90, 110, 70, 160, 170, 180, 190, 210, 0, 0},
        {1, true, false, false, 80, 90, 110, 60, 150, 160, 170, 180, 200, 0, 0},
        {2, true, false, false, 80, 90, 110, 20, 110, 120, 130, 140, 160, 0, 0},
        {5, true, false, false, 80, 90, 110, 20, 110, 120, 130, 140, 160, 0, 0},
        {0, false, false, false, 60, 70, 90, 70, 140, 150, 160, 170, 190, 0, 0},
        {1, false, false, false, 60, 70, 90, 60, 130, 140, 150, 160, 180, 0, 0},
        {2, false, false, false, 60, 70, 90, 20, 90, 100, 110, 120, 140, 0, 0},
        // A trophy dialog holds the buttons back 30 more, the hint another 30.
        {0, true, true, false, 80, 90, 110, 70, 160, 170, 180, 220, 210, 210, 0},
        {0, true, false, true, 80, 90, 110, 70, 160, 170, 180, 220, 210, 0, 210},
        {1, true, true, true, 80, 90, 110, 60, 150, 160, 170, 240, 200, 200, 230},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("rank " + std::to_string(c.rank) + (c.mission ? " mission" : " other") +
                     (c.trophy ? " trophy" : "") + (c.hint ? " hint" : ""));
        const LevelUpTimeline t = LevelUpTimeline::Compute(c.rank, c.mission, c.trophy, c.hint);
        EXPECT_EQ(t.mTitleStart, c.title);
        EXPECT_EQ(t.mTargetsStart, c.targets);
        EXPECT_EQ(t.mMedalStart, c.medal);
        EXPECT_EQ(t.mFlightLength, c.flight);
        EXPECT_EQ(t.mSplatStart, c.splat);
        EXPECT_EQ(t.mMedalTextStart, c.text);
        EXPECT_EQ(t.mChallengeScoreStart, c.score);
        EXPECT_EQ(t.mButtonsStart, c.buttons);
        EXPECT_EQ(t.mRecordsStart, c.records);
        EXPECT_EQ(t.mTrophyAge, c.trophyAge);
        EXPECT_EQ(t.mHintAge, c.hintAge);
    }
}

// Each medal in a mission, in relax and in a duel: the medal sound exactly
// at the medal start, the flight's length and shape, the sparkles of each
// update of the flight, and where it lands (a duel's lower, under its
// tally).
TEST(LevelUpParticle, MedalFlightSoundAndSparklesPerMedalAndMode)
{
    SoundIds sounds;
    enum Mode
    {
        kMission,
        kRelax,
        kDuel
    };
    struct Case
    {
        int rank;
        Mode mode;
        bool accelerated;
        int sound;
        std::vector<int> sparkles; // per update of the flight, the first ones
        int perUpdateAfter;        // from the sixth update on
    };
    const Case cases[] = {
        {0, kMission, true, SOUND_MEDALGOLD, {15, 15, 15, 15, 15, 15}, 15},
        {0, kRelax, true, SOUND_MEDALGOLD, {15, 15, 15, 15, 15, 15}, 15},
        {0, kMission, false, SOUND_MEDALGOLD, {10, 8, 7, 5, 4, 3}, 3},
        {1, kMission, true, SOUND_MEDALSILVER, {10, 9, 8, 7, 6, 5}, 5},
        {1, kRelax, false, SOUND_MEDALSILVER, {10, 8, 7, 5, 4, 3}, 3},
        {2, kMission, true, SOUND_PASSROUND, {0, 0, 0, 0, 0, 0}, 0},
        {3, kRelax, true, SOUND_PASSROUND, {0, 0, 0, 0, 0, 0}, 0},
        {2, kDuel, true, SOUND_PASSROUND, {0, 0, 0, 0, 0, 0}, 0},
        {0, kDuel, true, SOUND_MEDALGOLD, {15, 15, 15, 15, 15, 15}, 15},
    };
    const char* const names[] = {" mission", " relax", " duel"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("rank " + std::to_string(c.rank) + names[c.mode] + (c.accelerated ? "" : " software"));
        LevelUpFacts facts = Facts(c.rank, c.mode == kMission);
        if (c.mode == kDuel)
        {
            facts.mRelax = false;
            facts.mDuel = true;
            facts.mDuelWinner = 1;
        }
        AwardRun run(facts);
        run.mAccelerated = c.accelerated;
        run.mAward->Relayout(); // the sparkle style follows the drawing mode
        const LevelUpTimeline& t = run.mAward->GetTimeline();
        ASSERT_EQ(t.mMedalStart, c.mode == kMission ? 110 : 90);
        run.TickTo(t.mMedalStart - 1);
        EXPECT_LT(run.mAward->GetMedalProgress(), 0.0f);
        EXPECT_TRUE(run.mSounds.empty());
        std::vector<int> shed;
        for (int i = 0; i < 6; ++i)
        {
            run.Tick();
            shed.push_back(run.mAward->GetLastSparkleCount());
        }
        EXPECT_EQ(shed, c.sparkles);
        ASSERT_EQ(run.mSounds.size(), 1u);
        EXPECT_EQ(run.mSounds[0], std::make_pair(t.mMedalStart, c.sound));
        run.TickTo(t.mMedalStart + t.mFlightLength - 1);
        EXPECT_EQ(run.mAward->GetLastSparkleCount(), c.perUpdateAfter);
        EXPECT_LT(run.mAward->GetMedalProgress(), 1.0f);
        run.Tick();
        EXPECT_FLOAT_EQ(run.mAward->GetMedalProgress(), 1.0f);
        EXPECT_EQ(run.mAward->GetLastSparkleCount(), 0);
        EXPECT_FLOAT_EQ(run.mAward->GetMedalX(), 512.0f);
        EXPECT_FLOAT_EQ(run.mAward->GetMedalY(), c.mode == kDuel ? 410.0f : 365.0f);
        EXPECT_FLOAT_EQ(run.mAward->GetMedalScale(), 1.0f);
    }
}

// Bronze flies linearly; gold and silver ease out.
TEST(LevelUpParticle, BronzeFliesLinearlyTheBetterMedalsEaseOut)
{
    const LevelUpTimeline bronze = LevelUpTimeline::Compute(2, false, false, false);
    EXPECT_EQ(bronze.mFlightLength, 20);
    EXPECT_FLOAT_EQ(MedalFlightProgress(bronze.mMedalStart + 5, bronze, 2), 0.25f);
    EXPECT_FLOAT_EQ(MedalFlightProgress(bronze.mMedalStart + 10, bronze, 2), 0.5f);
    const LevelUpTimeline gold = LevelUpTimeline::Compute(0, false, false, false);
    const float half = MedalFlightProgress(gold.mMedalStart + 35, gold, 0);
    EXPECT_NEAR(half, 1.0f - std::pow(0.5f, 1.7f), 1e-5f);
    EXPECT_GT(half, 0.5f);
}

// While dialog 41 or 42 is on top nothing moves: no age, no flight, no
// sparkles, no sounds; it goes on where it stood.
TEST(LevelUpParticle, StandsStillWhileAHintIsOnTop)
{
    SoundIds sounds;
    AwardRun run(Facts(0, true));
    const LevelUpTimeline& t = run.mAward->GetTimeline();
    run.TickTo(t.mMedalStart + 3);
    const float progress = run.mAward->GetMedalProgress();
    const size_t soundCount = run.mSounds.size();
    const int before = run.mSystem->GetCount();
    run.mWaiting = true;
    run.Tick(50);
    EXPECT_EQ(run.mAward->mAge, t.mMedalStart + 3);
    EXPECT_FLOAT_EQ(run.mAward->GetMedalProgress(), progress);
    EXPECT_EQ(run.mSounds.size(), soundCount);
    EXPECT_LE(run.mSystem->GetCount(), before); // sparkles only age away
    run.mWaiting = false;
    run.Tick();
    EXPECT_EQ(run.mAward->mAge, t.mMedalStart + 4);
}

// The medal particle comes on the first update, right after the award, and
// the sparkles lie between the two.
TEST(LevelUpParticle, MedalLiesOverTheSparklesItSheds)
{
    AwardRun run(Facts(0, false));
    run.Tick();
    ASSERT_EQ(run.mSystem->GetCount(), 2);
    EXPECT_EQ(run.mSystem->GetParticle(0), run.mAward.Get());
    run.TickTo(run.mAward->GetTimeline().mMedalStart);
    const int count = run.mSystem->GetCount();
    ASSERT_GT(count, 2);
    EXPECT_EQ(run.mSystem->GetParticle(0), run.mAward.Get());
    EXPECT_EQ(dynamic_cast<LevelUpParticle*>(run.mSystem->GetParticle(count - 1)), nullptr);
    EXPECT_EQ(run.mSystem->GetParticle(count - 1)->mId, 0);
}

// Hint 1 (1029 with the medal targets) then hint 2 by shots and medal; the
// flag is set when hint 2 closes and nothing follows it.
TEST(LevelUpParticle, SecondHintFollowsTheFirstAndNothingFollowsTheSecond)
{
    LevelUpFacts facts = Facts(1, true);
    facts.mHintDue = true;
    facts.mShots = 7;
    AwardRun run(facts);
    const int hintAge = run.mAward->GetTimeline().mHintAge;
    run.TickTo(hintAge + 5);
    ASSERT_EQ(run.mHints.size(), 1u);
    EXPECT_EQ(run.mHints[0], std::make_pair(hintAge, 1029));
    EXPECT_TRUE(run.mHintTargets);
    run.mAward->DialogButtonDepress(42, 1000);
    ASSERT_EQ(run.mHints.size(), 2u);
    EXPECT_EQ(run.mHints[1].second, 1033);
    ASSERT_EQ(run.mHintArgs.size(), 1u);
    EXPECT_EQ(run.mHintArgs[0], LarkString("7"));
    EXPECT_EQ(run.mFlagSets, 0);
    run.mAward->DialogButtonDepress(42, 1000);
    EXPECT_EQ(run.mHints.size(), 2u);
    EXPECT_EQ(run.mFlagSets, 1);
    run.Tick(400);
    EXPECT_EQ(run.mHints.size(), 2u);
}

TEST(LevelUpParticle, SecondHintTextByShotsResultAndMedal)
{
    struct Case
    {
        int shots;
        bool perfect;
        int rank;
        int text;
    };
    const Case cases[] = {{0, false, 2, 1030}, {5, true, 0, 1030}, {1, false, 0, 1031}, {3, false, 0, 1032},
                          {3, false, -1, 1032}, {6, false, 1, 1033}, {9, false, 2, 1034}, {9, false, 4, 1034}};
    for (const Case& c : cases)
        EXPECT_EQ(GetSecondHintText(c.shots, c.perfect, c.rank), c.text)
            << c.shots << " shots, rank " << c.rank << (c.perfect ? " perfect" : "");
}

// The trophy dialog opens once at its age with the trophy sound; a duel on
// one machine never shows it, a network duel does.
TEST(LevelUpParticle, TrophyDialogOnceAndNeverForALocalDuel)
{
    SoundIds sounds;
    EXPECT_TRUE(IsTrophyDialogDue(true, false, false));
    EXPECT_TRUE(IsTrophyDialogDue(true, true, true));
    EXPECT_FALSE(IsTrophyDialogDue(true, true, false));
    EXPECT_FALSE(IsTrophyDialogDue(false, true, true));

    LevelUpFacts facts = Facts(2, false);
    facts.mDuel = true;
    facts.mNetDuel = true;
    facts.mTrophiesDue = IsTrophyDialogDue(true, facts.mDuel, facts.mNetDuel);
    AwardRun run(facts);
    const int age = run.mAward->GetTimeline().mTrophyAge;
    EXPECT_EQ(age, 20 + 60 + 60);
    run.Tick(400);
    EXPECT_EQ(run.mTrophyAges, std::vector<int>{age});
    EXPECT_NE(std::find(run.mSounds.begin(), run.mSounds.end(), std::make_pair(age, int(SOUND_TROPHY))),
              run.mSounds.end());

    facts.mNetDuel = false;
    facts.mTrophiesDue = IsTrophyDialogDue(true, facts.mDuel, facts.mNetDuel);
    AwardRun local(facts);
    local.Tick(400);
    EXPECT_TRUE(local.mTrophyAges.empty());
}

// A challenge score of 0 never flies: no whoosh, no total shown, nothing
// drawn; a score above 0 whooshes at its start and shows the total after.
TEST(LevelUpParticle, ChallengeScoreOfZeroNeverFlies)
{
    SoundIds sounds;
    for (int score : {0, 250})
    {
        SCOPED_TRACE(score);
        AwardRun run(ChallengeFacts(1, score));
        const int start = run.mAward->GetTimeline().mChallengeScoreStart;
        run.TickTo(start + 20);
        const bool whooshed = std::find(run.mSounds.begin(), run.mSounds.end(),
                                        std::make_pair(start, int(SOUND_WHOOSH2))) != run.mSounds.end();
        EXPECT_EQ(whooshed, score > 0);
        EXPECT_EQ(run.mTotalShown, score > 0);
        if (score == 0)
        {
            Graphics g;
            EXPECT_FALSE(run.mAward->DrawChallengeScore(&g));
        }
    }
}

// At its start the award measures what it covers once everything has come
// in (the medal landed at full size at its end point, the challenge score
// flown in) without moving its own clock or medal, and the display hears
// at once whether the total score is shown.
TEST(LevelUpParticle, MeasuresItsEndBoundsAtTheStartAndTellsTheDisplayWhichScore)
{
    MemoryImage giant;
    giant.Create(140, 140);
    FixedFont scoreFont;
    Image* const savedGiant = IMAGE_MEDAL_GOLD_GIANT;
    Font* const savedFont = FONT_ACME_LARGE_OUTLINE;
    IMAGE_MEDAL_GOLD_GIANT = &giant;
    FONT_ACME_LARGE_OUTLINE = &scoreFont;
    for (int score : {0, 250})
    {
        SCOPED_TRACE(score);
        AwardRun run(ChallengeFacts(0, score));
        const Rect medal(512 - 70, 365 - 70, 140, 140);
        const Rect& bounds = run.mAward->GetBounds();
        EXPECT_EQ(Rect::Intersection(bounds, medal), medal)
            << bounds.mX << "," << bounds.mY << " " << bounds.mWidth << "x" << bounds.mHeight;
        EXPECT_EQ(run.mAward->mAge, 0);
        EXPECT_LT(run.mAward->GetMedalProgress(), 0.0f) << "the medal has not started its flight";
        EXPECT_FALSE(run.mTotalCalls.empty());
        if (!run.mTotalCalls.empty())
        {
            EXPECT_EQ(run.mTotalCalls.front(), std::make_pair(-1, score > 0)) << "told while the award is made";
        }
    }
    IMAGE_MEDAL_GOLD_GIANT = savedGiant;
    FONT_ACME_LARGE_OUTLINE = savedFont;
}

// The path files: N points (a tag "TCEV" after N above 50), then a count of
// marks and the marks. A file that is what the format says loads, moved down
// by 20 (65 in a duel); anything else gives the spline to the end point.
TEST(LevelUpMedalPath, PathFilesAndTheirFallback)
{
    FileTestFolder dir;
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto f32 = [](float v) {
        char b[4];
        std::memcpy(b, &v, 4);
        return std::string(b, 4);
    };
    auto points = [&](uint32_t n, bool tag, uint32_t written) {
        std::string s = u32(n);
        if (tag)
            s += "TCEV";
        for (uint32_t i = 0; i < written; ++i)
            s += f32(100.0f + i) + f32(200.0f + i);
        return s;
    };
    const std::string marks0 = u32(1) + u32(0);
    struct Case
    {
        const char* name;
        std::string bytes; // empty: no file
        bool loads;
        int count;
    };
    const Case cases[] = {
        {"three points", points(3, false, 3) + marks0, true, 3},
        {"fifty points untagged", points(50, false, 50) + marks0, true, 50},
        {"fifty-one tagged", points(51, true, 51) + marks0, true, 51},
        {"fifty-one without the tag", points(51, false, 51) + marks0, false, 0},
        {"cut inside the points", points(10, false, 5), false, 0},
        {"cut before the marks", points(4, false, 4), false, 0},
        {"a count far beyond the file", points(0x7FFFFFFF, true, 2) + marks0, false, 0},
        {"a mark past the points", points(3, false, 3) + u32(1) + u32(9), false, 0},
        {"no file", "", false, 0},
    };
    for (bool duel : {false, true})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (duel ? " (duel)" : ""));
            const std::string folder = dir / (std::string(c.name) + (duel ? "-duel" : ""));
            if (!c.bytes.empty())
                dir.Write(std::string(c.name) + (duel ? "-duel" : "") + "/images/levelup/path_gold.dat", c.bytes);
            auto path = LoadMedalPath(0, duel, [&](const std::string& name) { return folder + "/" + name; });
            ASSERT_NE(path, nullptr);
            const float endY = duel ? 410.0f : 365.0f;
            if (c.loads)
            {
                auto* loaded = dynamic_cast<PointPath*>(path.get());
                ASSERT_NE(loaded, nullptr);
                EXPECT_EQ(loaded->GetPointCount(), c.count);
                EXPECT_FLOAT_EQ(path->GetPoint(0.0f).first, 100.0f);
                EXPECT_FLOAT_EQ(path->GetPoint(0.0f).second, 200.0f + endY - 345.0f);
            }
            else
            {
                ASSERT_NE(dynamic_cast<Spline2*>(path.get()), nullptr);
                EXPECT_NEAR(path->GetPoint(0.0f).first, 435.0f, 1e-3f);
                EXPECT_NEAR(path->GetPoint(0.0f).second, 145.0f, 1e-3f);
                EXPECT_NEAR(path->GetPoint(1.0f).first, 512.0f, 1e-3f);
                EXPECT_NEAR(path->GetPoint(1.0f).second, endY, 1e-3f);
            }
        }
    }
}

// The data set's three curves load as point paths ending on the medal place.
TEST(LevelUpMedalPath, TheDataSetCurvesLoad)
{
    for (int rank = 0; rank < 3; ++rank)
    {
        auto path = LoadMedalPath(rank, false, [](const std::string& name) {
            return std::string(GLIMMER_SOURCE_DATA_DIR) + "/" + name;
        });
        auto* points = dynamic_cast<PointPath*>(path.get());
        ASSERT_NE(points, nullptr) << MedalPathFileName(rank);
        EXPECT_GT(points->GetPointCount(), 50);
        EXPECT_FLOAT_EQ(path->GetPoint(1.0f).first, 512.0f);
        EXPECT_FLOAT_EQ(path->GetPoint(1.0f).second, 365.0f);
    }
}

TEST(LevelUpMedalPath, SplineStartsByMedal)
{
    const float starts[] = {435.0f, 512.0f, 580.0f, 580.0f};
    for (int rank = 0; rank < 4; ++rank)
    {
        auto path = LoadMedalPath(rank, false, [](const std::string&) { return std::string("/nonexistent/x.dat"); });
        EXPECT_NEAR(path->GetPoint(0.0f).first, starts[rank], 1e-3f) << rank;
    }
}

// Sizes 40, 36 and 32 in turn; the first that leaves 10 pixels to each box
// wins; none: 32, shrunk.
TEST(LevelUpTitle, FitsAt40Then36Then32ElseShrinks)
{
    struct Case
    {
        const char* name;
        std::map<int, int> widths; // per size
        int leftRight, rightLeft;
        int size;
        bool shrunk;
    };
    const Case cases[] = {
        {"room at 40", {{40, 400}, {36, 360}, {32, 320}}, 200, 824, 40, false},
        {"exactly 10 pixels at 40", {{40, 400}, {36, 360}, {32, 320}}, 302, 722, 40, false},
        {"one pixel short at 40", {{40, 400}, {36, 360}, {32, 320}}, 303, 722, 36, false},
        {"only 32", {{40, 600}, {36, 540}, {32, 440}}, 280, 744, 32, false},
        {"none", {{40, 900}, {36, 800}, {32, 700}}, 300, 724, 32, true},
    };
    for (const Case& c : cases)
    {
        const TitleFit fit = FitLevelUpTitle([&](int size) {
            TitleFitProbe p;
            p.mTitleWidth = c.widths.at(size);
            p.mLeftBoxRight = c.leftRight;
            p.mRightBoxLeft = c.rightLeft;
            return p;
        });
        EXPECT_EQ(fit.mSize, c.size) << c.name;
        EXPECT_EQ(fit.mShrunk, c.shrunk) << c.name;
    }
}

// Which layers each game shows.
TEST(LevelUpPanels, LayersPerMode)
{
    struct Case
    {
        const char* name;
        LevelUpLayerQuery q;
        int on, off;
    };
    auto q = [](bool mission, bool duel, bool net, bool connected, bool record, bool stats, bool measuring) {
        LevelUpLayerQuery r;
        r.mMissionGame = mission;
        r.mDuel = duel;
        r.mNetDuel = net;
        r.mNetConnected = connected;
        r.mHasCurrentRecord = record;
        r.mStatisticsShown = stats;
        r.mMeasuring = measuring;
        return r;
    };
    const Case cases[] = {
        {"mission", q(true, false, false, false, true, true, false),
         kLayerSplat | kLayerTitle | kLayerTargets | kLayerMedalLabel | kLayerRecords | kLayerStatistics,
         kLayerDim | kLayerDuelTally | kLayerNetStatus},
        {"relax without a record", q(false, false, false, false, false, true, false),
         kLayerDim | kLayerSplat | kLayerTitle | kLayerTargets | kLayerStatistics, kLayerRecords | kLayerDuelTally},
        {"local duel", q(false, true, false, false, false, false, false),
         kLayerDim | kLayerTitle | kLayerMedalLabel | kLayerDuelTally, kLayerTargets | kLayerNetStatus | kLayerStatistics},
        {"network duel", q(false, true, true, true, false, false, false),
         kLayerDuelTally | kLayerNetStatus | kLayerMedalLabel, kLayerTargets},
        {"network duel, gone", q(false, true, true, false, false, false, false), kLayerDuelTally, kLayerNetStatus},
        {"network duel, measuring", q(false, true, true, true, false, false, true), kLayerDuelTally | kLayerTitle,
         kLayerNetStatus | kLayerDim | kLayerSplat},
        {"relax, measuring", q(false, false, false, false, true, true, true), kLayerRecords | kLayerTitle,
         kLayerStatistics | kLayerDim | kLayerSplat},
    };
    for (const Case& c : cases)
    {
        const int layers = GetLevelUpLayers(c.q);
        EXPECT_EQ(layers & c.on, c.on) << c.name;
        EXPECT_EQ(layers & c.off, 0) << c.name;
    }
}

// Player names go into texts 102, 103 and 71-74 as they stand, in one pass:
// a name that looks like a placeholder or a format stays as it is.
TEST(LevelUpPanels, PlayerNamesAreInsertedAsTheyStand)
{
    StringTableScope table({{102, {"%s1 Wins!", ""}},
                            {103, {"%s1:", ""}},
                            {71, {"Waiting for %s1", ""}},
                            {72, {"%s1 watches", ""}},
                            {73, {"%s1 chooses", ""}},
                            {74, {"%s1 picks", ""}},
                            {101, {"Draw", ""}}},
                           120);
    const LarkString odd("%s2 %d %s1%%n");
    LevelUpFacts f;
    f.mDuel = true;
    f.mPlayerNames[0] = LarkString("Ann");
    f.mPlayerNames[1] = odd;
    f.mDuelWinner = 1;
    EXPECT_EQ(MakeLevelUpTitle(f).ToStdString(), odd.ToStdString() + " Wins!");
    EXPECT_EQ(MakeDuelTallyLabel(f, 1).ToStdString(), odd.ToStdString() + ":");
    f.mDuelWinner = -1;
    EXPECT_EQ(MakeLevelUpTitle(f).ToStdString(), "Draw");
    EXPECT_EQ(MakeNetStatusLine(1, odd, LarkString("Ann"), false).ToStdString(), "Waiting for " + odd.ToStdString());
    EXPECT_EQ(MakeNetStatusLine(3, odd, LarkString("Ann"), false).ToStdString(), odd.ToStdString() + " watches");
    EXPECT_EQ(MakeNetStatusLine(2, odd, LarkString("Ann"), false).ToStdString(), odd.ToStdString() + " chooses");
    EXPECT_EQ(MakeNetStatusLine(0, odd, LarkString("Ann"), false).ToStdString(), odd.ToStdString() + " picks");
    EXPECT_EQ(MakeNetStatusLine(0, odd, LarkString("Ann"), true).ToStdString(), "Ann picks");
}

// The statistics column: a mission's levels reached only while there is
// neither a silver nor a medal-less mission and not every level is
// reached; the total shots once every level is reached without a
// medal-less one. The level totals count silvers as medals less golds.
TEST(LevelUpPanels, StatisticsColumnLines)
{
    StringTableScope table({{395, {"reached %s1", ""}},
                            {396, {"gold %s1", ""}},
                            {397, {"silver %s1", ""}},
                            {398, {"none %s1", ""}},
                            {399, {"shots %s1", ""}}},
                           400);
    auto join = [](const std::vector<LarkString>& lines) {
        std::string out;
        for (const LarkString& line : lines)
            out += (out.empty() ? "" : "|") + line.ToStdString();
        return out;
    };
    struct Case
    {
        int golds, silvers, none, reached, shots;
        const char* lines;
    };
    const Case missions[] = {
        {5, 0, 0, 6, 40, "reached 6|gold 5"},
        {5, 1, 0, 7, 40, "gold 5|silver 1"},
        {5, 0, 2, 8, 40, "gold 5|none 2"},
        {137, 0, 0, 137, 900, "gold 137|shots 900"},
        {130, 7, 0, 137, 950, "gold 130|silver 7|shots 950"},
        {120, 7, 10, 137, 990, "gold 120|silver 7|none 10"},
    };
    for (const Case& c : missions)
    {
        TrophyMgr trophies(nullptr);
        trophies.mGoldMissions = c.golds;
        trophies.mSilverOnlyMissions = c.silvers;
        trophies.mMissionsWithoutMedal = c.none;
        trophies.mAdventureShots = c.shots;
        std::vector<LarkString> lines;
        MissionStatLines(trophies, c.reached, lines);
        EXPECT_EQ(join(lines), c.lines);
    }
    TrophyMgr levels(nullptr);
    levels.mGoldLevels = 4;
    levels.mSilverLevels = 6;
    levels.mLevelsPlayed = 9;
    std::vector<LarkString> lines;
    LevelStatLines(levels, lines);
    EXPECT_EQ(join(lines), "gold 4|silver 2|none 3");
    levels.mLevelsPlayed = 6;
    levels.mAllLevelsPlayed = true;
    levels.mLevelShots = 31;
    lines.clear();
    LevelStatLines(levels, lines);
    EXPECT_EQ(join(lines), "gold 4|silver 2|shots 31");
}
