#pragma once
#include "core/RefPtr.h"
#include "graphics/Point.h"
#include "graphics/Rect.h"
#include "play/GameLogic.h"
#include "play/MissionState.h"
#include "text/LarkString.h"

#include <functional>
#include <vector>

namespace Lark
{

class BubbleText;
class Image;
class InterfaceMgr;
class MissionInfo;

// Set by the tutorial's options step: the next options dialog to open
// disables its other buttons and clears the flag.
extern bool gTutorialOptionsLock;

// The tutorial (mode 4): four lessons that teach aiming, shooting, fast
// forward, blocks and moving the paddle under a falling ball. It builds its
// own small field by script (no level file), talks through speech bubbles
// and hint dialogs, lets through only the inputs the current step teaches,
// and walks a fixed machine of numbered steps (2..27; 28 ends the lesson).
// Lesson 0 runs steps 2..14, lesson 1 15..19, lesson 2 20..23, lesson 3
// 24..27. Positions are play-field units (800 x 600), angles degrees unless
// named otherwise. Never saved: a saved tutorial is refused by the factory.
// Main thread only.
class TutorialLogic : public GameLogic, public MissionState
{
public:
    static constexpr int kStepCount = 29;
    static constexpr int kLessonOverStep = 28;
    static constexpr int kOptionsDialog = 32;
    static constexpr int kQuitConfirmDialog = 5;
    // Updates a game-pad player waits before turning towards a marker.
    static constexpr int kGamePadAimLock = 70;

    // What the tutorial reaches of the shell when a lesson ends; empty
    // hooks fall back to the game application (the main menu, or the
    // adventure flow).
    struct Hooks
    {
        std::function<void()> mStartAdventure;
    };
    static Hooks sHooks;

    TutorialLogic(Board* board, int lesson, bool quitToMenu);
    ~TutorialLogic() override;

    // ---- GameLogic slots the tutorial replaces.
    bool CountsBallStatistics() const override { return false; }
    void ResetState(bool full) override;
    bool KeyChar(int ch) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;
    void DrawInterface(Graphics* g) override;
    void DrawOverlay(Graphics* g) override;
    int GetUpdatesPerFrame() override;
    PowerupBits GetActivePowerups() override { return 0; }
    bool PrepareNextShot() override;
    bool IsPausingDialog(int dialogId) override;
    // The input filter: only what the step teaches reaches the game.
    void ApplyReplayEvent(const ReplayEvent& event) override;
    bool OnShotEnd() override;
    void BeginPlay() override;
    // The tutorial never records its shots.
    bool OnShotStart() override;
    void Update() override;
    void UpdatePaused() override;

    // ---- MissionState: the display's targets come from a mission of the
    // tutorial's own (three levels of par 4, 25 balls).
    MissionInfo* GetMission() const override { return mTargetsMission.Get(); }
    int GetCurrentRound() const override { return 0; }
    int GetShotsUsed() const override;
    int GetMissionScore() const override;
    int GetRoundCount() const override { return 3; }
    LevelInstance* GetRoundLevel(int i) const override { return i == 0 ? GetLevel() : nullptr; }
    MissionInfo* GetTargetsMission() const { return mTargetsMission.Get(); }

    // ---- The step machine (TutorialSteps.cpp).
    void GoToStep(int step, bool repeat);
    void AdvanceStep();
    void ExitTutorial();
    // The current bubble shows string entry textId (formatted with arg
    // when given), laid out by the entry's attributes.
    void ShowHint(int textId, const LarkString& arg = LarkString());
    void ShowTutorialDialog(int textId);
    void CheckStepDone();

    // ---- The play field (TutorialField.cpp).
    void PlacePaddle(float x, float y);
    void AddOrb(float x, float y, bool fadeIn);
    void AddBall(float x, float y, float vx, float vy);
    void AddBlock(float x, float y, int radius, int material, float rotation);
    void ClearBalls();
    void RemoveOrbs();
    void SetBallsHeld(bool held);
    void SetMarker(float degrees, bool schemeCheck);
    void SetMarkerRadians(float radians);
    void LaunchCustomBall();
    void StartShot();

