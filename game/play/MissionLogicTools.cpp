// The mission mode's previews (the stacked rounds for the map screen, the
// round pictures for the power-up dialog and the thumbnail tool) and the
// developer keys the board passes on in debug mode.
#include "play/MissionLogic.h"

#include "app/LarkAppBase.h"
#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "debug/Trace.h"
#include "files/PathUtil.h"
#include "graphics/Graphics.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "objects/BlockRect.h"
#include "play/InterfaceMgr.h"
#include "progress/BulwarkProfile.h"
#include "scenery/BackgroundMgr.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cstdio>

namespace Lark
{

// When false, DrawPreview draws the rounds' overlays without the background.
bool gPreviewDrawsBackgrounds = true;

namespace
{

// Rounds are stacked one screen height apart; background elements are shifted by this per round
// and moved back afterwards.
constexpr float kScreenHeight = 768.0f;
constexpr int kChallengePreviewWidth = 147;
constexpr int kToolPreviewWidth = 350;
// Challenge numbers set by the developer keys are clamped to 1..20.
constexpr int kMaxChallenge = 20;
// Mission indices set by the developer keys are clamped to 0..137.
constexpr int kMaxMissionIndex = 137;
constexpr int kPointsKeyStep = 10000;
// Index of the shift key in the widget manager's key-down table.
constexpr int kKeyShift = 16;

// Ctrl+letter character codes as KeyChar receives them: Ctrl+B is 2, Ctrl+C is 3 and Ctrl+R is 18.
enum ControlKey
{
    kCtrlB = 2,
    kCtrlC = 3,
    kCtrlR = 18
};

// Keeps a flag set for the life of the scope.
class FlagScope
{
public:
    // Sets the flag and restores its earlier value on scope exit, even when an exception leaves
    // the scope.
    explicit FlagScope(bool& flag) : mFlag(flag), mOld(flag) { mFlag = true; }
    ~FlagScope() { mFlag = mOld; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& mFlag;
    bool mOld;
};

// Pictures the previews write go to the user's cache folder, which must lie
// inside the user data folder: never beside the level files, which may be
// read-only and are shared by every user.
bool PreviewFilesAllowed()
{
    const std::string userData = GetAppDataDir();
    const std::string cache = GetCacheDir();
    // A prefix test: with a user data folder "/u/app", the cache "/u/app/cache" passes, and an
    // empty user data folder refuses every cache.
    if (userData.empty() || cache.compare(0, userData.size(), userData) != 0)
    {
        TracePrintf("Previews are not written: the cache folder %s is not in the user data folder\n",
                    cache.c_str());
        return false;
    }
    return true;
}

void DropBlockImages(LevelInstance* level)
{
    // Accepts null; objects that are not BlockRect are left alone.
    if (level == nullptr)
        return;
    for (RefPtr<PhysObj>& obj : level->GetObjects())
        if (BlockRect* block = dynamic_cast<BlockRect*>(obj.Get()))
            block->DropImage();
}

}

// ---- Previews

void MissionLogic::DropRoundBlockImages()
{
    for (RefPtr<LevelInstance>& level : mRounds)
        DropBlockImages(level.Get());
}

// Mode 0 is the in-game preview: a challenge defaults to width 147, and other modes switch to the
// relax background. Any other mode resets state (mode 3 skips the reset, mode 5 stops right after
// it) and uses width 350. Files are written only outside mode 0 and only when the cache folder
// passes PreviewFilesAllowed; mode 4 also builds the mission thumbnail.
void MissionLogic::RenderRoundPreviews(int width)
{
    if (!mMission)
        return;
    if (gThumbnailMode == 0)
    {
        if (mMode == kModeChallenge)
        {
            if (width == 0)
                width = kChallengePreviewWidth;
        }
        else
        {
            mBackground->UseRelaxBackground();
        }
    }
    else
    {
        if (gThumbnailMode != 3)
        {
            ResetState(true);
            if (gThumbnailMode == 5)
                return;
        }
        width = kToolPreviewWidth;
    }
    // In challenge mode block images are dropped both before the rounds are drawn and after.
    if (mMode == kModeChallenge)
        DropRoundBlockImages();
    mBackground->ArrangeMissionStrip(true);
    const bool writeFiles = gThumbnailMode != 0 && PreviewFilesAllowed();
    const int count = mMission->GetLevelCount();
    for (int i = 0; i < count; ++i)
    {
        RenderLevelPreview(mMission->GetLevel(i), width, GetRoundLevel(i));
        if (writeFiles && mMission->GetLevel(i) != nullptr)
            mMission->GetLevel(i)->WriteThumbnailPNG();
        // With 3 rounds the background moves down 768 three times; the move after the loop takes
        // it back by 2304.
        mBackground->MoveElementsBy(0.0f, kScreenHeight);
    }
    if (gThumbnailMode == 4 && writeFiles)
        mMission->CreateThumbnail();
    if (mMode == kModeChallenge)
        DropRoundBlockImages();
    mBackground->MoveElementsBy(0.0f, -kScreenHeight * static_cast<float>(count));
    mBackground->ArrangeMissionStrip(false);
}

// Draws the slots from first to first + count - 1, one screen apart. The moved total records every
// translation so the last call returns g to its starting offset. The background moves for every
// slot, drawn or not, and is moved back by slots screens. With first = -1 and count = 3 over 2
// slots: moved = -768 - 768 - 768 = -2304, undone by +2304.
void MissionLogic::DrawPreview(Graphics* g, int count, int first)
{
    int moved = 0;
    if (first < 0)
    {
        g->TranslateF(0.0f, static_cast<float>(first) * kScreenHeight);
        moved += first * 768;
    }
    const int slots = static_cast<int>(mRounds.size());
    for (int i = 0; i < slots; ++i)
    {
        if (i >= first && i < first + count)
        {
            if (gPreviewDrawsBackgrounds)
                mBackground->Draw(g);
            if (mRounds[i])
                mRounds[i]->DrawOverlays(g);
            g->TranslateF(0.0f, -kScreenHeight);
            moved -= 768;
        }
        mBackground->MoveElementsBy(0.0f, kScreenHeight);
    }
    mBackground->MoveElementsBy(0.0f, -kScreenHeight * static_cast<float>(slots));
    g->TranslateF(0.0f, static_cast<float>(-moved));
}

// Slots not yet built are skipped.
bool MissionLogic::HasAnimatedPreview()
{
    for (RefPtr<LevelInstance>& level : mRounds)
        if (level && level->HasMovingObjects())
            return true;
    return false;
}

void MissionLogic::UpdatePreview()
{
    for (RefPtr<LevelInstance>& level : mRounds)
        if (level)
            level->Update();
}

// Runs once: returns if rounds already exist or no mission is set. Every round gets an instance,
// loaded only when the mission has info for it, so mRounds matches GetLevelCount.
void MissionLogic::BuildRoundLevels()
{
    if (!mRounds.empty() || !mMission)
        return;
    for (int i = 0; i < mMission->GetLevelCount(); ++i)
    {
        RefPtr<LevelInstance> level(new LevelInstance(this));
        if (LevelInfo* info = mMission->GetLevel(i))
            level->Load(info->GetFilePath());
        level->StartLayerCycling();
        mRounds.push_back(level);
    }
    mBackground->UseRelaxBackground();
}

// In mission mode the mission is looked up again by index after the reload, and the old one is
// kept if none is found. If the background fails to load, or there is no mission, the relax
// background is used.
void MissionLogic::ReloadMission()
{
    if (sHooks.mReloadLevels)
        sHooks.mReloadLevels();
    LevelParser* levels = sHooks.mLevels ? sHooks.mLevels() : nullptr;
    if (mMode == kModeMission && levels != nullptr)
        if (MissionInfo* mission = levels->GetMission(mProfileLevel))
            mMission = mission;
    if (!LoadBackgroundFile(mMission ? mMission->GetBackground() : std::string()))
        mBackground->UseRelaxBackground();
}

// ---- Developer keys

bool MissionLogic::KeyChar(int ch)
{
    // Developer keys are tried first when allowed; keys they leave unhandled go to the base class.
    if (AllowsDeveloperKeys() && DeveloperKey(ch))
        return true;
    return GameLogic::KeyChar(ch);
}

bool MissionLogic::DeveloperKey(int ch)
{
    LarkAppBase* app = GetAppBase();
    const bool shift =
        app != nullptr && app->mWidgetManager != nullptr && app->mWidgetManager->mKeyDown[kKeyShift];
    // Shift+Ctrl+B restarts play. It reloads the mission only if a key changed it, points the
    // profile at this mission, and keeps the background through BeginPlay by holding
    // mKeepBackground.
    if (ch == kCtrlB && shift)
    {
        if (gMissionChangedByKey)
            ReloadMission();
        gMissionChangedByKey = false;
        mBackground->StopCelebration();
        if (mMode == kModeMission)
            if (BulwarkProfile* profile = GetBulwarkProfile())
                profile->SetCurrentLevel(mProfileLevel);
        gDiscardKeptDialog = true;
        FlagScope keep(mKeepBackground);
        BeginPlay();
        PlayMusic();
        return true;
    }
    switch (ch)
    {
    case kCtrlB:
        ReloadMission();
        return true;
    // Ctrl+C cycles the background number: background3 with 5 backgrounds becomes 3 % 5 + 1 = 4,
    // background5 wraps to 1, and a name without a number starts at 1. It needs more than one
    // background.
    case kCtrlC:
    {
        if (sHooks.mReloadLevels)
            sHooks.mReloadLevels();
        LevelParser* levels = sHooks.mLevels ? sHooks.mLevels() : nullptr;
        int n = 0;
        if (mMission && std::sscanf(mMission->GetBackground().c_str(), "background%d", &n) != 1)
            n = 0;
        const int count = levels != nullptr ? levels->GetNumDefBackgrounds() : 0;
        if (count > 1 && mMission)
        {
            n = n % count + 1;
            mMission->SetBackground("background" + std::to_string(n) + ".xml");
            Restart(true);
            gDiscardKeptDialog = true;
        }
        return true;
    }
    // Shift+Ctrl+R empties the round slots and picks another challenge mission; when none is
    // picked the key is consumed without a restart.
    case kCtrlR:
        if (!shift)
            return false;
        mRounds.assign(mRounds.size(), RefPtr<LevelInstance>());
        if (!PickChallengeMission(true))
            return true;
        Restart(false);
        if (app != nullptr)
            app->KillDialog(kPowerupDialog);
        return true;
    case 'b':
    case 'B':
        // Refused while a shot is in play, so the key falls through to the base class.
        if (mLevel && mLevel->GetPlayState() == LevelInstance::kShotInPlay)
            return false;
        StepShotsKey(ch == 'b');
        return true;
    case 'a':
    case 'A':
        if (mMission)
        {
            // Raises or lowers the ball allowance, never below 1.
            int balls = mMission->GetTarget(MissionInfo::kBallsTarget) + (ch == 'a' ? 1 : -1);
            mMission->SetTarget(MissionInfo::kBallsTarget, std::max(balls, 1));
            if (GetInterface() != nullptr)
                GetInterface()->UpdateTargets();
        }
        return true;
    case '+':
    case '-':
        mMissionScore = AddScores(mMissionScore, ch == '+' ? kPointsKeyStep : -kPointsKeyStep);
        RefreshScore();
        return true;
    case 'm':
    case 'M':
        ChangeRoundKey(-1);
        return true;
    case 'n':
    case 'N':
        ChangeRoundKey(1);
        return true;
    // The mission changes and the key still goes to the base class.
    case '{':
    case '}':
        ChangeMissionKey(ch == '{' ? -1 : 1);
        return GameLogic::KeyChar(ch);
    // Consumed without effect, so the base class never sees these keys.
    case '%':
    case '^':
        return true;
    default:
        return false;
    }
}

void MissionLogic::StepShotsKey(bool up)
{
    const int allowance = GetBallAllowance();
    // Clamped to [0, allowance]: with allowance 10 and 10 used, 'b' leaves 10. Shots taken is set
    // equal to shots used.
    mShotsUsed = std::min(std::max(mShotsUsed + (up ? 1 : -1), 0), allowance);
    mShotsTaken = mShotsUsed;
    if (GetInterface() != nullptr)
        GetInterface()->RefreshScore();
}

void MissionLogic::ChangeRoundKey(int delta)
{
    const int round = mCurrentRound + delta;
    // Acts only while the level waits for a shot and the target round exists. Entering another
    // round gives back one used shot if any was used.
    if (round < 0 || round >= GetRoundCount() || !mLevel ||
        mLevel->GetPlayState() != LevelInstance::kWaitingForShot)
        return;
    if (mShotsUsed > 0)
        mShotsUsed = mShotsTaken = mShotsUsed - 1;
    mCurrentRound = round;
    BackgroundMgr::SetScrollY(static_cast<float>(round));
    EnterRound(false, false);
    StampSoundTime(SOUND_BONUSBALL_FLY);
}

// Challenge mode changes only the challenge number (defaulting to 1 without a hook) and its
// background. Otherwise the profile's current level is set before the mission is looked up, so it
// moves even when no mission exists. The round is kept across the restart unless a celebration is
// running, in which case only the interface is rebuilt. Setting gMissionChangedByKey makes the
// next Shift+Ctrl+B reload.
void MissionLogic::ChangeMissionKey(int delta)
{
    if (mMode == kModeChallenge)
    {
        const int number = sHooks.mChallengeNumber ? sHooks.mChallengeNumber() : 1;
        const int next = std::min(std::max(number + delta, 1), kMaxChallenge);
        if (sHooks.mSetChallengeNumber)
            sHooks.mSetChallengeNumber(next);
        if (mMission)
            mMission->SetBackground(LevelParser::GetChallengeBackground(next));
        RefreshScore();
        return;
    }
    BulwarkProfile* profile = GetBulwarkProfile();
    LevelParser* levels = sHooks.mLevels ? sHooks.mLevels() : nullptr;
    if (profile == nullptr)
        return;
    const int target = std::min(std::max(mProfileLevel + delta, 0), kMaxMissionIndex);
    profile->SetCurrentLevel(target);
    MissionInfo* mission = levels != nullptr ? levels->GetMission(target) : nullptr;
    if (mission == nullptr)
        return;
    const int round = mCurrentRound;
    const int celebration = mBackground->GetCelebrationFrame();
    mProfileLevel = target;
    mMission = mission;
    {
        FlagScope keep(mKeepBackground);
        if (celebration < 1)
        {
            RestartMission();
            SetCurrentRound(round);
        }
        else if (GetInterface() != nullptr)
            GetInterface()->Rebuild();
    }
    if (sHooks.mKillAllDialogs)
        sHooks.mKillAllDialogs();
    gMissionChangedByKey = true;
}

}
