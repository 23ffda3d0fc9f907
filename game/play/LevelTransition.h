#pragma once
#include "core/RefPtr.h"
#include "play/GameTransition.h"

namespace Lark
{

class GameLogic;
class LevelInstance;
class ParticleSystem;

// The hand-over from one loaded level to the next on the play field: the
// old level slides out and the new one in (vertically between the rounds
// of a mission, horizontally between relax levels and in the networked
// duel), the background scrolls with them, and the old paddle flies,
// turning and swelling, to the new paddle's place. The game mode installs
// it (GameLogic::SetTransition), advances it once per game update and
// draws it in place of the level; when it is done the mode adopts the new
// level. Timing in updates of 10 ms: after the start delay the paddle
// flies for 70 updates and the levels scroll for 55, starting 5 updates
// into the flight. Held through counting pointers; main thread only.
class LevelTransition : public GameTransition
{
public:
    static constexpr int kPaddleSteps = 70;
    static constexpr int kScrollSteps = 55;
    static constexpr int kScrollStartUpdate = 5;

    // Takes the game's current level as the old one; newLevel gets its
    // power-ups applied to its paddle.
    LevelTransition(GameLogic* game, LevelInstance* newLevel);
    ~LevelTransition() override;

    // The levels move by distance screen heights (the mission: 1.0).
    void SetVertical(float distance);
    // The levels move by distance screen widths (relax mode: -1.0, the new
    // level from the right).
    void SetHorizontal(float distance);
    // Updates to wait before anything moves (the mission: 30).
    void SetDelay(int updates) { mStartDelay = updates; }
    // The old level stands still while it slides out (only its paddle's
    // flight goes on): it belongs to a game that has ended, which a shot
    // still in play there must not reach (a network duel's new duel).
    void HoldOldLevel() { mOldLevelHeld = true; }
    bool IsOldLevelHeld() const { return mOldLevelHeld; }

    // One update; true while the transition runs.
    virtual bool Step();
    // GameTransition: one update, true once finished (the negation of Step).
    bool Update() final { return !Step(); }
    void Draw(Graphics* g) override;
    LevelInstance* GetNewLevel() const override { return mNewLevel.Get(); }

    LevelInstance* GetOldLevel() const { return mOldLevel.Get(); }
    ParticleSystem* GetKeptParticles() const { return mKeptParticles.Get(); }
    int GetPaddleStep() const { return mPaddleStep; }
    int GetScrollStep() const { return mScrollStep; }
    int GetUpdateCount() const { return mUpdateCount; }
    float GetStartScroll() const { return mStartScroll; }
    bool IsVertical() const { return mVertical; }
    float GetDistance() const { return mDistance; }
    void SetDrawFlyingPaddle(bool on) { mDrawFlyingPaddle = on; }

protected:
    void StepParticles();
    void StepLevels();
    void StepPaddleFlight();
    void StepScroll();
    void StartFlight();
    void DrawLevels(Graphics* g);
    void DrawFlyingPaddle(Graphics* g);

    GameLogic* mGame; // not counted: the game owns us
    RefPtr<LevelInstance> mOldLevel;
    RefPtr<LevelInstance> mNewLevel;
    RefPtr<ParticleSystem> mKeptParticles; // the board's old particles, once taken over
    bool mDrawFlyingPaddle = true;
    bool mOldLevelHeld = false;
    int mPaddleStep = 0;
    int mPaddleSteps = kPaddleSteps;
    float mDistance = 1.0f;
    bool mVertical = true;
    int mScrollStep = 0;
    int mScrollSteps = kScrollSteps;
    float mStartScroll = 0.0f; // the background's shared scroll at construction
    int mStartDelay = 0;
    int mUpdateCount = 0; // updates after the delay
};

}
