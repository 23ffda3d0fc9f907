/*
 * Level-select screen. It builds the list of levels the profile has reached from the parser's
 * missions and lays them out as a scrolling grid of small LevelButtons with page titles. Around
 * the grid sit page tabs, hidden result links, navigation buttons and a big button for the
 * selection, and the screen renders thumbnails on demand into its own caches. Selection goes
 * through SelectLevel and SelectIndex, which feed the big button and scroll the grid; the
 * scrollbar counts rows, ScrollPosition turns rows into scroller pixels, and UpdatePageTabs
 * follows each scroll. RebuildLayout deletes and recreates every child and clears the caches. Two
 * owned boards are used: one renders thumbnails, the other plays the big button's live preview,
 * which Update steps and the overlay repaints.
 */
#include "shell/LevelScreen.h"

#include "MyApp.h"
#include "common/GameHelpers.h"
#include "common/GameWidgets.h"
#include "common/ImageMgr.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "levels/LevelInfo.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "play/Board.h"
#include "progress/BulwarkProfile.h"
#include "progress/ProfileRecord.h"
#include "progress/TrophyMgr.h"
#include "shell/LevelButton.h"
#include "shell/LevelScreenRules.h"

#include "files/SystemUtil.h"
#include "graphics/Font.h"
#include "math/MersenneTwister.h"
#include "text/StringFormat.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/SimpleLabel.h"
#include "widgets/WidgetManager.h"
#include "widgets/WidgetScroller.h"

#include <algorithm>

