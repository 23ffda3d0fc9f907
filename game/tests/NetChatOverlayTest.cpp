// The chat overlay: what a line may hold, which lines stay in the box,
// sending and discarding the entry, the start hint and its fade, and the
// pause after the entry closes while the player waits to shoot.
#include "NetDuelBench.h"

#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "common/ToolTipHelper.h"
#include "tests/support/FixedFont.h"
#include "widgets/Dialog.h"
#include "widgets/EditWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;
using namespace NetDuelTest;

namespace
{

// Lines measured without fonts: 20 pixels for each started 40 characters.
class MeasuredOverlay : public NetChatOverlay
{
public:
    using NetChatOverlay::NetChatOverlay;

protected:
    // A line costs 20 pixels per started 40 characters: 100 characters give (100 + 39) / 40 = 3
    // rows, or 60 pixels, and an empty line gives 0, so a case's box height follows from its text
    // lengths alone.
    int MeasureLines(const std::vector<LarkString>& lines) override
    {
        int height = 0;
        for (const LarkString& line : lines)
            height += 20 * ((line.Length() + 39) / 40);
        return height;
    }
};

// Collects the kept lines' texts oldest first, so a whole case can be compared with one vector.
std::vector<std::string> Texts(const NetChatOverlay& overlay)
{
    std::vector<std::string> texts;
    for (const NetChatOverlay::Line& line : overlay.GetLines())
        texts.push_back(line.mText.ToStdString());
    return texts;
}

}

