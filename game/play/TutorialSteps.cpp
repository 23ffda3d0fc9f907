// The tutorial's step machine: entering a step, each step's set-up, the
// completion checks, advancing, hints and dialogs, and leaving the lesson.
#include "play/TutorialLogic.h"
#include "MyApp.h"
#include "common/GameHelpers.h"
#include "common/LocStrings.h"
#include "graphics/Image.h"
#include "levels/LevelInstance.h"
#include "objects/Paddle.h"
#include "play/BubbleText.h"
#include "play/PlayerProfileLink.h"
#include "play/TutorialDialog.h"
#include "widgets/Dialog.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{

// Turns degrees into radians: 90 * kDegrees is about 1.5708.
constexpr float kDegrees = 3.14159265f / 180.0f;
// The radian values the aiming steps store (28 and -5 degrees).
constexpr float kStep8Marker = 0.48869222f;
constexpr float kStep10Marker = -0.08726647f;
// Checks a snapping marker waits before it counts as reached by the mouse.
constexpr int kSnapChecks = 10;

// The orbs of the moving-paddle drill, one per visit 1..5.
constexpr float kDrillOrbs[5][2] = {{600, 400}, {700, 300}, {500, 400}, {700, 500}, {720, 220}};
// The launch drill: three launch points (x, y, degrees), then the five
// directions of its orb around the paddle at (400, 400).
constexpr float kLaunches[3][3] = {{600, 40, 180}, {150, 80, 0}, {750, 350, 170}};
// Each angle places an orb 350 units from (400, 400): 90 gives (400, 50), and 160 gives (71, 280)
// after truncation.
constexpr float kLaunchOrbAngles[5] = {160, 135, 90, 20, -10};

}

// Puts every per-step field back to its default when a step is entered. In assist mode the step
// starts with aiming blocked and snapping on, until a marker allows aiming. The paddle's marker is
// hidden at the paddle's own rotation.
void TutorialLogic::ResetStepState()
{
    mAllowShot = false;
    mAllowAim = !mAssist;
    mAimLockCount = 0;
    mIconKind = 0;
    mIconX = 0;
    mIconY = 0;
    mArcFrom = 0;
    mArcTo = 180;
    mUpdatesPerFrame = -1;
    mCustomLaunch = false;
    mNextIncrement = 1;
    mFinishOnDialog = false;
    mSnap = mAssist;
    mWaitPaddle = false;
    mWaitFastForward = false;
    mWaitOptionsDialog = false;
    mWaitNoDialog = false;
    mDelay = 0;
    mWaitOrbPopped = false;
    mPausingDialogAllowed = true;
    mShotEndStep = 0;
    mSnapCheckCount = 0;
    if (LevelInstance* level = GetLevel())
        if (Paddle* paddle = level->GetPaddle())
            paddle->SetAngleMarker(false, paddle->GetRotation(), false);
}

// Step 28 ends the lesson, and other steps out of range are ignored. Entering a step drops any
// pending step, so a delayed AdvanceStep cannot fire later. A repeat (the properties were
// reloaded) keeps the bubble and the visit count, and runs with once false, so one-time set-up
// such as dialogs and placed objects is not done twice.
void TutorialLogic::GoToStep(int step, bool repeat)
{
    if (step == kLessonOverStep)
    {
        ExitTutorial();
        return;
    }
    if (step < 0 || step >= kStepCount)
        return;
    mCurrentStep = step;
    mPendingStep = 0;
    mPendingCount = 0;
    ResetStepState();
    if (mBubble && !repeat)
        HideBubble();
    if (step == 0)
        return;
    if (!mBubble)
    {
        mBubble = new BubbleText();
        mHintId = -1;
        mHintText = LarkString();
    }
    // n is the visit number the step sees: the third entry into step 8 gives n = 3 and hint 1065.
    int n = mVisits[step];
    if (!repeat)
        n = ++mVisits[step];
    RunStep(step, n, !repeat);
    // A step that showed no hint keeps no bubble.
    if (mBubble && mBubble->GetImage() == nullptr)
    {
        mBubble = nullptr;
        mHintId = -1;
    }
}

