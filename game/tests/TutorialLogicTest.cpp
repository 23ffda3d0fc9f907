// The tutorial on a real board and level: its step machine driven by step
// entries, shot ends, keys and dialog closes, its input filter, its pace,
// and the refusal of a saved tutorial.
#include "GameLogicBench.h"
#include "StringTableScope.h"
#include "core/OakException.h"
#include "objects/MyBall.h"
#include "play/GameFactories.h"
#include "play/TutorialDialog.h"
#include "play/TutorialLogic.h"
#include "widgets/Dialog.h"
#include "widgets/SimpleDialog.h"
#include "widgets/DialogSkin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

constexpr int kCtrlS = 19;
constexpr int kKeyTab = 9;

// A player with a control scheme, whose flags the test reads.
class SchemePlayer : public FakePlayer
{
public:
    int GetControlScheme() const override { return mScheme; }
    // Each save notes whether the first lesson's flag was set by then.
    void SaveIfChanged() override { mSaves.push_back(TestFlag(0)); }
    int mScheme = 6;
    std::vector<bool> mSaves;
};

// A tutorial on a board with the control, its player and the shell's
// answers recorded.
struct TutorialBench
{
    StringTableScope mStrings{{{1078, {"Pop %s1 more.", ""}}}, 1090};
    SoundIdScope mSoundIds;
    LogicApp mApp;
    Board* mBoard = nullptr; // in the widget manager; owned here
    SchemePlayer mPlayer;
    PlayerLinkProvider mOldLink = gCurrentPlayerLink;
    int mAdventures = 0;
    int mQuits = 0;

    TutorialBench()
    {
        WidgetManager* manager = mApp.mWidgetManager;
        manager->mAppHasFocus = true;
        mApp.mActive = true;
        // The board's own buttons are plain; the tutorial's dialogs need
        // the default skin.
        mBoard = new Board(nullptr);
        InstallDefaultDialogSkin();
        mBoard->Resize(0, 0, 1024, 768);
        manager->AddWidget(mBoard);
        manager->SetFocus(mBoard);
        gPlayer = &mPlayer;
        gCurrentPlayerLink = [] { return static_cast<PlayerProfileLink*>(gPlayer); };
        TutorialLogic::sHooks.mStartAdventure = [this] { ++mAdventures; };
        GameLogic::sHooks.mQuitToMainMenu = [this] { ++mQuits; };
    }
    ~TutorialBench()
    {
        KillAllDialogs();
        mApp.mWidgetManager->RemoveWidget(mBoard);
        mBoard->SetLogic(nullptr);
        delete mBoard;
        ClearGlobalDialogSkin();
        gCurrentPlayerLink = mOldLink;
        gPlayer = nullptr;
        TutorialLogic::sHooks = TutorialLogic::Hooks();
        GameLogic::sHooks.mQuitToMainMenu = nullptr;
    }

    void KillAllDialogs()
    {
        while (!mApp.mDialogList.empty())
            if (!mApp.KillDialogObject(mApp.mDialogList.back()))
                break;
    }

    TutorialLogic* Start(int lesson, bool quitToMenu = false)
    {
        StartTutorialGame(mBoard, lesson, quitToMenu);
        return Logic();
    }
    TutorialLogic* Logic() const { return static_cast<TutorialLogic*>(mBoard->GetLogic()); }
    LevelInstance* Level() const { return Logic()->GetLevel(); }
    Paddle* GetPaddle() const { return Level()->GetPaddle(); }
    Dialog* Hint() { return mApp.GetDialog(TutorialDialog::kDialogId); }
    int HintText()
    {
        TutorialDialog* hint = dynamic_cast<TutorialDialog*>(Hint());
        return hint != nullptr ? hint->mTextId : -1;
    }
    // Presses the open hint's button, as a click does.
    void CloseHint()
    {
        Dialog* hint = Hint();
        ASSERT_NE(hint, nullptr);
        hint->ButtonDepress(Dialog::kFirstButtonId);
    }
    void Updates(int n)
    {
        for (int i = 0; i < n; ++i)
            Logic()->Update();
    }
    int CountOrbsAt(float x, float y)
    {
        int n = 0;
        for (const RefPtr<PhysObj>& obj : Level()->GetObjects())
            if (obj->GetClassType() == WaterBall::kClassType && obj->GetPosition().x == x &&
                obj->GetPosition().y == y)
                ++n;
        return n;
    }

