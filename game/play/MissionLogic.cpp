// The mission mode's play: the start, the rounds and their hand-over, the
// shots against the ball allowance, winning, failing, restarting and the
// player's progress.
#include "play/MissionLogic.h"

#include "ParticleSystem.h"
#include "SimpleParticle.h"
#include "app/LarkAppBase.h"
#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "core/OakException.h"
#include "debug/Trace.h"
#include "effects/BeginMissionTransition.h"
#include "effects/LevelUpParticle.h"
#include "effects/ParticleMgr.h"
#include "files/FileUtil.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "play/Board.h"
#include "play/InterfaceMgr.h"
#include "play/LevelTransition.h"
#include "play/PlayerProfileLink.h"
#include "play/ReplayControl.h"
#include "play/TutorialDialog.h"
#include "progress/BulwarkProfile.h"
#include "progress/ProfileRecord.h"
#include "scenery/BackgroundMgr.h"
#include "text/StringFormat.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

namespace Lark
{

// Hooks to the rest of the game. Each is tested before the call, and a missing one skips its step
// or gives a default (music volume 1.0, challenge number 1).
MissionLogic::Hooks MissionLogic::sHooks;
bool gMissionChangedByKey = false;

namespace
{

constexpr int kMissionTitleParticle = kParticleIdIntroText;
constexpr int kLevelUpParticle = 1238;
constexpr int kWinningTrack = 4;
constexpr int kOutOfBallsText = 98;
constexpr int kOutOfBallsExtraText = 99;
constexpr int kRestartButtonText = 100;
constexpr int kMenuButtonText = 4;
constexpr int kRoundStartDelay = 30;
constexpr int kLastChallenge = 20;
constexpr int kNoCatchUpMs = 500;

const char* const kBackgroundFolder = "levels/backgrounds/";

}

// The profile level comes from the Bulwark profile when there is one, else from the active profile
// link; Restart and RestartMission put it back.
MissionLogic::MissionLogic(Board* board, int mode, MissionInfo* mission) : GameLogic(board), mMission(mission)
{
    mMode = mode;
    if (BulwarkProfile* profile = GetBulwarkProfile())
        mProfileLevel = profile->GetCurrentLevel();
    else if (PlayerProfileLink* link = GetActiveProfile())
        mProfileLevel = link->GetCurrentLevel();
    SetDisplay(new InterfaceMgr(this));
    if (mMode == kModeMissionRun)
        ApplyDefaultBackground();
}

MissionLogic::~MissionLogic()
{
    mRounds.clear();
}

BulwarkProfile* MissionLogic::GetBulwarkProfile() const
{
    return sHooks.mProfile ? sHooks.mProfile() : nullptr;
}

InterfaceMgr* MissionLogic::GetInterface() const
{
    return static_cast<InterfaceMgr*>(GetDisplay());
}

int MissionLogic::GetBallAllowance() const
{
    return mMission ? mMission->GetTarget(MissionInfo::kBallsTarget) : 0;
}

// ---- MissionState

int MissionLogic::GetMissionScore() const
{
    // The current level's score counts toward the mission until OnLevelComplete adds it and sets
    // mRoundScoreAdded. OnTransitionDone clears the flag for the next round, so no score is
    // counted twice.
    int score = mMissionScore;
    if (!mRoundScoreAdded && mLevel)
        score = AddScores(score, mLevel->GetScore());
    return score;
}

int MissionLogic::GetRoundCount() const
{
    return mMission ? mMission->GetLevelCount() : 0;
}

LevelInstance* MissionLogic::GetRoundLevel(int i) const
{
    if (i < 0 || i >= static_cast<int>(mRounds.size()))
        return nullptr;
    return mRounds[i].Get();
}

// With no rounds the count less one is -1, so round 0 counts as the last.
bool MissionLogic::IsLastRound() const
{
    return mCurrentRound >= GetRoundCount() - 1;
}

// ---- Start of play and the rounds

LevelInstance* MissionLogic::MakeRoundLevel()
{
    // Each round level gets the active power-ups when it is made.
    LevelInstance* level = new LevelInstance(this);
    level->SetPowerups(GetActivePowerups());
    return level;
}

void MissionLogic::ShowLoadErrorOnBoard(const LarkString& message)
{
    // The board replaces this game by a bare one: keep it alive until the
    // caller has returned.
    RefPtr<MissionLogic> keep(this);
    if (mBoard != nullptr)
        mBoard->ShowLoadError(message);
}

// Starts play from round 0. In run mode only the first level is loaded; the others stay empty and
// EnterRound loads them. Any load failure clears the rounds and shows the error in place of the
// game. Run mode starts with no transition; the other modes hold the spawn intro and begin with
// BeginMissionTransition.
void MissionLogic::BeginPlay()
{
    ResetState(true);
    mAttemptRecorded = false;
    if (BulwarkProfile* profile = GetBulwarkProfile())
        profile->mHintCounter = 0;
    // ResetState filled mRounds with empty slots; they are cleared so push_back rebuilds the list
    // in order.
    mRounds.clear();
    LoadRecord();
    if (!mMission)
        return;
    // A mission of the list that names no level file: the board says so in
    // place of this game, whose OK leads back to the menu.
    if (!mMission->HasLevelFile())
    {
        ShowLoadErrorOnBoard(LarkString(LevelParser::kNoLevelsText));
        return;
    }
    for (int i = 0; i < mMission->GetLevelCount(); ++i)
    {
        RefPtr<LevelInstance> level(MakeRoundLevel());
        LevelInfo* info = mMission->GetLevel(i);
        const bool load = mMode != kModeMissionRun || i == 0;
        if (load && (info == nullptr || !level->Load(info->GetFilePath())))
        {
            const std::string file = info != nullptr ? info->GetFilePath() : std::string();
            LarkString message(file);
            message += LarkString("  ");
            message += level->GetErrorText();
            mRounds.clear();
            ShowLoadErrorOnBoard(message);
            return;
        }
        mRounds.push_back(level);
    }
    // Challenges render previews starting at round 0.
    if (mMode == kModeChallenge)
        RenderRoundPreviews(0);
    SetLevel(mRounds[0].Get());
    if (mMode == kModeMissionRun)
    {
        if (sHooks.mPowerupDialogNoSlide)
            sHooks.mPowerupDialogNoSlide();
        SetTransition(nullptr);
        return;
    }
    BeginSpawnHold();
    SetTransition(new BeginMissionTransition(this));
}

// Makes mCurrentRound the round in play. Without animation the spawn hold ends and the level is
// set at once. With animation, a vertical LevelTransition of one screen, after the round delay,
// hands over, and the level becomes current through it. noTransitionCall leaves the game's
// transition as it is. Returns false after reporting when the round has no info or its file fails
// to load.
bool MissionLogic::EnterRound(bool animate, bool noTransitionCall)
{
    if (!animate)
        EndSpawnHold();
    LevelInfo* info = mMission ? mMission->GetLevel(mCurrentRound) : nullptr;
    if (info == nullptr)
    {
        LarkString text(FormatLarkString("Round %d not found", mCurrentRound));
        ShowError(text, LarkString("Error"), 0);
        return false;
    }
    RefPtr<LevelInstance> level = GetRoundLevel(mCurrentRound);
    // In run mode a level that was never loaded (it has no file path) is dropped and loaded fresh
    // below.
    if (level && mMode == kModeMissionRun && level->GetFilePath().empty())
        level = nullptr;
    if (!level)
    {
        level = MakeRoundLevel();
        // Grows mRounds so the round's slot exists.
        if (static_cast<int>(mRounds.size()) <= mCurrentRound)
            mRounds.resize(mCurrentRound + 1);
        mRounds[mCurrentRound] = level;
        if (!level->Load(info->GetFilePath()))
        {
            ShowLoadErrorOnBoard(level->GetErrorText());
            return false;
        }
    }
    if (!animate)
        SetLevel(level.Get());
    if (mMode == kModeMissionRun)
        level->SetPowerups(GetActivePowerups());
    RefPtr<LevelTransition> transition;
    if (animate)
    {
        transition = new LevelTransition(this, level.Get());
        transition->SetVertical(1.0f);
        transition->SetDelay(kRoundStartDelay);
        BeginSpawnHold();
    }
    if (!noTransitionCall)
        SetTransition(transition.Get());
    return true;
}

// Jumps straight to a round, ignoring out-of-range and current rounds. The shared scroll becomes
// the round's index, one screen per round as the slides use. The cached background is then dropped
// so it is redrawn at the new scroll.
void MissionLogic::SetCurrentRound(int round)
{
    if (round < 0 || round >= GetRoundCount() || round == mCurrentRound)
        return;
    mCurrentRound = round;
    BackgroundMgr::SetScrollY(static_cast<float>(round));
    EnterRound(false, true);
    mBackground->DropCachedImage();
}

// Only the mission mode's first round holds the orbs' spawn intro; everywhere else any hold ends.
// The intro itself starts at the next PrepareNextShot.
void MissionLogic::BeginSpawnHold()
{
    if (mMode != kModeMission || mCurrentRound >= 1)
    {
        EndSpawnHold();
        return;
    }
    mSpawnIntroStarted = false;
    mSpawnHoldActive = true;
    for (RefPtr<LevelInstance>& level : mRounds)
        if (level)
            level->StartSpawnSequence(true);
}

void MissionLogic::EndSpawnHold()
{
    if (!mSpawnHoldActive)
        return;
    mSpawnHoldActive = false;
    mSpawnIntroStarted = false;
    for (RefPtr<LevelInstance>& level : mRounds)
        if (level)
            level->CancelSpawnSequence();
}

// Offers power-ups at the start of a challenge's first round, in run mode, or when RestartMission
// asked for it; mOfferPowerupsAtStart is cleared only on the last of these branches. When the
// dialog opens, the shot waits for it; otherwise the shot starts here.
void MissionLogic::OnTransitionDone()
{
    GameLogic::OnTransitionDone();
    mRoundScoreAdded = false;
    LarkAppBase* app = GetAppBase();
    bool offer = false;
    if (mMode == kModeChallenge && mCurrentRound == 0)
    {
        offer = true;
        // The power-up choice appears at once: no catching up behind it.
        if (app != nullptr)
            app->mCatchUpSuppressMs = kNoCatchUpMs;
    }
    else if (mOfferPowerupsAtStart || mMode == kModeMissionRun)
    {
        mOfferPowerupsAtStart = false;
        offer = true;
    }
    if (offer)
    {
        ShowPowerupDialog(true);
        // Without a power-up choice the game goes on as if it was closed.
        if (app != nullptr && app->GetDialog(kPowerupDialog) != nullptr)
            return;
    }
    if (mLevel)
        mLevel->StartShot();
}

// The hold ends first, so skipping transitions never leaves levels waiting on the intro.
void MissionLogic::FinishTransitions()
{
    EndSpawnHold();
    GameLogic::FinishTransitions();
}

// ---- Shots

bool MissionLogic::PrepareNextShot()
{
    // Returns false when the shot must wait: for a hint dialog, for the spawn intro, or because
    // the mission failed. With an allowance of 10 and 10 balls used the mission fails, unless
    // OnLevelComplete left an extra shot pending. In that case mShotsUsed goes back to 9 and the
    // count below brings it to 10 again, so the extra shot costs no ball and skips the display's
    // Reset.
    mLastHitUpdate = -1000;
    const int allowance = GetBallAllowance();
    bool takeBall = true;
    if (mShotsTaken > 0)
    {
        if (mShotsUsed >= allowance && !mExtraShotPending)
        {
            mShotsUsed = allowance;
            OnMissionFailed();
            return false;
        }
        if (CheckMovingObjectsHint())
            return false;
        // Power-up hints appear only in mission mode with a profile, and an open hint dialog holds
        // the shot.
        if (mMode == kModeMission && GetBulwarkProfile() != nullptr)
        {
            CheckPowerupHints();
            LarkAppBase* app = GetAppBase();
            if (app != nullptr && app->GetDialog(kHintDialog) != nullptr)
                return false;
        }
        if (CheckControlHints())
            return false;
        if (mShotsUsed >= allowance)
        {
            if (OpenHint(26, 1053))
                return false;
            mShotsUsed = allowance - 1;
            mExtraShotPending = false;
            takeBall = false;
        }
        else if (mShotsUsed + 1 == allowance && CheckLastBallHint())
        {
            return false;
        }
    }
    else if (CheckLevelStartHint())
    {
        return false;
    }
    // The first shot of a held round starts the intro and waits while it runs.
    if (mSpawnHoldActive && !mSpawnIntroStarted && mLevel)
    {
        mSpawnIntroStarted = true;
        mLevel->StartSpawnSequence(false);
        // A level without orbs has no intro to wait for.
        if (mLevel->IsSpawnSequenceRunning())
            return false;
    }
    if (takeBall && GetInterface() != nullptr)
        GetInterface()->Reset();
    ++mShotsUsed;
    ++mShotsTaken;
    return true;
}

// Gives back a ball, never going below 0. If the mission result was already stored, it is recorded
// again with the lower count.
void MissionLogic::OnBallRefunded()
{
    mShotsUsed = std::max(mShotsUsed - 1, 0);
    if (GetInterface() != nullptr)
        GetInterface()->OnBallRefunded();
    // The result was stored as the last orb went; the award counts this
    // ball as given back, and so does the record (its perfect count is
    // not raised a second time).
    if (mMissionResultStored && !IsReplayPlayback())
        if (BulwarkProfile* profile = GetBulwarkProfile())
        {
            if (profile->RecordMissionResult(mMission.Get(), mShotsUsed, GetMissionScore(), false))
                profile->SaveIfDirty();
        }
}

bool MissionLogic::OnShotStart()
{
    // Fades out the mission title particles while no more than one shot has been counted.
    if (mShotsTaken <= 1)
    {
        if (ParticleSystem* particles = GetParticleMgr())
        {
            std::vector<ParticleBase*> titles;
            particles->CollectById(kMissionTitleParticle, titles);
            for (ParticleBase* title : titles)
                if (SimpleParticle* simple = dynamic_cast<SimpleParticle*>(title))
                    simple->StartFadeOut();
        }
    }
    return GameLogic::OnShotStart();
}

// ---- Winning and failing

void MissionLogic::OnLevelComplete()
{
    // When the round was cleared with the allowance spent and more rounds remain, the next round
    // gets one extra shot. The round's score joins the mission score. The last round completes the
    // mission; other rounds remember the score and shots at their start for Restart(false) and
    // slide to the next round.
    if (!mLevel)
        return;
    if (mShotsUsed >= GetBallAllowance() && !IsLastRound())
        mExtraShotPending = true;
    mMissionScore = AddScores(mMissionScore, mLevel->GetScore());
    mRoundScoreAdded = true;
    if (IsLastRound())
    {
        OnMissionComplete();
        return;
    }
    // A one-shot clear has already sounded its result text.
    if (mLevel->GetShotsTaken() + mLevel->GetRefunds() > 1)
        PlaySound(SOUND_PASSROUND, -1);
    ++mCurrentRound;
    mRoundStartScore = mMissionScore;
    mRoundStartShots = mShotsUsed;
    EnterRound(true, false);
}

void MissionLogic::OnMissionComplete()
{
    // Starts the end. kWinningTrack is scheduled here only when music is at most 0.1 loud and the
    // play is not perfect; the countdown, celebration, display's level end, trophies and a save
    // follow.
    mLevelEnded = true;
    const double volume = sHooks.mMusicVolume ? sHooks.mMusicVolume() : 1.0;
    if (volume <= 0.1 && !IsPerfect())
    {
        if (sHooks.mPlayMusicTrack)
            sHooks.mPlayMusicTrack(0, false);
        if (sHooks.mScheduleMusic)
            sHooks.mScheduleMusic(50, kWinningTrack, true);
        PlaySound(SOUND_PASSLEVEL, -1);
    }
    mEndCountdown = kEndCountdown;
    mBackground->StartCelebration();
    if (GetInterface() != nullptr)
        GetInterface()->BeginLevelEnd();
    if (mShotsUsed < 0)
        mShotsUsed = 0;
    CheckTrophies();
    if (BulwarkProfile* profile = GetBulwarkProfile())
        profile->SaveIfDirty();
}

void MissionLogic::UpdateEndCountdown()
{
    // Runs once per update from Update. At zero it waits while the celebration is starting,
    // setting the count to 1 so the test repeats next update. After that the mission is over, the
    // music changes and the end dialog is shown once.
    if (mEndCountdown <= 0)
        return;
    if (--mEndCountdown > 0)
        return;
    if (mBackground->IsCelebrationStarting())
    {
        mEndCountdown = 1;
        return;
    }
    mMissionOver = true;
    PlayMusic();
    if (!mEndDialogShown)
    {
        mEndDialogShown = true;
        // The award's continue button goes on (GoToNextLevel).
        if (sHooks.mShowEndDialog)
            sHooks.mShowEndDialog(this);
    }
}

void MissionLogic::OnLevelEnd()
{
    if (!mLevel)
        return;
    RecordLevelEnd();
    // Each level's result, the mission's medal and the player's advance
    // are stored when the level ends, so that a crash afterwards loses
    // none of them.
    if (BulwarkProfile* profile = GetBulwarkProfile())
        profile->SaveIfDirty();
}

void MissionLogic::RecordLevelEnd()
{
    // Stores the level's results. On the last round the profile level is restored if results are
    // suppressed, and mission mode advances the player. Suppressed results stop there. Otherwise
    // the level result is recorded, and on the last round the mission result too; for challenges,
    // the result under the next number and the round's score, which is added to the total outside
    // replays. Run mode records progress after every round, counting the round just played.
    const bool last = IsLastRound();
    const bool suppressed = mLevel->AreResultsSuppressed();
    BulwarkProfile* profile = GetBulwarkProfile();
    if (last)
    {
        if (suppressed && profile != nullptr)
            profile->SetCurrentLevel(mProfileLevel);
        mLevelEnded = true;
        if (mMode == kModeMission && profile != nullptr)
            profile->AdvanceLevel(true);
    }
    if (suppressed)
        return;
    mLevel->RecordProfileResult(false);
    if (last && profile != nullptr)
    {
        const bool perfect = IsPerfect();
        if (mMode == kModeMission)
        {
            profile->RecordMissionResult(mMission.Get(), mShotsUsed, GetMissionScore(), perfect);
            mMissionResultStored = true;
        }
        else if (mMode == kModeChallenge)
        {
            const int number = sHooks.mChallengeNumber ? sHooks.mChallengeNumber() : 1;
            profile->RecordChallengeLevel(mMission.Get(), mShotsUsed, number + 1, perfect);
            LevelParser* levels = sHooks.mLevels ? sHooks.mLevels() : nullptr;
            if (levels != nullptr && mMission)
                mChallengeRoundScore = levels->GetChallengeScore(*mMission, mShotsUsed, number);
            if (mChallengeRoundScore > 0 && !IsReplayPlayback() && sHooks.mAddChallengeScore)
                sHooks.mAddChallengeScore(mChallengeRoundScore);
        }
    }
    if (mMode == kModeMissionRun)
    {
        RecordRunProgress(mCurrentRound + 1);
        LoadRecord();
    }
}

// False without a profile or with an empty path.
bool MissionLogic::UpdateLevelRecord(const std::string& path, int shots, int score, bool oneShot)
{
    BulwarkProfile* profile = GetBulwarkProfile();
    return profile != nullptr && !path.empty() && profile->RecordLevelResult(path, shots, score, oneShot);
}

void MissionLogic::RecordRunProgress(int rounds)
{
    if (BulwarkProfile* profile = GetBulwarkProfile())
        profile->RecordMissionRun(mMission.Get(), rounds, GetMissionScore());
}

void MissionLogic::OnMissionFailed()
{
    // Ends a lost round. Mission mode counts the attempt, and the notice gets its extra text when
    // the attempt count is even, the player has reached a level, and the mission is no boss: a 4th
    // attempt shows it, a 3rd does not. Run mode records the rounds finished. Challenges show
    // their end dialog and skip the lose sound and the notice.
    mLevelEnded = true;
    if (mLevel)
        mLevel->MarkComplete();
    BulwarkProfile* profile = GetBulwarkProfile();
    bool even = false;
    if (mMode == kModeMission && profile != nullptr)
    {
        ProfileRecord* record = profile->CountMissionAttempt(mMission.Get(), true);
        even = record != nullptr && record->mAttempts % 2 == 0 && profile->GetLevelsReached() >= 1 &&
               !(mMission && mMission->IsBoss());
    }
    else if (mMode == kModeMissionRun)
        RecordRunProgress(mCurrentRound);
    else if (mMode == kModeChallenge)
    {
        if (sHooks.mShowChallengeEndDialog)
            sHooks.mShowChallengeEndDialog(this, false);
        return;
    }
    PlaySound(SOUND_LOSE, -1);
    ShowOutOfBallsNotice(even);
}

void MissionLogic::ShowOutOfBallsNotice(bool evenAttempts)
{
    LarkAppBase* app = GetAppBase();
    if (app == nullptr)
        return;
    // The button reads restart in mission mode and menu in the others; DialogButtonDepress acts on
    // it.
    TutorialDialog* notice =
        new TutorialDialog(kOutOfBallsText, mMode == kModeMission ? kRestartButtonText : kMenuButtonText, -1);
    notice->mId = kOutOfBallsDialog;
    if (evenAttempts)
        notice->mExtraTextId = kOutOfBallsExtraText;
    notice->Show();
    // The board answers it (and passes the answer on to the game it holds
    // then), so the notice never outlives its listener.
    AddWidget(notice);
}

void MissionLogic::RecordAbandonedAttempt()
{
    // Counts a left mission as an attempt once half the balls, by integer division, are spent: an
    // allowance of 9 needs 4 used. Replays, other modes, finished levels and plays already counted
    // are skipped.
    if (IsReplayPlayback() || mMode != kModeMission || mLevelEnded || !mMission || mAttemptRecorded)
        return;
    if (mShotsUsed < GetBallAllowance() / 2)
        return;
    // Leaving a game reaches here twice (the quit, then the board's
    // detach): one play is one attempt.
    mAttemptRecorded = true;
    if (BulwarkProfile* profile = GetBulwarkProfile())
        profile->CountMissionAttempt(mMission.Get(), false);
}

// ---- Resetting and restarting

void MissionLogic::ResetState(bool full)
{
    // A full reset refills the round slots as empty to the round count, reloads the background
    // unless mKeepBackground is set, and zeroes round, score and shot counters; a partial one
    // keeps these. Both end the spawn hold and the end state, and recompute the novice flag
    // (mission mode, fewer than 5 levels reached).
    GameLogic::ResetState(full);
    mExtraShotPending = false;
    mChallengeRoundScore = 0;
    mMissionResultStored = false;
    if (full)
    {
        mRounds.assign(static_cast<size_t>(GetRoundCount()), RefPtr<LevelInstance>());
        if (!mKeepBackground)
            LoadMissionBackground();
        mShotsUsed = 0;
        mShotsTaken = 0;
        mRoundStartScore = 0;
        mCurrentRound = 0;
        mMissionScore = 0;
        mRoundStartShots = 0;
    }
    EndSpawnHold();
    mSpawnIntroStarted = false;
    mSpawnHoldActive = false;
    mEndCountdown = 0;
    mMissionOver = false;
    mEndDialogShown = false;
    mRoundScoreAdded = false;
    BulwarkProfile* profile = GetBulwarkProfile();
    mCountNovice = mMode == kModeMission && profile != nullptr && profile->GetLevelsReached() < 5;
    mHardHits = 0;
    mHitEvents = 0;
    mMouseMoves = 0;
    mVerticalMoves = 0;
}

bool MissionLogic::LoadBackgroundFile(const std::string& name)
{
    if (name.empty())
        return false;
    // A missing definition falls back to the relax background without the
    // parser's retry question.
    const std::string path = kBackgroundFolder + name;
    LarkAppBase* app = GetAppBase();
    // The app's file check is used when there is an app.
    const bool exists = app != nullptr ? app->FileExists(path, false) : FileExists(path);
    return exists && mBackground->LoadFile(path);
}

void MissionLogic::LoadMissionBackground()
{
    if (!LoadBackgroundFile(mMission ? mMission->GetBackground() : std::string()))
        mBackground->UseRelaxBackground();
}

// A mission without its own background borrows the first mission's; one with a background is left
// alone.
void MissionLogic::ApplyDefaultBackground()
{
    if (!mMission || !mMission->GetBackground().empty())
        return;
    LevelParser* levels = sHooks.mLevels ? sHooks.mLevels() : nullptr;
    MissionInfo* first = levels != nullptr ? levels->GetMission(0) : nullptr;
    if (first != nullptr)
        mMission->SetBackground(first->GetBackground());
}

void MissionLogic::Restart(bool full)
{
    // A full challenge restart rebuilds play, keeping the current mission. Other restarts reset
    // state and enter the round without a slide. Full ones start at round 0 with all slots empty.
    // Partial ones return to mCurrentRound with the score and shots it started with, its level
    // slot emptied so EnterRound loads it afresh.
    if (GetInterface() != nullptr)
        GetInterface()->SetBonusBallPending(false);
    BulwarkProfile* profile = GetBulwarkProfile();
    if (profile != nullptr)
        profile->SetCurrentLevel(mProfileLevel);
    if (mMode == kModeChallenge && full)
    {
        // Without a round the board has replaced this game: nothing more.
        if (!PickChallengeMission(false))
            return;
        BeginPlay();
        FinishTransitions();
    }
    else
    {
        const int score = mRoundStartScore;
        const int shots = mRoundStartShots;
        const int round = mCurrentRound;
        ResetState(full);
        if (!full)
        {
            mCurrentRound = round;
            if (round < static_cast<int>(mRounds.size()))
                mRounds[round] = nullptr;
            mMissionScore = score;
            mRoundStartScore = score;
            mShotsUsed = shots;
            mShotsTaken = shots;
            mRoundStartShots = shots;
            mBackground->StopCelebration();
        }
        EnterRound(false, false);
    }
    if (GetInterface() != nullptr)
        GetInterface()->Rebuild();
}

void MissionLogic::RestartMission()
{
    // The abandoned attempt is counted before BeginPlay zeroes the shots. mKeepBackground is held
    // true over BeginPlay so the full reset keeps the background, then put back. Mission mode
    // offers power-ups at the start after more than 10 levels reached for a boss, and after more
    // than 0 otherwise. Run mode scrolls back to 0.
    RecordAbandonedAttempt();
    mReplayMgr->Clear();
    BulwarkProfile* profile = GetBulwarkProfile();
    if (profile != nullptr)
        profile->SetCurrentLevel(mProfileLevel);
    mBackground->StopCelebration();
    const bool kept = mKeepBackground;
    mKeepBackground = true;
    if (mMode == kModeMission)
    {
        const int reached = profile != nullptr ? profile->GetLevelsReached() : 0;
        mOfferPowerupsAtStart = mMission && mMission->IsBoss() ? reached > 10 : reached > 0;
    }
    else if (mMode == kModeMissionRun)
    {
        ApplyDefaultBackground();
        BackgroundMgr::SetScrollY(0.0f);
    }
    BeginPlay();
    FinishTransitions();
    mKeepBackground = kept;
    if (GetInterface() != nullptr)
        GetInterface()->Rebuild();
    if (mMode == kModeChallenge)
        PickChallengeMission(false);
}

bool MissionLogic::PickChallengeMission(bool force)
{
    // Without force, an existing mission is kept and true returned. Without a level parser nothing
    // changes and the result is also true.
    if (mMission && !force)
        return true;
    LevelParser* levels = sHooks.mLevels ? sHooks.mLevels() : nullptr;
    const int number = sHooks.mChallengeNumber ? sHooks.mChallengeNumber() : 1;
    if (levels == nullptr)
        return true;
    try
    {
        mMission = levels->MakeChallengeMission(number, false);
    }
    catch (const OakException& e)
    {
        // No levels for a new round: a round in hand is kept; without one
        // the board shows the error in place of this game.
        TraceLine(("Challenge round not made: " + e.mMessage.ToUTF8()).c_str());
        if (mMission)
            return true;
        ShowLoadErrorOnBoard(e.mMessage);
        return false;
    }
    return true;
}

// ---- Other slots

void MissionLogic::LoadRecord()
{
    // -1 shots marks no record; challenges keep no record.
    mRecordShots = -1;
    mRecordScore = 0;
    if (!mMission)
        return;
    if (mMode == kModeMission)
        mMission->ApplyBallBalance();
    BulwarkProfile* profile = GetBulwarkProfile();
    if (mMode == kModeChallenge || profile == nullptr)
        return;
    if (ProfileRecord* record = profile->FindMissionRecord(mMission->GetId(), false))
    {
        mRecordShots = record->mBestShots;
        mRecordScore = record->mBestScore;
    }
}

bool MissionLogic::CanPlayCue(int cue)
{
    // Mission mode past profile level 131 allows only cue 1; cue 2 plays only in the first two
    // rounds; other cues always play.
    if (mMode == kModeMission && mProfileLevel > 131)
        return cue == 1;
    if (cue == 2)
        return mCurrentRound < 2;
    return true;
}

bool MissionLogic::GoToNextLevel()
{
    // Acts only after the mission is over. Run mode returns to the menu. A challenge shows its end
    // dialog from number 20 on and otherwise starts the next board. Mission mode returns to the
    // map, or shows the story when a rank-up is pending.
    if (!mMissionOver)
        return false;
    if (mMode == kModeMissionRun)
    {
        if (sHooks.mQuitToMainMenu)
            sHooks.mQuitToMainMenu();
        return true;
    }
    if (mMode == kModeChallenge)
    {
        const int number = sHooks.mChallengeNumber ? sHooks.mChallengeNumber() : 1;
        if (number >= kLastChallenge)
        {
            if (sHooks.mShowChallengeEndDialog)
                sHooks.mShowChallengeEndDialog(this, true);
            else if (sHooks.mQuitToMainMenu)
                sHooks.mQuitToMainMenu();
        }
        else if (GameLogic::sHooks.mStartBoard)
            GameLogic::sHooks.mStartBoard(false);
        return true;
    }
    BulwarkProfile* profile = GetBulwarkProfile();
    int rank = -1;
    if (profile != nullptr)
    {
        profile->mMapReturn = true;
        rank = profile->TakePendingRankUp();
    }
    if (rank >= 0 && sHooks.mShowStory)
        sHooks.mShowStory(rank);
    else if (sHooks.mShowMap)
        sHooks.mShowMap();
    return true;
}

void MissionLogic::ReloadGraphics(bool full)
{
    // The current level, then every other round level, reload their graphics; full also reloads
    // the background.
    if (mLevel)
        mLevel->RefreshGraphics();
    for (RefPtr<LevelInstance>& level : mRounds)
        if (level && level != mLevel)
            level->RefreshGraphics();
    if (full)
        LoadMissionBackground();
}

void MissionLogic::DialogButtonDepress(int dialogId, int buttonId)
{
    // Each dialog handled here is closed before its action, except the quit confirmation, which
    // goes to GameLogic.
    LarkAppBase* app = GetAppBase();
    switch (dialogId)
    {
    case kMenuQuitDialog:
        if (app != nullptr)
            app->KillDialog(dialogId);
        if (sHooks.mQuitToMainMenu)
            sHooks.mQuitToMainMenu();
        break;
    case kQuitConfirmDialog:
        GameLogic::DialogButtonDepress(dialogId, buttonId);
        break;
    case kOutOfBallsDialog:
        if (app != nullptr)
            app->KillDialog(dialogId);
        // Out of balls: mission mode restarts, other modes quit to the menu.
        if (mMode == kModeMission)
        {
            if (sHooks.mPowerupDialogNoSlide)
                sHooks.mPowerupDialogNoSlide();
            RestartMission();
        }
        else if (sHooks.mQuitToMainMenu)
            sHooks.mQuitToMainMenu();
        break;
    case kHintDialog:
        if (app != nullptr)
            app->KillDialog(dialogId);
        StartShotAfterHint();
        break;
    default:
        if (app != nullptr)
            app->KillDialog(dialogId);
        break;
    }
}

bool MissionLogic::IsLevelOver()
{
    return mLevelEnded && GameLogic::IsLevelOver();
}

int MissionLogic::ShowResultText(bool second, int duration)
{
    (void)duration;
    // Returns the updates to wait after the result text and sets the text's life; duration is
    // unused. Perfect plays get the longer value of each pair. On the last round the wait is 110
    // or 90, and the second text lives 300, or 200 with music at 0, with the wait 10 past it: a
    // perfect last round's second text at volume 0.5 lives 300 and waits 310. Other rounds wait 70
    // or 60.
    const bool perfect = IsPerfect();
    int textLife = perfect ? 90 : 80;
    int wait;
    if (IsLastRound())
    {
        if (!IsReplayPlayback())
        {
            if (sHooks.mPlayMusicTrack)
                sHooks.mPlayMusicTrack(0, false);
            if (sHooks.mScheduleMusic)
                sHooks.mScheduleMusic(400, 0, false);
        }
        wait = perfect ? 110 : 90;
        if (second)
        {
            const double volume = sHooks.mMusicVolume ? sHooks.mMusicVolume() : 1.0;
            textLife = volume == 0.0 ? 200 : 300;
            wait = textLife + 10;
        }
    }
    else
    {
        wait = perfect ? 70 : 60;
    }
    GameLogic::ShowResultText(second, textLife);
    return wait;
}

void MissionLogic::InputAction(int action, bool pressed)
{
    if (mMissionOver)
        return;
    GameLogic::InputAction(action, pressed);
}

bool MissionLogic::HandleMenuButton(int)
{
    // Only for challenges: past the first challenge, or once the mission is over, the menu button
    // asks to quit unless dialog 11 is open, and true marks it handled.
    if (mMode != kModeChallenge)
        return false;
    const int number = sHooks.mChallengeNumber ? sHooks.mChallengeNumber() : 1;
    LarkAppBase* app = GetAppBase();
    if ((number > 1 || mMissionOver) && (app == nullptr || app->GetDialog(11) == nullptr))
    {
        ShowQuitConfirm(0, 27, 93);
        return true;
    }
    return false;
}

void MissionLogic::DrawInterface(Graphics* g)
{
    // During a challenge's celebration the award particle draws the total score. Whether it did is
    // passed to the display, whose DrawChallengeScore then places the challenge number clear of
    // it.
    if (GetInterface() != nullptr)
        GetInterface()->Draw(g);
    if (mMode == kModeChallenge && mBackground->GetCelebrationFrame() > 0)
    {
        ParticleSystem* back = mBackground->GetFrontSystem();
        auto* award = back != nullptr ? dynamic_cast<LevelUpParticle*>(back->FindParticle(kLevelUpParticle)) : nullptr;
        const bool shown = award != nullptr && award->DrawChallengeScore(g);
        if (GetInterface() != nullptr)
            GetInterface()->SetShowTotalScore(shown);
    }
}

int MissionLogic::GetMedalRank()
{
    return mMission ? mMission->GetMedalForShots(mShotsUsed) : 2;
}

PowerupBits MissionLogic::GetActivePowerups()
{
    // A player who has reached no level keeps, of the active power-ups, only the guide.
    PowerupBits bits = GameLogic::GetActivePowerups();
    PlayerProfileLink* profile = GetActiveProfile();
    if (profile != nullptr && profile->GetLevelsReached() == 0)
        bits &= kPowerupGuide;
    return bits;
}

bool MissionLogic::HasStarted()
{
    // In run mode play counts as started unless the level waits for a shot with at most one shot
    // taken.
    if (mMode != kModeMissionRun)
        return GameLogic::HasStarted();
    return !(mLevel && mLevel->GetShotsTaken() <= 1 &&
             mLevel->GetPlayState() == LevelInstance::kWaitingForShot);
}

void MissionLogic::AfterLoad()
{
    // Picks the background by challenge number in challenges, and otherwise by the profile's
    // current mission, falling back to this mission. The relax background serves when the file
    // can't be loaded.
    BulwarkProfile* profile = GetBulwarkProfile();
    LevelParser* levels = sHooks.mLevels ? sHooks.mLevels() : nullptr;
    std::string name;
    if (mMode == kModeChallenge)
    {
        const int number = sHooks.mChallengeNumber ? sHooks.mChallengeNumber() : 1;
        name = LevelParser::GetChallengeBackground(number);
    }
    else
    {
        MissionInfo* current = levels != nullptr && profile != nullptr
                                   ? levels->GetMission(profile->GetCurrentLevel())
                                   : nullptr;
        if (current == nullptr)
            current = mMission.Get();
        name = current != nullptr ? current->GetBackground() : std::string();
    }
    if (!LoadBackgroundFile(name))
        mBackground->UseRelaxBackground();
}

bool MissionLogic::IsPerfect() const
{
    // Replays use the stored flag. Live play is perfect only on the last round, with every round
    // level present and none taking more than one shot: shots of 1, 1 and 2 are not perfect.
    if (IsReplayPlayback())
        return mPerfectFlag;
    if (!IsLastRound() || mRounds.empty())
        return false;
    for (const RefPtr<LevelInstance>& level : mRounds)
        if (!level || level->GetShotsTaken() > 1)
            return false;
    return true;
}

void MissionLogic::MouseDown(int button)
{
    if (sHooks.mScreenTransitionRunning && sHooks.mScreenTransitionRunning())
        return;
    GameLogic::MouseDown(button);
}

bool MissionLogic::IsInProgress()
{
    // A challenge past its first number counts as in progress unless dialog 11 is open.
    if (mMode == kModeChallenge && sHooks.mChallengeNumber && sHooks.mChallengeNumber() > 1)
    {
        LarkAppBase* app = GetAppBase();
        return app == nullptr || app->GetDialog(11) == nullptr;
    }
    return GameLogic::IsInProgress();
}

bool MissionLogic::AllowsPowerupHint() const
{
    if (!GameLogic::AllowsPowerupHint())
        return false;
    // Outside run mode, power-up hints need the scroll at 0, which SetCurrentRound gives only to
    // round 0.
    return mMode == kModeMissionRun || BackgroundMgr::GetScrollY() == 0.0f;
}

void MissionLogic::PlayMusic()
{
    // Once the mission is over, the music is kWinningTrack.
    if (mMissionOver)
    {
        if (sHooks.mPlayMusicTrack)
            sHooks.mPlayMusicTrack(kWinningTrack, false);
        return;
    }
    GameLogic::PlayMusic();
}

void MissionLogic::Detach()
{
    // Counted before the base detaches; the quit path counts too, and mAttemptRecorded keeps the
    // count to one.
    RecordAbandonedAttempt();
    GameLogic::Detach();
    if (mMission)
        mMission->ClearLevelThumbnails();
    for (RefPtr<LevelInstance>& level : mRounds)
        if (level)
            level->Clear();
}

void MissionLogic::RefreshScore()
{
    if (GetInterface() != nullptr)
        GetInterface()->RefreshScore();
}

void MissionLogic::Update()
{
    // The end countdown advances after the game's own update, and the display updates last.
    GameLogic::Update();
    UpdateEndCountdown();
    if (GetInterface() != nullptr)
        GetInterface()->Update();
}

}
