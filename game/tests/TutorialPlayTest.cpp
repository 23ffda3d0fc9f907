// The tutorial's first lesson played in a real window (Xvfb) by real SDL
// mouse and key events: the game starts as main starts it, the shell starts
// lesson 0 for the new player, and a scripted player follows the lesson:
// it closes the dialogs with their buttons, turns the paddle to each marker
// with the mouse, shoots by clicking, opens the options with Escape and
// closes them again. The lesson must run from its opening dialog to its
// closing one, and its end must set the lesson's flag in the player's
// profile. The whole start-up and loading run first (several seconds under
// the sanitizers). The options dialog is not part of the game yet: the test
// stands one in (a dialog 32 with one button) through the board's options
// hook.
#include "MyApp.h"

#include "PhysObj.h"
#include "Vec2.h"
#include "levels/LevelInstance.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "platform/PlatformSDL.h"
#include "play/Board.h"
#include "play/BoardHooks.h"
#include "play/TutorialDialog.h"
#include "play/TutorialLogic.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "support/GameResourceManifest.h"
#include "tests/support/SDLTestEvents.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLWindowTest.h"
#include "tests/support/WorkingFolder.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/SimpleDialog.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

using namespace Lark;
namespace fs = std::filesystem;

namespace
{

// A run that does not get through the lesson quits after this many updates.
constexpr int kGiveUpUpdates = 40000;
constexpr int kPointScheme = 6;
constexpr int kInputPause = 15;
constexpr int kTurnWait = 200;

// The stand-in options dialog closes itself on its button.
class OptionsCloser : public DialogListener
{
public:
    void DialogButtonDepress(int dialogId, int buttonId) override
    {
        (void)buttonId;
        if (gLarkApp != nullptr)
            gLarkApp->KillDialog(dialogId);
    }
};

class TutorialPlayApp : public MyApp
{
public:
    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        ++mUpdates;
        if (mUpdates == kGiveUpUpdates)
            PushQuit();
        if (mQuitPushed)
            return;
        if (mMainMenu != nullptr && !mStarted)
            StartLesson();
        else if (mBoard != nullptr)
            Play();
    }