    static SchemePlayer* gPlayer;
};

SchemePlayer* TutorialBench::gPlayer = nullptr;

}

TEST(TutorialLogic, EachLessonStartsAtItsFirstStepAndOthersAtTheFirstLesson)
{
    TutorialBench bench;
    const struct
    {
        int lesson;
        int step;
        int dialogText;
    } cases[] = {{0, 2, 1057}, {1, 15, 1071}, {2, 20, 1076}, {3, 24, 1080}, {5, 2, 1057}, {-1, 2, 1057}};
    for (const auto& c : cases)
    {
        bench.KillAllDialogs();
        TutorialLogic* logic = bench.Start(c.lesson);
        EXPECT_EQ(logic->GetCurrentStep(), c.step) << c.lesson;
        EXPECT_EQ(logic->GetVisits(c.step), 1) << c.lesson;
        EXPECT_EQ(bench.HintText(), c.dialogText) << c.lesson;
        EXPECT_EQ(gOffscreenMarkerLine, 0);
        // No level file: the field is the script's own.
        EXPECT_TRUE(logic->GetLevel()->GetFilePath().empty());
        EXPECT_EQ(logic->GetLevel()->GetBonusTarget(), 10000000);
    }
}

TEST(TutorialLogic, ClosingTheOpeningDialogAdvancesAndTheClosingOneEndsTheLesson)
{
    TutorialBench bench;
    TutorialLogic* logic = bench.Start(0);
    ASSERT_EQ(logic->GetCurrentStep(), 2);
    EXPECT_TRUE(logic->IsAssist());
    bench.CloseHint();
    EXPECT_EQ(bench.Hint(), nullptr);
    EXPECT_EQ(logic->GetCurrentStep(), 3);
    EXPECT_EQ(logic->GetHintId(), 1058);

    logic->GoToStep(14, false);
    EXPECT_EQ(bench.HintText(), 1075);
    EXPECT_FALSE(bench.mPlayer.TestFlag(0));
    bench.CloseHint();
    EXPECT_TRUE(logic->IsExited());
    EXPECT_TRUE(bench.mPlayer.TestFlag(0)) << "the lesson's flag";
    EXPECT_EQ(bench.mPlayer.mSaves, std::vector<bool>{true}) << "stored at once, with the flag";
    EXPECT_EQ(bench.mAdventures, 1);
    EXPECT_EQ(bench.mQuits, 0);

    // The quit question is answered as in every mode, not as a lesson's
    // dialog.
    logic = bench.Start(0);
    bench.CloseHint();
    ASSERT_EQ(logic->GetCurrentStep(), 3);
    logic->DialogButtonDepress(TutorialLogic::kQuitConfirmDialog, Dialog::kFirstButtonId);
    EXPECT_EQ(logic->GetCurrentStep(), 3);
    EXPECT_EQ(bench.mQuits, 1);
    bench.mQuits = 0;

    // Started from the menu, the lesson goes back to it and sets no flag.
    logic = bench.Start(2, true);
    logic->GoToStep(23, false);
    bench.CloseHint();
    EXPECT_EQ(bench.mQuits, 1);
    EXPECT_EQ(bench.mAdventures, 1);
    EXPECT_FALSE(bench.mPlayer.TestFlag(2));
}

