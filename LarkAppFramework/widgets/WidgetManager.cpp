/*
 * Sits at the top of the widget tree and turns the application's input, frame and draw calls into
 * calls on widgets. Mouse, key and touch input is hit-tested through GetEnabledWidgetAt under the
 * modal flags, then routed to the hover widget (mOverWidget), the press holder (mDownWidget), the
 * focus widget or a touch slot, references that DropWidgetReferences clears when a widget leaves
 * the tree. Modal state is a stack: PushModalState saves, SetModalStateFlags or
 * SetModalStateDefault applies, PopModalState with the same widget restores. DrawScreen draws the
 * dirty top-level children through DrawTopLevel and interleaves deferred overlays by priority
 * through FlushDeferredOverlays.
 */
#include "widgets/WidgetManager.h"

#include "widgets/Widget.h"

#include "app/AppMessage.h"
#include "app/LarkAppBase.h"
#include "files/SystemUtil.h"
#include "graphics/Graphics.h"
#include "graphics/NativeImage.h"

#include <algorithm>

namespace Lark
{

namespace
{
const int kKeyTab = 9;
const int kKeyControl = 17;

bool IsTrackedKey(int32_t key)
{
    return key >= 0 && key < WidgetManager::kKeyCount;
}
}

// The manager is its own mManager so that AddWidget hands it to top-level children; without an
// application it starts as if the app lacked focus.
WidgetManager::WidgetManager(LarkAppBase* app) : mApp(app), mClock([]() { return GetTicksMs(); })
{
    mManager = this;
    mAppHasFocus = app != nullptr && app->mHasFocus;
    for (int i = 0; i < kTouchCount; ++i)
        mTouches[i].mIndex = i;
}

WidgetManager::~WidgetManager() = default;

int32_t WidgetManager::Now() const
{
    // Without a clock every time is 0.
    return mClock ? int32_t(mClock()) : 0;
}

void WidgetManager::NoteInput()
{
    // Records the frame count at the latest input event.
    mLastInputUpdate = mUpdateCount;
}

int32_t WidgetManager::ButtonBit(int32_t clickCode)
{
    // Code -2 (right double click) gives the right bit, 2 (left double click) the left bit, 3 the
    // middle bit.
    if (clickCode == 3)
        return kMiddleButton;
    return clickCode < 0 ? kRightButton : kLeftButton;
}

int32_t WidgetManager::GetWidgetFlags() const
{
    // While the application is inactive, the lost-focus modifiers apply to every walk that starts
    // from these flags.
    if (mAppHasFocus)
        return mDefaultFlags;
    return ApplyFlagModifiers(mDefaultFlags, mLostFocusFlagsAdd, mLostFocusFlagsRemove);
}

ModalFlags WidgetManager::InitModalFlags() const
{
    ModalFlags flags;
    flags.mAboveModalFlags = GetWidgetFlags();
    flags.mBelowModalFlags = ApplyFlagModifiers(flags.mAboveModalFlags, mBelowModalFlagsAdd, mBelowModalFlagsRemove);
    // With no modal widget the whole tree gets above-modal flags from the start; otherwise the
    // walks switch when they reach it.
    flags.mAboveModal = mModalWidget == nullptr;
    return flags;
}

namespace
{
bool IsWithin(Widget* widget, const Widget* ancestor)
{
    // True for the ancestor itself as well as for anything inside it.
    for (const WidgetContainer* w = widget; w != nullptr; w = w->mParent)
        if (w == static_cast<const WidgetContainer*>(ancestor))
            return true;
    return false;
}
}

Widget* WidgetManager::GetWidgetAt(int32_t x, int32_t y, int32_t* localX, int32_t* localY)
{
    bool found = false;
    int32_t lx = 0;
    int32_t ly = 0;
    Widget* widget = FindWidgetAt(x, y, GetWidgetFlags(), found, lx, ly);
    if (widget == nullptr && mMouseThroughWidget != nullptr && mModalWidget != nullptr)
    {
        // Nothing at or above the modal widget is there: what lies there as
        // if nothing were modal counts when the modal widget lets it through.
        Widget* modal = mModalWidget;
        // The modal widget is unset only for the length of this second search and put back
        // straight after.
        mModalWidget = nullptr;
        Widget* under = FindWidgetAt(x, y, GetWidgetFlags(), found, lx, ly);
        mModalWidget = modal;
        if (under != nullptr && IsWithin(under, mMouseThroughWidget))
            widget = under;
    }
    if (localX != nullptr)
        *localX = lx;
    if (localY != nullptr)
        *localY = ly;
    return widget;
}

Widget* WidgetManager::GetEnabledWidgetAt(int32_t x, int32_t y, int32_t* localX, int32_t* localY)
{
    Widget* widget = GetWidgetAt(x, y, localX, localY);
    // A disabled widget under the mouse yields null, not the widget behind it.
    return widget != nullptr && !widget->mDisabled ? widget : nullptr;
}

void WidgetManager::SendMouseEnter(Widget* widget)
{
    // Hover state is set before MouseEnter so the handler sees it; the hand cursor changes only
    // for widgets that ask for it.
    widget->SetIsOver(true);
    widget->MouseEnter();
    if (widget->mHandCursor)
        widget->ShowHandCursor(true);
}

void WidgetManager::SendMouseLeave(Widget* widget)
{
    widget->SetIsOver(false);
    widget->MouseLeave();
    if (widget->mHandCursor)
        widget->ShowHandCursor(false);
}

void WidgetManager::MousePosition(int32_t x, int32_t y)
{
    int32_t previousX = mLastMouseX;
    int32_t previousY = mLastMouseY;
    mLastMouseX = x;
    mLastMouseY = y;
    int32_t localX = 0;
    int32_t localY = 0;
    Widget* widget = GetEnabledWidgetAt(x, y, &localX, &localY);
    // mOverWidget is null while MouseLeave runs, so the old widget is no longer the hover if its
    // handler asks the manager.
    if (widget != mOverWidget)
    {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        if (old != nullptr)
            SendMouseLeave(old);
        mOverWidget = widget;
        if (widget == nullptr)
            return;
        // A widget just entered also gets a MouseMove, even with the position unchanged.
        SendMouseEnter(widget);
    }
    else if ((previousX == x && previousY == y) || widget == nullptr)
    {
        // A repeat of the same position, or a point over no widget, ends here without a MouseMove.
        return;
    }
    widget->MouseMove(localX, localY);
}

void WidgetManager::MouseMove(int32_t x, int32_t y)
{
    NoteInput();
    // With any held button the move is a drag and goes only to the holder.
    if (mDownButtons != 0)
    {
        MouseDrag(x, y);
        return;
    }
    mMouseInWindow = true;
    MousePosition(x, y);
}

// While a press holds the mouse only the holder hears of it; it keeps the
// hover only while the mouse is over it.
void WidgetManager::MouseDrag(int32_t x, int32_t y)
{
    mMouseInWindow = true;
    mLastMouseX = x;
    mLastMouseY = y;
    if (mOverWidget != nullptr && mOverWidget != mDownWidget)
    {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        SendMouseLeave(old);
    }
    if (mDownWidget == nullptr)
        return;
    // Drag coordinates are relative to the holder's absolute position, so they may be negative or
    // past its size while the mouse is outside it.
    Point abs = mDownWidget->GetAbsPos();
    mDownWidget->MouseDrag(x - abs.mX, y - abs.mY);
    Widget* under = GetEnabledWidgetAt(x, y, nullptr, nullptr);
    // The holder gets the hover back when the mouse returns over it; any other widget under the
    // mouse stays unhovered.
    if (under != nullptr && under == mDownWidget)
    {
        if (mOverWidget == nullptr)
        {
            mOverWidget = under;
            SendMouseEnter(under);
        }
    }
    else if (mOverWidget != nullptr)
    {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        SendMouseLeave(old);
    }
}

void WidgetManager::MouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    NoteInput();
    int32_t bit = ButtonBit(clickCode);
    // mButtonState records the physical button even when a pop-up then swallows the press;
    // mDownButtons records only presses that go on.
    mButtonState |= uint32_t(bit);
    MousePosition(x, y);
    // A press outside the pop-up asks ClickOutsidePopup; false drops the press, so no widget hears
    // it and the matching release is ignored too.
    if (mPopupWidget != nullptr && !mPopupWidget->Contains(x, y) && !ClickOutsidePopup(x, y))
        return;
    Widget* under = GetEnabledWidgetAt(x, y, nullptr, nullptr);
    // -1 right, 2 middle, 1 left, whatever the click count: a left double click (2) is stored as
    // 1.
    mLastDownCode = clickCode < 0 ? -1 : clickCode == 3 ? 2 : 1;
    mDownButtons |= bit;
    // A second button pressed during a press goes to the same widget.
    Widget* holder = mDownWidget != nullptr ? mDownWidget : under;
    mDownWidget = holder;
    if (holder == nullptr)
        return;
    // Focus moves before MouseDown, so the handler already holds it.
    if (holder->WantsFocus())
        SetFocus(holder);
    holder->SetIsDown(true);
    Point abs = holder->GetAbsPos();
    holder->MouseDown(x - abs.mX, y - abs.mY, clickCode);
}

