// The tutorial played in a real window (Xvfb) by real SDL mouse and key
// events: all four lessons with every steering scheme of the controls
// dialog, and the first lesson with the pointer kept at either end of the
// band the centre option allows, one after the other in one game. The game
// starts as main starts it; a new player, who chose the scheme before the
// adventure, is walked by a scripted player through each lesson to its
// closing dialog, which must set the lesson's flag in the profile. The
// player does what each step asks, the way the scheme steers: it turns the
// paddle with the pointer (placed where the scheme turns the paddle to the
// angle wanted, or moved off the centre by as much as the turn wants for
// the schemes that hold it there); it aims from the game's own state (the
// orbs, the block, the falling ball and the ball's energy), closes the
// dialogs with their buttons, opens and closes the options, holds Tab to
// fast-forward, and turns the paddle out of a ball's endless straight
// bounce.
//
// Long: the forty-two lessons take a few minutes under the sanitizers, so
// the test carries a COST. The game updates many times per drawn frame
// (the lessons wait on updates, not on the clock).
#include "MyApp.h"

#include "Line.h"
#include "PhysObj.h"
#include "Vec2.h"
#include "levels/LevelInstance.h"
#include "objects/BlockRect.h"
#include "objects/MyBall.h"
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
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Lark;

namespace
{

constexpr float kPi = 3.14159265f;
constexpr float kToScreen = 1.28f;
constexpr int kSchemes = 10;
constexpr int kLessons = 4;
// A lesson that has not ended after this many updates ends the walk (the
// longest takes about 3000).
constexpr int kRunGiveUp = 15000;
// Updates between two inputs of the scripted player.
constexpr int kInputPause = 15;
// A ball in play this long is caught in an endless bounce.
constexpr int kLongShot = 1500;
// The paddle's turn for one pixel of the mouse's movement at the normal
// mouse speed (the schemes that hold the pointer at the centre).
constexpr float kMouseStep = 0.01f;
// Where a held ball sits off the paddle's middle line, play-field units.
constexpr float kSeat = 17.0f;
constexpr int kOptionsDialog = 32;

// The steering schemes of the controls dialog: 0, 1 and 2 hold the pointer
// at the centre and turn the paddle by the mouse's movement, 3 to 9 turn it
// to where the pointer stands.
bool SteersByPointer(int scheme)
{
    return scheme >= 3 && scheme <= 9;
}

// The field as the scripted player reckons with it: the ball flies under
// gravity with the speed its energy gives (the level's ball ceiling is
// where it would stop) and bounces without loss off the block's box and
// the paddle's faces; it reaches the orb when it comes within both radii.
struct FieldModel
{
    float mCeiling = 20.0f;
    float mBallRadius = 8.0f;
    bool mBlock = false;
    float mBox[4] = {}; // left, top, right, bottom
    bool mPaddleBounces = false;
    Vec2 mPaddle;
    float mPaddleAngle = 0.0f;
    float mPaddleHalfLength = 100.0f;
    float mPaddleHalfThickness = 8.0f;
    Vec2 mOrb;
    float mReach = 20.0f;

    float SpeedAt(float y) const { return std::sqrt(std::max(0.0f, 2.0f * gGravity * (y - mCeiling))); }

