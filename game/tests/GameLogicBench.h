/*
 * Sets up a 1024x768 test application whose board widget has focus and the mouse over it, a
 * RecordingLogic attached to that board, and a level holding a paddle, a ball and a block. The
 * logic gets its replay manager through gReplayControlFactory, which the constructor points at
 * FakeReplayControl only while the logic is made; that is why Replays() can cast back to the fake.
 * Tests steer input by writing the widget manager's mouse and key fields, set modes on the fake,
 * and read what the logic applied from mEvents. Global sync-check state is reset on construction
 * and on teardown.
 */
#pragma once
// A game mode on a board that has the control (focus, active application,
// mouse over it) on an application with a test platform, over a small level
// with a paddle; the events the mode applies are recorded, the replay
// manager is a fake whose mode the test sets.
#include "GameBench.h"
#include "objects/BlockRect.h"
#include "objects/Material.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "play/GameTransition.h"
#include "play/PlayerProfileLink.h"
#include "play/ReplayControl.h"
#include "play/ReplayEvent.h"
#include "tests/support/TestPlatform.h"
#include "widgets/WidgetManager.h"

#include <set>
#include <string>
#include <vector>

// A replay manager whose mode the test sets; it keeps what is recorded.
class FakeReplayControl : public Lark::NullReplayControl
{
public:
    // Reports whatever mode the test, or the last start or stop call, set.
    Mode GetMode() const override { return mMode; }
    // Keeps every event in the order received, for the tests to inspect.
    void AddEvent(const Lark::ReplayEvent& event) override { mRecorded.push_back(event); }
    void StartRecording() override
    {
        mCalls.push_back("StartRecording");
        mMode = kRecording;
    }
    void StopRecording() override
    {
        mCalls.push_back("StopRecording");
        mMode = kIdle;
    }
    // Post-decrement: with mPreRoll 2 the calls return false, false, then true, so the first two
    // steps are held back.
    bool PlaybackStep() override
    {
        mCalls.push_back("PlaybackStep");
        return mPreRoll-- <= 0;
    }
    bool StartPlayback() override
    {
        mCalls.push_back("StartPlayback");
        // A refused start leaves the mode as it was.
        if (mRefusePlayback)
            return false;
        mMode = kPlaying;
        return true;
    }
    void StopPlayback() override
    {
        mCalls.push_back("StopPlayback");
        mMode = kIdle;
    }
    // Only logs the call; mRecorded and mSyncEvents keep their contents.
    void Clear() override { mCalls.push_back("Clear"); }
    int GetReplayCount() const override { return mCount; }
    // Keeps a copy stamped with the given update and always accepts it.
    bool InsertSyncEvent(const Lark::ReplayEvent& event, int update) override
    {
        Lark::ReplayEvent stamped = event;
        stamped.mUpdate = update;
        mSyncEvents.push_back(stamped);
        return true;
    }

    Mode mMode = kIdle;
    int mPreRoll = 0;
    int mCount = 0;
    bool mRefusePlayback = false;
    // Names of the start, stop, step and clear calls in the order they were made, for tests that
    // compare the sequence.
    std::vector<std::string> mCalls;
    std::vector<Lark::ReplayEvent> mRecorded;
    std::vector<Lark::ReplayEvent> mSyncEvents;
};

// The real mode base; it only records the events it applies.
class RecordingLogic : public Lark::GameLogic
{
public:
    explicit RecordingLogic(Lark::Board* board) : GameLogic(board) {}

    // Records before forwarding, so events the base refuses or finds unchanged are logged too.
    void ApplyReplayEvent(const Lark::ReplayEvent& event) override
    {
        mEvents.push_back(event);
        GameLogic::ApplyReplayEvent(event);
    }
    int GetControlScheme() const override { return mScheme; }
    // The aiming-radius setting is served as the mouse speed, which mouse aiming reads to choose
    // its band.
    int GetMouseSpeed() const override { return mAimingRadius; }
    int GetShotsTaken() override { return mShots >= 0 ? mShots : GameLogic::GetShotsTaken(); }

    int mShots = -1; // -1: the level's count
    // The scheme used when a test sets none.
    int mScheme = 6;
    int mAimingRadius = 2;
    std::vector<Lark::ReplayEvent> mEvents;
};

// A player whose flags and power-ups the test sets.
class FakePlayer : public Lark::PlayerProfileLink
{
public:
    Lark::PowerupBits GetSelectedPowerups() const override { return mPowerups; }
    // Flags are a plain set, so setting one twice, or clearing one never set, changes nothing.
    bool TestFlag(int flag) const override { return mFlags.count(flag) != 0; }
    void SetFlag(int flag, bool value) override
    {
        if (value)
            mFlags.insert(flag);
        else
            mFlags.erase(flag);
    }
    int GetLevelsReached() const override { return mLevelsReached; }

    Lark::PowerupBits mPowerups = 0;
    std::set<int> mFlags;
    int mLevelsReached = 0;
};