void WidgetManager::MouseUp(int32_t x, int32_t y, int32_t clickCode)
{
    NoteInput();
    int32_t bit = ButtonBit(clickCode);
    mButtonState &= ~uint32_t(bit);
    // A release whose press was never taken, swallowed or already released, reaches no widget.
    bool held = (mDownButtons & bit) != 0;
    mDownButtons &= ~bit;
    if (mDownWidget != nullptr && held)
    {
        // The widget that took the press gets the release wherever the mouse
        // is; it decides from its own hover state whether it was a click.
        Widget* widget = mDownWidget;
        // The holder keeps the press until its last held button is released.
        if (mDownButtons == 0)
            mDownWidget = nullptr;
        widget->SetIsDown(false);
        Point abs = widget->GetAbsPos();
        widget->MouseUpCount(x - abs.mX, y - abs.mY, clickCode);
    }
    // The hover is recomputed afterwards, since the release may end a drag away from where the
    // hover last was.
    MousePosition(x, y);
}

void WidgetManager::MouseExit(int32_t, int32_t)
{
    NoteInput();
    mMouseInWindow = false;
    if (mOverWidget == nullptr)
        return;
    Widget* old = mOverWidget;
    mOverWidget = nullptr;
    SendMouseLeave(old);
}

void WidgetManager::MouseWheel(int32_t steps)
{
    NoteInput();
    // The wheel goes to the focus widget, not to the widget under the mouse.
    if (mFocusWidget != nullptr)
        mFocusWidget->MouseWheel(steps);
}

