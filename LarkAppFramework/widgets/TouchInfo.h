#pragma once

#include <cstdint>

namespace Lark
{

class Widget;

// One of the manager's ten touch records: where and when the touch began,
// the widget it is aimed at, and the double-tap state. Times are the
// general millisecond clock.
class TouchInfo
{
public:
    int32_t mBeginTime = 0;
    int32_t mStartX = 0;
    int32_t mStartY = 0;
    bool mDoubleTapCandidate = false; // the next touch may be the second tap
    Widget* mTarget = nullptr;        // not owned
    bool mActive = false;
    bool mDoubleTap = false;
    int32_t mLastX = 0;
    int32_t mLastY = 0;
    int32_t mIndex = 0; // 0-9, set by the manager

    virtual ~TouchInfo() = default;

    // A new touch on target at (x, y), at time now; cancels a touch still active.
    void Begin(Widget* target, int32_t x, int32_t y, int32_t now);
    // Type 0 began, 1 moved, 2 ended, 3 cancelled; the target hears of it
    // at the point less its absolute position.
    void Event(int32_t type, int32_t x, int32_t y);
    // Ends an active touch and sends its target a cancel.
    void Cancel();
    // The same, only when active on widget.
    void CancelFor(Widget* widget);
    // Within 30 pixels of the start (squared distance below 900).
    bool IsNearStart(int32_t x, int32_t y) const;

    // Two 16-bit values in one 32-bit value: first in the low half.
    static int32_t Pack(int32_t first, int32_t second);
    static void Unpack(int32_t packed, int32_t& first, int32_t& second);
};

}
