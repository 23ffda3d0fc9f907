#include "play/Replay.h"

#include "ReplayTestSupport.h"
#include "PhysObj.h"
#include "core/OakException.h"
#include "play/ReplayMgr.h"
#include "play/SyncSaveVersion.h"
#include "streams/DataSync.h"

#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Lark;

namespace
{

struct LiveGame
{
    ReplayBench bench;
    std::string lastEnd;
    std::vector<std::string> lastTrace;
    std::vector<std::string> lastStates;

    // Three live shots; the trace, play states and end of the last one are
    // kept. With power-ups a frame is drawn after every update, as the game
    // does.
    explicit LiveGame(const std::string& level = "stone_garden", PowerupBits powerups = 0)
        : bench(level, 2, powerups)
    {
        bench.Mode().mTracesState = powerups != 0;
        bench.Mode().mDrawEvery = powerups != 0 ? 1 : 0;
        for (int shot = 0; shot < 3; ++shot)
        {
            bench.Mode().mTrace.clear();
            bench.Mode().mStates.clear();
            bench.PlayShot(shot);
        }
        lastEnd = bench.Mode().mEnds.back();
        lastTrace = bench.Mode().mTrace;
        lastStates = bench.Mode().mStates;
    }
};

}

TEST(Replay, EachShotIsRecorded)
{
    LiveGame game;
    ReplayMgr& mgr = game.bench.Mgr();
    ASSERT_EQ(mgr.GetCount(), 3);
    EXPECT_EQ(mgr.GetMode(), ReplayMgr::kIdle);
    for (int i = 0; i < 3; ++i)
    {
        Replay* replay = mgr.GetReplay(i);
        EXPECT_EQ(replay->GetLevelPath(), "levels/stone_garden.bin");
        EXPECT_TRUE(replay->HasSnapshot());
        EXPECT_FALSE(replay->GetEvents().empty());
        for (size_t e = 1; e < replay->GetEvents().size(); ++e)
            EXPECT_LE(replay->GetEvents()[e - 1].mUpdate, replay->GetEvents()[e].mUpdate);
    }
    EXPECT_EQ(mgr.GetReplay(3), nullptr);
    EXPECT_EQ(mgr.GetReplay(-1), nullptr);
}

