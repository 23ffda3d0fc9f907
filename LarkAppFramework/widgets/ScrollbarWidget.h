#pragma once

#include "widgets/ButtonListener.h"
#include "widgets/Widget.h"

#include <cstdint>

namespace Lark
{

class Graphics;
class ScrollbuttonWidget;
class ScrollListener;

// A vertical or horizontal scroll bar: an arrow button at each end and a
// thumb on the track between them. It keeps a position in 0 .. maximum -
// page length, in the owner's unit (usually lines), and tells its
// ScrollListener each time the position is set. A press on the track pages,
// a held arrow or track repeats, and a small change may glide (smooth
// scrolling) instead of jumping. Timings are in updates of 10 ms; geometry
// in pixels. The arrows are children owned by the bar.
class ScrollbarWidget : public Widget, public ButtonListener
{
public:
    ScrollbuttonWidget* mArrows[2] = {nullptr, nullptr}; // start (id 0), end (id 1)
    bool mAutoHide = false;
    int32_t mId;
    double mPosition = 0;
    double mMaximum = 0;
    double mPageLength = 0;
    double mLineStep = 1.0; // one arrow click
    bool mHorizontal = false;
    bool mDragging = false;
    int32_t mDragStartThumbOffset = 0;
    int32_t mDragStartX = 0;
    int32_t mDragStartY = 0;
    int32_t mPagingSound = -1; // sound ids; -1 plays nothing
    int32_t mThumbSound = -1;
    int32_t mPagingDirection = 0; // 0 none, 1 toward the start, 2 toward the end
    int32_t mPagingCounter = 0;
    int32_t mArrowCounter = 0;
    int32_t mLastMouseX = 0;
    int32_t mLastMouseY = 0;
    ScrollListener* mListener; // not owned; may be null
    int32_t mMinThumbLength = 8;
    bool mWholeLinesForArrows = false;
    bool mWholeLinesForPaging = false;
    double mSmoothTarget = -1.0; // negative: none
    double mSmoothMaxJump = 1.0;
    double mSmoothStep = 0;      // 0 or less: no smooth scrolling

    ScrollbarWidget(int32_t id, ScrollListener* listener);
    ~ScrollbarWidget() override;

    // On hides the bar and its arrows until the range is set again.
    virtual void SetAutoHide(bool on);
    virtual void SetMaximum(double maximum);
    virtual void SetPageLength(double length);
    virtual void SetValue(double position);
    virtual void ChangeValue(double delta, bool wholeLines);
    virtual void SetOrientation(bool horizontal);
    virtual bool IsArrowHeld();
    // Sizes the bar and puts the arrows, squares of its thickness, at its ends.
    virtual void PlaceWithArrows(int32_t x, int32_t y, int32_t width, int32_t height);
    virtual bool IsAtEnd();
    virtual void ScrollToEnd();
    virtual void PaintThumb(Graphics* g, int32_t x, int32_t y, int32_t width, int32_t height);
    virtual int32_t GetTrackLength();
    virtual int32_t GetThumbLength();
    virtual int32_t GetThumbOffset();
    virtual void ClampToRange();
    virtual void MoveThumbTo(int32_t offset);
    void ButtonPress(int id) override;
    void ButtonDepress(int id) override;
    void ButtonDownTick(int id) override;
    // -1 before the thumb, 0 on it, 1 after it (x on a horizontal bar, else y).
    virtual int32_t CompareWithThumb(int32_t x, int32_t y);

    // Without gliding, whatever the smooth step.
    void SetValueImmediate(double position);
    void ChangeValueImmediate(double delta, bool wholeLines);
    double LimitValue(double position) const;
    // The glide test of SetValue alone: true when position became the target.
    bool TrySmoothTarget(double position);

    void Update() override;
    void Draw(Graphics* g) override;
    void MouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void MouseDownButton(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void MouseUp(int32_t x, int32_t y) override;
    void MouseUpButton(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void MouseDrag(int32_t x, int32_t y) override;

private:
    void Notify();
    void PlaySound(int32_t soundId);
    void SetAllDisabled(bool disabled);
    void SetAllVisible(bool visible);
};

}