// The bubble keeps drawing while it fades; TickBubbles erases it once it is gone. The caller must
// hold a bubble.
void TutorialLogic::HideBubble()
{
    mBubble->StartHide();
    mFadingBubbles.push_back(mBubble);
    mBubble = nullptr;
    mHintId = -1;
    mHintText = LarkString();
}

void TutorialLogic::RunStep(int step, int n, bool once)
{
    if (step <= 14)
        RunLessonZeroStep(step, n, once);
    else
        RunLaterLessonStep(step, n, once);
}

void TutorialLogic::MarkerStep(int hintId, float degrees, int arcFrom, int arcTo)
{
    ShowHint(hintId);
    SetMarker(degrees, true);
    mArcFrom = arcFrom;
    mArcTo = arcTo;
}

// Lesson 0 is steps 2..14. A step that sets mShotEndStep to itself is replayed by OnShotEnd when a
// shot ends without a pop. Each replay raises n.
void TutorialLogic::RunLessonZeroStep(int step, int n, bool once)
{
    switch (step)
    {
    case 2:
        // Set before the reset so this step already gets assist's snapping and blocked aim.
        // mAssist outlives the step and is only cleared by ResetState.
        mAssist = true;
        ResetStepState();
        if (once)
        {
            ShowTutorialDialog(1057);
            PlacePaddle(400, 300);
            AddOrb(100, 230, false);
        }
        break;
    case 3:
        // The marker is at 70 degrees, and the arc icon swings from 0 to 70.
        MarkerStep(1058, 70, 0, 70);
        break;
    case 4:
        MarkerStep(1059, -45, 70, -45);
        break;
    case 5:
        if (once)
            StartShot();
        MarkerStep(1060, 60, -45, 60);
        break;
    // Step 9 shows hint 1067 and waits 5 updates after a pop. Step 6 shows 1061 on its first
    // visit, then 1062, and waits 100. Outside assist the marker only guides the aim. A missed
    // shot replays step 6, and from step 9 goes back to step 8.
    case 6:
    case 9:
        ShowHint(step == 9 ? 1067 : (n == 1 ? 1061 : 1062));
        mAllowShot = true;
        mWaitOrbPopped = true;
        mDelay = step == 9 ? 5 : 100;
        mShotEndStep = step == 9 ? 8 : 0;
        if (!mSnap)
        {
            if (Paddle* paddle = GetLevel()->GetPaddle())
                paddle->SetAngleMarker(true, mMarkerAngle, false);
            mAllowAim = true;
            if (step == 6)
                mShotEndStep = 6;
        }
        break;
    case 7:
        ShowHint(1063);
        ClearBalls();
        RemoveOrbs();
        AddOrb(600, 100, true);
        StartShot();
        mAllowShot = true;
        mAllowAim = true;
        mWaitOrbPopped = true;
        mDelay = 100;
        break;
    case 8:
        // After four visits that ended in a miss (n of 5 or more), the step switches to assist:
        // snapping and a locked aim until the marker is set. The hints go 1064 on visit 1, 1065 on
        // visits 2..4, and 1066 after that.
        if (n >= 5)
        {
            mAssist = true;
            ResetStepState();
        }
        ShowHint(n == 1 ? 1064 : (n <= 4 ? 1065 : 1066));
        ClearBalls();
        RemoveOrbs();
        AddOrb(600, 100, true);
        AddOrb(100, 100, true);
        SetMarkerRadians(kStep8Marker);
        mArcFrom = -45;
        mArcTo = 28;
        StartShot();
        mShotEndStep = 8;
        break;
    // With snapping, the balls freeze and step 11 releases them once the paddle reaches the
    // marker. Without it, a pop jumps by 2, from step 10 to step 12.
    case 10:
        SetMarkerRadians(kStep10Marker);
        mArcFrom = 45;
        mArcTo = -15;
        if (mSnap)
        {
            SetBallsHeld(true);
            ShowHint(1068);
        }
        else
        {
            mWaitPaddle = false;
            mWaitOrbPopped = true;
            mDelay = 100;
            mNextIncrement = 2;
        }
        mShotEndStep = 8;
        break;
    case 11:
        SetBallsHeld(false);
        mWaitOrbPopped = true;
        mDelay = 120;
        mShotEndStep = 8;
        break;
    // The options dialog may not pause the game here. CheckStepDone advances when it is on top.
    case 12:
        ShowHint(1069);
        mPausingDialogAllowed = false;
        mWaitOptionsDialog = true;
        gTutorialOptionsLock = true;
        mAllowAim = true;
        mDelay = 20;
        break;
    case 13:
        ShowHint(1070);
        mPausingDialogAllowed = false;
        mWaitNoDialog = true;
        mDelay = 10;
        break;
    // The dialog's button ends the tutorial through DialogButtonDepress.
    case 14:
        mFinishOnDialog = true;
        if (once)
            ShowTutorialDialog(1075);
        break;
    default:
        break;
    }
}

