/*
 * Checks the relax game on the RelaxBench board, whose level files A, B and C have pars 4, 6 and 8
 * and whose next-level hook answers B, or C after B. StartRelax makes a game, names its level and
 * starts it on the board. Each case then drives the game through restarts, switches, shots,
 * dialogs, load failures, saving and the player's profile. Several checks read shared globals that
 * the bench resets: gLastRelaxLevel, the last level a relax game loaded, and gKeyCommandActive,
 * under which a switch comes without a slide.
 */
#include "play/RelaxLogic.h"

#include "RelaxBench.h"
#include "common/ImageMgr.h"
#include "play/GameFactories.h"
#include "progress/BulwarkProfile.h"
#include "streams/DataSync.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Lark;

namespace
{

// A relax game begun on the board on the given level file.
RefPtr<RelaxLogic> StartRelax(RelaxBench& bench, const std::string& path)
{
    // The level name is set before StartGame so the start loads that file; the returned RefPtr
    // keeps the game alive when the board later drops or swaps it.
    RefPtr<RelaxLogic> relax(new RelaxLogic(bench.mBoard));
    relax->SetLevelName(path);
    bench.mBoard->StartGame(relax.Get());
    return relax;
}

bool CacheHasMarker(RelaxBench& bench)
{
    // The marker is a sentinel entry added with no picture; finding it shows that the board's
    // image cache was not cleared.
    return bench.mBoard->GetImageCache()->mImages.count("marker") == 1;
}

}

TEST(RelaxLogic, BeginsOnTheNamedLevelWaitingForTheFirstShot)
{
    RelaxBench bench;
    RefPtr<RelaxLogic> relax = StartRelax(bench, bench.mLevelA);
    ASSERT_NE(relax->GetLevel(), nullptr);
    EXPECT_EQ(relax->GetMode(), GameLogic::kModeRelax);
    EXPECT_EQ(relax->GetLevel()->GetFilePath(), bench.mLevelA);
    EXPECT_FALSE(relax->HasTransition()) << "the first level comes without a slide";
    EXPECT_EQ(relax->GetLevel()->GetPlayState(), LevelInstance::kWaitingForShot);
    EXPECT_EQ(relax->GetLevel()->GetShotsTaken(), 1) << "the first shot was started";
    EXPECT_TRUE(relax->GetPendingLevelName().empty());
    EXPECT_EQ(gLastRelaxLevel, bench.mLevelA);
    EXPECT_EQ(relax->GetShotLimit(), relax->GetLevel()->GetLevelInfo()->GetTarget(2));
}

