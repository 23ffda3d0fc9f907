// The tutorial played in a real window (Xvfb) by real SDL mouse and key
// events, once for each steering scheme of the controls dialog: the game
// starts as main starts it, a new player chose the scheme, and a scripted
// player walks the lessons one after the other as a player would: it
// closes the dialogs with their buttons, turns the paddle to each marker
// and at each orb the way the scheme steers (the pointer for the mouse
// schemes, the arrow keys for those that hold the pointer still), shoots
// by clicking, opens the options with Escape and closes them, and holds
// Tab to fast-forward. Each lesson walked must run from its opening dialog
// to its closing one and set its flag in the player's profile. The first
// two lessons are walked; the last two, whose orbs stand behind a block or
// must be reached with a falling ball, want a player that aims off a
// bounce, which this one does not yet do.
//
// Long: each scheme is one process (the start-up and loading take several
// seconds under the sanitizers) that plays both lessons, so these tests
// carry a COST.
#include "MyApp.h"

#include "PhysObj.h"
#include "Vec2.h"
#include "levels/LevelInstance.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "platform/PlatformSDL.h"
#include "play/Board.h"
#include "play/TutorialDialog.h"
#include "play/TutorialLogic.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLTestEvents.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

using namespace Lark;

namespace
{

constexpr float kPi = 3.14159265f;
constexpr float kToScreen = 1.28f;
// A run that does not get through the lessons quits after this many updates.
constexpr int kGiveUpUpdates = 120000;
// The lessons walked, from the first.
constexpr int kLessons = 2;
// Updates between two inputs of the scripted player, and the updates it
// gives the paddle to come round before it shoots anyway.
constexpr int kInputPause = 15;
constexpr int kTurnWait = 250;
// Updates after which a shot counts as caught in a loop of bounces.
constexpr int kLongShot = 900;
// The arrow keys turn the paddle 0.02 radians an update: the player lets go
// this close to the angle it wants.
constexpr float kKeyTolerance = 0.012f;
constexpr int kOptionsDialog = 32;

// The steering schemes of the controls dialog: 0, 1 and 2 hold the pointer
// at the centre and turn the paddle by the mouse's movement, 3 to 9 turn it
// to where the pointer stands (8 and 9 about the screen's centre).
bool SteersByPointer(int scheme)
{
    return scheme >= 3 && scheme <= 9;
}

struct LessonRecord
{
    bool mStarted = false;
    bool mFlagBefore = true;
    bool mFlagAfter = false;
    bool mEnded = false;
    std::set<int> mStepsSeen;
    std::set<int> mDialogsClosed;
    int mShots = 0;
    int mEndUpdate = 0;
};

class TutorialPlayApp : public MyApp
{
public:
    explicit TutorialPlayApp(int scheme) : mScheme(scheme) {}

    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        ++mUpdates;
        if (mUpdates == kGiveUpUpdates)
            Quit();
        if (mQuitPushed)
            return;
        if (mLesson < 0)
        {
            if (mMainMenu != nullptr && mTransition == nullptr && ++mMenuUpdates >= 20)
                StartLesson(0);
            return;
        }
        TutorialLogic* logic = Logic();
        if (logic == nullptr || logic->IsExited())
        {
            AfterLesson(logic);
            return;
        }
        Play(*logic);
    }

