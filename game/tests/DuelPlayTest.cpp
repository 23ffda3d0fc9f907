// A local duel of two players on a level of the build's data set, in a
// real window (Xvfb), driven by real SDL events: once the title screen is
// up the application prepares the duel players and starts a duel through
// its screen transition. The power-up choice before the level is closed by
// its Play button. Each turn the next-shot dialog is confirmed by a
// click on its button, the pointer aims, a click launches and Tab
// fast-forwards the shot, until the duel is decided. The turns must pass
// from one player to the other (a given-back ball keeps the turn), the
// duel must end with a winner, and its award must name the winner and land
// its medal under the tally with the medal's label and the shot count on
// it (its screenshot is DuelPlay_award.png). It runs
// the game's whole start-up and up to 20 shots (about 45 seconds under the
// sanitizers).
#include "MyApp.h"

#include "dialogs/OptionsDialog.h"
#include "dialogs/PowerupDialog.h"
#include "common/LocStrings.h"
#include "effects/LevelUpParticle.h"
#include "graphics/TextDrawnObserver.h"
#include "scenery/BackgroundMgr.h"

#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "objects/Paddle.h"
#include "platform/PlatformSDL.h"
#include "play/Board.h"
#include "play/DuelLogic.h"
#include "play/RelaxLogic.h"
#include "support/GameResourceManifest.h"
#include "tests/support/SDLTestEvents.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLWindowTest.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/WorkingFolder.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

constexpr int kGiveUpUpdates = 60000;
// Updates to wait after a dialog closed before the launch click counts.
constexpr int kSettleUpdates = 20;

struct Point2
{
    int x;
    int y;
};

class DuelPlayApp : public MyApp
{
public:
    enum Phase
    {
        kWaitMenu,
        kWaitDialog,
        kConfirmed,
        kFlying,
        kAward,
        kDone
    };

    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (++mUpdates == kGiveUpUpdates)
            PushQuit();
        if (mPhase == kDone)
            return;
        ++mInPhase;
        RunScript();
    }

    DuelLogic* Duel() const
    {
        Board* board = static_cast<Board*>(mBoard);
        return board != nullptr ? dynamic_cast<DuelLogic*>(board->GetLogic()) : nullptr;
    }

    Phase mPhase = kWaitMenu;
    int mUpdates = 0;
    int mInPhase = 0;
    bool mChoiceShown = false;
    std::string mLevelPath;
    std::vector<int> mTurns;       // the player named by each next-shot dialog
    std::vector<bool> mRefunded;   // the shot before that dialog gave its ball back
    int mLaunches = 0;
    bool mOver = false;
    int mWinner = -2;
    int mScores[2] = {0, 0};
    int mShots[2] = {0, 0};
    int mFailedIn = -1;
    bool mAiming = false;
    int mAimUpdates = 0;
    int mAimStart = 0;
    std::string mState;
    std::string mLaunchState;
    // The award at the duel's end once its buttons stood: the texts it
    // wrote, its title, the shot count its medal carries and where the
    // medal stands.
    std::vector<std::string> mAwardTexts;
    std::string mAwardTitle;
    std::string mMedalLabel; // the label over an award's medal (text 390)
    std::string mMedalShots;
    float mMedalProgress = -1.0f;
    float mMedalX = 0.0f;
    float mMedalY = 0.0f;
    static inline std::vector<std::string>* sAwardTexts = nullptr;
    // The options opened during the second player's first turn: whose
    // settings they show.
    bool mOptionsOpened = false;
    bool mOptionsShowDuelPlayer = false;