// Live play and its replay agree bit for bit at every update of the shot,
// however many steps run per frame and in slow motion.
TEST(Replay, PlaybackEqualsLivePlay)
{
    LiveGame game;
    struct Case
    {
        const char* name;
        int steps;
        bool slow;
    };
    const Case cases[] = {{"1 step", 1, false}, {"4 steps", 4, false}, {"10 steps", 10, false}, {"slow", 1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ReplayBench& bench = game.bench;
        bench.Mode().mTrace.clear();
        ASSERT_TRUE(bench.Mgr().StartPlayback());
        EXPECT_EQ(bench.Mgr().GetCurrentIndex(), 2);
        // The pre-roll: 30 held updates, the launch on the last.
        for (int i = 0; i < ReplayMgr::kPreRoll; ++i)
        {
            EXPECT_EQ(bench.Mgr().GetPlaybackUpdate(), 0);
            EXPECT_NE(bench.Level().GetPlayState(), LevelInstance::kShotInPlay) << i;
            bench.Mode().Step();
        }
        EXPECT_EQ(bench.Level().GetPlayState(), LevelInstance::kShotInPlay);
        EXPECT_EQ(bench.Mgr().GetHoldCount(), 0);
        bench.PlayBack(c.steps, c.slow);
        EXPECT_EQ(bench.Mode().mEnds.back(), game.lastEnd);
        EXPECT_EQ(bench.Mode().mTrace, game.lastTrace);
        EXPECT_FALSE(gSyncErrorShown);
        bench.Mgr().StopPlayback();
        EXPECT_EQ(bench.Mgr().GetMode(), ReplayMgr::kIdle);
    }
}

// The guide's path is worked out in the update, so whether frames are
// drawn (and work it out for the picture) changes nothing of the play
// state, while the player aims and through the shot.
TEST(Replay, DrawnFramesLeaveThePlayStateAlone)
{
    std::vector<std::string> runs[2];
    for (int draws = 0; draws < 2; ++draws)
    {
        ReplayBench bench("first_light", 2, kPowerupGuide);
        bench.Mode().mDrawEvery = draws;
        bench.Mode().mTracesState = true;
        // The aim sweeps round, so that the guide passes over orbs.
        for (int i = 0; i < 300; ++i)
        {
            if (i % 5 == 0)
                bench.Mode().ApplyReplayEvent(ReplayEvent::InitRotatePaddle(0.03f));
            bench.Mode().Step();
            runs[draws].push_back(PlayStateBytes(bench.Level()));
        }
        bench.PlayShot(0);
        runs[draws].insert(runs[draws].end(), bench.Mode().mStates.begin(), bench.Mode().mStates.end());
    }
    EXPECT_EQ(StateDifference(runs[0], runs[1]), "");
}

// The sync checks recorded every 50 updates are compared in playback; a
// changed recorded value is reported.
TEST(Replay, SyncChecksCatchADifference)
{
    LiveGame game;
    ReplayBench& bench = game.bench;
    Replay* last = bench.Mgr().GetReplay(2);
    std::vector<ReplayEvent> checks;
    for (const ReplayEvent& e : last->GetEvents())
        if (e.mType == ReplayEvent::kSyncCheck)
            checks.push_back(e);
    ASSERT_FALSE(checks.empty());
    EXPECT_EQ(checks[0].mUpdate, 50);

    ASSERT_TRUE(bench.Mgr().StartPlayback());
    bench.PlayBack(1, false);
    EXPECT_FALSE(gSyncErrorShown);
    EXPECT_EQ(gSyncCheckIndex, 0);   // cleared at each playback update

    // The same replay with the recorded pair of update 50 changed.
    bench.Mgr().StopPlayback();
    DataSync out;
    out.SetWriterMemory(1024);
    out.SetVersion(17);
    last->Sync(out);
    Bytes bytes = Written(out);
    const Bytes check50 = {4, 50, 0, 0, 0};
    auto at = std::search(bytes.begin(), bytes.end(), check50.begin(), check50.end());
    ASSERT_NE(at, bytes.end());
    at[8] ^= 0x40;   // the high byte of the recorded ball position
    DataSync in;
    in.SetReaderBytes(bytes);
    in.SetVersion(17);
    last->Sync(in);
    last->SetGame(&bench.Mode());
    bench.Mgr().SelectReplay(2);
    ASSERT_TRUE(bench.Mgr().StartPlayback());
    // The board reaches the application through the widget manager, whose
    // platform takes the box and answers "Ok".
    auto* platform = new TestPlatform(&bench.mApp);
    delete bench.mApp.mPlatform;
    bench.mApp.mPlatform = platform;
    bench.mBoard.mManager = bench.mApp.mWidgetManager;
    bench.PlayBack(1, false);
    bench.mBoard.mManager = nullptr;
    ASSERT_EQ(platform->mBoxes.size(), 1u);
    EXPECT_EQ(platform->mBoxes[0].mTitle.ToUTF8().rfind("Sync Error", 0), 0u);
    EXPECT_TRUE(gSyncErrorShown);
    bench.Mgr().StopPlayback();
}

TEST(Replay, StopPlaybackRestoresTheLiveGame)
{
    LiveGame game;
    ReplayBench& bench = game.bench;
    std::string live = bench.Mode().Fingerprint();
    ASSERT_TRUE(bench.Mgr().StartPlayback());
    for (int i = 0; i < 100; ++i)
        bench.Mode().Step();
    EXPECT_NE(bench.Mode().Fingerprint(), live);
    bench.Mgr().StopPlayback();
    EXPECT_EQ(bench.Mode().Fingerprint(), live);
    EXPECT_EQ(bench.Mgr().GetCurrentReplay(), nullptr);
    EXPECT_EQ(bench.Mgr().GetCount(), 3);
}

TEST(Replay, StepWrapsBothWays)
{
    LiveGame game;
    ReplayMgr& mgr = game.bench.Mgr();
    ASSERT_TRUE(mgr.StartPlayback());
    ASSERT_EQ(mgr.GetCurrentIndex(), 2);
    mgr.StepReplay(1);
    EXPECT_EQ(mgr.GetCurrentIndex(), 0);
    EXPECT_EQ(mgr.GetHoldCount(), ReplayMgr::kPreRoll);
    mgr.StepReplay(-1);
    EXPECT_EQ(mgr.GetCurrentIndex(), 2);
    mgr.StepReplay(-1);
    EXPECT_EQ(mgr.GetCurrentIndex(), 1);
    // Stepping does nothing outside playback.
    mgr.StopPlayback();
    mgr.StepReplay(1);
    EXPECT_EQ(mgr.GetMode(), ReplayMgr::kIdle);
}

TEST(Replay, StepInAListOfOneDoesNothing)
{
    ReplayBench bench;
    bench.PlayShot(0);
    ReplayMgr& mgr = bench.Mgr();
    ASSERT_EQ(mgr.GetCount(), 1);
    ASSERT_TRUE(mgr.StartPlayback());
    for (int i = 0; i < 40; ++i)
        bench.Mode().Step();
    int update = bench.Mode().GetUpdateCount();
    mgr.StepReplay(1);
    mgr.StepReplay(-1);
    EXPECT_EQ(mgr.GetCurrentIndex(), 0);
    EXPECT_EQ(mgr.GetHoldCount(), 0);
    EXPECT_EQ(bench.Mode().GetUpdateCount(), update);
}

TEST(Replay, NothingToPlay)
{
    ReplayBench bench;
    EXPECT_FALSE(bench.Mgr().StartPlayback());
    EXPECT_EQ(bench.Mgr().GetMode(), ReplayMgr::kIdle);
    // A replay whose snapshot does not restore leaves the manager idle.
    bench.PlayShot(0);
    Replay* replay = bench.Mgr().GetReplay(0);
    replay->GetSnapshot().Reset();
    EXPECT_FALSE(bench.Mgr().StartPlayback());
    EXPECT_EQ(bench.Mgr().GetMode(), ReplayMgr::kIdle);
    EXPECT_EQ(bench.Mgr().GetHoldCount(), 0);
}

namespace
{

RefPtr<ReplayMgr::RewindState> StateAt(int update)
{
    RefPtr<ReplayMgr::RewindState> state(new ReplayMgr::RewindState());
    state->mUpdate = update;
    state->mCursor = update / 10;
    return state;
}

// Plays the shot back to update `at`, keeps a snapshot there (by hand),
// plays on to update `on` and rewinds; the snapshot kept. The trace starts
// with the playback.
RefPtr<ReplayMgr::RewindState> RewindAfterASnapshot(ReplayBench& bench, int at, int on)
{
    EXPECT_TRUE(bench.Mgr().StartPlayback());
    bench.Mode().mTrace.clear();
    while (bench.Mgr().GetHoldCount() > 0 || bench.Mode().GetUpdateCount() < at)
        bench.Mode().Step();
    RefPtr<ReplayMgr::RewindState> state(new ReplayMgr::RewindState());
    bench.Mode().SaveSnapshot(state->mState);
    state->mUpdate = at;
    state->mCursor = bench.Mgr().GetCurrentReplay()->GetCursor();
    bench.Mgr().AddSnapshot(state);
    while (bench.Mode().GetUpdateCount() < on)
        bench.Mode().Step();
    bench.Mgr().RewindFrom(at + ReplayMgr::kRewindGap + 1);
    return state;
}

std::vector<int> Updates(const ReplayMgr& mgr)
{
    std::vector<int> updates;
    for (const RefPtr<ReplayMgr::RewindState>& s : mgr.GetSnapshots())
        updates.push_back(s->mUpdate);
    return updates;
}

}

TEST(ReplayMgr, PruneDropsTheClosestKeepingFirstAndLastThree)
{
    ReplayMgr mgr(nullptr);
    for (int u = 200; u <= 4000; u += 200)
        mgr.AddSnapshot(StateAt(u));
    std::vector<int> expected;
    for (int u = 200; u <= 4000; u += 200)
        if (u != 400)
            expected.push_back(u);
    EXPECT_EQ(Updates(mgr), expected);

    // The smallest gap wins; the first and the last three are never taken.
    ReplayMgr other(nullptr);
    const int updates[] = {0, 10, 200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800,
                           2000, 2200, 2400, 2600, 2800, 3000, 3010, 3020, 3030};
    for (int u : updates)
        other.AddSnapshot(StateAt(u));
    std::vector<int> left = Updates(other);
    EXPECT_EQ(left.size(), ReplayMgr::kMaxSnapshots);
    EXPECT_EQ(left.front(), 0);
    EXPECT_EQ(std::vector<int>(left.end() - 3, left.end()), (std::vector<int>{3010, 3020, 3030}));
    EXPECT_EQ(std::count(left.begin(), left.end(), 10), 0);
}

// Rewinds of a real played-back shot: the snapshot taken, its cursor, and
// playing on after the rewind ends as without it.
TEST(ReplayMgr, RewindPlaysOnToTheSameEnd)
{
    LiveGame game;
    ReplayBench& bench = game.bench;
    ASSERT_TRUE(bench.Mgr().StartPlayback());
    for (int i = 0; i < ReplayMgr::kPreRoll; ++i)
        bench.Mode().Step();
    // With no snapshot: back to the start, launched on the next update.
    for (int i = 0; i < 50; ++i)
        bench.Mode().Step();
    bench.Mgr().Rewind();
    EXPECT_EQ(bench.Mgr().GetHoldCount(), 1);
    bench.Mode().Step();
    EXPECT_EQ(bench.Level().GetPlayState(), LevelInstance::kShotInPlay);
    EXPECT_EQ(bench.Mode().GetUpdateCount(), 0);
    bench.Mode().mTrace.clear();
    bench.PlayBack(1, false);
    EXPECT_EQ(bench.Mode().mEnds.back(), game.lastEnd);
    EXPECT_EQ(bench.Mode().mTrace, game.lastTrace);
}

// A snapshot taken at update 20 of a played-back shot (by hand: the shots
// of the data set's levels end before the first one at 200) brings back the
// game and the replay's cursor of that update.
TEST(ReplayMgr, RewindToASnapshotPlaysOnToTheSameEnd)
{
    LiveGame game;
    ReplayBench& bench = game.bench;
    ASSERT_GT(game.lastTrace.size(), 40u);
    const RefPtr<ReplayMgr::RewindState> state = RewindAfterASnapshot(bench, 20, 40);
    EXPECT_EQ(bench.Mode().GetUpdateCount(), 20);
    EXPECT_EQ(bench.Mgr().GetCurrentReplay()->GetCursor(), state->mCursor);
    EXPECT_TRUE(bench.Mgr().GetSnapshots().empty());
    bench.Mode().mTrace.resize(20);
    bench.PlayBack(1, false);
    EXPECT_EQ(bench.Mode().mEnds.back(), game.lastEnd);
    EXPECT_EQ(bench.Mode().mTrace, game.lastTrace);
}

// Rewinds land on the play state that the live game had at that update,
// byte for byte, on every level of a table and at every update of the
// shot's rest: what the orbs were looking at comes back with them.
TEST(ReplayMgr, ARewindBringsBackThePlayStateBytes)
{
    for (const char* level : {"first_light", "s13m04c"})
    {
        SCOPED_TRACE(level);
        LiveGame game(level, kPowerupGuide);
        ReplayBench& bench = game.bench;
        const std::vector<std::string>& live = game.lastStates;
        ASSERT_GT(live.size(), 60u);
        RewindAfterASnapshot(bench, 40, 60);
        bench.Mode().mStates.assign(live.begin(), live.begin() + 40);
        bench.PlayBack(1, false);
        EXPECT_EQ(StateDifference(live, bench.Mode().mStates, 40), "");
    }
}

TEST(ReplayMgr, RewindTable)
{
    struct Case
    {
        int now;
        int restored;   // -1: back to the start
        std::vector<int> kept;
    };
    const Case cases[] = {{1050, 800, {}}, {1101, 1000, {800}}, {1100, 800, {}}, {850, -1, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.now);
        LiveGame game("first_light");
        ReplayBench& bench = game.bench;
        ASSERT_TRUE(bench.Mgr().StartPlayback());
        for (int i = 0; i < ReplayMgr::kPreRoll + 10; ++i)
            bench.Mode().Step();
        bench.Mgr().ClearSnapshots();
        bench.Mgr().AddSnapshot(StateAt(800));
        bench.Mgr().AddSnapshot(StateAt(1000));
        // Each state restores the live fingerprint of a marker update.
        for (const RefPtr<ReplayMgr::RewindState>& s : bench.Mgr().GetSnapshots())
            bench.Mode().SaveSnapshot(s->mState);
        bench.Mgr().RewindFrom(c.now);
        EXPECT_EQ(Updates(bench.Mgr()), c.kept);
        if (c.restored < 0)
        {
            EXPECT_EQ(bench.Mgr().GetHoldCount(), 1);
            EXPECT_EQ(bench.Mgr().GetCurrentReplay()->GetCursor(), 0);
        }
        else
        {
            EXPECT_EQ(bench.Mgr().GetHoldCount(), 0);
            EXPECT_EQ(bench.Mgr().GetCurrentReplay()->GetCursor(),
                      std::min<int>(c.restored / 10, int(bench.Mgr().GetCurrentReplay()->GetEvents().size())));
        }
    }
}

TEST(Replay, StreamFormAndDamage)
{
    RefPtr<Replay> replay(new Replay());
    replay->AddEvent(ReplayEvent::InitTargetAngle(0.5f));
    DataSync snapshot;
    replay->GetSnapshot().SetWriterMemory(16);
    uint32_t marker = 0xABCD;
    replay->GetSnapshot().SyncLong(marker);
    DataSync out;
    out.SetWriterMemory(64);
    out.SetVersion(17);
    replay->Sync(out);
    Bytes bytes = Written(out);
    EXPECT_EQ(bytes, (Bytes{1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0x3F, 4, 0, 0, 0, 0xCD, 0xAB, 0, 0}));

    RefPtr<Replay> read(new Replay());
    DataSync in;
    in.SetReaderBytes(bytes);
    in.SetVersion(17);
    read->Sync(in);
    ASSERT_EQ(read->GetEvents().size(), 1u);
    EXPECT_EQ(read->GetEvents()[0].mType, ReplayEvent::kTargetAngle);
    EXPECT_EQ(Written(read->GetSnapshot()), (Bytes{0xCD, 0xAB, 0, 0}));

    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    const Case damaged[] = {
        {"51 events without TCEV", {51, 0, 0, 0, 7, 0, 0, 0, 0}},
        {"a huge count", {0xFF, 0xFF, 0xFF, 0x7F, 'T', 'C', 'E', 'V', 7, 0, 0, 0, 0}},
        {"a snapshot longer than the file", {0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 1, 2, 3}},
        {"a negative snapshot length", {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : damaged)
    {
        SCOPED_TRACE(c.name);
        DataSync bad;
        bad.SetReaderBytes(c.bytes);
        bad.SetVersion(17);
        RefPtr<Replay> r(new Replay());
        EXPECT_THROW(r->Sync(bad), OakException);
    }
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        DataSync bad;
        bad.SetReaderBytes(part);
        bad.SetVersion(17);
        RefPtr<Replay> r(new Replay());
        EXPECT_THROW(r->Sync(bad), OakException) << cut;
    }
}

TEST(Replay, ASnapshotKeepsThePhysicsDataVersionItCarries)
{
    // A stream written while the physics data had version 2.
    const int current = gPhysObjVersion;
    gPhysObjVersion = 2;
    DataSync written;
    written.SetWriterMemory(64);
    SyncSaveVersion(written);
    gPhysObjVersion = current;
    const bool wasInSnapshot = gInGameSnapshot;
    for (bool snapshot : {true, false})
    {
        SCOPED_TRACE(snapshot ? "snapshot" : "level file");
        gInGameSnapshot = snapshot;
        DataSync reading;
        reading.SetReaderFromSync(written);
        SyncSaveVersion(reading);
        EXPECT_EQ(reading.GetVersion(), kSaveVersion);
        // A snapshot's objects follow with the version it carries; a file's
        // header leaves the current one in effect.
        EXPECT_EQ(gPhysObjVersion, snapshot ? 2 : current);
        gPhysObjVersion = current;
    }
    gInGameSnapshot = wasInSnapshot;
}
