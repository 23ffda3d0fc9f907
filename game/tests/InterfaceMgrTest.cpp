// The in-game display: the ball meter's layout, the medal bands and pace
// marks, the score and bonus meters, the given-back ball and the snapshot
// record.
#include "play/InterfaceMgr.h"
#include "DisplayBench.h"
#include "EffectsTestSupport.h"
#include "common/ResourceIds.h"
#include "core/OakException.h"
#include "effects/BonusBallTextParticle.h"
#include "graphics/Graphics.h"
#include "ParticleSystem.h"
#include "SimpleParticle.h"
#include "play/DuelState.h"
#include "scenery/BackgroundMgr.h"
#include "streams/DataSync.h"
#include "streams/DataWriter.h"
#include "tests/support/CallLogImage.h"
#include "tests/support/FixedFont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using namespace Lark;

namespace
{

// The meter's pictures at the sizes of the game's art: sockets 22 wide, a
// strip of five small slots 52 wide, balls of 18.
struct MeterArt
{
    BoundImage mSocket{IMAGE_INT_SOCKET_GOLD, 22, 22};
    BoundImage mStrip{IMAGE_INT_SLOT_GOLD, 52, 22};
    BoundImage mBall{IMAGE_INT_BALL, 18, 18};
    BoundImage mBronze{IMAGE_INT_BACKGROUND_BRONZE, 64, 30};
};

struct DisplayFixture
{
    // Members are built in the order they are declared, so the art exists before the bench and the
    // display are built on it.
    MeterArt mArt;
    MissionBench mBench;
    InterfaceMgr* mDisplay;

    // The defaults give a gold target of 3, a silver target of 5 and 7 balls over three rounds of
    // 120; the display is handed to the logic through SetDisplay, and the fixture never deletes
    // it.
    explicit DisplayFixture(int mode = GameLogic::kModeMission) : mBench(mode)
    {
        mBench.mLogic->SetMission(3, 5, 7, {2, 2, 2});
        mBench.mLogic->BuildRounds({120, 120, 120});
        mDisplay = new InterfaceMgr(mBench.mLogic.Get());
        mBench.mLogic->SetDisplay(mDisplay);
    }
    // The tests change the mission through this before calling UpdateTargets again.
    ScriptedMission& Logic() { return *mBench.mLogic; }
};

}

// The slot count is the allowance but never below one, and the count of large slots is always a
// multiple of five; a count of large slots at or above the slot count means every slot is large.
TEST(InterfaceMgr, MeterLayoutByAllowance)
{
    struct Case
    {
        int balls;
        bool marks;
        int slots;
        bool allLarge;
    };
    const Case cases[] = {
        {0, true, 1, true}, // an allowance of 0 still shows one slot
        {1, true, 1, true},     {7, true, 7, true},
        {30, true, 30, true},                          // fits within 819 with every slot large
        {30, false, 30, true},  {45, true, 45, false}, // large slots dropped five at a time
        {60, false, 60, false},                        // every slot small, and it fits
        {55, true, 55, false},
    };
    for (const Case& c : cases)
    {
        DisplayFixture f;
        f.Logic().SetMission(3, 5, c.balls, {2, 2, 2});
        f.mDisplay->SetShowMarks(c.marks);
        f.mDisplay->UpdateTargets();
        const auto& slots = f.mDisplay->GetSlots();
        ASSERT_EQ(static_cast<int>(slots.size()), c.slots) << c.balls;
        const int big = f.mDisplay->GetBigSlotCount();
        // The count of large slots can be negative, and % keeps the sign in C++ (-3 % 5 is -3), so
        // adding 5 and taking % 5 again brings it into 0 to 4 before the test for a multiple of
        // five.
        EXPECT_EQ(((big % 5) + 5) % 5, 0) << c.balls << " big " << big;
        EXPECT_EQ(big >= c.slots, c.allLarge) << c.balls << " big " << big;
        if (big > 0)
        {
            // Whenever any slot is large, the meter must end by x 819.
            EXPECT_LE(f.mDisplay->GetMeterEndX(), 819) << c.balls;
        }
        // The first slot starts at x 13, and every slot sits at y 8.
        EXPECT_EQ(slots[0].x, 13.0f);
        for (const auto& slot : slots)
            EXPECT_EQ(slot.y, 8.0f);
        // Large slots step 21 (+13 at a target with marks), small ones 10
        // (+17 after each group of five).
        for (int i = 1; i < c.slots; ++i)
        {
            const int step =
                static_cast<int>(slots[static_cast<size_t>(i)].x - slots[static_cast<size_t>(i - 1)].x);
            // For example, with marks, slots 2 and 3 are both large and slot 3 is the gold target,
            // so the step from 2 to 3 is 21 + 13 = 34; among small slots the step after index 4,
            // 9, 14 and so on is 10 + 17 = 27.
            int expected = 0;
            // The small groups are counted from slot 0 over the whole meter; this lines up because
            // the large slots always come in fives.
            if (i - 1 < big)
                expected = 21 + (c.marks && (i == 3 || i == 5) ? 13 : 0);
            else
                expected = 10 + ((i - 1) % 5 == 4 ? 17 : 0);
            EXPECT_EQ(step, expected) << c.balls << " slot " << i;
        }
    }
}

