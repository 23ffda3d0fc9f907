/*
 * Lays out and draws the paged help from string-table entries. Each entry whose name starts with
 * "page" opens a page, and the entries after it, up to the next such name or an empty name, are
 * its text and picture blocks. Attributes on each entry set a block's position, width, font,
 * spacing, indents and picture. A hidden page holder keeps the current page, the previous and next
 * buttons scroll it, and a pip row shows where the reader is. Animated pictures keep the dialog
 * redrawing, and the "Help" resources are freed when the dialog leaves its manager.
 */
#include "dialogs/HelpDialog.h"

#include "common/GameHelpers.h"
#include "common/GameWidgets.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "common/ToolTipHelper.h"

#include "app/LarkAppBase.h"
#include "core/KeyAndBitHelpers.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/TextBlock.h"
#include "resources/ResourceManager.h"
#include "text/StringUtil.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/TouchScrollHelper.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace Lark
{

namespace
{

constexpr int kHeaderText = 1086;
constexpr int kFooterText = 1087;
constexpr int kNextText = 1088;
constexpr int kPreviousText = 1089;
constexpr int kFirstPageEntries[HelpDialog::kFixedPageCount] = {1091, 1096, 1105, 1112, 1121, 1132, 1142};
constexpr int kLineSteps[3] = {17, 24, 28};
constexpr float kPi = 3.14159265358979f;

// Tests the first four characters case-insensitively, so "Page2" and "PAGE" both match.
bool StartsWithPage(const std::string& name)
{
    return name.size() >= 4 && StringToLower(name.substr(0, 4)) == "page";
}

// Splits a comma-separated list and reads each item with atoi; "1,,x,2" gives {1, 0, 0, 2}, and an
// empty text gives an empty list.
std::vector<int> ReadIntList(const std::string& text)
{
    std::vector<int> values;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        values.push_back(std::atoi(item.c_str()));
    return values;
}

Font* FontOf(int index)
{
    // Index 0 is the medium font, 1 the medium-plus font, and any other value the label font.
    return index == 0 ? FONT_MEDIUM : (index == 1 ? FONT_MEDIUM_PLUS : FONT_LABEL);
}

// The spacing, justification and indents of a laid-out block, the same when
// it is measured and when it is drawn.
void SetBlockLayout(TextBlock& block, const HelpDialog::Block& b)
{
    block.mLineSpacing = b.mLineSpacing;
    block.mJustification = b.mJustify;
    block.mEmptyLineHeight = b.mEmptyLine;
    block.mLeftIndents = b.mLeftIndents;
    block.mRightIndents = b.mRightIndents;
}

// 0 -> 1 over key times 0..100, held until 150, back to 0 at 250.
float PaddleDemoPhase(int c)
{
    // For example, c = 50 gives 0.5 while rising and c = 200 gives 0.5 while falling.
    if (c <= 100)
        return float(c) / 100.0f;
    if (c <= 150)
        return 1.0f;
    if (c <= 250)
        return 1.0f - float(c - 150) / 100.0f;
    return 0.0f;
}

}

int HelpDialog::FirstEntryOfPage(int page)
{
    // Only the first kFixedPageCount pages have a first entry; any other page gives -1, and
    // LayoutPage returns no blocks for it.
    return page >= 0 && page < kFixedPageCount ? kFirstPageEntries[page] : -1;
}

// "" gives the fallback, "+b12" gives previousBottom + 12, "+5" gives previous + 5, and "40" gives
// 40. For y, a block at 100 with height 50 followed by "+b10" lands at 160.
int HelpDialog::ReadPosition(const std::string& value, int fallback, int previous, int previousBottom)
{
    if (value.empty())
        return fallback;
    if (value.size() >= 2 && value[0] == '+' && (value[1] == 'b' || value[1] == 'B'))
        return previousBottom + std::atoi(value.c_str() + 2);
    if (value[0] == '+')
        return previous + std::atoi(value.c_str() + 1);
    return std::atoi(value.c_str());
}

std::vector<HelpDialog::Block> HelpDialog::LayoutPage(int firstEntry, int pageWidth, const MeasureFn& measure)
{
    std::vector<Block> blocks;
    if (firstEntry < 0)
        return blocks;
    int prevX = 0;
    int prevY = 0;
    int prevHeight = 0;
    // The page's first entry is always taken. Later entries end the page at an empty name or at
    // the next page's name.
    for (int entry = firstEntry; entry <= kLastEntry; ++entry)
    {
        if (entry != firstEntry)
        {
            const std::string& name = GetLocStringName(entry);
            if (name.empty() || StartsWithPage(name))
                break;
        }
        Block b;
        b.mEntry = entry;
        // For x, both relative forms add to the previous block's x, because previousBottom is
        // passed as prevX too.
        b.mX = ReadPosition(GetLocAttrString(entry, "x"), 10, prevX, prevX);
        b.mY = ReadPosition(GetLocAttrString(entry, "y"), 0, prevY, prevY + prevHeight);
        // The default width leaves a right margin equal to the left one, up to 10 pixels; x = 10
        // on a 700-wide page gives 680.
        b.mWidth = GetLocAttrInt(entry, "width", pageWidth - b.mX - std::min(b.mX, 10));
        b.mColor = std::clamp(GetLocAttrInt(entry, "color", 0), 0, 1);
        b.mFont = std::clamp(GetLocAttrInt(entry, "font", 0), 0, 2);
        // Spacing is added to the chosen font's own line step, so font 1 with spacing 2 gives 26.
        b.mLineSpacing = GetLocAttrInt(entry, "spacing", 0) + kLineSteps[b.mFont];
        b.mJustify = GetLocAttrInt(entry, "justify", -1);
        b.mEmptyLine = GetLocAttrInt(entry, "return", -1);
        b.mImage = GetLocAttrString(entry, "image");
        // An empty imgx or imgy means page coordinate 0, while "+n" places the picture relative to
        // the block's own position.
        b.mImageX = ReadPosition(GetLocAttrString(entry, "imgx"), 0, b.mX, b.mX);
        b.mImageY = ReadPosition(GetLocAttrString(entry, "imgy"), 0, b.mY, b.mY);
        b.mLeftIndents = ReadIntList(GetLocAttrString(entry, "li"));
        b.mRightIndents = ReadIntList(GetLocAttrString(entry, "ri"));
        // Without a measure function every height is 0, so "+b" placements fall back to the
        // previous y.
        b.mHeight = measure ? measure(b) : 0;
        prevX = b.mX;
        prevY = b.mY;
        prevHeight = b.mHeight;
        blocks.push_back(b);
    }
    return blocks;
}

HelpDialog::HelpDialog()
    : SimpleDialog(kDialogId, true, GetLocString(kHeaderText), LarkString(), GetLocString(kFooterText),
                   BUTTONS_FOOTER)
{
    // The size is set first; the second Resize runs after the pages are known, because the button
    // row's position depends on the page count.
    Resize(0, 0, 768, 665);
    BuildLayout();
    Resize(mX, mY, mWidth, mHeight);
}

HelpDialog::~HelpDialog()
{
    for (Widget* child : std::initializer_list<Widget*>{mPageHolder, mPrevious, mNext})
    {
        if (child == nullptr)
            continue;
        RemoveWidget(child);
        delete child;
    }
}

void HelpDialog::BuildLayout()
{
    // The current page is read before the old holder is deleted, so a rebuild stays on the same
    // page.
    const int page = mPageHolder != nullptr ? mPageHolder->mCurrentPage : 0;
    for (Widget* child : std::initializer_list<Widget*>{mPageHolder, mPrevious, mNext})
    {
        if (child == nullptr)
            continue;
        RemoveWidget(child);
        delete child;
    }
    mPageHolder = new TouchScrollHelper();
    mPageHolder->ResizeRect(mPageArea);
    mPageHolder->SetVisible(false); // no touch interface here
    mPageHolder->mWrap = false;
    AddWidget(mPageHolder);
    DialogSkin* skin = gDialogSkin.Get();
    mPrevious = skin->CreateButton(kPreviousId, this, GetLocString(kPreviousText), nullptr);
    mNext = skin->CreateButton(kNextId, this, GetLocString(kNextText), nullptr);
    mPrevious->SetVisible(true);
    mNext->SetVisible(true);
    // Both page buttons take the wider one's visible width plus 50 pixels, and never less than
    // 100.
    const int width = std::max(MaxVisibleButtonWidth(mPrevious, mNext) + 50, 100);
    mPrevious->Resize(mPrevious->mX, mPrevious->mY, width, mPrevious->mHeight);
    mNext->Resize(mNext->mX, mNext->mY, width, mNext->mHeight);
    AddWidget(mPrevious);
    AddWidget(mNext);
    ScanPages();
    mPageHolder->SetPageCount(int(mPages.size()));
    // The kept page is clamped to the new page count: page 5 with only 3 pages becomes 2, and no
    // pages gives 0.
    mPageHolder->SetCurrentPage(std::min(page, std::max(int(mPages.size()) - 1, 0)));
}

void HelpDialog::ScanPages()
{
    mPages.clear();
    mSubPages.clear();
    mReplayPage = 0;
    mKeyboardPage = 0;
    for (int entry = kFirstEntry; entry <= kLastEntry; ++entry)
    {
        // Page numbers follow the order of the page entries. A "replay" or "keyboard" type marks
        // its page, and with none of that type the page stays 0.
        if (!StartsWithPage(GetLocStringName(entry)))
            continue;
        const int page = int(mPages.size());
        const std::string type = StringToLower(GetLocAttrString(entry, "type"));
        if (type == "replay")
            mReplayPage = page;
        else if (type == "keyboard")
            mKeyboardPage = page;
        mPages.push_back(page);
        mSubPages.push_back(0);
    }
}

int HelpDialog::GetCurrentPage() const
{
    return mPageHolder != nullptr ? mPageHolder->mCurrentPage : 0;
}

void HelpDialog::ShowPage(int page)
{
    // An out-of-range page is ignored, but the dialog is still marked for redrawing.
    if (mPageHolder != nullptr && page >= 0 && page < int(mPages.size()))
        mPageHolder->SetCurrentPage(page);
    MarkDirty();
}

void HelpDialog::ShowKeyboardPage()
{
    ShowPage(mKeyboardPage);
}

void HelpDialog::ShowReplayHelp()
{
    // Single-page mode hides the pip row and the page buttons and moves the page area up. Update
    // re-applies it after a reload.
    mSinglePage = true;
    if (mYesButton != nullptr)
        mYesButton->mLabel = GetLocString(0);
    mHeader = LarkString();
    mPageHolder->SetVisible(false);
    mPageArea.mY = 30;
    mPageHolder->ResizeRect(mPageArea);
    mPrevious->SetVisible(false);
    mNext->SetVisible(false);
    Resize(mX, mY, mWidth, 500);
    ShowPage(mReplayPage);
}

void HelpDialog::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    SimpleDialog::Resize(x, y, width, height);
    if (mYesButton == nullptr || mPrevious == nullptr)
        return;
    // The dialog's own button lives in the widget manager (screen
    // coordinates); the page buttons are children (dialog coordinates).
    mYesButton->Resize(mX + (mWidth - 212) / 2, mYesButton->mY, 212, mYesButton->mHeight);
    const int n = int(mPages.size());
    // o is half the pip row's width plus a margin; with 7 pages it is (168 + 16) / 2 = 92. The
    // page buttons flank the row, 20 pixels above the dialog's button, and subtracting mY turns
    // the row into dialog coordinates.
    const int o = (24 * n + 16) / 2;
    const int rowY = mYesButton->mY - 20 - mPrevious->mHeight - mY;
    mPrevious->Move(mWidth / 2 - o - mPrevious->mWidth, rowY);
    mNext->Move(mWidth / 2 + o, rowY);
}

