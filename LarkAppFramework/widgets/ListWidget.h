#pragma once

#include "widgets/BoxMargins.h"
#include "widgets/ScrollListener.h"
#include "widgets/Widget.h"

#include "graphics/Color.h"
#include "text/LarkString.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Lark
{

class Font;
class Graphics;
class ListListener;
class ScrollbarWidget;

// A list of text lines, one per item, each with its own colour, an integer
// value and (optionally) a background, drawn at a fixed item height with a
// hilite (the line under the mouse) and a selection. It scrolls vertically
// in lines through a ScrollbarWidget its owner may connect; the list is then
// the bar's ScrollListener. Lists joined through mPreviousList / mNextList
// form a chain that shares its rows like the columns of one table. The list
// reports to its ListListener under its id; it never selects a clicked line
// itself.
class ListWidget : public Widget, public ScrollListener
{
public:
    // Colour indexes; 6 to 8 count only while set (HasColor).
    enum
    {
        COLOR_BKG = 0,
        COLOR_OUTLINE = 1,
        COLOR_TEXT = 2,
        COLOR_HILITE = 3,
        COLOR_SELECT = 4,
        COLOR_SELECT_TEXT = 5,
        COLOR_SELECT_HILITE_TEXT = 6,
        COLOR_HILITE_BAR = 7,
        COLOR_SELECT_HILITE_BAR = 8
    };

    using Comparator = std::function<int(const LarkString&, const LarkString&)>;

    int32_t mId;
    Font* mFont;                            // not owned
    ScrollbarWidget* mScrollbar = nullptr; // not owned; set by the owner
    // A touch scroller laid over the list, owned by the list; shown only while
    // the lines do not fit.
    Widget* mTouchScroller = nullptr;
    int32_t mJustify = 0; // 0 left, 1 centred, other right
    Comparator mComparator;
    std::vector<LarkString> mLines;
    uint16_t mReplacementChar = 0;
    std::vector<Color> mLineColors;
    std::vector<int32_t> mLineValues;
    std::vector<uint32_t> mLineBackgrounds; // 0xAARRGGBB, while mPerLineBackgrounds
    double mScrollPosition = 0; // in lines
    double mPageSize = 0;       // lines that fit
    int32_t mHilite = -1;
    int32_t mSelection = -1;
    ListListener* mListener; // not owned; may be null
    ListWidget* mPreviousList = nullptr;
    ListWidget* mNextList = nullptr;
    bool mLinkedKeyFirst = false;
    bool mDrawOutline = true;
    bool mFillBackground = true;
    uint32_t mSortKeyWidth = 0; // keys are padded with '0' to this many characters
    int32_t mItemHeight;        // -1: the font's height
    bool mHandOverLines = true; // the hand cursor while a line is hilited
    bool mHiliteOnHover = true;
    bool mSelectOnDrag = false;
    bool mPerLineBackgrounds = false;
    bool mOwnerDraw = false;
    bool mArrowKeys = false;
    bool mFractionalShortPage = false;
    BoxMargins mTextInsets{4, 4, 4, 4};
    BoxMargins mBarInsets{0, 4, 0, 4};
    double mWheelStep = -1.0; // negative: five of the bar's line steps
    int32_t mLastMouseX = 0;
    int32_t mLastMouseY = 0;

    ListWidget(int32_t id, Font* font, ListListener* listener);
    ~ListWidget() override;

    virtual LarkString GetSortKey(int32_t index);
    virtual void Sort(bool ascending);
    // An empty text outside the lines.
    virtual LarkString GetStringAt(int32_t index);
    virtual int32_t AddLine(const LarkString& text, bool sorted);
    virtual int32_t InsertLine(const LarkString& text, int32_t index);
    virtual void SetLine(int32_t index, const LarkString& text);
    virtual int32_t GetLineCount();
    virtual int32_t GetLineIdx(const LarkString& text);
    virtual void SetColorByText(const LarkString& text, const Color& color);
    virtual void SetLineColor(int32_t index, const Color& color);
    virtual void RemoveLine(int32_t index);
    virtual void RemoveAll();
    virtual int32_t GetOptimalWidth();
    virtual int32_t GetOptimalHeight();
    void ScrollPosition(int id, double position) override;
    virtual void SetSelect(int32_t index);

    int32_t GetItemHeight();
    void SetFont(Font* font);
    // Resizes this list's per-line arrays only; no redraw, no range update.
    void SetLineCount(int32_t count);
    void SetLineValue(int32_t index, int32_t value);
    int32_t GetLineValue(int32_t index);
    void SetHilite(int32_t index, bool notify);
    void RefreshHilite();
    // Positions and amounts in pixels.
    void SetScrollTarget(float position);
    void ScrollBy(float amount);
    void SetScrollStep(float step);
    void UpdateScrollRange();
    void UpdateTouchScroller();
    // Once only: lays a TouchScrollWidget over the whole list as its child.
    void EnableTouchScroll();
    // The line at local y, or -1.
    int32_t GetLineAt(int32_t x, int32_t y);

    void RemovedFromManager(WidgetManager* manager) override;
    void TouchBegan(int32_t touchId, int32_t x, int32_t y) override;
    void TouchMoved(int32_t touchId, int32_t x, int32_t y) override;
    void Draw(Graphics* g) override;
    void OrderChanged() override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void KeyDown(int32_t key) override;
    void MouseLeave() override;
    void MouseMove(int32_t x, int32_t y) override;
    void MouseDownButton(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void MouseDrag(int32_t x, int32_t y) override;
    void MouseWheel(int32_t steps) override;

private:
    std::vector<ListWidget*> Chain();
    bool IsLine(int32_t index) const { return index >= 0 && size_t(index) < mLines.size(); }
    double LinesFromPixels(float pixels);
    // An index after the removal of line removed.
    static int32_t FollowRemoval(int32_t index, int32_t removed);
    void DrawLine(Graphics* g, Graphics* text, Graphics* bar, int32_t i, int32_t h, int32_t textOffset);
    void SetCursorIndex(int32_t cursor);
};

}