TEST(InterfaceMgr, AllSmallWhenEvenTheStripsOverflow)
{
    DisplayFixture f;
    f.Logic().SetMission(3, 5, 400, {2, 2, 2});
    f.mDisplay->UpdateTargets();
    // With 400 balls even the small strips do not fit, so the layout's last pass leaves no large
    // slot.
    EXPECT_LE(f.mDisplay->GetBigSlotCount(), 0) << "the last pass places every slot small";
    EXPECT_EQ(f.mDisplay->GetSlots().size(), 400u);
    // A damaged allowance stops at the meter's limit.
    f.Logic().SetMission(3, 5, 2000000000, {2, 2, 2});
    f.mDisplay->UpdateTargets();
    // An allowance of two billion is cut to kMaxSlots slots.
    EXPECT_EQ(f.mDisplay->GetSlots().size(), static_cast<size_t>(InterfaceMgr::kMaxSlots));
}

// In challenge mode the meter must end by x 650, and the large slots still come in fives.
TEST(InterfaceMgr, ChallengeLimitsTheMeter)
{
    DisplayFixture f(GameLogic::kModeChallenge);
    f.Logic().SetMission(10, 20, 40, {2, 2, 2});
    f.mDisplay->UpdateTargets();
    EXPECT_LE(f.mDisplay->GetMeterEndX(), 650);
    EXPECT_EQ(f.mDisplay->GetBigSlotCount() % 5, 0);
}

TEST(InterfaceMgr, SocketsFollowTheMedalBands)
{
    DisplayFixture f;
    f.mDisplay->SetShowMarks(true);
    f.mDisplay->UpdateTargets();
    // With marks the socket kind follows the targets from SetMission(3, 5, ...): kind 0 for slots
    // 0 to 2, kind 1 for slots 3 and 4, kind 2 for slots 5 and 6.
    const int withMarks[7] = {0, 0, 0, 1, 1, 2, 2};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(f.mDisplay->SocketKind(i), withMarks[i]) << i;
    f.mDisplay->SetShowMarks(false);
    f.mDisplay->UpdateTargets();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(f.mDisplay->SocketKind(i), 3) << "no bands: every socket normal, " << i;
    // Without marks no gap at the targets.
    const auto& slots = f.mDisplay->GetSlots();
    // Without marks the steps at the targets are the plain 21, not the 34 they are with marks.
    EXPECT_EQ(slots[3].x - slots[2].x, 21.0f);
    EXPECT_EQ(slots[5].x - slots[4].x, 21.0f);
}

TEST(InterfaceMgr, SeparatorsLieBetweenBalls)
{
    DisplayFixture f;
    f.mDisplay->SetShowMarks(true);
    f.mDisplay->UpdateTargets();
    const auto& slots = f.mDisplay->GetSlots();
    // Index 0 and any negative index give 11, two pixels left of the first slot at 13.
    EXPECT_EQ(f.mDisplay->SeparatorX(0), 11);
    EXPECT_EQ(f.mDisplay->SeparatorX(-4), 11);
    // For a middle index the separator is halfway between the end of the ball before it (its x
    // plus 18) and the start of the next; with marks that is (55 + 18 + 89) / 2 = 81.
    EXPECT_EQ(f.mDisplay->SeparatorX(3),
              (static_cast<int>(slots[2].x) + 18 + static_cast<int>(slots[3].x)) / 2);
    // Any index at or past the last slot gives the last slot's x plus 20, which is 185 with the
    // default layout.
    EXPECT_EQ(f.mDisplay->SeparatorX(7), static_cast<int>(slots[6].x) + 20);
    EXPECT_EQ(f.mDisplay->SeparatorX(70), static_cast<int>(slots[6].x) + 20);
}

TEST(InterfaceMgr, PaceMarks)
{
    struct Case
    {
        int gold, silver, balls, round;
        bool marks, pace;
        int goldSlot;   // separator index of the gold mark, -1 none
        int silverSlot; // -1 none
    };
    const Case cases[] = {
        {4, 6, 10, 0, true, true, 1, 2},                                       // a third of the pars done
        {4, 6, 10, 1, true, true, 2, 4},    {4, 6, 10, 2, true, true, -1, -1}, // the last round: no marks
        {12, 14, 8, 0, true, true, 2, -1}, // gold beyond the slots: the slot count, no silver
        {4, 6, 10, 0, false, true, -1, -1}, {4, 6, 10, 0, true, false, -1, -1},
    };
    for (const Case& c : cases)
    {
        DisplayFixture f;
        f.Logic().SetMission(c.gold, c.silver, c.balls, {2, 2, 2});
        // The round is set directly; three rounds are built, so round 2 is the last one, and that
        // case expects no marks.
        f.Logic().mRound = c.round;
        f.mDisplay->SetShowMarks(c.marks);
        f.mDisplay->SetShowPace(c.pace);
        f.mDisplay->UpdateTargets();
        int goldX = 0;
        int silverX = 0;
        // GetPaceMarks writes -1 for a mark it does not show, and otherwise the x of the separator
        // at the mark's index.
        f.mDisplay->GetPaceMarks(goldX, silverX);
        EXPECT_EQ(goldX, c.goldSlot < 0 ? -1 : f.mDisplay->SeparatorX(c.goldSlot))
            << c.gold << " round " << c.round;
        EXPECT_EQ(silverX, c.silverSlot < 0 ? -1 : f.mDisplay->SeparatorX(c.silverSlot))
            << c.gold << " round " << c.round;
    }
}

