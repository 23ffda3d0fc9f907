/*
 * Builds and runs the top-of-screen display for one player. UpdateTargets lays out one meter slot
 * per allowed ball, and TryLayout fits as many large sockets as the width limit allows before
 * falling back to grouped small strips. Each Update steps the bonus-ball meter and its delayed
 * flight, moves the shown score toward the real one, and refreshes a challenge's estimate. The
 * main display of a duel passes updates, resets, layout and Sync on to its second display. Changes
 * to shots, duel state or targets drop the cached meter image so that drawing rebuilds it.
 */
#include "play/InterfaceMgr.h"

#include "ParticleSystem.h"
#include "Vec2.h"
#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "core/OakException.h"
#include "effects/BonusBallParticle.h"
#include "effects/BonusBallTextParticle.h"
#include "effects/ParticleMgr.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/MissionInfo.h"
#include "objects/Paddle.h"
#include "play/DuelState.h"
#include "play/GameLogic.h"
#include "play/MissionState.h"
#include "play/PlayerProfileLink.h"
#include "scenery/BackgroundMgr.h"
#include "streams/DataSync.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

// Shared by every display; each std::function stays empty until the application assigns it, and
// callers test it or go through CallHook before calling.
InterfaceMgr::Hooks InterfaceMgr::sHooks;

namespace
{

constexpr int kPowerupDialogId = 34;
constexpr int kMeterStartX = 13;
constexpr int kDuelMeterStartX = 404;
constexpr int kRightLimit = 819;
constexpr int kChallengeLimit = 650;
constexpr int kChallengeLimitWithTotal = 560;
constexpr int kSlotY = 8;
// A given-back ball starts beside the bonus meter (the first duel
// display's meter stands further left).
constexpr float kBonusStartX = 993.0f;
constexpr float kDuelBonusStartX = 367.0f;
constexpr float kBonusStartY = 11.0f;
// Flight waits after the level ended, updates.
constexpr int kMissionFlightWait = 50;
constexpr int kFlightWait = 40;
constexpr int kRefundSoundDelay = 10;
constexpr int kMinScoreStep = 100;
// The largest values a display record may hold: the full meter's timer
// counts updates for at most a day, a flight waits at most its longest
// wait, and scores stay within what a level can score.
constexpr int kMaxFullTimer = 100 * 60 * 60 * 24;
constexpr int kMaxScore = 2000000000;

// Layout and ball points still work before art loads: a null image reports the given fallback
// width.
int Width(Image* image, int fallback)
{
    return image != nullptr ? image->GetWidth() : fallback;
}

// An unset hook answers 0, so a challenge without counters starts its number and total at 0.
int CallHook(const std::function<int()>& hook)
{
    return hook ? hook() : 0;
}

}

InterfaceMgr::InterfaceMgr(GameLogic* game) : mGame(game)
{
    Construct();
    const int mode = mGame->GetMode();
    PlayerProfileLink* profile = mGame->GetActiveProfile();
    // Only for a mission profile that has reached at most two levels: medal marks hide while the
    // current level is below 1, and pace marks while it is at most 1, unless the profile flag
    // tested for each is set.
    if (mode == GameLogic::kModeMission && profile != nullptr && profile->GetLevelsReached() <= 2)
    {
        if (profile->GetCurrentLevel() < 1 && !profile->TestFlag(14))
            mShowMarks = false;
        if (profile->GetCurrentLevel() <= 1 && !profile->TestFlag(36))
            mShowPace = false;
    }
    if (mChallenge)
    {
        mChallengeNumber = CallHook(sHooks.mChallengeNumber);
        mChallengeStartTotal = CallHook(sHooks.mChallengeTotal);
        // Runs after Construct's ClearLevelState zeroed the shown score, so the score starts at
        // the challenge total instead of counting up from 0.
        mDisplayedScore = mChallengeStartTotal;
    }
    if (mOneRun)
        mShowMarks = false;
}

// Builds a duel's second display: no profile or challenge setup, and AddSecondPlayer sets its
// mDuel afterwards.
InterfaceMgr::InterfaceMgr(GameLogic* game, int playerIndex) : mGame(game), mPlayerIndex(playerIndex)
{
    Construct();
}