    // Whether the ball from p with velocity v meets the orb before it
    // leaves the field.
    bool Reaches(Vec2 p, Vec2 v) const
    {
        const float nx = -std::sin(mPaddleAngle);
        const float ny = -std::cos(mPaddleAngle);
        for (int i = 0; i < 1500; ++i)
        {
            const Vec2 before = p;
            v.y += gGravity;
            p.x += v.x;
            p.y += v.y;
            if (p.y > 650.0f || p.x < -50.0f || p.x > 850.0f)
                return false;
            const float ox = p.x - mOrb.x;
            const float oy = p.y - mOrb.y;
            if (ox * ox + oy * oy < mReach * mReach)
                return true;
            const float r = mBallRadius;
            if (mBlock && p.x > mBox[0] - r && p.x < mBox[2] + r && p.y > mBox[1] - r && p.y < mBox[3] + r)
            {
                if (before.x <= mBox[0] - r || before.x >= mBox[2] + r)
                    v.x = -v.x;
                else
                    v.y = -v.y;
                p = before;
            }
            if (mPaddleBounces)
            {
                const float dx = p.x - mPaddle.x;
                const float dy = p.y - mPaddle.y;
                const float across = dx * nx + dy * ny;
                const float along = dx * ny - dy * nx;
                const float vn = v.x * nx + v.y * ny;
                if (std::fabs(across) < mPaddleHalfThickness + r && std::fabs(along) < mPaddleHalfLength &&
                    vn * across < 0.0f)
                {
                    v.x -= 2.0f * vn * nx;
                    v.y -= 2.0f * vn * ny;
                    p = before;
                }
            }
        }
        return false;
    }
};

// The middle of the widest run of candidate angles (from, stepped by step)
// that pass the test; the spread picks a neighbouring run or a place off
// the middle after misses. False when none passes.
template <class Test>
bool WidestRun(float from, float step, int count, int misses, Test passes, float& angle)
{
    std::vector<std::pair<int, int>> runs; // first, length
    for (int i = 0; i < count; ++i)
    {
        if (!passes(from + step * static_cast<float>(i)))
            continue;
        if (!runs.empty() && runs.back().first + runs.back().second == i)
            ++runs.back().second;
        else
            runs.emplace_back(i, 1);
    }
    if (runs.empty())
        return false;
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const auto& run = runs[static_cast<size_t>(misses / 3) % runs.size()];
    static const float kPlace[3] = {0.5f, 0.3f, 0.7f};
    angle = from + step * (static_cast<float>(run.first) + kPlace[misses % 3] * static_cast<float>(run.second - 1));
    return true;
}

// One lesson walked: with a steering scheme and a mouse speed (the second
// setting of the controls dialog; for the schemes that aim about the
// screen's centre it sets the band the pointer is kept in).
struct WalkRun
{
    int mScheme;
    int mLesson;
    int mMouseSpeed;
};

// Every lesson with every scheme at the normal speed; then the first lesson
// with the pointer kept furthest from and nearest to the centre.
std::vector<WalkRun> AllRuns()
{
    std::vector<WalkRun> runs;
    for (int scheme = 0; scheme < kSchemes; ++scheme)
        for (int lesson = 0; lesson < kLessons; ++lesson)
            runs.push_back({scheme, lesson, 2});
    runs.push_back({9, 0, 0});
    runs.push_back({9, 0, 4});
    return runs;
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
    int mUpdates = 0;
};

class TutorialWalkApp : public MyApp
{
public:
    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        ++mUpdates;
        // A lesson that has not ended after this many updates is stuck. The
        // loading before the menu runs on its own thread, at the machine's
        // pace, so it is waited for however many updates it takes (ctest's
        // timeout is the backstop).
        if (mRun >= 0 && mUpdates - mRunStart == kRunGiveUp)
            Quit();
        if (mQuitPushed)
            return;
        if (mRun < 0)
        {
            if (mMainMenu != nullptr && mTransition == nullptr && ++mMenuUpdates >= 20)
                StartRun(0);
            return;
        }
        TutorialLogic* logic = Logic();
        if (logic == nullptr || logic->IsExited() || logic != mRunLogic)
        {
            AfterLesson(logic);
            return;
        }
        Play(*logic);
    }

    int mUpdates = 0;
    bool mQuitPushed = false;
    const std::vector<WalkRun> mRuns = AllRuns();
    std::vector<LessonRecord> mRecords = std::vector<LessonRecord>(mRuns.size());

private:
    int Scheme() const { return mRuns[static_cast<size_t>(mRun)].mScheme; }
    int Lesson() const { return mRuns[static_cast<size_t>(mRun)].mLesson; }
    LessonRecord& Record() { return mRecords[static_cast<size_t>(mRun)]; }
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