// The shown score moves toward the real one by at least 100 an update and never passes it: 0 to
// 101 takes a step of 100 and then one of 1, and 0 to 1000 takes ten steps of 100.
TEST(InterfaceMgr, DisplayedScoreRunsToTheRealOneExactly)
{
    struct Case
    {
        int from, to, updates;
    };
    const Case cases[] = {
        {0, 50, 1},                                               // below the minimum step: one update
        {0, 100, 1}, {0, 101, 2}, {0, 1000, 10}, {5000, 4950, 1}, // down as well
    };
    for (const Case& c : cases)
    {
        DisplayFixture f;
        f.Logic().mScore = c.from;
        // SnapScores sets the shown score to the real one at once, so each case starts from its
        // from value.
        f.mDisplay->SnapScores();
        ASSERT_EQ(f.mDisplay->GetDisplayedScore(), c.from);
        f.Logic().mScore = c.to;
        int updates = 0;
        // The loop stops at 100000 updates, so a score that never arrives fails on the update
        // count instead of looping for ever.
        while (f.mDisplay->GetDisplayedScore() != c.to && updates < 100000)
        {
            int before = f.mDisplay->GetDisplayedScore();
            f.mDisplay->Update();
            ++updates;
            int now = f.mDisplay->GetDisplayedScore();
            // Each update must move strictly toward the target and never past it, in either
            // direction.
            EXPECT_TRUE(c.to >= c.from ? now <= c.to && now > before : now >= c.to && now < before)
                << "never past it";
        }
        EXPECT_EQ(updates, c.updates) << c.from << " to " << c.to;
        f.mDisplay->Update();
        EXPECT_EQ(f.mDisplay->GetDisplayedScore(), c.to) << "it stays";
    }
    // A large gap moves by a hundredth of what remains.
    DisplayFixture f;
    f.Logic().mScore = 1000000;
    f.mDisplay->Update();
    // Over a large gap the step is a hundredth of what is left: 1000000 / 100 gives 10000 on the
    // first update.
    EXPECT_EQ(f.mDisplay->GetDisplayedScore(), 10000);
}

TEST(InterfaceMgr, BonusMeterFill)
{
    struct Case
    {
        int points, target;
        float goal;
    };
    // The expected goals equal the square root of points over target, kept within 0 to 1: 25/100
    // and 1/4 both give 0.5, 9/100 gives 0.3, and a target of 0 gives 0.
    const Case cases[] = {
        {25, 100, 0.5f}, // a quarter of the points fills half the meter
        {1, 4, 0.5f},     {0, 100, 0.0f},  {100, 100, 1.0f},
        {300, 100, 1.0f}, {-5, 100, 0.0f}, {10, 0, 0.0f}, // no target: empty
        {9, 100, 0.3f},
    };
    for (const Case& c : cases)
    {
        const float goal = InterfaceMgr::BonusGoal(c.points, c.target);
        EXPECT_NEAR(goal, c.goal, 1e-6f) << c.points << "/" << c.target;
        float fill = 0.0f;
        int updates = 0;
        for (; fill != goal && updates < 1000; ++updates)
        {
            // Rising, a step is at most 0.05 and at least 0.003 unless it lands on the goal; 1 /
            // 0.003 is about 333, which fits within the 400 updates allowed.
            float next = InterfaceMgr::StepBonusFill(fill, goal);
            EXPECT_LE(next - fill, 0.05f + 1e-6f);
            EXPECT_TRUE(next == goal || next - fill >= 0.003f - 1e-6f);
            fill = next;
        }
        EXPECT_EQ(fill, goal) << "reaches the goal exactly";
        EXPECT_LE(updates, 400);
    }
    // Falling: 0.05 an update, stopping at the goal.
    EXPECT_NEAR(InterfaceMgr::StepBonusFill(1.0f, 0.5f), 0.95f, 1e-6f);
    EXPECT_EQ(InterfaceMgr::StepBonusFill(0.52f, 0.5f), 0.5f);
}

