#pragma once

#include "widgets/Widget.h"

#include <cstdint>

namespace Lark
{

// A horizontal pager. Its owner draws the row of pages through DrawPages
// (each page in the owner's DrawTouchScrollPage); the user drags the row
// sideways and on release it snaps to the next or previous page, or back.
// Page commands slide (or cross-fade) to a page. The mouse acts as touch 0.
// With a page count of 0 there is nothing to page: commands, drags and
// drawing do nothing.
class TouchScrollHelper : public Widget
{
public:
    static const int32_t kNoTarget = -1000;

    int32_t mStyle = 0;              // 1 while a command cross-fades
    bool mMultiPageDrag = false;     // a drag may pass over several pages
    int32_t mCurrentPage = 0;
    int32_t mWindowX = 0;            // clip of the pages, relative to the pager;
    int32_t mWindowY = 0;            // a width below 1 means the whole pager
    int32_t mWindowWidth = 0;
    int32_t mWindowHeight = 0;
    bool mTouchEnabled = false;
    int32_t mScrollerId = 0;         // passed with every page to draw
    int32_t mCommandStyle = 0;       // 0 slide, 1 cross-fade
    int32_t mCommandSpeed = 40;      // pixels per update
    int32_t mPageCount = 5;
    int32_t mLeadOffset = 0;         // pixels; where the current page starts
    int32_t mPageWidth = 0;          // pixels; below 1 means the pager's width
    int32_t mTargetPage = kNoTarget;
    int32_t mOffset = 0;             // pixels the row is displaced, + to the right
    int32_t mSpeed = 40;             // pixels per update
    int32_t mTouchReferenceX = 0;    // the x at which the offset would be 0
    int32_t mMotion = 0;             // 0 rest, 1 on to the target, -1 back
    bool mTouching = false;
    bool mAnimateCommands = false;
    bool mWrap = false;
    bool mWrapForCommands = true;
    bool mWrappingDraw = false;

    void SetPageCount(int32_t count);
    void SetCurrentPage(int32_t page);
    void ScrollPages(int32_t delta);
    void FinishScroll();
    int32_t GetSettledPage();
    int32_t GetPageWidth();

    void DrawPages(Graphics* g, Widget* owner);
    void DrawPageStrip(Graphics* g, Widget* owner, int32_t page, int32_t x);
    void DrawCrossFade(Graphics* g, Widget* owner);
    void DrawSlidPages(Graphics* g, Widget* owner);

    void TouchBegan(int32_t touchId, int32_t x, int32_t y) override;
    void TouchMoved(int32_t touchId, int32_t x, int32_t y) override;
    void TouchEnded(int32_t touchId, int32_t x, int32_t y) override;
    void TouchCancelled(int32_t touchId, int32_t x, int32_t y) override;
    void Update() override;
    void MouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void MouseUpCount(int32_t x, int32_t y, int32_t clickCode) override;
    void MouseDrag(int32_t x, int32_t y) override;

private:
    int32_t Wrapped(int32_t page) const;
    bool StepPages(int32_t& d, int32_t lower, int32_t upper);
};

}