    // A new player, as the profile dialog makes one, who chose the scheme
    // in the controls dialog and has not had the lesson yet.
    void StartRun(int run)
    {
        mRun = run;
        mRunLogic = nullptr;
        mRunStart = mUpdates;
        mMisses = 0;
        mSpreadTarget = -1;
        mAimKey = -1;
        mWasInPlay = false;
        mAimAngle = 1000.0f;
        if (GetCurrentProfile() == nullptr)
            if (Profile* made = mProfileMgr->AddProfile(LarkString("Tess"), false))
                mProfileMgr->SetCurrentProfile(made);
        BulwarkProfile* player = GetCurrentProfile();
        if (player == nullptr)
        {
            Quit();
            return;
        }
        player->SetControlScheme(Scheme());
        player->SetControlLevel(mRuns[static_cast<size_t>(mRun)].mMouseSpeed);
        player->SetFlag(Lesson(), false);
        LessonRecord& record = Record();
        record.mFlagBefore = player->TestFlag(Lesson());
        record.mStarted = StartTutorial(Lesson(), false);
        if (!record.mStarted)
            Quit();
    }

    // The lesson over: its flag read, then (once the adventure it hands
    // over to is up) the next lesson.
    void AfterLesson(TutorialLogic* logic)
    {
        LessonRecord& record = Record();
        if (mRunLogic == nullptr)
        {
            // The lesson has not come up yet: the screen wipe runs.
            if (logic != nullptr && mTransition == nullptr)
                mRunLogic = logic;
            return;
        }
        if (!record.mEnded)
        {
            record.mEnded = logic != nullptr && logic == mRunLogic && logic->IsExited();
            if (!record.mEnded)
            {
                Quit(); // left the lesson some other way
                return;
            }
            record.mUpdates = mUpdates - mRunStart;
            ReleaseKeys();
            if (BulwarkProfile* player = GetCurrentProfile())
                record.mFlagAfter = player->TestFlag(Lesson());
            if (getenv("TUTORIAL_PLAY_TRACE") != nullptr)
                std::fprintf(stderr, "scheme %d lesson %d over after %d updates, %d shots\n", Scheme(), Lesson(),
                             record.mUpdates, record.mShots);
        }
        if (mTransition != nullptr || logic != nullptr)
            return;
        if (mRun + 1 == static_cast<int>(mRuns.size()))
        {
            Quit();
            return;
        }
        // The first mission's hints would stand over the next lesson.
        GameTest::CloseAllDialogs(*this);
        StartRun(mRun + 1);
    }

    // ---- Inputs, as the desktop delivers them.