void TutorialLogic::RunLaterLessonStep(int step, int n, bool once)
{
    switch (step)
    {
    // No wait flag is set, so the delay applies when the dialog's button calls AdvanceStep: step
    // 16 comes 230 updates later. The five blocks stack at y 570, 558, 546, 534 and 522.
    case 15:
        mDelay = 230;
        if (once)
        {
            ShowTutorialDialog(1071);
            for (int i = 0; i < 5; ++i)
                AddBlock(500, static_cast<float>(570 - 12 * i), 200, 2, 0.0f);
            PlacePaddle(120, 500);
            AddOrb(120, 80, false);
            AddBall(500, 60, 0, 0);
        }
        // Releasing also puts the level into the shot-in-play state.
        SetBallsHeld(false);
        break;
    case 16:
        ShowHint(1072);
        SetBallsHeld(true);
        mWaitFastForward = true;
        break;
    // The balls fall at 6 updates per frame, and the end of the shot leads to step 18.
    case 17:
        ShowHint(1073);
        if (once && mBubble)
            mBubble->SetDelay(50);
        SetBallsHeld(false);
        mShotEndStep = 18;
        mUpdatesPerFrame = 6;
        break;
    // Step 19 follows 50 updates later.
    case 18:
        mPendingStep = 19;
        mPendingCount = 50;
        break;
    case 19:
    case 23:
    case 27:
        mFinishOnDialog = true;
        if (once)
            ShowTutorialDialog(step == 19 ? 1074 : (step == 23 ? 1079 : 1085));
        break;
    case 20:
        if (once)
        {
            PlacePaddle(140, 400);
            AddBlock(390, 400, 300, 8, 1.5707964f);
            ShowTutorialDialog(1076);
        }
        break;
    case 21:
        RunOrbDrillStep(n, once);
        break;
    // Clears the balls and returns to the previous step one update later. Each pop in step 21
    // passes through step 22, so step 21 runs again with the next visit's orb.
    case 22:
    case 26:
        ClearBalls();
        mPendingStep = step - 1;
        mPendingCount = 1;
        break;
    case 24:
        if (once)
        {
            PlacePaddle(400, 400);
            ShowTutorialDialog(1080);
        }
        break;
    case 25:
        RunLaunchDrillStep(n);
        break;
    default:
        break;
    }
}