namespace Lark
{

namespace
{
// Key codes of the platform's virtual-key table.
constexpr int kKeyPageUp = 33;
constexpr int kKeyPageDown = 34;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
// The control character that Ctrl+U produces, handled in KeyChar.
constexpr uint16_t kCtrlU = 21;
// Layout, design pixels.
constexpr int kScrollerX = 40;
constexpr int kScrollerY = 100;
constexpr int kScrollerWidth = 920;
constexpr int kScrollerHeight = 275;
constexpr int kButtonBottom = 748;
constexpr int kMinButtonWidth = 200;
constexpr int kButtonPadding = 50;
constexpr int kRandomY = 380;
constexpr int kStepButtonGap = 5;
constexpr int kPageButtonY = 35;
constexpr int kPageButtonWidth = 60;
constexpr int kBigX = 384;
constexpr int kBigY = 480;
constexpr int kBigWidth = 256;
constexpr int kBigHeight = 192;
constexpr int kSmallWidth = 160;
constexpr int kSmallHeight = 120;
constexpr int kTitleX = 40;
constexpr uint32_t kTitleOutline = 0x0B2B52;
constexpr uint32_t kTitleColour = 0x29BBF7;
// Smooth scrolling moves the scrollbar 0.075 rows per update.
constexpr double kSmoothRowsPerUpdate = 0.075;
// A wheel step of +1 moves the scrollbar two rows back; -1 moves it two rows forward.
constexpr int kWheelRows = -2;
// Groups of eleven levels reached, for the developer keys M and N.
constexpr int kGroup = 11;
constexpr int kMaxGroup = 12;

// Children go through the app's SafeDeleteWidget when an app exists; with none they are deleted at
// once.
void DeleteChild(MyApp* app, Widget* widget)
{
    if (app != nullptr)
        app->SafeDeleteWidget(widget);
    else
        delete widget;
}
}

LevelScreen::LevelScreen(MyApp* app, const std::string& name, int mode) : mApp(app), mMode(mode)
{
    // The screen owns the overlay and both boards; the boards' image caches and the two thumbnail
    // caches are all marked purgeable.
    mOverlay = new LevelButtonOverlay();
    mRenderBoard = Board::BoardEntry(app);
    mPreviewBoard = Board::BoardEntry(app);
    mPreviewCache = mPreviewBoard->GetImageCache();
    mRenderCache = mRenderBoard->GetImageCache();
    mBigThumbnails = new ImageMgr();
    mSmallThumbnails = new ImageMgr();
    for (ImageMgr* cache : GetCaches())
        if (cache != nullptr)
            cache->mPurgeable = true;
    // Mode 1 is shown as mode 2, with Back returning to the adventure.
    if (mMode == 1)
    {
        mAdventureReturn = true;
        mMode = 2;
    }
    if (app != nullptr && app->mResourceManager != nullptr)
        app->LoadScreenResources("Fame");
    mProfile = app != nullptr ? app->GetCurrentProfile() : nullptr;
    mTrophyMgr = app != nullptr ? app->mTrophyMgr : nullptr;
    // Trophy totals are computed before the list is built.
    if (mTrophyMgr != nullptr)
        mTrophyMgr->ComputeLevelTotals(mProfile);
    BuildLevelList();
    std::vector<std::string> paths;
    for (LevelInfo* level : mLevels)
        paths.push_back(level->GetPath());
    // An empty or unknown name selects the first level; only a match sets mReturnLevel, which Back
    // then starts.
    const int found = name.empty() ? -1 : FindLevelByName(paths, name);
    if (found >= 0)
        mReturnLevel = mLevels[found];
    // Not found (-1) becomes position 0; with an empty list SelectIndex finds 0 out of range and
    // clears the selection.
    SelectIndex(std::max(found, 0));
    UpdatePageTabs();
}

LevelScreen::~LevelScreen()
{
    // The children are copied first because RemoveWidget changes mChildren during the loop.
    for (Widget* child : std::vector<Widget*>(mChildren.begin(), mChildren.end()))
    {
        RemoveWidget(child);
        delete child;
    }
    // The overlay belongs to the manager, not to this screen, so it is removed from its parent
    // separately.
    if (mOverlay != nullptr && mOverlay->mParent != nullptr)
        mOverlay->mParent->RemoveWidget(mOverlay);
    delete mOverlay;
    delete mRenderBoard;
    delete mPreviewBoard;
}

std::vector<ImageMgr*> LevelScreen::GetCaches() const
{
    // Entries can be null; both loops over this list skip nulls.
    return {mPreviewCache.Get(), mRenderCache.Get(), mBigThumbnails.Get(), mSmallThumbnails.Get()};
}

int LevelScreen::GetSelectedPosition() const
{
    // Linear search; -1 when nothing is selected or the selected level is no longer listed.
    if (!mSelected)
        return -1;
    for (size_t i = 0; i < mLevels.size(); ++i)
        if (mLevels[i] == mSelected.Get())
            return static_cast<int>(i);
    return -1;
}

// ---- The list and the layout

void LevelScreen::BuildLevelList()
{
    // Progress, through CountListedLevels, caps how many levels are listed; levels are taken in
    // mission order until that count is reached.
    const int progress = mApp != nullptr ? mApp->GetMaxProfileProgress(mMode, false) : 0;
    LevelParser* parser = mApp != nullptr ? mApp->mLevelParser : nullptr;
    mLevels.clear();
    std::vector<MissionInfo*> missions;
    std::vector<int> counts;
    for (int i = 0; parser != nullptr && i < parser->GetMissionCount(); ++i)
        if (MissionInfo* mission = parser->GetMission(i))
        {
            missions.push_back(mission);
            counts.push_back(mission->GetLevelCount());
        }
    const int listed = CountListedLevels(counts, progress);
    for (MissionInfo* mission : missions)
        for (int k = 0; k < mission->GetLevelCount() && static_cast<int>(mLevels.size()) < listed; ++k)
            if (LevelInfo* level = mission->GetLevel(k))
            {
                // The stored list index keys the thumbnail caches and lets ScrollToLevel and the
                // random pick find a level's position.
                level->SetListIndex(static_cast<int>(mLevels.size()));
                mLevels.push_back(level);
            }
    RebuildLayout();
}

void LevelScreen::RebuildLayout()
{
    // The scroll is saved before the scrollbar is deleted and restored after the selection has
    // scrolled, so a rebuild keeps the view.
    const double savedScroll = mScrollbar != nullptr ? mScrollbar->mPosition : 0;
    if (mOverlay != nullptr)
        mOverlay->mTarget = nullptr;
    for (Widget* child : std::vector<Widget*>(mChildren.begin(), mChildren.end()))
    {
        RemoveWidget(child);
        DeleteChild(mApp, child);
    }
    mLevelButtons.clear();
    mPageButtons.clear();
    std::fill(std::begin(mTotalsLinks), std::end(mTotalsLinks), nullptr);
    mBigButton = nullptr;
    mScrollbar = nullptr;
    mThumbnailDirty = false;
    // The caches are keyed by list index, which may name other levels after a rebuild, so all of
    // them are cleared.
    for (ImageMgr* cache : GetCaches())
        if (cache != nullptr)
            cache->Clear();

    mScroller = new WidgetScroller();
    mScroller->Resize(kScrollerX, kScrollerY, kScrollerWidth, kScrollerHeight);
    AddWidget(mScroller);
    // A placeholder until LayoutGrid sets the grid's row height.
    mRowHeight = 30;
    // Without a dialog skin there is no scrollbar and no buttons; the page buttons are skipped
    // too, and the scroll code checks for null.
    if (gDialogSkin)
    {
        mScrollbar = gDialogSkin->CreateScrollbar(0, this);
        mScrollbar->PlaceWithArrows(kScrollerX + kScrollerWidth - 20, kScrollerY - 2, mScrollbar->mWidth,
                                    kScrollerHeight + 60);
        AddWidget(mScrollbar);
        CreateButtons();
    }
    for (int i = 0; i < kLinkCount; ++i)
    {
        // Link i reports id kFirstLinkId + i, which ButtonPress turns into result kind i; the
        // buttons draw nothing themselves.
        ButtonWidget* link = new ButtonWidget(kFirstLinkId + i, this);
        link->mHideButton = true;
        link->mHandCursor = true;
        link->Resize(0, 0, 0, 0);
        mTotalsLinks[i] = link;
        AddWidget(link);
    }
    CreatePageButtons();
    CreateLevelButtons();
    // The selection stays; one that is no longer listed gives way to the
    // first level.
    LevelInfo* keep = mSelected.Get();
    // A kept selection that is no longer listed gives way to the first level, or to none when the
    // list is empty.
    if (keep != nullptr && GetSelectedPosition() < 0)
        keep = mLevels.empty() ? nullptr : mLevels[0];
    // Clearing mSelected lets SelectLevel hand the kept level to the new big button and scroll to
    // it.
    mSelected = nullptr;
    SelectLevel(keep);
    if (savedScroll != 0 && mScrollbar != nullptr)
        mScrollbar->SetValueImmediate(savedScroll);
    UpdatePageTabs();
    MarkDirty();
}

void LevelScreen::CreateButtons()
{
    Font* font = gDialogSkin->mTextFont;
    mPlayButton = gDialogSkin->CreateButton(kPlayId, this, GetLocString(367), font);
    mBackButton = gDialogSkin->CreateButton(kBackId, this, GetLocString(369), font);
    mRandomButton = gDialogSkin->CreateButton(kRandomId, this, GetLocString(370), font);
    mNextButton = gDialogSkin->CreateButton(kNextId, this, GetLocString(373), font);
    mPreviousButton = gDialogSkin->CreateButton(kPreviousId, this, GetLocString(374), font);
    // Play and Back share one width, e.g. a widest label of 120 gives 170, raised to the 200
    // minimum.
    const int w = std::max(MaxVisibleButtonWidth(mPlayButton, mBackButton) + kButtonPadding, kMinButtonWidth);
    const int h = mPlayButton->mHeight;
    mBackButton->Resize(30, kButtonBottom - h, w, h);
    // Back sits 30 pixels from the left of the 1024-pixel design width, and Play mirrors it on the
    // right.
    mPlayButton->Resize(1024 - 30 - w, kButtonBottom - h, w, h);
    const int randomWidth = std::max(mRandomButton->GetLabelWidth() + kButtonPadding, kMinButtonWidth);
    mRandomButton->Resize((1024 - randomWidth) / 2, kRandomY, randomWidth, mRandomButton->mHeight);
    const int stepWidth = MaxVisibleButtonWidth(mPreviousButton, mNextButton) + kButtonPadding;
    // Next goes right of Random and Previous left of it, each 5 pixels away.
    mNextButton->Resize(mRandomButton->mX + randomWidth + kStepButtonGap, kRandomY, stepWidth, mNextButton->mHeight);
    mPreviousButton->Resize(mRandomButton->mX - kStepButtonGap - stepWidth, kRandomY, stepWidth,
                            mPreviousButton->mHeight);
    // Next and Previous play no click sound.
    mNextButton->mSoundId = -1;
    mPreviousButton->mSoundId = -1;
    for (ButtonWidget* button : {static_cast<ButtonWidget*>(mPlayButton), static_cast<ButtonWidget*>(mBackButton),
                                 static_cast<ButtonWidget*>(mRandomButton), static_cast<ButtonWidget*>(mNextButton),
                                 static_cast<ButtonWidget*>(mPreviousButton)})
        AddWidget(button);
}

void LevelScreen::CreatePageButtons()
{
    // With no pages, or no skin, no page buttons are made.
    const int count = GetPageButtonCount(static_cast<int>(mLevels.size()));
    if (count == 0 || !gDialogSkin)
        return;
    for (int k = 0; k < count; ++k)
    {
        DialogButton* button = gDialogSkin->CreateButton(kFirstPageId + k, this, FormatLarkString("%d", k + 1),
                                                         gDialogSkin->mTextFont);
        button->Resize(GetPageButtonX(k, count), kPageButtonY, kPageButtonWidth, button->mHeight);
        button->SetColor(ButtonWidget::COLOR_LABEL, Color::ColorFromInt(0xBDD1C9));
        button->SetColor(ButtonWidget::COLOR_LABEL_DOWN, Color::White);
        button->SetColor(ButtonWidget::COLOR_LABEL_HILITE, Color::White);
        button->mInvertPressedLook = true;
        mPageButtons.push_back(button);
        AddWidget(button);
    }
}

void LevelScreen::CreateLevelButtons()
{
    for (size_t i = 0; i < mLevels.size(); ++i)
    {
        // Button ids follow list positions, so ButtonDepress turns an id back into a position.
        LevelButton* button = new LevelButton(this, kFirstLevelId + static_cast<int>(i));
        button->SetLevel(mLevels[i]);
        mLevelButtons.push_back(button);
        mScroller->AddWidget(button);
    }
    mBigButton = new LevelButton(this, kBigButtonId);
    mBigButton->mBig = true;
    mBigButton->Resize(kBigX, kBigY, kBigWidth, kBigHeight);
    AddWidget(mBigButton);
    // The overlay takes the big button's rectangle so it repaints exactly that area.
    mOverlay->mTarget = mBigButton;
    mOverlay->Resize(kBigX, kBigY, kBigWidth, kBigHeight);
    LayoutGrid();
}

void LevelScreen::LayoutGrid()
{
    // mRowHeight turns scrollbar rows into scroller pixels in ScrollPosition and a button's y into
    // a row in ScrollToLevel.
    mRowHeight = kGridRowHeight;
    const LevelGrid grid = LayOutLevelGrid(static_cast<int>(mLevels.size()));
    // One title per page, placed at the page's y in the grid.
    for (size_t page = 0; page < grid.mTitleY.size(); ++page)
    {
        if (FONT_DIALOG_TITLE == nullptr)
            break;
        SimpleLabel* title =
            new SimpleLabel(FONT_DIALOG_TITLE, GetLocStringFormatted(372, FormatLarkString("%d", int(page) + 1)));
        // The outline colour is given full alpha (0xFF) so the title's outline is opaque.
        if (title->mFont != nullptr)
            title->mFont->SetLayerColorInt("outline", 0xFF000000u | kTitleOutline);
        title->mColor = Color::ColorFromInt(kTitleColour);
        title->Move(kTitleX, grid.mTitleY[page]);
        mScroller->AddWidget(title);
    }
    for (size_t i = 0; i < mLevelButtons.size(); ++i)
        mLevelButtons[i]->Resize(grid.mButtonX[i], grid.mButtonY[i], kSmallWidth, kSmallHeight);
    if (mScrollbar == nullptr)
        return;
    // The scrollbar counts rows: a page is 2 rows, arrows and paging snap to whole rows, and a
    // smooth jump is capped at one row.
    mScrollbar->SetMaximum(grid.mRows);
    mScrollbar->SetPageLength(2);
    mScrollbar->mLineStep = 1;
    mScrollbar->mWholeLinesForArrows = true;
    mScrollbar->mWholeLinesForPaging = true;
    mScrollbar->mSmoothStep = kSmoothRowsPerUpdate;
    mScrollbar->mSmoothMaxJump = 1;
}

void LevelScreen::UpdatePageTabs()
{
    // The page comes from the scroller's pixel offset; only tabs whose look changes are marked
    // dirty.
    const int page = mScroller != nullptr ? GetPageAtScroll(mScroller->mScrollY) : 0;
    for (size_t k = 0; k < mPageButtons.size(); ++k)
    {
        const bool selected = static_cast<int>(k) == page;
        if (mPageButtons[k]->mForcePressedLook != selected)
        {
            mPageButtons[k]->mForcePressedLook = selected;
            mPageButtons[k]->MarkDirty();
        }
    }
}

// ---- Selection

void LevelScreen::SelectLevel(LevelInfo* level)
{
    mSelected = level;
    if (mBigButton != nullptr)
        mBigButton->SetLevel(level);
    if (level != nullptr)
        ScrollToLevel(level);
    MarkDirty();
}

void LevelScreen::SelectIndex(int position)
{
    // An out-of-range position clears both the selection and the big button.
    if (position >= 0 && position < static_cast<int>(mLevels.size()))
    {
        SelectLevel(mLevels[position]);
        return;
    }
    mSelected = nullptr;
    if (mBigButton != nullptr)
        mBigButton->Clear();
    MarkDirty();
}

void LevelScreen::ScrollToLevel(LevelInfo* level)
{
    const int position = level != nullptr ? level->GetListIndex() : -1;
    // A level whose list index does not point back to it in the current list is ignored.
    if (mScrollbar == nullptr || position < 0 || position >= static_cast<int>(mLevelButtons.size()) ||
        mLevels[position] != level)
        return;
    // The button's row is its y divided by the row height; ScrollValueShowingRow gives the
    // scrollbar value that brings that row into view.
    const int row = mLevelButtons[position]->mY / mRowHeight;
    const int value = static_cast<int>(mScrollbar->mPosition);
    const int wanted = ScrollValueShowingRow(value, row);
    if (wanted != value)
        mScrollbar->SetValue(wanted);
}

void LevelScreen::StepSelection(int delta)
{
    if (mLevels.empty())
        return;
    // No selection counts as position 0; the clamp stops at both ends, so +1 on the last level
    // does nothing.
    const int current = std::max(GetSelectedPosition(), 0);
    const int next = std::clamp(current + delta, 0, static_cast<int>(mLevels.size()) - 1);
    if (next != current)
        SelectIndex(next);
}

void LevelScreen::FindNextByResult(int kind)
{
    const int current = std::max(GetSelectedPosition(), 0);
    // The search starts from the current position and accepts the first level whose record, medal
    // and perfect flag qualify for link kind `kind`.
    const int next = FindNextQualifying(static_cast<int>(mLevels.size()), current, [&](int position) {
        LevelInfo* level = mLevels[position];
        ProfileRecord* record = mProfile != nullptr ? mProfile->FindLevelRecord(level->GetFilePath(), false) : nullptr;
        if (record == nullptr || !record->HasResult())
            return false;
        return QualifiesForTotalsLink(kind, level->GetMedalForShots(record->mBestShots), record->HasPerfect());
    });
    if (next >= 0)
        SelectIndex(next);
}

void LevelScreen::StartLevel(LevelInfo* level)
{
    if (level == nullptr || mApp == nullptr)
        return;
    // Mode 3 starts a duel; every other mode starts a relax game.
    if (mMode == 3)
        mApp->StartDuel(level);
    else
        mApp->StartRelax(level);
}

// ---- Buttons, scrolling, keys

void LevelScreen::ButtonPress(int id)
{
    // A list that crosses the bound may need a thirteenth page.
    if (id >= kFirstPageId && id < kFirstPageId + static_cast<int>(mPageButtons.size()))
    {
        // Page k scrolls to row k × kRowsPerPage, and the tabs follow at once.
        if (mScrollbar != nullptr)
            mScrollbar->SetValue((id - kFirstPageId) * kRowsPerPage);
        UpdatePageTabs();
    }
    else if (id >= kFirstLinkId && id < kFirstLinkId + kLinkCount)
    {
        // The link's offset is the result kind searched for.
        FindNextByResult(id - kFirstLinkId);
        MarkDirty();
    }
    else if (id == kPreviousId || id == kNextId)
    {
        // Previous and Next act on press, not on release.
        StepSelection(id == kPreviousId ? -1 : 1);
    }
}

void LevelScreen::ButtonDepress(int id)
{
    switch (id)
    {
    case kPlayId: StartLevel(mSelected.Get()); return;
    case kRandomId:
    {
        // The random pick avoids the level shown in the big button, found through its list index.
        const LevelInfo* shown = mBigButton != nullptr ? mBigButton->GetLevel() : nullptr;
        const int current = shown != nullptr ? shown->GetListIndex() : -1;
        const int pick = PickRandomLevel(static_cast<int>(mLevels.size()), current, [] { return RandomInt(); });
        if (pick >= 0)
            SelectIndex(pick);
        return;
    }
    case kMainMenuId:
        if (mApp != nullptr)
            mApp->QuitToMainMenu();
        return;
    case kBackId:
        if (mApp == nullptr)
            return;
        // Back returns to the adventure when the screen was opened in mode 1, otherwise replays
        // the level it was opened with, otherwise goes to the main menu.
        if (mAdventureReturn)
            mApp->StartAdventure();
        else if (mReturnLevel)
            StartLevel(mReturnLevel.Get());
        else
            mApp->QuitToMainMenu();
        return;
    // Clicking the big button scrolls the grid back to the selection; SetLevel with the same level
    // changes nothing.
    case kBigButtonId: SelectIndex(std::max(GetSelectedPosition(), 0)); return;
    default: break;
    }
    // Any other id is treated as a grid button's list position.
    const int position = id - kFirstLevelId;
    if (position >= 0 && position < static_cast<int>(mLevelButtons.size()))
        SelectLevel(mLevelButtons[position]->GetLevel());
}

void LevelScreen::ButtonMouseEnter(int id)
{
    // Hovering a result link repaints the screen.
    if (id >= kFirstLinkId && id < kFirstLinkId + kLinkCount)
        MarkDirty();
}

void LevelScreen::ButtonMouseLeave(int id)
{
    // Leaving a link repaints exactly as entering does.
    ButtonMouseEnter(id);
}

void LevelScreen::ScrollPosition(int id, double position)
{
    (void)id;
    if (mScroller != nullptr)
        mScroller->SetScrollY(static_cast<int32_t>(position * mRowHeight));
    UpdatePageTabs();
}

bool LevelScreen::TouchScrollBy(float pixels)
{
    if (mScrollbar == nullptr || mRowHeight <= 0)
        return false;
    const double before = mScrollbar->mPosition;
    // Touch drags are converted from pixels to rows; the result reports whether the scrollbar
    // actually moved, false at either end.
    mScrollbar->ChangeValueImmediate(pixels / mRowHeight, false);
    return mScrollbar->mPosition != before;
}

void LevelScreen::KeyDown(int32_t key)
{
    switch (key)
    {
    case kKeyDown:
    case kKeyUp:
    case kKeyPageDown:
    case kKeyPageUp:
        if (mScrollbar != nullptr)
            mScrollbar->ChangeValue(key == kKeyDown ? 1 : key == kKeyUp ? -1 : key == kKeyPageDown ? 2 : -2, true);
        break;
    case kKeyRight: StepSelection(1); break;
    case kKeyLeft: StepSelection(-1); break;
    default: Widget::KeyDown(key); break;
    }
}

void LevelScreen::MouseWheel(int32_t steps)
{
    if (mScrollbar != nullptr)
        mScrollbar->ChangeValue(steps * kWheelRows, true);
}

void LevelScreen::DebugSetLevelsReached(int reached)
{
    if (mProfile == nullptr)
        return;
    mProfile->SetLevelsReached(reached);
    BuildLevelList();
}

void LevelScreen::KeyChar(uint16_t character)
{
    if (!IsDebugMode())
        return;
    const int p = mApp != nullptr ? mApp->GetMaxProfileProgress(mMode, false) : 0;
    // The group is the developer-key unit of eleven levels; progress below -10 counts as group 1.
    int group = p / kGroup + 1;
    if (p < -10)
        group = 1;
    group = std::min(group, kMaxGroup);
    switch (character)
    {
    case 'l':
    case 'L':
        mShowPaths = !mShowPaths;
        MarkDirty();
        break;
    case kCtrlU:
        if (mProfile != nullptr)
        {
            mProfile->UnlockAllLevels();
            BuildLevelList();
        }
        break;
    case 'm': DebugSetLevelsReached(p - 1); break;
    case 'n': DebugSetLevelsReached(p + 1); break;
    case 'M': DebugSetLevelsReached(kGroup * (group - 1) - 1); break;
    case 'N': DebugSetLevelsReached(kGroup * (group + 1) - 1); break;
    case 'q':
        if (mApp != nullptr)
            mApp->QuitToMainMenu();
        break;
    case 't':
        if (mManager != nullptr)
            if (auto* button = dynamic_cast<LevelButton*>(mManager->mOverWidget))
                button->RefreshThumbnail();
        break;
    default: break;
    }
}

// ---- Manager, update, thumbnails

void LevelScreen::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    // The overlay joins the manager beside the screen, once, so it can repaint the big button on
    // its own.
    if (mOverlay != nullptr && mOverlay->mParent == nullptr)
        manager->AddWidget(mOverlay);
}

