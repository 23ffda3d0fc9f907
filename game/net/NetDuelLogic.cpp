#include "net/NetDuelLogic.h"

#include "MyApp.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "debug/Trace.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "net/DuelMessages.h"
#include "net/NetChatOverlay.h"
#include "net/NetMgr.h"
#include "net/NextShotDialog.h"
#include "objects/WaterBall.h"
#include "play/Board.h"
#include "play/DevTools.h"
#include "play/LevelTransition.h"
#include "play/PlayerProfileLink.h"
#include "play/RelaxSetup.h"
#include "play/ReplayControl.h"
#include "play/TutorialDialog.h"
#include "streams/DataSync.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/EditWidget.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Lark
{

namespace
{

constexpr int kFirstButton = 1000;
constexpr int kEndLevelDialog = 11;
constexpr int kSuppressShownUpdates = 149;
constexpr int kStatusPresent = 1;
constexpr int kStatusReplay = 3;
// The options dialog's restart button.
constexpr int kRestartButton = 21;
constexpr int kMainMenuText = 93;
constexpr int kQuitDuelHeader = 1272;
constexpr int kQuitDuelText = 1273;

MyApp* AppOf(LarkAppBase* base)
{
    return dynamic_cast<MyApp*>(base);
}

// While the duel sets up the level it sends, it sets a new duel up (see
// NetMgr::BeginNewDuel).
class NewDuelScope
{
public:
    explicit NewDuelScope(NetMgr* netMgr) : mNetMgr(netMgr)
    {
        if (mNetMgr != nullptr)
            mNetMgr->BeginNewDuel();
    }
    ~NewDuelScope()
    {
        if (mNetMgr != nullptr)
            mNetMgr->EndNewDuel();
    }
    NewDuelScope(const NewDuelScope&) = delete;
    NewDuelScope& operator=(const NewDuelScope&) = delete;

private:
    NetMgr* mNetMgr;
};

}

NetDuelLogic::NetDuelLogic(Board* board, NetMgr* netMgr) : DuelLogic(board), mNetMgr(netMgr)
{
    if (mNetMgr == nullptr)
        if (MyApp* app = AppOf(GetAppBase()))
            mNetMgr = app->mNetMgr;
}

NetDuelLogic::~NetDuelLogic()
{
    mRemoteEvents.clear();
}

bool NetDuelLogic::IsAcceptableLevelPath(const std::string& path, LevelParser* levels)
{
    if (path.empty())
        return false;
    if (levels != nullptr)
    {
        bool found = false;
        levels->GetLevelNumber(path, &found);
        if (found && path.find("..") == std::string::npos)
            return true;
    }
    static const std::string kFolder = "levels/";
    if (path.compare(0, kFolder.size(), kFolder) != 0)
        return false;
    const std::string name = path.substr(kFolder.size());
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name.find(':') == std::string::npos;
}

uint64_t NetDuelLogic::HashLevelState(LevelInstance* level)
{
    if (level == nullptr)
        return 0;
    std::vector<std::pair<WaterBall*, int>> facings;
    for (const RefPtr<PhysObj>& obj : level->GetObjects())
        if (auto* orb = dynamic_cast<WaterBall*>(obj.Get()))
        {
            facings.emplace_back(orb, orb->GetFacing());
            orb->SetFacing(0);
        }
    DataSync sync;
    sync.SetWriterMemory(1024);
    level->SyncPlayState(sync);
    for (const auto& [orb, facing] : facings)
        orb->SetFacing(facing);
    // FNV-1a.
    uint64_t hash = 14695981039346656037ull;
    const DataWriter* writer = sync.GetWriter();
    for (int i = 0; i < writer->GetLength(); ++i)
    {
        hash ^= writer->GetData()[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// ---- Questions

bool NetDuelLogic::IsLocalTurn() const
{
    return mNetMgr != nullptr && mCurrentPlayer == mNetMgr->GetLocalIndex();
}

bool NetDuelLogic::IsTurnOpen() const
{
    return mNetMgr != nullptr && mNetMgr->IsTurnOpen();
}

bool NetDuelLogic::HasOpenConnection() const
{
    return mNetMgr != nullptr && mNetMgr->IsConnected();
}

bool NetDuelLogic::IsWaitingForRematch() const
{
    return mNetMgr != nullptr && mNetMgr->IsWaitingForRematch();
}

bool NetDuelLogic::IsWaitingToShoot() const
{
    LarkAppBase* app = GetAppBase();
    return mLevel && mLevel->GetPlayState() == LevelInstance::kWaitingForShot && IsLocalTurn() &&
           (app == nullptr || app->GetDialogCount() == 0);
}

bool NetDuelLogic::IsBoardPaused() const
{
    return mBoard != nullptr && mBoard->IsPaused();
}

void NetDuelLogic::SetBoardPaused(bool paused)
{
    // The duel pauses for the network (the shooter's pause, the chat): the
    // board's resume button is not this player's to press.
    if (mBoard != nullptr)
        mBoard->SetPaused(paused, false);
}

void NetDuelLogic::PauseIfWaiting()
{
    if (IsWaitingToShoot())
        SetBoardPaused(true);
}

void NetDuelLogic::PauseAfterChat()
{
    mPauseCountdown = kChatPauseUpdates;
    SetBoardPaused(true);
}

void NetDuelLogic::RefreshNetDisplay()
{
    if (mBoard != nullptr)
        mBoard->MarkDirty();
    if (auto* dialog = dynamic_cast<NextShotDialog*>(GetAppBase() != nullptr ? GetAppBase()->GetDialog(kNextShotDialog)
                                                                             : nullptr))
        dialog->Refresh();
}

void NetDuelLogic::RefuseRemote(const std::string& why)
{
    LogPrintf("NetDuelLogic: ending the session: %s", why.c_str());
    if (mNetMgr != nullptr)
        mNetMgr->Disconnect(true);
}

// ---- The other machine's messages

void NetDuelLogic::StartTurn()
{
    if (IsReplayPlayback())
        StopReplayPlayback();
    ResetReplaySpeed();
    mNetUpdate = 1;
    mRemoteUpdate = 0;
    mCatchingUp = false;
    mEndUpdateIn = 0;
    mCounterIn = 0;
    mLevelEndedOnTurn = false;
    mShotFlagIn = false;
}

void NetDuelLogic::OnRemoteGameState()
{
    mRemoteEvents.clear();
    StartTurn();
    mNetUpdate = 0;
}

void NetDuelLogic::PrepareRematch(int starter)
{
    // What the other machine played before it left the old duel is played
    // here too: a shot, the level or the duel that ended there ends here,
    // and its result is recorded here as well. A replay watched meanwhile
    // ends first: the turn is played on the live level.
    if (IsReplayPlayback())
        StopReplayPlayback();
    FollowHeardTurn();
    // Without this the shooter would go on streaming the old turn into the
    // new duel, and the watcher would follow it there.
    CloseTurn();
    OnRemoteGameState();
    if (starter == 0 || starter == 1)
        SetSharedStartingPlayer(starter);
    // Both machines start the new duel from the same state: the deciding
    // machine before it reloads the level, the other before it takes the
    // level that came with the rematch mark.
    ResetState(true);
}

bool NetDuelLogic::IsBehindShooter() const
{
    return !IsLocalTurn() && mNetUpdate > 0 && (mNetUpdate < mRemoteUpdate || mEndUpdateIn > 0);
}

void NetDuelLogic::FollowHeardTurn()
{
    for (int step = 0; step < kMaxFollowSteps && IsBehindShooter() && !IsReplayPlayback(); ++step)
    {
        const int update = mNetUpdate;
        const int endUpdate = mEndUpdateIn;
        Update();
        // Waiting for a turn update that was never sent: nothing more to
        // follow.
        if (mNetUpdate == update && mEndUpdateIn == endUpdate)
            break;
    }
}

void NetDuelLogic::SetRemoteTurnParams(const DuelTurnParams& params)
{
    mLevelEndedOnTurn = params.mLevelEnded;
    mShotFlagIn = params.mShotFlag;
    mEndUpdateIn = params.mEndUpdate > 0 ? params.mEndUpdate : 0;
    mCounterIn = params.mCounter;
}

void NetDuelLogic::SetRemoteUpdate(int update)
{
    if (mPausedByNet)
    {
        mPausedByNet = false;
        SetBoardPaused(false);
    }
    if (mRemoteUpdate <= 0 && !IsLocalTurn() && IsTurnOpen())
        ContinueAfterTurnDialog();
    mRemoteUpdate = update;
}

void NetDuelLogic::AddRemoteEvent(const ReplayEvent& event)
{
    if (mRemoteEvents.size() >= kMaxRemoteEvents)
    {
        RefuseRemote("more than 100000 remote events wait");
        return;
    }
    mRemoteEvents.push_back(event);
}

void NetDuelLogic::SetRemoteLevel(LevelInstance* level, bool withTransition)
{
    RefPtr<LevelInstance> keep(level);
    MyApp* app = AppOf(GetAppBase());
    const std::string path = level != nullptr ? level->GetFilePath() : std::string();
    if (!IsAcceptableLevelPath(path, app != nullptr ? app->mLevelParser : nullptr))
    {
        RefuseRemote("a new level names \"" + path + "\", which is not a level file of this game");
        return;
    }
    if (mPausedByNet)
    {
        mPausedByNet = false;
        SetBoardPaused(false);
    }
    LoadLevelFile(path);
    // The old duel's dialogs go; a notice of the player's files stays.
    if (app != nullptr)
        app->KillGameDialogs();
    if (mLevel && withTransition)
    {
        RefPtr<LevelTransition> transition(new LevelTransition(this, level));
        transition->SetHorizontal(-1.0f);
        transition->SetDelay(0);
        transition->HoldOldLevel();
        SetTransition(transition.Get());
    }
    else
    {
        SetLevel(level);
        SetTransition(nullptr);
    }
}

void NetDuelLogic::SetRemotePaused(bool paused)
{
    if (paused == mPausedByNet)
        return;
    mPausedByNet = paused;
    if (paused && IsLocalTurn() && mNetUpdate > 0)
        return;
    SetBoardPaused(paused);
}

// ---- Turns

void NetDuelLogic::ReportPaused(bool paused)
{
    if (paused == mPausedByNet || mNetUpdate <= 0 || !IsLocalTurn())
        return;
    mPausedByNet = paused;
    if (mNetMgr != nullptr)
        mNetMgr->SendPause(paused);
}

void NetDuelLogic::CloseTurn()
{
    if (IsLocalTurn() && mNetUpdate > 0 && mNetMgr != nullptr)
    {
        mNetMgr->SendUpdate(mNetUpdate, false);
        mNetMgr->SendTurnEnd();
    }
    mNetUpdate = 0;
    mCatchingUp = false;
    if (mPausedByNet)
    {
        mPausedByNet = false;
        SetBoardPaused(false);
    }
}

void NetDuelLogic::ContinueAfterTurnDialog()
{
    mTurnConfirmed = true;
    StartTurn();
    if (IsLocalTurn() && mNetMgr != nullptr && !mNetMgr->IsInReceiveLoop())
    {
        mRemoteEvents.clear();
        mNetMgr->SendGameState();
    }
    DuelLogic::ContinueAfterTurnDialog();
    mTurnConfirmed = false;
}

bool NetDuelLogic::PrepareNextShot()
{
    if (mTurnConfirmed)
        return DuelLogic::PrepareNextShot();
    CloseTurn();
    ResetReplaySpeed();
    return DuelLogic::PrepareNextShot();
}

bool NetDuelLogic::FinishShot()
{
    if (IsReplayPlayback())
        return DuelLogic::FinishShot();
    if (!IsLocalTurn())
        return false; // the shooter's message 2 ends the shot here
    if (mNetMgr != nullptr && mLevel)
        mNetMgr->SendTurnParams(mNetUpdate, mLevel->GetScore(), mLevelEndedOnTurn, mLevel->IsRefundGiven());
    return true;
}

void NetDuelLogic::ShowNextShotDialog(bool animate)
{
    DuelLogic::ShowNextShotDialog(animate);
    if (mNetMgr != nullptr)
        mNetMgr->SendPlayerStatus(true, kStatusPresent, true);
}

void NetDuelLogic::EndDuel()
{
    DuelLogic::EndDuel();
    CloseTurn();
    ResetReplaySpeed();
    if (mNetMgr != nullptr)
    {
        mNetMgr->SendPlayerStatus(true, kStatusPresent, true);
        if (mWinner >= 0 && mWinner == mNetMgr->GetLocalIndex())
            if (MyApp* app = AppOf(GetAppBase()))
                app->PlayMusicTrack(kWinningTrack, true);
    }
}

void NetDuelLogic::OnLevelEnd()
{
    if (IsLocalTurn())
        mLevelEndedOnTurn = true;
    DuelLogic::OnLevelEnd();
}

void NetDuelLogic::ShowPowerupDialog(bool zoom)
{
    DuelLogic::ShowPowerupDialog(zoom);
    mNetUpdate = 0; // the turn closes without a message
    CloseTurn();
    LarkAppBase* app = GetAppBase();
    if (app != nullptr && app->GetDialog(kPowerupDialog) != nullptr && !mTransition && mNetMgr != nullptr &&
        !mNetMgr->LocalPlayerMayChoose())
        mNetMgr->PlayAlert(-1, 100);
}

// ---- Stepping

void NetDuelLogic::Update()
{
    // Agreed to a rematch, the duel waits for the other machine's restart:
    // nothing of the old duel moves on meanwhile.
    if (IsWaitingForRematch())
        return;
    if (!IsReplayPlayback() && !NetworkStep())
        return;
    mInLocalStep = mNetUpdate > 0 && IsLocalTurn();
    RelaxLogic::Update();
    mInLocalStep = false;
    if (mNextShotCountdown > 0 && --mNextShotCountdown == 0 && mLevel)
        mLevel->StartShot();
}

bool NetDuelLogic::NetworkStep()
{
    if (mNetUpdate <= 0)
        return true;
    if (IsLocalTurn())
    {
        ReportPaused(false);
        if (mNetUpdate % kStateInterval == 0 && mNetMgr != nullptr)
            mNetMgr->SendUpdate(mNetUpdate, true);
        ++mNetUpdate;
        return true;
    }
    return WatcherStep();
}

bool NetDuelLogic::WatcherStep()
{
    if (mEndUpdateIn > 0 && mEndUpdateIn == mNetUpdate)
    {
        mEndUpdateIn = 0;
        if (mLevel)
            mLevel->ApplyRemoteShotEnd(mCounterIn, mLevelEndedOnTurn, mShotFlagIn);
        if (mNetUpdate == 0)
            return false;
    }
    if (mRemoteUpdate > mNetUpdate)
    {
        if (mRemoteUpdate - mNetUpdate > kCatchUpLag)
            mCatchingUp = true;
        ApplyDueRemoteEvents();
        ++mNetUpdate;
        return true;
    }
    // The shot's end is known but its update not reached: the shooter's
    // last update number is on its way; stepping on would run updates the
    // shooter never ran.
    if (!IsTurnOpen() && mEndUpdateIn == 0)
        return true;
    mCatchingUp = false;
    if (mPausedByNet && !IsBoardPaused())
        SetBoardPaused(true);
    return false;
}

void NetDuelLogic::ApplyDueRemoteEvents()
{
    while (!mRemoteEvents.empty() && mRemoteEvents.front().mUpdate <= mNetUpdate)
    {
        const ReplayEvent event = mRemoteEvents.front();
        mRemoteEvents.pop_front();
        event.Apply(this);
        if (gEventTookEffect && mReplayMgr->GetMode() == ReplayControl::kRecording)
        {
            ReplayEvent stamped = event;
            stamped.mUpdate = GetUpdateCount();
            mReplayMgr->AddEvent(stamped);
        }
    }
}

void NetDuelLogic::UpdatePaused()
{
    if (IsWaitingForRematch())
        return;
    DuelLogic::UpdatePaused();
    if (mPauseCountdown > 0 && --mPauseCountdown == 0)
        SetBoardPaused(false);
    ReportPaused(true);
}

void NetDuelLogic::ApplyReplayEvent(const ReplayEvent& event)
{
    if (!IsLocalTurn())
        return; // the watcher's own inputs have no effect
    ReplayEvent stamped = event;
    // An input made inside the game part of a step belongs to the turn
    // update the step began with, which is where the watcher applies it.
    stamped.mUpdate = mInLocalStep ? mNetUpdate - 1 : mNetUpdate;
    DuelLogic::ApplyReplayEvent(stamped);
    if (mNetMgr != nullptr)
        mNetMgr->SendReplayEvent(stamped);
}

void NetDuelLogic::StartReplayPlayback()
{
    DuelLogic::StartReplayPlayback();
    SetBoardPaused(false);
    if (mNetMgr != nullptr)
        mNetMgr->SendPlayerActivity(kStatusReplay);
}

void NetDuelLogic::StopReplayPlayback()
{
    DuelLogic::StopReplayPlayback();
    if (mNetMgr != nullptr)
        mNetMgr->SendPlayerStatus(true, kStatusPresent, true);
}

void NetDuelLogic::BeginPlay()
{
    if ((mNetMgr != nullptr && mNetMgr->GetRemoteIndex() == 1) || !mPendingLevelName.empty() ||
        mNetMgr == nullptr)
    {
        NewDuelScope scope(mNetMgr);
        DuelLogic::BeginPlay();
    }
    else
    {
        ResetState(true);
        SetLevel(new LevelInstance(this));
    }
    // A level that came while no duel ran (on the level screen, say) is
    // taken now on either machine: it may begin the rematch this machine
    // agreed to there.
    if (mNetMgr != nullptr)
        mNetMgr->RequeueHeldMsg();
}

bool NetDuelLogic::SharesDuel() const
{
    return mNetMgr != nullptr && mNetMgr->IsConnected() && mNetMgr->HasDuelBegun();
}

bool NetDuelLogic::MayBeginOwnNewDuel() const
{
    return !SharesDuel() || (!mNetMgr->IsWaitingForRematch() && (IsLocalTurn() || IsDuelOver()));
}

bool NetDuelLogic::BeginOwnNewDuel(int starter, const std::function<void()>& setUp)
{
    if (!SharesDuel())
    {
        // No other machine plays this duel: it begins anew here alone, and
        // a dialog the board set aside for a developer's key is the old
        // duel's.
        if (starter == 0 || starter == 1)
            SetSharedStartingPlayer(starter);
        gDiscardKeptDialog = true;
        setUp();
        return true;
    }
    // The starter changes with the new duel only: one refused at the other
    // machine's turn leaves the next duel's starter as it was.
    if (!MayBeginOwnNewDuel())
    {
        LogPrintf("NetDuelLogic: no new level now: the other machine may still be playing the duel");
        return false;
    }
    return mNetMgr->BeginOwnNewDuel(starter, 0, setUp);
}

void NetDuelLogic::Restart(bool full)
{
    RestartWithStarter(full, -1);
}

void NetDuelLogic::RestartWithStarter(bool full, int starter)
{
    // A player's restart (the game pad's Back) asks the opponent, as the
    // options' Restart does and when it may: alone it would begin a new duel
    // the other player never agreed to. A developer's key restarts at once.
    if (SharesDuel() && !GetDevTools().mDebugKeyActive)
    {
        LarkAppBase* app = GetAppBase();
        if (CanRestart() && mNetMgr->GetRematchState() == NetMgr::kRematchNone && app != nullptr &&
            app->GetDialog(kDuelOverDialog) == nullptr)
            HandleMenuButton(kRestartButton);
        return;
    }
    BeginOwnNewDuel(starter, [this, full] { DuelLogic::Restart(full); });
}

bool NetDuelLogic::LoadLevel(const std::string& path)
{
    bool loaded = false;
    BeginOwnNewDuel(-1,
                    [this, &path, &loaded]
                    {
                        NewDuelScope scope(mNetMgr);
                        mLevel = nullptr;
                        loaded = RelaxLogic::SwitchToLevel(path);
                        if (mNetMgr != nullptr && mLevel)
                            mNetMgr->SendNewLevel(mLevel.Get(), false);
                    });
    return loaded;
}

bool NetDuelLogic::SwitchToLevel(const std::string& path)
{
    NewDuelScope scope(mNetMgr);
    const bool switched = RelaxLogic::SwitchToLevel(path);
    auto* transition = dynamic_cast<LevelTransition*>(mTransition.Get());
    // Every level after the first begins a new duel: the old level's shot
    // in play must not end into it while the level slides out (its end
    // would close a turn of the new duel on this machine alone). The other
    // machine holds its old level as well.
    if (switched && transition != nullptr)
        transition->HoldOldLevel();
    if (mNetMgr == nullptr || !switched)
        return switched;
    if (transition != nullptr && transition->GetNewLevel() != nullptr)
        mNetMgr->SendNewLevel(transition->GetNewLevel(), true);
    else if (mLevel)
        mNetMgr->SendNewLevel(mLevel.Get(), false);
    return switched;
}

// ---- Answers

LarkString NetDuelLogic::GetFastForwardText()
{
    if (mCatchingUp && !IsLocalTurn())
        return GetLocString(75);
    return DuelLogic::GetFastForwardText();
}

bool NetDuelLogic::IsLocalControl() const
{
    return DuelLogic::IsLocalControl() && IsLocalTurn();
}

bool NetDuelLogic::CanResumeByClick()
{
    return mPauseCountdown > 0 ? false : DuelLogic::CanResumeByClick();
}

bool NetDuelLogic::CanShowReplay()
{
    if (!DuelLogic::CanShowReplay())
        return false;
    LarkAppBase* app = GetAppBase();
    const bool nextShotOpen = app != nullptr && app->GetDialog(kNextShotDialog) != nullptr;
    return IsCelebrating() || IsLocalTurn() || (nextShotOpen && !IsTurnOpen());
}

bool NetDuelLogic::KeyChar(int ch)
{
    // The board hands keys over only in its debug mode, a network duel too.
    // Here both machines play one duel: a developer's key may change its
    // level or turn only by the step both machines take into a new duel;
    // any other such key is refused here. A refused key is taken, so that
    // neither the level's keys nor the board's act on it, and it changes
    // nothing: the dialog the board set aside for it comes back.
    switch (ch)
    {
    case '1':
    case '2':
    case 'r':
    case 'R':
    case kCtrlR:
        BeginNewDuelByKey(ch);
        return true;
    case kCtrlL:
        // The file dialog is asked only when a level it gives may begin a
        // new duel (through LoadLevel); the board asks it.
        if (IsReplayPlayback() || !MayBeginOwnNewDuel())
        {
            RefuseKey(ch, "this machine may not begin another duel now");
            return true;
        }
        return false;
    case kCtrlZ:
        RefuseKey(ch, "the last shot's start would come back on this machine alone");
        return true;
    case 'p':
    case 'P':
    case kCtrlP:
        RefuseKey(ch, "the power-ups are chosen before the duel, on both machines");
        return true;
    case kCtrlE:
        RefuseKey(ch, "the level editor changes the level on this machine alone");
        return true;
    case kCtrlA:
        RefuseKey(ch, "the material set changes how the level plays on this machine alone");
        return true;
    default:
        return DuelLogic::KeyChar(ch);
    }
}

void NetDuelLogic::BeginNewDuelByKey(int ch)
{
    if (IsReplayPlayback() || mNetMgr == nullptr)
    {
        RefuseKey(ch, "a replay plays back");
        return;
    }
    // '1' makes the local player, '2' the opponent, the new duel's starter;
    // 'r' restarts the level, Ctrl+R the duel on the next level.
    int starter = -1;
    if (ch == '1')
        starter = mNetMgr->GetLocalIndex();
    else if (ch == '2')
        starter = mNetMgr->GetRemoteIndex();
    const bool full = ch == kCtrlR;
    bool begun = false;
    BeginOwnNewDuel(starter,
                    [this, full, &begun]
                    {
                        DuelLogic::Restart(full);
                        begun = true;
                    });
    if (begun && ch != '1' && ch != '2')
        PlayMusic();
}

void NetDuelLogic::RefuseKey(int ch, const char* why)
{
    LogPrintf("NetDuelLogic: developer key %d refused in a network duel: %s", ch, why);
}

void NetDuelLogic::DialogButtonDepress(int dialogId, int buttonId)
{
    MyApp* app = AppOf(GetAppBase());
    if (dialogId == kDuelOverDialog)
    {
        if (app != nullptr)
        {
            app->KillDialog(kDuelOverDialog);
            app->SetDialogsVisible(true);
        }
        if (buttonId == kFirstButton && mNetMgr != nullptr)
            mNetMgr->AskRematch();
        return;
    }
    // Only the shooter starts the shot, and only when the dialog's button
    // is enabled (the game pad presses it without looking).
    if (dialogId == kNextShotDialog && mNetMgr != nullptr &&
        (!IsLocalTurn() || !(mNetMgr->IsTurnOpen() || mNetMgr->AreBothPlayersReady())))
        return;
    DuelLogic::DialogButtonDepress(dialogId, buttonId);
}

void NetDuelLogic::AddWidget(Widget* widget)
{
    DuelLogic::AddWidget(widget);
    if (mNetMgr != nullptr && mNetMgr->GetChatOverlay() != nullptr)
        mNetMgr->GetChatOverlay()->RefocusEntry();
}

bool NetDuelLogic::HandleMenuButton(int buttonId)
{
    MyApp* app = AppOf(GetAppBase());
    if (app == nullptr)
        return false;
    // Restarting alone would leave the other machine in the old duel: the
    // opponent is asked for a rematch instead.
    if (buttonId == kRestartButton)
    {
        app->SetDialogsVisible(false);
        Dialog* dialog = app->DoDialog(kDuelOverDialog, true, NetMgr::RematchQuestionHeader(this),
                                       GetLocString(77), LarkString(),
                                       Dialog::BUTTONS_YES_NO);
        if (dialog != nullptr)
        {
            dialog->mDialogListener = this;
            if (dialog->mYesButton != nullptr)
                dialog->mYesButton->mLabel = GetLocString(83);
        }
        return true;
    }
    // Leaving ends the duel for both machines: always asked, in the duel's
    // own words. Confirmed, the quit to the main menu ends the session and
    // the opponent is shown the lost connection.
    ShowQuitConfirm(0, kQuitDuelText, kMainMenuText);
    if (auto* question = dynamic_cast<TutorialDialog*>(app->GetDialog(kQuitConfirmDialog)))
    {
        question->mHeaderTextId = kQuitDuelHeader;
        question->Layout();
    }
    return true;
}

void NetDuelLogic::DrawPausedText(Graphics* g, int y)
{
    if (mNetMgr != nullptr && !IsLocalTurn() && mNetMgr->GetPlayerActivity(mNetMgr->GetRemoteIndex()) == kStatusReplay &&
        FONT_ACME_NORMAL_OUTLINE_PLAIN != nullptr)
    {
        Font* font = FONT_ACME_NORMAL_OUTLINE_PLAIN;
        const LarkString text = GetLocStringFormatted(72, mNetMgr->GetPlayerName(mNetMgr->GetRemoteIndex()));
        g->SetFont(font);
        g->SetColor(Color::ColorFromIntAlpha(0xFFFFFF, 255));
        g->DrawString(text, 512 - font->StringWidth(text) / 2, y);
        y -= font->GetHeight() + 10;
    }
    DuelLogic::DrawPausedText(g, y);
}

int NetDuelLogic::GetReplaySpeed()
{
    if (IsLocalTurn())
        return 0;
    const int speed = mReplaySpeed;
    return mCatchingUp ? std::max(speed, kCatchUpSpeed) : speed;
}

int NetDuelLogic::GetUpdatesPerFrame()
{
    if (!IsLocalTurn() && !IsReplayPlayback())
        return 1;
    return DuelLogic::GetUpdatesPerFrame();
}

PlayerProfileLink* NetDuelLogic::GetLocalProfile() const
{
    // The local player's duel profile is the application's current player.
    const int local = mNetMgr != nullptr ? mNetMgr->GetLocalIndex() : 0;
    PlayerProfileLink* link = mPlayerLinks[local & 1].get();
    return link != nullptr ? link : GetDefaultPlayerLink();
}

bool NetDuelLogic::ShowsPausedText()
{
    if (mPauseCountdown > 0)
        return false;
    if (IsLocalTurn())
    {
        LarkAppBase* app = GetAppBase();
        Widget* focus = app != nullptr && app->mWidgetManager != nullptr ? app->mWidgetManager->mFocusWidget : nullptr;
        if (dynamic_cast<EditWidget*>(focus) != nullptr)
            return false;
    }
    return DuelLogic::ShowsPausedText();
}

bool NetDuelLogic::AcceptsInput()
{
    return IsLocalTurn() ? DuelLogic::AcceptsInput() : false;
}

bool NetDuelLogic::SuppressesPause()
{
    if (!HasOpenConnection())
        return false;
    if (mNetUpdate <= 0 || IsLocalTurn())
    {
        if (mTransition)
            return true;
        LarkAppBase* app = GetAppBase();
        if (IsTopDialog(kEndLevelDialog) && app != nullptr && !app->mDialogList.empty() &&
            app->mDialogList.front()->mUpdateCount <= kSuppressShownUpdates)
            return true;
        return IsCelebrating();
    }
    return mPausedByNet ? mNetUpdate < mRemoteUpdate : true;
}

void StartNetDuelGame(Board* board, LevelInfo* level)
{
    if (board == nullptr)
        return;
    InstallRelaxModes(board->GetApp());
    RefPtr<NetDuelLogic> mode(new NetDuelLogic(board, nullptr));
    if (level != nullptr)
        mode->SetLevelName(level->GetFilePath());
    else if (mode->GetNetMgr() != nullptr && mode->GetNetMgr()->GetRemoteIndex() == 1)
        mode->UseLastLevelName(); // player 1 takes the level player 0 sends
    board->StartGame(mode.Get());
}

}