TEST(TutorialLogic, StepEightsFifthVisitShowsTheEasierHintAndTurnsAssistOnForGood)
{
    TutorialBench bench;
    TutorialLogic* logic = bench.Start(1);
    bench.KillAllDialogs();
    ASSERT_FALSE(logic->IsAssist());
    const int hints[] = {1064, 1065, 1065, 1065, 1066, 1066};
    for (int visit = 1; visit <= 6; ++visit)
    {
        logic->GoToStep(8, false);
        EXPECT_EQ(logic->GetVisits(8), visit);
        EXPECT_EQ(logic->GetHintId(), hints[visit - 1]) << visit;
        EXPECT_EQ(logic->IsAssist(), visit >= 5) << visit;
        EXPECT_EQ(logic->IsSnap(), visit >= 5) << visit;
        EXPECT_EQ(logic->GetShotEndStep(), 8);
        EXPECT_EQ(bench.CountOrbsAt(600, 100) + bench.CountOrbsAt(100, 100), 2) << "the old orbs went";
    }
    // Later steps keep the assist: they start without free aiming and snap.
    logic->GoToStep(7, false);
    EXPECT_TRUE(logic->IsSnap());
    logic->GoToStep(12, false);
    EXPECT_TRUE(logic->IsSnap());
    EXPECT_TRUE(logic->IsAimAllowed()) << "the options step lets the paddle turn";
}

TEST(TutorialLogic, ShotEndsAndKeysDriveTheLoopingSteps)
{
    TutorialBench bench;
    TutorialLogic* logic = bench.Start(0);
    bench.CloseHint();

    // A shot that ends in step 9 goes back to step 8; a pending step waits.
    logic->GoToStep(9, false);
    EXPECT_TRUE(logic->OnShotEnd());
    EXPECT_EQ(logic->GetCurrentStep(), 8);
    EXPECT_EQ(logic->GetVisits(8), 1);
    logic->GoToStep(18, false);
    EXPECT_EQ(logic->GetPendingStep(), 19);
    logic->OnShotEnd();
    EXPECT_EQ(logic->GetCurrentStep(), 18);

    // 'n' in step 8 skips the drill to the options step.
    logic->GoToStep(8, false);
    EXPECT_TRUE(logic->KeyChar('n'));
    EXPECT_EQ(logic->GetCurrentStep(), 12);
    EXPECT_EQ(bench.CountOrbsAt(600, 100) + bench.CountOrbsAt(100, 100), 0);
    // Elsewhere it advances by one at once, whatever the step's delay.
    logic->GoToStep(6, false);
    logic->KeyChar('n');
    EXPECT_EQ(logic->GetCurrentStep(), 7);
    // A lesson key begins that lesson afresh; Ctrl+S leaves.
    logic->KeyChar('3');
    EXPECT_EQ(logic->GetLesson(), 2);
    EXPECT_EQ(logic->GetCurrentStep(), 20);
    EXPECT_EQ(logic->GetVisits(8), 0);
    logic->KeyChar(kCtrlS);
    EXPECT_TRUE(logic->IsExited());
    EXPECT_TRUE(bench.mPlayer.TestFlag(2));
    logic->KeyChar(kCtrlS);
    EXPECT_EQ(bench.mAdventures, 1) << "a lesson ends once";

    // A lesson out of range teaches the first one, at its pace, and sets
    // the first lesson's flag rather than some other flag.
    bench.mPlayer.mFlags.clear();
    logic = bench.Start(5);
    EXPECT_EQ(logic->GetUpdatesPerFrame(), 1);
    logic->GoToStep(14, false);
    bench.CloseHint();
    EXPECT_TRUE(bench.mPlayer.TestFlag(0));
    EXPECT_FALSE(bench.mPlayer.TestFlag(5));
}

