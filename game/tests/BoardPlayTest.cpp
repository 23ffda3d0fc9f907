// A level of the build's data set played on the Board in a real window
// (Xvfb), driven by real SDL mouse events: the game starts as main starts
// it, and once the title screen is up a board with a stand-in mode takes
// the screen. The pointer moves twice (the paddle turns towards it), a
// click launches the shot, Tab fast-forwards it, and the shot ends. The
// events that went through ApplyReplayEvent must be those inputs. It runs
// the game's whole start-up and loading (several seconds under the
// sanitizers), as the start-up test does.
#include "MyApp.h"

#include "common/ResourceIds.h"
#include "graphics/Graphics.h"
#include "levels/LevelInstance.h"
#include "objects/Paddle.h"
#include "platform/PlatformSDL.h"
#include "play/Board.h"
#include "progress/MyProfileMgr.h"
#include "play/GameLogic.h"
#include "play/ReplayEvent.h"
#include "support/GameResourceManifest.h"
#include "tests/support/SDLTestEvents.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLWindowTest.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/WorkingFolder.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// A run that does not get through its script quits after this many
// updates, so that a lost event fails the test instead of hanging it.
constexpr int kGiveUpUpdates = 6000;
// Steps per update while Tab is held.
constexpr int kFastForwardSteps = 10;
// The control scheme that aims at the mouse point.
constexpr int kPointScheme = 6;

// The stand-in mode: it loads one level and waits for its shot; aiming,
// the launch and every input as a replay event are the mode base's own.
class PlayLogic : public GameLogic
{
public:
    explicit PlayLogic(Board* board) : GameLogic(board) {}

    void BeginPlay() override
    {
        RefPtr<LevelInstance> level(new LevelInstance(this));
        mLoaded = level->Load("levels/first_light.bin");
        SetLevel(level.Get());
        level->StartShot();
    }
    int GetControlScheme() const override { return kPointScheme; }
    int GetUpdatesPerFrame() override { return kFastForwardSteps; }
    void ApplyReplayEvent(const ReplayEvent& event) override
    {
        mEvents.push_back(event);
        GameLogic::ApplyReplayEvent(event);
    }
    bool OnShotStart() override
    {
        ++mShotStarts;
        return GameLogic::OnShotStart();
    }
    bool OnShotEnd() override
    {
        ++mShotEnds;
        return GameLogic::OnShotEnd();
    }
    void DrawLevel(Graphics* g) override
    {
        // A plain ground in place of the scenery; the objects draw
        // themselves in screen space.
        g->SetColor(Color(30, 60, 90));
        g->FillRect(0, 0, 1024, 768);
        GameLogic::DrawLevel(g);
    }

    Paddle* GetPaddle() const { return mLevel ? mLevel->GetPaddle() : nullptr; }
    // The target angle that aiming at (x, y) gives.
    float AngleFor(int x, int y) const { return GetPaddle()->AngleFromMouse(x, y, kPointScheme); }

    std::vector<ReplayEvent> mEvents;
    int mShotStarts = 0;
    int mShotEnds = 0;
    bool mLoaded = false;
};

struct Point2
{
    int x;
    int y;
};

// The game as main runs it; once the title screen is up a board takes the
// screen and the script below plays one shot through SDL events.
class BoardPlayApp : public MyApp
{
public:
    enum Phase
    {
        kAimFirst,
        kAimSecond,
        kLaunch,
        kFlying,
        kEnding,
        kDone
    };
    // Two aiming points (logical = window pixels at 1024 x 768).
    const Point2 mAims[2] = {{820, 200}, {300, 560}};