TEST(InterfaceMgr, GivenBackBallCountsUntilTheNextShot)
{
    DisplayFixture f;
    // The shot count is set directly, and Reset reads it into the count of shots shown.
    f.Logic().mShots = 3;
    f.mDisplay->UpdateTargets();
    f.mDisplay->Reset();
    EXPECT_EQ(f.mDisplay->GetShotsShown(), 3);
    f.mDisplay->OnBallRefunded();
    EXPECT_TRUE(f.mDisplay->IsBonusPending());
    // In a mission the ball's flight step starts at -50, counts up one per update and reaches 1
    // after 50 updates, then climbs to kFlightSteps and stays there.
    f.mDisplay->BeginLevelEnd();
    EXPECT_EQ(f.mDisplay->GetBonusFlightStep(), -50) << "a mission waits 50 updates";
    for (int i = 0; i < 50; ++i)
        f.mDisplay->Update();
    EXPECT_EQ(f.mDisplay->GetBonusFlightStep(), 1);
    for (int i = 0; i < 100; ++i)
        f.mDisplay->Update();
    EXPECT_EQ(f.mDisplay->GetBonusFlightStep(), InterfaceMgr::kFlightSteps);

    // The next shot takes the ball back from beside the meter.
    f.Logic().mShots = 2;
    // A smaller shot count on Reset means a shot was taken: the pending ball is no longer pending
    // but returning, and the paddle's fly-in timer has started.
    f.mDisplay->Reset();
    EXPECT_FALSE(f.mDisplay->IsBonusPending());
    EXPECT_TRUE(f.mDisplay->IsBallReturning());
    EXPECT_EQ(f.mDisplay->GetShotsShown(), 2);
    EXPECT_GT(f.Logic().GetLevel()->GetPaddle()->GetFlyInTimer(), 0);
}

// At a won level's end the award stands at the top of the screen: the
// given-back ball still flies to its slot, but the "Bonus Ball!" text that
// would run over the award's boxes is left out.
TEST(InterfaceMgr, UnderTheAwardTheBonusBallFliesWithoutItsText)
{
    // The hook is swapped for the whole test and put back by the destructor, even when an ASSERT
    // returns from the test early.
    struct AwardHook
    {
        decltype(BackgroundMgr::sHooks.mMakeLevelUpSequence) mSaved = BackgroundMgr::sHooks.mMakeLevelUpSequence;
        AwardHook()
        {
            // A plain particle is enough for FindLevelUpSequence to find a sequence once the
            // celebration starts.
            BackgroundMgr::sHooks.mMakeLevelUpSequence = [](GameLogic*) -> ParticleBase* { return new SimpleParticle(); };
        }
        ~AwardHook() { BackgroundMgr::sHooks.mMakeLevelUpSequence = mSaved; }
    } hook;
    // Each case gets a fresh fixture, and SCOPED_TRACE labels any failure with the case.
    for (bool award : {false, true})
    {
        SCOPED_TRACE(award);
        DisplayFixture f;
        f.Logic().mShots = 3;
        f.mDisplay->UpdateTargets();
        f.mDisplay->Reset();
        f.mDisplay->OnBallRefunded();
        BackgroundMgr* background = f.Logic().GetBackground();
        ASSERT_NE(background, nullptr);
        if (award)
        {
            // Starting the celebration and running one update of it puts the level-up sequence in
            // place, as the ASSERT checks, before the level end begins.
            background->StartCelebration();
            background->UpdateCelebration();
            ASSERT_NE(background->FindLevelUpSequence(), nullptr);
        }
        f.mDisplay->BeginLevelEnd();
        for (int i = 0; i < 50; ++i)
            f.mDisplay->Update();
        ASSERT_EQ(f.mDisplay->GetBonusFlightStep(), 1);
        int texts = 0;
        ParticleSystem* particles = f.mDisplay->GetParticles();
        for (int i = 0; i < particles->GetCount(); ++i)
            if (dynamic_cast<BonusBallTextParticle*>(particles->GetParticle(i)) != nullptr)
                ++texts;
        // Step 1 is where the flight has begun, so by then the text particle would exist; it is
        // counted once without the award and never under it.
        EXPECT_EQ(texts, award ? 0 : 1);
    }
}

TEST(InterfaceMgr, NextBallPoint)
{
    DisplayFixture f;
    f.mDisplay->UpdateTargets();
    Vec2 last = f.mDisplay->GetNextBallPoint();
    // The next ball point is the last slot's x plus 9 and y 17, which is 8 + 9, both half the
    // width of an 18 pixel ball.
    EXPECT_EQ(last.x, f.mDisplay->GetSlots().back().x + 9.0f);
    EXPECT_EQ(last.y, 17.0f);
    // Every ball used and one given back: it waits beside the bonus meter.
    f.Logic().mShots = 7;
    f.mDisplay->Reset();
    f.mDisplay->OnBallRefunded();
    // With all 7 balls used and one given back, the point moves beside the bonus meter, to (1002,
    // 20).
    Vec2 waiting = f.mDisplay->GetNextBallPoint();
    EXPECT_EQ(waiting.x, 1002.0f);
    EXPECT_EQ(waiting.y, 20.0f);
    // An index past the last slot is clamped to the last slot's position.
    Vec2 clamped = f.mDisplay->GetSlotPosition(99);
    EXPECT_EQ(clamped.x, f.mDisplay->GetSlots().back().x);
}

