// The level-up award in the real game (Xvfb): a relax level is won by its
// shots, aimed at its orbs by SDL mouse events, and the data set's first
// mission is played for one shot, then won; the award plays over the level:
// title, targets, the medal's flight, the shot count, and the board's three
// buttons sliding in. Clicks on the buttons then watch the replay of the
// winning shot (it plays: its time runs and the ball flies; the panel's
// Play at its end starts it over), replay the
// level and continue. Screenshots of both awards are kept for a look.
// One to two minutes under the sanitizers: the relax level is won by real
// shots, so that the replay watched is the one of a shot that won a level.
#include "MyApp.h"

#include "ParticleSystem.h"
#include "effects/LevelUpParticle.h"
#include "dialogs/IconButton.h"
#include "dialogs/ReplayDialog.h"
#include "levels/LevelInstance.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "platform/PlatformSDL.h"
#include "play/Board.h"
#include "play/MissionLogic.h"
#include "play/RelaxLogic.h"
#include "play/ReplayMgr.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "scenery/BackgroundMgr.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

constexpr int kGiveUpUpdates = 20000;
// The mouse points the paddle at the pointer.
constexpr int kPointScheme = 6;
// Updates the paddle may take to turn to the pointer before the launch.
constexpr int kTurnWait = 150;

class AwardApp : public MyApp
{
public:
    enum Phase
    {
        kStartRelax,
        kWaitLevel,
        kShoot,
        kShotRunning,
        kAimAtOrbs,
        kWin,
        kWaitButtons,
        kWatch,
        kWatching,
        kReplayLevel,
        kAfterReplayLevel,
        kWinAgain,
        kWaitButtonsAgain,
        kContinue,
        kAfterContinue,
        kStartMission,
        kDone
    };

    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (++mUpdates == kGiveUpUpdates)
            PushQuit();
        // Continue leaves a mission that is over (for the map or the menu).
        if (mPhase == kAfterContinue && mMission &&
            (mTransition != nullptr || dynamic_cast<MissionLogic*>(Logic()) == nullptr))
        {
            mContinuedMission = true;
            Next(kDone);
            PushQuit();
        }
        if (mMainMenu == nullptr && mBoard == nullptr)
            return;
        if (GetCurrentProfile() == nullptr)
        {
            mProfileMgr->SetCurrentProfile(mProfileMgr->AddProfile(LarkString("Ann"), false));
            GetCurrentProfile()->SetControlScheme(kPointScheme);
        }
        CloseDialogs();
        RunScript();
    }

    Phase mPhase = kStartRelax;
    bool mMission = false;
    int mUpdates = 0;
    int mPhaseStart = 0;
    std::vector<uint32_t> mRelaxShot;
    std::vector<uint32_t> mMissionShot;
    bool mRelaxAward = false, mMissionAward = false;
    bool mButtonsInPlace[2] = {false, false};
    Rect mBounds[2]; // what each award measured it covers
    bool mWatched = false;
    int mWinningShots = 0;
    int mWatchedReplay = -1;
    int mWatchedTime = 0;
    int mWinningShotLength = 0;
    float mBallTravel = 0.0f;
    bool mReplayedLevel = false;
    bool mContinuedRelax = false;
    bool mContinuedMission = false;
    int mTitleX = 0;
    std::string mRelaxLevel;
    std::string mFailure;