TEST(TutorialLogic, CompletionChecksAdvanceAfterTheStepsDelay)
{
    TutorialBench bench;
    TutorialLogic* logic = bench.Start(0);
    bench.CloseHint();

    // Step 3 waits for the paddle at the marker; with a mouse and the
    // snapping marker it holds for ten checks more.
    ASSERT_EQ(logic->GetCurrentStep(), 3);
    bench.GetPaddle()->SetRotation(logic->GetMarkerAngle());
    for (int i = 0; i < 10; ++i)
    {
        logic->CheckStepDone();
        ASSERT_EQ(logic->GetCurrentStep(), 3) << i;
    }
    logic->CheckStepDone();
    EXPECT_EQ(logic->GetCurrentStep(), 4);
    // A game pad needs no wait.
    bench.mPlayer.mScheme = 0;
    bench.GetPaddle()->SetRotation(logic->GetMarkerAngle());
    logic->CheckStepDone();
    EXPECT_EQ(logic->GetCurrentStep(), 5);
    bench.mPlayer.mScheme = 6;

    // An orb popped in step 6 leads to step 7 after 100 updates.
    logic->GoToStep(6, false);
    bench.Level()->SetPopCount(1);
    logic->CheckStepDone();
    EXPECT_EQ(bench.Level()->GetPopCount(), 0);
    EXPECT_EQ(logic->GetPendingStep(), 7);
    EXPECT_EQ(logic->GetPendingCount(), 100);
    EXPECT_EQ(logic->GetBubble(), nullptr) << "the bubble starts to hide at once";
    bench.Updates(99);
    EXPECT_EQ(logic->GetCurrentStep(), 6);
    bench.Updates(1);
    EXPECT_EQ(logic->GetCurrentStep(), 7);

    // The options step waits for the options dialog and moves it aside;
    // the next one waits until no dialog is open.
    logic->GoToStep(12, false);
    EXPECT_TRUE(gTutorialOptionsLock);
    EXPECT_FALSE(logic->IsPausingDialog(32));
    EXPECT_TRUE(logic->IsPausingDialog(42));
    Dialog* options = new SimpleDialog(32, true, LarkString("Options"), LarkString(), LarkString(), Dialog::BUTTONS_FOOTER);
    options->Resize(300, 200, 400, 300);
    bench.mApp.AddDialog(32, options);
    bench.Updates(1);
    EXPECT_EQ(options->mX, 20);
    EXPECT_EQ(options->mY, 200);
    bench.Updates(20);
    EXPECT_EQ(logic->GetCurrentStep(), 13);
    bench.Updates(30);
    EXPECT_EQ(logic->GetCurrentStep(), 13);
    bench.mApp.KillDialog(32);
    bench.Updates(11);
    EXPECT_EQ(logic->GetCurrentStep(), 14);
    gTutorialOptionsLock = false;
}

TEST(TutorialLogic, TheFastForwardLessonRunsOnTheBoardsStepsAndItsShotsEnd)
{
    TutorialBench bench;
    TutorialLogic* logic = bench.Start(1);
    ASSERT_EQ(bench.Level()->GetBalls().size(), 1u);
    bench.CloseHint();
    EXPECT_EQ(logic->GetPendingStep(), 16);
    bench.Updates(229);
    EXPECT_EQ(logic->GetCurrentStep(), 15);
    bench.Updates(1);
    ASSERT_EQ(logic->GetCurrentStep(), 16);
    MyBall* ball = static_cast<MyBall*>(bench.Level()->GetBalls()[0].Get());
    EXPECT_TRUE(ball->IsHeld());
    // Nothing happens until the player fast-forwards (Tab held).
    bench.Updates(20);
    EXPECT_EQ(logic->GetCurrentStep(), 16);
    WidgetManager* manager = bench.mApp.mWidgetManager;
    manager->mKeyDown[kKeyTab] = true;
    EXPECT_GT(bench.mBoard->ComputeStepsPerFrame(), 1);
    bench.Updates(1);
    EXPECT_EQ(logic->GetCurrentStep(), 17);
    EXPECT_FALSE(ball->IsHeld());
    EXPECT_EQ(bench.mBoard->ComputeStepsPerFrame(), 6);
    manager->mKeyDown[kKeyTab] = false;
    // The shot's end leads on, and the lesson ends at its dialog.
    logic->OnShotEnd();
    EXPECT_EQ(logic->GetCurrentStep(), 18);
    bench.Updates(50);
    EXPECT_EQ(logic->GetCurrentStep(), 19);
    EXPECT_EQ(bench.HintText(), 1074);
    bench.CloseHint();
    EXPECT_TRUE(logic->IsExited());
    EXPECT_TRUE(bench.mPlayer.TestFlag(1));
}