void HelpDialog::Draw(Graphics* g)
{
    SimpleDialog::Draw(g);
    // Cleared before each draw; animated pictures set it again, and Update keeps redrawing while
    // it is set.
    mAnimating = false;
    const int n = int(mPages.size());
    if (!mSinglePage && n >= 1 && IMAGE_UI_PAGEPIP != nullptr)
    {
        Image* pip = IMAGE_UI_PAGEPIP;
        const int y = mPrevious->mY + mPrevious->mHeight / 2 - pip->GetCellHeight() / 2;
        for (int i = 0; i < n; ++i)
        {
            // Pips are 24 pixels apart and centred; with 7 pages on a 768-wide dialog their
            // centres run from 312 to 456. The current page uses cell 1.
            const int x = (mWidth - 24 * n + 24) / 2 + 24 * i - pip->GetCellWidth() / 2;
            g->DrawImageCell(pip, x, y, i == GetCurrentPage() ? 1 : 0);
        }
    }
    // The inner frame reaches 9 pixels beyond the page area on the left and top, and 12 on the
    // right and bottom.
    if (IMAGE_UI_DIALOG_INNERWINDOW != nullptr)
        g->DrawImageBoxWhole(
            Rect(mPageArea.mX - 9, mPageArea.mY - 9, mPageArea.mWidth + 21, mPageArea.mHeight + 21),
            IMAGE_UI_DIALOG_INNERWINDOW);
    g->PushState();
    // Clipping and translating make the page content draw in page-area coordinates and stay inside
    // it.
    g->ClipRect(mPageArea.mX, mPageArea.mY, mPageArea.mWidth, mPageArea.mHeight);
    g->Translate(mPageArea.mX, mPageArea.mY);
    DrawTouchScrollPage(g, 0, GetCurrentPage());
    g->PopState();
}