private:
    GameTest::OrbAim mAim;
    bool mAiming = false;
    int mAimStart = 0;
    int mAimX = 0;
    int mAimY = 0;
    bool mBallSeen = false;
    bool mPlayPressed = false;
    int mOrbsAtEnd = 0;
    Vec2 mBallAt;

    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }
    Board* GetBoard() const { return dynamic_cast<Board*>(mBoard); }
    GameLogic* Logic() const { return GetBoard() != nullptr ? GetBoard()->GetLogic() : nullptr; }
    int InPhase() const { return mUpdates - mPhaseStart; }
    void Next(Phase phase)
    {
        mPhase = phase;
        mPhaseStart = mUpdates;
    }
    void Fail(const std::string& why)
    {
        mFailure = why;
        Next(kDone);
        PushQuit();
    }

    // Hints of a first play, the power-up choice and the replay help would
    // take the clicks; the replay panel is what watching is about.
    void CloseDialogs()
    {
        std::vector<int> ids;
        for (const Dialog* dialog : mDialogList)
            if (dialog->mId != ReplayDialog::kDialogId)
                ids.push_back(dialog->mId);
        for (int id : ids)
            KillDialog(id);
    }

    LevelUpParticle* Award() const
    {
        GameLogic* logic = Logic();
        if (logic == nullptr || logic->GetBackground() == nullptr)
            return nullptr;
        return dynamic_cast<LevelUpParticle*>(logic->GetBackground()->FindLevelUpSequence());
    }

    bool ReadyForShot()
    {
        GameLogic* logic = Logic();
        LevelInstance* level = logic != nullptr ? logic->GetLevel() : nullptr;
        return level != nullptr && logic->GetTransition() == nullptr && logic->GetCelebrationFrame() == 0 &&
               level->GetPlayState() != LevelInstance::kShotInPlay && InPhase() > 60;
    }

    void ClickButton(int index)
    {
        Widget* button = Award()->GetButton(index);
        GameTest::ClickAt(Window(), button->mX + button->mWidth / 2, button->mY + button->mHeight / 2);
    }

    bool ButtonsInPlace()
    {
        LevelUpParticle* award = Award();
        if (award == nullptr || award->mAge < award->GetTimeline().mButtonsStart + 45)
            return false;
        for (int i = 0; i < 3; ++i)
        {
            Widget* b = award->GetButton(i);
            if (b == nullptr || b->mY + b->mHeight > 768 || b->mY < 600)
                return false;
        }
        return true;
    }

    std::vector<uint32_t> Grab()
    {
        DrawFrame(true);
        WaitForXServer(Window());
        return GrabShownWindow(Window(), 0, 0, 1024, 768);
    }

    // A mission's rounds are won one after the other until it is over.
    void Win() { Logic()->OnLevelComplete(); }

    // One launch at an orb of the level, as a player aims: the pointer
    // rests on the aim, the paddle turns to it, a click launches. The shot
    // runs fast-forwarded (Tab held).
    void AimAndLaunch(LevelInstance* level)
    {
        Paddle* paddle = level->GetPaddle();
        if (!mAiming)
        {
            if (!mAim.Pick(level, mAimX, mAimY))
                return;
            GameTest::MovePointerTo(Window(), mAimX, mAimY);
            mAiming = true;
            mAimStart = mUpdates;
            return;
        }
        const float target = paddle->AngleFromMouse(mAimX, mAimY, kPointScheme);
        if (std::fabs(paddle->GetRotation() - target) >= 0.02f && mUpdates - mAimStart <= kTurnWait)
            return;
        GameTest::ClickAt(Window(), mAimX, mAimY);
        PushKey(true, SDLK_TAB, 0);
        mAiming = false;
    }

    // The relax level is played to its end by its own shots: the last one
    // clears the level and the award follows.
    void PlayToTheWin()
    {
        LevelInstance* level = Logic()->GetLevel();
        if (Award() != nullptr)
        {
            PushKey(false, SDLK_TAB, 0);
            mWinningShots = level->GetShotsTaken();
            mWinningShotLength = level->GetUpdatesInPlay();
            mRelaxLevel = level->GetFilePath();
            Next(kWaitButtons);
            return;
        }
        if (InPhase() > 12000)
        {
            Fail("the relax level was not won");
            return;
        }
        if (level->GetPlayState() != LevelInstance::kWaitingForShot || !level->GetPaddle()->HasBallsReady() ||
            Logic()->GetCelebrationFrame() != 0)
            return;
        PushKey(false, SDLK_TAB, 0);
        AimAndLaunch(level);
    }

    // The first ball in flight, if any.
    PhysObj* FlyingBall(LevelInstance* level) const
    {
        for (const RefPtr<PhysObj>& ball : level->GetBalls())
            if (ball->IsCollidable())
                return ball.Get();
        return nullptr;
    }

    // The winning shot plays back: its time runs on from its start and its
    // ball flies.
    void WatchTheWinningShot()
    {
        auto* replays = dynamic_cast<ReplayMgr*>(Logic()->GetReplayMgr());
        LevelInstance* level = Logic()->GetLevel();
        if (!Logic()->IsReplayPlayback() || replays == nullptr || level == nullptr)
        {
            if (InPhase() > 300)
                Fail("watch did not start the replay");
            return;
        }
        if (mWatchedReplay < 0)
        {
            mWatchedReplay = replays->GetCurrentIndex();
            if (mWatchedReplay != replays->GetCount() - 1)
                Fail("watch did not show the last shot");
            else if (GetDialog(ReplayDialog::kDialogId) == nullptr)
                Fail("watch did not open the replay panel");
        }
        const int time = replays->GetPlaybackUpdate();
        PhysObj* ball = FlyingBall(level);
        if (ball != nullptr && time > 0)
        {
            const Vec2 at = ball->GetPosition();
            if (mBallSeen)
                mBallTravel += std::hypot(at.x - mBallAt.x, at.y - mBallAt.y);
            mBallAt = at;
            mBallSeen = true;
        }
        if (time > mWatchedTime)
            mWatchedTime = time;
        const bool played = mWatchedTime >= mWinningShotLength && mWatchedTime > 0 && mBallTravel > 100.0f;
        if (played && !mPlayPressed)
        {
            // At its end the panel's Play starts the shot over.
            auto* panel = dynamic_cast<ReplayDialog*>(GetDialog(ReplayDialog::kDialogId));
            if (panel == nullptr)
            {
                Fail("the replay panel closed at the shot's end");
                return;
            }
            GameTest::ClickWidgetCentre(Window(), mWidgetManager, panel->GetButton(ReplayDialog::kPlayButton));
            mPlayPressed = true;
            mOrbsAtEnd = GameTest::CountOrbs(level);
        }
        else if (mPlayPressed && time > 0 && GameTest::CountOrbs(level) > mOrbsAtEnd)
        {
            mWatched = true;
            GetBoard()->CloseReplay();
            Next(kReplayLevel);
        }
        else if (InPhase() > 1500)
            Fail("the winning shot's replay did not play");
    }

    void RunScript()
    {
        switch (mPhase)
        {
        case kStartRelax:
            if (mMainMenu == nullptr)
                return;
            StartRelaxDirect("levels/first_light.bin");
            Next(kWaitLevel);
            break;
        case kWaitLevel:
            if (ReadyForShot())
                Next(mMission ? kShoot : kAimAtOrbs);
            else if (InPhase() > 3000)
                Fail("the level never got ready");
            break;
        case kShoot:
            GameTest::ClickAt(Window(), 700, 250);
            PushKey(true, SDLK_TAB, 0);
            Next(kShotRunning);
            break;
        case kShotRunning:
            if (InPhase() > 20 && Logic()->GetLevel()->GetPlayState() != LevelInstance::kShotInPlay)
            {
                PushKey(false, SDLK_TAB, 0);
                Next(kWin);
            }
            else if (InPhase() > 4000)
                Fail("the shot never ended");
            break;
        case kAimAtOrbs:
            PlayToTheWin();
            break;
        case kWin:
            if (InPhase() < 30)
                return;
            Win();
            Next(kWaitButtons);
            break;
        case kWaitButtons:
            if (mMission && Logic()->GetCelebrationFrame() == 0 && ReadyForShot())
                Win();
            if (Award() != nullptr && Award()->mAge == Award()->GetTimeline().mTitleStart + 8)
                mTitleX = 1; // the title is sliding in
            if (ButtonsInPlace())
            {
                (mMission ? mMissionAward : mRelaxAward) = true;
                mButtonsInPlace[mMission ? 1 : 0] = true;
                mBounds[mMission ? 1 : 0] = Award()->GetBounds();
                (mMission ? mMissionShot : mRelaxShot) = Grab();
                Next(mMission ? kContinue : kWatch);
            }
            else if (InPhase() > 3000)
                Fail(mMission ? "no mission award" : "no relax award");
            break;
        case kWatch:
            ClickButton(1);
            Next(kWatching);
            break;
        case kWatching:
            WatchTheWinningShot();
            break;
        case kReplayLevel:
            if (InPhase() < 30)
                return;
            if (Award() == nullptr || !ButtonsInPlace())
            {
                if (InPhase() > 600)
                    Fail("the award did not come back after the replay");
                return;
            }
            ClickButton(0);
            Next(kAfterReplayLevel);
            break;
        case kAfterReplayLevel:
            if (Logic()->GetCelebrationFrame() == 0 && Logic()->GetLevel() != nullptr)
            {
                mReplayedLevel = Logic()->GetLevel()->GetFilePath() == mRelaxLevel;
                Next(kWinAgain);
            }
            else if (InPhase() > 300)
                Fail("replay level did not restart");
            break;
        case kWinAgain:
            if (!ReadyForShot())
            {
                if (InPhase() > 3000)
                    Fail("the replayed level never got ready");
                return;
            }
            Win();
            Next(kWaitButtonsAgain);
            break;
        case kWaitButtonsAgain:
            if (ButtonsInPlace())
                Next(kContinue);
            else if (InPhase() > 3000)
                Fail("no award after the second win");
            break;
        case kContinue:
            ClickButton(2);
            Next(kAfterContinue);
            break;
        case kAfterContinue:
            if (!mMission && Logic()->GetCelebrationFrame() == 0 && Logic()->GetLevel() != nullptr &&
                Logic()->GetLevel()->GetFilePath() != mRelaxLevel)
            {
                mContinuedRelax = true;
                Next(kStartMission);
            }
            else if (InPhase() > 1500)
                Fail(mMission ? "continue did not leave the mission" : "continue did not change the level");
            break;
        case kStartMission:
            if (InPhase() < 30)
                return;
            mMission = true;
            StartMission(0);
            Next(kWaitLevel);
            break;
        case kDone:
            break;
        }
    }
};