TEST(TutorialLogic, StepTwentyOneCountsDownItsOrbsAndGivesUpAfterFive)
{
    TutorialBench bench;
    TutorialLogic* logic = bench.Start(2);
    bench.CloseHint();
    ASSERT_EQ(logic->GetCurrentStep(), 21);
    EXPECT_EQ(logic->GetHintId(), 1077);
    EXPECT_EQ(bench.CountOrbsAt(600, 400), 1);
    logic->GoToStep(21, false);
    EXPECT_EQ(logic->GetHintId(), 1078);
    EXPECT_EQ(logic->GetHintText().ToStdString(), "Pop 4 more.");
    EXPECT_EQ(bench.CountOrbsAt(600, 400), 0);
    EXPECT_EQ(bench.CountOrbsAt(700, 300), 1);
    for (int visit = 3; visit <= 5; ++visit)
        logic->GoToStep(21, false);
    EXPECT_EQ(logic->GetHintText().ToStdString(), "Pop 1 more.");
    EXPECT_EQ(bench.CountOrbsAt(720, 220), 1);
    logic->GoToStep(21, false);
    EXPECT_EQ(logic->GetCurrentStep(), 23);
    EXPECT_EQ(bench.HintText(), 1079);

    // Step 22 clears the balls and comes back to 21 after one update.
    logic = bench.Start(2);
    bench.KillAllDialogs();
    logic->GoToStep(22, false);
    bench.Updates(1);
    EXPECT_EQ(logic->GetCurrentStep(), 21);
}

TEST(TutorialLogic, StepTwentyFiveMovesItsLaunchEveryFiveVisitsAndEndsAtSixteen)
{
    TutorialBench bench;
    TutorialLogic* logic = bench.Start(3);
    bench.CloseHint();
    ASSERT_EQ(logic->GetCurrentStep(), 25);
    const struct
    {
        int visit;
        float x, y, angle;
        int hint;
    } cases[] = {{1, 600, 40, 180, 1081}, {2, 600, 40, 180, 1082}, {5, 600, 40, 180, 1082},
                 {6, 150, 80, 0, 1083},   {7, 150, 80, 0, 1082},   {11, 750, 350, 170, 1084},
                 {15, 750, 350, 170, 1082}};
    for (const auto& c : cases)
    {
        while (logic->GetVisits(25) < c.visit)
            logic->GoToStep(25, false);
        EXPECT_TRUE(logic->IsCustomLaunch());
        EXPECT_EQ(logic->GetLaunchX(), c.x) << c.visit;
        EXPECT_EQ(logic->GetLaunchY(), c.y) << c.visit;
        EXPECT_EQ(logic->GetLaunchAngle(), c.angle) << c.visit;
        EXPECT_EQ(logic->GetHintId(), c.hint) << c.visit;
        // One ball from the launch point, held until the player shoots.
        ASSERT_EQ(bench.Level()->GetBalls().size(), 1u) << c.visit;
        MyBall* ball = static_cast<MyBall*>(bench.Level()->GetBalls()[0].Get());
        EXPECT_TRUE(ball->IsHeld());
        EXPECT_EQ(ball->GetPosition().x, c.x);
    }
    // Visit 6's orb stands at 160 degrees around the paddle, truncated.
    while (logic->GetVisits(25) < 5)
        logic->GoToStep(25, false);
    logic = bench.Start(3);
    bench.KillAllDialogs();
    for (int i = 0; i < 6; ++i)
        logic->GoToStep(25, false);
    EXPECT_EQ(logic->GetLaunchX(), 150.0f);
    EXPECT_EQ(bench.CountOrbsAt(71, 280), 1);
    for (int i = 0; i < 9; ++i)
        logic->GoToStep(25, false);
    EXPECT_EQ(logic->GetCurrentStep(), 25);
    logic->GoToStep(25, false);
    EXPECT_EQ(logic->GetCurrentStep(), 27);
    EXPECT_EQ(bench.HintText(), 1085);
}