    void MovePointer(int x, int y)
    {
        x = std::clamp(x, 0, 1023);
        y = std::clamp(y, 0, 767);
        mWidgetManager->LogicalToMouse(x, y);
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

    void PressKey(SDL_Keycode key)
    {
        PushKey(true, key, 0);
        PushKey(false, key, 0);
        mLastInput = mUpdates;
    }

    void HoldKey(SDL_Keycode key, bool down)
    {
        if ((mHeldKeys.count(key) > 0) == down)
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

    // Clicks the dialog's button once it has had time to come up.
    void ClickButtonOf(Dialog* dialog, bool tutorialDialog)
    {
        if (dialog->mYesButton == nullptr || mUpdates - mLastInput < kInputPause * 3)
            return;
        GameTest::ClickWidgetCentre(Window(), mWidgetManager, dialog->mYesButton);
        mLastInput = mUpdates;
        if (tutorialDialog)
            Record().mDialogsClosed.insert(static_cast<TutorialDialog*>(dialog)->mTextId);
    }

    // ---- Turning the paddle the way the scheme steers.

    // The design-space point at which the scheme turns the paddle to the
    // angle (or, with eitherWay, to the angle or half a turn from it).
    void PointerFor(Paddle* paddle, float angle, bool eitherWay, int& x, int& y)
    {
        const int scheme = Scheme();
        const float turn = eitherWay ? kPi : 2.0f * kPi;
        if (scheme >= 3 && scheme <= 5)
        {
            // Absolute angles along one axis (3 along the middle column):
            // the copy of the angle that the axis reaches, nearest the
            // paddle's.
            float best = 1e9f;
            for (int k = -4; k <= 4; ++k)
            {
                const float a = angle + static_cast<float>(k) * turn;
                int px = 512;
                int py = 384;
                // The turn range: scheme 5 at the top edge.
                const float s = paddle->AngleFromMouse(512, 0, 5);
                if (scheme == 4)
                    px = static_cast<int>(std::lround(512.0f * (1.0f - a / s)));
                else
                    py = static_cast<int>(std::lround(384.0f * (1.0f - a / s)));
                if (px < 0 || px > 1023 || py < 0 || py > 767)
                    continue;
                const float off = std::fabs(a - paddle->GetRotation());
                if (off < best)
                {
                    best = off;
                    x = px;
                    y = py;
                }
            }
            return;
        }
        // Around the paddle (6, 7) or the screen's centre (8, 9): the end
        // (7, 9) or the front (6, 8) points at the pointer, which stands
        // within the pointer's band for 8 and 9.
        const Vec2 p = paddle->GetPosition();
        const bool aroundPaddle = scheme == 6 || scheme == 7;
        const float cx = aroundPaddle ? p.x * kToScreen : 512.0f;
        const float cy = aroundPaddle ? p.y * kToScreen : 384.0f;
        const float b = angle + (scheme == 6 || scheme == 8 ? kPi / 2.0f : 0.0f);
        const float r = 100.0f;
        x = static_cast<int>(std::lround(cx + r * std::cos(b)));
        y = static_cast<int>(std::lround(cy - r * std::sin(b)));
        if (eitherWay && (x < 0 || x > 1023 || y < 0 || y > 767))
        {
            x = static_cast<int>(std::lround(cx - r * std::cos(b)));
            y = static_cast<int>(std::lround(cy + r * std::sin(b)));
        }
    }

    // The schemes that hold the pointer at the centre turn the paddle by the
    // mouse's movement: one move of the pointer off the centre turns it by
    // the mouse speed's step a pixel, then the board puts the pointer back.
    // The next move waits until the paddle has taken the last one.
    bool NudgeTo(float off, bool resting, float tolerance)
    {
        if (std::fabs(off) < tolerance && resting)
            return true;
        const bool taken = std::fabs(off - mOffAtNudge) > 0.004f || mUpdates - mLastInput > 400;
        if (!resting || mUpdates - mLastInput < kInputPause || !taken)
            return false;
        const int pixels = std::clamp(static_cast<int>(std::lround(-off / kMouseStep)), -150, 150);
        if (pixels == 0)
            return resting;
        mOffAtNudge = off;
        if (Scheme() == 2)
            MovePointer(512, 384 + pixels);
        else
            MovePointer(512 + pixels, 384);
        return false;
    }

    // Turns the paddle towards the angle (radians); true once it rests
    // there. eitherWay: a paddle without balls may lie half a turn round.
    bool TurnTo(Paddle* paddle, float angle, bool eitherWay, float tolerance)
    {
        const float turn = eitherWay ? kPi : 2.0f * kPi;
        const float off = std::remainder(angle - paddle->GetRotation(), turn);
        const bool resting = paddle->GetRotation() == paddle->GetTargetAngle();
        if (!SteersByPointer(Scheme()))
            return NudgeTo(off, resting, tolerance);
        // Near enough once the pointer has stood for this angle a while: a
        // pointer kept close to the centre turns the paddle in coarse steps.
        const bool placed = std::fabs(angle - mAimAngle) <= 1e-4f && mUpdates - mLastInput >= kInputPause;
        const bool there = resting && (std::fabs(off) < tolerance || (placed && std::fabs(off) < 0.04f));
        // Again after a while: the game puts the pointer on the paddle's
        // aim when a dialog closes.
        if (std::fabs(angle - mAimAngle) > 1e-4f || (!there && mUpdates - mLastInput > 100))
        {
            mAimAngle = angle;
            int x = 512;
            int y = 384;
            PointerFor(paddle, angle, eitherWay, x, y);
            MovePointer(x, y);
        }
        return there;
    }

    void Shoot(Paddle* paddle)
    {
        if (!paddle->HasBallsReady() || mUpdates - mLastInput < kInputPause)
            return;
        ReleaseKeys();
        Click();
        ++Record().mShots;
    }

    // ---- Reading the field.

    WaterBall* TargetOrb(LevelInstance* level)
    {
        for (const RefPtr<PhysObj>& obj : level->GetObjects())
            if (obj->GetClassType() == WaterBall::kClassType && obj->IsVisible() && obj->IsCollidable())
                return static_cast<WaterBall*>(obj.Get());
        return nullptr;
    }

    // The block's box (left, top, right, bottom); false without a block.
    bool BlockBox(LevelInstance* level, float box[4])
    {
        for (const RefPtr<PhysObj>& obj : level->GetObjects())
        {
            if (obj->GetClassType() != BlockRect::kClassType)
                continue;
            box[0] = box[1] = 1e9f;
            box[2] = box[3] = -1e9f;
            for (const RefPtr<Line>& edge : static_cast<BlockRect*>(obj.Get())->GetEdges())
            {
                const Vec2 s = edge->GetStart();
                box[0] = std::min(box[0], s.x);
                box[1] = std::min(box[1], s.y);
                box[2] = std::max(box[2], s.x);
                box[3] = std::max(box[3], s.y);
            }
            return true;
        }
        return false;
    }

    // The model of the field as it stands, aimed at the first orb.
    bool Model(LevelInstance* level, Paddle* paddle, FieldModel& model)
    {
        WaterBall* orb = TargetOrb(level);
        if (orb == nullptr)
            return false;
        const float cap = level->GetBallCeiling();
        model.mCeiling = cap > 100.0f ? 20.0f : cap;
        if (!level->GetBalls().empty())
            model.mBallRadius = static_cast<MyBall*>(level->GetBalls().front().Get())->GetRadius();
        model.mBlock = BlockBox(level, model.mBox);
        model.mPaddle = paddle->GetPosition();
        model.mPaddleHalfLength = 0.0f;
        for (const RefPtr<Line>& edge : paddle->GetEdges())
        {
            const Vec2 e = edge->GetStart();
            model.mPaddleHalfLength = std::max(model.mPaddleHalfLength, std::hypot(e.x - model.mPaddle.x, e.y - model.mPaddle.y));
        }
        model.mPaddleHalfThickness = kSeat - model.mBallRadius;
        model.mOrb = orb->GetPosition();
        // Within both radii, less a little for the model's coarseness.
        model.mReach = orb->GetRadius() + model.mBallRadius - 2.0f;
        if (static_cast<int>(model.mOrb.x) * 1000 + static_cast<int>(model.mOrb.y) != mSpreadTarget)
        {
            mSpreadTarget = static_cast<int>(model.mOrb.x) * 1000 + static_cast<int>(model.mOrb.y);
            mMisses = 0;
        }
        return true;
    }

    // The paddle angle that launches the held ball onto the orb.
    bool AimFromPaddle(LevelInstance* level, Paddle* paddle, float& angle)
    {
        FieldModel model;
        if (!Model(level, paddle, model))
            return false;
        const auto passes = [&](float a) {
            const Vec2 n(-std::sin(a), -std::cos(a));
            const Vec2 seat(model.mPaddle.x + kSeat * n.x, model.mPaddle.y + kSeat * n.y);
            const float speed = model.SpeedAt(seat.y);
            return model.Reaches(Vec2(seat.x + n.x * speed, seat.y + n.y * speed), Vec2(n.x * speed, n.y * speed));
        };
        return WidestRun(-kPi, 0.004f, 1571, mMisses, passes, angle);
    }

    // The paddle angle that bounces the ball falling from the custom launch
    // onto the orb.
    bool AimForFall(TutorialLogic& logic, LevelInstance* level, Paddle* paddle, float& angle)
    {
        FieldModel model;
        if (!Model(level, paddle, model))
            return false;
        model.mPaddleBounces = true;
        const float launch = logic.GetLaunchAngle() * kPi / 180.0f;
        const Vec2 from(logic.GetLaunchX(), logic.GetLaunchY());
        const float speed = model.SpeedAt(from.y);
        const auto passes = [&](float a) {
            model.mPaddleAngle = a;
            return model.Reaches(from, Vec2(std::cos(launch) * speed, -std::sin(launch) * speed));
        };
        return WidestRun(-kPi / 2.0f, 0.004f, 786, mMisses, passes, angle);
    }

    // The aim, reckoned once for each try at a target.
    bool Aim(TutorialLogic& logic, LevelInstance* level, Paddle* paddle, bool fall, float& angle)
    {
        const int step = logic.GetCurrentStep();
        const long key = (static_cast<long>(step) * 1000 + logic.GetVisits(step)) * 1000 + mMisses;
        if (key != mAimKey)
        {
            mAimKey = key;
            mAimFound = fall ? AimForFall(logic, level, paddle, mAim) : AimFromPaddle(level, paddle, mAim);
        }
        angle = mAim;
        return mAimFound;
    }

    // ---- The lessons.

    void Play(TutorialLogic& logic)
    {
        LessonRecord& record = Record();
        const int step = logic.GetCurrentStep();
        record.mStepsSeen.insert(step);
        if (getenv("TUTORIAL_PLAY_TRACE") != nullptr && mUpdates % 500 == 0)
            std::fprintf(stderr, "scheme %d lesson %d update %d step %d pending %d shots %d misses %d\n", Scheme(),
                         Lesson(), mUpdates, step, logic.GetPendingStep(), record.mShots, mMisses);
        if (mTransition != nullptr)
            return;
        if (Dialog* hint = GetDialog(TutorialDialog::kDialogId))
        {
            ReleaseKeys();
            ClickButtonOf(hint, true);
            return;
        }
        if (Dialog* options = GetDialog(kOptionsDialog))
        {
            if (step == 13)
                ClickButtonOf(options, false);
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
        if (InPlayTooLong(level) && logic.IsAimAllowed())
        {
            // A ball bouncing straight up and down: a player turns the
            // paddle to set it free.
            TurnTo(paddle, paddle->GetRotation() + 0.5f, false, 0.02f);
            return;
        }
        PlayStep(logic, step, level, paddle);
    }

    bool InPlayTooLong(LevelInstance* level) const
    {
        return level->GetPlayState() == LevelInstance::kShotInPlay && mWasInPlay && mUpdates - mInPlaySince > kLongShot;
    }

    bool BallInFlight(LevelInstance* level) const
    {
        if (level->GetPlayState() != LevelInstance::kShotInPlay)
            return false;
        for (const RefPtr<PhysObj>& ball : level->GetBalls())
            if (!static_cast<MyBall*>(ball.Get())->IsHeld())
                return true;
        return false;
    }

    // A shot that ends without a pop is a miss at the same target.
    void CountMiss(TutorialLogic& logic, LevelInstance* level)
    {
        const bool inPlay = BallInFlight(level);
        if (mWasInPlay && !inPlay && level->GetPopCount() == 0 && logic.GetPendingStep() == 0)
            ++mMisses;
        if (inPlay && !mWasInPlay)
            mInPlaySince = mUpdates;
        mWasInPlay = inPlay;
    }

    void PlayStep(TutorialLogic& logic, int step, LevelInstance* level, Paddle* paddle)
    {
        float angle = 0.0f;
        switch (step)
        {
        case 3:
        case 4:
        case 5:
        case 8:
        case 10:
            TurnTo(paddle, logic.GetMarkerAngle(), !paddle->HoldsBalls(), 0.03f);
            break;
        case 6:
        case 9:
            // Aimed by the marker of the step before.
            Shoot(paddle);
            break;
        case 7:
        case 21:
            if (BallInFlight(level))
            {
                HoldKey(SDLK_TAB, Lesson() > 0);
                break;
            }
            HoldKey(SDLK_TAB, false);
            if (paddle->HasBallsReady() && Aim(logic, level, paddle, false, angle) && TurnTo(paddle, angle, false, 0.015f))
                Shoot(paddle);
            break;
        case 12:
            if (mUpdates - mLastInput > kInputPause * 3)
                PressKey(SDLK_ESCAPE);
            break;
        case 16:
        case 17:
            HoldKey(SDLK_TAB, true);
            break;
        case 25:
            if (BallInFlight(level))
            {
                HoldKey(SDLK_TAB, true);
                break;
            }
            HoldKey(SDLK_TAB, false);
            // The ball waits in the air: turn, then let it fall.
            if (!level->GetBalls().empty() && Aim(logic, level, paddle, true, angle) &&
                TurnTo(paddle, angle, true, 0.015f) && mUpdates - mLastInput >= kInputPause)
            {
                ReleaseKeys();
                Click();
                ++Record().mShots;
            }
            break;
        default:
            ReleaseKeys();
            break;
        }
    }

    int mRun = -1;
    TutorialLogic* mRunLogic = nullptr; // compared only
    int mRunStart = 0;
    int mMenuUpdates = 0;
    int mLastInput = -1000;
    float mAimAngle = 1000.0f;
    float mOffAtNudge = 1000.0f;
    int mSpreadTarget = -1;
    int mMisses = 0;
    long mAimKey = -1;
    float mAim = 0.0f;
    bool mAimFound = false;
    bool mWasInPlay = false;
    int mInPlaySince = 0;
    std::set<SDL_Keycode> mHeldKeys;
};

class TutorialPlay : public GameTest::GameWindowTest
{
};

// The steps each lesson runs through, and its opening and closing dialogs.
struct LessonSteps
{
    int mFirst;
    int mLast;
    int mOpeningDialog;
    int mClosingDialog;
};

constexpr LessonSteps kLessonSteps[kLessons] = {
    {2, 14, 1057, 1075}, {15, 19, 1071, 1074}, {20, 23, 1076, 1079}, {24, 27, 1080, 1085}};

}

TEST_F(TutorialPlay, EveryLessonWithEverySteeringSchemeRunsToItsClosingDialogAndSetsItsFlag)
{
    const auto started = std::chrono::steady_clock::now();
    TutorialWalkApp app;
    app.Init();
    // Up to a thousand updates to a drawn frame: the walk waits on updates
    // and on what the game shows, never on the clock, and drawing is most
    // of the cost under the sanitizers.
    app.mSpeed = 100.0;
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.GetExitStatus(), 0);
    std::printf("the walk took %d updates, %.0f s\n", app.mUpdates,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());

    for (size_t i = 0; i < app.mRuns.size(); ++i)
    {
        const WalkRun& run = app.mRuns[i];
        SCOPED_TRACE("scheme " + std::to_string(run.mScheme) + " lesson " + std::to_string(run.mLesson) +
                     " mouse speed " + std::to_string(run.mMouseSpeed));
        const LessonRecord& record = app.mRecords[i];
        ASSERT_TRUE(record.mStarted) << "the lesson starts for a player without its flag";
        EXPECT_FALSE(record.mFlagBefore);
        ASSERT_TRUE(record.mEnded) << "the lesson did not end, last step "
                                   << (record.mStepsSeen.empty() ? 0 : *record.mStepsSeen.rbegin()) << ", shots "
                                   << record.mShots;
        const LessonSteps& steps = kLessonSteps[run.mLesson];
        EXPECT_TRUE(record.mDialogsClosed.count(steps.mOpeningDialog)) << "the opening dialog";
        EXPECT_TRUE(record.mDialogsClosed.count(steps.mClosingDialog)) << "the closing dialog";
        for (int step = steps.mFirst; step <= steps.mLast; ++step)
            EXPECT_TRUE(record.mStepsSeen.count(step)) << "step " << step;
        EXPECT_TRUE(record.mFlagAfter) << "the lesson's flag in the profile";
        std::printf("scheme %d lesson %d mouse speed %d: %d updates, %d shots\n", run.mScheme, run.mLesson,
                    run.mMouseSpeed, record.mUpdates, record.mShots);
    }
}