class LevelUpPlay : public GameTest::GameWindowTest
{
};

}

TEST_F(LevelUpPlay, AWonRelaxLevelAndMissionPlayTheAwardAndItsButtonsWork)
{
    AwardApp app;
    app.Init();
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.mFailure, "");
    EXPECT_TRUE(app.mRelaxAward);
    EXPECT_TRUE(app.mButtonsInPlace[0]);
    EXPECT_GE(app.mWinningShots, 1);
    EXPECT_TRUE(app.mWatched) << "replay " << app.mWatchedReplay << ", time " << app.mWatchedTime << " of "
                              << app.mWinningShotLength << ", ball travel " << app.mBallTravel;
    EXPECT_TRUE(app.mReplayedLevel);
    EXPECT_TRUE(app.mContinuedRelax);
    EXPECT_TRUE(app.mMissionAward);
    EXPECT_TRUE(app.mButtonsInPlace[1]);
    EXPECT_TRUE(app.mContinuedMission);
    // Each award covers its landed medal (the giant medal at its end point,
    // to the pixel its centring rounds away) and its title's row.
    const Rect medal(512 - 69, 365 - 69, 138, 138);
    for (const Rect& bounds : app.mBounds)
    {
        EXPECT_EQ(Rect::Intersection(bounds, medal), medal);
        EXPECT_LT(bounds.mY, 20 + 75);
    }
    if (!app.mRelaxShot.empty())
        KeepScreenshot(app.mRelaxShot, 1024, 768, "LevelUpPlay_relax.png");
    if (!app.mMissionShot.empty())
        KeepScreenshot(app.mMissionShot, 1024, 768, "LevelUpPlay_mission.png");
}