void InterfaceMgr::Construct()
{
    // Null unless the game object is a MissionState; every mission path below is gated on it.
    mMission = dynamic_cast<MissionState*>(mGame);
    mTutorial = mGame->GetMode() == GameLogic::kModeTutorial;
    mChallenge = mGame->GetMode() == GameLogic::kModeChallenge;
    mOneRun = mGame->GetMode() == GameLogic::kModeMissionRun;
    // Each display gets its own particle manager, held through a counting pointer, though Update
    // steps it only for player 0.
    mParticles = new ParticleMgr();
    ClearLevelState();
}

InterfaceMgr::~InterfaceMgr()
{
    mSecond.reset();
    mParticles = nullptr;
}

void InterfaceMgr::ClearLevelState()
{
    // Per-level state only: the bonus fill, challenge counters, mark settings and duel word
    // survive. A big-slot count of 1000 treats every slot as large until UpdateTargets lays out,
    // and -1 marks the challenge estimate as not computed.
    mMeterEndX = 10;
    mBonusFullTimer = 0;
    mBonusFlightStep = 0;
    mBonusPending = false;
    mBallReturning = false;
    mLevelEnded = false;
    mGoldTarget = 0;
    mSilverTarget = 0;
    mShotsShown = 0;
    mLevelShotsShown = 0;
    mBigSlotCount = 1000;
    mChallengeEstimate = -1;
    mEstimateShots = -1;
    mDisplayedScore = 0;
    mShowTotalScore = false;
    mUseCache = false;
    mCachedMeter.reset();
}

void InterfaceMgr::DropCachedMeter()
{
    mCachedMeter.reset();
}

bool InterfaceMgr::InMission() const
{
    return mMission != nullptr && !mTutorial;
}

int InterfaceMgr::BallCount() const
{
    int n = mGame->GetShotLimit();
    // A mission's own shot limit overrides the game's.
    if (mMission != nullptr && mMission->GetMission() != nullptr)
        n = mMission->GetMission()->GetTarget(LevelInfo::kShotLimit);
    return n;
}

void InterfaceMgr::UpdateTargets()
{
    DropCachedMeter();
    const int n = BallCount();
    // Targets come from the mission, else from the current level's info, else they are 0 (no medal
    // bands).
    const MissionInfo* mission = mMission != nullptr ? mMission->GetMission() : nullptr;
    if (mission != nullptr)
    {
        mGoldTarget = mission->GetTarget(LevelInfo::kGoldTarget);
        mSilverTarget = mission->GetTarget(LevelInfo::kSilverTarget);
    }
    else if (LevelInstance* level = mGame->GetLevel(); level != nullptr && level->GetLevelInfo() != nullptr)
    {
        mGoldTarget = level->GetLevelInfo()->GetTarget(LevelInfo::kGoldTarget);
        mSilverTarget = level->GetLevelInfo()->GetTarget(LevelInfo::kSilverTarget);
    }
    else
    {
        mGoldTarget = 0;
        mSilverTarget = 0;
    }
    // A duel outside a mission starts the meter at x 404 instead of 13.
    const int x0 = mDuel != nullptr && mission == nullptr ? kDuelMeterStartX : kMeterStartX;
    int limit = kRightLimit;
    if (mChallenge)
        limit = mChallengeStartTotal <= 0 ? kChallengeLimit : kChallengeLimitWithTotal;
    // An allowance from a damaged level list cannot make the meter endless.
    const int count = std::clamp(n, 1, kMaxSlots);
    mSlots.assign(static_cast<size_t>(count), SlotPos());
    // big starts at the multiple of 5 above count (23 gives 25, and 20 also gives 25) and drops by
    // 5 until the layout fits. At 0 TryLayout cannot fail, so at worst the loop ends with every
    // slot small.
    int big = count - count % 5 + 5;
    while (!TryLayout(big, x0, limit, count))
        big -= 5;
    mBigSlotCount = big;
}