void HelpDialog::DrawTouchScrollPage(Graphics* g, int32_t scrollerId, int32_t page)
{
    (void)scrollerId;
    if (page < 0 || page >= int(mPages.size()))
        return;
    // The stored page number is mapped to its first string entry, and that entry is laid out again
    // on each draw.
    DrawPageContent(g, FirstEntryOfPage(mPages[size_t(page)]));
}

void HelpDialog::DrawPageContent(Graphics* g, int firstEntry)
{
    // Each block's height is measured with the same font and layout used to draw it, so "+b"
    // placements match the drawn text.
    auto measure = [](const Block& b)
    {
        Font* font = FontOf(b.mFont);
        if (font == nullptr)
            return 0;
        TextBlock block(Rect(b.mX, b.mY, b.mWidth, 0));
        SetBlockLayout(block, b);
        int widest = 0;
        int height = 0;
        block.MeasureWithFont(font, GetLocString(b.mEntry), widest, height);
        return height;
    };
    for (const Block& b : LayoutPage(firstEntry, mPageArea.mWidth, measure))
    {
        g->SetColor(b.mColor == 1 ? Color(0x00, 0xFF, 0xFF) : Color(255, 255, 255));
        g->SetFont(FontOf(b.mFont));
        // The picture is drawn before the text, even when the block's font is missing and its text
        // is skipped.
        if (!b.mImage.empty())
            DrawPicture(g, StringToLower(b.mImage), b.mImageX, b.mImageY);
        if (g->GetFont() == nullptr)
            continue;
        TextBlock block(Rect(b.mX, b.mY, b.mWidth, 0));
        SetBlockLayout(block, b);
        block.Draw(g, GetLocString(b.mEntry));
    }
}

