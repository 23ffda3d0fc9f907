/*
 * Drives a DuelLogic through scripted shots on a bench level and checks turn order, the end of a
 * duel, the winner and next starter, each player's own level copy, per-player powerups, and the
 * saved record's bytes, round trip and refusal of damaged input. DuelBench builds two profiles
 * marked mNoSave, points the static duel-profile hook at them and writes the level. Start must
 * come before Shot or Play, since it creates the duel and starts the game. Shot confirms the
 * next-shot dialog, scores on the current level, then either ends the level as a clear or starts
 * the shot, and Play feeds it two characters at a time. DuelRecord assembles a record's bytes with
 * the low-byte-first Append helpers, and FileBodyScope holds gGameFileBody true while a record is
 * synced.
 */
#include "play/DuelLogic.h"

#include "RelaxBench.h"
#include "core/OakException.h"
#include "play/ReplayDetails.h"
#include "progress/BulwarkProfile.h"
#include "streams/DataSync.h"
#include "tests/support/DataFolderScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

namespace
{

// A duel on the bench's level B, with two named players of the test.
struct DuelBench : RelaxBench
{
    // Indexed by player number; the hook hands these to the duel.
    RefPtr<BulwarkProfile> mPlayers[2];
    RefPtr<DuelLogic> mDuel;
    std::vector<int> mShooters; // the player of each confirmed shot

    DuelBench()
    {
        const char* names[2] = {"Ann", "Bo"};
        for (int i = 0; i < 2; ++i)
        {
            mPlayers[i] = new BulwarkProfile();
            mPlayers[i]->mNoSave = true;
            mPlayers[i]->mName = LarkString(names[i]);
        }
        // The hook is static, so each new bench replaces the last; it captures this and returns
        // the bench's own profile for player 0 or 1.
        RelaxLogic::sHooks.mDuelProfile = [this](int i) { return mPlayers[i].Get(); };
        mLevelB = WriteLevel("levels/duel.bin", 6, 3, 0);
    }

    void Start(int starter)
    {
        // Set before the duel is built and the game started; TurnTable then sees GetStartingPlayer
        // report this value.
        gNextDuelStarter = starter;
        mDuel = new DuelLogic(mBoard);
        mDuel->SetLevelName(mLevelB);
        mBoard->StartGame(mDuel.Get());
    }

    // An open next-shot dialog is the test's sign that the duel waits for the current player to
    // confirm a shot.
    bool AwaitsConfirm() { return DialogOf(DuelLogic::kNextShotDialog) != nullptr; }

    // One shot: the next-shot dialog is confirmed, the shot scores points and
    // ends: 'm' a miss, 'r' a miss whose ball is given back, 'c' the level
    // cleared, 'x' cleared with the ball given back.
    void Shot(char outcome, int points)
    {
        // An ASSERT in a void helper only leaves this function, so Play checks HasFatalFailure
        // after each call.
        ASSERT_TRUE(AwaitsConfirm()) << "no next-shot dialog before shot " << mShooters.size() + 1;
        // Taken before confirming, while the current player is still the one about to shoot.
        mShooters.push_back(mDuel->GetCurrentPlayer());
        mDuel->DialogButtonDepress(DuelLogic::kNextShotDialog, 1000);
        ASSERT_FALSE(AwaitsConfirm());
        LevelInstance* level = mDuel->GetLevel();
        level->AddScore(points);
        if (outcome == 'r' || outcome == 'x')
            level->RefundShot();
        if (outcome == 'c' || outcome == 'x')
        {
            // As the level reports a clear: the end, then the completion.
            mDuel->OnLevelEnd();
            level->EndShot(true);
            // Updates run until the next-shot countdown reaches zero, capped at 100 so a countdown
            // that never falls cannot hang the test.
            for (int i = 0; i < 100 && mDuel->GetNextShotCountdown() > 0; ++i)
                mDuel->Update();
        }
        else
        {
            // A miss: the shot is started on the level, and the copy test below sees the turn pass
            // after this call.
            level->StartShot();
        }
    }

