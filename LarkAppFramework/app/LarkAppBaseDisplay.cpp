// The display and the window as the application sees them: the real size,
// making the display through the platform and publishing its scale, the
// window title, the cursor, and switching between windowed and full screen.
#include "app/LarkAppBase.h"

#include "app/ScreenMetrics.h"
#include "platform/Platform.h"
#include "widgets/WidgetManager.h"

namespace Lark
{

int32_t gRealScreenWidth = 0;
int32_t gRealScreenHeight = 0;
float gScaleX = 1.0f;
float gScaleY = 1.0f;
float gInvScaleX = 1.0f;
float gInvScaleY = 1.0f;

int32_t LarkAppBase::GetRealWidth() const
{
    return mRenderWidth > 0 ? mRenderWidth : mWidth;
}

int32_t LarkAppBase::GetRealHeight() const
{
    return mRenderHeight > 0 ? mRenderHeight : mHeight;
}

int32_t LarkAppBase::GetWindowWidth()
{
    return GetRealWidth();
}

int32_t LarkAppBase::GetWindowHeight()
{
    return GetRealHeight();
}

void LarkAppBase::GetCurrentWindowSize(int32_t& width, int32_t& height)
{
    width = GetRealWidth();
    height = GetRealHeight();
}

void LarkAppBase::GetMaxWindowSize(int32_t& width, int32_t& height)
{
    int w = 0;
    int h = 0;
    mPlatform->GetScreenSize(true, w, h);
    width = w;
    height = h;
}

int32_t LarkAppBase::MakeDisplay(bool recreate)
{
    gRealScreenWidth = GetRealWidth();
    gRealScreenHeight = GetRealHeight();
    int32_t result = mPlatform->MakeDisplay(recreate);
    if (result != Platform::RESULT_OK)
        return result;
    if (mWidth > 0 && mHeight > 0 && gRealScreenWidth > 0 && gRealScreenHeight > 0)
    {
        gScaleX = float(gRealScreenWidth) / float(mWidth);
        gScaleY = float(gRealScreenHeight) / float(mHeight);
        gInvScaleX = float(mWidth) / float(gRealScreenWidth);
        gInvScaleY = float(mHeight) / float(gRealScreenHeight);
    }
    // Until the display reports where the logical screen lies in the
    // window, it fills the window at the logical size.
    Rect logical(0, 0, mWidth, mHeight);
    mWidgetManager->SetMouseRects(logical, logical);
    return Platform::RESULT_OK;
}

void LarkAppBase::MakeWindow()
{
    mEventQueue.clear();
    if (!mUsePreferredSize)
    {
        int32_t w = mWindowedWidth > 0 ? mWindowedWidth : GetRealWidth();
        int32_t h = mWindowedHeight > 0 ? mWindowedHeight : GetRealHeight();
        if (w != GetRealWidth() || h != GetRealHeight())
        {
            mWindowedWidth = GetRealWidth();
            mWindowedHeight = GetRealHeight();
        }
    }
    int32_t result = MakeDisplay(true);
    if (result == Platform::RESULT_OK)
    {
        SetMinimized(false);
        UpdateActiveState();
        mPlatform->WindowCreated();
        return;
    }
    // The fallbacks between windowed, full-screen and software displays
    // come with the display modes; any failure here is fatal.
    LarkString text = GetStringWithDefault("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ");
    text.AppendCString(Platform::DisplayResultName(result));
    PopupError(text, true);
}

void LarkAppBase::SwitchScreenMode(bool windowed)
{
    SwitchScreenModeEx(windowed, false, false);
}

void LarkAppBase::SwitchScreenModeEx(bool windowed, bool, bool force)
{
    if (mWindowedFailed)
        windowed = false;
    else if (mFullScreenFailed)
        windowed = true;
    if (windowed == mWindowed && !force)
        return;
    mWindowed = windowed;
    MakeWindow();
    if (mInitialized)
    {
        if (mUrlOpenPending)
        {
            mPlatform->SetActivityState(4);
        }
        else
        {
            mPlatform->SetActivityState(1);
            mPlatform->ScreenModeChanged();
        }
    }
    mPlatform->ScreenModeSwitched();
}

void LarkAppBase::FitWindowToScreen() {}

void LarkAppBase::UpdateCursor()
{
    // Cursors are set on a display; there is none to set them on yet.
    if (mDisplay == nullptr)
        return;
    mPlatform->SetCursor(mMouseInWindow && !mFinished ? mCursor : -1);
    if (mPlatform->SetCustomCursor(nullptr))
        mForceDraw = true;
}

void LarkAppBase::SetCursor(int32_t cursor)
{
    mCursor = cursor;
    UpdateCursor();
}

void LarkAppBase::SetWindowTitle(const LarkString& title)
{
    mTitle = title;
    mPlatform->SetWindowTitle(title);
}

}