// Restarts and switches: what the level becomes, whether it slides in, and
// whether the board's image cache survives.
TEST(RelaxLogic, RestartAndSwitchTable)
{
    struct Case
    {
        const char* name;
        std::function<void(RelaxBench&, RelaxLogic&)> act;
        char expectedLevel; // 'A', 'B', '-' (no path)
        bool sameObject;    // the level object is the one before the act
        bool slides;        // a transition runs after the act
        bool cacheKept;
    };
    // Reloading the same path happens at once and keeps the cache; moving to another level slides
    // in and clears it unless a key command is active. Without a path, Restart moves on to B,
    // since the hook answers B for the empty name, while RestartGame leaves the empty level.
    const Case cases[] = {
        {"Restart(false) with a path reloads it", [](RelaxBench&, RelaxLogic& r) { r.Restart(false); }, 'A', false,
         false, true},
        {"Restart(false) without a path moves on",
         [](RelaxBench&, RelaxLogic& r) {
             r.NewLevel();
             r.Restart(false);
         },
         'B', false, true, false},
        {"Restart(true) moves on", [](RelaxBench&, RelaxLogic& r) { r.Restart(true); }, 'B', false, true, false},
        {"RestartGame without a path does nothing",
         [](RelaxBench& b, RelaxLogic& r) {
             r.NewLevel();
             // The marker is added again after NewLevel so that the cache check covers RestartGame
             // alone.
             b.mBoard->GetImageCache()->AddImage("marker", nullptr);
             r.RestartGame();
         },
         '-', true, false, true},
        {"RestartGame with a path reloads it", [](RelaxBench&, RelaxLogic& r) { r.RestartGame(); }, 'A', false,
         false, true},
        {"the loaded path again: at once", [](RelaxBench& b, RelaxLogic& r) { r.SwitchToLevel(b.mLevelA); }, 'A',
         false, false, true},
        {"another path slides in", [](RelaxBench& b, RelaxLogic& r) { r.SwitchToLevel(b.mLevelB); }, 'B', false,
         true, false},
        {"a switch during a key command comes at once",
         [](RelaxBench& b, RelaxLogic& r) {
             gKeyCommandActive = true;
             r.SwitchToLevel(b.mLevelB);
             gKeyCommandActive = false;
         },
         'B', false, false, false},
        {"the developer key '}' switches at once",
         [](RelaxBench& b, RelaxLogic& r) {
             b.mApp.mDebugKeys = true;
             // With debug keys on, '}' calls the adjacent-level hook with previous false; the
             // switch inside it counts as a key command and so comes without a slide.
             RelaxLogic::sHooks.mLoadAdjacentLevel = [&b](RelaxLogic* relax, bool previous) {
                 EXPECT_FALSE(previous);
                 relax->SwitchToLevel(b.mLevelB);
             };
             EXPECT_TRUE(r.KeyChar('}'));
             EXPECT_FALSE(gKeyCommandActive) << "the flag is lowered after the key";
         },
         'B', false, false, false},
        {"without debug keys '}' does nothing",
         [](RelaxBench& b, RelaxLogic& r) {
             b.mApp.mDebugKeys = false;
             // The hook is installed but never called, so level A, its object and the cache stay.
             RelaxLogic::sHooks.mLoadAdjacentLevel = [&b](RelaxLogic* relax, bool) {
                 relax->SwitchToLevel(b.mLevelB);
             };
             r.KeyChar('}');
         },
         'A', true, false, true},
        {"the next level", [](RelaxBench&, RelaxLogic& r) { r.GoToNextLevel(); }, 'B', false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RelaxBench bench;
        RefPtr<RelaxLogic> relax = StartRelax(bench, bench.mLevelA);
        bench.mBoard->GetImageCache()->AddImage("marker", nullptr);
        c.act(bench, *relax);
        LevelInstance* before = relax->GetLevel();
        EXPECT_EQ(relax->HasTransition(), c.slides);
        EXPECT_EQ(CacheHasMarker(bench), c.cacheKept);
        // Finishing the slide makes the incoming level the current one before its path is
        // compared.
        if (relax->HasTransition())
            relax->FinishTransitions();
        ASSERT_EQ(bench.mBoard->GetLogic(), relax.Get());
        ASSERT_NE(relax->GetLevel(), nullptr);
        const std::string expected = c.expectedLevel == 'A' ? bench.mLevelA
                                     : c.expectedLevel == 'B' ? bench.mLevelB
                                                              : std::string();
        EXPECT_EQ(relax->GetLevel()->GetFilePath(), expected);
        if (c.sameObject)
        {
            EXPECT_EQ(relax->GetLevel(), before);
        }
        if (c.expectedLevel != '-')
        {
            // Every loaded level has its first shot started, so one shot is counted.
            EXPECT_EQ(relax->GetLevel()->GetShotsTaken(), 1) << "the new level starts its shot";
        }
    }
}

TEST(RelaxLogic, TheNextLevelIsAskedWithTheCurrentFileName)
{
    RelaxBench bench;
    RefPtr<RelaxLogic> relax = StartRelax(bench, bench.mLevelB);
    // The hook receives the bare file name, not the folder path, and answers C after b.bin.
    relax->GoToNextLevel();
    relax->FinishTransitions();
    ASSERT_EQ(bench.mAsked.size(), 1u);
    EXPECT_EQ(bench.mAsked[0], "b.bin");
    EXPECT_EQ(relax->GetLevel()->GetFilePath(), bench.mLevelC);
}

TEST(RelaxLogic, TheLastRelaxLevelIsResumedOnce)
{
    RelaxBench bench;
    StartRelax(bench, bench.mLevelA);
    // Dropping the game from the board leaves its level path in gLastRelaxLevel.
    bench.mBoard->SetLogic(nullptr);
    ASSERT_EQ(gLastRelaxLevel, bench.mLevelA);

    RefPtr<RelaxLogic> second(new RelaxLogic(bench.mBoard));
    // UseLastLevelName takes the shared name and empties it, so only one later game resumes it;
    // the start then loads that level without asking the level list.
    second->UseLastLevelName();
    EXPECT_TRUE(gLastRelaxLevel.empty()) << "the shared name is consumed";
    bench.mBoard->StartGame(second.Get());
    EXPECT_EQ(second->GetLevel()->GetFilePath(), bench.mLevelA);
    EXPECT_TRUE(bench.mAsked.empty()) << "the level list was not asked";

    // Playing it set the name again; taken once more it is gone.
    RefPtr<RelaxLogic> third(new RelaxLogic(bench.mBoard));
    // Cleared here so the third game finds no name; the list then answers B for the empty current
    // name.
    gLastRelaxLevel.clear();
    third->UseLastLevelName();
    bench.mBoard->StartGame(third.Get());
    EXPECT_EQ(third->GetLevel()->GetFilePath(), bench.mLevelB) << "without a last level the list decides";
}

TEST(RelaxLogic, MedalRankFollowsTheShotsAgainstTheTargets)
{
    RelaxBench bench;
    // StartRelax has already counted one shot, so the loop only adds shots up to the gold target.
    RefPtr<RelaxLogic> relax = StartRelax(bench, bench.mLevelC); // par 8
    LevelInstance* level = relax->GetLevel();
    const int gold = level->GetLevelInfo()->GetTarget(0);
    const int silver = level->GetLevelInfo()->GetTarget(1);
    ASSERT_GT(silver, gold);
    while (level->GetShotsTaken() < gold)
        level->StartShot();
    EXPECT_EQ(level->GetShotsTaken(), gold);
    EXPECT_EQ(relax->GetMedalRank(), 0) << "shots equal to the gold target give gold";
    level->StartShot();
    // One shot past gold gives rank 1; going past the silver target gives rank 2.
    EXPECT_EQ(relax->GetMedalRank(), 1);
    while (level->GetShotsTaken() <= silver)
        level->StartShot();
    EXPECT_EQ(relax->GetMedalRank(), 2);
}

TEST(RelaxLogic, RunningOutOfBallsShowsTheNoticeWhoseCloseReloads)
{
    RelaxBench bench;
    RefPtr<RelaxLogic> relax = StartRelax(bench, bench.mLevelA);
    LevelInstance* level = relax->GetLevel();
    // Shots are started up to the limit itself without ending the level; the next attempt is
    // refused and ends it.
    const int limit = relax->GetShotLimit();
    while (level->GetShotsTaken() < limit)
        level->StartShot();
    EXPECT_EQ(bench.DialogOf(RelaxLogic::kOutOfBallsDialog), nullptr);
    EXPECT_FALSE(relax->IsLevelEnded());

    level->StartShot();
    EXPECT_EQ(level->GetShotsTaken(), limit) << "no shot beyond the allowance";
    EXPECT_TRUE(relax->IsLevelEnded());
    EXPECT_EQ(level->GetPlayState(), LevelInstance::kLevelFinished);
    ASSERT_NE(bench.DialogOf(RelaxLogic::kOutOfBallsDialog), nullptr);

    // Button 1000 on the notice closes it and reloads the same file at once, as a fresh level
    // object with its first shot.
    relax->DialogButtonDepress(RelaxLogic::kOutOfBallsDialog, 1000);
    EXPECT_EQ(bench.DialogOf(RelaxLogic::kOutOfBallsDialog), nullptr);
    ASSERT_NE(relax->GetLevel(), level);
    EXPECT_EQ(relax->GetLevel()->GetFilePath(), bench.mLevelA);
    EXPECT_FALSE(relax->HasTransition());
    EXPECT_EQ(relax->GetLevel()->GetShotsTaken(), 1);
    EXPECT_FALSE(relax->IsLevelEnded());
}

TEST(RelaxLogic, AFileThatFailsInLoadLevelLeavesAnEmptyLevel)
{
    RelaxBench bench;
    RefPtr<RelaxLogic> relax = StartRelax(bench, bench.mLevelA);
    // Four bytes that the level reader rejects; the name is cleared first so the check shows that
    // the failed load records nothing.
    const std::string bad = bench.mFolder.Write("levels/bad.bin", std::vector<uint8_t>{115, 0, 0, 0});
    gLastRelaxLevel.clear();
    // LoadLevel reports the failure in a platform message box and keeps this game with an empty
    // level.
    EXPECT_FALSE(relax->LoadLevel(bad));
    ASSERT_FALSE(bench.mApp.Platform().mBoxes.empty());
    EXPECT_EQ(bench.mApp.Platform().mBoxes.back().mTitle.ToStdString(), "Level Load Error");
    EXPECT_EQ(bench.mBoard->GetLogic(), relax.Get()) << "the game stays";
    ASSERT_NE(relax->GetLevel(), nullptr);
    EXPECT_TRUE(relax->GetLevel()->GetObjects().empty());
    EXPECT_TRUE(gLastRelaxLevel.empty());

    // A good file afterwards loads normally and records its path.
    EXPECT_TRUE(relax->LoadLevel(bench.mLevelB));
    EXPECT_EQ(gLastRelaxLevel, bench.mLevelB);
    EXPECT_FALSE(relax->GetLevel()->GetObjects().empty());
}

TEST(RelaxLogic, AFileThatFailsInSwitchToLevelShowsTheBoardsLoadError)
{
    RelaxBench bench;
    RefPtr<RelaxLogic> relax = StartRelax(bench, bench.mLevelA);
    // Unlike LoadLevel, a failed switch replaces the game with a bare-mode logic showing the
    // board's load error dialog, while gLastRelaxLevel keeps level A.
    EXPECT_FALSE(relax->SwitchToLevel(bench.mFolder.Path("levels/missing.bin")));
    ASSERT_NE(bench.mBoard->GetLogic(), nullptr);
    EXPECT_NE(bench.mBoard->GetLogic(), relax.Get());
    EXPECT_EQ(bench.mBoard->GetLogic()->GetMode(), GameLogic::kModeBare);
    EXPECT_NE(bench.DialogOf(Board::kLoadErrorDialog), nullptr);
    EXPECT_EQ(gLastRelaxLevel, bench.mLevelA);
}

TEST(RelaxLogic, AWonLevelCelebratesAndIgnoresPresses)
{
    RelaxBench bench;
    RefPtr<RelaxLogic> relax = StartRelax(bench, bench.mLevelA);
    // Completing the level ends it and starts a celebration during which input is refused; moving
    // to the next level ends both.
    relax->OnLevelComplete();
    EXPECT_TRUE(relax->IsLevelEnded());
    EXPECT_TRUE(relax->IsCelebrating());
    EXPECT_FALSE(relax->AcceptsInput());
    relax->GoToNextLevel();
    EXPECT_FALSE(relax->IsCelebrating()) << "the switch stops the celebration";
    EXPECT_FALSE(relax->IsLevelEnded());
}

// The relax record after the base's: the finished bit, aligned, and a 16-bit
// zero (read and ignored).
TEST(RelaxLogic, SavedFormBytes)
{
    RelaxBench bench;
    RefPtr<RelaxLogic> relax = StartRelax(bench, bench.mLevelA);
    struct Case
    {
        bool finished;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {{false, {0x00, 0x00, 0x00}}, {true, {0x01, 0x00, 0x00}}};
    for (const Case& c : cases)
    {
        // gGameFileBody is raised only around each write and read, and lowered at the end of the
        // case.
        bool& body = gGameFileBody;
        body = true;
        // OnLevelEnd sets the finished bit and ResetState(false) clears it, so the first byte
        // holds 1 or 0.
        if (c.finished)
            relax->OnLevelEnd();
        else
            relax->ResetState(false);
        DataSync out;
        out.SetWriterMemory(64);
        out.SetVersion(17);
        relax->Sync(out);
        const uint8_t* data = out.GetWriter()->GetData();
        EXPECT_EQ(std::vector<uint8_t>(data, data + out.GetWriter()->GetLength()), c.bytes);

        // A game with no board is enough to read the record back.
        RefPtr<RelaxLogic> back(new RelaxLogic(nullptr));
        std::vector<uint8_t> in = c.bytes;
        // Non-zero bytes in the reserved field must not change what is read.
        in[1] = 0x34; // the reserved field is ignored
        in[2] = 0x12;
        DataSync reader;
        reader.SetReaderBytes(in);
        reader.SetVersion(17);
        back->Sync(reader);
        EXPECT_EQ(back->IsLevelEnded(), c.finished);
        body = false;
    }
}

TEST(RelaxLogic, TheSavedGameFactoryMakesRelaxAndDuel)
{
    RelaxBench bench;
    // The factory maps each mode to its logic class: a relax game that is not a DuelLogic, and a
    // DuelLogic reporting the duel mode.
    RefPtr<GameLogic> relax(CreateGameLogicByType(GameLogic::kModeRelax, bench.mBoard));
    EXPECT_NE(dynamic_cast<RelaxLogic*>(relax.Get()), nullptr);
    EXPECT_EQ(dynamic_cast<DuelLogic*>(relax.Get()), nullptr);
    RefPtr<GameLogic> duel(CreateGameLogicByType(GameLogic::kModeDuel, bench.mBoard));
    EXPECT_NE(dynamic_cast<DuelLogic*>(duel.Get()), nullptr);
    EXPECT_EQ(duel->GetMode(), GameLogic::kModeDuel);
}

// The player's record of the level is read when it loads and takes the
// level's result when it ends (fewer shots, higher score).
TEST(RelaxLogic, TheLevelRecordIsReadAndUpdated)
{
    RelaxBench bench;
    RefPtr<BulwarkProfile> player(new BulwarkProfile());
    player->mNoSave = true;
    // Gives level A a prior record of 3 shots and 500 points on a profile with mNoSave set.
    player->RecordLevelResult(bench.mLevelA, 3, 500, false);
    RelaxLogic::sHooks.mProfile = [&player] { return player.Get(); };

    RefPtr<RelaxLogic> relax = StartRelax(bench, bench.mLevelA);
    // Loading the level copies the player's record into the game.
    EXPECT_EQ(relax->GetBestShots(), 3);
    EXPECT_EQ(relax->GetRecord().mBestScore, 500);

    relax->GetLevel()->AddScore(40);
    // Ending with one shot and 40 points lowers the stored best shots to 1 but leaves the best
    // score at 500, the higher value.
    relax->OnLevelEnd();
    ProfileRecord* record = player->FindLevelRecord(bench.mLevelA, false);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mBestShots, 1);
    EXPECT_EQ(record->mBestScore, 500);
    EXPECT_EQ(relax->GetRecord().mBestShots, 3) << "the game keeps the record it started with";

    // Switching to B reads that level's record; having none gives -1.
    relax->SwitchToLevel(bench.mLevelB);
    relax->FinishTransitions();
    EXPECT_EQ(relax->GetBestShots(), -1) << "no record of level B";
}
