/*
 * Tests of one level's play rules, run on a LevelPlayBench that builds a paddle, orbs and blocks
 * and whose scripted logic (mLogic) records the calls it gets, the replay events it is given and
 * the answers it is set to return. Each test builds a fresh bench and usually starts a shot before
 * scoring, since scoring, the bonus meter and refunds are counted per shot. The cases cover chain
 * scoring, bonus targets and bonus-ball refunds, the calls that end a shot, do-overs, bosses, cue
 * events, shot ends reported by the other side, mouse turning, scoring through the objects' own
 * hits, and a snapshot rejected from fuzz input.
 */
#include "levels/LevelInstance.h"

#include "FuzzRegressionFile.h"
#include "LevelPlayBench.h"
#include "ParticleSystem.h"
#include "files/SystemUtil.h"
#include "levels/LevelInfo.h"
#include "objects/GameObj.h"
#include "streams/DataSync.h"

#include <gtest/gtest.h>

using namespace Lark;

namespace Lark
{
// Declared here so the cue test can move the time of the last cue back and let a new cue pass.
extern uint32_t gLastCueTimeMs;
}

// Three pops score 200, 500 and 900, so the totals read 200, 700 and 1600 and the chain step ends
// at 400. The wood block then adds 90 to reach 1690, the vine adds nothing, and banking gives
// chain total plus step, 900 + 400 = 1300, for a score of 2990.
TEST(LevelShots, ChainScoring)
{
    LevelPlayBench bench;
    bench.AddPaddle();
    WaterBall* orbs[3] = {bench.AddOrb(200, 100, kMaterialWood), bench.AddOrb(300, 100, kMaterialStone),
                          bench.AddOrb(500, 100, kMaterialSteel)};
    BlockRect* wood = bench.AddBlock(400, 500, 100, kMaterialWood);
    BlockRect* vine = bench.AddBlock(400, 550, 100, kMaterialVine);
    LevelInstance& level = *bench.mLevel;
    level.StartShot();
    std::vector<int> scores;
    for (WaterBall* orb : orbs)
    {
        level.OnObjectScored(orb);
        scores.push_back(level.GetScore());
    }
    EXPECT_EQ(scores, (std::vector<int>{200, 700, 1600})) << "each pop scores the chain: 200, 500, 900";
    EXPECT_EQ(level.GetChainTotal(), 900);
    EXPECT_EQ(level.GetPopCount(), 3);
    EXPECT_EQ(level.GetChainStep(), 400);
    EXPECT_EQ(bench.mLogic->mPoppedOrbs, 3);
    level.OnObjectScored(wood);
    EXPECT_EQ(level.GetScore(), 1690);
    level.OnObjectScored(vine);
    EXPECT_EQ(level.GetScore(), 1690) << "vines break without points";
    // A ball back at the paddle banks the chain step once.
    EXPECT_EQ(level.CollectChainBonus(), 1300);
    EXPECT_EQ(level.CollectChainBonus(), 0);
    EXPECT_EQ(level.GetScore(), 2990);
    // Four texts floated up over the board.
    EXPECT_EQ(bench.mBoard.GetParticles()->GetCount(), 4);

    // A new shot resets the chain, so the same wood block now scores only 10.
    level.StartShot();
    level.OnObjectScored(wood);
    EXPECT_EQ(level.GetScore(), 3000) << "a block with a chain of 0 scores 10";
}

// Each case gets a new bench; orbs are placed 100 apart starting at x 200, because x is raised
// before each use.
TEST(LevelShots, BonusTargetTable)
{
    struct Case
    {
        std::vector<int> kinds;
        int target;
    };
    // An empty level gives a target of 0.
    const Case cases[] = {
        {{kMaterialWood, kMaterialWood, kMaterialStone}, 2100},
        {{kMaterialStone}, 900},
        {{kMaterialNone, kMaterialWood, kMaterialStone, kMaterialSteel, kMaterialThickVine}, 3500},
        {{}, 0},
    };
    for (const Case& c : cases)
    {
        LevelPlayBench bench;
        bench.AddPaddle();
        float x = 100;
        for (int kind : c.kinds)
            bench.AddOrb(x += 100, 100, kind);
        bench.mLevel->ComputeBonusTarget();
        EXPECT_EQ(bench.mLevel->GetBonusTarget(), c.target);
    }
}

