#include "widgets/WidgetManager.h"

#include "app/LarkAppBase.h"

#include <algorithm>
#include <cstring>

namespace Lark
{

WidgetManager::WidgetManager(LarkAppBase* app) : mApp(app) {}

WidgetManager::~WidgetManager() = default;

void WidgetManager::SetMouseRects(const Rect& logical, const Rect& window)
{
    mLogicalRect = logical;
    mWindowRect = window;
    mWidth = logical.mWidth;
    mHeight = logical.mHeight;
}

void WidgetManager::MouseToLogical(int32_t& x, int32_t& y) const
{
    if (mWindowRect.mWidth <= 0 || mWindowRect.mHeight <= 0)
        return;
    x = mLogicalRect.mX + int32_t(int64_t(x - mWindowRect.mX) * mLogicalRect.mWidth / mWindowRect.mWidth);
    y = mLogicalRect.mY + int32_t(int64_t(y - mWindowRect.mY) * mLogicalRect.mHeight / mWindowRect.mHeight);
}

void WidgetManager::LogicalToMouse(int32_t& x, int32_t& y) const
{
    if (mLogicalRect.mWidth <= 0 || mLogicalRect.mHeight <= 0)
        return;
    x = mWindowRect.mX + int32_t(int64_t(x - mLogicalRect.mX) * mWindowRect.mWidth / mLogicalRect.mWidth);
    y = mWindowRect.mY + int32_t(int64_t(y - mLogicalRect.mY) * mWindowRect.mHeight / mLogicalRect.mHeight);
}

void WidgetManager::SetRawMousePos(int32_t x, int32_t y)
{
    mRawMouseX = x;
    mRawMouseY = y;
}

void WidgetManager::SetRawMousePos2(float x, float y)
{
    mRawMouseX2 = x;
    mRawMouseY2 = y;
}

void WidgetManager::MouseMove(int32_t x, int32_t y)
{
    mMouseIn = true;
    mLastMouseX = x;
    mLastMouseY = y;
}

int32_t WidgetManager::ButtonBit(int32_t clickCode)
{
    if (clickCode == 3)
        return kMiddleButton;
    return clickCode < 0 ? kRightButton : kLeftButton;
}

void WidgetManager::MouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    mDownButtons |= ButtonBit(clickCode);
    mLastMouseX = x;
    mLastMouseY = y;
}

void WidgetManager::MouseUp(int32_t x, int32_t y, int32_t clickCode)
{
    mDownButtons &= ~ButtonBit(clickCode);
    mLastMouseX = x;
    mLastMouseY = y;
}

void WidgetManager::MouseWheel(int32_t) {}

void WidgetManager::MouseExit(int32_t x, int32_t y)
{
    mMouseIn = false;
    mLastMouseX = x;
    mLastMouseY = y;
}

bool WidgetManager::KeyDown(int32_t key)
{
    if (key >= 0 && key < kKeyCount)
        mKeyDown[key] = 1;
    return mApp != nullptr && mApp->ControllerInput(key, 0, true);
}

bool WidgetManager::KeyUp(int32_t key)
{
    if (key >= 0 && key < kKeyCount)
        mKeyDown[key] = 0;
    return mApp != nullptr && mApp->ControllerInput(key, 0, false);
}

bool WidgetManager::KeyChar(uint32_t character)
{
    return mApp != nullptr && mApp->ControllerInput(0, int(character), true);
}

bool WidgetManager::UpdateFrame()
{
    ++mUpdateFrameCount;
    mDirty = true;
    return true;
}

void WidgetManager::UpdateFrameF(float fraction)
{
    ++mUpdateFrameFCount;
    mLastUpdateFraction = fraction;
}

bool WidgetManager::DrawScreen()
{
    ++mDrawScreenCount;
    bool drew = mDirty;
    mDirty = false;
    return drew;
}

bool WidgetManager::IsAnyChildDirty()
{
    return mDirty;
}

void WidgetManager::MarkAllDirty()
{
    mDirty = true;
}

void WidgetManager::RefreshAll()
{
    MarkAllDirty();
}

void WidgetManager::GotAppFocus()
{
    mHasFocus = true;
}

void WidgetManager::LostAppFocus()
{
    mHasFocus = false;
    std::memset(mKeyDown, 0, sizeof(mKeyDown));
    CancelMouseDown();
}

void WidgetManager::CancelMouseDown()
{
    mDownButtons = 0;
}

void WidgetManager::HandleMessage(int, AppMessage*) {}

void WidgetManager::AddWidget(Widget* widget)
{
    if (widget != nullptr && std::find(mChildren.begin(), mChildren.end(), widget) == mChildren.end())
        mChildren.push_back(widget);
    MarkAllDirty();
}

void WidgetManager::RemoveWidget(Widget* widget)
{
    mChildren.erase(std::remove(mChildren.begin(), mChildren.end(), widget), mChildren.end());
    if (mFocusWidget == widget)
        mFocusWidget = nullptr;
    MarkAllDirty();
}

void WidgetManager::SetFocus(Widget* widget)
{
    mFocusWidget = widget;
}

void WidgetManager::PushModalState(Widget* widget)
{
    mModalStack.push_back(widget);
}

void WidgetManager::SetModalStateDefault(Widget*) {}

void WidgetManager::PopModalState(Widget* widget)
{
    auto it = std::find(mModalStack.rbegin(), mModalStack.rend(), widget);
    if (it != mModalStack.rend())
        mModalStack.erase(std::next(it).base());
}

}
