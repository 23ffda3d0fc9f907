/*
 * Tests the tooltip helper and a leaderboard's report calls. Fade-in is driven by a hover count
 * that each Update raises while the owner is hovered, gated by the static sTipsAllowed hook.
 * PlaceBox is a pure function placing the box against the owner and screen edges. DrawTip sets the
 * box size, checked for an empty tip and for an icon's picture-and-title tip, with font globals
 * swapped for FixedFonts. The leaderboard test counts calls that reach its Submit overrides.
 */
#include "common/ToolTipHelper.h"
#include "common/LeaderboardMgr.h"
#include "common/ResourceIds.h"
#include "StringTableScope.h"
#include "tests/support/FixedFont.h"

#include "core/RefPtr.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/Widget.h"

#include <gtest/gtest.h>

using namespace Lark;

// Alpha stays 0 through 20 hovered updates, then follows (n - 20) * 255 / 10 truncated: 21 gives
// 25, 25 gives 127, 29 gives 229 and 30 gives 255. Leaving the hover resets the count to 0.
TEST(ToolTipHelper, FadesInAfterTheDelay)
{
    Widget owner;
    RefPtr<ToolTipHelper> tip = new ToolTipHelper(&owner);
    owner.mHovered = true;
    struct Step
    {
        int update, alpha;
        bool shows;
    };
    const Step steps[] = {{1, 0, false}, {20, 0, false}, {21, 25, true}, {25, 127, true}, {29, 229, true},
                          {30, 255, true}, {100, 255, true}};
    int done = 0;
    for (const Step& step : steps)
    {
        for (; done < step.update; ++done)
            tip->Update();
        EXPECT_EQ(tip->GetAlpha(), step.alpha) << step.update;
        EXPECT_EQ(tip->ShouldShow(), step.shows) << step.update;
    }
    owner.mHovered = false;
    tip->Update();
    EXPECT_EQ(tip->mHoverCount, 0);

    // A tutorial hint on top keeps tips away.
    owner.mHovered = true;
    // sTipsAllowed is static, so it is reset to nullptr at the end to keep later tests unaffected.
    // While it returns false, the count stays 0 even when hovered.
    ToolTipHelper::sTipsAllowed = [] { return false; };
    for (int i = 0; i < 40; ++i)
        tip->Update();
    EXPECT_EQ(tip->mHoverCount, 0);
    ToolTipHelper::sTipsAllowed = nullptr;
}

// Worked numbers: x = ax + ownerW/2 - w/2 = 400 + 50 - 100 = 350. Above, y = ay - h - 14, so 300
// gives 226 and 94 gives exactly 20. Anything under 20 goes below at ay + ownerH + 4, so 60 gives
// 104. On the right, 880 + 200 would pass 1020, so x becomes 820. On the left, -130 is raised to
// 4.
TEST(ToolTipHelper, BoxPlacement)
{
    struct Case
    {
        int ax, ay, ownerW, ownerH, w, h;
        int x, y;
    };
    const Case cases[] = {
        {400, 300, 100, 40, 200, 60, 350, 226},  // centred above
        {400, 60, 100, 40, 200, 60, 350, 104},   // would start at y -14: below
        {400, 93, 100, 40, 200, 60, 350, 137},   // y 19 is too high as well
        {400, 94, 100, 40, 200, 60, 350, 20},    // y 20 fits above
        {950, 300, 60, 40, 200, 60, 820, 226},   // pushed left to end at 1020
        {-50, 300, 40, 40, 200, 60, 4, 226},     // kept 4 from the left
    };
    for (const Case& c : cases)
    {
        int x = 0, y = 0;
        ToolTipHelper::PlaceBox(c.ax, c.ay, c.ownerW, c.ownerH, c.w, c.h, x, y);
        EXPECT_EQ(x, c.x) << c.ax << "," << c.ay;
        EXPECT_EQ(y, c.y) << c.ax << "," << c.ay;
    }
}