bool InterfaceMgr::TryLayout(int big, int x0, int limit, int count)
{
    // Slots below big are large sockets 21 apart. The rest are small, 10 apart, in groups of five
    // drawn as one strip from each group's first slot, with 17 more after each group. A large slot
    // ending a medal target gets 13 more when marks show. Example with 40 slots, targets 0 and
    // start 13: big 45 and big 40 both put slot 38 at 811, ending at 833, past 819, so they fail.
    // With big 35, slot 34 ends at 749 and the strip from 748 ends at 800, which fits.
    const int socketWidth = Width(IMAGE_INT_SOCKET_GOLD, 22);
    const int stripWidth = Width(IMAGE_INT_SLOT_GOLD, 52);
    int x = x0;
    int end = x0;
    for (int i = 0; i < count; ++i)
    {
        mSlots[static_cast<size_t>(i)].x = static_cast<float>(x);
        mSlots[static_cast<size_t>(i)].y = static_cast<float>(kSlotY);
        const bool large = i < big;
        if (large)
        {
            end = x + socketWidth;
            x += kLargeSlotStep;
        }
        else
        {
            if (i % 5 == 0)
                end = x + stripWidth;
            x += kSmallSlotStep;
        }
        // With big 0 the layout is accepted whatever its width.
        if (big > 0 && end > limit)
            return false;
        if (!large && i % 5 == 4)
            x += kGroupGap;
        if (large && mShowMarks && (i + 1 == mGoldTarget || i + 1 == mSilverTarget))
            x += kTargetGap;
    }
    // The right end of the last socket or strip, reported by GetMeterEndPoint.
    mMeterEndX = end;
    return true;
}

int InterfaceMgr::SeparatorX(int k) const
{
    // Gap k lies between slot k-1 and slot k, midway from the right edge of ball k-1 to the left
    // of slot k. With slots at 13 and 34 and an 18-pixel ball, k 1 gives (31 + 34) / 2 = 32. Below
    // 1 it is 2 left of the first slot; past the end it is 2 right of the last ball.
    if (mSlots.empty())
        return 0;
    const int ballWidth = Width(IMAGE_INT_BALL, 18);
    const int count = static_cast<int>(mSlots.size());
    if (k < 1)
        return static_cast<int>(mSlots[0].x) - 2;
    if (k < count)
    {
        int left = static_cast<int>(mSlots[static_cast<size_t>(k - 1)].x) + ballWidth;
        return (left + static_cast<int>(mSlots[static_cast<size_t>(k)].x)) / 2;
    }
    return static_cast<int>(mSlots.back().x) + ballWidth + 2;
}

int InterfaceMgr::SocketKind(int slot) const
{
    // Without marks every slot is plain (3).
    if (!mShowMarks)
        return 3;
    // Slots count from 0, so a gold target of 5 makes slots 0 to 4 gold.
    if (slot < mGoldTarget)
        return 0;
    if (slot < mSilverTarget)
        return 1;
    // Bronze shows when silver leaves slots over and the bronze image is wider than 1; an unloaded
    // image answers 2 and so counts as shown.
    const bool bronzeShown = mSilverTarget < BallCount() && Width(IMAGE_INT_BACKGROUND_BRONZE, 2) > 1;
    return bronzeShown ? 2 : 3;
}

int InterfaceMgr::RoundShown() const
{
    if (mMission == nullptr)
        return 0;
    int round = mMission->GetCurrentRound();
    // During the hand-over into a later round the round still shown is
    // the one just won.
    return mGame->HasTransition() && round > 0 ? round : round + 1;
}