// Visits 1..5 each show one drill orb. Hint 1078 gets the orbs still to go, as in visit 2, which
// shows "4". The sixth visit ends the drill at step 23.
void TutorialLogic::RunOrbDrillStep(int n, bool once)
{
    if (n >= 6)
    {
        GoToStep(23, false);
        return;
    }
    if (n == 1)
        ShowHint(1077);
    else
        ShowHint(1078, LarkString(std::to_string(6 - n)));
    RemoveOrbs();
    AddOrb(kDrillOrbs[n - 1][0], kDrillOrbs[n - 1][1], true);
    mWaitOrbPopped = true;
    mAllowShot = true;
    mDelay = 50;
    if (once)
    {
        if (Paddle* paddle = GetLevel()->GetPaddle())
            paddle->SetRotation(0.0f);
        StartShot();
    }
}

// n picks the launch point, group = (n - 1) / 5, and the orb's direction, k = (n - 1) % 5. For n =
// 7 the ball starts at (150, 80) heading 0 degrees, and the orb sits at 135 degrees, at (152,
// 152). n = 16 ends the drill. mCustomLaunch makes PrepareNextShot launch this ball held, and the
// action key releases it.
void TutorialLogic::RunLaunchDrillStep(int n)
{
    RemoveOrbs();
    const int group = (n - 1) / 5;
    if (group >= 3)
    {
        GoToStep(27, false);
        return;
    }
    const int k = (n - 1) % 5;
    mCustomLaunch = true;
    mLaunchX = kLaunches[group][0];
    mLaunchY = kLaunches[group][1];
    mLaunchAngle = kLaunches[group][2];
    if (n == 1)
        ShowHint(1081);
    else if (n == 6)
        ShowHint(1083);
    else if (n == 11)
        ShowHint(1084);
    else if (k > 0)
        ShowHint(1082);
    const float a = kLaunchOrbAngles[k] * kDegrees;
    AddOrb(static_cast<float>(static_cast<int>(400.0f + 350.0f * std::cos(a))),
           static_cast<float>(static_cast<int>(400.0f - 350.0f * std::sin(a))), true);
    mWaitOrbPopped = true;
    mAllowShot = true;
    mDelay = 50;
    StartShot();
}

// Called once per update. The checks run in this order, and at most one of them advances per call.
void TutorialLogic::CheckStepDone()
{
    LarkAppBase* app = GetAppBase();
    const bool noDialog = app == nullptr || app->mDialogList.empty();
    if (mWaitNoDialog && noDialog)
    {
        mWaitNoDialog = false;
        AdvanceStep();
        return;
    }
    Dialog* top = app != nullptr && !app->mDialogList.empty() ? app->mDialogList.back() : nullptr;
    if (mWaitOptionsDialog && top != nullptr && top->mId == kOptionsDialog)
    {
        // Moves the options dialog to x = 20.
        top->Move(20, top->mY);
        mWaitOptionsDialog = false;
        AdvanceStep();
        return;
    }
    if (mWaitFastForward && GetBoardUpdatesPerFrame() > 1)
    {
        mWaitFastForward = false;
        AdvanceStep();
        return;
    }
    LevelInstance* level = GetLevel();
    Paddle* paddle = level != nullptr ? level->GetPaddle() : nullptr;
    if (mWaitPaddle && paddle != nullptr && paddle->IsAtTargetAngle())
    {
        // With snapping and no game pad, the paddle must stay at the marker for ten checks; the
        // eleventh advances.
        if (mSnap && !IsGamePadScheme(GetControlScheme()) && ++mSnapCheckCount <= kSnapChecks)
            return;
        mWaitPaddle = false;
        AdvanceStep();
        return;
    }
    if (mWaitOrbPopped && level != nullptr && level->GetPopCount() > 0)
    {
        mWaitOrbPopped = false;
        // Zeroing the count makes the next step wait for a new pop.
        level->SetPopCount(0);
        AdvanceStep();
    }
}

// The next step is the current one plus mNextIncrement. A nonzero mDelay hides the bubble and
// leaves the jump to TickPending: a pop in step 7 reaches step 8 after 100 updates. A pending step
// also makes OnShotEnd yield.
void TutorialLogic::AdvanceStep()
{
    const int target = mCurrentStep + mNextIncrement;
    if (mDelay < 1)
    {
        GoToStep(target, false);
        return;
    }
    if (mBubble)
        HideBubble();
    mPendingStep = target;
    mPendingCount = mDelay;
}