// After DrawTip, an empty tip still gets the minimum 50 by 500. SetDefaultLayout sets the height
// back to 0.
TEST(ToolTipHelper, EmptyTipKeepsTheMinimumHeight)
{
    Widget owner;
    owner.mHovered = true;
    RefPtr<ToolTipHelper> tip = new ToolTipHelper(&owner);
    for (int i = 0; i < 40; ++i)
        tip->Update();
    MemoryImage screen;
    screen.Create(1024, 768);
    Graphics g(&screen);
    tip->DrawTip(&g, 2);
    EXPECT_EQ(tip->mHeight, 50);
    EXPECT_EQ(tip->mWidth, 500);
    tip->SetDefaultLayout();
    EXPECT_EQ(tip->mHeight, 0);
}

// An icon button's tip has a picture and a title and no text: the box is
// narrowed to sit beside the picture, yet keeps the title on one line.
TEST(ToolTipHelper, ATitleBesideAPictureKeepsItsWidth)
{
    // Only entry 3 of four has the title text. The title is drawn with FONT_ACME_MEDIUM and any
    // text with FONT_ACME_NORMAL, both pointed at FixedFonts and restored by hand at the end.
    StringTableScope strings({{3, {"Play a random mission", ""}}}, 4);
    FixedFont titleFont, textFont;
    Font* const oldTitle = FONT_ACME_MEDIUM;
    Font* const oldText = FONT_ACME_NORMAL;
    FONT_ACME_MEDIUM = &titleFont;
    FONT_ACME_NORMAL = &textFont;
    MemoryImage picture;
    picture.Create(60, 52);
    Widget owner;
    owner.mHovered = true;
    RefPtr<ToolTipHelper> tip = new ToolTipHelper(&owner);
    tip->mTitleTextId = 3;
    tip->SetPicture(&picture, 0);
    for (int i = 0; i < 40; ++i)
        tip->Update();
    MemoryImage screen;
    screen.Create(1024, 768);
    Graphics g(&screen);
    tip->DrawTip(&g, 2);
    const int titleWidth = titleFont.StringWidth(GetLocString(3));
    EXPECT_TRUE(tip->mPictureBesideText);
    // Width is the 8 margin, 60 picture, 8 gap, the one-line title width and 20.
    EXPECT_EQ(tip->mWidth, 8 + 60 + 8 + titleWidth + 20);
    ASSERT_FALSE(titleFont.mCalls.empty());
    for (const FixedFont::Call& call : titleFont.mCalls)
        EXPECT_EQ(call.mText, "Play a random mission") << "the title is written on one line";
    EXPECT_EQ(tip->mHeight, 52 + 6 + 6) << "as tall as the picture with its margins";
    FONT_ACME_MEDIUM = oldTitle;
    FONT_ACME_NORMAL = oldText;
}

namespace
{

// Counts every call that reaches the three Submit overrides.
class CountingLeaderboard : public LeaderboardMgr
{
public:
    CountingLeaderboard() : LeaderboardMgr(nullptr) {}
    void SubmitScore(int, int) override { ++mCalls; }
    void SubmitAchievement(const std::string&, bool) override { ++mCalls; }
    void SubmitStat(const std::string&, int) override { ++mCalls; }
    int mCalls = 0;
};

}

TEST(LeaderboardMgr, ReportsDoNothingHere)
{
    CountingLeaderboard board;
    // For both checksummed values, no report, unlock or stat call may reach a Submit override, and
    // ProfileReportsAllowed(true) must be false.
    Profile* anyProfile = reinterpret_cast<Profile*>(&board);
    for (bool checksummed : {false, true})
    {
        board.ReportAdventureProgress(anyProfile, checksummed);
        board.ReportLevelProgress(anyProfile, checksummed);
        board.ReportScoreListBest(anyProfile, checksummed);
    }
    board.UnlockAchievement("FirstWin", true);
    board.ReportStat("Shots", 3);
    EXPECT_EQ(board.mCalls, 0);
    EXPECT_FALSE(board.ProfileReportsAllowed(true));
}
