/*
 * Runs the local two-player duel on top of relax mode. Each player has a profile, a link and,
 * after the first split, an own copy of the level, and the current level is swapped between these
 * copies as turns pass. PrepareNextShot decides before each shot whether the turn passes or the
 * duel ends, then shows the next-shot dialog; confirming it, by a button or the game pad's action
 * button while paused, starts the shot. OnLevelComplete and EndDuel settle the result, record it
 * in both profiles and set gNextDuelStarter. Sync saves turn flags, names and stored scores,
 * checking both player indices before a read is taken.
 */
#include "play/DuelLogic.h"

#include "ParticleSystem.h"
#include "common/ResourceIds.h"
#include "core/OakException.h"
#include "levels/LevelInstance.h"
#include "play/Board.h"
#include "play/GamePad.h"
#include "play/InterfaceMgr.h"
#include "play/MissionSetup.h"
#include "play/PlayerProfileLink.h"
#include "progress/BulwarkProfile.h"
#include "scenery/BackgroundMgr.h"
#include "net/NextShotDialog.h"
#include "streams/DataSync.h"
#include "app/LarkAppBase.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

namespace Lark
{

// Read by ResetState; EndDuel sets it to the winner, or on a tie to the player who did not start
// this duel.
int gNextDuelStarter = 0;

namespace
{

// The button id UpdatePaused passes when the game pad confirms the next-shot dialog;
// DialogButtonDepress does not look at the id for that dialog.
constexpr int kFirstButton = 1000;

// Guards every per-player array access against indices other than 0 and 1.
bool IsPlayer(int player)
{
    return player == 0 || player == 1;
}

}

DuelLogic::DuelLogic(Board* board) : RelaxLogic(board)
{
    mMode = kModeDuel;
    RefreshPlayers();
    mCurrentPlayer = 0;
    // ResetState picks the current and starting player from gNextDuelStarter and clears level
    // copies, flags and scores.
    ResetState(true);
    if (GetInterface() != nullptr)
        GetInterface()->AddSecondPlayer();
}

DuelLogic::~DuelLogic()
{
    for (int i = 0; i < 2; ++i)
    {
        mPlayerLinks[i].reset();
        mPlayerProfiles[i] = nullptr;
        mPlayerNames[i] = LarkString();
        mPlayerLevels[i] = nullptr;
    }
}

// ---- DuelState

bool DuelLogic::HasPlayerFinished(int player) const
{
    return IsPlayer(player) && mPlayerFinished[player];
}

LarkString DuelLogic::GetPlayerName(int player) const
{
    return IsPlayer(player) ? mPlayerNames[player] : LarkString();
}

int DuelLogic::GetStoredScore(int player) const
{
    return IsPlayer(player) ? mPlayerScores[player] : 0;
}

int DuelLogic::GetStoredBonusPoints(int player) const
{
    return IsPlayer(player) ? mPlayerBonusPoints[player] : 0;
}

LevelInstance* DuelLogic::GetPlayerLevel(int player) const
{
    return IsPlayer(player) ? mPlayerLevels[player].Get() : nullptr;
}

BulwarkProfile* DuelLogic::GetPlayerProfile(int player) const
{
    return IsPlayer(player) ? mPlayerProfiles[player].Get() : nullptr;
}

// ---- Players and their level copies

void DuelLogic::RefreshPlayers()
{
    for (int i = 0; i < 2; ++i)
    {
        // When the hook is set it supplies player i's profile; a null answer falls back to a fresh
        // profile with saving turned off.
        BulwarkProfile* profile = sHooks.mDuelProfile ? sHooks.mDuelProfile(i) : nullptr;
        if (profile == nullptr)
        {
            // A stand-in player that never writes a file.
            profile = new BulwarkProfile();
            profile->mNoSave = true;
        }
        // A new link is made only when the profile pointer differs, so refreshing the same
        // profiles keeps their links; the printable name is read every time.
        if (mPlayerProfiles[i].Get() != profile)
        {
            mPlayerProfiles[i] = profile;
            mPlayerLinks[i].reset(MakeBulwarkPlayerLink(profile));
        }
        mPlayerNames[i] = profile->GetPrintableName();
    }
}

void DuelLogic::SplitLevels()
{
    // Runs at most once per reset, since after a split mPlayerLevels[0] is set; without a current
    // level there is nothing to copy.
    if (mPlayerLevels[0] || !mLevel)
        return;
    // The copy is made by writing the level's play state into memory and reading it back into a
    // new instance.
    DataSync out;
    out.SetWriterMemory(1024);
    mLevel->SyncPlayState(out);
    RefPtr<LevelInstance> copy(new LevelInstance(this));
    try
    {
        DataSync in;
        in.SetReaderMemory(out.GetWriter()->GetData(), static_cast<int>(out.GetWriter()->GetLength()), false);
        copy->SyncPlayState(in);
    }
    catch (const OakException&)
    {
        // The copy stays as far as it was read.
    }
    copy->SetFilePath(mLevel->GetFilePath());
    // Player 0 keeps the original level object and player 1 plays the copy, which takes the
    // original's file path.
    mPlayerLevels[0] = mLevel;
    mPlayerLevels[1] = copy;
}

void DuelLogic::SwitchToPlayer(int player)
{
    if (!IsPlayer(player))
        return;
    // The first switch performs the split, so both copies start from the same play state.
    SplitLevels();
    if (mPlayerLevels[player])
        SetLevel(mPlayerLevels[player].Get());
    // The player leaving the board has the score and bonus meter of their copy stored, which
    // GetStoredScore reports while the other plays.
    const int other = 1 - player;
    if (LevelInstance* level = mPlayerLevels[other].Get())
    {
        mPlayerScores[other] = level->GetScore();
        mPlayerBonusPoints[other] = level->GetBonusMeter();
    }
}

BulwarkProfile* DuelLogic::GetRecordProfile() const
{
    return GetPlayerProfile(mCurrentPlayer);
}

PowerupBits DuelLogic::GetActivePowerups()
{
    BulwarkProfile* profile = GetPlayerProfile(mCurrentPlayer);
    return profile != nullptr ? profile->GetSelectedPowerups() : 0;
}

PlayerProfileLink* DuelLogic::GetActiveProfile() const
{
    // Falls back to the default link when the current index is out of range or no link was made.
    PlayerProfileLink* link = IsPlayer(mCurrentPlayer) ? mPlayerLinks[mCurrentPlayer].get() : nullptr;
    return link != nullptr ? link : GetDefaultPlayerLink();
}

// ---- Slots

void DuelLogic::ResetState(bool full)
{
    RelaxLogic::ResetState(full);
    mTurnConfirmed = false;
    mFirstTurn = true;
    mDuelOver = false;
    mNextShotCountdown = 0;
    mWinner = -1;
    RefreshPlayers();
    for (int i = 0; i < 2; ++i)
    {
        // Dropping both copies makes the next SwitchToPlayer split the level again.
        mPlayerLevels[i] = nullptr;
        mPlayerFinished[i] = false;
        mPlayerScores[i] = 0;
        mPlayerBonusPoints[i] = 0;
    }
    // A starter outside 0 and 1 falls back to player 0.
    mCurrentPlayer = IsPlayer(gNextDuelStarter) ? gNextDuelStarter : 0;
    mStartingPlayer = mCurrentPlayer;
}

void DuelLogic::DialogButtonDepress(int dialogId, int buttonId)
{
    if (dialogId != kNextShotDialog)
    {
        RelaxLogic::DialogButtonDepress(dialogId, buttonId);
        return;
    }
    ContinueAfterTurnDialog();
    LarkAppBase* app = GetAppBase();
    // Input focus goes back to the board once the dialog is closed.
    if (mBoard != nullptr && app != nullptr && app->mWidgetManager != nullptr)
        app->mWidgetManager->SetFocus(mBoard);
}

void DuelLogic::OnRestartDialogClosed()
{
    RelaxLogic::OnRestartDialogClosed();
    RefreshPlayers();
}

bool DuelLogic::PrepareNextShot()
{
    // True only while ContinueAfterTurnDialog runs StartShot: the shot then proceeds, returning
    // true after the interface reset, with no turn change.
    if (mTurnConfirmed)
    {
        if (GetInterface() != nullptr)
            GetInterface()->Reset();
        return true;
    }
    if (!mLevel)
        return false;
    const int i = mCurrentPlayer;
    // A refunded shot of a player who has not finished keeps the turn.
    if (!mLevel->IsRefundGiven() || mPlayerFinished[i])
    {
        const bool otherFinished = mPlayerFinished[1 - i];
        // The duel ends once the other player has cleared the level, or when the non-starting
        // player has reached the shot limit, which makes the shots even: with player 0 starting,
        // player 1's tenth shot taken ends it.
        if (otherFinished || (i != mStartingPlayer && mLevel->GetShotsTaken() >= GetShotLimit()))
        {
            EndDuel();
            return false;
        }
        // The very first turn keeps the starting player; after it the turn passes at every shot
        // not kept by a refund.
        if (!mFirstTurn)
            mCurrentPlayer = 1 - i;
        SwitchToPlayer(mCurrentPlayer);
    }
    mFirstTurn = false;
    // The powerups of the player now at the board are applied to their own level copy before the
    // dialog shows.
    mLevel->SetPowerups(GetActivePowerups());
    mLevel->ApplyPaddlePowerups();
    ShowNextShotDialog(true);
    // false: the shot waits for the dialog to be confirmed.
    return false;
}

void DuelLogic::ContinueAfterTurnDialog()
{
    mTurnConfirmed = true;
    if (LarkAppBase* app = GetAppBase())
        app->KillDialog(kNextShotDialog);
    if (mLevel)
        mLevel->StartShot();
    // Cleared once StartShot returns, so the next PrepareNextShot can change turns again.
    mTurnConfirmed = false;
}

void DuelLogic::ShowNextShotDialog(bool animate)
{
    if (ParticleSystem* particles = GetParticleMgr())
        particles->Clear(0);
    LarkAppBase* app = GetAppBase();
    if (app == nullptr)
        return;
    NextShotDialog* dialog = nullptr;
    try
    {
        dialog = new NextShotDialog(this);
    }
    catch (const OakException&)
    {
        return; // no dialog skin: nothing to show
    }
    app->AddDialog(kNextShotDialog, dialog);
    if (animate)
        dialog->ZoomIn();
    AddWidget(dialog);
}

void DuelLogic::OnLevelComplete()
{
    // When the second player clears, the shots are even and the duel ends at once; when the
    // starter clears, a sound plays and the countdown starts the other player's shot after
    // kPassCountdown updates.
    mPlayerFinished[mCurrentPlayer] = true;
    if (mCurrentPlayer != mStartingPlayer)
    {
        EndDuel();
        return;
    }
    PlaySound(SOUND_PASSROUND, -1);
    mNextShotCountdown = kPassCountdown;
}

void DuelLogic::OnLevelEnd()
{
    // Only the non-starting player's level end sets mLevelEnded; the profile result is recorded
    // for either player.
    if (mCurrentPlayer != mStartingPlayer)
        mLevelEnded = true;
    if (mLevel)
        mLevel->RecordProfileResult(false);
}

void DuelLogic::EndDuel()
{
    mLevelEnded = true;
    if (mLevel)
        mLevel->MarkComplete();
    CheckTrophies();
    SplitLevels();
    mDuelOver = true;
    mNextShotCountdown = 0;
    // Scores come from the two level copies, split just before so both exist.
    const int a = mPlayerLevels[0] ? mPlayerLevels[0]->GetScore() : 0;
    const int b = mPlayerLevels[1] ? mPlayerLevels[1]->GetScore() : 0;
    mWinner = -1;
    // Clearing the level beats any score; with both or neither finished the higher score wins and
    // equal ones leave -1. For example, neither finished with 1200 against 900: player 0 wins.
    if (mPlayerFinished[0] != mPlayerFinished[1])
        mWinner = mPlayerFinished[0] ? 0 : 1;
    else if (a > b)
        mWinner = 0;
    else if (b > a)
        mWinner = 1;
    int results[2] = {0, 0};
    if (mWinner >= 0)
    {
        if (!IsNetworkDuel() && sHooks.mPlayMusicTrack)
            sHooks.mPlayMusicTrack(kWinningTrack, true);
        gNextDuelStarter = mWinner;
        // The winner's profile records 1 and the loser's -1; a tie records 0 for both.
        results[0] = mWinner == 0 ? 1 : -1;
        results[1] = -results[0];
    }
    else
    {
        // On a tie the player who did not start this duel starts the next one.
        gNextDuelStarter = 1 - mStartingPlayer;
    }
    for (int i = 0; i < 2; ++i)
    {
        if (!mPlayerProfiles[i])
            continue;
        mPlayerProfiles[i]->AddDuelResult(results[i]);
        mPlayerProfiles[i]->SaveIfDirty();
    }
    PlaySound(mWinner >= 0 ? SOUND_PASSLEVEL : SOUND_PASSROUND, -1);
    mBackground->StartCelebration();
}

void DuelLogic::RestartLevel()
{
    // With the next-shot dialog on top, a restart only shows that dialog again, without its zoom,
    // instead of restarting the level.
    if (IsTopDialog(kNextShotDialog))
    {
        if (LarkAppBase* app = GetAppBase())
            app->KillDialog(kNextShotDialog);
        ShowNextShotDialog(false);
        return;
    }
    RelaxLogic::RestartLevel();
}

void DuelLogic::Sync(DataSync& sync)
{
    RelaxLogic::Sync(sync);
    // Locals are synced so that a read changes the duel's own members only after the whole record
    // has been read and checked.
    bool finished[2] = {mPlayerFinished[0], mPlayerFinished[1]};
    bool firstTurn = mFirstTurn;
    bool over = mDuelOver;
    sync.SyncBool(finished[0]);
    sync.SyncBool(finished[1]);
    sync.SyncBool(firstTurn);
    sync.SyncBool(over);
    sync.AlignToByte();
    // Each player index is one byte; the winner, the turn-confirmed flag and the countdown are not
    // part of the record.
    uint8_t current = static_cast<uint8_t>(mCurrentPlayer);
    uint8_t starting = static_cast<uint8_t>(mStartingPlayer);
    sync.SyncByte(current);
    sync.SyncByte(starting);
    // A record from outside is checked whole before the duel takes it.
    if (sync.IsReading() && (!IsPlayer(current) || !IsPlayer(starting)))
        ThrowOakException("Duel record names player %d and %d; only players 0 and 1 exist", current, starting);
    LarkString names[2] = {mPlayerNames[0], mPlayerNames[1]};
    int scores[2] = {mPlayerScores[0], mPlayerScores[1]};
    int bonus[2] = {mPlayerBonusPoints[0], mPlayerBonusPoints[1]};
    for (int i = 0; i < 2; ++i)
    {
        sync.SyncLarkString(names[i]);
        sync.SyncLong(scores[i]);
        sync.SyncLong(bonus[i]);
    }
    // A write ends here; a read copies the checked values into the members.
    if (!sync.IsReading())
        return;
    for (int i = 0; i < 2; ++i)
    {
        mPlayerFinished[i] = finished[i];
        mPlayerNames[i] = names[i];
        mPlayerScores[i] = scores[i];
        mPlayerBonusPoints[i] = bonus[i];
    }
    mFirstTurn = firstTurn;
    mDuelOver = over;
    mCurrentPlayer = current;
    mStartingPlayer = starting;
}

void DuelLogic::Update()
{
    RelaxLogic::Update();
    // The countdown set by OnLevelComplete starts the other player's shot when it reaches 0; 0
    // means nothing is pending.
    if (mNextShotCountdown <= 0)
        return;
    if (--mNextShotCountdown == 0 && mLevel)
        mLevel->StartShot();
}

void DuelLogic::UpdatePaused()
{
    RelaxLogic::UpdatePaused();
    GamePad* pad = GameLogic::sHooks.mGamePad;
    // While paused, a held action button on a connected pad confirms an open next-shot dialog as
    // if its first button had been pressed.
    if (pad != nullptr && pad->mConnected && pad->AnyHeld(kPadAction) && GetAppBase() != nullptr &&
        GetAppBase()->GetDialog(kNextShotDialog) != nullptr)
        DialogButtonDepress(kNextShotDialog, kFirstButton);
}

}
