// The rules of a shot: its start and launch, the action inputs, scoring
// with chains and the refunded shot, boss orbs, the end of the shot, the
// result texts of a first-shot clear, the idle cue and the remote shot end.
#include "levels/LevelInstance.h"
#include "ParticleSystem.h"
#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "effects/TextParticle.h"
#include "files/SystemUtil.h"
#include "levels/LevelInfo.h"
#include "objects/BlockRect.h"
#include "objects/MyBall.h"
#include "objects/ObjLayerMgr.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "play/GameLogic.h"
#include "play/ReplayEvent.h"
#include "text/StringFormat.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Lark
{

// Tick time of the last cue, shared by every level so that the interval spans level changes.
uint32_t gLastCueTimeMs = 0;
bool gCueClockStarted = false;

namespace
{

int gCueCounter = 0;
// 300000 ms: at most one cue every five minutes.
constexpr uint32_t kCueIntervalMs = 300000;
constexpr int kFadeOnEnd = 30;
constexpr int kEndDelayInFlight = 75;
constexpr int kEndDelayHeld = 10;
constexpr float kPhysToScreen = 1.28f;

// Alternates 1, 2, 1, 2 across all calls, including calls whose cue was then rejected.
int NextCue()
{
    int cue = gCueCounter % 2 + 1;
    ++gCueCounter;
    return cue;
}

}

// Per-shot state is reset before PrepareNextShot, so a refused shot still leaves it cleared. In
// that case the shot count, power-ups and objects are left untouched.
void LevelInstance::StartShot()
{
    mPlayState = kWaitingForShot;
    mLevelEndReported = false;
    mDoOverCount = 0;
    mShotEndCountdown = 0;
    mDoOverUsed = false;
    mResultsSuppressed = false;
    mPopCount = 0;
    mChainPending = false;
    mBonusMeter = 0;
    mChainTotal = 0;
    mChainStep = 100;
    mDoOverPending = false;
    RemoveAllBalls();
    if (mLogic != nullptr && !mLogic->PrepareNextShot())
        return;
    mRefundGiven = false;
    if (mBossOrbPresent)
        mActivePowerups = 0;
    else if (mLogic != nullptr)
    {
        mActivePowerups = mLogic->GetActivePowerups();
        mPowerupList = mLogic->GetProfilePowerupList();
    }
    // The count rises before first is computed, so the first shot of a level sees mShotsTaken 1.
    ++mShotsTaken;
    gMinionHats = mLogic != nullptr && mLogic->GetProfileOption() != 0;
    ApplyPowerups();
    bool first = mShotsTaken == 1 && mRefunds == 0;
    for (size_t i = 0; i < mObjects.size(); ++i)
    {
        GameObjInterface* game = dynamic_cast<GameObjInterface*>(mObjects[i].Get());
        if (game != nullptr)
            game->OnStartShot();
    }
    mLayerMgr->OnStartShot(first);
}

// The logic may veto the launch. The do-over thumbnail for slot 0 is taken before the paddle
// fires, and only while a do-over is still available.
void LevelInstance::LaunchShot()
{
    if (!mPaddle || !mPaddle->HasBallsReady())
        return;
    if (mLogic != nullptr && !mLogic->OnShotStart())
        return;
    if ((mActivePowerups & kPowerupDoOver) != 0 && !mDoOverUsed && mLogic != nullptr)
        AssignWrappedImage(mDoOverImages[0], mLogic->MakeThumbnailImage(), true);
    mPaddle->TakeAction1();
    mPlayState = kShotInPlay;
    mUpdatesInPlay = 0;
}

// While waiting, only input 1 does anything, and it launches. In play the paddle has first claim,
// and unclaimed input goes to each ball. The balls are taken from a copy in case a handler changes
// mBalls.
void LevelInstance::ApplyActionInput(int input)
{
    if (mPlayState == kWaitingForShot)
    {
        if (input == 1)
            LaunchShot();
        return;
    }
    if (mPaddle && mPaddle->TakeAction(input))
        return;
    std::vector<RefPtr<PhysObj>> balls = mBalls;
    for (RefPtr<PhysObj>& ball : balls)
        static_cast<MyBall*>(ball.Get())->OnActionPress(input);
}

void LevelInstance::ApplyActionRelease(int input)
{
    if (mPaddle && mPaddle->TakeActionRelease(input))
        return;
    std::vector<RefPtr<PhysObj>> balls = mBalls;
    for (RefPtr<PhysObj>& ball : balls)
        static_cast<MyBall*>(ball.Get())->OnActionRelease(input);
}

// Scheme 1 keeps only horizontal motion and scheme 2 only vertical. The magnitude is the truncated
// length, signed by the larger axis, with dy winning ties. For example, dx 3 and dy -4 give length
// 5 and m -5. At speed 2 (0.01) that rotates by 0.05. The rotation goes through a replay event so
// that replays repeat it.
void LevelInstance::MouseDeltaToRotate(int dx, int dy)
{
    int scheme = mLogic != nullptr ? mLogic->GetControlScheme() : GameLogic::kDefaultControlScheme;
    if (scheme == 1)
        dy = 0;
    else if (scheme == 2)
        dx = 0;
    float length = std::sqrt(static_cast<float>(dx) * static_cast<float>(dx) +
                             static_cast<float>(dy) * static_cast<float>(dy));
    int m = static_cast<int>(length);
    int major = std::abs(dx) > std::abs(dy) ? dx : dy;
    if (major < 0)
        m = -m;
    static const float kSensitivity[5] = {0.0025f, 0.005f, 0.01f, 0.02f, 0.03f};
    int speed = mLogic != nullptr ? mLogic->GetMouseSpeed() : GameLogic::kDefaultMouseSpeed;
    float sensitivity = speed >= 0 && speed <= 4 ? kSensitivity[speed] : 0.01f;
    if (mLogic != nullptr)
        mLogic->ApplyReplayEvent(ReplayEvent::InitRotatePaddle(static_cast<float>(-m) * sensitivity));
}

void LevelInstance::OnObjectScored(PhysObj* obj)
{
    if (mPlayState == kShotOver)
        return;
    if (obj->GetClassType() == WaterBall::kClassType)
    {
        WaterBall* orb = static_cast<WaterBall*>(obj);
        int value = orb->GetPoints();
        // Each pop adds its value to the chain total and scores the whole running total. Three
        // 10-point orbs score 10, 20 and 30, 60 in all. Boss handling below runs even when the orb
        // is worth nothing.
        if (value > 0 && !mLevelEndReported)
        {
            mChainTotal = AddScores(mChainTotal, value);
            mChainPending = true;
            mChainStep = std::max(mChainStep, value);
            ++mPopCount;
            if (mLogic != nullptr && !mLogic->IsReplayPlayback())
                mLogic->CountPoppedOrb();
            AddScore(mChainTotal);
            ShowPointsText(obj, mChainTotal);
        }
        if (orb->IsBoss())
            OnBossOrbDestroyed();
        return;
    }
    if (obj->GetClassType() != BlockRect::kClassType)
        return;
    int factor = static_cast<BlockRect*>(obj)->GetBreakScoreFactor();
    if (factor < 1 || mLevelEndReported)
        return;
    // The chain total divided by the factor, rounded to the nearest ten, at least 10. A total of
    // 60 with factor 2 gives 30. A total of 17 with factor 1 gives 20.
    int points = std::max(AddScores(mChainTotal / factor, 5) / 10 * 10, 10);
    AddScore(points);
    ShowPointsText(obj, points);
}

// Paid once per chain: it adds the largest single orb value once more to the chain total, scores
// that total, and clears the pending flag.
int LevelInstance::CollectChainBonus()
{
    if (mLevelEndReported || !mChainPending)
        return 0;
    mChainPending = false;
    mChainTotal = AddScores(mChainTotal, mChainStep);
    AddScore(mChainTotal);
    return mChainTotal;
}

// The refund fires only on the call that carries the meter from below the target to it or past it,
// so one meter gives at least one refund.
void LevelInstance::AddScore(int points)
{
    int before = mBonusMeter;
    mScore = AddScores(mScore, points);
    mBonusMeter = AddScores(mBonusMeter, points);
    int target = GetBonusBallPoints();
    if (mBonusMeter >= target && before < target)
        RefundShot();
}

// With the bonus-ball power-up, the target is divided by (par × 0.33 + 1) squared. Par 3 gives
// 1.99² = 3.9601, so a target of 1000 becomes 252.
int LevelInstance::GetBonusBallPoints() const
{
    if ((mActivePowerups & kPowerupBonusBall) == 0)
        return mBonusTarget;
    volatile float divisor = 0.0f + static_cast<float>(mLevelInfo->GetPar()) * 0.33f + 1.0f;
    volatile float squared = divisor * divisor;
    volatile float share = 1.0f / squared;
    volatile float points = static_cast<float>(mBonusTarget) * share;
    return static_cast<int>(points);
}

float LevelInstance::GetBonusFraction() const
{
    int points = GetBonusBallPoints();
    return points > 0 ? static_cast<float>(mBonusMeter) / static_cast<float>(points) : 0.0f;
}

// Orbs are grouped by value in ascending order, as the map keeps them, and the target is what
// popping them in that order in one chain would score. A group of k orbs worth v, after earlier
// orbs summing to sum, adds k × sum + v × k(k+1)/2. With four or fewer orbs, the smallest group
// counts one extra orb. Values 10, 10, 20 give 60 + (30 + 20) = 110.
void LevelInstance::ComputeBonusTarget()
{
    std::map<int, int> groups;  // point value -> orbs
    int n = 0;
    for (RefPtr<PhysObj>& obj : mObjects)
    {
        if (obj->GetClassType() != WaterBall::kClassType)
            continue;
        ++groups[static_cast<WaterBall*>(obj.Get())->GetPoints()];
        ++n;
    }
    int64_t target = 0;
    int64_t sum = 0;
    bool smallest = true;
    for (const auto& group : groups)
    {
        int64_t v = group.first;
        int64_t k = group.second;
        if (smallest && n <= 4)
            ++k;
        smallest = false;
        target += k * sum + v * k * (k + 1) / 2;
        sum += k * v;
    }
    mBonusTarget = static_cast<int>(std::min<int64_t>(target, 0x7FFFFFFF));
}

// With no shot taken there is nothing to give back. Statistics are counted only outside replay
// playback, and only when the logic counts them.
void LevelInstance::RefundShot()
{
    if (mShotsTaken <= 0)
        return;
    --mShotsTaken;
    ++mRefunds;
    mRefundGiven = true;
    if (mLogic == nullptr)
        return;
    if (!mLogic->IsReplayPlayback() && mLogic->CountsBallStatistics())
        mLogic->CountRefundedShot();
    mLogic->OnBallRefunded();
}

// Positions are scaled by 1.28 from physics to screen units, and the text is then kept inside 1024
// × 768.
void LevelInstance::ShowPointsText(PhysObj* obj, int points)
{
    ParticleSystem* particles = mLogic != nullptr ? mLogic->GetParticleMgr() : nullptr;
    if (!mEffects || particles == nullptr)
        return;
    RefPtr<TextParticle> text(new TextParticle());
    text->mText = LarkString(FormatString("+%d", points));
    text->mColor = 0xFFFFFF;
    Vec2 centre = obj->GetCenter();
    text->mX = centre.x * kPhysToScreen;
    text->mY = centre.y * kPhysToScreen;
    // Orbs are pegs: their points float up from above them.
    if (obj->GetShapeKind() == kShapePeg)
    {
        text->mLife = 100;
        text->mVY = -0.1f;
        text->mFontId = FONT_ACME_NORMAL_OUTLINE_PLAIN_ID;
        text->mY -= static_cast<float>(static_cast<WaterBall*>(obj)->GetRadius()) + 10.0f;
    }
    else
    {
        text->mLife = 50;
        text->mFontId = FONT_ACME_TINY_ID;
        text->mShadowColor = 0x000001; // near black: 0 would mean no shadow
    }
    text->ClampToScreen(0.0f, 0.0f, 1024.0f, 768.0f);
    particles->AddParticle(text.Get());
}

// Any boss orb clears the active power-ups and marks the level info as a boss level. SetPowerups
// then refuses changes.
void LevelInstance::UpdateBossState()
{
    mBossOrbPresent = false;
    for (RefPtr<PhysObj>& obj : mObjects)
        if (obj->GetClassType() == WaterBall::kClassType && static_cast<WaterBall*>(obj.Get())->IsBoss())
            mBossOrbPresent = true;
    if (mBossOrbPresent)
        mActivePowerups = 0;
    mLevelInfo->SetBoss(mBossOrbPresent);
}

// Returns while any boss is still collidable, so only the last boss triggers this. Then every
// collidable orb, and every orb waiting to revive, is destroyed from a copy of the list.
void LevelInstance::OnBossOrbDestroyed()
{
    for (RefPtr<PhysObj>& obj : mObjects)
        if (obj->GetClassType() == WaterBall::kClassType && obj->IsCollidable() &&
            static_cast<WaterBall*>(obj.Get())->IsBoss())
            return;
    std::vector<RefPtr<PhysObj>> objects = mObjects;
    for (RefPtr<PhysObj>& obj : objects)
    {
        if (obj->GetClassType() != WaterBall::kClassType)
            continue;
        WaterBall* orb = static_cast<WaterBall*>(obj.Get());
        if (orb->IsCollidable() || orb->GetReviveTimer() > 0.0f)
            orb->DestroyNow();
    }
    if (mLogic != nullptr)
        mLogic->PlaySoundEx(SOUND_EXPLODE, -5.0f, -1);
}

// With orbs left, the end waits for the logic's delay, and only once no bullet or ball remains.
// Otherwise the delay is 0, and a zero countdown stays unset. A running countdown is only ever
// shortened.
void LevelInstance::CheckShotEnd()
{
    if (mPlayState != kShotInPlay || mDoOverPending)
        return;
    int delay = 0;
    if (mOrbRemaining)
    {
        if (!mBulletPresent && mBalls.empty())
            delay = mLogic != nullptr ? mLogic->GetShotEndDelay() : 1;
    }
    else
    {
        // A level cleared by its first shot without a refund gets one, and the bonus target drops
        // to the meter so that the meter reads as full.
        if (!mRefundGiven && mShotsTaken + mRefunds <= 1)
        {
            mBonusTarget = std::min(mBonusTarget, mBonusMeter);
            RefundShot();
        }
        delay = AnyBallInFlight() ? kEndDelayInFlight : kEndDelayHeld;
    }
    if (mShotEndCountdown == 0 || delay < mShotEndCountdown)
        mShotEndCountdown = delay;
}

// Reports the level's end once, at the first step after every orb is gone. When the countdown runs
// out, it tries in turn: a result text, which restarts the countdown; a FinishShot refusal, which
// retries next frame; an OnShotEnd refusal, which ends the shot incomplete. Failing those, it
// completes the level, offers a do-over, or starts a new shot.
void LevelInstance::StepShotEnd()
{
    if (mShotEndCountdown <= 0)
        return;
    if (!mOrbRemaining && !mLevelEndReported)
    {
        mLevelEndReported = true;
        if (mLogic != nullptr && !mLogic->IsReplayPlayback())
            mLogic->OnLevelEnd();
    }
    if (--mShotEndCountdown > 0)
        return;
    if (ShowClearResult())
        return;
    if (mLogic != nullptr && !mLogic->FinishShot())
    {
        mShotEndCountdown = 1;
        return;
    }
    if (mLogic != nullptr && !mLogic->OnShotEnd())
    {
        EndShot(false);
        return;
    }
    if (!mOrbRemaining)
        EndShot(true);
    else if (!ShowDoOverDialog())
        StartShot();
}

// Shows at most two texts for a first-shot clear: the first always, the second only for a perfect
// level. Each call lets the countdown run for the text's length (80 without logic) before
// StepShotEnd calls again.
bool LevelInstance::ShowClearResult()
{
    if (!mFirstShotResults || mOrbRemaining || mShotsTaken + mRefunds > 1)
        return false;
    bool second;
    if (!mFirstResultShown)
    {
        mFirstResultShown = true;
        second = mSecondResultShown;
    }
    else if (!mSecondResultShown && mLogic != nullptr && mLogic->IsPerfect())
    {
        mSecondResultShown = true;
        second = true;
    }
    else
        return false;
    mShotEndCountdown = mLogic != nullptr ? mLogic->ShowResultText(second, 0) : 80;
    EndShot(false);
    return true;
}

// Ball fading and guide removal happen only on the first call for a shot. OnLevelComplete runs on
// each call with complete set.
void LevelInstance::EndShot(bool complete)
{
    if (mPlayState != kShotOver)
    {
        mPlayState = kShotOver;
        for (RefPtr<PhysObj>& obj : mBalls)
        {
            MyBall* ball = static_cast<MyBall*>(obj.Get());
            ball->SetCollidable(false);
            ball->StartFade(kFadeOnEnd);
        }
        if (mPaddle)
            mPaddle->SetGuide(false);
    }
    if (complete && mLogic != nullptr)
        mLogic->OnLevelComplete();
}

// Only under local control with orbs left. Unsigned subtraction keeps the interval right when the
// tick counter wraps. When the next cue is not allowed, the other one is tried once.
bool LevelInstance::EmitCueEvent()
{
    if (!mOrbRemaining || mLogic == nullptr || !mLogic->IsLocalControl())
        return false;
    uint32_t now = GetTicksMs();
    if (now - gLastCueTimeMs < kCueIntervalMs)
        return false;
    int cue = NextCue();
    if (!mLogic->CanPlayCue(cue))
    {
        cue = NextCue();
        // The second choice sounds only when the mode allows it too.
        if (!mLogic->CanPlayCue(cue))
            return false;
    }
    gLastCueTimeMs = now;
    mLogic->ApplyReplayEvent(ReplayEvent::InitCue(cue));
    return true;
}

bool LevelInstance::ApplyRemoteShotEnd(int score, bool levelOver, bool refundGiven)
{
    // A score below zero cannot come from play.
    if (score < 0)
        return false;
    // The remote end replaces any local countdown, so StepShotEnd does nothing more for this shot.
    mShotEndCountdown = 0;
    // Another score than this machine's means the two games went apart:
    // the mode hears of it, this level keeps its own.
    if (score != mScore && mLogic != nullptr)
        mLogic->OnScoreDesync(mScore, score);
    mRefundGiven = refundGiven;
    if (levelOver)
    {
        if (!mLevelEndReported)
        {
            mLevelEndReported = true;
            if (mLogic != nullptr)
                mLogic->OnLevelEnd();
        }
        if (mLogic != nullptr)
            mLogic->OnShotEnd();
        EndShot(true);
        return true;
    }
    if (mLogic != nullptr)
        mLogic->OnShotEnd();
    StartShot();
    return true;
}

// The last argument is true only when a single shot was used, counting refunded ones. The profile
// is saved only when the record changed and save is set.
bool LevelInstance::RecordProfileResult(bool save)
{
    if (mResultsSuppressed || mLogic == nullptr)
        return false;
    bool changed = mLogic->UpdateLevelRecord(mFilePath, mShotsTaken, mScore, mShotsTaken + mRefunds < 2);
    if (changed && save)
        mLogic->SaveProfile();
    return changed;
}

}