namespace
{

// A display record as the stream holds it: a byte of flags (least
// significant first), the optional fields, the score.
struct Record
{
    bool pending = false, ended = false, returning = false, showTotal = false;
    bool hasTimer = false, hasFlight = false, hasFill = false, hasChallenge = false;
    int32_t timer = 0, flight = 0;
    float fill = 0.0f;
    uint8_t number = 0;
    int32_t startTotal = 0;
    int32_t score = 0;

    // For example, pending with a timer of 37 and nothing else gives the flag byte 0x09, then 37,
    // 0, 0, 0, then four zero bytes of score: 9 bytes in all.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out;
        out.push_back(static_cast<uint8_t>(pending | ended << 1 | returning << 2 | hasTimer << 3 |
                                           hasFlight << 4 | hasFill << 5 | hasChallenge << 6 |
                                           showTotal << 7));
        // Each word is written least significant byte first.
        auto word = [&out](uint32_t v)
        {
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        if (hasTimer)
            word(static_cast<uint32_t>(timer));
        if (hasFlight)
            word(static_cast<uint32_t>(flight));
        if (hasFill)
        {
            uint32_t bits = 0;
            // The float's bit pattern is copied into an integer, so the fill is written exactly as
            // stored, NaN included.
            std::memcpy(&bits, &fill, 4);
            word(bits);
        }
        if (hasChallenge)
        {
            out.push_back(number);
            word(static_cast<uint32_t>(startTotal));
        }
        // The score is always the last four bytes, whatever flags are set.
        word(static_cast<uint32_t>(score));
        return out;
    }
};

// The display reads a record from the given bytes; an error while reading comes out of Sync as the
// exception the tests expect.
void ReadRecord(InterfaceMgr& display, const std::vector<uint8_t>& bytes)
{
    DataSync sync;
    sync.SetReaderMemory(bytes.data(), static_cast<int>(bytes.size()), false);
    display.Sync(sync);
}

std::vector<uint8_t> WriteRecord(InterfaceMgr& display)
{
    DataSync sync;
    sync.SetWriterMemory(64);
    display.Sync(sync);
    const DataWriter* writer = sync.GetWriter();
    // Only the first GetLength bytes of the writer's buffer are the record.
    return std::vector<uint8_t>(writer->GetData(), writer->GetData() + writer->GetLength());
}

}

// Each record is read into a fresh display and written back; since the bytes must match, a field a
// record leaves out must leave the display in a state that writes no such field, and read back as
// zero.
TEST(InterfaceMgr, SyncRoundTripsEachOptionalField)
{
    std::vector<Record> records(6);
    // The comma operator lets each record's fields be set in one statement.
    records[1].hasTimer = true, records[1].timer = 37, records[1].pending = true;
    records[2].hasFlight = true, records[2].flight = -12, records[2].ended = true;
    records[3].hasFill = true, records[3].fill = 0.625f, records[3].returning = true;
    records[4].hasChallenge = true, records[4].number = 17, records[4].startTotal = 125000,
    records[4].showTotal = true;
    Record& all = records[5];
    all.pending = all.ended = all.returning = all.showTotal = true;
    all.hasTimer = all.hasFlight = all.hasFill = all.hasChallenge = true;
    all.timer = 5, all.flight = 75, all.fill = 1.0f, all.number = 255, all.startTotal = 7, all.score = 123456;
    // The six records cover none, each optional field alone, and all fields at once.
    for (size_t i = 0; i < records.size(); ++i)
    {
        DisplayFixture f;
        const std::vector<uint8_t> bytes = records[i].Bytes();
        ReadRecord(*f.mDisplay, bytes);
        EXPECT_EQ(f.mDisplay->IsBonusPending(), records[i].pending) << i;
        EXPECT_EQ(f.mDisplay->GetBonusFullTimer(), records[i].timer) << i;
        EXPECT_EQ(f.mDisplay->GetBonusFlightStep(), records[i].flight) << i;
        EXPECT_EQ(f.mDisplay->GetBonusFill(), records[i].fill) << i;
        EXPECT_EQ(f.mDisplay->GetChallengeNumber(), records[i].number) << i;
        EXPECT_EQ(f.mDisplay->GetChallengeStartTotal(), records[i].startTotal) << i;
        EXPECT_EQ(f.mDisplay->GetDisplayedScore(), records[i].score) << i;
        EXPECT_EQ(WriteRecord(*f.mDisplay), bytes) << "written back byte for byte, record " << i;
    }
}