void HelpDialog::DrawPicture(Graphics* g, const std::string& name, int x, int y)
{
    const int t = mUpdateCount;
    if (name == "paddlemove")
    {
        mAnimating = true;
        // Holds the phase at 0 for the first 50 updates, then repeats a 300-update cycle. At full
        // phase the paddle has turned half a turn and the mouse has risen 50 pixels.
        const int c = std::max(t - 50, 0) % 300;
        const float e = PaddleDemoPhase(c);
        if (IMAGE_PADDLEDEMO != nullptr)
            g->DrawImageRotated(IMAGE_PADDLEDEMO, x, y, double(e * kPi));
        if (IMAGE_MOUSE != nullptr)
            g->DrawImageCell(IMAGE_MOUSE, x + 100, y + 15 - int(50.0f * e), 0);
        return;
    }
    if (name == "mouse1" || name == "mouse2")
    {
        mAnimating = true;
        // The cell changes every 30 updates; one step in eight shows cell 0, so it appears for 30
        // of every 240 updates.
        const int cell = (t / 30) % 8 == 0 ? 0 : (name == "mouse1" ? 1 : 2);
        if (IMAGE_MOUSE != nullptr)
            g->DrawImageCell(IMAGE_MOUSE, x, y, cell);
        return;
    }
    if (name == "orb")
    {
        // Draws the first cell of the middle row of the orb sheet.
        if (IMAGE_PC_WATERBALL_IDLE != nullptr)
            g->DrawImageCell(IMAGE_PC_WATERBALL_IDLE, x, y,
                             std::max(1, IMAGE_PC_WATERBALL_IDLE->mRows) / 2 *
                                 std::max(1, IMAGE_PC_WATERBALL_IDLE->mCols));
        return;
    }
    static const std::pair<const char*, Image**> kIcons[] = {
        {"replay_play", &IMAGE_REPLAY_ICON_PLAY},     {"replay_pause", &IMAGE_REPLAY_ICON_PAUSE},
        {"replay_next", &IMAGE_REPLAY_ICON_NEXT},     {"replay_prev", &IMAGE_REPLAY_ICON_PREV},
        {"replay_rewind", &IMAGE_REPLAY_ICON_REWIND}, {"replay_file", &IMAGE_REPLAY_ICON_FILE},
        {"replay_slowmo", &IMAGE_REPLAY_ICON_SLOWMO}, {"replay_close", &IMAGE_REPLAY_ICON_CLOSE}};
    // Names found in none of the cases draw nothing, and neither does an icon whose image is not
    // loaded.
    for (const auto& icon : kIcons)
        if (name == icon.first && *icon.second != nullptr)
            g->DrawImageCell(*icon.second, x, y, 0);
}