void WidgetManager::RefreshMouseOver()
{
    // During a press the hover can only be dropped; no widget other than the holder gets it.
    if (mDownButtons != 0)
    {
        if (mOverWidget != nullptr && GetEnabledWidgetAt(mLastMouseX, mLastMouseY, nullptr, nullptr) != mDownWidget)
        {
            Widget* old = mOverWidget;
            mOverWidget = nullptr;
            SendMouseLeave(old);
        }
        return;
    }
    // With the mouse outside the window nothing is hit-tested.
    if (mMouseInWindow)
        MousePosition(mLastMouseX, mLastMouseY);
}

// Key codes outside the key table (0 to 254) are dropped: nothing may index
// the table with them.
bool WidgetManager::KeyDown(int32_t key)
{
    NoteInput();
    if (!IsTrackedKey(key))
        return false;
    // The key is recorded as held before the application may consume it, so LostAppFocus still
    // releases it.
    mKeyDown[key] = true;
    if (mApp != nullptr && mApp->ControllerInput(key, 0, true))
        return true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyDown(key);
    return false;
}

bool WidgetManager::KeyUp(int32_t key)
{
    NoteInput();
    if (!IsTrackedKey(key))
        return false;
    mKeyDown[key] = false;
    if (mApp != nullptr && mApp->ControllerInput(key, 0, false))
        return true;
    // Releasing Tab while Control is held is not passed to the focus widget.
    if (key == kKeyTab && mKeyDown[kKeyControl])
        return false;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyUp(key);
    return false;
}

bool WidgetManager::KeyChar(uint32_t character)
{
    NoteInput();
    if (mApp != nullptr && mApp->ControllerInput(0, int(character), true))
        return true;
    if (character == uint32_t(kKeyTab) && mKeyDown[kKeyControl])
        return false;
    // The character is cut to 16 bits for the widget: 0x1F600 arrives as 0xF600.
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyChar(uint16_t(character));
    return false;
}