TEST(InterfaceMgr, SyncRefusesRecordsOutOfRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Record> bad(6);
    // Each bad record breaks one range: the timer below 0, the flight above 75 or below -50, the
    // fill above 1 or NaN, the score below 0.
    bad[0].hasTimer = true, bad[0].timer = -3;
    bad[1].hasFlight = true, bad[1].flight = 76;
    bad[2].hasFlight = true, bad[2].flight = -51;
    bad[3].hasFill = true, bad[3].fill = 1.5f;
    bad[4].hasFill = true, bad[4].fill = nan;
    bad[5].score = -1;
    for (size_t i = 0; i < bad.size(); ++i)
    {
        DisplayFixture f;
        Record good;
        good.score = 4321;
        good.hasFill = true, good.fill = 0.25f;
        ReadRecord(*f.mDisplay, good.Bytes());
        // The bad record also sets pending, so any field taken before the check fails would show
        // in the checks below.
        bad[i].pending = true;
        EXPECT_THROW(ReadRecord(*f.mDisplay, bad[i].Bytes()), OakException) << i;
        // A refused record leaves the state of the earlier good record in place.
        EXPECT_EQ(f.mDisplay->GetDisplayedScore(), 4321) << "nothing taken, record " << i;
        EXPECT_FALSE(f.mDisplay->IsBonusPending()) << i;
    }
    // A cut record throws too.
    DisplayFixture f;
    // A record with no flags is just the flag byte and the score; dropping its last byte leaves
    // the score short by one byte.
    std::vector<uint8_t> cut = Record().Bytes();
    cut.pop_back();
    EXPECT_THROW(ReadRecord(*f.mDisplay, cut), OakException);
}

namespace
{

// A duel mode stand-in: the players' turn, names and stored scores.
class DuelStub : public GameLogic, public DuelState
{
public:
    // The stub makes its own level holding a paddle of radius 120, so the display has a level and
    // a paddle to work with in duel mode.
    explicit DuelStub(Board* board) : GameLogic(board)
    {
        mMode = kModeDuel;
        mOwnLevel = new LevelInstance(this);
        RefPtr<Paddle> paddle(new Paddle());
        paddle->SetRadius(120, true);
        mOwnLevel->AddObject(paddle.Get());
        SetLevel(mOwnLevel.Get());
    }
    int GetStartingPlayer() const override { return mStarter; }
    int GetCurrentPlayer() const override { return mCurrent; }
    bool IsDuelOver() const override { return mOver; }
    bool IsFirstTurn() const override { return false; }
    // Masking with 1 keeps any player index within the two-element arrays.
    bool HasPlayerFinished(int player) const override { return mFinished[player & 1]; }
    int GetWinner() const override { return -1; }
    LarkString GetPlayerName(int player) const override { return player == 0 ? "Ann" : "Bo"; }
    int GetStoredScore(int player) const override { return mStored[player & 1]; }

    int mStarter = 1;
    int mCurrent = 1;
    bool mOver = false;
    bool mFinished[2] = {false, false};
    int mStored[2] = {0, 0};
    RefPtr<LevelInstance> mOwnLevel;
};

}

TEST(InterfaceMgr, DuelDisplaysShowEachPlayer)
{
    MeterArt art;
    SoundIdScope sounds;
    LogicApp app;
    Board* board = new Board(nullptr);
    // The factory is set only while the stub is built and cleared right after, so later tests do
    // not see it.
    gReplayControlFactory = [](GameLogic*) -> ReplayControl* { return new FakeReplayControl(); };
    RefPtr<DuelStub> duel(new DuelStub(board));
    gReplayControlFactory = nullptr;
    auto* display = new InterfaceMgr(duel.Get());
    duel->SetDisplay(display);
    display->AddSecondPlayer();
    display->AddSecondPlayer(); // once only
    InterfaceMgr* second = display->GetSecond();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPlayerIndex(), 1);
    // RefreshTargets lays out the meter; in a duel its first slot sits at x 404.
    display->RefreshTargets();
    // The duel's meter starts right of the name boxes.
    EXPECT_EQ(display->GetSlots()[0].x, 404.0f);

    // The first display shows the starting player (1), who plays now: it
    // is active and shows the level's score; the second shows player 0's
    // stored score.
    duel->mStored[0] = 700;
    // The first display shows player 1, the one playing, so its score is the level's 0; the second
    // shows player 0's stored score of 700.
    display->SnapScores();
    EXPECT_EQ(display->GetDisplayedScore(), 0);
    EXPECT_EQ(second->GetDisplayedScore(), 700);

    // Only the active display hands the paddle a ball.
    display->OnBallRefunded();
    // OnBallRefunded is called on the first display, yet only the display of the player whose turn
    // it is takes the ball.
    EXPECT_TRUE(display->IsBonusPending());
    EXPECT_FALSE(second->IsBonusPending()) << "the waiting player gets no ball back";
    display->Reset();
    EXPECT_TRUE(display->IsBallReturning());
    EXPECT_FALSE(second->IsBallReturning());

    // Their turn word: a change drops the cached meter.
    duel->mCurrent = 0;
    // UpdatePaused picks up the change of turn, after which a refund goes to the second display.
    display->UpdatePaused();
    display->OnBallRefunded();
    EXPECT_TRUE(second->IsBonusPending()) << "now the other display is active";

    // The display and the level are taken off the stub before the board it was built on is
    // deleted.
    duel->SetDisplay(nullptr);
    duel->mOwnLevel->Clear();
    duel->SetLevel(nullptr);
    delete board;
}