// Two wood and two stone orbs give a target of 3300 under par 3. Two shots taken make the
// bonus-ball points 3300 / (1.99 x 1.99) = 833.3, kept as 833. A score of 700 stays below that;
// 900 crosses it, refunds one shot and brings the count from 2 to 1; a further 1000 gives no
// second refund.
TEST(LevelShots, BonusBallPointsAndRefund)
{
    LevelPlayBench bench;
    bench.AddPaddle();
    WaterBall* a = bench.AddOrb(200, 100, kMaterialWood);
    bench.AddOrb(300, 100, kMaterialWood);
    bench.AddOrb(400, 100, kMaterialStone);
    bench.AddOrb(500, 100, kMaterialStone);
    LevelInstance& level = *bench.mLevel;
    level.GetLevelInfo()->SetPar(3);
    level.ComputeBonusTarget();
    // Four orbs or fewer: the cheapest group counts once more.
    ASSERT_EQ(level.GetBonusTarget(), 3300);
    bench.mLogic->mPowerups = kPowerupBonusBall;
    level.StartShot();
    level.StartShot();
    EXPECT_EQ(level.GetShotsTaken(), 2);
    // 3300 / (1.99 x 1.99) in single precision.
    EXPECT_EQ(level.GetBonusBallPoints(), 833);
    level.AddScore(700);
    EXPECT_EQ(level.GetRefunds(), 0);
    level.AddScore(200);
    EXPECT_EQ(level.GetRefunds(), 1);
    EXPECT_EQ(level.GetShotsTaken(), 1);
    EXPECT_TRUE(level.IsRefundGiven());
    level.AddScore(1000);
    EXPECT_EQ(level.GetRefunds(), 1) << "the meter crosses the points once";
    EXPECT_EQ(bench.mLogic->mRefundedShots, 1);
    (void)a;
    // Starting a shot empties the bonus meter.
    level.StartShot();
    EXPECT_EQ(level.GetBonusMeter(), 0);
}

// With the bonus-ball powerup the 2100 target is divided as in the previous test: 2100 / 3.9601 =
// 530.3, kept as 530. Without it the points equal the target.
TEST(LevelShots, BonusBallPointsOfTheTwoOrbLevel)
{
    LevelPlayBench bench;
    bench.AddPaddle();
    bench.AddOrb(200, 100, kMaterialWood);
    bench.AddOrb(300, 100, kMaterialWood);
    bench.AddOrb(400, 100, kMaterialStone);
    bench.mLevel->GetLevelInfo()->SetPar(3);
    bench.mLevel->ComputeBonusTarget();
    bench.mLevel->SetActivePowerups(kPowerupBonusBall);
    EXPECT_EQ(bench.mLevel->GetBonusBallPoints(), 530);
    bench.mLevel->SetActivePowerups(0);
    EXPECT_EQ(bench.mLevel->GetBonusBallPoints(), 2100);
}