// Touch indexes outside 0 to 9 are dropped.
void WidgetManager::TouchEvent(int32_t type, int32_t index, int32_t x, int32_t y)
{
    if (index < 0 || index >= kTouchCount)
        return;
    NoteInput();
    // The application may take any touch event before the pop-up check and the slot see it.
    if (mApp != nullptr && mApp->TouchEventHook(type, index, x, y))
        return;
    TouchInfo& touch = mTouches[index];
    if (type == 0)
    {
        // A began event swallowed by the pop-up check never reaches its slot, not even as an
        // event.
        if (mPopupWidget != nullptr && !mPopupWidget->Contains(x, y) && !ClickOutsidePopup(x, y))
            return;
        // Only a began event hit-tests and sets the slot's target; the other types reach the slot
        // with their point alone.
        touch.Begin(GetEnabledWidgetAt(x, y, nullptr, nullptr), x, y, Now());
    }
    touch.Event(type, x, y);
}

void WidgetManager::GotAppFocus()
{
    // Repeated notices are ignored; the focus widget hears GotFocus on a real change, including a
    // focus set while the app was inactive.
    if (mAppHasFocus)
        return;
    mAppHasFocus = true;
    if (mFocusWidget != nullptr)
        mFocusWidget->GotFocus();
}

void WidgetManager::LostAppFocus()
{
    if (!mAppHasFocus)
        return;
    // Every held key gets a KeyUp while mAppHasFocus is still true, so the focus widget sees held
    // keys released; KeyUp clears each entry.
    mButtonState = 0;
    for (int key = 0; key < kKeyCount; ++key)
        if (mKeyDown[key])
            KeyUp(key);
    mAppHasFocus = false;
    if (mFocusWidget != nullptr)
        mFocusWidget->LostFocus();
}

void WidgetManager::SendMouseUps(Widget* widget, int32_t buttons)
{
    // Parallel tables: held bit i maps to click code kCodes[i], so a held left and right press end
    // as codes 1 then -1.
    static const int32_t kBits[] = {kLeftButton, kRightButton, kMiddleButton};
    static const int32_t kCodes[] = {1, -1, 3};
    for (int i = 0; i < 3; ++i)
    {
        if ((buttons & kBits[i]) == 0)
            continue;
        widget->SetIsDown(false);
        widget->MouseUpCount(mLastMouseX - widget->mX, mLastMouseY - widget->mY, kCodes[i]);
    }
}

void WidgetManager::ReleaseDownWidget()
{
    // State is cleared before the widget hears of it, so a handler that looks at or changes the
    // press finds none.
    Widget* widget = mDownWidget;
    int32_t buttons = mDownButtons;
    mDownWidget = nullptr;
    mDownButtons = 0;
    if (widget != nullptr)
        SendMouseUps(widget, buttons);
}

// Also a press that no widget holds ends here, so that moves after a system
// box are not taken for a drag.
void WidgetManager::CancelMouseDown()
{
    ReleaseDownWidget();
}

bool WidgetManager::UpdateFrame()
{
    // The frame counter rises before the walk, so each widget's once-per-frame Update check sees a
    // new value.
    ++mUpdateCount;
    // The root's own Update is not called.
    mLastUpdateCount = uint32_t(mUpdateCount);
    ModalFlags flags = InitModalFlags();
    UpdateAll(flags);
    // Returns whether the root was marked dirty, by this walk or earlier; a DrawScreen that draws
    // clears it.
    return mDirty;
}

bool WidgetManager::UpdateFrameF(float fraction)
{
    // Fractional updates do not advance the frame counter.
    ModalFlags flags = InitModalFlags();
    UpdateFAll(flags, fraction);
    return mDirty;
}

void WidgetManager::DrawTopLevel(Graphics* g, bool dirtyOnly, bool fastStretch, bool linearBlend)
{
    ModalFlags flags = InitModalFlags();
    for (Widget* child : mChildren)
    {
        // The modal check comes before the skip, so a clean modal widget still switches the flags
        // for the children above it.
        if (child == mModalWidget)
            flags.mAboveModal = true;
        if (!child->mVisible || (dirtyOnly && !child->mDirty))
            continue;
        Graphics copy(*g);
        copy.SetFastStretch(fastStretch);
        copy.SetLinearBlend(linearBlend);
        copy.Translate(child->mX, child->mY);
        child->DrawAll(flags, &copy);
        // Dirty flags are cleared only in the dirty-only pass; a full draw leaves them for the
        // next DrawScreen.
        if (dirtyOnly)
            child->mDirty = false;
    }
}

