// Every developer key the board takes, pressed in a network duel on either
// machine at every moment of a turn, on two machines in one process
// (NetDuelWalkBench.h) whose games run between the steps as two real games
// do: both boards update, messages arrive as they go, a ball flies and a
// level slides in. A key that changes the duel's level or turn either
// begins a new duel by the step both machines take, or is refused with
// nothing dropped (the dialog the board set aside for the key comes back);
// a key that changes neither acts on its own machine alone. Then two shots
// are played and both machines must agree: level, turn, scores, level
// state, recorded results and the dialogs they show. Notices of the
// player's files stand through every way the duel leaves its dialogs.
#include "NetDuelWalkBench.h"

#include "objects/Material.h"
#include "progress/PlayerFileNotices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace Lark;
using namespace NetDuelWalk;

namespace
{

// Marks the dialogs that stand before the key (as their age in updates,
// which no dialog of the walk reaches).
constexpr int kOldDialogMark = 1 << 30;
// Updates both games run after a key: far more than a level's slide (70)
// and a missed shot's flight.
constexpr int kRunAfterKey = 250;
constexpr int kRunAfterShot = 60;

char16_t Ctrl(char letter)
{
    return char16_t(letter - 'a' + 1);
}

// What a key may do in a network duel.
enum class Effect
{
    kNewDuel, // begins a new duel on both machines, at this machine's turn or once the duel is over
    kRefused, // changes the level or the turn on one machine: refused at every moment
    kLocal    // changes neither: acts on this machine alone
};

struct KeyCase
{
    const char* mName;
    uint16_t mKey; // 0: a level the file dialog chose (Ctrl+L's Board::LoadLevel)
    Effect mEffect;
};

// Every key Board::HandleDebugKeyChar hands on in a duel: the duel's own
// ('1', '2' and the refusals), relax mode's ('{', '}'), the level's ('p'
// and the developer's), the game's (Ctrl+Z, 't', '*') and the board's. Shift
// with Ctrl+A and Ctrl+E gives the same characters, which the duel refuses
// before the board looks at Shift.
const KeyCase kKeys[] = {
    {"Key1", '1', Effect::kNewDuel},
    {"Key2", '2', Effect::kNewDuel},
    {"KeyR", 'r', Effect::kNewDuel},
    {"KeyShiftR", 'R', Effect::kNewDuel},
    {"CtrlR", Ctrl('r'), Effect::kNewDuel},
    {"CtrlLWithAChosenLevel", 0, Effect::kNewDuel},
    {"CtrlL", Ctrl('l'), Effect::kRefused}, // the file dialog chooses nothing here
    {"CtrlE", Ctrl('e'), Effect::kRefused},
    {"CtrlZ", Ctrl('z'), Effect::kRefused},
    {"CtrlA", Ctrl('a'), Effect::kRefused},
    {"KeyP", 'p', Effect::kRefused},
    {"KeyShiftP", 'P', Effect::kRefused},
    {"CtrlP", Ctrl('p'), Effect::kRefused},
    {"KeyOpenBrace", '{', Effect::kRefused},
    {"KeyCloseBrace", '}', Effect::kRefused},
    {"KeyU", 'u', Effect::kRefused},
    {"CtrlU", Ctrl('u'), Effect::kRefused},
    {"KeyExclamation", '!', Effect::kRefused},
    {"KeyG", 'g', Effect::kRefused},
    {"KeyAt", '@', Effect::kRefused},
    {"KeyB", 'b', Effect::kRefused},
    {"KeyShiftB", 'B', Effect::kRefused},
    {"KeyStar", '*', Effect::kRefused},
    {"CtrlF", Ctrl('f'), Effect::kLocal},
    {"CtrlT", Ctrl('t'), Effect::kLocal},
    {"KeyO", 'o', Effect::kLocal},
    {"KeyZ", 'z', Effect::kLocal},
    {"KeyT", 't', Effect::kLocal},
};

enum class Moment
{
    kNextShot,  // both show the next-shot dialog
    kConfirmed, // the shooter confirmed its turn; both run in it, the ball not launched
    kInFlight,  // the ball flies on the shooter and on the watcher following it
    kShotEnded, // the shot ended on the shooter; the watcher has not heard of it yet
    kChatOpen,  // the presser's chat entry is open
    kDuelOver   // the duel's last shot ended on both
};

const std::pair<Moment, const char*> kMoments[] = {{Moment::kNextShot, "the next-shot dialog standing"},
                                                   {Moment::kConfirmed, "the shot confirmed"},
                                                   {Moment::kInFlight, "the ball in flight"},
                                                   {Moment::kShotEnded, "the shot ended, not yet heard"},
                                                   {Moment::kChatOpen, "the chat open"},
                                                   {Moment::kDuelOver, "the duel over"}};

// The application, a level of a paddle and one orb that no shot of the walk
// hits, and the level list's next level (Ctrl+R), another file: the duel
// slides over to it.
struct KeysBench
{
    SoundIdScope mSoundIds;
    NetMgrTest::NetBench mBench;
    std::string mLevel = NetDuelTest::WriteDuelLevel(mBench.mRoot, "walk.bin", 0, 1);
    std::string mNextLevel = NetDuelTest::WriteDuelLevel(mBench.mRoot, "walk_next.bin", 0, 1);
    WorkingFolder mResources{mBench.mRoot.Path("res")};
};

// The developer's switches a key may turn are put back after each case.
struct DevToolsScope
{
    DevToolsScope()
        : mTools(GetDevTools().mDebugZoom, GetDevTools().mPaddleDebugView),
          mFastForward(GetDevTools().mDemoFastForward), mMaterialSet(gMaterialSet)
    {
    }
    ~DevToolsScope()
    {
        GetDevTools().mDebugZoom = mTools.first;
        GetDevTools().mPaddleDebugView = mTools.second;
        GetDevTools().mDemoFastForward = mFastForward;
        gMaterialSet = mMaterialSet;
    }
    std::pair<float, int> mTools;
    bool mFastForward;
    int mMaterialSet;
};

// Brings the walk to the moment (player 0, machine 0, shoots first; at the
// duel's last turn player 1 does).
void BringTo(Walk& walk, Moment moment, int presser)
{
    const int shooter = moment == Moment::kDuelOver ? 1 : 0;
    switch (moment)
    {
    case Moment::kNextShot:
        break;
    case Moment::kConfirmed:
        walk.As(shooter,
                [&] { walk.Get(shooter).mDuel->DialogButtonDepress(DuelLogic::kNextShotDialog, 1000); });
        walk.Post(shooter);
        walk.Run(15);
        break;
    case Moment::kInFlight:
        // Launched 30 updates ago; the miss leaves the level some 20 updates
        // later, while a level the key brings in would still slide in.
        walk.Make({shooter, Step::kFire});
        walk.Run(10);
        EXPECT_EQ(walk.Get(shooter).mDuel->GetLevel()->GetPlayState(), LevelInstance::kShotInPlay);
        break;
    case Moment::kShotEnded:
        walk.Make({shooter, Step::kShot});
        break;
    case Moment::kChatOpen:
        walk.As(presser,
                [&]
                {
                    walk.Get(presser).mNet.OpenChat();
                    walk.Get(presser).mDuel->PauseAfterChat();
                });
        break;
    case Moment::kDuelOver:
        walk.Make({shooter, Step::kShot});
        walk.Settle();
        walk.Run(kRunAfterShot);
        break;
    }
}

// Whether a new duel may begin on the presser at the moment: at its own
// turn, or once the duel is over.
bool MayBeginNewDuel(Moment moment, int presser)
{
    if (moment == Moment::kDuelOver)
        return true;
    return presser == 0 && moment != Moment::kShotEnded;
}

// The ids of dialogs, in order of their numbers (the board puts a dialog it
// set aside back last).
std::string IdsText(std::vector<int> ids)
{
    std::sort(ids.begin(), ids.end());
    std::string text;
    for (int id : ids)
        text += " " + std::to_string(id);
    return "{" + text + " }";
}

// Both machines play the next two shots (or none once the duel is over):
// each time exactly one takes the turn, both show the next-shot dialog and
// nothing else, and after the shot both agree.
void ExpectTwoShotsPlayedAlike(Walk& walk)
{
    for (int shot = 0; shot < 2 && !walk.Get(0).mDuel->IsDuelOver(); ++shot)
    {
        SCOPED_TRACE("shot " + std::to_string(shot + 1));
        int turn = -1;
        for (int m : {0, 1})
            if (walk.Get(m).mDuel->IsLocalTurn())
            {
                EXPECT_EQ(turn, -1) << "both machines take the turn";
                turn = m;
            }
        ASSERT_NE(turn, -1) << "neither machine takes the turn";
        for (int m : {0, 1})
            EXPECT_EQ(IdsText(walk.DialogIds(m)), IdsText({DuelLogic::kNextShotDialog})) << "machine " << m;
        ASSERT_TRUE(walk.CanMake({turn, Step::kShot})) << walk.Describe(turn) << " cannot shoot";
        walk.Make({turn, Step::kShot});
        // Compared where both stand at the shot's end: a duel that ended
        // goes on moving its level (the celebration), as long as each
        // machine happens to show it.
        walk.Settle();
        ASSERT_EQ(walk.Disagreement(), "");
        walk.Run(kRunAfterShot);
    }
    EXPECT_EQ(IdsText(walk.DialogIds(0)), IdsText(walk.DialogIds(1)));
}

// One key on one machine at one moment; a case that fails stops here and
// the next case is played.
void PressAtMoment(KeysBench& bench, const KeyCase& key, Moment moment, int presser)
{
    DevToolsScope tools;
    Walk walk(bench.mBench, bench.mLevel, moment == Moment::kDuelOver);
    ASSERT_TRUE(walk.IsReady());
    RelaxLogic::sHooks.mNextLevel = [&](int, const std::string&) { return bench.mNextLevel; };
    BringTo(walk, moment, presser);
    for (int m : {0, 1})
        for (auto& [id, dialog] : walk.Get(m).mDialogs)
        {
            dialog->mUpdateCount = kOldDialogMark;
        }
    const std::vector<int> before = walk.DialogIds(presser);
    const int materialSet = gMaterialSet;
    const bool begins = key.mEffect == Effect::kNewDuel && MayBeginNewDuel(moment, presser);
    if (key.mKey != 0)
        walk.PressDeveloperKey(presser, key.mKey);
    else
        walk.UseBoard(presser, [&](Board& board) { board.LoadLevel(bench.mNextLevel, true); });
    // Refused, or acting here alone: nothing is dropped, and the material
    // set (how an orb pops) stays.
    if (!begins)
    {
        EXPECT_EQ(IdsText(walk.DialogIds(presser)), IdsText(before)) << "the key dropped a dialog";
    }
    EXPECT_EQ(gMaterialSet, materialSet);
    // While a level slides in, the old duel is over: its shot, still in
    // play on the old level, must not end into the new duel and open a
    // next-shot dialog there.
    for (int update = 0; update < kRunAfterKey; ++update)
    {
        walk.Run(1);
        for (int m : {0, 1})
        {
            EXPECT_FALSE(walk.Get(m).mDuel->HasTransition() &&
                         walk.Get(m).mDialogs.count(DuelLogic::kNextShotDialog) != 0)
                << "machine " << m << " shows a next-shot dialog while the new level slides in";
        }
    }
    walk.Settle();
    ASSERT_EQ(walk.Disagreement(), "");
    EXPECT_EQ(walk.Restarted(0), begins);
    EXPECT_EQ(walk.Restarted(1), begins);
    for (int m : {0, 1})
        for (auto& [id, dialog] : walk.Get(m).mDialogs)
        {
            EXPECT_FALSE(begins && dialog->mUpdateCount == kOldDialogMark)
                << "machine " << m << " still shows dialog " << id << " of the old duel";
        }
    if (begins && (key.mKey == '1' || key.mKey == '2'))
    {
        const int starter = key.mKey == '1' ? presser : 1 - presser;
        EXPECT_EQ(walk.Get(0).mDuel->GetStartingPlayer(), starter);
        EXPECT_EQ(walk.Get(1).mDuel->GetStartingPlayer(), starter);
    }
    ExpectTwoShotsPlayedAlike(walk);
}

class NetDuelDeveloperKeys : public testing::TestWithParam<KeyCase>
{
};

TEST_P(NetDuelDeveloperKeys, AtEveryMomentOfATurnOnEitherMachineBothMachinesPlayOnAlike)
{
    const KeyCase& key = GetParam();
    KeysBench bench;
    for (const auto& [moment, momentName] : kMoments)
        for (int presser : {0, 1})
        {
            SCOPED_TRACE(std::string(key.mName) + " on machine " + std::to_string(presser) + ", " +
                         momentName);
            PressAtMoment(bench, key, moment, presser);
        }
}

INSTANTIATE_TEST_SUITE_P(EveryKey, NetDuelDeveloperKeys, testing::ValuesIn(kKeys),
                         [](const testing::TestParamInfo<KeyCase>& info)
                         { return std::string(info.param.mName); });

// A notice of the player's files (a save that failed, say) stands on a
// machine when the duel leaves its dialogs there: when the other machine
// begins a new duel, when this machine does (its notice opened before the
// next-shot dialog, so the board sets it aside for the key, or after it),
// by a rematch, and when the connection is lost. The notice stays, unread
// until its button answers it; the duel's own dialogs go.
TEST(NetDuelDeveloperKeysNotice, APlayerFileNoticeStandsWhenTheDuelLeavesItsDialogs)
{
    enum class Way
    {
        kOtherBegins,
        kThisBeginsNoticeFirst,
        kThisBeginsNoticeLast,
        kRematch,
        kConnectionLost
    };
    const std::pair<Way, const char*> ways[] = {
        {Way::kOtherBegins, "the other machine's '2'"},
        {Way::kThisBeginsNoticeFirst, "this machine's '2', notice first"},
        {Way::kThisBeginsNoticeLast, "this machine's '2', notice last"},
        {Way::kRematch, "a rematch this machine agreed to"},
        {Way::kConnectionLost, "the connection lost"}};
    KeysBench bench;
    for (const auto& [way, name] : ways)
    {
        SCOPED_TRACE(name);
        // A way that fails stops here and the next is played.
        [&, way = way]
        {
            Walk walk(bench.mBench, bench.mLevel, false);
            ASSERT_TRUE(walk.IsReady());
            // Machine 1 (the watcher) holds the notice unless machine 0 begins
            // the new duel with it.
            const int holder =
                way == Way::kThisBeginsNoticeFirst || way == Way::kThisBeginsNoticeLast ? 0 : 1;
            auto showNotice = [&]
            {
                walk.As(holder,
                        [&]
                        {
                            PlayerFileNotices& notices = *bench.mBench.mApp.mPlayerFileNotices;
                            UserFileReport report;
                            report.mProblem = UserFileReport::kNotWritten;
                            // A file of its own each time: each problem is told once.
                            report.mPath =
                                bench.mBench.mRoot.Path("users/user" + std::to_string(int(way)) + ".dat");
                            notices.Add(report);
                            notices.SetReady();
                            notices.Update();
                        });
            };
            if (way == Way::kThisBeginsNoticeFirst)
            {
                // The next-shot dialog goes and comes again after the notice.
                walk.As(holder, [&] { bench.mBench.mApp.KillDialog(DuelLogic::kNextShotDialog); });
                showNotice();
                walk.As(holder, [&] { walk.Get(holder).mDuel->ShowNextShotDialog(false); });
                walk.Post(holder);
            }
            else
                showNotice();
            ASSERT_EQ(
                IdsText(walk.DialogIds(holder)),
                IdsText(way == Way::kThisBeginsNoticeFirst
                            ? std::vector<int>{PlayerFileNotices::kDialogId, DuelLogic::kNextShotDialog}
                            : std::vector<int>{DuelLogic::kNextShotDialog, PlayerFileNotices::kDialogId}));
            switch (way)
            {
            case Way::kOtherBegins:
            case Way::kThisBeginsNoticeFirst:
            case Way::kThisBeginsNoticeLast:
                walk.PressDeveloperKey(0, '2');
                break;
            case Way::kRematch:
                for (const Move& move :
                     std::vector<Move>{{0, Step::kAsk}, {1, Step::kDeliver}, {1, Step::kYes}})
                    walk.Make(move);
                break;
            case Way::kConnectionLost:
                walk.As(holder,
                        [&]
                        {
                            walk.Get(holder).mNet.mPipe->Disconnect(0);
                            walk.Get(holder).mNet.Update();
                        });
                break;
            }
            walk.Run(kRunAfterKey);
            walk.Settle();
            std::vector<int> expected = {PlayerFileNotices::kDialogId};
            if (way == Way::kConnectionLost)
                expected.push_back(NetMgr::kDialogLost);
            else
            {
                EXPECT_EQ(walk.Disagreement(), "");
                expected.push_back(DuelLogic::kNextShotDialog);
            }
            EXPECT_EQ(IdsText(walk.DialogIds(holder)), IdsText(expected));
            const auto notice = walk.Get(holder).mDialogs.find(PlayerFileNotices::kDialogId);
            ASSERT_NE(notice, walk.Get(holder).mDialogs.end());
            EXPECT_TRUE(notice->second->mVisible);
            // Answered, the notice closes; the new duel plays on.
            walk.As(holder,
                    [&] {
                        bench.mBench.mApp.mPlayerFileNotices->DialogButtonDepress(
                            PlayerFileNotices::kDialogId, 1000);
                    });
            if (way != Way::kConnectionLost)
                ExpectTwoShotsPlayedAlike(walk);
        }();
    }
}

}