// A level transition that ends after a given number of updates.
class CountedTransition : public Lark::GameTransition
{
public:
    explicit CountedTransition(int updates) : mLeft(updates) {}
    // Pre-decrement: CountedTransition(3) returns false, false, true, ending on its third update.
    bool Update() override { return --mLeft <= 0; }
    void Draw(Lark::Graphics*) override {}
    Lark::LevelInstance* GetNewLevel() const override { return nullptr; }
    int mLeft;
};

class LogicApp : public Lark::LarkAppBase
{
public:
    // The platform factory makes a TestPlatform, which the static_cast in Platform() relies on.
    LogicApp() : LarkAppBase([](Lark::LarkAppBase* app) { return new Lark::TestPlatform(app); })
    {
        mWidth = 1024;
        mHeight = 768;
        // Marks the application active, one of the conditions for the board to have control.
        mActive = true;
    }
    Lark::TestPlatform* Platform() { return static_cast<Lark::TestPlatform*>(mPlatform); }
};

struct GameLogicBench
{
    SoundIdScope mSoundIds;
    LogicApp mApp;
    // Made before the constructor body runs; the destructor takes it out of the manager before
    // deleting it.
    Lark::Board* mBoard = new Lark::Board(nullptr); // in the widget manager; owned here
    Lark::RefPtr<RecordingLogic> mLogic;
    Lark::RefPtr<Lark::LevelInstance> mLevel;
    Lark::Paddle* mPaddle = nullptr;

    GameLogicBench()
    {
        Lark::WidgetManager* manager = mApp.mWidgetManager;
        manager->mAppHasFocus = true;
        mBoard->Resize(0, 0, 1024, 768);
        manager->AddWidget(mBoard);
        // The factory is set only around the logic's construction, so this logic gets a
        // FakeReplayControl and nothing made afterwards does.
        Lark::gReplayControlFactory = [](Lark::GameLogic*) -> Lark::ReplayControl* { return new FakeReplayControl(); };
        mLogic = new RecordingLogic(mBoard);
        Lark::gReplayControlFactory = nullptr;
        mBoard->SetLogic(mLogic.Get());
        manager->SetFocus(mBoard);
        // Puts the mouse over the board.
        manager->MouseMove(500, 400);
        mLevel = new Lark::LevelInstance(mLogic.Get());
        mLogic->SetLevel(mLevel.Get());
        // Fixed random seeds keep the level's behaviour the same from run to run.
        mLevel->SetRandomState(1234, 5678);
        BuildSmallLevel();
        // The sync-check globals and the took-effect flag start cleared for each bench.
        Lark::gSyncCheckValues.clear();
        Lark::gSyncCheckIndex = 0;
        Lark::gSyncErrorShown = false;
        Lark::gEventTookEffect = false;
    }
    ~GameLogicBench()
    {
        // The level is cleared while the logic still refers to it and is then detached; the board
        // leaves the manager before it is deleted.
        mLevel->Clear();
        mLogic->SetLevel(nullptr);
        mApp.mWidgetManager->RemoveWidget(mBoard);
        mBoard->SetLogic(nullptr);
        delete mBoard;
        Lark::gSyncCheckValues.clear();
        Lark::gSyncErrorShown = false;
    }

    void BuildSmallLevel()
    {
        // The paddle has radius 120 at (400, 300). A wood ball sits above it at (400, 80), and a
        // vine block of radius 300 sits below at (400, 560).
        Lark::RefPtr<Lark::Paddle> paddle(new Lark::Paddle());
        paddle->SetRadius(120, true);
        Lark::Vec2 centre(400.0f, 300.0f);
        paddle->SetPosition(&centre);
        mLevel->AddObject(paddle.Get());
        mPaddle = paddle.Get();
        Lark::RefPtr<Lark::WaterBall> orb(new Lark::WaterBall());
        orb->SetMaterialType(Lark::kMaterialWood, true);
        Lark::Vec2 p(400.0f, 80.0f);
        orb->SetPosition(&p);
        mLevel->AddObject(orb.Get());
        Lark::RefPtr<Lark::BlockRect> block(new Lark::BlockRect());
        block->SetRadius(300, true);
        block->SetMaterialType(Lark::kMaterialVine, true, true);
        Lark::Vec2 b(400.0f, 560.0f);
        block->SetPosition(&b);
        mLevel->AddObject(block.Get());
        mLevel->MoveObjectToEnd(mPaddle, true);
    }

    // Valid only because the constructor built the logic through the fake factory.
    FakeReplayControl* Replays() { return static_cast<FakeReplayControl*>(mLogic->GetReplayMgr()); }
    Lark::WidgetManager* Manager() { return mApp.mWidgetManager; }
    // Writes the last mouse point directly without sending a move, so to the logic the mouse has
    // not moved.
    void SetMouse(int x, int y)
    {
        Manager()->mLastMouseX = x;
        Manager()->mLastMouseY = y;
    }
    // The key stays down until it is set again; mKeyDown is indexed by the key code.
    void SetKey(int key, bool down) { Manager()->mKeyDown[key] = down; }
    // Counts the applied events of one type, including those that took no effect.
    int CountEvents(int type) const
    {
        int n = 0;
        for (const Lark::ReplayEvent& e : mLogic->mEvents)
            n += e.mType == type ? 1 : 0;
        return n;
    }
};
