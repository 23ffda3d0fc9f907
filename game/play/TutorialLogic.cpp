// The tutorial's life: construction, reset, the input filter, the keys, the
// per-update step and drawing. The steps are in TutorialSteps.cpp, the field
// operations in TutorialField.cpp.
#include "play/TutorialLogic.h"
#include "MyApp.h"
#include "common/ResourceIds.h"
#include "graphics/Graphics.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/MissionInfo.h"
#include "objects/MyBall.h"
#include "play/Board.h"
#include "play/BubbleText.h"
#include "play/InterfaceMgr.h"
#include "play/PlayerProfileLink.h"
#include "play/ReplayEvent.h"
#include "scenery/BackgroundMgr.h"
#include "progress/BulwarkProfile.h"
#include "widgets/Dialog.h"

#include <cmath>

namespace Lark
{

bool gTutorialOptionsLock = false;
TutorialLogic::Hooks TutorialLogic::sHooks;

namespace
{

constexpr int kKeyShift = 16;
constexpr int kCtrlS = 19;
// Never reached: the tutorial gives no bonus balls.
constexpr int kNoBonusBall = 10000000;
constexpr int kTargetsLevels = 3;
constexpr int kTargetsPar = 4;
constexpr int kTargetsBalls = 25;
// The first step of each lesson; any other lesson starts at the first.
constexpr int kLessonFirstStep[4] = {2, 15, 20, 24};
// Hint icons: 2 the space bar, 3 the swinging paddle, others the mouse;
// they show once the bubble has grown (updates).
constexpr int kIconSpacebar = 2;
constexpr int kIconArc = 3;
constexpr int kIconDelay = 15;
constexpr int kArcPeriod = 200;
// The least gap between a bubble's icon and the bubble's edge (its frame).
constexpr int kIconMargin = 8;
// Steps per frame of a fast-forward while the script holds the balls (the
// level's rate outside play).
constexpr int kFrozenBallsRate = 10;

}

TutorialLogic::TutorialLogic(Board* board, int lesson, bool quitToMenu)
    : GameLogic(board), mLesson(lesson), mQuitToMenu(quitToMenu)
{
    mMode = kModeTutorial;
    // The display reads the mode and the mission state when it is made.
    SetDisplay(new InterfaceMgr(this));
}

TutorialLogic::~TutorialLogic()
{
    // A hint dialog still open must not call back into a tutorial that is
    // gone.
    if (LarkAppBase* app = GetAppBase())
        for (Dialog* dialog : app->mDialogList)
            if (dialog->mDialogListener == static_cast<DialogListener*>(this))
                dialog->mDialogListener = nullptr;
    mBubble = nullptr;
    mFadingBubbles.clear();
    mTargetsMission = nullptr;
}

InterfaceMgr* TutorialLogic::GetInterface() const
{
    return static_cast<InterfaceMgr*>(GetDisplay());
}

void TutorialLogic::ResetState(bool full)
{
    GameLogic::ResetState(full);
    if (full)
        mBackground->UseRelaxBackground();
    mMarkerAngle = 0.0f;
    mShowInterface = false;
    gOffscreenMarkerLine = 0;
    mPendingStep = 0;
    mPendingCount = 0;
    mCurrentStep = 0;
    mBubble = nullptr;
    mFadingBubbles.clear();
    mAssist = false;
    for (int& visits : mVisits)
        visits = 0;
    mExited = false;
    mHintId = -1;
    mHintText = LarkString();
    ResetStepState();
    BuildTargetsMission();
    if (InterfaceMgr* display = GetInterface())
        display->UpdateTargets();
}

void TutorialLogic::BuildTargetsMission()
{
    mTargetsMission = new MissionInfo();
    for (int i = 0; i < kTargetsLevels; ++i)
    {
        RefPtr<LevelInfo> level(new LevelInfo());
        level->SetPar(kTargetsPar);
        mTargetsMission->AddLevel(level.Get());
    }
    mTargetsMission->ComputeParSum();
    mTargetsMission->ComputeTargets();
    mTargetsMission->SetTarget(MissionInfo::kBallsTarget, kTargetsBalls);
}

void TutorialLogic::BeginPlay()
{
    ResetState(true);
    RefPtr<LevelInstance> level(new LevelInstance(this));
    level->SetBonusTarget(kNoBonusBall);
    level->SetFirstShotResults(false);
    SetLevel(level.Get());
    GoToStep(kLessonFirstStep[GetTaughtLesson()], false);
}

bool TutorialLogic::OnShotStart()
{
    mStarted = true;
    return true;
}

int TutorialLogic::GetShotsUsed() const
{
    return GetLevel() != nullptr ? GetLevel()->GetShotsTaken() : 0;
}

int TutorialLogic::GetMissionScore() const
{
    return GetLevel() != nullptr ? GetLevel()->GetScore() : 0;
}

bool TutorialLogic::IsDebugSkipKey(int ch) const
{
    return ch == 'n' || ch == kCtrlS || (ch >= '1' && ch <= '4');
}

bool TutorialLogic::KeyChar(int ch)
{
    if (!IsDebugSkipKey(ch))
        return GameLogic::KeyChar(ch);
    if (ch >= '1' && ch <= '4')
    {
        mLesson = ch - '1';
        BeginPlay();
    }
    else if (ch == 'n')
    {
        if (mCurrentStep == 8)
        {
            ClearBalls();
            RemoveOrbs();
            mNextIncrement = 4;
        }
        mDelay = 0;
        AdvanceStep();
    }
    else
    {
        if (IsKeyDown(kKeyShift) && mApp != nullptr)
            if (BulwarkProfile* profile = mApp->GetCurrentProfile())
                profile->SetAllHintFlags();
        ExitTutorial();
    }
    // A game action: the board deletes the dialog it set aside for the key.
    gDiscardKeptDialog = true;
    return true;
}

void TutorialLogic::DialogButtonDepress(int dialogId, int buttonId)
{
    // The quit question keeps its meaning: it must not step the lesson on.
    if (dialogId == kQuitConfirmDialog)
    {
        GameLogic::DialogButtonDepress(dialogId, buttonId);
        return;
    }
    if (LarkAppBase* app = GetAppBase())
        app->KillDialog(dialogId);
    if (mCurrentStep == 0)
        return;
    if (mFinishOnDialog)
        ExitTutorial();
    else
        AdvanceStep();
}

void TutorialLogic::DrawInterface(Graphics* g)
{
    if (mShowInterface)
        GameLogic::DrawInterface(g);
}

void TutorialLogic::DrawOverlay(Graphics* g)
{
    mFastForwardTextY = mShowInterface ? 38 : 2;
    GameLogic::DrawOverlay(g);
    if (mBubble)
    {
        mBubble->Draw(g);
        DrawBubbleIcon(g);
    }
    for (RefPtr<BubbleText>& bubble : mFadingBubbles)
        bubble->Draw(g);
}

int TutorialLogic::GetTaughtLesson() const
{
    return mLesson >= 0 && mLesson < 4 ? mLesson : 0;
}

int TutorialLogic::GetUpdatesPerFrame()
{
    // The first lesson is taught at the game's own pace.
    if (GetTaughtLesson() == 0)
        return 1;
    if (mUpdatesPerFrame > 0)
        return mUpdatesPerFrame;
    const int rate = GameLogic::GetUpdatesPerFrame();
    // Balls the script froze in the air wait like balls on the paddle: the
    // player may fast-forward past them (the fast-forward lesson asks it).
    return rate == 1 && AreBallsFrozen() ? kFrozenBallsRate : rate;
}

bool TutorialLogic::AreBallsFrozen() const
{
    LevelInstance* level = GetLevel();
    if (level == nullptr || level->GetBalls().empty() || HasTransition())
        return false;
    for (const RefPtr<PhysObj>& ball : level->GetBalls())
        if (!static_cast<MyBall*>(ball.Get())->IsHeld())
            return false;
    return true;
}

bool TutorialLogic::PrepareNextShot()
{
    if (!mCustomLaunch)
        return GameLogic::PrepareNextShot();
    LaunchCustomBall();
    return false;
}

bool TutorialLogic::IsPausingDialog(int dialogId)
{
    return !(dialogId == kOptionsDialog && !mPausingDialogAllowed);
}

void TutorialLogic::ApplyReplayEvent(const ReplayEvent& event)
{
    switch (event.mType)
    {
    case ReplayEvent::kRotatePaddle:
    case ReplayEvent::kTargetAngle:
        if (!mAllowAim)
            return;
        break;
    case ReplayEvent::kActionPress:
        if (!mAllowShot)
            return;
        if (mCustomLaunch)
        {
            SetBallsHeld(false);
            return;
        }
        break;
    default:
        break;
    }
    event.Apply(this);
}

bool TutorialLogic::OnShotEnd()
{
    if (mShotEndStep != 0 && mPendingStep == 0)
        GoToStep(mShotEndStep, false);
    return true;
}

void TutorialLogic::Update()
{
    GameLogic::Update();
    if (!UpdateLesson())
        return;
    if (mBoard != nullptr && mBoard->GetStepIndex() != 0)
        return;
    CheckStepDone();
    TickPending();
    TickBubbles();
    if (mAimLockCount > 0 && --mAimLockCount == 0)
        mAllowAim = true;
}

bool TutorialLogic::UpdateLesson()
{
    if (mCurrentStep == 0)
        return false;
    if (gPropertiesReloaded)
        GoToStep(mCurrentStep, true);
    if (InterfaceMgr* display = GetInterface())
        display->Update();
    return true;
}

void TutorialLogic::UpdatePaused()
{
    GameLogic::UpdatePaused();
    UpdateLesson();
}

void TutorialLogic::TickPending()
{
    if (mPendingCount <= 0)
        return;
    if (--mPendingCount == 0 && mPendingStep != 0)
        GoToStep(mPendingStep, false);
}

void TutorialLogic::TickBubbles()
{
    if (mBubble)
        mBubble->Tick();
    for (size_t i = 0; i < mFadingBubbles.size();)
    {
        mFadingBubbles[i]->Tick();
        if (mFadingBubbles[i]->IsGone())
            mFadingBubbles.erase(mFadingBubbles.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

Image* TutorialLogic::IconImage() const
{
    if (mIconKind <= 0)
        return nullptr;
    return mIconKind == kIconSpacebar ? IMAGE_SPACEBAR
           : mIconKind == kIconArc    ? IMAGE_PADDLEDEMO
                                      : IMAGE_MOUSE;
}

Point TutorialLogic::ArcIconPlace() const
{
    const int x = mIconX >= 0 ? mBubble->mX + mIconX : mBubble->mX + mBubble->mWidth + mIconX;
    const int y = mIconY >= 0 ? mBubble->mY + mIconY : mBubble->mY + mBubble->mHeight + mIconY;
    return Point(x, y);
}

Rect TutorialLogic::GetBubbleIconRect() const
{
    Image* image = IconImage();
    if (!mBubble || image == nullptr)
        return Rect();
    const int w = image->GetCellWidth();
    const int h = image->GetCellHeight();
    if (mIconKind != kIconArc)
        return mBubble->IconRect(mIconX, mIconY, w, h);
    // Turning about its middle, the picture's corners sweep a circle.
    const Point at = ArcIconPlace();
    const int r = static_cast<int>(std::ceil(std::hypot(w, h) / 2.0));
    return Rect(at.mX + w / 2 - r, at.mY + h / 2 - r, 2 * r, 2 * r);
}

void TutorialLogic::GrowBubbleForIcon()
{
    const Rect icon = GetBubbleIconRect();
    if (icon.mHeight <= 0)
        return;
    // The icon keeps its place from the edge it is placed from; the gap on
    // the other side must be the frame's margin at least.
    const int gapAbove = icon.mY - mBubble->mY;
    const int gapBelow = mBubble->mY + mBubble->mHeight - (icon.mY + icon.mHeight);
    const int grow = kIconMargin - (mIconY >= 0 ? gapBelow : gapAbove);
    if (grow > 0)
    {
        const LarkString text = mBubble->mText;
        mBubble->Layout(text, mBubble->mX, mBubble->mY, mBubble->mWidth, mBubble->mHeight + grow);
    }
}

void TutorialLogic::DrawBubbleIcon(Graphics* g)
{
    if (mIconKind <= 0 || mBubble->mHideAt > 0 || mBubble->mAge < kIconDelay)
        return;
    LarkAppBase* app = GetAppBase();
    const int t = app != nullptr ? static_cast<int>(app->mUpdateCount) : 0;
    Image* image = IconImage();
    if (image == nullptr)
        return;
    if (mIconKind == kIconArc)
    {
        // The paddle swings from the arc's start to its end and back.
        const int a = (mBubble->mAge - kIconDelay) % kArcPeriod;
        const float f = a < kArcPeriod / 2 ? a / float(kArcPeriod / 2) : (kArcPeriod - a) / float(kArcPeriod / 2);
        const float degrees = mArcFrom + (mArcTo - mArcFrom) * f;
        const Point at = ArcIconPlace();
        g->DrawImageRotated(image, at.mX, at.mY, -degrees * 3.14159265f / 180.0f);
        return;
    }
    const int cell = mIconKind == kIconSpacebar ? (t / 30) % 2 : ((t / 30) % 4 == 0 ? 0 : 2);
    mBubble->DrawIcon(g, mIconX, mIconY, image, cell);
}

void StartTutorialGame(Board* board, int lesson, bool quitToMenu)
{
    if (board == nullptr)
        return;
    board->StartGame(new TutorialLogic(board, lesson, quitToMenu));
}

}