bool WidgetManager::DrawScreen()
{
    // Dirty top-level children are counted first; with none, only the overlay reset and the lock
    // happen and false is returned.
    int dirtyCount = 0;
    for (Widget* child : mChildren)
        if (child->mDirty)
            ++dirtyCount;
    // Deferred overlays never outlive a frame.
    mLowestOverlayPriority = kNoOverlay;
    mDeferredOverlays.clear();
    Graphics g(mScreenImage);
    // mCurrentGraphics marks a draw as running: DeferOverlay and FlushDeferredOverlays do nothing
    // outside it.
    mCurrentGraphics = &g;
    // A native screen stays locked for the whole draw, so its surface is
    // mapped once instead of once per widget.
    NativeImage* native = dynamic_cast<NativeImage*>(mScreenImage);
    const bool locked = native != nullptr && native->Lock();
    bool drew = false;
    if (dirtyCount > 0)
    {
        if (mApp != nullptr)
            mApp->PushScreenTransform(&g);
        Graphics base(g);
        // The logical rectangle's origin is moved to the screen origin for every top-level child.
        base.Translate(-mLogicalRect.mX, -mLogicalRect.mY);
        bool accelerated = mApp != nullptr && mApp->Is3DAccelerated();
        // Accelerated drawing always blends linearly; otherwise fast stretching is used unless a
        // screen transform scales the output.
        bool fastStretch = accelerated ? false : !mScreenTransformActive;
        bool linearBlend = accelerated ? true : mScreenTransformActive;
        for (Widget* child : mChildren)
            drew = drew || (child->mDirty && child->mVisible);
        DrawTopLevel(&base, true, fastStretch, linearBlend);
        // Overlays still pending after all children, whatever their priority, are drawn on top.
        FlushDeferredOverlays(kNoOverlay);
        if (mApp != nullptr)
            mApp->PopScreenTransform(&g);
        mDirty = false;
    }
    if (locked)
        native->Unlock();
    mCurrentGraphics = nullptr;
    return drew;
}

void WidgetManager::DrawScreenFull(Graphics* g)
{
    Graphics base(*g);
    base.Translate(-mLogicalRect.mX, -mLogicalRect.mY);
    // The same choice SetGraphicsColorizeFlags makes; every visible child is drawn and no dirty
    // flag changes.
    bool scaled = g->mIs3D || mScreenTransformActive;
    DrawTopLevel(&base, false, !scaled, scaled);
}

bool WidgetManager::IsAnyChildDirty()
{
    for (Widget* child : mChildren)
        if (child->mVisible && child->mDirty)
            return true;
    return false;
}

void WidgetManager::DeferOverlay(Widget* widget, int32_t priority)
{
    // Requests outside DrawScreen and null widgets are dropped.
    if (mCurrentGraphics == nullptr || widget == nullptr)
        return;
    mDeferredOverlays.emplace_back(widget, priority);
    mLowestOverlayPriority = std::min(mLowestOverlayPriority, priority);
}

void WidgetManager::FlushDeferredOverlays(int32_t bound)
{
    if (mCurrentGraphics == nullptr)
        return;
    // Lowest priority first, up to but not including bound: pending priorities 2 and 5 with bound
    // 4 draw the 2 now and leave the 5 for a later flush.
    while (mLowestOverlayPriority < bound)
    {
        int32_t priority = mLowestOverlayPriority;
        // Indexes, not iterators: an overlay may defer further overlays.
        for (size_t i = 0; i < mDeferredOverlays.size(); ++i)
        {
            if (mDeferredOverlays[i].first == nullptr || mDeferredOverlays[i].second != priority)
                continue;
            Widget* widget = mDeferredOverlays[i].first;
            // Entries are nulled rather than erased, so the indexes stay valid while overlays add
            // more.
            mDeferredOverlays[i].first = nullptr;
            Graphics g(*mCurrentGraphics);
            g.Translate(-mLogicalRect.mX, -mLogicalRect.mY);
            g.Translate(widget->mX, widget->mY);
            SetGraphicsColorizeFlags(&g);
            widget->DrawOverlayPriority(&g, priority);
        }
        // The next priority is recomputed from what is left, overlays deferred during this round
        // included; an empty remainder clears the list.
        int32_t lowest = kNoOverlay;
        for (const auto& entry : mDeferredOverlays)
            if (entry.first != nullptr)
                lowest = std::min(lowest, entry.second);
        if (lowest == kNoOverlay)
            mDeferredOverlays.clear();
        mLowestOverlayPriority = lowest;
    }
}

