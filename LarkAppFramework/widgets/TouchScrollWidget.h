#pragma once

#include "widgets/Widget.h"

#include <cstddef>
#include <cstdint>
#include <deque>

namespace Lark
{

class ListWidget;
class TouchScrollListener;

// A transparent layer over a list or another widget: vertical drags scroll
// the content, which glides on after a flick; taps and long presses go on
// to the widget below. The mouse acts as touch 0.
class TouchScrollWidget : public Widget
{
public:
    static const int32_t kDragThreshold = 11; // pixels before a touch drags
    static const size_t kHistoryLength = 10;  // updates kept for the velocity

    int32_t mLastDelta = 0;            // pixels moved in this update
    std::deque<int32_t> mHistory;      // pixels per update, oldest first
    bool mIndicator = false;           // draw the position bar
    int32_t mMode = 0;                 // 0 undecided, 1 passed on, -1 scrolling
    Widget* mTarget;                   // not owned
    int32_t mLastY = 0;
    TouchScrollListener* mListener = nullptr; // not owned
    ListWidget* mList;                 // mTarget as a list, or null
    float mVelocity = 0.0f;            // pixels per update
    bool mDragging = false;
    int32_t mStartTime = 0;            // milliseconds of mClock
    int32_t mStartX = 0;
    int32_t mStartY = 0;
    int32_t mTouchIndex = -1;
    bool mPassThroughManager = false;
    uint32_t (*mClock)();              // milliseconds; tests install a fake

    explicit TouchScrollWidget(Widget* target);

    bool ScrollBy(float pixels);
    int32_t GetHoldDelay() const { return 200; }
    // The release velocity from the history: the mean of the movements
    // since the last change of direction.
    float ComputeReleaseVelocity() const;

    void TouchEvent(int32_t type, int32_t index, int32_t x, int32_t y) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void MouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void MouseUpCount(int32_t x, int32_t y, int32_t clickCode) override;
    void MouseDrag(int32_t x, int32_t y) override;

private:
    void Began(int32_t index, int32_t x, int32_t y);
    void Moved(int32_t y);
    void Ended(int32_t type);
    void PassTouch(int32_t type);
    int32_t Now() const { return static_cast<int32_t>(mClock()); }
};

}