void HelpDialog::KeyChar(uint16_t character)
{
    if (IsDebugMode())
    {
        // In debug mode a number key jumps straight to a page; index 1 shows page 0. Other keys go
        // to the base dialog.
        const int index = GetNumberKeyIndex(character, 20);
        if (index > 0)
        {
            ShowPage(index - 1);
            return;
        }
    }
    SimpleDialog::KeyChar(character);
}

void HelpDialog::ButtonDepress(int id)
{
    SimpleDialog::ButtonDepress(id);
    if ((id == kPreviousId || id == kNextId) && mPageHolder != nullptr)
    {
        // The base handler runs first; previous scrolls back one page and next forward one, with
        // wrapping turned off in BuildLayout.
        mPageHolder->ScrollPages(id == kPreviousId ? -1 : 1);
        MarkDirty();
    }
}

void HelpDialog::Update()
{
    SimpleDialog::Update();
    // A properties reload rebuilds the buttons and holder, places them again and restores
    // single-page mode when it was on.
    if (gPropertiesReloaded)
    {
        BuildLayout();
        Resize(mX, mY, mWidth, mHeight);
        if (mSinglePage)
            ShowReplayHelp();
        MarkDirty();
    }
    if (mAnimating)
        MarkDirty();
}

void HelpDialog::AddedToManager(WidgetManager* manager)
{
    SimpleDialog::AddedToManager(manager);
    // The dialog's own buttons have their places now: the page row goes above.
    Resize(mX, mY, mWidth, mHeight);
}

void HelpDialog::RemovedFromManager(WidgetManager* manager)
{
    SimpleDialog::RemovedFromManager(manager);
    // The "Help" resource group is deleted only when an application with a resource manager
    // exists.
    if (gLarkApp != nullptr && gLarkApp->mResourceManager != nullptr)
        gLarkApp->mResourceManager->DeleteResources("Help");
}

}