void WidgetManager::SetMouseRects(const Rect& logical, const Rect& window)
{
    // The size follows the application when there is one, otherwise the logical rectangle.
    mWidth = mApp != nullptr ? mApp->mWidth : logical.mWidth;
    mHeight = mApp != nullptr ? mApp->mHeight : logical.mHeight;
    mLogicalRect = logical;
    mWindowRect = window;
}

// An empty rectangle on either side maps nothing (no division by zero).
void WidgetManager::MouseToLogical(int32_t& x, int32_t& y) const
{
    if (mWindowRect.mWidth > 0 && mWindowRect.mHeight > 0)
    {
        // 64-bit products keep large coordinates from overflowing; window (0, 0, 1600, 1200) and
        // logical (0, 0, 800, 600) map x 400 to 200, and division truncates toward zero.
        x = int32_t((int64_t(x) - mWindowRect.mX) * mLogicalRect.mWidth / mWindowRect.mWidth + mLogicalRect.mX);
        y = int32_t((int64_t(y) - mWindowRect.mY) * mLogicalRect.mHeight / mWindowRect.mHeight + mLogicalRect.mY);
    }
    // The input transform is applied after the window-to-logical scaling.
    if (mInputTransformOn)
    {
        float fx = 0;
        float fy = 0;
        mInputTransform.TransformPoint(float(x), float(y), fx, fy);
        x = int32_t(fx);
        y = int32_t(fy);
    }
}

void WidgetManager::LogicalToMouse(int32_t& x, int32_t& y) const
{
    if (mLogicalRect.mWidth > 0 && mLogicalRect.mHeight > 0)
    {
        x = int32_t((int64_t(x) - mLogicalRect.mX) * mWindowRect.mWidth / mLogicalRect.mWidth + mWindowRect.mX);
        y = int32_t((int64_t(y) - mLogicalRect.mY) * mWindowRect.mHeight / mLogicalRect.mHeight + mWindowRect.mY);
    }
    if (mInputTransformOn)
    {
        float fx = 0;
        float fy = 0;
        mInputTransformInverse.TransformPoint(float(x), float(y), fx, fy);
        x = int32_t(fx);
        y = int32_t(fy);
    }
}

void WidgetManager::SetRawMousePos(int32_t x, int32_t y)
{
    mRawMouseX = x;
    mRawMouseY = y;
}

void WidgetManager::SetRawMousePos2(float x, float y)
{
    mRawMouseExtraX = x;
    mRawMouseExtraY = y;
}

void WidgetManager::SetInputTransform(const Matrix3& m, bool isForward)
{
    // Either matrix may be given and the other is its inverse; once set, the transform stays on.
    if (isForward)
    {
        mInputTransform = m;
        mInputTransformInverse = m.Inverse();
    }
    else
    {
        mInputTransformInverse = m;
        mInputTransform = m.Inverse();
    }
    mInputTransformOn = true;
}

void WidgetManager::SetGraphicsColorizeFlags(Graphics* g)
{
    // Scaled output (3D or a screen transform) gets linear blending, unscaled output fast
    // stretching.
    bool scaled = g->mIs3D || mScreenTransformActive;
    g->SetFastStretch(!scaled);
    g->SetLinearBlend(scaled);
}

void WidgetManager::PushModalState(Widget* widget)
{
    // Only saves the state to return to; the caller then makes the widget modal with
    // SetModalStateDefault or SetModalStateFlags, and PopModalState with the same widget restores
    // it.
    SavedModalState state;
    state.mWidget = widget;
    state.mPreviousModalWidget = mModalWidget;
    state.mPreviousFocusWidget = mFocusWidget;
    state.mPreviousBelowModalFlagsAdd = mBelowModalFlagsAdd;
    state.mPreviousBelowModalFlagsRemove = mBelowModalFlagsRemove;
    state.mPreviousMouseThroughWidget = mMouseThroughWidget;
    mSavedModalStates.push_back(state);
}