void InterfaceMgr::GetPaceMarks(int& goldX, int& silverX) const
{
    goldX = -1;
    silverX = -1;
    if (!mShowMarks || !mShowPace || mMission == nullptr || mSlots.empty())
        return;
    const MissionInfo* mission = mMission->GetMission();
    if (mission == nullptr)
        return;
    const int levels = mission->GetLevelCount();
    // The tutorial always places the marks as if two rounds were done; otherwise marks show only
    // after the first round and before the last.
    const int done = mTutorial ? 2 : RoundShown();
    if (done < 1 || done > levels - 1)
        return;
    int64_t total = 0;
    int64_t part = 0;
    // Pars are summed in 64 bits, and each mark sits at the share of the total par played so far.
    // Pars of 10, 20 and 30, with one round done and a gold target of 12, put the gold mark at gap
    // 12 * 10 / 60 = 2.
    for (int i = 0; i < levels; ++i)
    {
        const LevelInfo* info = mission->GetLevel(i);
        int par = info != nullptr ? info->GetPar() : 0;
        total += par;
        if (i < done)
            part += par;
    }
    if (total <= 0)
        return;
    const int count = static_cast<int>(mSlots.size());
    const int gold = std::min(mGoldTarget, count);
    goldX = SeparatorX(static_cast<int>(gold * part / total));
    // The silver mark is drawn only when the gold target fits in the meter.
    if (mGoldTarget <= count)
        silverX = SeparatorX(static_cast<int>(std::min(mSilverTarget, count) * part / total));
}

void InterfaceMgr::RefreshTargets()
{
    UpdateTargets();
    if (mSecond)
        mSecond->UpdateTargets();
}

void InterfaceMgr::RefreshScore()
{
    if (mChallenge)
    {
        mChallengeNumber = CallHook(sHooks.mChallengeNumber);
        mChallengeStartTotal = CallHook(sHooks.mChallengeTotal);
    }
    else if (mMission != nullptr)
        mDisplayedScore = mMission->GetMissionScore();
    UpdateTargets();
}

void InterfaceMgr::RefreshShots()
{
    LevelInstance* level = mGame->GetLevel();
    const int levelShots = level != nullptr ? level->GetShotsTaken() : 0;
    int shown = levelShots;
    // Shown shots are none in a tutorial, the mission's shots used in a mission, and the level's
    // shots otherwise; a pending bonus ball counts as one more.
    if (mTutorial)
        shown = 0;
    else if (mMission != nullptr)
        shown = std::max(mMission->GetShotsUsed(), 0);
    int levelShown = levelShots;
    if (mBonusPending)
    {
        ++shown;
        ++levelShown;
    }
    // The cached meter image is rebuilt only when a count changes.
    if (shown != mShotsShown || levelShown != mLevelShotsShown)
        DropCachedMeter();
    mShotsShown = shown;
    mLevelShotsShown = levelShown;
}

bool InterfaceMgr::IsActive() const
{
    if (mDuel == nullptr)
        return true;
    return ShownPlayer() == mDuel->GetCurrentPlayer();
}

int InterfaceMgr::ShownPlayer() const
{
    if (mDuel == nullptr)
        return 0;
    // Display 0 shows whichever player started the duel, and display 1 shows the other.
    return (mPlayerIndex + mDuel->GetStartingPlayer()) % 2;
}

void InterfaceMgr::Rebuild()
{
    for (InterfaceMgr* display : {this, mSecond.get()})
    {
        if (display == nullptr)
            continue;
        display->mParticles->Clear(0);
        display->ClearLevelState();
        display->UpdateTargets();
    }
}

void InterfaceMgr::Reset()
{
    // The second display resets first. The pending flag is cleared before RefreshShots, so the
    // shown count no longer includes the bonus ball.
    if (mSecond)
        mSecond->Reset();
    const bool wasPending = mBonusPending;
    mBonusFullTimer = 0;
    mBonusFlightStep = 0;
    mLevelEnded = false;
    mBonusPending = false;
    mBallReturning = false;
    RefreshShots();
    // An inactive duel display stops here: no fly-in, and its pending ball is dropped.
    if (!IsActive())
        return;
    mBallReturning = wasPending;
    if (mSlots.empty())
        UpdateTargets();
    LevelInstance* level = mGame->GetLevel();
    Paddle* paddle = level != nullptr ? level->GetPaddle() : nullptr;
    const bool firstDuel = mDuel != nullptr && mPlayerIndex == 0;
    if (paddle != nullptr)
    {
        // The next ball flies in from beyond the meter's right end, from the bonus start when a
        // bonus ball was pending, or from the slot of the next shot (index = shots shown, 9 in
        // from its corner). The point is then passed through Scale1024To800X/Y.
        float x = 1033.0f;
        float y = 9.0f;
        if (wasPending)
        {
            x = firstDuel ? 376.0f : 1002.0f;
            y = 20.0f;
        }
        else if (mShotsShown >= 0 && mShotsShown < static_cast<int>(mSlots.size()))
        {
            x = mSlots[static_cast<size_t>(mShotsShown)].x + 9.0f;
            y = mSlots[static_cast<size_t>(mShotsShown)].y + 9.0f;
        }
        paddle->StartFlyIn(Vec2(Scale1024To800X(x), Scale1024To800Y(y)));
    }
    if (wasPending)
    {
        float startX = firstDuel ? kDuelBonusStartX : kBonusStartX;
        int earned = sHooks.mBonusBallsEarned ? sHooks.mBonusBallsEarned() : -1;
        mParticles->AddParticle(new BonusBallTextParticle(earned, paddle, startX, kBonusStartY));
        mGame->PlaySound(SOUND_BONUSBALL_FLY);
    }
}

