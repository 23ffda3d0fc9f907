#pragma once

#include "common/WrappedImage.h"
#include "core/RefPtr.h"
#include "widgets/ButtonListener.h"
#include "widgets/DialogButton.h"
#include "widgets/ScrollListener.h"
#include "widgets/TouchScrollListener.h"
#include "widgets/Widget.h"

#include <string>
#include <vector>

namespace Lark
{

class Board;
class BulwarkProfile;
class ButtonWidget;
class DialogButton;
class ImageMgr;
class LevelButton;
class LevelButtonOverlay;
class LevelInfo;
class MyApp;
class ScrollbarWidget;
class TrophyMgr;
class WidgetScroller;

// The level-select screen: the adventure's levels, as far as the player's
// progress reaches, in a scrolling grid of thumbnails (33 a page, page
// buttons above the grid from 34 levels on), a big live preview of the
// selected level with its targets and the player's best result, the totals
// over all levels with links to the next perfect, gold, silver or
// medal-less level, and play, back, random, previous and next. Play starts
// the selection in relax mode, or as a duel when the screen was opened for
// the duel (mode 3); mode 1 is relax whose back button returns to the
// adventure. Nothing is shown locked: the list simply ends.
//
// Thumbnails are rendered on demand through an off-screen board and kept
// in purgeable caches that are trimmed when they grow (LevelScreenRules).
// Design coordinates. Main thread only.
class LevelScreen : public Widget, public ButtonListener, public ScrollListener, public TouchScrollListener
{
public:
    enum
    {
        kPlayId = 1,
        kRandomId = 2,
        kMainMenuId = 3,
        kBackId = 4,
        kPreviousId = 5,
        kNextId = 6,
        kFirstLinkId = 7,   // perfect, gold, silver, no medal: 7 to 10
        kFirstPageId = 11,  // page k + 1 is 11 + k
        kFirstLevelId = 1000,
        kBigButtonId = 2001
    };
    static constexpr int kLinkCount = 4;

    // app is not owned. name: a level to select (its last path part, any
    // case; empty or unknown selects the first level); mode 3 duel, 1 relax
    // returning to the adventure, others relax.
    LevelScreen(MyApp* app, const std::string& name, int mode);
    ~LevelScreen() override;

    // ---- Widget operations
    void AddedToManager(WidgetManager* manager) override;
    void RemovedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void RefreshAll() override;
    void KeyChar(uint16_t character) override;
    void KeyDown(int32_t key) override;
    void MouseWheel(int32_t steps) override;

    // ---- Listener faces
    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;
    void ButtonMouseLeave(int id) override;
    void ButtonPress(int id) override;
    void ScrollPosition(int id, double position) override;
    bool TouchScrollBy(float pixels) override;

    // ---- Own operations
    void BuildLevelList();
    void RebuildLayout();
    // Makes the level the selection (null clears it), shows it on the big
    // button, scrolls its row into view.
    void SelectLevel(LevelInfo* level);
    // A position outside the list clears the selection.
    void SelectIndex(int position);
    void ScrollToLevel(LevelInfo* level);
    // Selects the next level of a totals link's kind (0 perfect, 1 gold,
    // 2 silver, 3 no medal) after the selection.
    void FindNextByResult(int kind);
    // The level's cached thumbnail, rendered when absent or when forced;
    // null for a null level. big: 256 x 192, else 160 x 120.
    WrappedImageRef GetThumbnail(LevelInfo* level, bool big, bool force);
    // One step of the live preview, then the cache trim.
    void StepPreview();
    void TrimCaches();

    Board* GetPreviewBoard() const { return mPreviewBoard; }
    BulwarkProfile* GetProfile() const { return mProfile; }
    LevelInfo* GetSelected() const { return mSelected.Get(); }
    LevelInfo* GetReturnLevel() const { return mReturnLevel.Get(); }
    int GetMode() const { return mMode; }
    bool IsAdventureReturn() const { return mAdventureReturn; }
    int GetSelectedPosition() const;
    const std::vector<LevelInfo*>& GetLevels() const { return mLevels; }
    const std::vector<LevelButton*>& GetLevelButtons() const { return mLevelButtons; }
    const std::vector<ButtonWidget*>& GetPageButtons() const { return mPageButtons; }
    LevelButton* GetBigButton() const { return mBigButton; }
    ScrollbarWidget* GetScrollbar() const { return mScrollbar; }
    WidgetScroller* GetScroller() const { return mScroller; }
    ButtonWidget* GetPlayButton() const { return mPlayButton; }
    ButtonWidget* GetTotalsLink(int kind) const { return mTotalsLinks[kind]; }
    bool ShowsLevelPaths() const { return mShowPaths; }
    // The four caches: the preview board's, the render board's, big and
    // small thumbnails.
    std::vector<ImageMgr*> GetCaches() const;

private:
    void CreateButtons();
    void CreatePageButtons();
    void CreateLevelButtons();
    void LayoutGrid();
    void UpdatePageTabs();
    void StepSelection(int delta);
    void StartLevel(LevelInfo* level);
    void DrawTotals(Graphics* g);
    void DebugSetLevelsReached(int reached);

    MyApp* mApp; // not owned
    RefPtr<LevelInfo> mReturnLevel;
    bool mAdventureReturn = false;
    int mMode = 2;
    std::vector<LevelInfo*> mLevels; // the level definitions' own
    std::vector<LevelButton*> mLevelButtons; // children of the scroller
    LevelButton* mBigButton = nullptr;       // child
    LevelButtonOverlay* mOverlay = nullptr;  // owned; in the manager beside the screen
    WidgetScroller* mScroller = nullptr;     // child
    int mRowHeight = 30;
    bool mThumbnailDirty = false;
    ButtonWidget* mTotalsLinks[kLinkCount] = {}; // children
    RefPtr<LevelInfo> mSelected;
    BulwarkProfile* mProfile = nullptr; // not owned
    ScrollbarWidget* mScrollbar = nullptr; // child
    std::vector<ButtonWidget*> mPageButtons; // children, in page order
    Board* mRenderBoard = nullptr;  // owned, never in the widget tree
    Board* mPreviewBoard = nullptr; // owned, never in the widget tree
    RefPtr<ImageMgr> mPreviewCache;
    RefPtr<ImageMgr> mRenderCache;
    RefPtr<ImageMgr> mBigThumbnails;
    RefPtr<ImageMgr> mSmallThumbnails;
    TrophyMgr* mTrophyMgr = nullptr; // not owned
    DialogButton* mPlayButton = nullptr;
    DialogButton* mBackButton = nullptr;
    DialogButton* mRandomButton = nullptr;
    DialogButton* mNextButton = nullptr;
    DialogButton* mPreviousButton = nullptr;
    bool mShowPaths = false;
};

}