TEST(InterfaceMgr, ChallengeScoreComesFromTheRunningTotal)
{
    // The static hooks are copied here and copied back at the end, so the stubbed challenge values
    // do not reach later tests.
    const InterfaceMgr::Hooks saved = InterfaceMgr::sHooks;
    int total = 120000;
    int estimates = 0;
    InterfaceMgr::sHooks.mChallengeNumber = [] { return 6; };
    InterfaceMgr::sHooks.mChallengeTotal = [&total] { return total; };
    // The estimate counts its calls so the test can check when a new one is made.
    InterfaceMgr::sHooks.mChallengeScore = [&estimates](const MissionInfo&, int shots, int n)
    {
        ++estimates;
        return (20 - shots) * 1000 + n;
    };
    {
        DisplayFixture f(GameLogic::kModeChallenge);
        EXPECT_EQ(f.mDisplay->GetChallengeNumber(), 6);
        EXPECT_EQ(f.mDisplay->GetChallengeStartTotal(), 120000);
        EXPECT_EQ(f.mDisplay->GetDisplayedScore(), 120000);
        // Without the total shown the score stays at the start total.
        f.Logic().mScore = 5000;
        // With the total not shown, neither the level's 5000 nor the new total of 150000 moves the
        // shown score off the start total.
        total = 150000;
        f.mDisplay->Update();
        EXPECT_EQ(f.mDisplay->GetDisplayedScore(), 120000);
        EXPECT_EQ(estimates, 1) << "an estimate when none is held";
        f.mDisplay->Update();
        EXPECT_EQ(estimates, 1) << "no new estimate while the shots stay";
        f.Logic().mShots = 2;
        // A change in shot count asks for a fresh estimate.
        f.mDisplay->Update();
        EXPECT_EQ(estimates, 2);
        // With the total shown it runs to the new total; the step is at
        // least a hundredth of the total gain (300 here).
        f.mDisplay->SetShowTotalScore(true);
        f.mDisplay->Update();
        // With the total shown, the first step is a hundredth of the gain: (150000 - 120000) / 100
        // = 300.
        EXPECT_EQ(f.mDisplay->GetDisplayedScore(), 120300);
        for (int i = 0; i < 200; ++i)
            f.mDisplay->Update();
        EXPECT_EQ(f.mDisplay->GetDisplayedScore(), 150000);
    }
    InterfaceMgr::sHooks = saved;
}

namespace
{

// The display's fonts as fixed fonts that record what is drawn.
struct DisplayFonts
{
    FixedFont mScore, mSmall, mTiny;
    // mOld is built from the globals before the constructor body runs, so it keeps the earlier
    // fonts before they are replaced.
    Font* mOld[3] = {FONT_SCORE, FONT_SCORESMALL, FONT_ACME_TINY};
    DisplayFonts()
    {
        FONT_SCORE = &mScore;
        FONT_SCORESMALL = &mSmall;
        FONT_ACME_TINY = &mTiny;
    }
    ~DisplayFonts()
    {
        FONT_SCORE = mOld[0];
        FONT_SCORESMALL = mOld[1];
        FONT_ACME_TINY = mOld[2];
    }
};

void DrawDisplay(InterfaceMgr& display)
{
    // Drawing goes to a 1024 by 768 image that logs the calls; the fixed fonts record the text.
    CallLog::CallLogImage log(1024, 768);
    Graphics g(&log);
    display.Draw(&g);
}

}

