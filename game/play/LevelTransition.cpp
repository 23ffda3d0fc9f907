/*
 * Runs a level hand-over with two counters: mPaddleStep for the paddle's flight and mScrollStep
 * for the slide, where 0 means not started and the step total means done. Step first advances
 * whatever has started (kept particles, level updates, flight, scroll) and only then counts the
 * delay down. Once the delay is spent, update 0 starts the flight and update 5 starts the scroll.
 * Draw shows the background, then the levels shifted by the scroll's progress, then the old
 * paddle, hidden from its level, moved along its flight, drawn and restored each frame.
 */
#include "play/LevelTransition.h"

#include "ParticleSystem.h"
#include "Vec2.h"
#include "graphics/Graphics.h"
#include "levels/LevelInstance.h"
#include "math/Interpolation.h"
#include "objects/Paddle.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "scenery/BackgroundMgr.h"

#include <cmath>

namespace Lark
{

namespace
{

constexpr float kPi = 3.1415927f;
// Updates of the paddle's size change during the flight, and the flight
// steps after which it starts: early when growing, in the second half
// when shrinking.
constexpr int kResizeUpdates = 10;
constexpr int kGrowAfter = 10;
// Shrinking waits until after step 45 (70 / 2 + 10); growing starts after step 10.
constexpr int kShrinkAfter = LevelTransition::kPaddleSteps / 2 + 10;

// A positive grow animation marks a size change under way. This stops StepPaddleFlight from
// starting another, and it keeps StepLevels updating the old paddle.
bool IsResizing(const Paddle* paddle)
{
    return paddle->GetGrowAnim() > 0.0f;
}

}

// The old paddle's angle is wrapped here, so the flight's turn toward 0 starts from the wrapped
// value.
LevelTransition::LevelTransition(GameLogic* game, LevelInstance* newLevel)
    : mGame(game), mOldLevel(game != nullptr ? game->GetLevel() : nullptr), mNewLevel(newLevel)
{
    if (mNewLevel)
        mNewLevel->ApplyPaddlePowerups();
    mStartScroll = BackgroundMgr::GetScrollY();
    if (mOldLevel && mOldLevel->GetPaddle() != nullptr)
    {
        Paddle* paddle = mOldLevel->GetPaddle();
        paddle->SetRotation(WrapAngle(paddle->GetRotation()));
    }
}

LevelTransition::~LevelTransition()
{
    mKeptParticles = nullptr;
    mNewLevel = nullptr;
    mOldLevel = nullptr;
}

void LevelTransition::SetVertical(float distance)
{
    mDistance = distance;
    mVertical = true;
}

void LevelTransition::SetHorizontal(float distance)
{
    mDistance = distance;
    mVertical = false;
}

// The sub-steps run during the delay too, but only the old level's update acts then, since both
// counters are still 0. With the mission's delay of 30, 30 calls count the delay down. The 70th
// call after that brings the paddle to step 70 and returns false; the scroll has ended by the
// 60th.
bool LevelTransition::Step()
{
    StepParticles();
    StepLevels();
    StepPaddleFlight();
    StepScroll();
    if (mStartDelay > 0)
    {
        --mStartDelay;
        return true;
    }
    if (mUpdateCount == 0)
        StartFlight();
    if (mUpdateCount == kScrollStartUpdate)
        mScrollStep = 1;
    ++mUpdateCount;
    return mScrollStep < mScrollSteps || mPaddleStep < mPaddleSteps;
}

// Takes the board's particles on the single update where the scroll step is still 1, which is the
// update after the scroll began, before StepScroll advances it. The board gets a fresh manager,
// and the old one is updated here and drawn with the old level.
void LevelTransition::StepParticles()
{
    if (mKeptParticles)
    {
        mKeptParticles->Update();
        return;
    }
    if (mScrollStep != 1 || mGame == nullptr || mGame->GetBoard() == nullptr)
        return;
    Board* board = mGame->GetBoard();
    ParticleSystem* particles = board->GetParticles();
    // An empty manager stays on the board: there is nothing to carry off.
    if (particles == nullptr || particles->CountParticles() < 1)
        return;
    mKeptParticles = particles;
    board->ReplaceParticleMgr();
}

// The old level runs while it slides, unless held. Once the slide is done, or while the level is
// held, only a resizing paddle is updated, so a size change started during the flight keeps going.
void LevelTransition::StepLevels()
{
    if (mOldLevel)
    {
        if (mScrollStep < mScrollSteps && !mOldLevelHeld)
            mOldLevel->Update();
        else if (Paddle* paddle = mOldLevel->GetPaddle(); paddle != nullptr && IsResizing(paddle))
            paddle->Update();
    }
    if (mScrollStep > 0 && mNewLevel)
        mNewLevel->Update();
}

// Advances the flight from step 1 to the last. Past the threshold it starts resizing the old
// paddle toward the new one's radius, unless a change is already under way. At the last step the
// new paddle is shown, free to rotate, and facing 0.
void LevelTransition::StepPaddleFlight()
{
    if (mPaddleStep <= 0 || mPaddleStep >= mPaddleSteps)
        return;
    ++mPaddleStep;
    Paddle* oldPaddle = mOldLevel ? mOldLevel->GetPaddle() : nullptr;
    Paddle* newPaddle = mNewLevel ? mNewLevel->GetPaddle() : nullptr;
    if (oldPaddle != nullptr && newPaddle != nullptr && !IsResizing(oldPaddle))
    {
        int from = oldPaddle->GetRadius();
        int to = newPaddle->GetRadius();
        bool growing = to > from;
        if (from != to && mPaddleStep > (growing ? kGrowAfter : kShrinkAfter))
            oldPaddle->StartSizeChange(to, kResizeUpdates);
    }
    if (mPaddleStep == mPaddleSteps && newPaddle != nullptr)
    {
        newPaddle->SetVisible(true);
        newPaddle->EnableRotation(true);
        newPaddle->SetRotation(0.0f);
    }
}

// Vertical slides set the shared scroll outright from the start value (start 2, distance 1, step
// 55 gives 3). Horizontal slides move the background by distance*1024/55 pixels per step, about
// -18.6 for a distance of -1.0.
void LevelTransition::StepScroll()
{
    if (mScrollStep <= 0 || mScrollStep >= mScrollSteps)
        return;
    ++mScrollStep;
    BackgroundMgr* background = mGame != nullptr ? mGame->GetBackground() : nullptr;
    if (mVertical)
    {
        BackgroundMgr::SetScrollY(mStartScroll + static_cast<float>(mScrollStep) * mDistance /
                                                     static_cast<float>(mScrollSteps));
    }
    else if (background != nullptr)
    {
        float dx = mDistance * 1024.0f / static_cast<float>(mScrollSteps);
        background->ScrollBy(dx, 0.0f);
    }
}

// Hides the old paddle; from then on it is drawn only by DrawFlyingPaddle. The new paddle is
// hidden only when the flying paddle is drawn; otherwise it stays visible at its place through the
// flight.
void LevelTransition::StartFlight()
{
    if (Paddle* paddle = mOldLevel ? mOldLevel->GetPaddle() : nullptr)
    {
        paddle->EnableRotation(false);
        paddle->SetVisible(false);
    }
    if (Paddle* paddle = mNewLevel ? mNewLevel->GetPaddle() : nullptr; paddle != nullptr && mDrawFlyingPaddle)
    {
        paddle->SetVisible(false);
        paddle->EnableRotation(false);
    }
    mPaddleStep = 1;
}

void LevelTransition::Draw(Graphics* g)
{
    // The cached background picture is dropped every frame before the preview is drawn.
    if (BackgroundMgr* background = mGame != nullptr ? mGame->GetBackground() : nullptr)
    {
        background->DropCachedImage();
        background->DrawPreview(g);
    }
    DrawLevels(g);
    DrawFlyingPaddle(g);
}

// Before the slide only the old level is drawn, and after it only the new one. In between, both
// move along the slide's axis by t times distance screens: vertical, distance 1, t 0.5 puts the
// old level at +384 and the new one at -384. The kept particles share the old level's shift.
void LevelTransition::DrawLevels(Graphics* g)
{
    if (mScrollStep < 1)
    {
        if (mOldLevel)
            mOldLevel->Draw(g);
        return;
    }
    if (mScrollStep >= mScrollSteps)
    {
        if (mNewLevel)
            mNewLevel->Draw(g);
        return;
    }
    float t = static_cast<float>(mScrollStep) / static_cast<float>(mScrollSteps);
    float span = mVertical ? 768.0f : 1024.0f;
    float oldShift = t * mDistance * span;
    float newShift = (t - 1.0f) * mDistance * span;
    float oldX = mVertical ? 0.0f : oldShift;
    float oldY = mVertical ? oldShift : 0.0f;
    float newX = mVertical ? 0.0f : newShift;
    float newY = mVertical ? newShift : 0.0f;

    g->PushState();
    g->TranslateF(oldX, oldY);
    if (mKeptParticles)
        mKeptParticles->Draw(g);
    if (mOldLevel)
        mOldLevel->Draw(g);
    g->PopState();

    g->PushState();
    g->TranslateF(newX, newY);
    if (mNewLevel)
        mNewLevel->Draw(g);
    g->PopState();
}

// Moves the old paddle along the line from its own place to the new paddle's, sets its angle with
// InterpolateFloatF between its angle and 0, and scales it by 1 + sin(pi t), which is 2 at the
// midpoint. After drawing, it restores place, angle and scale, so the old level sees its paddle
// unchanged.
void LevelTransition::DrawFlyingPaddle(Graphics* g)
{
    if (mPaddleStep <= 0 || mPaddleStep >= mPaddleSteps)
        return;
    Paddle* paddle = mOldLevel ? mOldLevel->GetPaddle() : nullptr;
    Paddle* target = mNewLevel ? mNewLevel->GetPaddle() : nullptr;
    if (paddle == nullptr)
        return;
    float t = static_cast<float>(mPaddleStep) / static_cast<float>(mPaddleSteps);
    Vec2 home = paddle->GetPosition();
    Vec2 goal = target != nullptr ? target->GetPosition() : home;
    float angle = paddle->GetRotation();
    Vec2 at(home.x + t * (goal.x - home.x), home.y + t * (goal.y - home.y));
    paddle->SetPosition(&at);
    paddle->SetRotation(InterpolateFloatF(t, angle, 0.0f, 1.0f));
    paddle->SetDrawScale(1.0f + std::sin(kPi * t));
    if (mDrawFlyingPaddle)
    {
        paddle->SetVisible(true);
        paddle->Draw(g);
        // Hidden again so the old level's own drawing leaves it out.
        paddle->SetVisible(false);
    }
    paddle->SetPosition(&home);
    paddle->SetRotation(angle);
    paddle->SetDrawScale(1.0f);
}

}
