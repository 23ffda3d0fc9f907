#pragma once

#include "graphics/Rect.h"
#include "widgets/SimpleDialog.h"

namespace Lark
{

class IconButton;
class Image;
class LarkAppBase;
class TouchScrollHelper;
class TrophyMgr;

// Announces the trophies just earned: the manager's new-trophy list as
// pages, one trophy each (picture over description). One or two stand side
// by side; with three or more the current one is centred, its neighbours
// peek in at the edges, and arrows and pips page through them. The list is
// read at each layout and drawing, not copied. Dialog id 41; design
// coordinates. Main thread only.
class TrophyDialog : public SimpleDialog
{
public:
    static constexpr int kDialogId = 41;
    static constexpr int kWidth = 720;
    static constexpr int kRightArrowId = 1;
    static constexpr int kLeftArrowId = 2;

    // manager is not owned and outlives the dialog.
    explicit TrophyDialog(TrophyMgr* manager);
    ~TrophyDialog() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void DrawTouchScrollPage(Graphics* g, int32_t scrollerId, int32_t page) override;
    void KeyChar(uint16_t character) override;
    void ButtonDepress(int id) override;

    // Opens the dialog centred on the screen, zooming in, when the
    // manager's new-trophy list is not empty; false when there is nothing
    // to show.
    static bool Open(LarkAppBase* app, TrophyMgr* manager);

    // Sizes the dialog, the pager and the arrows from the current list.
    void Layout();

    // Read by tests.
    IconButton* mRightArrow = nullptr; // child
    IconButton* mLeftArrow = nullptr;  // child
    TouchScrollHelper* mPager = nullptr; // child
    int mTextHeight = 0;    // tallest description block below the baseline
    int mPictureHeight = 0; // tallest picture (parts only) above it
    int mPageCount = 1;
    Rect mPageArea;         // dialog coordinates

    // Within this many pixels of the page window's edges a page fades out,
    // so that a neighbour peeking in is not cut off hard at the edge.
    static constexpr int kEdgeFade = 60;
    // The opacity (0..255) of a column x of the pager, in pager coordinates.
    int EdgeAlpha(int x) const;

private:
    int EntryCount() const;
    void DrawPips(Graphics* g);
    // A page's picture, faded column by column towards the window's edges.
    void DrawPictureFaded(Graphics* g, Image* picture, int x, int y, int pageLeft);

    TrophyMgr* mManager; // not owned
    Image* mBorder = nullptr; // the resource manager's
    float mPagerOriginX = 0;  // the pager's left edge in drawing coordinates while its pages draw
};

}
