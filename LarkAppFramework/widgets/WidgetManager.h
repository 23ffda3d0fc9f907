#pragma once

#include "widgets/ModalFlags.h"
#include "widgets/TouchInfo.h"
#include "widgets/WidgetContainer.h"

#include "graphics/Rect.h"
#include "math/Matrix3.h"

#include <cstdint>
#include <functional>
#include <list>
#include <utility>
#include <vector>

namespace Lark
{

class AppMessage;
class Graphics;
class Image;
class LarkAppBase;
class Widget;

// The root of the one widget tree the application shows. It takes the
// application's mouse, wheel, key and touch input and passes it to the
// widgets: the widget under the mouse (hover), the widget that holds the
// mouse after a press, the focus widget for keys and the wheel, the pop-up
// that is asked first about every press. It keeps the modal state (widgets
// below the modal widget get other flags), updates the tree once per fixed
// update and draws its dirty top-level widgets, then the deferred overlays,
// onto the screen image. All widgets live in the logical space; window
// mouse positions are mapped into it through the present rectangle.
//
// Main thread only. Owned by the application; it never owns widgets.
class WidgetManager : public WidgetContainer
{
public:
    // Button bits of mDownButtons and mButtonState.
    static const int32_t kLeftButton = 1;
    static const int32_t kRightButton = 2;
    static const int32_t kMiddleButton = 4;
    static const int kKeyCount = 255; // key codes 0 to 254 are tracked
    static const int kTouchCount = 10;
    static const int32_t kNoOverlay = 0x7FFFFFFF;
    // Pop-up flags.
    static const int32_t kPopupAdd = 0x1;
    static const int32_t kPopupRemoveOutside = 0x2;
    static const int32_t kPopupDeleteOutside = 0x4;
    // The application message sent about a press outside the pop-up.
    static const int kMessagePressOutsidePopup = 22;
    // An answer to it: keep the pop-up and let the press go on.
    static const int32_t kPopupKeepAndPass = 3;

    // One open modal widget's saved state, to restore when it goes.
    struct SavedModalState
    {
        Widget* mWidget = nullptr;
        Widget* mPreviousModalWidget = nullptr;
        Widget* mPreviousFocusWidget = nullptr;
        int32_t mPreviousBelowModalFlagsAdd = 0;
        int32_t mPreviousBelowModalFlagsRemove = 0;
        Widget* mPreviousMouseThroughWidget = nullptr;
    };

    Graphics* mCurrentGraphics = nullptr; // the draw in progress; null outside drawing
    LarkAppBase* mApp;                    // not owned; may be null
    Image* mScreenImage = nullptr;        // what DrawScreen draws into; not owned
    Widget* mPopupWidget = nullptr;       // asked first about every press and touch
    int32_t mPopupFlags = 0;
    std::vector<std::pair<Widget*, int32_t>> mDeferredOverlays; // (widget, priority) of this draw
    int32_t mLowestOverlayPriority = kNoOverlay;
    bool mAppHasFocus = false;
    Widget* mFocusWidget = nullptr;
    Widget* mDownWidget = nullptr; // holds the mouse after a press
    Widget* mOverWidget = nullptr; // under the mouse
    Widget* mModalWidget = nullptr;
    // A widget below the modal one that keeps the mouse (hover, presses,
    // touches) with its children; null for none. See LetMouseThrough.
    Widget* mMouseThroughWidget = nullptr;
    int32_t mLostFocusFlagsAdd = 0;
    int32_t mLostFocusFlagsRemove = 0;
    int32_t mBelowModalFlagsAdd = 0;
    int32_t mBelowModalFlagsRemove = 0;
    int32_t mDefaultModalFlagsAdd = 0;
    int32_t mDefaultModalFlagsRemove = FlagMouse | FlagFocus;
    std::list<SavedModalState> mSavedModalStates; // oldest first
    Rect mLogicalRect;                           // its x and y are also the drawing offset
    Rect mWindowRect;                            // the same area in window pixels
    bool mInputTransformOn = false;
    Matrix3 mInputTransform;
    Matrix3 mInputTransformInverse;
    bool mMouseInWindow = false;
    int32_t mLastMouseX = 0; // logical
    int32_t mLastMouseY = 0;
    int32_t mRawMouseX = 0;  // window pixels
    int32_t mRawMouseY = 0;
    float mRawMouseExtraX = 0;
    float mRawMouseExtraY = 0;
    int32_t mDownButtons = 0;  // buttons held for mDownWidget
    uint32_t mButtonState = 0; // buttons held at all
    int32_t mLastInputUpdate = 0;
    bool mScreenTransformActive = false;
    bool mKeyDown[kKeyCount] = {};
    int32_t mLastDownCode = 0; // 1 left, -1 right, 2 middle
    int32_t mDefaultFlags = FlagUpdate | FlagDraw | FlagClip | FlagMouse | FlagFocus;
    TouchInfo mTouches[kTouchCount];
    // The millisecond clock of the touch records; the general clock unless
    // a test sets its own.
    std::function<uint32_t()> mClock;