    ~BoardPlayApp() override
    {
        if (mBoard != nullptr)
        {
            mWidgetManager->RemoveWidget(mBoard);
            mBoard->SetLogic(nullptr);
            delete mBoard;
        }
    }

    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (++mUpdates == kGiveUpUpdates)
            PushQuit();
        if (mMainMenu == nullptr || mPhase == kDone)
            return;
        if (mBoard == nullptr)
        {
            // A player, so that the menu underneath never asks for a name
            // (its dialog would take the clicks meant for the board).
            if (GetCurrentProfile() == nullptr)
                mProfileMgr->SetCurrentProfile(mProfileMgr->AddProfile(LarkString("Ann"), false));
            StartBoard();
        }
        ++mBoardUpdates;
        RunScript();
    }

    Board* mBoard = nullptr;
    RefPtr<PlayLogic> mLogic;
    Phase mPhase = kAimFirst;
    int mUpdates = 0;
    int mBoardUpdates = 0;
    int mPhaseStart = 0;
    bool mFollowed[2] = {false, false};
    bool mLaunched = false;
    int mBallsInFlight = 0;
    std::vector<uint32_t> mShot; // the screen while the balls fly
    int mCursorAtShot = -1;
    int mAimAlphaAtShot = -1;

private:
    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }

    void StartBoard()
    {
        mBoard = new Board(this);
        mBoard->Resize(0, 0, 1024, 768);
        mWidgetManager->AddWidget(mBoard);
        mWidgetManager->SetFocus(mBoard);
        mLogic = new PlayLogic(mBoard);
        mBoard->StartGame(mLogic.Get());
        mPhaseStart = mBoardUpdates;
        MovePointer(mAims[0]);
    }

    void MovePointer(const Point2& p) { GameTest::MovePointerTo(Window(), p.x, p.y); }

    bool PaddleFacing(const Point2& p)
    {
        Paddle* paddle = mLogic->GetPaddle();
        const float target = mLogic->AngleFor(p.x, p.y);
        return paddle->GetTargetAngle() == target && std::fabs(paddle->GetRotation() - target) < 0.01f;
    }

    void Next(Phase phase)
    {
        mPhase = phase;
        mPhaseStart = mBoardUpdates;
    }

    void RunScript()
    {
        const int inPhase = mBoardUpdates - mPhaseStart;
        switch (mPhase)
        {
        case kAimFirst:
        case kAimSecond:
        {
            const int i = mPhase == kAimFirst ? 0 : 1;
            if (PaddleFacing(mAims[i]))
            {
                mFollowed[i] = true;
                if (i == 0)
                    MovePointer(mAims[1]);
                Next(i == 0 ? kAimSecond : kLaunch);
            }
            else if (inPhase > 600)
                PushQuit();
            break;
        }
        case kLaunch:
            PushButton(true, SDL_BUTTON_LEFT, mAims[1].x, mAims[1].y);
            PushButton(false, SDL_BUTTON_LEFT, mAims[1].x, mAims[1].y);
            Next(kFlying);
            break;
        case kFlying:
            if (mLogic->GetLevel()->GetPlayState() == LevelInstance::kShotInPlay && !mLaunched)
            {
                mLaunched = true;
                mBallsInFlight = static_cast<int>(mLogic->GetLevel()->GetBalls().size());
            }
            if (mLaunched && inPhase >= 40)
            {
                mShot = Grab();
                mCursorAtShot = mCursor;
                mAimAlphaAtShot = mBoard->GetAimCursorAlpha();
                // Tab held: the rest of the shot runs fast.
                PushKey(true, SDLK_TAB, 0);
                Next(kEnding);
            }
            break;
        case kEnding:
            if (mLogic->mShotEnds > 0)
            {
                PushKey(false, SDLK_TAB, 0);
                Next(kDone);
                PushQuit();
            }
            break;
        case kDone:
            break;
        }
    }

    std::vector<uint32_t> Grab()
    {
        DrawFrame(true);
        WaitForXServer(Window());
        return GrabShownWindow(Window(), 0, 0, 1024, 768);
    }
};

class BoardPlay : public GameTest::GameWindowTest
{
protected:
};