void TutorialLogic::ExitTutorial()
{
    // A lesson ends once, however many ways lead out of it.
    if (mExited)
        return;
    mExited = true;
    // Leaving to the main menu sets no lesson flag and starts no adventure.
    if (mQuitToMenu)
    {
        if (GameLogic::sHooks.mQuitToMainMenu)
            GameLogic::sHooks.mQuitToMainMenu();
        return;
    }
    // The flag of the lesson taught: a lesson number out of range ran the
    // first lesson, and must not set some other flag of the profile.
    // Saved at once: a lesson learnt is not taught again after a crash.
    if (PlayerProfileLink* profile = GetActiveProfile())
    {
        profile->SetFlag(GetTaughtLesson(), true);
        profile->SaveIfChanged();
    }
    if (TutorialLogic::sHooks.mStartAdventure)
        TutorialLogic::sHooks.mStartAdventure();
    else if (mApp != nullptr)
        mApp->StartAdventure();
}

// Layout comes from the string entry's attributes. The bubble is laid out first, because the
// anchors need its size. Anchor 0 centres the bubble on x or y, 1 puts its right or bottom edge
// there, and -1 leaves x or y as the left or top edge.
void TutorialLogic::ShowHint(int textId, const LarkString& arg)
{
    if (!mBubble)
        mBubble = new BubbleText();
    int x = GetLocalizedInt(textId, "x", 0);
    int y = GetLocalizedInt(textId, "y", 0);
    const int width = GetLocalizedInt(textId, "width", 0);
    const int xAnchor = GetLocalizedInt(textId, "xanchor", -1);
    const int yAnchor = GetLocalizedInt(textId, "yanchor", -1);
    const int icon = GetLocalizedInt(textId, "icon", 0);
    if (icon > 0)
    {
        mIconKind = icon;
        mIconX = GetLocalizedInt(textId, "iconx", 0);
        mIconY = GetLocalizedInt(textId, "icony", 0);
    }
    // An icon placed from the bubble's right edge takes that part of the
    // bubble: the words wrap before it instead of running under it.
    mBubble->mTextRight = BubbleText::kTextInset;
    if (icon > 0 && mIconX < 0)
    {
        Image* image = IconImage();
        const int iconWidth = image != nullptr ? image->GetCellWidth() : 0;
        // An icon placed 40 from the right edge, with a cell 32 wide, reserves 78.
        mBubble->mTextRight = std::max(BubbleText::kTextInset, -mIconX + iconWidth + 6);
    }
    mBubble->ReadArrows(textId);
    mBubble->mJustify = GetLocalizedInt(textId, "justify", 0);
    mHintId = textId;
    mHintText = arg.IsEmpty() ? GetLocString(textId) : GetLocStringFormatted(textId, arg);
    mBubble->Layout(mHintText, x, y, width, 0);
    GrowBubbleForIcon();
    if (xAnchor == 0)
        x -= mBubble->mWidth / 2;
    else if (xAnchor == 1)
        x -= mBubble->mWidth;
    if (yAnchor == 0)
        y -= mBubble->mHeight / 2;
    else if (yAnchor == 1)
        y -= mBubble->mHeight;
    mBubble->MoveTo(x, y);
}

void TutorialLogic::ShowTutorialDialog(int textId)
{
    TutorialDialog* dialog = new TutorialDialog(textId, 0, -1);
    // The dialog's buttons come back through DialogButtonDepress, which advances or ends the
    // lesson.
    dialog->mDialogListener = this;
    dialog->Show();
    // Without an application nobody took it.
    if (GetAppBase() == nullptr || GetAppBase()->GetDialog(dialog->mId) != dialog)
        delete dialog;
}

}