    explicit WidgetManager(LarkAppBase* app);
    ~WidgetManager() override;

    // Input from the application, in logical coordinates.
    virtual void MouseMove(int32_t x, int32_t y);
    virtual void MouseDown(int32_t x, int32_t y, int32_t clickCode);
    virtual void MouseUp(int32_t x, int32_t y, int32_t clickCode);
    // The mouse left the window (its last position is not used).
    virtual void MouseExit(int32_t x, int32_t y);
    // To the focus widget, not the one under the mouse.
    virtual void MouseWheel(int32_t steps);
    // Keys are offered to the application's ControllerInput first; true
    // when it consumed them.
    virtual bool KeyDown(int32_t key);
    virtual bool KeyUp(int32_t key);
    // A UTF-16 code unit.
    virtual bool KeyChar(uint32_t character);
    void TouchEvent(int32_t type, int32_t index, int32_t x, int32_t y) override;
    virtual void GotAppFocus();
    virtual void LostAppFocus();
    // Ends a press without a release: the holder gets the releases.
    virtual void CancelMouseDown();

    // One fixed update; returns whether anything is dirty.
    virtual bool UpdateFrame();
    virtual bool UpdateFrameF(float fraction);
    // Draws the dirty top-level widgets into mScreenImage, then the overlays;
    // true when anything was drawn.
    virtual bool DrawScreen();
    // Draws every visible top-level widget into g; clears no dirty flag.
    void DrawScreenFull(Graphics* g);
    // A visible top-level widget is dirty.
    virtual bool IsAnyChildDirty();

    void SetMouseRects(const Rect& logical, const Rect& window);
    // Window pixels to logical pixels and back; an empty rectangle maps
    // nothing.
    void MouseToLogical(int32_t& x, int32_t& y) const;
    void LogicalToMouse(int32_t& x, int32_t& y) const;
    void SetRawMousePos(int32_t x, int32_t y);
    void SetRawMousePos2(float x, float y);
    // isForward: m maps window to logical; else it is the inverse.
    void SetInputTransform(const Matrix3& m, bool isForward);

    void PushModalState(Widget* widget);
    void SetModalStateDefault(Widget* widget);
    void SetModalStateFlags(Widget* widget, int32_t add, int32_t remove);
    void PopModalState(Widget* widget);
    // For the modal state that stands: widget (and its children) below the
    // modal widget keeps the mouse, where nothing above the modal widget
    // covers it; the keyboard stays with the modal widget. A modal dialog
    // that asks the player to use something beside it (a hint about a
    // screen's buttons) lets that through. A new modal state lets nothing
    // through; popping one restores what the earlier one let through.
    void LetMouseThrough(Widget* widget);
    // Clears widget from the saved modal states (as earlier modal or focus widget).
    void ForgetInSavedModalStates(Widget* widget);

    void SetFocus(Widget* widget) override;
    void DropWidgetReferences(Widget* widget) override;
    void SetPopupWidget(Widget* widget, int32_t flags);
    // Asks the application what a press at (x, y) outside the pop-up does:
    // true lets it go on to the widget under the point.
    bool ClickOutsidePopup(int32_t x, int32_t y);
    void DeferOverlay(Widget* widget, int32_t priority);
    // Draws the deferred overlays in priority order while the lowest pending
    // priority is below bound.
    void FlushDeferredOverlays(int32_t bound);
    void RefreshMouseOver();
    void MousePosition(int32_t x, int32_t y);
    Widget* GetWidgetAt(int32_t x, int32_t y, int32_t* localX, int32_t* localY);
    Widget* GetEnabledWidgetAt(int32_t x, int32_t y, int32_t* localX, int32_t* localY);
    bool IsLeftButtonDown() const { return (mButtonState & kLeftButton) != 0; }
    bool IsRightButtonDown() const { return (mButtonState & kRightButton) != 0; }
    bool IsMiddleButtonDown() const { return (mButtonState & kMiddleButton) != 0; }
    bool IsDoubleTap(int index) const;
    bool IsTouchActive(int index) const;
    // Null outside 0 to 9.
    TouchInfo* GetTouchInfo(int index);
    // Forgets the touch's target without telling it.
    void ReleaseTouch(int index);
    // When widget is the target of two touches or more: forgets the target
    // of index and answers true.
    bool ReleaseTouchIfShared(int index, Widget* widget);
    void CancelAllTouches();
    void SetGraphicsColorizeFlags(Graphics* g);
    int32_t GetWidgetFlags() const;
    ModalFlags InitModalFlags() const;

private:
    void NoteInput();
    void MouseDrag(int32_t x, int32_t y);
    void SendMouseEnter(Widget* widget);
    void SendMouseLeave(Widget* widget);
    // The releases of the held buttons (left, right, middle) at the last
    // mouse position.
    void SendMouseUps(Widget* widget, int32_t buttons);
    void ReleaseDownWidget();
    void DrawTopLevel(Graphics* g, bool dirtyOnly, bool fastStretch, bool linearBlend);
    int32_t Now() const;
    static int32_t ButtonBit(int32_t clickCode);
};

}