// The whole first shot: launched by an action input, the last orb popped,
// the shot refunded, the result texts shown, the level complete.
TEST(LevelShots, FirstShotClearUnderAScriptedMode)
{
    // A single wood orb gives a target of 600. After the action press the shot is in play and each
    // Run(1) is one update, so five runs make five updates.
    LevelPlayBench bench;
    bench.AddPaddle();
    WaterBall* orb = bench.AddOrb(400, 100, kMaterialWood);
    LevelInstance& level = *bench.mLevel;
    level.ComputeBonusTarget();
    ASSERT_EQ(level.GetBonusTarget(), 600);
    level.StartShot();
    EXPECT_EQ(level.GetShotsTaken(), 1);
    ASSERT_EQ(level.GetBalls().size(), 1u);
    bench.mLogic->ApplyReplayEvent(ReplayEvent::InitActionPress(1));
    ASSERT_EQ(level.GetPlayState(), LevelInstance::kShotInPlay);
    bench.Run(5);
    EXPECT_EQ(level.GetUpdatesInPlay(), 5);
    EXPECT_EQ(bench.mLogic->GetUpdateCount(), 5);

    // The orb is made non-collidable before scoring, as a real pop leaves it.
    orb->SetCollidable(false);
    level.OnObjectScored(orb);
    bench.Run(1);
    // Clearing the level refunds the shot, so the count goes from 1 to 0.
    EXPECT_EQ(level.GetShotsTaken(), 0);
    EXPECT_EQ(level.GetRefunds(), 1);
    EXPECT_EQ(level.GetBonusTarget(), 200) << "lowered to the meter of the clearing shot";
    EXPECT_EQ(level.GetShotEndCountdown(), 74);
    // Up to 400 updates wait for the end-of-shot countdown (74 here) to reach LevelComplete.
    for (int i = 0; i < 400 && !bench.Called("LevelComplete"); ++i)
        bench.Run(1);
    EXPECT_EQ(bench.mLogic->mCalls, (std::vector<std::string>{"ShotStart", "Refunded", "LevelEnd", "Result1",
                                                                "FinishShot", "ShotEnd", "LevelComplete"}));
    EXPECT_EQ(level.GetPlayState(), LevelInstance::kShotOver);
    EXPECT_TRUE(level.IsLevelEndReported());
    EXPECT_TRUE(bench.mLogic->IsFinished());
    for (auto& ball : level.GetBalls())
        EXPECT_FALSE(ball->IsCollidable());
}

// The end of a shot that left orbs, by the mode's answers.
TEST(LevelShots, ShotEndTable)
{
    // finishRefusals is how often the logic turns down FinishShot before accepting it; every
    // refusal adds one more FinishShot call. A false shotEndAnswer leaves the shot over, and the
    // do-over powerup puts it back in play.
    struct Case
    {
        int finishRefusals;
        bool shotEndAnswer;
        PowerupBits powerups;
        std::vector<std::string> calls;
        int state;
        int shots;
    };
    const Case cases[] = {
        {0, true, 0, {"ShotStart", "FinishShot", "ShotEnd"}, LevelInstance::kWaitingForShot, 2},
        {2, true, 0, {"ShotStart", "FinishShot", "FinishShot", "FinishShot", "ShotEnd"},
         LevelInstance::kWaitingForShot, 2},
        {0, false, 0, {"ShotStart", "FinishShot", "ShotEnd"}, LevelInstance::kShotOver, 1},
        {0, true, kPowerupDoOver, {"ShotStart", "FinishShot", "ShotEnd", "DoOver"}, LevelInstance::kShotInPlay, 1},
    };
    for (const Case& c : cases)
    {
        LevelPlayBench bench;
        bench.AddPaddle();
        bench.AddOrb(400, 100, kMaterialWood);
        LevelInstance& level = *bench.mLevel;
        bench.mLogic->mFinishRefusals = c.finishRefusals;
        bench.mLogic->mShotEndAnswer = c.shotEndAnswer;
        bench.mLogic->mPowerups = c.powerups;
        level.StartShot();
        level.ApplyActionInput(1);
        bench.Run(2);
        // Removing the balls ends the shot with the orb still standing, so the level never
        // completes.
        level.RemoveAllBalls();
        bench.Run(10);
        EXPECT_EQ(bench.mLogic->mCalls, c.calls);
        EXPECT_EQ(level.GetPlayState(), c.state);
        EXPECT_EQ(level.GetShotsTaken(), c.shots);
        EXPECT_FALSE(bench.Called("LevelComplete"));
    }
}

