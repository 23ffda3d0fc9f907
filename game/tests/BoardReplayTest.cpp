// Replays on the play field itself: live shots and their playback run
// through Board::Update, which decides the game steps of each application
// update (1, the fast-forward's 4, a replay speed of 10, slow motion).
#include "play/Board.h"

#include "ReplayTestSupport.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "dialogs/ReplayDialog.h"
#include "play/ReplayMgr.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "parse/Localizer.h"
#include "tests/support/FixedFont.h"
#include "widgets/SimpleDialog.h"
#include "tests/support/TestPlatform.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

using namespace Lark;

namespace
{

class BoardApp : public LarkAppBase
{
public:
    BoardApp() : LarkAppBase([](LarkAppBase* app) { return new TestPlatform(app); })
    {
        mWidth = 1024;
        mHeight = 768;
        mActive = true;
    }
};

// A 1024 x 768 board with the focus and the mouse over it, playing a level
// of the data set in a ReplayMode.
struct BoardReplayBench
{
    SoundIdScope mSoundIds;
    BoardApp mApp;
    BenchSounds* mSounds = new BenchSounds(); // owned by mApp
    Board* mBoard = new Board(nullptr);        // in the widget manager; owned here
    RefPtr<ReplayMode> mMode;
    uint32_t mNow = 5000;

    BoardReplayBench()
    {
        mApp.mSoundManager = mSounds;
        WidgetManager* manager = mApp.mWidgetManager;
        manager->mAppHasFocus = true;
        mBoard->Resize(0, 0, 1024, 768);
        manager->AddWidget(mBoard);
        mBoard->mClock = [this] { return mNow; };
        InstallReplayMgr();
        mMode = new ReplayMode(mBoard);
        ReplayBench::Load(*mMode, "stone_garden");
        mBoard->SetLogic(mMode.Get());
        manager->SetFocus(mBoard);
        manager->MouseMove(500, 400);
    }
    ~BoardReplayBench()
    {
        mMode->GetLevel()->Clear();
        mApp.mWidgetManager->RemoveWidget(mBoard);
        mBoard->SetLogic(nullptr);
        delete mBoard;
    }

    ReplayMgr& Mgr() { return *dynamic_cast<ReplayMgr*>(mMode->GetReplayMgr()); }
    LevelInstance& Level() { return *mMode->GetLevel(); }
    void HoldMiddle(bool held)
    {
        WidgetManager* manager = mApp.mWidgetManager;
        if (held)
            manager->mButtonState |= WidgetManager::kMiddleButton;
        else
            manager->mButtonState &= ~WidgetManager::kMiddleButton;
    }
    // Application updates until the mode hears of one more shot end; the
    // largest steps per frame seen in frames that began with the shot in
    // play (outside play the level asks the fast-forward for 10).
    int UpdateUntilShotEnd()
    {
        size_t ends = mMode->mEnds.size();
        int most = 0;
        for (int i = 0; i < 20000 && mMode->mEnds.size() == ends; ++i)
        {
            bool inPlay = Level().GetPlayState() == LevelInstance::kShotInPlay;
            mBoard->Update();
            if (inPlay)
                most = std::max(most, mBoard->GetStepsPerFrame());
        }
        EXPECT_GT(mMode->mEnds.size(), ends);
        return most;
    }
    void PlayShot(int shot)
    {
        for (int i = 0; i < 3000; ++i)
        {
            if (Level().GetPlayState() == LevelInstance::kWaitingForShot && Level().GetPaddle()->HasBallsReady())
                break;
            mBoard->Update();
        }
        mMode->ApplyReplayEvent(ReplayEvent::InitTargetAngle(0.4f + 0.9f * shot));
        for (int i = 0; i < 40; ++i)
            mBoard->Update();
        mMode->ApplyReplayEvent(ReplayEvent::InitActionPress(1));
        mMode->ApplyReplayEvent(ReplayEvent::InitActionRelease(1));
        EXPECT_EQ(UpdateUntilShotEnd(), 1);
    }
};

}