    const int mScheme;
    int mUpdates = 0;
    bool mQuitPushed = false;
    LessonRecord mRecords[kLessons];

private:
    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }

    void Quit()
    {
        mQuitPushed = true;
        ReleaseKeys();
        PushQuit();
    }

    TutorialLogic* Logic()
    {
        Board* board = static_cast<Board*>(mBoard);
        return board != nullptr ? dynamic_cast<TutorialLogic*>(board->GetLogic()) : nullptr;
    }

    void StartLesson(int lesson)
    {
        // A new player, as the profile dialog makes one, who chose the
        // scheme in the controls dialog before the adventure.
        if (GetCurrentProfile() == nullptr)
            if (Profile* made = mProfileMgr->AddProfile(LarkString("Tess"), false))
                mProfileMgr->SetCurrentProfile(made);
        BulwarkProfile* player = GetCurrentProfile();
        if (player == nullptr)
        {
            Quit();
            return;
        }
        player->SetControlScheme(mScheme);
        LessonRecord& record = mRecords[lesson];
        record.mFlagBefore = player->TestFlag(lesson);
        record.mStarted = StartTutorial(lesson, false);
        mLesson = lesson;
        mLessonLogic = nullptr;
        if (!record.mStarted)
            Quit();
    }

    // The lesson over: its flag read, then (once the adventure it hands
    // over to is up) the next lesson.
    void AfterLesson(TutorialLogic* logic)
    {
        LessonRecord& record = mRecords[mLesson];
        if (logic != nullptr && logic == mLessonLogic && !record.mEnded)
        {
            record.mEnded = true;
            record.mEndUpdate = mUpdates;
            ReleaseKeys();
            if (BulwarkProfile* player = GetCurrentProfile())
                record.mFlagAfter = player->TestFlag(mLesson);
        }
        if (!record.mEnded || mTransition != nullptr || logic != nullptr)
            return;
        if (mLesson + 1 == kLessons)
        {
            Quit();
            return;
        }
        // The first mission's hints would stand over the next lesson.
        GameTest::CloseAllDialogs(*this);
        StartLesson(mLesson + 1);
    }

    void MovePointer(int x, int y)
    {
        GameTest::MovePointerTo(Window(), x, y);
        mLastInput = mUpdates;
    }

    void Click()
    {
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        PushButton(true, SDL_BUTTON_LEFT, x, y);
        PushButton(false, SDL_BUTTON_LEFT, x, y);
        mLastInput = mUpdates;
    }

    void HoldKey(SDL_Keycode key, bool down)
    {
        const bool held = mHeldKeys.count(key) > 0;
        if (held == down)
            return;
        PushKey(down, key, 0);
        if (down)
            mHeldKeys.insert(key);
        else
            mHeldKeys.erase(key);
    }

    void ReleaseKeys()
    {
        const std::set<SDL_Keycode> held = mHeldKeys;
        for (SDL_Keycode key : held)
            HoldKey(key, false);
    }

    bool ClickButtonOf(Dialog* dialog)
    {
        if (dialog == nullptr || dialog->mYesButton == nullptr)
            return false;
        if (mUpdates - mLastInput < kInputPause * 3)
            return true;
        GameTest::ClickWidgetCentre(Window(), mWidgetManager, dialog->mYesButton);
        mLastInput = mUpdates;
        return true;
    }

    // Turns the paddle towards the angle (radians) the way the scheme
    // steers; true once it is there.
    bool TurnTo(Paddle* paddle, float angle)
    {
        const float off = std::remainder(angle - paddle->GetRotation(), 2.0f * kPi);
        if (!SteersByPointer(mScheme))
        {
            const bool there = std::fabs(off) < kKeyTolerance;
            HoldKey(SDLK_LEFT, !there && off > 0.0f);
            HoldKey(SDLK_RIGHT, !there && off < 0.0f);
            return there;
        }
        if (std::fabs(angle - mAimAngle) > 1e-4f || mUpdates - mLastInput > kTurnWait)
        {
            mAimAngle = angle;
            int x = 0;
            int y = 0;
            PointerFor(paddle, angle, x, y);
            MovePointer(x, y);
        }
        return std::fabs(off) < 0.02f && paddle->GetRotation() == paddle->GetTargetAngle();
    }

    // The window point at which the scheme turns the paddle nearest to the
    // angle: on rings about the paddle (6, 7), the screen's centre (8, 9,
    // within the pointer's band) or over the screen (3, 4, 5).
    void PointerFor(Paddle* paddle, float angle, int& x, int& y)
    {
        const Vec2 p = paddle->GetPosition();
        const bool aroundPaddle = mScheme == 6 || mScheme == 7;
        const float cx = aroundPaddle ? p.x * kToScreen : 512.0f;
        const float cy = aroundPaddle ? p.y * kToScreen : 384.0f;
        float best = 1e9f;
        auto consider = [&](int px, int py) {
            if (px < 0 || py < 0 || px > 1023 || py > 767)
                return;
            const float d = std::fabs(std::remainder(paddle->AngleFromMouse(px, py, mScheme) - angle, 2.0f * kPi));
            if (d < best)
            {
                best = d;
                x = px;
                y = py;
            }
        };
        if (mScheme >= 3 && mScheme <= 5)
        {
            for (int py = 0; py < 768; py += 2)
                for (int px = 0; px < 1024; px += 2)
                    consider(px, py);
            return;
        }
        for (float r : {110.0f, 250.0f, 330.0f})
        {
            if (mScheme >= 8 && r > 110.0f)
                break;
            for (int i = 0; i < 2880; ++i)
            {
                const float a = static_cast<float>(i) * kPi / 1440.0f;
                consider(static_cast<int>(std::lround(cx + r * std::cos(a))),
                         static_cast<int>(std::lround(cy - r * std::sin(a))));
            }
        }
    }

    // The first orb that a shot may still pop.
    WaterBall* TargetOrb(LevelInstance* level)
    {
        for (const RefPtr<PhysObj>& obj : level->GetObjects())
            if (obj->GetClassType() == WaterBall::kClassType && obj->IsVisible() && obj->IsCollidable())
                return static_cast<WaterBall*>(obj.Get());
        return nullptr;
    }

    // The paddle angle that launches the ball from the paddle onto the orb
    // (the ball leaves square to the paddle's face), spread round it as
    // the shots at the orb miss.
    bool AngleAtOrb(LevelInstance* level, Paddle* paddle, float& angle)
    {
        WaterBall* orb = TargetOrb(level);
        if (orb == nullptr)
            return false;
        const Vec2 o = orb->GetPosition();
        const Vec2 p = paddle->GetPosition();
        // The first lesson's paddle stands in the middle of the field, where
        // the aim reckons from.
        float ux = 0.0f;
        float uy = 0.0f;
        if (!GameTest::BallisticAim(level, o.x, o.y, ux, uy, GameTest::StraightShot::kTake))
        {
            ux = o.x - p.x;
            uy = p.y - o.y;
        }
        angle = std::atan2(uy, ux) - kPi / 2.0f + Spread(orb);
        return true;
    }

    // 0, then 0.04 radians further each way for each miss at the same orb.
    float Spread(const void* target)
    {
        if (target != mSpreadTarget)
        {
            mSpreadTarget = target;
            mMisses = 0;
        }
        static const int kSteps[9] = {0, 1, -1, 2, -2, 3, -3, 4, -4};
        return 0.04f * static_cast<float>(kSteps[mMisses % 9]);
    }

    void Shoot(Paddle* paddle)
    {
        if (!paddle->HasBallsReady() || mUpdates - mLastInput < kInputPause)
            return;
        Click();
        ++mRecords[mLesson].mShots;
    }

    void Play(TutorialLogic& logic)
    {
        LessonRecord& record = mRecords[mLesson];
        if (mLessonLogic == nullptr)
            mLessonLogic = &logic;
        const int step = logic.GetCurrentStep();
        record.mStepsSeen.insert(step);
        if (getenv("TUTORIAL_PLAY_TRACE") != nullptr && mUpdates % 500 == 0)
            std::fprintf(stderr, "scheme %d lesson %d update %d step %d pending %d shots %d\n", mScheme, mLesson,
                         mUpdates, step, logic.GetPendingStep(), record.mShots);
        if (mTransition != nullptr)
            return;
        if (Dialog* hint = GetDialog(TutorialDialog::kDialogId))
        {
            ReleaseKeys();
            if (ClickButtonOf(hint) && mUpdates == mLastInput)
                record.mDialogsClosed.insert(static_cast<TutorialDialog*>(hint)->mTextId);
            return;
        }
        if (Dialog* options = GetDialog(kOptionsDialog))
        {
            if (step == 13)
                ClickButtonOf(options);
            return;
        }
        LevelInstance* level = logic.GetLevel();
        Paddle* paddle = level != nullptr ? level->GetPaddle() : nullptr;
        if (paddle == nullptr)
            return;
        CountMiss(logic, level);
        if (logic.GetPendingStep() != 0)
        {
            ReleaseKeys();
            return;
        }
        PlayStep(logic, step, level, paddle);
    }

    bool InPlayTooLong(LevelInstance* level) const
    {
        return level->GetPlayState() == LevelInstance::kShotInPlay && mUpdates - mInPlaySince > kLongShot;
    }

    // A shot that ends without a pop is a miss at the same target.
    void CountMiss(TutorialLogic& logic, LevelInstance* level)
    {
        const bool inPlay = level->GetPlayState() == LevelInstance::kShotInPlay && !level->GetBalls().empty();
        if (mWasInPlay && !inPlay && level->GetPopCount() == 0 && logic.GetPendingStep() == 0)
            ++mMisses;
        if (inPlay && !mWasInPlay)
            mInPlaySince = mUpdates;
        mWasInPlay = inPlay;
    }

    void PlayStep(TutorialLogic& logic, int step, LevelInstance* level, Paddle* paddle)
    {
        switch (step)
        {
        case 3:
        case 4:
        case 5:
        case 8:
        case 10:
            TurnTo(paddle, logic.GetMarkerAngle());
            break;
        case 6:
        case 9:
            // Aimed by the marker (or by the previous step's turn).
            ReleaseKeys();
            Shoot(paddle);
            break;
        case 7:
        {
            float angle = 0.0f;
            if (InPlayTooLong(level))
            {
                // A ball bouncing up and down on the paddle: a player turns
                // the paddle to set it free.
                TurnTo(paddle, mAimAngle + 0.7f);
                break;
            }
            if (AngleAtOrb(level, paddle, angle) &&
                (TurnTo(paddle, angle) || mUpdates - mLastTurn > kTurnWait))
            {
                ReleaseKeys();
                Shoot(paddle);
                mLastTurn = mUpdates;
            }
            break;
        }
        case 12:
            if (mUpdates - mLastInput > kInputPause * 3)
            {
                PushKey(true, SDLK_ESCAPE, 0);
                PushKey(false, SDLK_ESCAPE, 0);
                mLastInput = mUpdates;
            }
            break;
        case 16:
        case 17:
            HoldKey(SDLK_TAB, true);
            break;
        default:
            ReleaseKeys();
            break;
        }
    }

    int mLesson = -1;
    TutorialLogic* mLessonLogic = nullptr; // compared only
    int mMenuUpdates = 0;
    int mLastInput = -1000;
    int mLastTurn = -1000;
    float mAimAngle = 1000.0f;
    const void* mSpreadTarget = nullptr; // compared only
    int mMisses = 0;
    bool mWasInPlay = false;
    int mInPlaySince = 0;
    std::set<SDL_Keycode> mHeldKeys;
};