void InterfaceMgr::OnBallRefunded()
{
    // Each active display marks the ball pending and queues the sound for 10 updates later; in a
    // duel only the display of the player on turn is active.
    for (InterfaceMgr* display : {this, mSecond.get()})
    {
        if (display == nullptr || !display->IsActive())
            continue;
        display->mBonusPending = true;
        mGame->PlaySoundDelayed(SOUND_BONUSBALL, kRefundSoundDelay);
    }
}

void InterfaceMgr::SetBonusBallPending(bool pending)
{
    mBonusPending = pending;
}

void InterfaceMgr::BeginLevelEnd()
{
    mLevelEnded = true;
    // A pending ball's flight waits first: the negative step counts up in UpdateBonus, and at 0
    // the flight starts, 50 updates later in a mission and 40 otherwise.
    if (mBonusPending)
        mBonusFlightStep = -(InMission() ? kMissionFlightWait : kFlightWait);
}

void InterfaceMgr::SnapScores()
{
    mDisplayedScore = RealScore();
    if (mSecond)
        mSecond->mDisplayedScore = mSecond->RealScore();
}

void InterfaceMgr::AddSecondPlayer()
{
    // mDuel is taken again on each call, but the second display is made only once. It is given the
    // same duel view, which its own Construct does not set.
    mDuel = dynamic_cast<DuelState*>(mGame);
    if (mSecond)
        return;
    mSecond.reset(new InterfaceMgr(mGame, 1));
    mSecond->mDuel = mDuel;
}

void InterfaceMgr::OnGameEvent(int event)
{
    if (event == 6)
        DropCachedMeter();
}

void InterfaceMgr::FlushTextImages()
{
    mBonusLabel.reset();
    mBonusText.reset();
    mSideText.reset();
}

void InterfaceMgr::ClearParticles()
{
    mParticles->Clear(0);
    if (mSecond)
        mSecond->mParticles->Clear(0);
}

Vec2 InterfaceMgr::GetNextBallPoint() const
{
    // The centre of the last slot, or of the bonus start when a pending bonus ball has no slot
    // left; before any layout, a fixed point.
    const float half = static_cast<float>(Width(IMAGE_INT_BALL, 18)) / 2.0f;
    if (mSlots.empty())
        return Vec2(100.0f, 20.0f);
    if (mBonusPending && mShotsShown >= static_cast<int>(mSlots.size()))
    {
        float x = mDuel != nullptr && mPlayerIndex == 0 ? kDuelBonusStartX : kBonusStartX;
        return Vec2(x + half, kBonusStartY + half);
    }
    return Vec2(mSlots.back().x + half, mSlots.back().y + half);
}

Vec2 InterfaceMgr::GetSlotPosition(int index) const
{
    if (mSlots.empty())
        return Vec2(0.0f, 0.0f);
    // Out-of-range indexes snap to the first or last slot.
    index = std::clamp(index, 0, static_cast<int>(mSlots.size()) - 1);
    return Vec2(mSlots[static_cast<size_t>(index)].x, mSlots[static_cast<size_t>(index)].y);
}

