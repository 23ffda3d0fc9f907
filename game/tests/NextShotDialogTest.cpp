// The next-shot dialog in a local duel and on both machines of a network
// duel: its texts, its button, its height and the note about the opponent.
#include "NetDuelBench.h"

#include "common/LocStrings.h"
#include "net/NextShotDialog.h"
#include "parse/Localizer.h"
#include "widgets/DialogButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Lark;
using namespace NetDuelTest;

namespace
{

void Age(NextShotDialog& dialog, int updates)
{
    for (int i = 0; i < updates; ++i)
        dialog.Update();
}

}

TEST(NextShotDialog, LocalDuelAlwaysOffersItsButton)
{
    DuelPair pair;
    RefPtr<DuelLogic> duel(new DuelLogic(nullptr));
    duel->SetLevelName(pair.mLevel);
    duel->BeginPlay();
    ASSERT_NE(duel->GetLevel(), nullptr);
    NextShotDialog dialog(duel.Get());
    EXPECT_EQ(dialog.mHeader.ToStdString(), "Ann");
    EXPECT_EQ(dialog.mLines.ToStdString(), GetLocStringFormatted(40, LarkString("Ann")).ToStdString());
    EXPECT_EQ(dialog.mYesButton->mLabel.ToStdString(), GetLocString(41).ToStdString());
    EXPECT_TRUE(dialog.IsButtonShown());
    EXPECT_TRUE(dialog.IsButtonEnabled());
    EXPECT_EQ(dialog.mX, 212);
    EXPECT_EQ(dialog.mY, 200);
    EXPECT_EQ(dialog.mWidth, 600);
    const int height = dialog.mHeight;
    Age(dialog, 150);
    EXPECT_FALSE(dialog.IsWaitNoteShown());
    EXPECT_EQ(dialog.mHeight, height);
    // A given-back ball: the texts of the shot flag.
    duel->DialogButtonDepress(DuelLogic::kNextShotDialog, 1000);
    duel->GetLevel()->RefundShot();
    NextShotDialog again(duel.Get());
    EXPECT_EQ(again.mLines.ToStdString(), GetLocStringFormatted(42, LarkString("Ann")).ToStdString());
    EXPECT_EQ(again.mYesButton->mLabel.ToStdString(), GetLocString(43).ToStdString());
}

TEST(NextShotDialog, NetworkDuelButtonNoteAndHeight)
{
    DuelPair pair;
    pair.Start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // Both machines showed the dialog and reported ready.
    pair.Pump();
    ASSERT_TRUE(pair.mA.AreBothPlayersReady());
    NextShotDialog shooter(pair.mDuelA.Get());
    NextShotDialog watcher(pair.mDuelB.Get());
    EXPECT_TRUE(shooter.IsButtonShown());
    EXPECT_TRUE(shooter.IsButtonEnabled());
    EXPECT_FALSE(watcher.IsButtonShown());
    EXPECT_EQ(watcher.mHeight, shooter.mHeight - 40) << "no button: 40 pixels lower";
    const int shooterHeight = shooter.mHeight;

    struct Step
    {
        const char* what;
        bool opponentReady;
        int opponentStatus;
        int age;
        bool enabled;
        bool note;
        int noteText;
    };
    const Step steps[] = {
        {"opponent not ready, young dialog", false, 1, 0, false, false, 0},
        {"opponent not ready for 100 updates", false, 1, 100, false, true, 71},
        {"opponent watches a replay", false, 3, 0, false, true, 72},
        {"opponent ready again", true, 1, 0, true, false, 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        pair.mB.SendPlayerStatus(step.opponentReady, step.opponentStatus, true);
        pair.Pump();
        shooter.Refresh();
        Age(shooter, step.age);
        EXPECT_EQ(shooter.IsButtonEnabled(), step.enabled);
        EXPECT_EQ(shooter.IsWaitNoteShown(), step.note);
        EXPECT_EQ(shooter.mHeight, shooterHeight + (step.note ? 80 : 0));
        if (step.note)
        {
            EXPECT_EQ(shooter.GetWaitNoteText().ToStdString(),
                      GetLocStringFormatted(step.noteText, LarkString("Bo")).ToStdString());
        }
    }
    // A turn that is open enables the button whatever the ready flags say.
    pair.mB.SendPlayerStatus(false, 1, true);
    pair.Pump();
    shooter.Refresh();
    EXPECT_FALSE(shooter.IsButtonEnabled());
    // Neither the watcher nor a shooter whose button is disabled starts the
    // shot (the game pad presses the dialog's button without looking).
    pair.mDuelB->DialogButtonDepress(DuelLogic::kNextShotDialog, 1000);
    pair.mDuelA->DialogButtonDepress(DuelLogic::kNextShotDialog, 1000);
    pair.Pump();
    EXPECT_FALSE(pair.mB.IsTurnOpen());
    EXPECT_EQ(pair.mDuelA->GetNetUpdate(), 0);
    pair.mB.SendPlayerStatus(true, 1, true);
    pair.Pump();
    pair.mDuelA->DialogButtonDepress(DuelLogic::kNextShotDialog, 1000);
    pair.Pump();
    NextShotDialog during(pair.mDuelB.Get());
    EXPECT_TRUE(pair.mB.IsTurnOpen());
    EXPECT_FALSE(during.IsButtonShown());
}

// With the game's own texts: the shooter is asked to take its turn, the
// watcher, who has no button, is only told whom it waits for (neither to
// take the turn nor to go on to the next level).
TEST(NextShotDialog, TheWatcherIsToldWhomItWaitsForAndAskedNothing)
{
    DuelPair pair;
    pair.Start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    LoadStringTable(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/strings.xml");
    for (bool shotFlag : {false, true})
    {
        SCOPED_TRACE(shotFlag ? "shot flag" : "plain shot");
        if (shotFlag)
            for (NetDuelLogic* duel : {pair.mDuelA.Get(), pair.mDuelB.Get()})
                duel->GetLevel()->RefundShot();
        NextShotDialog watcher(pair.mDuelB.Get());
        NextShotDialog shooter(pair.mDuelA.Get());
        ASSERT_FALSE(watcher.IsButtonShown());
        const std::string lines = watcher.mLines.ToUTF8();
        EXPECT_EQ(lines, GetLocStringFormatted(44, LarkString("Ann")).ToUTF8());
        EXPECT_EQ(lines.find('?'), std::string::npos) << lines;
        EXPECT_TRUE(shooter.IsButtonShown());
        EXPECT_NE(shooter.mLines.ToUTF8(), lines) << "the shooter is asked";
    }
}