class TutorialPlay : public GameTest::GameWindowTest, public ::testing::WithParamInterface<int>
{
};

// The steps each lesson runs through, and its closing dialog.
struct LessonSteps
{
    int mFirst;
    int mLast;
    int mOpeningDialog;
    int mClosingDialog;
};

constexpr LessonSteps kLessonSteps[kLessons] = {{2, 14, 1057, 1075}, {15, 19, 1071, 1074}};

}

TEST_P(TutorialPlay, EveryLessonRunsToItsClosingDialogAndSetsItsFlag)
{
    TutorialPlayApp app(GetParam());
    app.Init();
    app.mSpeed = 8.0;
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.GetExitStatus(), 0);

    for (int lesson = 0; lesson < kLessons; ++lesson)
    {
        SCOPED_TRACE("lesson " + std::to_string(lesson));
        const LessonRecord& record = app.mRecords[lesson];
        ASSERT_TRUE(record.mStarted) << "the lesson starts for a player without its flag";
        EXPECT_FALSE(record.mFlagBefore);
        ASSERT_TRUE(record.mEnded) << "the lesson did not end after " << app.mUpdates << " updates, last step "
                                   << (record.mStepsSeen.empty() ? 0 : *record.mStepsSeen.rbegin()) << ", shots "
                                   << record.mShots;
        const LessonSteps& steps = kLessonSteps[lesson];
        EXPECT_TRUE(record.mDialogsClosed.count(steps.mOpeningDialog)) << "the opening dialog";
        EXPECT_TRUE(record.mDialogsClosed.count(steps.mClosingDialog)) << "the closing dialog";
        for (int step = steps.mFirst; step <= steps.mLast; ++step)
            EXPECT_TRUE(record.mStepsSeen.count(step)) << "step " << step;
        EXPECT_TRUE(record.mFlagAfter) << "the lesson's flag in the profile";
        std::printf("scheme %d lesson %d over at update %d after %d shots\n", app.mScheme, lesson, record.mEndUpdate,
                    record.mShots);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScheme, TutorialPlay, ::testing::Range(0, 10),
                         [](const ::testing::TestParamInfo<int>& info) { return "Scheme" + std::to_string(info.param); });