Vec2 InterfaceMgr::GetMeterEndPoint() const
{
    return Vec2(static_cast<float>(mMeterEndX), 19.0f);
}

// ---- Updates.

void InterfaceMgr::Update()
{
    // Display 0 alone spawns the fly-in sparkles and steps its particles. The main display then
    // updates the second one and checks the duel word.
    ++mUpdateCount;
    if (mBallReturning && IsActive())
    {
        // The paddle steps its arriving balls itself; the display only
        // watches the arrival end.
        LevelInstance* level = mGame->GetLevel();
        Paddle* paddle = level != nullptr ? level->GetPaddle() : nullptr;
        // The return ends when the paddle is gone or its fly-in timer reaches 0.
        if (paddle == nullptr || paddle->GetFlyInTimer() <= 0)
            mBallReturning = false;
    }
    // The sparkles that trail the new balls on their way to the paddle.
    if (mPlayerIndex == 0)
    {
        LevelInstance* level = mGame->GetLevel();
        Paddle* paddle = level != nullptr ? level->GetPaddle() : nullptr;
        if (paddle != nullptr && paddle->GetFlyInTimer() >= 1)
            paddle->SpawnFlyInParticles();
    }
    UpdateBonus();
    UpdateScore();
    if (mSecond)
    {
        mSecond->Update();
        UpdateDuelWord();
    }
    if (mPlayerIndex == 0)
        mParticles->Update();
    UpdateChallengeEstimate();
}

void InterfaceMgr::UpdatePaused()
{
    UpdateDuelWord();
}

void InterfaceMgr::UpdateDuelWord()
{
    if (mDuel == nullptr)
        return;
    // Five duel facts are packed into bits: the current player in bit 0, then duel over, first
    // turn, and each player finished. Any change redraws both meters.
    int word = mDuel->GetCurrentPlayer() + 2 * (mDuel->IsDuelOver() ? 1 : 0) +
               4 * (mDuel->IsFirstTurn() ? 1 : 0) + 8 * (mDuel->HasPlayerFinished(0) ? 1 : 0) +
               16 * (mDuel->HasPlayerFinished(1) ? 1 : 0);
    if (word != mDuelStateWord)
    {
        mDuelStateWord = word;
        DropCachedMeter();
        if (mSecond)
            mSecond->DropCachedMeter();
    }
}

void InterfaceMgr::StartBonusFlight()
{
    // Step 1 begins the 75-step flight that UpdateBonus advances.
    mBonusFlightStep = 1;
    float startX = mDuel != nullptr && mPlayerIndex == 0 ? kDuelBonusStartX : kBonusStartX;
    int earned = sHooks.mBonusBallsEarned ? sHooks.mBonusBallsEarned() : -1;
    // Once a won level's award stands, its boxes fill the screen's top
    // right where the text would fly: the ball's flight and its sound tell
    // of the ball there.
    BackgroundMgr* background = mGame->GetBackground();
    if (background == nullptr || background->FindLevelUpSequence() == nullptr)
        mParticles->AddParticle(new BonusBallTextParticle(earned, nullptr, startX, kBonusStartY));
    mGame->PlaySound(SOUND_BONUSBALL_FLY);
}