TEST(InterfaceMgr, ScoreTextsByMode)
{
    DisplayFonts fonts;
    {
        DisplayFixture f;
        f.Logic().mScore = 12345;
        f.mDisplay->SnapScores();
        DrawDisplay(*f.mDisplay);
        ASSERT_EQ(fonts.mScore.Texts(), "12,345");
        // The score is centred on 866; 60 is the fixed font's width of the six characters in
        // "12,345".
        EXPECT_EQ(fonts.mScore.mCalls[0].mX, 866 - 60 / 2) << "centred on 866";
        EXPECT_EQ(fonts.mScore.mCalls[0].mY, 26);
    }
    fonts.mScore.mCalls.clear();
    {
        DisplayFixture f(GameLogic::kModeMissionRun);
        f.Logic().mRound = 1;
        DrawDisplay(*f.mDisplay);
        // In a one-run mission the score is drawn, then the round, one-based: round 1 shows as
        // "2".
        EXPECT_EQ(fonts.mScore.Texts(), "0|2") << "the score and the round shown";
        ASSERT_EQ(fonts.mScore.mCalls.size(), 2u);
        EXPECT_EQ(fonts.mScore.mCalls[1].mX, 690) << "right of the (missing) round label";
        EXPECT_FALSE(f.mDisplay->GetShowMarks()) << "a one-run mission shows no bands";
    }
    fonts.mScore.mCalls.clear();
    {
        const InterfaceMgr::Hooks saved = InterfaceMgr::sHooks;
        InterfaceMgr::sHooks.mChallengeNumber = [] { return 6; };
        InterfaceMgr::sHooks.mChallengeTotal = [] { return 120000; };
        InterfaceMgr::sHooks.mChallengeScore = [](const MissionInfo&, int, int) { return 14000; };
        DisplayFixture f(GameLogic::kModeChallenge);
        f.mDisplay->Update();
        DrawDisplay(*f.mDisplay);
        EXPECT_EQ(fonts.mScore.Texts(), "120,000|6");
        ASSERT_EQ(fonts.mScore.mCalls.size(), 2u);
        // The challenge score is right-aligned at 906, and the challenge number is drawn so that
        // it ends 30 to the left of the score's left edge.
        EXPECT_EQ(fonts.mScore.mCalls[0].mX, 906 - fonts.mScore.StringWidth("120,000"))
            << "right-aligned at 906";
        EXPECT_EQ(fonts.mScore.mCalls[1].mX, 906 - fonts.mScore.StringWidth("120,000") - 30 - 10)
            << "the number ends 30 left of the score";
        EXPECT_EQ(fonts.mSmall.Texts(), "+14,000");
        // The small font draws the stubbed estimate with a plus sign, 20 pixels right of the
        // meter's end.
        EXPECT_EQ(fonts.mSmall.mCalls[0].mX, f.mDisplay->GetMeterEndX() + 20);
        InterfaceMgr::sHooks = saved;
    }
    fonts.mScore.mCalls.clear();
    {
        // A run's first challenge has no points yet: no score, the number
        // ends 30 left of the score's right edge.
        const InterfaceMgr::Hooks saved = InterfaceMgr::sHooks;
        InterfaceMgr::sHooks.mChallengeNumber = [] { return 1; };
        InterfaceMgr::sHooks.mChallengeTotal = [] { return 0; };
        DisplayFixture f(GameLogic::kModeChallenge);
        DrawDisplay(*f.mDisplay);
        ASSERT_EQ(fonts.mScore.Texts(), "1");
        // With a total of 0 no score is drawn, so the number ends at 906 - 30 = 876.
        EXPECT_EQ(fonts.mScore.mCalls[0].mX, 876 - fonts.mScore.StringWidth("1"));
        InterfaceMgr::sHooks = saved;
    }
}

TEST(InterfaceMgr, DuelNamesStandInTheirBoxes)
{
    DisplayFonts fonts;
    MeterArt art;
    SoundIdScope sounds;
    LogicApp app;
    Board* board = new Board(nullptr);
    gReplayControlFactory = [](GameLogic*) -> ReplayControl* { return new FakeReplayControl(); };
    RefPtr<DuelStub> duel(new DuelStub(board));
    gReplayControlFactory = nullptr;
    auto* display = new InterfaceMgr(duel.Get());
    duel->SetDisplay(display);
    display->AddSecondPlayer();
    // Marking player 0 as finished is what sets the colour of their name box below.
    duel->mFinished[0] = true;
    DrawDisplay(*display);
    // The second display's box first: player 0 at the right; then the
    // starting player at the left.
    ASSERT_EQ(fonts.mTiny.Texts(), "Ann|Bo");
    // Player 0's name, drawn by the second display, starts at 770, and the starting player's name
    // starts at 14.
    EXPECT_EQ(fonts.mTiny.mCalls[0].mX, 800 - 30);
    EXPECT_EQ(fonts.mTiny.mCalls[1].mX, 14);
    // The finished player's name and the current player's name are drawn in two different colours.
    EXPECT_EQ(fonts.mTiny.mCalls[0].mColor, Color::ColorFromIntAlpha(0xFFCC00, 255)) << "cleared the level";
    EXPECT_EQ(fonts.mTiny.mCalls[1].mColor, Color::ColorFromIntAlpha(0x00FF00, 255)) << "whose turn it is";
    // Scores: the first display's at 240, the second's at 866.
    ASSERT_EQ(fonts.mScore.mCalls.size(), 2u);
    // Each score is centred, at 240 for the first display and 866 for the second; 5 is half the
    // fixed font's width of a one-digit score.
    EXPECT_EQ(fonts.mScore.mCalls[0].mX, 240 - 5);
    EXPECT_EQ(fonts.mScore.mCalls[1].mX, 866 - 5);
    duel->SetDisplay(nullptr);
    duel->mOwnLevel->Clear();
    duel->SetLevel(nullptr);
    delete board;
}