// Controls go before the 200-character cut: five escapes and 210 'q' give 200 'q', where cutting
// first would leave only 195.
TEST(NetChatOverlay, CleanChatTextCutsAndDropsControls)
{
    struct Case
    {
        LarkString in;
        std::string out;
    };
    // A character outside Latin-1 must survive, checked by length and position rather than by
    // converting to a narrow string.
    LarkString wide("ab");
    wide.AppendChar(0x263A);
    LarkString bell("x");
    bell.AppendChar(7);
    bell.AppendChar(0x9B); // a C1 control
    bell.AppendChar('y');
    const Case cases[] = {
        {LarkString("hello"), "hello"},
        {LarkString("tab\there\r\nnext"), "tabherenext"},
        {bell, "xy"},
        {LarkString(std::string(250, 'z')), std::string(200, 'z')},
        {LarkString(std::string(5, '\x1b') + std::string(210, 'q')), std::string(200, 'q')},
        {LarkString(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetChatOverlay::CleanChatText(c.in).ToStdString(), c.out) << c.in.ToStdString();
    const LarkString kept = NetChatOverlay::CleanChatText(wide);
    EXPECT_EQ(kept.Length(), 3);
    EXPECT_EQ(kept.CharAt(2), 0x263Au) << "wide characters stay";
}

// Each line is stamped with the update count current when it was added, and the box holds 120
// pixels. In the long-lines case, counting from the newest, 60 + 20 = 80 fits but the next 60
// would make 140, so only "b" and the newest long line stay.
TEST(NetChatOverlay, OldLinesGoAndTheRestFitsTheBox)
{
    DuelPair pair;
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, std::string>> added; // (update count, text)
        int now;
        std::vector<std::string> kept;
    };
    const std::string longLine(100, 'l'); // three rows: 60 pixels
    const Case cases[] = {
        {"short lines all fit", {{0, "a"}, {1, "b"}, {2, "c"}}, 10, {"a", "b", "c"}},
        {"six rows fill the box", {{0, "1"}, {0, "2"}, {0, "3"}, {0, "4"}, {0, "5"}, {0, "6"}}, 1,
         {"1", "2", "3", "4", "5", "6"}},
        {"the seventh row pushes out the oldest", {{0, "1"}, {0, "2"}, {0, "3"}, {0, "4"}, {0, "5"}, {0, "6"}, {0, "7"}},
         1, {"2", "3", "4", "5", "6", "7"}},
        {"long lines keep only the newest that fit", {{0, "a"}, {0, longLine}, {0, "b"}, {0, longLine}}, 1,
         {"b", longLine}},
        {"exactly 120 pixels stay", {{0, "a"}, {0, longLine}, {0, longLine}}, 1, {longLine, longLine}},
        {"6000 updates old is gone", {{0, "old"}, {1, "newer"}}, 6000, {"newer"}},
        {"5999 updates old stays", {{0, "old"}, {1, "newer"}}, 5999, {"old", "newer"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Null arguments suffice here, since adding and dropping lines touch neither.
        MeasuredOverlay overlay(nullptr, nullptr);
        for (const auto& [update, text] : c.added)
        {
            // The count is set before AddLine so that the line takes it as its age.
            overlay.mUpdateCount = update;
            overlay.AddLine(LarkString(text));
        }
        overlay.mUpdateCount = c.now;
        overlay.DropOldLines();
        EXPECT_EQ(Texts(overlay), c.kept);
    }
}

TEST(NetChatOverlay, TabSendsEscapeDiscardsReturnSends)
{
    DuelPair pair;
    pair.Start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    pair.mBench.mApp.KillAllDialogs();
    NetChatOverlay* overlay = pair.mA.EnsureChatOverlay();
    struct Case
    {
        const char* what;
        const char* typed;
        int key; // 9 Tab, 27 Escape, 13 Return (the entry's text handler)
        bool sent;
    };
    const Case cases[] = {
        {"Tab sends", "good luck", 9, true},
        {"Escape discards", "never mind", 27, false},
        {"Return sends", "nice shot", 13, true},
        {"spaces only send nothing", "   ", 13, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared so that each case counts only its own chat messages.
        pair.mA.mPipe->mSentTypes.clear();
        const size_t before = pair.mB.GetChatLines().size();
        overlay->SetEntryOpen(true);
        ASSERT_TRUE(overlay->IsEntryOpen());
        overlay->GetEntry()->SetText(LarkString(c.typed), false, false);
        // Return reaches the overlay through the entry's text handler; Tab and Escape go through
        // AllowKey, whose false means the overlay used the key.
        if (c.key == 13)
            overlay->EditWidgetText(0, overlay->GetEntry()->mText);
        else
            EXPECT_FALSE(overlay->AllowKey(0, c.key)) << "the key is used";
        // Delivers A's messages so that B's chat lines reflect this case.
        pair.Pump();
        EXPECT_FALSE(overlay->IsEntryOpen());
        EXPECT_EQ(pair.mB.GetChatLines().size(), before + (c.sent ? 1 : 0));
        EXPECT_EQ(std::count(pair.mA.mPipe->mSentTypes.begin(), pair.mA.mPipe->mSentTypes.end(), kDuelMsgChat),
                  c.sent ? 1 : 0);
        if (!c.sent)
        {
            EXPECT_FALSE(overlay->IsShown()) << "an empty entry hides the box";
        }
    }
    // The other machine shows text 66 with the sender's name and the text.
    const std::vector<LarkString> lines = pair.mB.GetChatLines();
    // Only "good luck" and "nice shot" arrive; the Escape and spaces-only cases send nothing.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].ToStdString(),
              GetLocStringFormatted(66, pair.mB.GetPlayerName(pair.mB.GetRemoteIndex()), LarkString("good luck"))
                  .ToStdString());
    // AllowKey returns true for any key other than those it acts on, so ordinary typing still
    // reaches the entry.
    EXPECT_TRUE(overlay->AllowKey(0, 'x')) << "other keys go to the entry";
}

TEST(NetChatOverlay, StartHintFadesAfterThePowerupChoice)
{
    DuelPair pair;
    MeasuredOverlay overlay(&pair.mBench.mApp, &pair.mA);
    // With no voice chat the hint is exactly the two texts.
    const std::vector<LarkString> hint = overlay.GetHintLines();
    ASSERT_EQ(hint.size(), 2u) << "no voice chat: texts 86 and 87";
    EXPECT_EQ(hint[0].ToStdString(), GetLocString(86).ToStdString());
    EXPECT_EQ(hint[1].ToStdString(), GetLocString(87).ToStdString());
    overlay.ClearLines();
    // The countdown starts at the game-start length, so 50 updates leave the box fully opaque.
    overlay.Show(true, NetMgr::kGameStartChatUpdates);
    for (int i = 0; i < 50; ++i)
        overlay.Update();
    EXPECT_TRUE(overlay.IsShown());
    EXPECT_EQ(overlay.GetBoxAlpha(), 255);
    // An open dialog under the power-up id holds the countdown, and 50 further updates keep it
    // above 3000.
    pair.mBench.mApp.DoDialog(NetChatOverlay::kPowerupDialog, false, LarkString("x"), LarkString(), LarkString(),
                              Dialog::BUTTONS_NONE);
    for (int i = 0; i < 50; ++i)
        overlay.Update();
    EXPECT_GT(overlay.GetDisplayCountdown(), 3000) << "shown while the power-up choice is open";
    pair.mBench.mApp.KillDialog(NetChatOverlay::kPowerupDialog);
    // One update after that dialog closes cuts the countdown to the fade length, so the fade
    // starts there.
    overlay.Update();
    EXPECT_EQ(overlay.GetDisplayCountdown(), NetChatOverlay::kFadeUpdates);
    std::vector<int> alphas;
    // One alpha is recorded per update until the box hides, so the count must equal kFadeUpdates.
    while (overlay.IsShown())
    {
        alphas.push_back(overlay.GetBoxAlpha());
        overlay.Update();
    }
    ASSERT_EQ(alphas.size(), size_t(NetChatOverlay::kFadeUpdates));
    EXPECT_EQ(alphas.front(), 255);
    // Checking the reversed range for sorted order means the alphas never rise.
    EXPECT_TRUE(std::is_sorted(alphas.rbegin(), alphas.rend())) << "the box fades out";
    EXPECT_LT(alphas.back(), 20);
}

TEST(NetChatOverlay, ClosingTheEntryWhileWaitingToShootPauses)
{
    DuelPair pair;
    pair.Start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // Pressing button 1000 on the next-shot dialog leaves A waiting to shoot, the state the pause
    // needs.
    pair.mDuelA->DialogButtonDepress(DuelLogic::kNextShotDialog, 1000);
    pair.mBench.mApp.KillAllDialogs();
    ASSERT_TRUE(pair.mDuelA->IsWaitingToShoot());
    pair.mA.StartChatEntry();
    NetChatOverlay* overlay = pair.mA.GetChatOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->IsEntryOpen());
    // Escape closes the entry; the player who is waiting to shoot then gets a fixed pause, during
    // which a click cannot resume play and no paused text shows.
    overlay->AllowKey(0, 27);
    EXPECT_EQ(pair.mDuelA->GetPauseCountdown(), NetDuelLogic::kChatPauseUpdates);
    EXPECT_FALSE(pair.mDuelA->CanResumeByClick());
    EXPECT_FALSE(pair.mDuelA->ShowsPausedText());
    // Exactly kChatPauseUpdates paused updates bring the countdown to zero, after which a click
    // resumes.
    for (int i = 0; i < NetDuelLogic::kChatPauseUpdates; ++i)
        pair.mDuelA->UpdatePaused();
    EXPECT_EQ(pair.mDuelA->GetPauseCountdown(), 0);
    EXPECT_TRUE(pair.mDuelA->CanResumeByClick());
    // On the watcher's machine the entry closes without a pause.
    pair.mB.StartChatEntry();
    pair.mB.GetChatOverlay()->AllowKey(0, 27);
    EXPECT_EQ(pair.mDuelB->GetPauseCountdown(), 0);
}

// A reload of the game's properties may bring other fonts: the overlay
// takes the new entry font and lays its box and entry out again.
TEST(NetChatOverlay, ReloadedPropertiesLayTheBoxAndTheEntryOutAgain)
{
    FixedFont small;
    FixedFont large;
    // Both the ascent and the height differ from the small font, so a new layout shows in both the
    // entry's height and its position.
    large.mAscent = 20;
    large.mHeight = 28;
    // Kept so that the global can be restored after the overlay's block ends and the overlay is
    // gone.
    Font* const saved = FONT_MEDIUM_OUTLINE_PLAIN;
    FONT_MEDIUM_OUTLINE_PLAIN = &small;
    {
        NetChatOverlay overlay(nullptr, nullptr);
        overlay.AddLine(LarkString("first line"));
        overlay.AddLine(LarkString("a second line"));
        EditWidget* entry = overlay.GetEntry();
        const int y = entry->mY;
        const int height = entry->mHeight;
        // The entry is the font's height plus 8 pixels.
        EXPECT_EQ(height, small.mHeight + 8);

        FONT_MEDIUM_OUTLINE_PLAIN = &large; // what the reload loaded
        // Changing the global alone does nothing; the overlay lays itself out again only when the
        // reload flag is set.
        overlay.Update();
        EXPECT_EQ(entry->mY, y) << "nothing is laid out again without a reload";

        // Set for one update only, so the flag does not carry into later updates or tests.
        gPropertiesReloaded = true;
        overlay.Update();
        gPropertiesReloaded = false;
        EXPECT_EQ(entry->mHeight, large.mHeight + 8) << "the entry takes the new font";
        EXPECT_GT(entry->mY, y) << "the taller lines push the entry down";
        EXPECT_EQ(overlay.GetLines().size(), 2u) << "the lines stay";
    }
    // Restored after the inner block, so the overlay never outlives the fonts it was given.
    FONT_MEDIUM_OUTLINE_PLAIN = saved;
}