void InterfaceMgr::UpdateBonus()
{
    LevelInstance* level = mGame->GetLevel();
    // An inactive duel display reads 0 points, so its bonus meter drains.
    const int points = level != nullptr && IsActive() ? level->GetBonusMeter() : 0;
    const int target = level != nullptr ? level->GetBonusBallPoints() : 0;
    // Once set to 1, the full timer counts every update until Reset, ClearLevelState or Sync sets
    // it back.
    if (mBonusFullTimer > 0)
        ++mBonusFullTimer;
    if (mBonusFlightStep < 0)
    {
        if (++mBonusFlightStep == 0)
            StartBonusFlight();
    }
    else if (mBonusFlightStep >= 1 && mBonusFlightStep < kFlightSteps)
    {
        ++mBonusFlightStep;
        if (mBonusFlightStep < kFlightSteps - 1)
        {
            Vec2 at = GetSlotPosition(std::max(mShotsShown - 1, 0));
            float startX = mDuel != nullptr && mPlayerIndex == 0 ? kDuelBonusStartX : kBonusStartX;
            float t = static_cast<float>(mBonusFlightStep) / static_cast<float>(kFlightSteps);
            float x = startX + (at.x - startX) * t + 4.0f;
            float y = kBonusStartY + (at.y - kBonusStartY) * t + 4.0f;
            for (int i = 0; i < 3; ++i)
            {
                BonusBallParticle* sparkle = new BonusBallParticle(x, y, false);
                sparkle->mVX = RandomFloat(-0.5f, 0.5f);
                sparkle->mVY = RandomFloat(-0.5f, 0.5f);
                mParticles->AddParticle(sparkle);
            }
        }
    }

    // While the kPowerupDialogId dialog is on top in a one-run mission, the fill holds still.
    if (mOneRun && mGame->IsTopDialog(kPowerupDialogId))
        return;
    const float before = mBonusFill;
    mBonusFill = StepBonusFill(mBonusFill, BonusGoal(points, target));
    // StepBonusFill lands exactly on a goal of 1, so the timer starts on the update the meter
    // fills, and only if the fill was below full before.
    if (mBonusFill == 1.0f && before < 1.0f)
        mBonusFullTimer = 1;
}

float InterfaceMgr::BonusGoal(int points, int target)
{
    if (target <= 0)
        return 0.0f;
    // 25 points of 100 give 0.25, shown as 0.5; a target of 0 or less gives an empty meter.
    float goal = std::clamp(static_cast<float>(points) / static_cast<float>(target), 0.0f, 1.0f);
    // The square root makes the first points show.
    if (goal > 0.0f && goal < 1.0f)
        goal = std::sqrt(goal);
    return goal;
}

float InterfaceMgr::StepBonusFill(float fill, float goal)
{
    if (fill < goal)
    {
        // Rising moves 1/20 of the gap, kept within 0.003 to 0.05 and never past the goal (from 0
        // toward 0.5 the step is 0.025); falling drops 0.05 per update.
        float step = std::clamp((goal - fill) / 20.0f, 0.003f, 0.05f);
        return std::min(fill + step, goal);
    }
    if (fill > goal)
        return std::max(fill - 0.05f, goal);
    return fill;
}

int InterfaceMgr::RealScore() const
{
    LevelInstance* level = mGame->GetLevel();
    const int levelScore = level != nullptr ? level->GetScore() : 0;
    // A challenge shows its start total unless the total is to be shown outside replay playback. A
    // mission shows its running score. A duel shows the live level score for the player on turn
    // and the stored score for the other.
    if (mChallenge)
    {
        if (mShowTotalScore && !mGame->IsReplayPlayback())
            return CallHook(sHooks.mChallengeTotal);
        return mChallengeStartTotal;
    }
    if (mMission != nullptr && !mTutorial)
        return mMission->GetMissionScore();
    if (mDuel != nullptr)
    {
        int player = ShownPlayer();
        return player == mDuel->GetCurrentPlayer() ? levelScore : mDuel->GetStoredScore(player);
    }
    return levelScore;
}

int InterfaceMgr::ScoreStep(int difference) const
{
    // The step is 1% of the gap per update, at least 100, and a challenge raises that floor to 1%
    // of its gain so far; a gap of 25000 steps 250.
    int minimum = kMinScoreStep;
    if (mChallenge)
    {
        int gain = CallHook(sHooks.mChallengeTotal) - mChallengeStartTotal;
        minimum = std::max(kMinScoreStep, gain / 100);
    }
    return std::max(std::abs(difference) / 100, minimum);
}

void InterfaceMgr::UpdateScore()
{
    const int real = RealScore();
    // The gap is taken in 64 bits and clamped before narrowing, so extreme scores cannot overflow.
    // Within one step the shown score lands on the real one: going from 0 to 150 shows 100, then
    // 150.
    const int64_t difference = static_cast<int64_t>(real) - mDisplayedScore;
    if (difference == 0)
        return;
    const int step = ScoreStep(static_cast<int>(std::clamp<int64_t>(difference, -kMaxScore, kMaxScore)));
    if (difference > 0)
        mDisplayedScore = difference <= step ? real : mDisplayedScore + step;
    else
        mDisplayedScore = -difference <= step ? real : mDisplayedScore - step;
}