TEST(TutorialLogic, TheInputFilterLetsThroughOnlyWhatTheStepTeaches)
{
    TutorialBench bench;
    TutorialLogic* logic = bench.Start(0);
    Paddle* paddle = bench.GetPaddle();
    ASSERT_NE(paddle, bench.Level()->GetSparePaddle());

    // Step 2 under the assist: no aiming, no shot.
    ASSERT_EQ(logic->GetCurrentStep(), 2);
    const float before = paddle->GetTargetAngle();
    logic->ApplyReplayEvent(ReplayEvent::InitRotatePaddle(0.3f));
    logic->ApplyReplayEvent(ReplayEvent::InitTargetAngle(0.5f));
    EXPECT_EQ(paddle->GetTargetAngle(), before);

    // Step 3: the paddle turns, but a press does nothing.
    bench.CloseHint();
    logic->ApplyReplayEvent(ReplayEvent::InitTargetAngle(0.5f));
    EXPECT_EQ(paddle->GetTargetAngle(), 0.5f);
    logic->ApplyReplayEvent(ReplayEvent::InitActionPress(1));
    EXPECT_NE(bench.Level()->GetPlayState(), LevelInstance::kShotInPlay);

    // Step 6: the press shoots the waiting ball.
    logic->GoToStep(5, false);
    logic->GoToStep(6, false);
    ASSERT_TRUE(paddle->HasBallsReady());
    logic->ApplyReplayEvent(ReplayEvent::InitActionPress(1));
    EXPECT_EQ(bench.Level()->GetPlayState(), LevelInstance::kShotInPlay);
    // Other kinds always pass.
    EXPECT_FALSE(logic->IsAimAllowed());
    logic->ApplyReplayEvent(ReplayEvent::InitActionRelease(1));
    logic->ApplyReplayEvent(ReplayEvent::Init(ReplayEvent::kPaddleState, 0.25f, 0.25f));
    EXPECT_EQ(paddle->GetTargetAngle(), 0.25f);

    // A custom launch: the press frees the held ball instead.
    logic = bench.Start(3);
    bench.CloseHint();
    MyBall* ball = static_cast<MyBall*>(bench.Level()->GetBalls()[0].Get());
    ASSERT_TRUE(ball->IsHeld());
    logic->ApplyReplayEvent(ReplayEvent::InitActionPress(1));
    EXPECT_FALSE(ball->IsHeld());
    EXPECT_EQ(bench.Level()->GetPlayState(), LevelInstance::kShotInPlay);
}

TEST(TutorialLogic, GamePadSchemesLockAimingSeventyFramesAtTheMarkers)
{
    const struct
    {
        int scheme;
        bool locked;
    } cases[] = {{0, true}, {1, true}, {2, true}, {10, true}, {6, false}, {8, false}};
    for (const auto& c : cases)
    {
        TutorialBench bench;
        bench.mPlayer.mScheme = c.scheme;
        TutorialLogic* logic = bench.Start(0);
        bench.CloseHint();
        ASSERT_EQ(logic->GetCurrentStep(), 3);
        EXPECT_EQ(logic->IsAimAllowed(), !c.locked) << c.scheme;
        EXPECT_EQ(logic->GetAimLockCount(), c.locked ? 70 : 0) << c.scheme;
        Paddle* paddle = bench.GetPaddle();
        logic->ApplyReplayEvent(ReplayEvent::InitTargetAngle(0.1f));
        EXPECT_EQ(paddle->GetTargetAngle() == 0.1f, !c.locked) << c.scheme;
        if (!c.locked)
            continue;
        bench.Updates(69);
        EXPECT_FALSE(logic->IsAimAllowed()) << c.scheme;
        bench.Updates(1);
        EXPECT_TRUE(logic->IsAimAllowed()) << c.scheme;
        logic->ApplyReplayEvent(ReplayEvent::InitTargetAngle(0.1f));
        EXPECT_EQ(paddle->GetTargetAngle(), 0.1f) << c.scheme;
    }
}