    // ---- State, for the display, the board and tests.
    int GetLesson() const { return mLesson; }
    // The lesson the steps teach: 0 for a lesson number out of range.
    int GetTaughtLesson() const;
    int GetCurrentStep() const { return mCurrentStep; }
    int GetVisits(int step) const { return step >= 0 && step < kStepCount ? mVisits[step] : 0; }
    int GetPendingStep() const { return mPendingStep; }
    int GetPendingCount() const { return mPendingCount; }
    bool IsAssist() const { return mAssist; }
    bool IsAimAllowed() const { return mAllowAim; }
    bool IsShotAllowed() const { return mAllowShot; }
    int GetAimLockCount() const { return mAimLockCount; }
    bool IsSnap() const { return mSnap; }
    int GetNextIncrement() const { return mNextIncrement; }
    int GetShotEndStep() const { return mShotEndStep; }
    bool IsCustomLaunch() const { return mCustomLaunch; }
    float GetLaunchX() const { return mLaunchX; }
    float GetLaunchY() const { return mLaunchY; }
    float GetLaunchAngle() const { return mLaunchAngle; }
    float GetMarkerAngle() const { return mMarkerAngle; }
    bool IsExited() const { return mExited; }
    // The hint the current bubble shows (-1: none) and its text.
    int GetHintId() const { return mHintId; }
    const LarkString& GetHintText() const { return mHintText; }
    BubbleText* GetBubble() const { return mBubble.Get(); }
    // Where the bubble's icon paints (design pixels): its cell, or the
    // square the turning paddle sweeps; empty without a bubble or an icon.
    Rect GetBubbleIconRect() const;
    size_t GetFadingBubbleCount() const { return mFadingBubbles.size(); }

private:
    void ResetStepState();
    void RunStep(int step, int n, bool once);
    void RunLessonZeroStep(int step, int n, bool once);
    void RunLaterLessonStep(int step, int n, bool once);
    void RunOrbDrillStep(int n, bool once);
    void RunLaunchDrillStep(int n);
    void HideBubble();
    void TickBubbles();
    // What runs while the lesson is on, playing or paused: the step again
    // after the properties were reloaded, and the display. False when no
    // lesson step is on.
    bool UpdateLesson();
    void TickPending();
    void DrawBubbleIcon(Graphics* g);
    // The picture of icon kind mIconKind (null for none or not loaded).
    Image* IconImage() const;
    // Where the turning paddle's picture is drawn (before it turns).
    Point ArcIconPlace() const;
    // A bubble lower than its icon needs (one line of text) grows to hold it.
    void GrowBubbleForIcon();
    void BuildTargetsMission();
    InterfaceMgr* GetInterface() const;
    // The markers' shared set-up: the marker with its scheme check, the
    // arc of the hint icon.
    void MarkerStep(int hintId, float degrees, int arcFrom, int arcTo);
    bool IsDebugSkipKey(int ch) const;
    // Every ball of the level is held where the script froze it.
    bool AreBallsFrozen() const;

    int mLesson = 0;
    bool mQuitToMenu = false;
    int mVisits[kStepCount] = {};
    int mCurrentStep = 0;
    int mPendingStep = 0;
    int mPendingCount = 0;
    int mShotEndStep = 0;
    bool mAssist = false;
    // Per-step state (ResetStepState).
    bool mAllowShot = false;
    bool mAllowAim = true;
    int mAimLockCount = 0;
    int mIconKind = 0;
    int mIconX = 0;
    int mIconY = 0;
    int mArcFrom = 0;
    int mArcTo = 180;
    int mUpdatesPerFrame = -1;
    bool mCustomLaunch = false;
    int mNextIncrement = 1;
    bool mFinishOnDialog = false;
    bool mSnap = false;
    bool mWaitPaddle = false;
    bool mWaitFastForward = false;
    bool mWaitOptionsDialog = false;
    bool mWaitNoDialog = false;
    int mDelay = 0;
    bool mWaitOrbPopped = false;
    bool mPausingDialogAllowed = true;
    int mSnapCheckCount = 0;

    float mMarkerAngle = 0.0f; // radians
    float mLaunchX = 0.0f;
    float mLaunchY = 0.0f;
    float mLaunchAngle = 0.0f; // degrees
    RefPtr<BubbleText> mBubble;
    std::vector<RefPtr<BubbleText>> mFadingBubbles;
    RefPtr<MissionInfo> mTargetsMission;
    bool mShowInterface = false;
    bool mExited = false;
    int mHintId = -1;
    LarkString mHintText;
};

// Makes the tutorial of lesson on the board, installs it and begins its
// play; quitToMenu: the lesson's end returns to the main menu instead of
// going on with the adventure.
void StartTutorialGame(Board* board, int lesson, bool quitToMenu);

}