private:
    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }

    void Next(Phase phase)
    {
        mPhase = phase;
        mInPhase = 0;
    }

    void Click(int x, int y) { GameTest::ClickAt(Window(), x, y); }

    Point2 AimPoint() const
    {
        const double a = 0.3 + 0.7 * mLaunches;
        return {512 + static_cast<int>(250.0 * std::cos(a)), 384 + static_cast<int>(250.0 * std::sin(a))};
    }

    void AimAndLaunch(Paddle* paddle)
    {
        const Point2 p = AimPoint();
        if (!mAiming)
        {
            SDL_WarpMouseInWindow(Window(), p.x, p.y);
            PushMotion(p.x, p.y);
            mAiming = true;
            mAimStart = mInPhase;
            return;
        }
        // The paddle has taken the new target and turned to it.
        const float target = paddle->GetTargetAngle();
        const bool facing = mInPhase - mAimStart >= 5 && std::fabs(paddle->GetRotation() - target) < 0.01f;
        if (!facing && mInPhase - mAimStart < 300)
            return;
        mAiming = false;
        mAimUpdates += mInPhase - mAimStart;
        Click(p.x, p.y);
        ++mLaunches;
        Next(kFlying);
    }

    // Presses OK of an open power-up selection dialog once it has settled;
    // true while one is open.
    bool ConfirmPowerupChoice()
    {
        auto* choice = dynamic_cast<PowerupDialog*>(GetDialog(PowerupDialog::kDialogId));
        if (choice == nullptr)
            return false;
        if (choice->mOkButton != nullptr && mTransition == nullptr && !choice->IsAnimatingCached() &&
            mInPhase % 60 == 59)
        {
            if (!mChoiceShown)
            {
                mChoiceShown = true;
                KeepScreenshot(GrabShownWindow(Window(), 0, 0, 1024, 768), 1024, 768, "DuelPlay_powerups.png");
            }
            const Point p = choice->mOkButton->GetAbsPos();
            Click(p.mX + choice->mOkButton->mWidth / 2, p.mY + choice->mOkButton->mHeight / 2);
        }
        return true;
    }

    void StartTheDuel()
    {
        MissionInfo* mission = mLevelParser != nullptr ? mLevelParser->GetMission(0) : nullptr;
        LevelInfo* level = mission != nullptr ? mission->GetLevel(0) : nullptr;
        if (level == nullptr)
        {
            PushQuit();
            Next(kDone);
            return;
        }
        mLevelPath = level->GetFilePath();
        PrepareDuelProfiles();
        StartDuel(level);
        Next(kWaitDialog);
    }

    void RunScript()
    {
        DuelLogic* duel = Duel();
        switch (mPhase)
        {
        case kWaitMenu:
            if (mMainMenu != nullptr)
                StartTheDuel();
            break;
        case kWaitDialog:
        {
            if (duel != nullptr && duel->IsDuelOver())
            {
                Next(kAward);
                break;
            }
            // The power-up choice before the level: its Play button.
            if (ConfirmPowerupChoice())
                break;
            Dialog* dialog = GetDialog(DuelLogic::kNextShotDialog);
            // The screen transition takes the mouse until it has gone.
            if (dialog == nullptr || dialog->mYesButton == nullptr || mTransition != nullptr || mInPhase < 10)
                break;
            mTurns.push_back(duel->GetCurrentPlayer());
            mRefunded.push_back(duel->GetLevel() != nullptr && duel->GetLevel()->IsRefundGiven());
            const Point p = dialog->mYesButton->GetAbsPos();
            Click(p.mX + dialog->mYesButton->mWidth / 2, p.mY + dialog->mYesButton->mHeight / 2);
            // Tab held from here to the next dialog: the ball's arrival, the
            // aiming and the shot run fast.
            PushKey(true, SDLK_TAB, 0);
            Next(kConfirmed);
            break;
        }
        case kConfirmed:
            if (GetDialog(DuelLogic::kNextShotDialog) != nullptr)
            {
                if (mInPhase > 600)
                    Fail();
                break;
            }
            // The new ball flies in from the display before it can go.
            if (mInPhase < kSettleUpdates || duel == nullptr || duel->GetLevel() == nullptr ||
                duel->GetLevel()->GetPaddle() == nullptr || !duel->GetLevel()->GetPaddle()->HasBallsReady())
            {
                if (mInPhase > 2000)
                    Fail();
                break;
            }
            {
                Board* board = static_cast<Board*>(mBoard);
                mLaunchState = "paused " + std::to_string(board->IsPaused()) + " control " +
                               std::to_string(board->HasControl()) + " focus " +
                               std::to_string(mWidgetManager->mFocusWidget == board) + " accepts " +
                               std::to_string(duel->AcceptsInput());
            }
            if (!mOptionsOpened && duel->GetCurrentPlayer() == 1)
            {
                // The options during the second player's turn change that
                // player's settings, not those of the menu's player.
                mOptionsOpened = true;
                ShowOptionsDialog();
                auto* options = dynamic_cast<OptionsDialog*>(GetDialog(OptionsDialog::kDialogId));
                BulwarkProfile* player = mDuelProfiles[duel->GetCurrentPlayer()].Get();
                mOptionsShowDuelPlayer = options != nullptr && player != nullptr && options->GetProfile() == player &&
                                         player != GetCurrentProfile();
                KillDialog(OptionsDialog::kDialogId);
                break;
            }
            // Each shot aims elsewhere: the pointer moves, the paddle turns
            // to it, then a click launches.
            AimAndLaunch(duel->GetLevel()->GetPaddle());
            break;
        case kFlying:
            if (duel != nullptr && (duel->IsDuelOver() || GetDialog(DuelLogic::kNextShotDialog) != nullptr))
            {
                PushKey(false, SDLK_TAB, 0);
                Next(kWaitDialog);
            }
            else if (mInPhase > 3000)
                Fail();
            break;
        case kAward:
            // The award stands once its buttons have slid in.
            if (LevelUpParticle* award = Award(duel);
                award != nullptr && award->mAge >= award->GetTimeline().mButtonsStart + 45)
            {
                // What the award writes, and whether its medal ever came.
                std::vector<std::string> texts;
                sAwardTexts = &texts;
                gTextDrawnObserver = [](Graphics&, const LarkString& text, int, int) {
                    sAwardTexts->push_back(text.ToUTF8());
                };
                DrawFrame(true);
                gTextDrawnObserver = nullptr;
                sAwardTexts = nullptr;
                mAwardTexts = texts;
                mAwardTitle = award->GetTitle().ToUTF8();
                mMedalLabel = GetLocString(390).ToUTF8();
                // A perfect result shows its own picture instead.
                if (!award->GetFacts().mPerfect)
                    mMedalShots = std::to_string(award->GetFacts().mShots);
                mMedalProgress = award->GetMedalProgress();
                mMedalX = award->GetMedalX();
                mMedalY = award->GetMedalY();
                KeepScreenshot(GrabShownWindow(Window(), 0, 0, 1024, 768), 1024, 768, "DuelPlay_award.png");
                Finish(duel);
            }
            else if (award == nullptr && mInPhase > 3000)
                Fail();
            break;
        case kDone:
            break;
        }
    }

    static LevelUpParticle* Award(DuelLogic* duel)
    {
        BackgroundMgr* background = duel != nullptr ? duel->GetBackground() : nullptr;
        return background != nullptr ? dynamic_cast<LevelUpParticle*>(background->FindLevelUpSequence()) : nullptr;
    }

    void Finish(DuelLogic* duel)
    {
        mOver = true;
        mWinner = duel->GetWinner();
        for (int i = 0; i < 2; ++i)
        {
            LevelInstance* level = duel->GetPlayerLevel(i);
            mScores[i] = level != nullptr ? level->GetScore() : -1;
            mShots[i] = level != nullptr ? level->GetShotsTaken() : -1;
        }
        Next(kDone);
        PushQuit();
    }

    void Fail()
    {
        mFailedIn = mPhase;
        if (DuelLogic* duel = Duel(); duel != nullptr && duel->GetLevel() != nullptr)
        {
            LevelInstance* level = duel->GetLevel();
            mState = "play state " + std::to_string(level->GetPlayState()) + ", balls " +
                     std::to_string(level->GetBalls().size()) + ", shots " + std::to_string(level->GetShotsTaken()) +
                     ", paused " + std::to_string(static_cast<Board*>(mBoard)->IsPaused()) + ", dialogs";
            for (Dialog* dialog : mDialogList)
                mState += " " + std::to_string(dialog->mId);
        }
        Next(kDone);
        PushQuit();
    }
};