    int mUpdates = 0;
    bool mStarted = false;
    bool mStartAccepted = false;
    bool mQuitPushed = false;
    bool mFlagBefore = true;
    bool mFlagAfter = false;
    bool mEnded = false;
    std::set<int> mStepsSeen;
    std::set<int> mDialogsClosed;
    int mShots = 0;
    OptionsCloser mOptionsCloser;

private:
    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }

    void MovePointer(int x, int y)
    {
        GameTest::MovePointerTo(Window(), x, y);
        mLastInput = mUpdates;
    }

    void Click(int x, int y)
    {
        MovePointer(x, y);
        PushButton(true, SDL_BUTTON_LEFT, x, y);
        PushButton(false, SDL_BUTTON_LEFT, x, y);
    }

    void StartLesson()
    {
        if (mTransition != nullptr || ++mMenuUpdates < 20)
            return;
        // A new player, as the profile dialog makes one.
        if (GetCurrentProfile() == nullptr)
            if (Profile* made = mProfileMgr->AddProfile(LarkString("Tess"), false))
                mProfileMgr->SetCurrentProfile(made);
        BulwarkProfile* player = GetCurrentProfile();
        if (player != nullptr)
        {
            player->SetControlScheme(kPointScheme);
            mFlagBefore = player->TestFlag(0);
        }
        // The options key opens the stand-in dialog.
        gBoardShellHooks.mShowOptionsDialog = [this] {
            SimpleDialog* options = new SimpleDialog(TutorialLogic::kOptionsDialog, true, LarkString("Options"),
                                                     LarkString("Settings"), LarkString("Close"),
                                                     Dialog::BUTTONS_FOOTER);
            options->Resize(312, 250, 400, 220);
            options->mDialogListener = &mOptionsCloser;
            AddDialog(TutorialLogic::kOptionsDialog, options);
        };
        mStartAccepted = StartTutorial(0, false);
        mStarted = true;
    }

    TutorialLogic* Logic()
    {
        return dynamic_cast<TutorialLogic*>(static_cast<Board*>(mBoard)->GetLogic());
    }

    bool ClickButtonOf(Dialog* dialog)
    {
        if (dialog == nullptr || dialog->mYesButton == nullptr)
            return false;
        if (mUpdates - mLastInput < kInputPause * 3)
            return true;
        Widget* button = dialog->mYesButton;
        Click(button->mX + button->mWidth / 2, button->mY + button->mHeight / 2);
        return true;
    }

    // The window point at which the paddle faces the marker.
    void MarkerPoint(Paddle* paddle, float marker, int& x, int& y)
    {
        float best = 1e9f;
        for (int i = 0; i < 3600; ++i)
        {
            const float a = static_cast<float>(i) * 3.14159265f / 1800.0f;
            const int px = 512 + static_cast<int>(std::lround(300.0f * std::cos(a)));
            const int py = 384 - static_cast<int>(std::lround(300.0f * std::sin(a)));
            float d = std::fabs(std::remainder(paddle->AngleFromMouse(px, py, kPointScheme) - marker, 6.2831853f));
            if (d < best)
            {
                best = d;
                x = px;
                y = py;
            }
        }
    }

    void AimAtOrb(LevelInstance* level)
    {
        for (const RefPtr<PhysObj>& obj : level->GetObjects())
        {
            if (obj->GetClassType() != WaterBall::kClassType || !obj->IsCollidable())
                continue;
            Vec2 p = obj->GetPosition();
            float ux = 0.0f;
            float uy = 0.0f;
            if (!GameTest::BallisticAim(level, p.x, p.y, ux, uy, GameTest::StraightShot::kRefuse))
                return;
            mAimX = 512 + static_cast<int>(std::lround(300.0f * ux));
            mAimY = 384 - static_cast<int>(std::lround(300.0f * uy));
            MovePointer(mAimX, mAimY);
            mAimStart = mUpdates;
            return;
        }
    }

    void Shoot(Paddle* paddle)
    {
        if (!paddle->HasBallsReady() || mUpdates - mLastInput < kInputPause)
            return;
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        Click(x, y);
        ++mShots;
    }

    void Play()
    {
        TutorialLogic* logic = Logic();
        if (logic == nullptr)
            return;
        if (logic->IsExited())
        {
            if (!mEnded)
            {
                mEnded = true;
                if (BulwarkProfile* player = GetCurrentProfile())
                    mFlagAfter = player->TestFlag(0);
                mQuitPushed = true;
                PushQuit();
            }
            return;
        }
        const int step = logic->GetCurrentStep();
        mStepsSeen.insert(step);
        if (getenv("M4T_DEBUG") && mUpdates % 200 == 0)
            std::fprintf(stderr, "u%d step %d pending %d visits8 %d dialogs %zu shots %d\n", mUpdates, step,
                         logic->GetPendingStep(), logic->GetVisits(8), mDialogList.size(), mShots);
        if (mTransition != nullptr || logic->GetPendingStep() != 0)
            return;
        if (Dialog* hint = GetDialog(TutorialDialog::kDialogId))
        {
            if (ClickButtonOf(hint) && mUpdates == mLastInput)
                mDialogsClosed.insert(static_cast<TutorialDialog*>(hint)->mTextId);
            return;
        }
        if (Dialog* options = GetDialog(TutorialLogic::kOptionsDialog))
        {
            if (step == 13)
                ClickButtonOf(options);
            return;
        }
        LevelInstance* level = logic->GetLevel();
        Paddle* paddle = level != nullptr ? level->GetPaddle() : nullptr;
        if (paddle == nullptr || mUpdates - mLastInput < kInputPause)
            return;
        switch (step)
        {
        case 3:
        case 4:
        case 5:
        case 8:
        case 10:
        {
            int x = 0;
            int y = 0;
            MarkerPoint(paddle, logic->GetMarkerAngle(), x, y);
            if (x != mAimX || y != mAimY)
            {
                mAimX = x;
                mAimY = y;
                MovePointer(x, y);
            }
            break;
        }
        case 6:
        case 9:
            Shoot(paddle);
            break;
        case 7:
            if (mAimStep != 7 || mUpdates - mAimStart > 3 * kTurnWait)
            {
                mAimStep = 7;
                AimAtOrb(level);
            }
            else if (mUpdates - mAimStart > kTurnWait)
                Shoot(paddle);
            break;
        case 12:
            if (mUpdates - mLastInput > kInputPause * 3)
            {
                PushKey(true, SDLK_ESCAPE, 0);
                PushKey(false, SDLK_ESCAPE, 0);
                mLastInput = mUpdates;
            }
            break;
        default:
            break;
        }
        if (step != 7)
            mAimStep = 0;
    }

    int mMenuUpdates = 0;
    int mLastInput = -1000;
    int mAimX = -1;
    int mAimY = -1;
    int mAimStart = 0;
    int mAimStep = 0;
};

class TutorialPlay : public GameTest::GameWindowTest
{
protected:
    void TearDown() override
    {
        gBoardShellHooks.mShowOptionsDialog = nullptr;
        GameWindowTest::TearDown();
    }
};

}

TEST_F(TutorialPlay, TheFirstLessonRunsFromItsOpeningToItsClosingDialogAndSetsItsFlag)
{
    TutorialPlayApp app;
    app.Init();
    app.mSpeed = 8.0;
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.GetExitStatus(), 0);

    ASSERT_TRUE(app.mStarted) << "the title screen never came";
    ASSERT_TRUE(app.mStartAccepted) << "a new player's first lesson starts";
    EXPECT_FALSE(app.mFlagBefore);
    ASSERT_TRUE(app.mEnded) << "the lesson did not end after " << app.mUpdates << " updates, steps seen "
                            << app.mStepsSeen.size() << ", shots " << app.mShots;
    EXPECT_TRUE(app.mDialogsClosed.count(1057)) << "the opening dialog";
    EXPECT_TRUE(app.mDialogsClosed.count(1075)) << "the closing dialog";
    for (int step = 2; step <= 14; ++step)
        EXPECT_TRUE(app.mStepsSeen.count(step)) << "step " << step;
    EXPECT_TRUE(app.mFlagAfter) << "the lesson's flag in the profile";
    std::printf("lesson 0 over after %d updates and %d shots\n", app.mUpdates, app.mShots);
}