int CountOfType(const std::vector<ReplayEvent>& events, int type)
{
    int n = 0;
    for (const ReplayEvent& e : events)
        n += e.mType == type ? 1 : 0;
    return n;
}

}

TEST_F(BoardPlay, TheMouseAimsClicksLaunchAndTheShotEnds)
{
    BoardPlayApp app;
    app.Init();
    app.Start();
    app.Shutdown();

    ASSERT_NE(app.mBoard, nullptr) << "the title screen never came";
    PlayLogic& logic = *app.mLogic;
    EXPECT_TRUE(logic.mLoaded);
    EXPECT_LT(app.mUpdates, kGiveUpUpdates) << "the script stopped in phase " << app.mPhase;
    EXPECT_TRUE(app.mFollowed[0]) << "the paddle turned to the first point";
    EXPECT_TRUE(app.mFollowed[1]) << "the paddle turned to the second point";
    EXPECT_TRUE(app.mLaunched);
    EXPECT_GT(app.mBallsInFlight, 0);
    EXPECT_EQ(logic.mShotStarts, 1);
    EXPECT_EQ(logic.mShotEnds, 1);
    EXPECT_EQ(app.mPhase, BoardPlayApp::kDone);

    // The inputs, in order, as events: aims at the first point and the
    // second, the press and release of the launch, then the fast-forward
    // (Tab) as changes of speed. The level's idle cue may come between.
    std::vector<ReplayEvent> inputs;
    for (const ReplayEvent& e : logic.mEvents)
        if (e.mType != ReplayEvent::kCue)
            inputs.push_back(e);
    ASSERT_GE(inputs.size(), 4u);
    const float first = logic.AngleFor(app.mAims[0].x, app.mAims[0].y);
    const float second = logic.AngleFor(app.mAims[1].x, app.mAims[1].y);
    EXPECT_EQ(inputs[0].mType, ReplayEvent::kTargetAngle);
    EXPECT_EQ(inputs[0].mA, first);
    size_t i = 1;
    while (i < inputs.size() && inputs[i].mType == ReplayEvent::kTargetAngle && inputs[i].mA != second)
        ++i;
    ASSERT_LT(i, inputs.size());
    EXPECT_EQ(i, 1u) << "one aim event per point: the pointer jumps";
    EXPECT_EQ(inputs[i].mType, ReplayEvent::kTargetAngle);
    EXPECT_EQ(inputs[i].mA, second);
    EXPECT_EQ(inputs[i + 1].mType, ReplayEvent::kActionPress);
    EXPECT_EQ(inputs[i + 1].mA, 1.0f);
    EXPECT_EQ(inputs[i + 2].mType, ReplayEvent::kActionRelease);
    EXPECT_EQ(inputs[i + 2].mA, 1.0f);
    EXPECT_EQ(CountOfType(inputs, ReplayEvent::kTargetAngle), 2) << "a still mouse aims nothing";
    EXPECT_EQ(CountOfType(inputs, ReplayEvent::kActionPress), 1);
    // Tab held gave one change to 10 steps.
    ASSERT_GE(inputs.size(), i + 4);
    EXPECT_EQ(inputs[i + 3].mType, 3);
    EXPECT_EQ(inputs[i + 3].mA, static_cast<float>(kFastForwardSteps));

    // The board draws its aiming cursor in place of the system's.
    EXPECT_EQ(app.mCursorAtShot, Board::kHiddenCursor);
    EXPECT_GT(app.mAimAlphaAtShot, 0);
    EXPECT_EQ(app.mAimAlphaAtShot, logic.GetPaddleControlValue());
    EXPECT_NE(IMAGE_MOUSEARROW, nullptr);

    // A look at the shot in flight.
    ASSERT_EQ(app.mShot.size(), size_t(1024 * 768));
    KeepScreenshot(app.mShot, 1024, 768, "BoardPlay_shot.png");
}