void WidgetManager::LetMouseThrough(Widget* widget)
{
    // Cleared when nothing is modal; the hover is rechecked because other widgets may now be
    // reachable.
    mMouseThroughWidget = mModalWidget != nullptr ? widget : nullptr;
    RefreshMouseOver();
}

void WidgetManager::SetModalStateDefault(Widget* widget)
{
    SetModalStateFlags(widget, mDefaultModalFlagsAdd, mDefaultModalFlagsRemove);
}

// Drops what the new modifiers forbid below the modal widget: the hover, the
// press and the touches without the mouse flag, the focus without the focus
// flag. A new modal widget lets nothing through until it is told to
// (LetMouseThrough).
void WidgetManager::SetModalStateFlags(Widget* widget, int32_t add, int32_t remove)
{
    mModalWidget = widget;
    mBelowModalFlagsAdd = add;
    mBelowModalFlagsRemove = remove;
    mMouseThroughWidget = nullptr;
    if ((remove & FlagMouse) != 0)
    {
        // IsBelow compares tree order, so only widgets that come before the modal widget lose the
        // hover, the press and their touches.
        if (mOverWidget != nullptr && IsBelow(mOverWidget, widget))
        {
            Widget* old = mOverWidget;
            mOverWidget = nullptr;
            SendMouseLeave(old);
        }
        if (mDownWidget != nullptr && IsBelow(mDownWidget, widget))
            ReleaseDownWidget();
        for (TouchInfo& touch : mTouches)
            if (touch.mActive && touch.mTarget != nullptr && IsBelow(touch.mTarget, widget))
                touch.CancelFor(touch.mTarget);
    }
    if ((remove & FlagFocus) != 0 && mFocusWidget != nullptr && IsBelow(mFocusWidget, widget))
    {
        Widget* old = mFocusWidget;
        mFocusWidget = nullptr;
        old->LostFocus();
    }
}

void WidgetManager::PopModalState(Widget* widget)
{
    // Only the widget at the top of the stack can pop; any other widget, or an empty stack,
    // changes nothing.
    if (mSavedModalStates.empty() || mSavedModalStates.back().mWidget != widget)
        return;
    for (;;)
    {
        SavedModalState state = mSavedModalStates.back();
        mSavedModalStates.pop_back();
        SetModalStateFlags(state.mPreviousModalWidget, state.mPreviousBelowModalFlagsAdd,
                           state.mPreviousBelowModalFlagsRemove);
        // SetModalStateFlags cleared the mouse-through widget; it comes back only when a modal
        // widget is in place again.
        mMouseThroughWidget = mModalWidget != nullptr ? state.mPreviousMouseThroughWidget : nullptr;
        if (mMouseThroughWidget != nullptr)
            RefreshMouseOver();
        // The saved focus is restored only when nothing holds the focus now.
        if (mFocusWidget == nullptr && state.mPreviousFocusWidget != nullptr)
        {
            mFocusWidget = state.mPreviousFocusWidget;
            mFocusWidget->GotFocus();
        }
        // An earlier modal widget that went meanwhile left a null here: the
        // states before it are restored too, down to the oldest, so that no
        // entry of a widget that has gone is left behind.
        if (mModalWidget != nullptr || mSavedModalStates.empty())
            return;
    }
}

void WidgetManager::ForgetInSavedModalStates(Widget* widget)
{
    // Entries naming a widget that goes are nulled, so a later pop never restores it; a nulled
    // previous modal widget makes PopModalState go on to older entries.
    for (SavedModalState& state : mSavedModalStates)
    {
        if (state.mPreviousModalWidget == widget)
            state.mPreviousModalWidget = nullptr;
        if (state.mPreviousFocusWidget == widget)
            state.mPreviousFocusWidget = nullptr;
        if (state.mPreviousMouseThroughWidget == widget)
            state.mPreviousMouseThroughWidget = nullptr;
    }
}

