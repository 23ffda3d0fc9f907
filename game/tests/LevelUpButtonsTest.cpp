// The award's three buttons on a real board: where they end up, when each
// starts sliding up from below the screen, and that the slide waits while
// a hint is on top; the buttons hide again when the award is gone.
// They take the award's margins (none) whatever margins they had.
#include "effects/LevelUpParticle.h"

#include "ParticleSystem.h"
#include "RelaxBench.h"
#include "play/Board.h"
#include "play/RelaxLogic.h"
#include "play/TutorialDialog.h"
#include "scenery/BackgroundMgr.h"
#include "widgets/ButtonWidget.h"

#include <gtest/gtest.h>

using namespace Lark;

namespace
{

// The hooks for one test.
class LevelUpHookScope
{
public:
    LevelUpHookScope() { InstallLevelUpHooks(); }
    ~LevelUpHookScope() { RemoveLevelUpHooks(); }
};

LevelUpParticle* FindAward(RelaxLogic& relax)
{
    return dynamic_cast<LevelUpParticle*>(relax.GetBackground()->FindLevelUpSequence());
}

}

TEST(LevelUpButtons, SlideInOneAfterTheOtherAndWaitUnderAHint)
{
    RelaxBench bench;
    LevelUpHookScope hooks;
    RefPtr<RelaxLogic> relax(new RelaxLogic(bench.mBoard));
    relax->SetLevelName(bench.mLevelA);
    bench.mBoard->StartGame(relax.Get());
    // Margins another layout left on the buttons do not come along.
    for (int id : {Board::kRestartButton, Board::kReplayButton, Board::kNextLevelButton})
        bench.mBoard->GetGameButton(id)->mInsets = BoxMargins(-40, -40, -40, -40);
    relax->OnLevelComplete();
    relax->GetBackground()->Update(); // the celebration's first step starts the award
    LevelUpParticle* award = FindAward(*relax);
    ASSERT_NE(award, nullptr);
    Widget* replay = award->GetButton(0);
    Widget* watch = award->GetButton(1);
    Widget* next = award->GetButton(2);
    ASSERT_TRUE(replay && watch && next);
    EXPECT_EQ(replay, static_cast<Widget*>(bench.mBoard->GetGameButton(Board::kRestartButton)));
    EXPECT_EQ(watch, static_cast<Widget*>(bench.mBoard->GetGameButton(Board::kReplayButton)));
    EXPECT_EQ(next, static_cast<Widget*>(bench.mBoard->GetGameButton(Board::kNextLevelButton)));
    for (Widget* b : {replay, watch, next})
    {
        EXPECT_TRUE(b->mVisible);
        EXPECT_EQ(b->mY, 788) << "below the screen until the slide";
        EXPECT_TRUE(b->mInsets.IsZero());
    }
    const int start = award->GetTimeline().mButtonsStart;
    auto stepTo = [&](int age) {
        while (award->mAge < age)
            relax->GetBackground()->Update();
    };
    // Replay first, watch 10 updates later, continue 10 after that.
    stepTo(start + 5);
    EXPECT_LT(replay->mY, 788);
    EXPECT_EQ(watch->mY, 788);
    stepTo(start + 15);
    EXPECT_LT(watch->mY, 788);
    EXPECT_EQ(next->mY, 788);

    // A hint on top holds everything, the slide too.
    TutorialDialog* hint = new TutorialDialog(1029, 0, -1);
    hint->mId = TutorialDialog::kDialogId;
    bench.mApp.AddDialog(TutorialDialog::kDialogId, hint);
    const int age = award->mAge;
    const int y = watch->mY;
    for (int i = 0; i < 30; ++i)
        relax->GetBackground()->Update();
    EXPECT_EQ(award->mAge, age);
    EXPECT_EQ(watch->mY, y);
    EXPECT_EQ(next->mY, 788);
    bench.mApp.KillDialog(TutorialDialog::kDialogId);

    stepTo(start + 45);
    const int height = replay->mHeight;
    EXPECT_EQ(watch->mX, 12);
    EXPECT_EQ(watch->mY, 764 - height);
    EXPECT_EQ(watch->mWidth, 150);
    EXPECT_EQ(replay->mX, 437);
    EXPECT_EQ(next->mX, 862);
    for (Widget* b : {replay, next})
    {
        EXPECT_EQ(b->mY, watch->mY);
        EXPECT_EQ(b->mWidth, 150);
    }

    // The next level: the celebration stops and the buttons go.
    relax->GoToNextLevel();
    relax->GetBackground()->Update();
    for (Widget* b : {replay, watch, next})
        EXPECT_FALSE(b->mVisible);
}