void LevelScreen::RemovedFromManager(WidgetManager* manager)
{
    // The overlay leaves before the screen does.
    if (mOverlay != nullptr && mOverlay->mParent != nullptr)
        mOverlay->mParent->RemoveWidget(mOverlay);
    Widget::RemovedFromManager(manager);
}

void LevelScreen::RefreshAll()
{
    Widget::RefreshAll();
    // A refresh rebuilds the whole layout, clearing the thumbnail caches.
    RebuildLayout();
}

void LevelScreen::Update()
{
    Widget::Update();
    // Reloaded properties can change texts and sizes, so the layout is rebuilt.
    if (gPropertiesReloaded)
        RebuildLayout();
    StepPreview();
    TrimCaches();
}

void LevelScreen::StepPreview()
{
    // The preview pauses while the app is inactive; with no app it counts as active.
    const bool active = mApp == nullptr || mApp->mActive;
    if (mPreviewBoard->GetLogic() == nullptr || !mPreviewBoard->IsPreviewAnimated() || !active)
        return;
    mPreviewBoard->UpdatePreview();
    // Only the overlay is marked dirty, so the rest of the screen is not redrawn for each preview
    // frame.
    mOverlay->MarkDirty();
}

void LevelScreen::TrimCaches()
{
    // Trimming runs only after a thumbnail was rendered since the last trim.
    if (!mThumbnailDirty)
        return;
    mThumbnailDirty = false;
    TrimThumbnailCaches(GetCaches());
}