TEST(BoardReplay, PlaybackEqualsLivePlayAtEverySpeed)
{
    BoardReplayBench bench;
    for (int shot = 0; shot < 3; ++shot)
    {
        bench.mMode->mTrace.clear();
        bench.PlayShot(shot);
    }
    const std::string lastEnd = bench.mMode->mEnds.back();
    const std::vector<std::string> lastTrace = bench.mMode->mTrace;
    ASSERT_EQ(bench.Mgr().GetCount(), 3);

    struct Case
    {
        const char* name;
        bool middle;
        bool slow;
        int replaySpeed;
        int steps;   // the steps per frame the board runs (slow motion: at least)
    };
    const Case cases[] = {{"1 step", false, false, 0, 1},
                          {"fast-forward, 4 steps", true, false, 0, 4},
                          {"replay speed 10", false, false, 10, 10},
                          {"slow motion", true, true, 0, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bench.mMode->mTrace.clear();
        bench.HoldMiddle(c.middle);
        bench.mBoard->SetSlowMotion(c.slow);
        ASSERT_TRUE(bench.Mgr().StartPlayback());
        bench.mMode->SetReplaySpeed(c.replaySpeed);
        int steps = bench.UpdateUntilShotEnd();
        if (c.slow)
            EXPECT_GE(steps, c.steps);
        else
            EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(bench.mMode->mEnds.back(), lastEnd);
        EXPECT_EQ(bench.mMode->mTrace, lastTrace);
        EXPECT_FALSE(gSyncErrorShown);
        bench.Mgr().StopPlayback();
        bench.mBoard->SetSlowMotion(false);
        bench.HoldMiddle(false);
        bench.mMode->SetReplaySpeed(0);
    }
}

// The panel counts the replays the game holds: nothing before the first
// shot (not "1 of 0"), then the one shown out of those held.
TEST(BoardReplay, ThePanelCountsOnlyReplaysThatExist)
{
    BoardReplayBench bench;
    LoadStringTable(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/strings.xml");
    SimpleDialog::InstallDefaultSkin();
    FixedFont font;
    Font* const oldFont = FONT_ACME_NORMAL;
    FONT_ACME_NORMAL = &font;
    {
        ReplayDialog panel(bench.mBoard);
        auto written = [&font, &panel] {
            font.mCalls.clear();
            MemoryImage picture;
            picture.Create(1024, 40);
            Graphics g(&picture);
            panel.Draw(&g);
            return "|" + font.Texts() + "|";
        };
        const std::string none = written();
        EXPECT_EQ(none.find(" of "), std::string::npos) << none;
        bench.PlayShot(0);
        ASSERT_EQ(bench.Mgr().GetCount(), 1);
        EXPECT_NE(written().find("|1 of 1|"), std::string::npos) << written();
    }
    FONT_ACME_NORMAL = oldFont;
    SimpleDialog::ClearGlobalSkin();
    GetStringTable().Clear();
}

// The demo key r while the replay controls are open: the controls hide and
// the played-back shot waits a pre-roll of 100 updates before it launches.
TEST(BoardReplay, DemoKeyRHidesTheControlsAndHoldsTheShotAHundredUpdates)
{
    BoardReplayBench bench;
    SimpleDialog::InstallDefaultSkin();
    bench.PlayShot(0);
    ASSERT_TRUE(bench.Mgr().StartPlayback());
    auto* panel = new ReplayDialog(bench.mBoard);
    bench.mApp.AddDialog(panel->mId, panel);
    ASSERT_TRUE(bench.mBoard->HandleDemoKey('r'));
    EXPECT_FALSE(panel->mVisible);
    EXPECT_EQ(bench.Mgr().GetHoldCount(), 100);
    // Each update of playback counts the hold down; the shot launches at its end.
    bench.mBoard->Update();
    EXPECT_LT(bench.Mgr().GetHoldCount(), 100);
    bench.Mgr().StopPlayback();
    bench.mApp.KillDialog(panel->mId);
    bench.mApp.ProcessDeferredDeletions();
    SimpleDialog::ClearGlobalSkin();
}
