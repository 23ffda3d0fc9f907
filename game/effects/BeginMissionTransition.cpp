/*
 * Runs the mission-start transition across every round's level. The constructor gives each round
 * the active powerups, hides its paddle, and measures the slide by running SlideStep from the
 * start position to its end before resetting it. Each Step updates all rounds, spends the hold,
 * then advances the slide and the background scroll with it. Once the slide ends, it calls Finish
 * to show the paddles and titles and reset the scroll. Draw stacks the rounds a screen apart,
 * offset by the current position, and draws round 0's paddle flying in.
 */
#include "effects/BeginMissionTransition.h"

#include "ParticleSystem.h"
#include "Vec2.h"
#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "effects/IntroText.h"
#include "graphics/DrawCoord.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "levels/LevelInstance.h"
#include "math/Interpolation.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "play/GameLogic.h"
#include "play/MissionState.h"
#include "play/PlayerProfileLink.h"
#include "scenery/BackgroundMgr.h"

#include <algorithm>
#include <cassert>

namespace Lark
{

namespace
{

constexpr int kTitleFirstFont = 42;
constexpr int kTitleSecondFont = 40;
constexpr float kTitleTop = 40.0f;
// Orbs at or above this physics row may sit under the titles.
constexpr float kOrbZoneBottom = 199.0f;
// The slide's end guard: a slide that never ends is a broken constant.
constexpr int kMaxSlideSteps = 100000;

// This only asserts in debug builds; FirstRound below returns null for a non-mission game instead.
MissionState* MissionOf(GameLogic* game)
{
    MissionState* mission = dynamic_cast<MissionState*>(game);
    assert(mission != nullptr && "the mission start transition needs a mission mode");
    return mission;
}

LevelInstance* FirstRound(GameLogic* game)
{
    MissionState* mission = dynamic_cast<MissionState*>(game);
    return mission != nullptr ? mission->GetRoundLevel(0) : nullptr;
}

}

BeginMissionTransition::BeginMissionTransition(GameLogic* game)
    : LevelTransition(game, FirstRound(game)), mMission(MissionOf(game))
{
    const int rounds = mMission != nullptr ? mMission->GetRoundCount() : 0;
    const PowerupBits powerups = game->GetActivePowerups();
    for (int i = 0; i < rounds; ++i)
    {
        LevelInstance* level = mMission->GetRoundLevel(i);
        if (level == nullptr)
            continue;
        level->SetPowerups(powerups);
        if (Paddle* paddle = level->GetPaddle())
        {
            paddle->ApplyPowerups();
            paddle->SetVisible(false);
            paddle->EnableRotation(true);
        }
    }
    mHold = game->GetMode() == GameLogic::kModeChallenge ? kChallengeHold : kHold;
    mSpeed = 0.0f;
    mStartPosition = StartPosition(rounds);
    mPosition = mStartPosition;
    mSlideSteps = 0;
    // A dry run of the slide counts its updates, so mTotal is known before the first Draw needs it
    // for the paddle's fly-in fraction; position and speed are then reset.
    while (SlideStep(mPosition, mSpeed) && mSlideSteps < kMaxSlideSteps)
        ++mSlideSteps;
    mPosition = mStartPosition;
    mSpeed = 0.0f;
    mTotal = mHold + mSlideSteps;
    mOwnUpdates = 0;
    BackgroundMgr::SetScrollY(mPosition);
}

BeginMissionTransition::~BeginMissionTransition() = default;

float BeginMissionTransition::StartPosition(int rounds)
{
    // Fewer than four rounds start at 13/6 screens, the formula's value for three rounds; four
    // rounds start at (2400 - 500) / 600, about 3.17.
    if (rounds < 4)
        return 13.0f / 6.0f;
    return static_cast<float>(rounds * 600 - 500) / 600.0f;
}

bool BeginMissionTransition::SlideStep(float& position, float& speed)
{
    // Speeds are negative, meaning downward. Below half a screen the speed brakes by kBrake per
    // step but never drops below 1/600 per step; above that, it gains kAccel per step up to 1/40.
    if (position < 0.5f)
        speed = std::min(speed + kBrake, kMinSpeed);
    else
        speed = std::max(speed - kAccel, kMaxSpeed);
    position += speed;
    // The step that crosses zero reports false and clamps the position to 0, so the slide ends
    // exactly on the first round.
    bool moving = position >= 0.0f;
    if (position < 0.0f)
        position = 0.0f;
    return moving;
}

bool BeginMissionTransition::UsesMouseScheme() const
{
    int scheme = mGame->GetControlScheme();
    return scheme == 3 || scheme == 4 || scheme == 5 || scheme == 8 || scheme == 9;
}

bool BeginMissionTransition::Step()
{
    if (mOwnUpdates == 0 && mFollowMouse && UsesMouseScheme())
        mGame->SyncCursorToPaddle(true);
    ++mOwnUpdates;
    const int rounds = mMission->GetRoundCount();
    for (int i = 0; i < rounds; ++i)
    {
        if (LevelInstance* level = mMission->GetRoundLevel(i))
            level->Update();
    }
    if (mHold > 0)
    {
        --mHold;
        return true;
    }
    // If the slide stops before the counted steps, the count jumps to mSlideSteps so Finish runs
    // on this same update.
    ++mUpdateCount;
    if (!SlideStep(mPosition, mSpeed))
        mUpdateCount = mSlideSteps;
    BackgroundMgr::SetScrollY(mPosition);
    if (mUpdateCount >= mSlideSteps)
    {
        Finish();
        return false;
    }
    return true;
}

void BeginMissionTransition::Finish()
{
    const int rounds = mMission->GetRoundCount();
    for (int i = 0; i < rounds; ++i)
    {
        LevelInstance* level = mMission->GetRoundLevel(i);
        Paddle* paddle = level != nullptr ? level->GetPaddle() : nullptr;
        if (paddle == nullptr)
            continue;
        paddle->SetVisible(true);
        paddle->EnableRotation(true);
        paddle->SetDrawScale(1.0f);
    }
    ShowTitles();
    BackgroundMgr::SetScrollY(0.0f);
}

void BeginMissionTransition::ShowTitles()
{
    // The flag is set before the particle system check, so titles are attempted at most once.
    if (mTitlesShown || mGame->GetMode() != GameLogic::kModeMission)
        return;
    mTitlesShown = true;
    ParticleSystem* particles = mGame->GetParticleMgr();
    if (particles == nullptr)
        return;
    PlayerProfileLink* profile = mGame->GetActiveProfile();
    int level = profile != nullptr ? profile->GetCurrentLevel() : 0;

    RefPtr<IntroText> first = new IntroText(mGame);
    first->mText = GetRankTitleFirst(level);
    first->mFontId = kTitleFirstFont;
    first->mColor = 0xFFFFFF;
    first->mX = 512.0f;
    first->mY = kTitleTop;
    Font* firstFont = GetFontById(kTitleFirstFont);
    int firstHeight = firstFont != nullptr ? firstFont->GetHeight() : 0;

    RefPtr<IntroText> second = new IntroText(mGame);
    second->mText = GetRankTitleSecond(level);
    second->mFontId = kTitleSecondFont;
    second->mColor = 0xFFFFFF;
    second->mX = 512.0f;
    second->mY = kTitleTop + static_cast<float>(firstHeight - 3);
    Font* secondFont = GetFontById(kTitleSecondFont);
    int secondBottom = DrawCoord(second->mY) + (secondFont != nullptr ? secondFont->GetHeight() : 0);

    // Keep clear of the orbs right under the titles.
    float w = Scale1024To800X(static_cast<float>(std::max(first->GetWidth(), second->GetWidth()) - 40));
    // This is a band of physics x centred on 400, as wide as the wider title less 40 screen
    // pixels. The variable top collects the highest orb top over the band, among orbs reaching
    // into rows 0 to 199.
    float left = (800.0f - w) / 2.0f;
    float right = (800.0f + w) / 2.0f;
    float top = 10000.0f;
    if (LevelInstance* round0 = mMission->GetRoundLevel(0))
    {
        for (const RefPtr<PhysObj>& obj : round0->GetObjects())
        {
            if (obj->GetClassType() != WaterBall::kClassType)
                continue;
            if (obj->mMinY > kOrbZoneBottom || obj->mMaxY <= 0.0f)
                continue;
            if (obj->mMaxX < left || obj->mMinX > right)
                continue;
            top = std::min(top, Scale800To1024Y(obj->mMinY));
        }
    }
    // Both lines rise by the overlap, capped at kMaxTitleLift: with the second line's bottom at
    // 130, an orb top at 115 lifts them 15 and one at 80 lifts them 30.
    if (top < static_cast<float>(secondBottom))
    {
        float lift = std::min(static_cast<float>(secondBottom) - top, static_cast<float>(kMaxTitleLift));
        first->mY -= lift;
        second->mY -= lift;
    }
    particles->AddParticle(first.Get());
    particles->AddParticle(second.Get());
}

void BeginMissionTransition::Draw(Graphics* g)
{
    if (BackgroundMgr* background = mGame->GetBackground())
    {
        background->DropCachedImage();
        background->DrawPreview(g);
    }
    const float s = Scale800To1024Y(mPosition * 600.0f);
    const int rounds = mMission->GetRoundCount();
    for (int i = 0; i < rounds; ++i)
    {
        LevelInstance* level = mMission->GetRoundLevel(i);
        if (level == nullptr)
            continue;
        g->PushState();
        // Round i sits i screens above round 0, and the whole stack moves down by the current
        // position, so position 0 shows round 0 in place.
        g->TranslateF(0.0f, s - 768.0f * static_cast<float>(i));
        level->Draw(g);
        g->PopState();
    }

    LevelInstance* round0 = mMission->GetRoundLevel(0);
    Paddle* paddle = round0 != nullptr ? round0->GetPaddle() : nullptr;
    if (paddle == nullptr)
        return;
    // This is the fly-in fraction, 0 at the start and 1 after mTotal own updates; the paddle moves
    // from the top centre (400, 0) toward its home by this fraction.
    float t = mTotal > 0 ? static_cast<float>(mOwnUpdates) / static_cast<float>(mTotal) : 1.0f;
    if (mFollowMouse && UsesMouseScheme())
        mGame->AimByMouse();
    Vec2 home = paddle->GetPosition();
    Vec2 at(400.0f + (home.x - 400.0f) * t, home.y * t);
    paddle->SetPosition(&at);
    paddle->SetDrawScale(InterpolateFloatF(t, 3.0f, 1.0f, 1.0f));
    // Visibility, position and scale change for this draw only and are then restored, so the
    // still-hidden paddle shows without its state changing.
    bool visible = paddle->IsVisible();
    paddle->SetVisible(true);
    paddle->Draw(g);
    paddle->SetVisible(visible);
    paddle->SetPosition(&home);
    paddle->SetDrawScale(1.0f);
}

}