TEST(LevelShots, DoOverOfferedOnceOrTwiceWithBoost)
{
    for (bool boost : {false, true})
    {
        LevelPlayBench bench;
        bench.AddPaddle();
        LevelInstance& level = *bench.mLevel;
        level.SetActivePowerups(kPowerupDoOver | (boost ? kPowerupBoost : 0));
        int offers = 0;
        // The offer count is capped at 5, so a dialog that never stops offering ends the loop
        // instead of hanging.
        while (level.ShowDoOverDialog() && offers < 5)
        {
            ++offers;
            level.ResolveDoOver(false);
            EXPECT_TRUE(level.IsDoOverUsed());
        }
        EXPECT_EQ(offers, boost ? 2 : 1);
        EXPECT_EQ(level.GetDoOverCount(), offers);
    }
    LevelPlayBench bench;
    bench.AddPaddle();
    bench.mLevel->SetActivePowerups(0);
    EXPECT_FALSE(bench.mLevel->ShowDoOverDialog());
}

// While a boss orb is present, powerups are cleared and later requests for them are dropped.
// Scoring a boss that is not the last leaves the other orbs; scoring the last boss also takes the
// minion.
TEST(LevelShots, BossOrbs)
{
    LevelPlayBench bench;
    bench.AddPaddle();
    WaterBall* boss1 = bench.AddOrb(200, 100, kMaterialWood);
    WaterBall* boss2 = bench.AddOrb(300, 100, kMaterialWood);
    WaterBall* minion = bench.AddOrb(500, 100, kMaterialWood);
    boss1->SetBoss(true);
    boss2->SetBoss(true);
    LevelInstance& level = *bench.mLevel;
    level.SetActivePowerups(kPowerupGuide);
    level.UpdateBossState();
    EXPECT_TRUE(level.IsBossOrbPresent());
    EXPECT_TRUE(level.GetLevelInfo()->IsBoss());
    EXPECT_EQ(level.GetActivePowerups(), 0u);
    EXPECT_FALSE(level.AllowsPowerups());
    level.SetPowerups(kPowerupGuide);
    EXPECT_EQ(level.GetActivePowerups(), 0u);

    boss1->SetCollidable(false);
    level.OnObjectScored(boss1);
    EXPECT_TRUE(minion->IsCollidable()) << "another boss is still there";
    boss2->SetCollidable(false);
    level.OnObjectScored(boss2);
    EXPECT_FALSE(minion->IsCollidable()) << "the last boss takes every orb along";
}

TEST(LevelShots, CueOnlyWhenAllowed)
{
    // asked lists the cues the logic was asked about, in order; emitted is the cue number expected
    // in the event's mA.
    struct Case
    {
        bool cue1;
        bool cue2;
        bool local;
        std::vector<int> asked;
        int emitted;  // 0: none
    };
    const Case cases[] = {
        {true, true, true, {1}, 1},
        {false, true, true, {1, 2}, 2},
        {false, false, true, {1, 2}, 0},
        {true, true, false, {}, 0},
    };
    for (const Case& c : cases)
    {
        LevelPlayBench bench;
        bench.AddPaddle();
        bench.AddOrb(400, 100, kMaterialWood);
        bench.Run(1);
        bench.mLogic->mCue1 = c.cue1;
        bench.mLogic->mCue2 = c.cue2;
        // Playback marks a non-local game; the table expects no cue to be asked about then.
        bench.mLogic->mPlayback = !c.local;
        // Restart the cue alternation at cue 1.
        while (true)
        {
            // Set 300001 ms before now so the cue is not held back by the time since the last one.
            gLastCueTimeMs = GetTicksMs() - 300001u;
            bench.mLogic->mCue1 = bench.mLogic->mCue2 = true;
            bench.mLogic->mPlayback = false;
            bench.mLevel->EmitCueEvent();
            // A last-asked cue of 2 means the next emission starts at cue 1 again, so every case
            // begins from the same point in the alternation.
            bool atOne = bench.mLogic->mCuesAsked.back() == 2;
            bench.mLogic->mCuesAsked.clear();
            bench.mLogic->mEvents.clear();
            if (atOne)
                break;
        }
        bench.mLogic->mCue1 = c.cue1;
        bench.mLogic->mCue2 = c.cue2;
        bench.mLogic->mPlayback = !c.local;
        gLastCueTimeMs = GetTicksMs() - 300001u;
        EXPECT_EQ(bench.mLevel->EmitCueEvent(), c.emitted != 0);
        EXPECT_EQ(bench.mLogic->mCuesAsked, c.asked);
        if (c.emitted != 0)
        {
            ASSERT_EQ(bench.mLogic->mEvents.size(), 1u);
            EXPECT_EQ(bench.mLogic->mEvents[0].mType, ReplayEvent::kCue);
            EXPECT_EQ(bench.mLogic->mEvents[0].mA, static_cast<float>(c.emitted));
            // Not again before the interval has passed.
            EXPECT_FALSE(bench.mLevel->EmitCueEvent());
        }
        else
        {
            EXPECT_TRUE(bench.mLogic->mEvents.empty());
        }
    }
}