    void Play(const std::string& script)
    {
        // The i + 1 < size test ignores a trailing odd character; for example "m1c2" gives a
        // 10-point miss, then a 20-point clear.
        for (size_t i = 0; i + 1 < script.size(); i += 2)
        {
            // Two characters a shot: outcome and points in tens ('0'..'9').
            Shot(script[i], (script[i + 1] - '0') * 10);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
};

void AppendShort(std::vector<uint8_t>& b, int v)
{
    // Low byte first: 300 becomes 0x2C, 0x01.
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void AppendLong(std::vector<uint8_t>& b, int v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

void AppendName(std::vector<uint8_t>& b, const std::string& name)
{
    // A two-byte length, then the characters with no terminator: "Ann" is 03 00 followed by the
    // three letters.
    AppendShort(b, static_cast<int>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
}

// The duel's record as a file holds it: the relax part (not finished),
// then the duel's fields.
std::vector<uint8_t> DuelRecord(uint8_t bits, int current, int starting, int score0, int score1)
{
    // Three zero bytes of relax part, then the bits byte, then current and starting player as
    // single bytes, so the first name's length starts at index 6.
    std::vector<uint8_t> b = {0x00, 0x00, 0x00, bits, static_cast<uint8_t>(current), static_cast<uint8_t>(starting)};
    AppendName(b, "Ann");
    AppendLong(b, score0);
    // Player 0's bonus points are 7 and player 1's are 0; the round trip reads the 7 back.
    AppendLong(b, 7);
    AppendName(b, "Bo");
    AppendLong(b, score1);
    AppendLong(b, 0);
    return b;
}

class FileBodyScope
{
public:
    // Sets the flag for the scope and clears it on exit, also when Sync throws; it clears it to
    // false rather than restoring an earlier value.
    FileBodyScope() { gGameFileBody = true; }
    ~FileBodyScope() { gGameFileBody = false; }
};

}

// Scripted duels: who shoots each turn, when the duel ends, who wins and who
// starts the next one.
TEST(DuelLogic, TurnTable)
{
    struct Case
    {
        const char* name;
        int starter;
        const char* script;
        std::vector<int> shooters;
        bool over;
        int winner;
        int nextStarter; // -1: unchanged (the duel goes on)
    };
    // With no clear, the duel runs to the shot limit of 10 each, alternating from player 0.
    const std::vector<int> twenty = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    // Worked case: in "m1m2c3m9" player 0 clears first with 40 and player 1 misses the last shot
    // with 110 in all, yet player 0 wins. When both clear, as in "c1c2", the higher score wins, 20
    // over 10. The winner starts the next duel, and after a tie the player who did not start does.
    const Case cases[] = {
        {"the starter clears first, the other's last shot misses", 0, "m1m2c3m9", {0, 1, 0, 1}, true, 0, 0},
        {"the starter clears first, the other clears too: higher wins", 0, "c1c2", {0, 1}, true, 1, 1},
        {"both clear with equal scores: a tie", 0, "c5c5", {0, 1}, true, -1, 1},
        {"a tie after player 1 started: player 0 starts next", 1, "c5c5", {1, 0}, true, -1, 0},
        {"the second player clears first: over at once", 0, "m9c1", {0, 1}, true, 1, 1},
        {"neither clears: over after the second's 10th shot", 0, "m2m1m2m1m2m1m2m1m2m1m2m1m2m1m2m1m2m1m2m1", twenty,
         true, 0, 0},
        {"neither clears, player 1 scores more", 0, "m1m2m1m2m1m2m1m2m1m2m1m2m1m2m1m2m1m2m1m2", twenty, true, 1, 1},
        {"neither clears, equal: a tie", 0, "m1m1m1m1m1m1m1m1m1m1m1m1m1m1m1m1m1m1m1m1", twenty, true, -1, 1},
        {"a refunded shot keeps the turn", 0, "r1m1m1", {0, 0, 1}, false, -1, -1},
        {"a refunded clear still passes the turn", 0, "x3m0", {0, 1}, true, 0, 0},
        {"player 1 starts and clears first", 1, "c5m9", {1, 0}, true, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DuelBench bench;
        bench.Start(c.starter);
        ASSERT_TRUE(bench.AwaitsConfirm()) << "the first shot waits for its dialog too";
        EXPECT_EQ(bench.mDuel->GetStartingPlayer(), c.starter);
        bench.Play(c.script);
        EXPECT_EQ(bench.mShooters, c.shooters);
        EXPECT_EQ(bench.mDuel->IsDuelOver(), c.over);
        // While the duel goes on, a next-shot dialog must be waiting; once it is over, none may
        // be.
        EXPECT_EQ(bench.AwaitsConfirm(), !c.over);
        if (!c.over)
            continue;
        EXPECT_EQ(bench.mDuel->GetWinner(), c.winner);
        // gNextDuelStarter is the global Start reads, so the finished duel has set who begins the
        // next one.
        EXPECT_EQ(gNextDuelStarter, c.nextStarter);
        EXPECT_TRUE(bench.mDuel->IsLevelEnded());
        EXPECT_EQ(bench.mDuel->GetLevel()->GetPlayState(), LevelInstance::kLevelFinished);
        EXPECT_GT(bench.mDuel->GetCelebrationFrame(), 0);
        // Each player's totals took the result.
        const WinLossRecord& first = bench.mPlayers[0]->GetDuelTotals();
        const WinLossRecord& second = bench.mPlayers[1]->GetDuelTotals();
        // A win counts once for the winner; a tie gives each player one draw, so draws total 2 and
        // losses 0.
        EXPECT_EQ(first.mWins, c.winner == 0 ? 1u : 0u);
        EXPECT_EQ(second.mWins, c.winner == 1 ? 1u : 0u);
        EXPECT_EQ(first.mDraws + second.mDraws, c.winner < 0 ? 2u : 0u);
        EXPECT_EQ(first.mLosses + second.mLosses, c.winner < 0 ? 0u : 1u);
    }
}

TEST(DuelLogic, TheSecondDuelStartsWithTheWinner)
{
    DuelBench bench;
    bench.Start(0);
    bench.Play("m1c1");
    ASSERT_EQ(bench.mDuel->GetWinner(), 1);
    // Cleared so only the second duel's shooters are compared.
    bench.mShooters.clear();
    // The next duel on the next level.
    bench.mDuel->GoToNextLevel();
    // "m1c1" ended with player 1 clearing first; after GoToNextLevel, finishing the transitions
    // starts the next duel.
    bench.mDuel->FinishTransitions();
    EXPECT_FALSE(bench.mDuel->IsDuelOver());
    EXPECT_EQ(bench.mDuel->GetStartingPlayer(), 1);
    bench.Play("m1");
    EXPECT_EQ(bench.mShooters, std::vector<int>({1}));
}

TEST(DuelLogic, EachPlayerKeepsAnOwnLevelCopy)
{
    DuelBench bench;
    bench.Start(0);
    bench.Play("m5");
    // After player 0's 50-point miss the turn has passed, so the duel shows player 1's copy.
    ASSERT_EQ(bench.mDuel->GetCurrentPlayer(), 1);
    LevelInstance* first = bench.mDuel->GetPlayerLevel(0);
    LevelInstance* second = bench.mDuel->GetPlayerLevel(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    EXPECT_EQ(bench.mDuel->GetLevel(), second);
    EXPECT_EQ(second->GetFilePath(), first->GetFilePath());
    EXPECT_EQ(bench.mDuel->GetStoredScore(0), 50);

    // Player 1 breaks a block of their copy and scores less.
    const size_t objects = first->GetObjects().size();
    // Confirmed directly rather than through Shot, so a block can be removed between confirming
    // and starting the shot.
    bench.mDuel->DialogButtonDepress(DuelLogic::kNextShotDialog, 1000);
    PhysObj* block = nullptr;
    // Keeps the last block found; any block will do.
    for (RefPtr<PhysObj>& obj : second->GetObjects())
        if (obj->GetClassType() == BlockRect::kClassType)
            block = obj.Get();
    ASSERT_NE(block, nullptr);
    second->RemoveObjectNow(block);
    second->AddScore(20);
    // Starting the shot passes the turn back to player 0, whose copy kept its objects and score.
    second->StartShot();

    EXPECT_EQ(bench.mDuel->GetLevel(), first);
    EXPECT_EQ(first->GetScore(), 50);
    EXPECT_EQ(second->GetScore(), 20);
    EXPECT_EQ(bench.mDuel->GetStoredScore(1), 20);
    EXPECT_EQ(first->GetObjects().size(), objects);
    EXPECT_EQ(second->GetObjects().size(), objects - 1);
    // Each copy counts only its owner's shot.
    EXPECT_EQ(first->GetShotsTaken(), 1);
    EXPECT_EQ(second->GetShotsTaken(), 1);
}

TEST(DuelLogic, PowerupsAndProfileFollowTheCurrentPlayer)
{
    DuelBench bench;
    bench.mPlayers[0]->SetSelectedPowerups(kPowerupGuide);
    bench.mPlayers[1]->SetSelectedPowerups(0);
    bench.Start(0);
    EXPECT_EQ(bench.mDuel->GetActivePowerups(), kPowerupGuide);
    EXPECT_EQ(bench.mDuel->GetPlayerName(0).ToStdString(), "Ann");
    bench.Play("m1");
    EXPECT_EQ(bench.mDuel->GetCurrentPlayer(), 1);
    // Player 1 selected no powerups, so the active mask changed with the turn.
    EXPECT_EQ(bench.mDuel->GetActivePowerups(), PowerupBits(0));
    EXPECT_EQ(bench.mDuel->GetShotEndDelay(), 10);
    // A limit of 10 matches the shot count after which TurnTable's no-clear cases end.
    EXPECT_EQ(bench.mDuel->GetShotLimit(), 10);
}

// The duel's record after the relax one: four bits, aligned, the current
// and starting player, then name, score and bonus of each player.
TEST(DuelLogic, SavedFormBytesAndRoundTrip)
{
    DuelBench bench;
    bench.Start(1);
    bench.Play("m3");
    // Player 1 started and shot 30, so the bytes carry current 0 and starting 1.
    ASSERT_EQ(bench.mDuel->GetCurrentPlayer(), 0);
    FileBodyScope body;
    DataSync out;
    out.SetWriterMemory(64);
    out.SetVersion(17);
    bench.mDuel->Sync(out);
    const uint8_t* data = out.GetWriter()->GetData();
    std::vector<uint8_t> written(data, data + out.GetWriter()->GetLength());
    std::vector<uint8_t> expected = DuelRecord(0x00, 0, 1, 0, 30);
    // Index 6 + 2 + 3 + 4 = 15 skips the header, the name length, "Ann" and player 0's score to
    // land on the low byte of the bonus; zeroing it turns DuelRecord's 7 into 0.
    expected[6 + 2 + 3 + 4] = 0; // player 0's bonus points: none yet
    EXPECT_EQ(written, expected);

    struct Case
    {
        uint8_t bits;
        bool finished0, finished1, firstTurn, over;
    };
    // Bit 0x01 marks player 0 finished, 0x02 player 1, 0x04 the first turn and 0x08 the duel over;
    // 0x0B combines 0x08, 0x02 and 0x01.
    const Case cases[] = {{0x01, true, false, false, false}, {0x02, false, true, false, false},
                          {0x04, false, false, true, false}, {0x08, false, false, false, true},
                          {0x0B, true, true, false, true}};
    for (const Case& c : cases)
    {
        // A fresh duel with no board, so only the record sets its fields.
        RefPtr<DuelLogic> back(new DuelLogic(nullptr));
        const std::vector<uint8_t> record = DuelRecord(c.bits, 1, 0, 120, 45);
        DataSync in;
        in.SetReaderBytes(record);
        in.SetVersion(17);
        back->Sync(in);
        EXPECT_EQ(back->HasPlayerFinished(0), c.finished0);
        EXPECT_EQ(back->HasPlayerFinished(1), c.finished1);
        EXPECT_EQ(back->IsFirstTurn(), c.firstTurn);
        EXPECT_EQ(back->IsDuelOver(), c.over);
        EXPECT_EQ(back->GetCurrentPlayer(), 1);
        EXPECT_EQ(back->GetStartingPlayer(), 0);
        EXPECT_EQ(back->GetPlayerName(1).ToStdString(), "Bo");
        EXPECT_EQ(back->GetStoredScore(0), 120);
        EXPECT_EQ(back->GetStoredBonusPoints(0), 7);
        EXPECT_EQ(back->GetStoredScore(1), 45);
    }
}

// A record from outside that names a player other than 0 or 1, or whose
// counts run past its end, is refused whole.
TEST(DuelLogic, ADamagedRecordIsRefusedAndChangesNothing)
{
    // Kept for its profile hook: the expected name Ann after a refused read is the bench's player
    // 0.
    DuelBench bench;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> longName = DuelRecord(0, 0, 1, 5, 6);
    // Byte 6 is the low byte of the first name's length, so the name claims 240 bytes in a record
    // far shorter.
    longName[6] = 0xF0; // player 0's name claims 0x00F0 bytes
    std::vector<uint8_t> cut = DuelRecord(0, 0, 1, 5, 6);
    // Dropping three bytes leaves only one byte of player 1's final bonus long.
    cut.resize(cut.size() - 3);
    const Case cases[] = {
        {"current player 2", DuelRecord(0, 2, 0, 5, 6)},
        {"starting player 255", DuelRecord(0, 0, 255, 5, 6)},
        {"a name past the end", longName},
        {"the record cut short", cut},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RefPtr<DuelLogic> live(new DuelLogic(nullptr));
        FileBodyScope body;
        DataSync in;
        in.SetReaderBytes(c.bytes);
        in.SetVersion(17);
        EXPECT_THROW(live->Sync(in), OakException);
        // Every field still holds a fresh duel's value, so a read that throws partway leaves
        // nothing half-written.
        EXPECT_EQ(live->GetCurrentPlayer(), 0);
        EXPECT_EQ(live->GetStartingPlayer(), 0);
        EXPECT_EQ(live->GetStoredScore(0), 0);
        EXPECT_EQ(live->GetStoredScore(1), 0);
        EXPECT_EQ(live->GetPlayerName(0).ToStdString(), "Ann");
    }
}

TEST(DuelLogic, ASavedGameWithABadDuelRecordEndsInLoadError323)
{
    DuelBench bench;
    // Points data lookups at the bench folder so LoadGame finds the file written below.
    DataFolderScope data(bench.mFolder.Path());
    bench.Start(0);
    bench.Play("m4");
    // Holds a reference to the running logic across the load.
    RefPtr<GameLogic> live(bench.mBoard->GetLogic());

    DataSync file;
    file.SetWriterMemory(256);
    ReplayDetails header;
    header.Sync(file);
    // The file's layout before the duel record: replay header, a long of -1 and the mode byte; a
    // record naming current player 3 follows, then two zero longs.
    int fresh = -1;
    file.SyncLong(fresh);
    uint8_t type = GameLogic::kModeDuel;
    file.SyncByte(type);
    const uint8_t* data0 = file.GetWriter()->GetData();
    std::vector<uint8_t> bytes(data0, data0 + file.GetWriter()->GetLength());
    const std::vector<uint8_t> record = DuelRecord(0, 3, 0, 5, 6);
    bytes.insert(bytes.end(), record.begin(), record.end());
    AppendLong(bytes, 0);
    AppendLong(bytes, 0);
    bench.mFolder.Write("replays/bad.replay", bytes);

    // 323 is the load error expected for the refused record; the live duel still has player 1
    // current and player 0's stored 40 from "m4".
    EXPECT_EQ(bench.mBoard->LoadGame("bad"), 323);
    EXPECT_EQ(bench.mDuel->GetCurrentPlayer(), 1) << "the live duel is untouched";
    EXPECT_EQ(bench.mDuel->GetStoredScore(0), 40);
    EXPECT_NE(bench.DialogOf(Board::kLoadErrorDialog), nullptr);
}
