#pragma once
#include "play/LevelTransition.h"

namespace Lark
{

class MissionState;

// The start of a mission: the levels of all its rounds stand stacked on top
// of each other and the view slides down from the topmost round to the
// first one, the background scrolling in step, while the paddle flies in
// from the top centre and shrinks onto its place. After a hold (10 updates
// in a challenge, 20 otherwise) the slide accelerates to at most 1/40 of a
// screen per update and eases into the first round at no less than 1/600;
// at its end every paddle shows and, in an adventure mission, the two
// title lines appear. Positions in screens (768 design pixels) above the
// first round. Main thread only.
class BeginMissionTransition : public LevelTransition
{
public:
    static constexpr float kMinSpeed = -0.0016666667f;
    static constexpr float kMaxSpeed = -0.025f;
    static constexpr float kBrake = 0.0005f;
    static constexpr float kAccel = 0.00033333333f;
    static constexpr int kChallengeHold = 10;
    static constexpr int kHold = 20;
    static constexpr int kMaxTitleLift = 30;

    // game is the mission mode (a GameLogic that is a MissionState) with
    // every round's level built and round 0 its current level.
    explicit BeginMissionTransition(GameLogic* game);
    ~BeginMissionTransition() override;

    // The start position for a mission of that many rounds.
    static float StartPosition(int rounds);
    // One slide step; true while the view still moves.
    static bool SlideStep(float& position, float& speed);

    bool Step() override;
    void Draw(Graphics* g) override;

    int GetHold() const { return mHold; }
    int GetSlideSteps() const { return mSlideSteps; }
    int GetTotal() const { return mTotal; }
    float GetPosition() const { return mPosition; }
    float GetSpeed() const { return mSpeed; }
    bool AreTitlesShown() const { return mTitlesShown; }

    // The two title lines (for the mission of the active profile); public
    // so that tests can run them on their own. Only once, only in mode 1.
    void ShowTitles();

private:
    void Finish();
    bool UsesMouseScheme() const;

    MissionState* mMission; // mGame's mission view; not owned
    bool mTitlesShown = false;
    bool mFollowMouse = true;
    int mHold = kHold;
    float mSpeed = 0.0f;
    float mPosition = 0.0f;
    float mStartPosition = 0.0f;
    int mSlideSteps = 0;
    int mTotal = 0;
    int mOwnUpdates = 0;
};

}