// A negative remote score is refused and the shot count stays at 1. A score of 900 against the
// local 300 is accepted and recorded as the pair (300, 900) while the local score stays. A
// matching 300 records nothing, and with its second argument true it ends the level.
TEST(LevelShots, RemoteShotEnd)
{
    LevelPlayBench bench;
    bench.AddPaddle();
    bench.AddOrb(400, 100, kMaterialWood);
    LevelInstance& level = *bench.mLevel;
    level.StartShot();
    level.AddScore(300);
    EXPECT_FALSE(level.ApplyRemoteShotEnd(-5, false, false));
    EXPECT_EQ(level.GetShotsTaken(), 1);
    EXPECT_TRUE(level.ApplyRemoteShotEnd(900, false, true));
    EXPECT_EQ(level.GetScore(), 300) << "the local score stays";
    EXPECT_EQ(bench.mLogic->mDesyncs, (std::vector<std::pair<int, int>>{{300, 900}}));
    EXPECT_EQ(level.GetShotsTaken(), 2);
    EXPECT_TRUE(level.ApplyRemoteShotEnd(300, true, false));
    EXPECT_EQ(bench.mLogic->mDesyncs.size(), 1u);
    EXPECT_TRUE(level.IsLevelEndReported());
    EXPECT_EQ(level.GetPlayState(), LevelInstance::kShotOver);
    EXPECT_TRUE(bench.Called("LevelComplete"));
}

TEST(LevelShots, MouseDeltaByScheme)
{
    struct Case
    {
        int scheme;
        int speed;
        int dx;
        int dy;
        float turn;
    };
    // Pairs of scheme and mouse speed with the turn they give; in scheme 0, the deltas (3, 4) and
    // (4, -3) both have length 5 and give the same turn of -0.05.
    const Case cases[] = {
        {0, 2, 3, 4, -0.05f},  {0, 2, 4, -3, -0.05f}, {1, 0, 3, 40, -0.0075f},
        {2, 4, 30, -4, 0.12f}, {0, 9, -6, 0, 0.06f},
    };
    for (const Case& c : cases)
    {
        LevelPlayBench bench;
        bench.AddPaddle();
        bench.mLogic->mScheme = c.scheme;
        bench.mLogic->mMouseSpeed = c.speed;
        bench.mLevel->MouseDeltaToRotate(c.dx, c.dy);
        ASSERT_EQ(bench.mLogic->mEvents.size(), 1u);
        EXPECT_EQ(bench.mLogic->mEvents[0].mType, ReplayEvent::kRotatePaddle);
        EXPECT_FLOAT_EQ(bench.mLogic->mEvents[0].mA, c.turn);
    }
}