TEST(TutorialLogic, TheFirstLessonKeepsOneStepPerFrameAndTheFastForwardLessonSetsItsPace)
{
    TutorialBench bench;
    TutorialLogic* logic = bench.Start(0);
    EXPECT_EQ(logic->GetUpdatesPerFrame(), 1);
    bench.KillAllDialogs();
    logic->GoToStep(17, false);
    EXPECT_EQ(logic->GetUpdatesPerFrame(), 1) << "lesson 0 ignores fast forward";

    logic = bench.Start(1);
    bench.KillAllDialogs();
    logic->GoToStep(17, false);
    EXPECT_EQ(logic->GetUpdatesPerFrame(), 6);
    EXPECT_EQ(logic->GetShotEndStep(), 18);
    EXPECT_EQ(logic->GetActivePowerups(), 0u);
    EXPECT_FALSE(logic->CountsBallStatistics());
}

TEST(TutorialLogic, ASavedTutorialIsRefused)
{
    TutorialBench bench;
    // Nothing makes a tutorial from a file, not even a registered maker.
    RegisterGameLogicType(GameLogic::kModeTutorial,
                          [](Board* board) -> GameLogic* { return new TutorialLogic(board, 0, false); });
    EXPECT_THROW(CreateGameLogicByType(GameLogic::kModeTutorial, bench.mBoard), OakException);
    DataSync writer;
    writer.SetWriterMemory(64);
    int type = GameLogic::kModeTutorial;
    writer.SyncLong(type);
    DataSync reader;
    reader.SetReaderFromSync(writer);
    RefPtr<GameLogic> mode;
    EXPECT_THROW(SyncGameLogicRef(reader, mode, bench.mBoard), OakException);
    EXPECT_FALSE(mode);
}

// The aim steps: with no ball on the paddle its two faces match, and a
// paddle lying on the marker the wrong way round is at the marker; with a
// ball on it (step 5) only the face the marker's arrow shows sends the ball
// at the orb, so the wrong way round is not.
// The lesson's paddle gives its balls the lesson's apex, as they are made
// for each shot.
TEST(TutorialLogic, ThePaddlesBallsRiseToTheLessonsApex)
{
    TutorialBench bench;
    TutorialLogic* logic = bench.Start(0);
    bench.CloseHint();
    logic->GoToStep(5, false);
    Paddle* paddle = bench.GetPaddle();
    ASSERT_TRUE(paddle->HoldsBalls());
    for (const StickyBall& held : paddle->GetHeldBalls())
        EXPECT_EQ(held.mBall->GetSpeedCap(), 20.0f);
}

TEST(TutorialLogic, AimStepsTakeTheMarkerEitherWayRoundUnlessABallIsHeld)
{
    TutorialBench bench;
    TutorialLogic* logic = bench.Start(0);
    bench.CloseHint();
    auto checks = [&](int n) {
        for (int i = 0; i < n; ++i)
            logic->CheckStepDone();
    };
    const float halfTurn = 3.1415927f;
    ASSERT_EQ(logic->GetCurrentStep(), 3);
    EXPECT_FALSE(bench.GetPaddle()->HoldsBalls());
    bench.GetPaddle()->SetRotation(logic->GetMarkerAngle() + halfTurn);
    checks(11);
    EXPECT_EQ(logic->GetCurrentStep(), 4) << "the wrong way round, without a ball";

    logic->GoToStep(5, false);
    ASSERT_TRUE(bench.GetPaddle()->HoldsBalls());
    bench.GetPaddle()->SetRotation(logic->GetMarkerAngle() + halfTurn);
    checks(20);
    EXPECT_EQ(logic->GetCurrentStep(), 5) << "the ball would fly away from the orb";
    bench.GetPaddle()->SetRotation(logic->GetMarkerAngle());
    checks(11);
    EXPECT_EQ(logic->GetCurrentStep(), 6);
}
