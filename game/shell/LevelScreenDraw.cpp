// Drawing of the level-select screen: background, page caption and tab,
// the frame round the grid, and the totals panel with its links.
#include "shell/LevelScreen.h"

#include "common/GameDrawing.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "progress/TrophyMgr.h"
#include "shell/LevelButton.h"
#include "shell/LevelScreenRules.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "text/StringFormat.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetScroller.h"

#include <algorithm>

namespace Lark
{

namespace
{
// Layout constants in design pixels for the page caption and the totals panel; kBaselines gives
// each of the six totals lines its own baseline, with a wider gap after the first two.
constexpr int kCaptionGap = 10;
constexpr int kCaptionBaseline = 35;
constexpr int kTotalsX = 40;
constexpr int kValueGap = 55;
constexpr int kFirstTotalsText = 381;
constexpr int kTotalsLines = 6;
constexpr int kBaselines[kTotalsLines] = {500, 525, 570, 595, 620, 645};
constexpr uint32_t kLinkHoverColour = 0x00FFFF;
}

void LevelScreen::Draw(Graphics* g)
{
    // Each draw copies the overlay's current update count into mLastDrawnUpdate before anything is
    // painted.
    if (mOverlay != nullptr)
        mOverlay->mLastDrawnUpdate = mOverlay->mUpdateCount;
    if (IMAGE_FAME_BACKGROUND != nullptr)
        g->DrawImage(IMAGE_FAME_BACKGROUND, 0, 0);
    if (!mPageButtons.empty() && FONT_ACME_MEDIUM_SHADOW != nullptr)
    {
        g->SetFont(FONT_ACME_MEDIUM_SHADOW);
        g->SetColor(Color::White);
        const ButtonWidget* first = mPageButtons.front();
        // The caption ends kCaptionGap (10) pixels left of the first page button, on a baseline 35
        // below its top; with 33 levels or fewer there are no page buttons and no caption.
        DrawTextRightAligned(g, GetLocString(371), first->mX - kCaptionGap, first->mY + kCaptionBaseline);
    }
    if (IMAGE_UI_DIALOG_INNERWINDOW != nullptr)
        g->DrawImageBoxWhole(Rect(38, 90, 948, 350), IMAGE_UI_DIALOG_INNERWINDOW);
    // A page spans 7 rows of 133, so 931 scroll pixels: an offset of 1000 gives page 1, and that
    // page's button gets the tab image 2 pixels up and left of it.
    const int page = mScroller != nullptr ? GetPageAtScroll(mScroller->mScrollY) : 0;
    if (page >= 0 && page < static_cast<int>(mPageButtons.size()) && IMAGE_UI_DIALOG_INNERWINDOW_TAB != nullptr)
        g->DrawImage(IMAGE_UI_DIALOG_INNERWINDOW_TAB, mPageButtons[page]->mX - 2, mPageButtons[page]->mY - 2);
    DrawTotals(g);
}

void LevelScreen::DrawTotals(Graphics* g)
{
    Font* font = FONT_ACME_NORMAL_SHADOW;
    if (font == nullptr)
        return;
    g->SetFont(font);
    int labelWidth = 0;
    for (int i = 0; i < kTotalsLines; ++i)
        labelWidth = std::max(labelWidth, g->StringWidth(GetLocString(kFirstTotalsText + i)));
    // All values share one column: the widest of the six labels plus 55.
    const int valueX = labelWidth + kValueGap;
    int values[kTotalsLines] = {};
    if (mTrophyMgr != nullptr)
    {
        const TrophyMgr& t = *mTrophyMgr;
        values[0] = t.mLevelScore;
        values[1] = t.mLevelShots;
        values[2] = t.mPerfectLevels;
        // The gold, silver and played counts each include the line above, so subtracting leaves
        // each band on its own: 5 gold levels of which 2 are perfect show as 3.
        values[3] = t.mGoldLevels - t.mPerfectLevels;
        values[4] = t.mSilverLevels - t.mGoldLevels;
        values[5] = t.mLevelsPlayed - t.mSilverLevels;
    }
    for (int i = 0; i < kTotalsLines; ++i)
    {
        const int baseline = kBaselines[i];
        const LarkString value = FormatGroupedInt(values[i]);
        const int link = i - (kTotalsLines - kLinkCount);
        ButtonWidget* hotSpot = link >= 0 ? mTotalsLinks[link] : nullptr;
        // A hot spot still at x 0 or less is sized once, to cover label and value, from x 40 with
        // its top at the baseline minus the font ascent; after that its x is 40 and later draws
        // leave it as it is.
        if (hotSpot != nullptr && hotSpot->mX <= 0)
            hotSpot->Resize(kTotalsX, baseline - font->GetAscent(), valueX + g->StringWidth(value), font->GetHeight());
        const bool hovered = hotSpot != nullptr && hotSpot->mHovered;
        g->SetColor(hovered ? Color::ColorFromInt(kLinkHoverColour) : Color::White);
        g->DrawString(GetLocString(kFirstTotalsText + i), kTotalsX, baseline);
        g->DrawString(value, valueX, baseline);
    }
}

}