// Orbs, blocks and the paddle reach the level's scoring through their game
// data: a pop, a break and the ball's return to the paddle.
TEST(LevelShots, ObjectsReportTheirPoints)
{
    LevelPlayBench bench;
    Paddle* paddle = bench.AddPaddle();
    // An orb without a material scores 100 here, and its bonus fraction is that score over the
    // bonus-ball points.
    WaterBall* orb = bench.AddOrb(400, 100, kMaterialNone);
    bench.AddOrb(600, 100, kMaterialWood);
    BlockRect* block = bench.AddBlock(300, 500, 80, kMaterialWood);
    LevelInstance& level = *bench.mLevel;
    level.ComputeBonusTarget();
    level.StartShot();
    // A ball tied to this level, so the hits below are scored on it.
    RefPtr<MyBall> ball(new MyBall());
    GameObj::SetLevelOf(ball.Get(), &level);
    orb->Hit(ball.Get());
    EXPECT_FALSE(orb->IsCollidable());
    EXPECT_EQ(level.GetScore(), 100);
    EXPECT_FLOAT_EQ(GameObj::FromPhysObj(orb)->GetBonusFraction(),
                    100.0f / static_cast<float>(level.GetBonusBallPoints()));
    // The block is hit until it breaks; its points only count once, taking the score from 100 to
    // 110.
    while (block->IsCollidable())
        block->Hit(ball.Get());
    EXPECT_EQ(level.GetScore(), 110);
    // Back at the paddle: the chain grows by its step and is banked.
    Vec2 n(0.0f, -1.0f);
    // The ball sits on the paddle, moving down at 3 with the contact normal pointing up, which
    // counts as a return and banks the chain: 200 is added, taking 110 to 310.
    Vec2 contact(400.0f, 283.0f);
    Vec2 still;
    ball->SetPosition(&contact);
    ball->SetVelocity(0.0f, 3.0f);
    paddle->AcceptCollision(ball.Get(), &n, &contact, &still);
    EXPECT_EQ(level.GetChainTotal(), 200);
    EXPECT_EQ(level.GetScore(), 310);
}

// A level whose bytes, read again as a play-state snapshot (as the duel's
// level-state messages and the rewind read them), hold an explosive ball of
// radius far beyond the field: the snapshot is refused with the reader's
// error, and the button's press and release then act on the level as it
// was.
TEST(LevelShots, SnapshotWithAHugeExplosiveBallIsRefused)
{
    // Fuzz input kept as a file; the same bytes load as a level here and are read below as a
    // play-state snapshot.
    std::vector<uint8_t> bytes = ReadFuzzRegression("level", "snapshot-explosive-ball-huge-radius.bin");
    ASSERT_FALSE(bytes.empty());
    LevelPlayBench bench;
    LevelInstance& level = *bench.mLevel;
    ASSERT_TRUE(level.LoadFromMemory(bytes.data(), static_cast<int>(bytes.size()), "levels/fuzz.bin"))
        << level.GetErrorText().ToStdString();
    level.StartShot();
    // Forty updates run the shot before the snapshot is read into it.
    for (int i = 0; i < 40; ++i)
        level.Update();
    std::string error;
    try
    {
        DataSync reader;
        reader.SetReaderBytes(bytes);
        level.SyncPlayState(reader);
    }
    catch (const OakException& e)
    {
        error = e.what();
    }
    // rfind with position 0 matches only at the start, so this checks the message begins with the
    // reader's radius error.
    EXPECT_EQ(error.rfind("PhysLib: ball radius ", 0), 0u) << error;
    EXPECT_NE(error.find(" is out of range"), std::string::npos) << error;
    level.ApplyActionInput(1);
    level.ApplyActionRelease(1);
    for (int i = 0; i < 40; ++i)
        level.Update();
    // After the refused snapshot and more play, no ball may exceed the largest radius allowed.
    for (const RefPtr<PhysObj>& ball : level.GetBalls())
        EXPECT_LE(static_cast<MyBall*>(ball.Get())->GetRadius(), Ball::kMaxRadius);
}