WrappedImageRef LevelScreen::GetThumbnail(LevelInfo* level, bool big, bool force)
{
    if (level == nullptr)
        return nullptr;
    ImageMgr* cache = big ? mBigThumbnails.Get() : mSmallThumbnails.Get();
    // The cache key is the level's list index, which is why RebuildLayout clears the caches.
    const std::string key = FormatString("%d", level->GetListIndex());
    WrappedImageRef held = cache->FindImage(key);
    // A cached image is reused unless force is set or its pixel data is gone.
    if (held && !force && held->Get() != nullptr && held->Get()->HasPixelData())
        return held;

    // During the render the update depth is 0 and gAppBoard is the render board; both are restored
    // afterwards.
    const int depth = GetUpdateDepth();
    SetUpdateDepth(0);
    Board* savedBoard = gAppBoard;
    gAppBoard = mRenderBoard;
    // A picture the level already holds may be of another size.
    level->ClearThumbnail();
    level->RenderThumbnail(big ? 0 : kSmallWidth);
    held = level->GetThumbnail();
    cache->SetImageRef(key, held);
    // After the handoff the level holds no thumbnail; the cache keeps it.
    level->SetThumbnail(nullptr);
    mThumbnailDirty = true;
    if (mApp != nullptr)
        mApp->ClearUpdateBacklog(false);
    gAppBoard = savedBoard;
    SetUpdateDepth(depth);
    return held;
}

}