void WidgetManager::SetFocus(Widget* widget)
{
    // Setting the same widget does nothing, not even a repeated GotFocus.
    if (widget == mFocusWidget)
        return;
    Widget* old = mFocusWidget;
    mFocusWidget = nullptr;
    if (old != nullptr)
        old->LostFocus();
    // Null or a widget outside this manager's tree leaves nothing focused.
    if (widget == nullptr || widget->mManager != this)
        return;
    mFocusWidget = widget;
    // While the app is inactive the widget holds the focus silently and hears GotFocus from
    // GotAppFocus.
    if (mAppHasFocus)
        widget->GotFocus();
}

void WidgetManager::DropWidgetReferences(Widget* widget)
{
    // Each reference is cleared before the widget is told, so its handlers see it already gone;
    // the pop-up is left to RemovedFromManager.
    if (widget == nullptr)
        return;
    if (widget == mOverWidget)
    {
        mOverWidget = nullptr;
        SendMouseLeave(widget);
    }
    if (widget == mDownWidget)
        ReleaseDownWidget();
    for (TouchInfo& touch : mTouches)
        touch.CancelFor(widget);
    if (widget == mFocusWidget)
    {
        mFocusWidget = nullptr;
        widget->LostFocus();
    }
    if (widget == mModalWidget)
        mModalWidget = nullptr;
    if (widget == mMouseThroughWidget)
        mMouseThroughWidget = nullptr;
}

void WidgetManager::SetPopupWidget(Widget* widget, int32_t flags)
{
    mPopupWidget = widget;
    mPopupFlags = flags;
    // kPopupAdd also makes it a top-level child; without it the caller places it.
    if ((flags & kPopupAdd) != 0 && widget != nullptr)
        AddWidget(widget);
}

// The application's answer (message 22): 1 keeps the pop-up and consumes the
// press, 2 closes it and consumes the press, 3 keeps it and lets the press go
// on (a pop-up that lets the player use what lies beside it), anything else
// closes it and lets the press go on.
bool WidgetManager::ClickOutsidePopup(int32_t x, int32_t y)
{
    if (mPopupWidget == nullptr)
        return true;
    Widget* popup = mPopupWidget;
    // The pop-up is unset while the application decides and set again only for a keep answer.
    mPopupWidget = nullptr;
    AppMessage message(x, y);
    message.data = popup;
    message.result = 0;
    if (mApp != nullptr)
        mApp->HandleAppMessage(kMessagePressOutsidePopup, &message);
    if (message.result == 1 || message.result == kPopupKeepAndPass)
    {
        mPopupWidget = popup;
        return message.result == kPopupKeepAndPass;
    }
    // Without kPopupRemoveOutside the closed pop-up stays in the tree; deletion needs both flags
    // and goes through SafeDeleteWidget.
    if ((mPopupFlags & kPopupRemoveOutside) != 0)
    {
        RemoveWidget(popup);
        if ((mPopupFlags & kPopupDeleteOutside) != 0 && mApp != nullptr)
            mApp->SafeDeleteWidget(popup);
    }
    // True lets the press go on: every answer except 2 here, and 3 above.
    return message.result != 2;
}

bool WidgetManager::IsDoubleTap(int index) const
{
    return index >= 0 && index < kTouchCount && mTouches[index].mDoubleTap;
}

bool WidgetManager::IsTouchActive(int index) const
{
    return index >= 0 && index < kTouchCount && mTouches[index].mActive;
}

TouchInfo* WidgetManager::GetTouchInfo(int index)
{
    return index >= 0 && index < kTouchCount ? &mTouches[index] : nullptr;
}

void WidgetManager::ReleaseTouch(int index)
{
    // Clears the target only; the slot's other state stays as it is.
    if (index >= 0 && index < kTouchCount)
        mTouches[index].mTarget = nullptr;
}

bool WidgetManager::ReleaseTouchIfShared(int index, Widget* widget)
{
    if (index < 0 || index >= kTouchCount || widget == nullptr)
        return false;
    // Counts the slots aimed at widget; the slot is cleared only when another would still hold it.
    // With slots 0 and 3 on the widget, releasing 3 counts 2 and clears it.
    int shared = 0;
    for (const TouchInfo& touch : mTouches)
        if (touch.mTarget == widget)
            ++shared;
    if (shared < 2)
        return false;
    mTouches[index].mTarget = nullptr;
    return true;
}

void WidgetManager::CancelAllTouches()
{
    // Calls Cancel on every slot, active or not.
    for (TouchInfo& touch : mTouches)
        touch.Cancel();
}

}
