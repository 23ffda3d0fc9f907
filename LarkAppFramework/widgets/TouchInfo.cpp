/*
 * Tracks one touch from Begin through Event or Cancel, forwarding each step to the target widget
 * as a TouchEvent under this record's index. Begin detects a double tap by comparing the new touch
 * with the previous touch's start time and point. Pack and Unpack carry two signed 16-bit values
 * in one integer.
 */
#include "widgets/TouchInfo.h"

#include "widgets/Widget.h"

namespace Lark
{

namespace
{
// A second tap must begin within 299 ms of the first and less than 30 pixels from it, since 30
// squared is 900.
const int32_t kDoubleTapMs = 299;
const int32_t kNearSq = 900;

int32_t DistanceSq(int32_t ax, int32_t ay, int32_t bx, int32_t by)
{
    int64_t dx = int64_t(ax) - bx;
    int64_t dy = int64_t(ay) - by;
    int64_t d = dx * dx + dy * dy;
    // The 64-bit arithmetic keeps large coordinate gaps from overflowing, and the result saturates
    // at the largest int32.
    return d > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(d);
}
}

void TouchInfo::Begin(Widget* target, int32_t x, int32_t y, int32_t now)
{
    // An earlier touch still active is cancelled first, and its target hears it. Because Cancel
    // clears the candidate flag, a touch that never ended cannot lead into a double tap.
    Cancel();
    // Clock stamps are compared by unsigned subtraction, which survives the
    // wrap of the millisecond counter.
    int32_t since = int32_t(uint32_t(now) - uint32_t(mBeginTime));
    // With the previous begin at 1000, now at 1250 and 10 pixels between the points, this is a
    // double tap. A double tap clears candidacy, so a third tap starts a new pair.
    bool doubleTap = mDoubleTapCandidate && since <= kDoubleTapMs &&
                     DistanceSq(x, y, mStartX, mStartY) < kNearSq;
    mDoubleTap = doubleTap;
    mDoubleTapCandidate = !doubleTap;
    mBeginTime = now;
    mTarget = target;
    mStartX = x;
    mStartY = y;
    mLastX = x;
    mLastY = y;
    mActive = true;
}

void TouchInfo::Event(int32_t type, int32_t x, int32_t y)
{
    mLastX = x;
    mLastY = y;
    Widget* target = mTarget;
    // An end or a cancel deactivates the record. Candidacy survives only an end near the start
    // point. The target was read beforehand, so it still hears this final event.
    if (type == 2 || type == 3)
    {
        mActive = false;
        mTarget = nullptr;
        if (type == 3 || !IsNearStart(x, y))
            mDoubleTapCandidate = false;
    }
    if (target != nullptr)
    {
        Point abs = target->GetAbsPos();
        // Coordinates are made relative to the target by subtracting its absolute position.
        target->TouchEvent(type, mIndex, x - abs.mX, y - abs.mY);
    }
}

void TouchInfo::Cancel()
{
    if (!mActive)
        return;
    Widget* target = mTarget;
    mActive = false;
    mTarget = nullptr;
    mDoubleTapCandidate = false;
    mDoubleTap = false;
    if (target != nullptr)
        target->TouchEvent(3, mIndex, mLastX, mLastY);
}

void TouchInfo::CancelFor(Widget* widget)
{
    // Unlike Cancel, this only detaches the target and sends the cancel, leaving mActive and the
    // double-tap state as they were. Later events on this record reach no widget.
    if (!mActive || mTarget != widget || widget == nullptr)
        return;
    mTarget = nullptr;
    widget->TouchEvent(3, mIndex, mLastX, mLastY);
}

bool TouchInfo::IsNearStart(int32_t x, int32_t y) const
{
    return DistanceSq(x, y, mStartX, mStartY) < kNearSq;
}

int32_t TouchInfo::Pack(int32_t first, int32_t second)
{
    // Each value keeps only its low 16 bits. First -1 and second 2 pack to 0x0002FFFF, and Unpack
    // sign-extends each half back to -1 and 2.
    return int32_t((uint32_t(first) & 0xFFFF) | (uint32_t(second) << 16));
}

void TouchInfo::Unpack(int32_t packed, int32_t& first, int32_t& second)
{
    first = int16_t(uint32_t(packed) & 0xFFFF);
    second = int16_t(uint32_t(packed) >> 16);
}

}