void InterfaceMgr::UpdateChallengeEstimate()
{
    if (!mChallenge || mMission == nullptr || mMission->GetMission() == nullptr || !sHooks.mChallengeScore)
        return;
    const int shots = mMission->GetShotsUsed();
    // Recomputed only when the shot count changes or no estimate is held.
    if (shots == mEstimateShots && mChallengeEstimate >= 0)
        return;
    mChallengeEstimate = sHooks.mChallengeScore(*mMission->GetMission(), shots, mChallengeNumber);
    mEstimateShots = shots;
}

// ---- The snapshot record.

void InterfaceMgr::Sync(DataSync& sync)
{
    // Reading lays out and recounts shots first, so the slots exist. The writer and the reader go
    // through the fields in the same order.
    const bool reading = sync.IsReading();
    if (reading)
    {
        UpdateTargets();
        RefreshShots();
    }
    // Eight flags come first, then byte alignment, then only the values whose flag is set, so zero
    // values take no space; the displayed score is always present.
    bool pending = mBonusPending;
    bool ended = mLevelEnded;
    bool returning = mBallReturning;
    bool hasTimer = mBonusFullTimer != 0;
    bool hasFlight = mBonusFlightStep != 0;
    bool hasFill = mBonusFill != 0.0f;
    bool hasChallenge = mChallengeNumber != 0;
    bool showTotal = mShowTotalScore;
    sync.SyncBool(pending);
    sync.SyncBool(ended);
    sync.SyncBool(returning);
    sync.SyncBool(hasTimer);
    sync.SyncBool(hasFlight);
    sync.SyncBool(hasFill);
    sync.SyncBool(hasChallenge);
    sync.SyncBool(showTotal);
    sync.AlignToByte();

    int32_t timer = mBonusFullTimer;
    int32_t flight = mBonusFlightStep;
    float fill = mBonusFill;
    // The challenge number travels as one byte.
    uint8_t number = static_cast<uint8_t>(mChallengeNumber);
    int32_t startTotal = mChallengeStartTotal;
    int32_t score = mDisplayedScore;
    if (hasTimer)
        sync.SyncLong(timer);
    if (hasFlight)
        sync.SyncLong(flight);
    if (hasFill)
        sync.SyncFloat(fill);
    if (hasChallenge)
    {
        sync.SyncByte(number);
        sync.SyncLong(startTotal);
    }
    sync.SyncLong(score);

    if (reading)
    {
        // Values no display can hold are refused before any is taken.
        if (timer < 0 || timer > kMaxFullTimer)
            ThrowOakException("Display: bonus timer out of range (%d)", timer);
        if (flight < -kMissionFlightWait || flight > kFlightSteps)
            ThrowOakException("Display: bonus flight out of range (%d)", flight);
        if (!std::isfinite(fill) || fill < 0.0f || fill > 1.0f)
            ThrowOakException("Display: bonus fill out of range");
        if (startTotal < 0 || score < 0)
            ThrowOakException("Display: score out of range (%d, %d)", score, startTotal);
        // The estimate is cleared so that it is recomputed, and shots are recounted with the
        // restored pending flag.
        mBonusPending = pending;
        mLevelEnded = ended;
        mBallReturning = returning;
        mShowTotalScore = showTotal;
        mBonusFullTimer = hasTimer ? timer : 0;
        mBonusFlightStep = hasFlight ? flight : 0;
        mBonusFill = hasFill ? fill : 0.0f;
        mChallengeNumber = hasChallenge ? static_cast<int>(number) : 0;
        mChallengeStartTotal = hasChallenge ? startTotal : 0;
        mDisplayedScore = score;
        mChallengeEstimate = -1;
        mEstimateShots = -1;
        RefreshShots();
    }
    // The second display's record follows the main one's.
    if (mSecond)
        mSecond->Sync(sync);
}

}