class DuelPlay : public GameTest::GameWindowTest
{
protected:
    void TearDown() override
    {
        RelaxLogic::sHooks = RelaxLogic::Hooks();
        GameWindowTest::TearDown();
    }
};

}

TEST_F(DuelPlay, TwoPlayersAlternateAndTheDuelEnds)
{
    DuelPlayApp app;
    app.Init();
    app.Start();
    app.Shutdown();

    ASSERT_FALSE(app.mLevelPath.empty()) << "the title screen or the level list never came";
    EXPECT_LT(app.mUpdates, kGiveUpUpdates) << "the script stopped in phase " << app.mPhase;
    ASSERT_TRUE(app.mOver) << "the duel did not end; turns played: " << app.mTurns.size() << ", stuck in phase "
                           << app.mFailedIn << " (" << app.mState << "; at launch " << app.mLaunchState << ")";
    ASSERT_GE(app.mTurns.size(), 2u);
    EXPECT_EQ(app.mTurns[0], 0) << "player 0 starts the first duel of a run";
    EXPECT_TRUE(app.mOptionsShowDuelPlayer);
    EXPECT_EQ(app.mLaunches, static_cast<int>(app.mTurns.size()));
    // Each turn passes to the other player unless the ball came back.
    for (size_t i = 1; i < app.mTurns.size(); ++i)
    {
        if (app.mRefunded[i])
            EXPECT_EQ(app.mTurns[i], app.mTurns[i - 1]) << "turn " << i;
        else
            EXPECT_EQ(app.mTurns[i], 1 - app.mTurns[i - 1]) << "turn " << i;
    }
    EXPECT_LE(app.mShots[0], DuelLogic::kShotsPerPlayer);
    EXPECT_LE(app.mShots[1], DuelLogic::kShotsPerPlayer);
    // The winner: the higher score unless exactly one player cleared the
    // level; equal scores of two who did not clear tie.
    if (app.mScores[0] != app.mScores[1])
    {
        EXPECT_GE(app.mWinner, 0) << "scores " << app.mScores[0] << " : " << app.mScores[1];
    }
    EXPECT_NE(app.mWinner, -2);
    // The award names the winner (or the draw); its medal has landed under
    // the tally, labelled, with the shot count on it.
    auto drawn = [&app](const std::string& text) {
        return std::find(app.mAwardTexts.begin(), app.mAwardTexts.end(), text) != app.mAwardTexts.end();
    };
    EXPECT_TRUE(drawn(app.mAwardTitle)) << "the award's title is not drawn";
    EXPECT_FLOAT_EQ(app.mMedalProgress, 1.0f);
    EXPECT_FLOAT_EQ(app.mMedalX, 512.0f);
    EXPECT_FLOAT_EQ(app.mMedalY, 410.0f);
    ASSERT_FALSE(app.mMedalLabel.empty());
    EXPECT_TRUE(drawn(app.mMedalLabel)) << "\"" << app.mMedalLabel << "\" is not drawn at the duel's end";
    if (!app.mMedalShots.empty())
    {
        EXPECT_TRUE(drawn(app.mMedalShots)) << "the medal does not carry the shot count " << app.mMedalShots;
    }
    RecordProperty("turns", static_cast<int>(app.mTurns.size()));
    RecordProperty("updates", app.mUpdates);
    RecordProperty("aiming", app.mAimUpdates);
    RecordProperty("winner", app.mWinner);
    RecordProperty("scores", std::to_string(app.mScores[0]) + ":" + std::to_string(app.mScores[1]));
    EXPECT_EQ(gNextDuelStarter, app.mWinner >= 0 ? app.mWinner : 1);
}
