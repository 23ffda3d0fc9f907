#pragma once
// Two machines of a network duel in one process, driven step by step: each
// has its own session manager and duel mode (the real ones), and what each
// holds of the application (its dialogs and their modal stack, its duel
// profiles) and of the program-wide values one machine keeps (who starts the
// next duel, the last level, the players' records) is swapped in while it
// runs. What a machine sends during one step travels as one parcel on a
// queue towards the other, in order, and arrives only when the walk
// delivers it; a watcher plays what it heard of a turn only when the walk
// lets it follow. So every order of the players' actions, the deliveries and
// the watcher's lag can be played, and played again the same way.
//
// The duel is one shot each on a level where every shot misses: the first
// shot ends a turn, the second ends the duel (a draw).
#include "NetDuelBench.h"

#include "common/ResourceIds.h"
#include "debug/Trace.h"
#include "graphics/MemoryImage.h"
#include "net/NextShotDialog.h"
#include "net/VoiceCapture.h"
#include "play/DevTools.h"

#include <array>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace NetDuelWalk
{
using namespace Lark;
using NetMgrTest::ByteList;
using NetMgrTest::MessageOf;

// One shot each: the second shot of the duel ends it. Nothing is watched:
// the next-shot dialog opens without its zoom (whose picture takes most of
// a run's time under the sanitizers).
class WalkDuel : public NetDuelLogic
{
public:
    using NetDuelLogic::NetDuelLogic;
    int GetShotLimit() override { return 1; }
    void ShowNextShotDialog(bool) override { NetDuelLogic::ShowNextShotDialog(false); }
};

// The connection: what is sent waits for the walk, which hands it to the
// other machine when it delivers it.
class WalkPipe : public NetConnection
{
public:
    bool Connect(const NetAddr&) override
    {
        mConnected = true;
        return true;
    }
    void SendMsg(DataWriter& msg, const NetAddr&) override
    {
        mSent.emplace_back(msg.GetData(), msg.GetData() + msg.GetLength());
    }
    void Disconnect(int) override { mConnected = false; }
    void Update() override {}
    void Receive(const ByteList& bytes) { mRecvQueue.push_back(MessageOf(bytes)); }

    std::vector<ByteList> mSent;
};

class WalkNetMgr : public NetMgr
{
public:
    WalkNetMgr(MyApp* app, int32_t tieBreak) : NetMgr(app), mTieBreak(tieBreak) {}
    NetDuelLink* GetNetDuelLogic() override { return mDuel; }
    NetConnection* CreateConnection() override { return mPipe.Get(); }
    int32_t MakeTieBreak() override { return mTieBreak; }
    void PlayAlert(int, int) override {}
    // No voice: nothing to capture.
    std::unique_ptr<VoiceCapture> CreateVoiceCapture() override { return nullptr; }

    NetDuelLogic* mDuel = nullptr;
    RefPtr<WalkPipe> mPipe{new WalkPipe()};
    int32_t mTieBreak;
};

// What a player, or the machine's time, does in one step of the walk.
enum class Step
{
    // The players' actions; each spends one of its side's budget.
    kAsk,         // Restart in the options, then Rematch
    kCancel,      // the waiting notice's Cancel
    kYes,         // the question's Rematch
    kNo,          // the question's Not Now
    kNotNow,      // the game closes every dialog (a new level, say)
    kFire,        // the shooter launches; the ball is in flight
    kShot,        // the shooter's shot runs to its end (launched first if need be)
    kLevelScreen, // to the level screen ("Choose Level"), at the duel's start
    kDevLevel,    // a developer's key loads a level into the duel (the level editor's, say)
    kDevKey,      // the developer's key '2' restarts the duel, the opponent to start
    kTimeout,     // a yes waits as long as it may
              // The machine's time, free.
    kDeliver, // the next parcel from the other machine arrives
    kFollow,  // the watcher plays the turn as far as it heard of it
    kBack,    // back from the level screen with a level
};
constexpr int kActionCount = int(Step::kTimeout) + 1;

inline const char* StepName(Step step)
{
    static const char* const kNames[] = {"ask",     "cancel",  "yes",    "no",        "not-now",
                                         "fire",    "shot",    "levels", "dev-level", "dev-key",
                                         "timeout", "deliver", "follow", "back"};
    return kNames[int(step)];
}

// While the board handles a developer key (its debug mode on).
struct DeveloperKeyScope
{
    DeveloperKeyScope() { GetDevTools().mDebugKeyActive = true; }
    ~DeveloperKeyScope() { GetDevTools().mDebugKeyActive = false; }
    DeveloperKeyScope(const DeveloperKeyScope&) = delete;
    DeveloperKeyScope& operator=(const DeveloperKeyScope&) = delete;
};

struct Move
{
    int mMachine; // 0 is player 0
    Step mStep;
};

inline std::string MovesText(const std::vector<Move>& moves)
{
    std::string text;
    for (const Move& move : moves)
        text += std::string(text.empty() ? "" : " ") + (move.mMachine == 0 ? "A." : "B.") + StepName(move.mStep);
    return text;
}

// One machine: its manager and duel, and its part of the shared state while
// another machine runs.
struct Machine
{
    Machine(MyApp& app, int32_t tieBreak) : mNet(&app, tieBreak)
    {
        const char* names[2] = {"Ann", "Bo"};
        for (int i = 0; i < 2; ++i)
        {
            mPlayers[i] = new BulwarkProfile();
            mPlayers[i]->mNoSave = true;
            mPlayers[i]->mName = LarkString(names[i]);
        }
    }

    WalkNetMgr mNet;
    RefPtr<WalkDuel> mDuel; // null on the level screen
    // Swapped with the application's while another machine runs.
    std::map<int32_t, Dialog*> mDialogs;
    std::list<Dialog*> mDialogList;
    Widget* mModalWidget = nullptr;
    std::list<WidgetManager::SavedModalState> mModalStates;
    RefPtr<BulwarkProfile> mDuelProfiles[2];
    Widget* mFocusWidget = nullptr;
    int mNextDuelStarter = 0;
    std::string mLastRelaxLevel;
    // The duel's players as this machine records them.
    RefPtr<BulwarkProfile> mPlayers[2];
    // Parcels on their way to this machine: the messages that one step of
    // the other machine sent, and the number of that step.
    struct Parcel
    {
        std::vector<ByteList> mMessages;
        int mSentAt;
    };
    std::deque<Parcel> mInbound;
    std::vector<std::string> mLog;
    int mActions = 0;
};

// The two machines connected and standing at the first turn of a duel
// (player 0, machine 0, to shoot), or with atLastTurn at its last turn
// (player 1 to shoot after player 0's shot).
class Walk
{
public:
    static constexpr int kFlightUpdates = 30;
    // Straight down: the ball leaves the level at once, far from its orb.
    static constexpr float kMissAngle = 3.14f;

    Walk(NetMgrTest::NetBench& bench, const std::string& level, bool atLastTurn) : mBench(bench), mLevel(level)
    {
        gPhysObjFactory = CreateGameObject;
        // No resources: no power-up choice, no hint dialogs.
        GameLogic::sHooks = GameLogic::AppHooks();
        RelaxLogic::sHooks = RelaxLogic::Hooks();
        RelaxLogic::sHooks.mDuelProfile = [this](int i) {
            return mCurrent >= 0 ? Get(mCurrent).mPlayers[i & 1].Get() : nullptr;
        };
        SetSystemLogHook([this](const std::string& line) {
            if (mCurrent >= 0)
                Get(mCurrent).mLog.push_back(line);
        });
        // Each machine's game is the active application on its machine:
        // its board runs (Run).
        mOldActive = mBench.mApp.mActive;
        mBench.mApp.mActive = true;
        mMachines[0] = std::make_unique<Machine>(mBench.mApp, 900);
        mMachines[1] = std::make_unique<Machine>(mBench.mApp, 100);
        mReady = Connect();
        if (mReady && atLastTurn)
        {
            Make({0, Step::kShot});
            Settle();
            mReady = Get(1).mDuel->IsLocalTurn() && StandsAtTurn();
        }
        mSteps = 0;
        for (auto& machine : mMachines)
        {
            machine->mActions = 0;
            machine->mLog.clear();
        }
    }

    ~Walk()
    {
        if (mKeyBoard)
        {
            mKeyBoard.reset();
            IMAGE_UI_DIALOG_BUTTON_BIG = mOldButtonPicture;
        }
        for (int m = 0; m < 2; ++m)
            As(m, [&] {
                mBench.mApp.KillAllDialogs();
                Get(m).mNet.mDuel = nullptr;
                Get(m).mDuel = nullptr;
            });
        mBench.mApp.ProcessDeferredDeletions();
        mMachines[0].reset();
        mMachines[1].reset();
        SetSystemLogHook([this](const std::string& line) { mBench.mLog.push_back(line); });
        RelaxLogic::sHooks = RelaxLogic::Hooks();
        GameLogic::sHooks = mOldGameHooks;
        gPhysObjFactory = mOldFactory;
        gNextDuelStarter = 0;
        gLastRelaxLevel.clear();
        mBench.mApp.mActive = mOldActive;
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // False when the machines did not reach the first turn.
    bool IsReady() const { return mReady; }
    Machine& Get(int machine) { return *mMachines[size_t(machine)]; }

    // Whether the move may be made now; a side's budget is not looked at.
    bool CanMake(const Move& move)
    {
        bool can = false;
        As(move.mMachine, [&] { can = CanMakeHere(move); });
        return can;
    }

    void Make(const Move& move)
    {
        const int m = move.mMachine;
        Machine& x = Get(m);
        ++mSteps;
        if (int(move.mStep) < kActionCount)
            ++x.mActions;
        As(m, [&] {
            MakeHere(move);
            // What the action left (a closed notice, say) is settled in the
            // game's next update.
            if (int(move.mStep) < kActionCount && move.mStep != Step::kTimeout)
                x.mNet.Update();
        });
        const std::vector<ByteList> sent = std::move(x.mNet.mPipe->mSent);
        x.mNet.mPipe->mSent.clear();
        if (!sent.empty())
            Get(1 - m).mInbound.push_back({sent, mSteps});
    }

    // Every move that may be made now, actions only while the side has made
    // fewer than perSide.
    std::vector<Move> Moves(int perSide)
    {
        std::vector<Move> moves;
        for (int m = 0; m < 2; ++m)
            for (int s = 0; s <= int(Step::kBack); ++s)
            {
                // A developer's level begins a new duel by the very step the
                // restart key takes: the walk plays the key.
                if (Step(s) == Step::kDevLevel)
                    continue;
                const Move move{m, Step(s)};
                if ((s >= kActionCount || Get(m).mActions < perSide) && CanMake(move))
                    moves.push_back(move);
            }
        return moves;
    }

    // The step that sent the parcel the next delivery to machine hands
    // over; -1 when none waits.
    int NextParcelFrom(int machine) { return Get(machine).mInbound.empty() ? -1 : Get(machine).mInbound.front().mSentAt; }
    int GetStepCount() const { return mSteps; }

    // Every parcel delivered and followed, every shot in flight played to
    // its end, every machine back from the level screen, until nothing
    // changes: what the players left open stays open.
    void Settle()
    {
        for (int round = 0; round < 100; ++round)
        {
            bool moved = false;
            for (int m = 0; m < 2; ++m)
                for (Step step : {Step::kDeliver, Step::kFollow, Step::kBack})
                    for (int i = 0; i < 50 && CanMake({m, step}); ++i)
                    {
                        Make({m, step});
                        moved = true;
                    }
            for (int m = 0; m < 2 && !moved; ++m)
            {
                bool running = false;
                As(m, [&] { running = ShotRunning(); });
                if (running)
                {
                    As(m, [&] { PlayShot(-1); });
                    Post(m);
                    moved = true;
                }
            }
            if (!moved)
                return;
        }
    }

    // What the two settled machines disagree on, or wait for; empty when
    // they agree.
    std::string Disagreement()
    {
        std::string facts[2];
        for (int m = 0; m < 2; ++m)
        {
            Machine& x = Get(m);
            WalkNetMgr& net = x.mNet;
            if (net.GetSessionState() != 2 || !net.IsConnected())
                return Describe(m) + ": the session ended";
            if (net.IsWaitingForRematch())
                return Describe(m) + ": still waits for the rematch to start";
            if (net.IsDroppingOldDuel())
                return Describe(m) + ": still drops the other machine's old duel";
            if (net.HasHeldMsg() || !x.mDuel)
                return Describe(m) + ": holds a level no duel took";
            // A next-shot dialog offers the shot on the shooter's machine
            // only: one that offers it elsewhere, or not there, is left from
            // an earlier turn or duel.
            auto next = x.mDialogs.find(DuelLogic::kNextShotDialog);
            if (next != x.mDialogs.end())
                if (auto* dialog = dynamic_cast<NextShotDialog*>(next->second);
                    dialog != nullptr && dialog->IsButtonShown() != x.mDuel->IsLocalTurn())
                    return Describe(m) + ": holds a next-shot dialog of another turn";
            const NetMgr::RematchState other = Get(1 - m).mNet.GetRematchState();
            if ((net.GetRematchState() == NetMgr::kRematchAsking && other != NetMgr::kRematchAsked) ||
                (net.GetRematchState() == NetMgr::kRematchAsked && other != NetMgr::kRematchAsking))
                return Describe(m) + ": its question and the other machine's do not match (" + Describe(1 - m) + ")";
            facts[m] = Facts(m);
        }
        if (facts[0] != facts[1])
            return "the machines part: " + facts[0] + " | " + facts[1];
        return "";
    }

    // What both machines must agree on: the level, the turn, the scores and
    // both players' levels, who starts the next duel, how often the duel
    // restarted and the results recorded.
    std::string Facts(int m)
    {
        Machine& x = Get(m);
        WalkDuel& duel = *x.mDuel;
        std::ostringstream out;
        out << "level " << (duel.GetLevel() != nullptr ? duel.GetLevel()->GetFilePath() : "none") << " player "
            << duel.GetCurrentPlayer() << " starter " << duel.GetStartingPlayer() << " over " << duel.IsDuelOver()
            << " winner " << duel.GetWinner() << " turn " << duel.GetNetUpdate() << " next starter "
            << x.mNextDuelStarter;
        for (int i = 0; i < 2; ++i)
        {
            LevelInstance* level = duel.GetPlayerLevel(i);
            const WinLossRecord& record = x.mPlayers[i]->GetDuelTotals();
            out << " | " << i << ": score " << (level != nullptr ? level->GetScore() : duel.GetStoredScore(i))
                << " shots " << (level != nullptr ? level->GetShotsTaken() : 0) << " state "
                << NetDuelLogic::HashLevelState(level) << " record " << record.mWins << "/" << record.mDraws << "/"
                << record.mLosses;
        }
        return out.str();
    }

    // Everything that decides what the walk can do from here: both machines'
    // sessions, duels, dialogs and records, the parcels on their way, the
    // actions each side has made, and which parcels the last step sent (the
    // walk's order of moves looks at it). Two orders that reach the same
    // key go on alike.
    std::string StateKey()
    {
        std::ostringstream out;
        for (int m = 0; m < 2; ++m)
        {
            Machine& x = Get(m);
            WalkNetMgr& net = x.mNet;
            out << "|" << int(net.GetRematchState()) << "," << net.GetQuestionNumber() << "," << net.GetHeldQuestion()
                << "," << net.IsDroppingOldDuel() << "," << net.HasHeldMsg() << "," << net.IsPlayerReady(0)
                << net.IsPlayerReady(1) << net.GetPlayerActivity(0) << net.GetPlayerActivity(1) << ","
                << net.IsTurnOpen() << "," << net.GetSessionState() << "," << x.mActions << "," << x.mNextDuelStarter;
            for (Dialog* dialog : x.mDialogList)
                out << ",d" << dialog->mId << dialog->mVisible;
            for (int i = 0; i < 2; ++i)
            {
                const WinLossRecord& record = x.mPlayers[i]->GetDuelTotals();
                out << ",r" << record.mWins << "/" << record.mDraws << "/" << record.mLosses;
            }
            if (WalkDuel* duel = x.mDuel.Get())
            {
                LevelInstance* level = duel->GetLevel();
                out << ",duel " << duel->GetCurrentPlayer() << duel->GetStartingPlayer() << duel->IsDuelOver()
                    << duel->GetWinner() << duel->IsFirstTurn() << "," << duel->GetNetUpdate() << ","
                    << duel->GetRemoteUpdate() << "," << duel->GetEndUpdateIn() << "," << duel->GetRemoteEventCount()
                    << "," << duel->IsPausedByNet() << "," << duel->GetNextShotCountdown() << ","
                    << (level != nullptr ? level->GetPlayState() : -1) << ","
                    << NetDuelLogic::HashLevelState(level);
                for (int i = 0; i < 2; ++i)
                    out << "," << NetDuelLogic::HashLevelState(duel->GetPlayerLevel(i));
            }
            out << ",in";
            for (const Machine::Parcel& parcel : x.mInbound)
            {
                out << "/" << (parcel.mSentAt == mSteps);
                for (const ByteList& message : parcel.mMessages)
                    out << ":" << std::string(message.begin(), message.end());
            }
        }
        return out.str();
    }

    // Whether the machine left the duel it stood in at the start for a new
    // one (a rematch or a level of the level screen).
    bool Restarted(int m)
    {
        for (const std::string& line : Get(m).mLog)
            if (line.find("new duel") != std::string::npos)
                return true;
        return false;
    }

    std::string Describe(int m)
    {
        Machine& x = Get(m);
        std::ostringstream out;
        out << (m == 0 ? "A" : "B") << " (rematch " << int(x.mNet.GetRematchState()) << " question "
            << x.mNet.GetQuestionNumber() << " session " << x.mNet.GetSessionState() << " parcels "
            << x.mInbound.size() << (x.mDuel ? "" : " on the level screen");
        if (x.mDuel)
            out << " turn " << x.mDuel->GetNetUpdate() << "/" << x.mDuel->GetRemoteUpdate() << " end "
                << x.mDuel->GetEndUpdateIn() << " local " << x.mDuel->IsLocalTurn();
        out << ")";
        return out.str();
    }

    // Runs body as the given machine (the application holds its part).
    template <class Body>
    void As(int machine, Body body)
    {
        Swap(machine);
        mCurrent = machine;
        body();
        mCurrent = -1;
        Swap(machine);
    }

    // A developer's key on the machine, taken as the board takes it in its
    // debug mode (Board::HandleDebugKeyChar): the top dialog is set aside
    // while the key acts and comes back unless what the key did discards
    // it. What the machine sent goes on its way.
    void PressDeveloperKey(int m, uint16_t key)
    {
        As(m, [&] { PressDeveloperKeyHere(key); });
        Post(m);
    }

    // Both games run for a number of updates, as two real games do: in each
    // update each machine takes what has arrived from the other, its
    // session manager updates and its board updates its game (a ball flies,
    // a level slides in, a watcher follows what it heard; a dialog that
    // pauses the board, the next-shot dialog say, holds the level still).
    void Run(int updates)
    {
        for (int u = 0; u < updates; ++u)
            for (int m = 0; m < 2; ++m)
            {
                As(m,
                   [&]
                   {
                       Machine& x = Here();
                       while (!x.mInbound.empty())
                       {
                           for (const ByteList& message : x.mInbound.front().mMessages)
                               x.mNet.mPipe->Receive(message);
                           x.mInbound.pop_front();
                       }
                       x.mNet.Update();
                       if (x.mDuel)
                           UseBoardHere([](Board& board) { board.Update(); });
                   });
                Post(m);
            }
    }

    // The ids of the dialogs the machine shows, in the order they opened.
    std::vector<int> DialogIds(int m)
    {
        std::vector<int> ids;
        for (const Dialog* dialog : Get(m).mDialogList)
            ids.push_back(dialog->mId);
        return ids;
    }

    // The board that takes the developer's keys, with the machine's duel
    // as its mode while body runs; what the machine sent goes on its way.
    template <class Body> void UseBoard(int m, Body body)
    {
        As(m, [&] { UseBoardHere(body); });
        Post(m);
    }

    // What the machine has sent since its last step goes on its way.
    void Post(int m)
    {
        Machine& x = Get(m);
        if (x.mNet.mPipe->mSent.empty())
            return;
        Get(1 - m).mInbound.push_back({std::move(x.mNet.mPipe->mSent), ++mSteps});
        x.mNet.mPipe->mSent.clear();
    }

private:
    void Swap(int machine)
    {
        Machine& x = Get(machine);
        MyApp& app = mBench.mApp;
        std::swap(app.mDialogs, x.mDialogs);
        std::swap(app.mDialogList, x.mDialogList);
        std::swap(app.mWidgetManager->mModalWidget, x.mModalWidget);
        std::swap(app.mWidgetManager->mSavedModalStates, x.mModalStates);
        // Each machine's focus is its own: a modal state saved on one
        // machine names only that machine's widgets.
        std::swap(app.mWidgetManager->mFocusWidget, x.mFocusWidget);
        for (int i = 0; i < 2; ++i)
            std::swap(app.mDuelProfiles[i], x.mDuelProfiles[i]);
        std::swap(gNextDuelStarter, x.mNextDuelStarter);
        std::swap(gLastRelaxLevel, x.mLastRelaxLevel);
    }

    // ---- Inside As: the application holds the machine's part.


    Machine& Here() { return Get(mCurrent); }

    void PressDeveloperKeyHere(uint16_t key)
    {
        UseBoardHere([&](Board& board) { board.HandleDebugKeyChar(key); });
    }

    template <class Body> void UseBoardHere(Body body)
    {
        if (!mKeyBoard)
        {
            // The board makes its buttons at once from the big button
            // picture, which the walk's empty data set lacks: a plain one,
            // while the board lives.
            mButtonPicture.Create(120, 90);
            mOldButtonPicture = IMAGE_UI_DIALOG_BUTTON_BIG;
            IMAGE_UI_DIALOG_BUTTON_BIG = &mButtonPicture;
            mKeyBoard = std::make_unique<Board>(&mBench.mApp);
        }
        mKeyBoard->SetLogic(Here().mDuel.Get());
        body(*mKeyBoard);
        mKeyBoard->SetLogic(nullptr);
    }
    Dialog* DialogHere(int id) { return mBench.mApp.GetDialog(id); }

    bool HasRematchDialog()
    {
        return DialogHere(NetMgr::kDialogDuelOver) != nullptr || DialogHere(NetMgr::kDialogRematchAsked) != nullptr ||
               DialogHere(NetMgr::kDialogRematchWait) != nullptr;
    }

    // The watcher can play more of the turn it heard of.
    bool IsBehind()
    {
        WalkDuel* duel = Here().mDuel.Get();
        if (duel == nullptr || Here().mNet.IsWaitingForRematch() || duel->IsLocalTurn() || duel->GetNetUpdate() <= 0)
            return false;
        return duel->GetRemoteUpdate() > duel->GetNetUpdate() ||
               (duel->GetEndUpdateIn() > 0 && duel->GetEndUpdateIn() == duel->GetNetUpdate());
    }

    // This machine's turn runs (its shot is confirmed).
    bool ShotRunning()
    {
        WalkDuel* duel = Here().mDuel.Get();
        return duel != nullptr && !Here().mNet.IsWaitingForRematch() && duel->IsLocalTurn() &&
               duel->GetNetUpdate() > 0;
    }

    // The shooter may confirm its turn and launch.
    bool MayFire()
    {
        WalkDuel* duel = Here().mDuel.Get();
        if (duel == nullptr || Here().mNet.IsWaitingForRematch() || !duel->IsLocalTurn() || HasRematchDialog() ||
            duel->GetLevel() == nullptr)
            return false;
        if (duel->GetNetUpdate() > 0)
            return duel->GetLevel()->GetPlayState() == LevelInstance::kWaitingForShot;
        return DialogHere(DuelLogic::kNextShotDialog) != nullptr &&
               (Here().mNet.IsTurnOpen() || Here().mNet.AreBothPlayersReady());
    }

    // No shot played yet and no turn running: the level screen is offered
    // (by the power-up choice, in the game).
    bool AtDuelStart()
    {
        WalkDuel* duel = Here().mDuel.Get();
        if (duel == nullptr || Here().mNet.GetRematchState() != NetMgr::kRematchNone || HasRematchDialog() ||
            duel->GetNetUpdate() != 0 || Here().mNet.IsTurnOpen() || duel->IsDuelOver())
            return false;
        for (int i = 0; i < 2; ++i)
            if (duel->GetPlayerLevel(i) != nullptr && duel->GetPlayerLevel(i)->GetShotsTaken() > 0)
                return false;
        return true;
    }

    bool CanMakeHere(const Move& move)
    {
        Machine& x = Here();
        const NetMgr::RematchState state = x.mNet.GetRematchState();
        switch (move.mStep)
        {
        case Step::kAsk: return x.mDuel && state == NetMgr::kRematchNone && !HasRematchDialog();
        case Step::kCancel: return state == NetMgr::kRematchAsking && DialogHere(NetMgr::kDialogRematchWait) != nullptr;
        case Step::kYes:
        case Step::kNo: return state == NetMgr::kRematchAsked && DialogHere(NetMgr::kDialogRematchAsked) != nullptr;
        case Step::kNotNow: return HasRematchDialog();
        case Step::kFire: return MayFire();
        case Step::kShot: return MayFire() || ShotRunning();
        // The level screen is left and taken between deliveries: a machine
        // goes there, or comes back, having heard all the other sent
        // (either order of the crossing stays: the other machine may send
        // after it).
        case Step::kLevelScreen: return AtDuelStart() && x.mInbound.empty();
        // Offered whenever a duel stands: the game refuses it when it may not.
        case Step::kDevLevel:
        case Step::kDevKey:
            return x.mDuel && x.mDuel->GetLevel() != nullptr;
        case Step::kTimeout: return state == NetMgr::kRematchAgreed;
        case Step::kDeliver: return !x.mInbound.empty();
        case Step::kFollow: return IsBehind();
        case Step::kBack: return !x.mDuel && x.mInbound.empty();
        }
        return false;
    }

    void MakeHere(const Move& move)
    {
        Machine& x = Here();
        switch (move.mStep)
        {
        case Step::kAsk:
            x.mDuel->HandleMenuButton(21);
            x.mDuel->DialogButtonDepress(NetMgr::kDialogDuelOver, 1000);
            break;
        case Step::kCancel: x.mNet.DialogButtonDepress(NetMgr::kDialogRematchWait, 1000); break;
        case Step::kYes: x.mNet.DialogButtonDepress(NetMgr::kDialogRematchAsked, 1000); break;
        case Step::kNo: x.mNet.DialogButtonDepress(NetMgr::kDialogRematchAsked, 1001); break;
        case Step::kNotNow: mBench.mApp.KillAllDialogs(); break;
        case Step::kFire: PlayShot(kFlightUpdates); break;
        case Step::kShot: PlayShot(-1); break;
        case Step::kLevelScreen:
            // The screen changes: the board and its duel go.
            x.mNet.SendPlayerActivity(2);
            mBench.mApp.KillAllDialogs();
            x.mNet.mDuel = nullptr;
            x.mDuel = nullptr;
            break;
        case Step::kDevLevel:
        {
            DeveloperKeyScope key;
            x.mDuel->LoadLevel(mLevel);
            break;
        }
        case Step::kDevKey:
            PressDeveloperKeyHere('2');
            break;
        case Step::kTimeout:
            for (int i = 0; i <= NetMgr::kRematchWaitUpdates; ++i)
                x.mNet.Update();
            break;
        case Step::kDeliver:
        {
            const Machine::Parcel parcel = std::move(x.mInbound.front());
            x.mInbound.pop_front();
            for (const ByteList& message : parcel.mMessages)
                x.mNet.mPipe->Receive(message);
            x.mNet.Update();
            break;
        }
        case Step::kFollow:
            for (int i = 0; i < 100000 && IsBehind(); ++i)
            {
                const int update = x.mDuel->GetNetUpdate();
                const int end = x.mDuel->GetEndUpdateIn();
                x.mDuel->Update();
                if (x.mDuel->GetNetUpdate() == update && x.mDuel->GetEndUpdateIn() == end)
                    break;
            }
            break;
        case Step::kBack:
            x.mDuel = new WalkDuel(nullptr, &x.mNet);
            x.mNet.mDuel = x.mDuel.Get();
            x.mDuel->SetLevelName(mLevel);
            x.mDuel->BeginPlay();
            x.mNet.Update();
            break;
        }
    }

    // The shooter confirms its turn when the next-shot dialog asks, aims
    // away from every orb and launches, then plays on: updates updates, or
    // to the turn's end when updates is -1.
    void PlayShot(int updates)
    {
        WalkDuel& duel = *Here().mDuel;
        if (DialogHere(DuelLogic::kNextShotDialog) != nullptr)
            duel.DialogButtonDepress(DuelLogic::kNextShotDialog, 1000);
        if (duel.GetLevel() != nullptr && duel.GetLevel()->GetPlayState() == LevelInstance::kWaitingForShot)
        {
            duel.ApplyReplayEvent(ReplayEvent::InitTargetAngle(kMissAngle));
            for (int i = 0; i < 2000 && duel.GetLevel() != nullptr &&
                            duel.GetLevel()->GetPlayState() == LevelInstance::kWaitingForShot;
                 ++i)
            {
                if (i >= 30 && i % 25 == 5)
                {
                    duel.ApplyReplayEvent(ReplayEvent::InitActionPress(1));
                    duel.ApplyReplayEvent(ReplayEvent::InitActionRelease(1));
                }
                duel.Update();
            }
        }
        for (int i = 0; updates < 0 ? i < 100000 && ShotRunning() : i < updates; ++i)
            duel.Update();
    }

    // Both machines connect (player 0 has the larger tie-break), begin the
    // duel (player 0 loads the level and sends it) and stand at its first
    // turn with both players ready.
    bool Connect()
    {
        for (int m = 0; m < 2; ++m)
        {
            bool typed = false;
            // The address dialog is left out: a typed address would be
            // kept among the network players, a file written every run.
            As(m, [&] {
                WalkNetMgr& net = Get(m).mNet;
                net.StartNetDuel();
                mBench.mApp.KillDialog(NetMgr::kDialogAddress);
                typed = net.mPipe->Connect(NetAddr::NetAddrFromString("127.0.0.1", NetMgr::kDefaultPort, false));
                net.SendHello();
            });
            Post(m);
            if (!typed)
                return false;
        }
        // The hellos settle the roles; no duel exists yet.
        for (int i = 0; i < 20 && !(Get(0).mNet.GetRemoteIndex() == 1 && Get(1).mNet.HasReceivedHello()); ++i)
            for (int m = 0; m < 2; ++m)
                if (CanMake({m, Step::kDeliver}))
                    Make({m, Step::kDeliver});
        if (Get(0).mNet.GetRemoteIndex() != 1)
            return false;
        for (int m = 0; m < 2; ++m)
        {
            As(m, [&] {
                Machine& x = Get(m);
                x.mDuel = new WalkDuel(nullptr, &x.mNet);
                x.mNet.mDuel = x.mDuel.Get();
                if (m == 0)
                    x.mDuel->SetLevelName(mLevel);
                x.mDuel->BeginPlay();
            });
            Post(m);
        }
        for (int i = 0; i < 20 && !StandsAtTurn(); ++i)
            Settle();
        return StandsAtTurn();
    }

    // Both stand at a turn: the level loaded, the next-shot dialog open, no
    // turn running, and the shooter may confirm its turn (it knows both
    // players ready).
    bool StandsAtTurn()
    {
        bool both = true;
        for (int m = 0; m < 2; ++m)
            As(m, [&] {
                WalkDuel* duel = Here().mDuel.Get();
                both = both && duel != nullptr && duel->GetLevel() != nullptr &&
                       duel->GetLevel()->GetFilePath() == mLevel && duel->GetNetUpdate() == 0 &&
                       DialogHere(DuelLogic::kNextShotDialog) != nullptr &&
                       (!duel->IsLocalTurn() || Here().mNet.AreBothPlayersReady());
            });
        return both;
    }

    NetMgrTest::NetBench& mBench;
    std::string mLevel;
    std::array<std::unique_ptr<Machine>, 2> mMachines;
    int mCurrent = -1;
    int mSteps = 0;
    bool mReady = false;
    GameLogic::AppHooks mOldGameHooks = GameLogic::sHooks;
    PhysObjFactoryFn mOldFactory = gPhysObjFactory;
    bool mOldActive = false;
    // Takes the developer's keys (made at the first); no machine's duel is
    // its mode between two keys.
    MemoryImage mButtonPicture;
    Image* mOldButtonPicture = nullptr;
    std::unique_ptr<Board> mKeyBoard;
};

}
