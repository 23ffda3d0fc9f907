// The display and the window as the application sees them: the real size,
// making the display through the platform and publishing its scale, the
// fallbacks between windowed, full-screen and software displays, repairing
// a lost display, window sizing, the window title and the cursor.
#include "app/LarkAppBase.h"

#include "app/ScreenMetrics.h"
#include "graphics/DisplayResult.h"
#include "graphics/NativeDisplay.h"
#include "platform/Platform.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

namespace Lark
{

int32_t gRealScreenWidth = 0;
int32_t gRealScreenHeight = 0;
float gScaleX = 1.0f;
float gScaleY = 1.0f;
float gInvScaleX = 1.0f;
float gInvScaleY = 1.0f;

namespace
{
// Every fallback of MakeWindow is taken at most once (its flag stays set),
// so this many attempts cover every path with room to spare.
const int kMaxWindowAttempts = 8;
// Without the focus a lost display is re-made at most this often.
const uint32_t kUnfocusedRemakeMs = 1001;
}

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

bool LarkAppBase::Is3DAccelerated()
{
    return mDisplay != nullptr && mDisplay->mIs3D;
}

bool LarkAppBase::Is3DRecommended()
{
    return mDisplay != nullptr && mDisplay->Is3DRecommended();
}

bool LarkAppBase::Is3DSupported()
{
    return mDisplay != nullptr && mDisplay->Is3DSupported();
}

int32_t LarkAppBase::MakeDisplay(bool recreate)
{
    gRealScreenWidth = GetRealWidth();
    gRealScreenHeight = GetRealHeight();
    int32_t result = mPlatform->MakeDisplay(recreate);
    if (result != RESULT_OK)
        return result;
    if (mWidth > 0 && mHeight > 0 && gRealScreenWidth > 0 && gRealScreenHeight > 0)
    {
        gScaleX = float(gRealScreenWidth) / float(mWidth);
        gScaleY = float(gRealScreenHeight) / float(mHeight);
        gInvScaleX = float(mWidth) / float(gRealScreenWidth);
        gInvScaleY = float(mHeight) / float(gRealScreenHeight);
    }
    // The mouse maps through where the display shows the logical screen; a
    // display that does not say fills the window at the logical size.
    Rect logical(0, 0, mWidth, mHeight);
    Rect present = logical;
    if (mDisplay != nullptr && mDisplay->GetPresentRect().mWidth > 0 &&
        mDisplay->GetPresentRect().mHeight > 0)
        present = mDisplay->GetPresentRect();
    mWidgetManager->SetMouseRects(logical, present);
    return RESULT_OK;
}

void LarkAppBase::UseRealSizeForWindow()
{
    int32_t w = mWindowedWidth > 0 ? mWindowedWidth : GetRealWidth();
    int32_t h = mWindowedHeight > 0 ? mWindowedHeight : GetRealHeight();
    if (w != GetRealWidth() || h != GetRealHeight())
    {
        mWindowedWidth = GetRealWidth();
        mWindowedHeight = GetRealHeight();
    }
}

void LarkAppBase::MakeWindow()
{
    mEventQueue.clear();
    if (!mUsePreferredSize)
        UseRealSizeForWindow();
    // The fallbacks retry in this loop rather than through a nested screen
    // mode switch, so a platform that keeps failing cannot recurse.
    bool modeChanged = false;
    bool preferredSizeDropped = false;
    int32_t result = RESULT_FAIL;
    for (int attempt = 0; attempt < kMaxWindowAttempts; ++attempt)
    {
        result = MakeDisplay(true);
        if (result == RESULT_OK)
        {
            if (preferredSizeDropped)
                mUsePreferredSize = true;
            SetMinimized(false);
            UpdateActiveState();
            mPlatform->WindowCreated();
            if (modeChanged)
                ReportScreenModeSwitch();
            return;
        }
        if (result == RESULT_DISPLAY_SCALE_FAIL && mUsePreferredSize)
        {
            // The stored size does not fit the screen: forget it and make
            // the window at the real size, once.
            mUsePreferredSize = false;
            preferredSizeDropped = true;
            mPreferredWidth = 0;
            mPreferredHeight = 0;
            UseRealSizeForWindow();
            modeChanged = true;
            continue;
        }
        if (!RecoverWindow(result, modeChanged))
            DisplayFailed(result);
    }
    DisplayFailed(result);
}

bool LarkAppBase::RecoverWindow(int32_t result, bool& modeChanged)
{
    if (result == RESULT_INVALID_COLORDEPTH && mWindowed)
    {
        if (mFullScreenFailed)
        {
            PopupError(GetStringWithDefault("PLEASE_SET_COLOR_DEPTH",
                                            "Please set your desktop color depth to 16 bit."),
                       true);
            DoExit(1);
        }
        // The desktop's depth does not suit a window: full screen sets its own.
        mWindowedFailed = true;
        mWindowed = false;
        modeChanged = true;
        return true;
    }
    if ((result == RESULT_EXCLUSIVE_FAIL || result == RESULT_DISPCHANGE_FAIL) &&
        !mWindowed)
    {
        mFullScreenFailed = true;
        mWindowed = true;
        modeChanged = true;
        return true;
    }
    // Any other failure of an accelerated display falls back to software
    // drawing; without 3D on there is nothing left to fall back to.
    if (Is3DAccelerated())
    {
        mDisplay3DChanged = true;
        mDisplay->mIs3D = false;
        return true;
    }
    return false;
}

void LarkAppBase::DisplayFailed(int32_t result)
{
    LarkString text = GetStringWithDefault("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ");
    text.AppendCString(DisplayResultName(result));
    if (mDisplay != nullptr && !mDisplay->mErrorText.empty())
    {
        text.AppendCString(" ");
        text.AppendStdString(mDisplay->mErrorText);
    }
    PopupError(text, true);
    // A game's PopupError may keep the process; there is no display to go on with.
    DoExit(1);
}

bool LarkAppBase::DropPreferredSize()
{
    if (!mUsePreferredSize)
        return false;
    mUsePreferredSize = false;
    mPreferredWidth = 0;
    mPreferredHeight = 0;
    ResetScreenMode();
    mUsePreferredSize = true;
    return true;
}

void LarkAppBase::ReportScreenModeSwitch()
{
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

void LarkAppBase::SwitchScreenMode(bool windowed)
{
    SwitchScreenModeEx(windowed, Is3DAccelerated(), false);
}

void LarkAppBase::ResetScreenMode()
{
    SwitchScreenModeEx(mWindowed, Is3DAccelerated(), true);
}

void LarkAppBase::SwitchScreenModeEx(bool windowed, bool is3D, bool force)
{
    // A mode that failed once is not tried again.
    if (mWindowedFailed)
        windowed = false;
    else if (mFullScreenFailed)
        windowed = true;
    if (windowed == mWindowed && !force)
    {
        Set3DAcceleration(is3D, true);
        return;
    }
    Set3DAcceleration(is3D, false);
    mWindowed = windowed;
    MakeWindow();
    ReportScreenModeSwitch();
}

void LarkAppBase::Set3DAcceleration(bool is3D, bool remake)
{
    if (mDisplay == nullptr || mDisplay->mIs3D == is3D)
        return;
    mDisplay3DChanged = true;
    mDisplay->mIs3D = is3D;
    if (!remake)
        return;
    if (mPlatform->PrefersScreenModeReset())
    {
        ResetScreenMode();
        return;
    }
    // At most two passes: the mode asked for, then software drawing.
    for (;;)
    {
        int32_t result = MakeDisplay(false);
        if (result == RESULT_OK)
            return;
        if (result == RESULT_DISPLAY_SCALE_FAIL && DropPreferredSize())
            return;
        if (mDisplay == nullptr || !mDisplay->mIs3D)
            DisplayFailed(result);
        mDisplay->mIs3D = false;
    }
}

void LarkAppBase::RedrawScreen(int argument)
{
    if (mInDraw || mShuttingDown)
        return;
    if (mPlatform->Redraw(argument))
    {
        if (mDisplayLost)
        {
            mDisplayLost = false;
            mLastDisplayRemake = 0;
        }
        return;
    }
    // A failed present marks the display lost; DrawFrame then only retries
    // the present until one succeeds.
    mDisplayLost = true;
    uint32_t t = GetTicksMs();
    bool due = mHasFocus || (t - mLastDisplayRemake >= kUnfocusedRemakeMs && mWindowedAtCreation);
    if (!due || mPlatform->IsSystemBusy() || mMinimized)
        return;
    mLastDisplayRemake = t;
    mWidgetManager->mScreenImage = nullptr;
    int32_t result = MakeDisplay(false);
    if (result == RESULT_INVALID_COLORDEPTH && mWindowed)
    {
        if (mHasFocus && !mFullScreenFailed)
        {
            SwitchScreenMode(false);
            mWindowedFailed = true;
        }
    }
    else if (result == RESULT_DISPLAY_SCALE_FAIL)
    {
        DropPreferredSize();
    }
    else if (result == RESULT_3D_FAIL)
    {
        Set3DAcceleration(false, true);
    }
}

void LarkAppBase::FitWindowToScreen()
{
    int32_t minW = 0;
    int32_t minH = 0;
    GetCurrentWindowSize(minW, minH);
    if (minW <= 0 || minH <= 0)
        return;
    if (mPreferredWidth < minW || mPreferredHeight < minH)
    {
        // A stored size below the current mode's is not kept; the window
        // grows to the screen's scale instead.
        mPreferredWidth = 0;
        mPreferredHeight = 0;
        AdjustWindowScale();
        return;
    }
    int32_t maxW = 0;
    int32_t maxH = 0;
    GetMaxWindowSize(maxW, maxH);
    float aspect = float(minW) / float(minH);
    if (mKeepAspect)
        mPreferredWidth = int32_t(float(mPreferredHeight) * aspect);
    if (mPreferredHeight >= maxH)
    {
        mPreferredHeight = maxH;
        if (mKeepAspect)
            mPreferredWidth = int32_t(float(maxH) * aspect);
    }
    if (mPreferredWidth >= maxW)
    {
        mPreferredWidth = maxW;
        if (mKeepAspect)
            mPreferredHeight = int32_t(float(maxW) / aspect);
    }
    mWindowedWidth = mPreferredWidth;
    mWindowedHeight = mPreferredHeight;
    if (mSetLogicalFromWindow)
    {
        mWidth = mPreferredWidth;
        mHeight = mPreferredHeight;
    }
}

void LarkAppBase::AdjustWindowScale()
{
    if (!mResizable || mWindowScaleFactor <= 0)
        return;
    int32_t w = mWindowedWidth >= 1 ? mWindowedWidth : GetRealWidth();
    int32_t h = mWindowedHeight >= 1 ? mWindowedHeight : GetRealHeight();
    if (w <= 0 || h <= 0)
        return;
    int screenW = 0;
    int screenH = 0;
    mPlatform->GetScreenSize(true, screenW, screenH);
    // Scale by the screen's shorter side; the window never shrinks here.
    if (screenW < screenH)
    {
        int32_t d = int32_t(float(screenW) * mWindowScaleFactor);
        if (w < d)
        {
            mWindowedHeight = int32_t(int64_t(h) * d / w);
            mWindowedWidth = d;
        }
    }
    else
    {
        int32_t e = int32_t(float(screenH) * mWindowScaleFactor);
        if (h < e)
        {
            mWindowedWidth = int32_t(int64_t(w) * e / h);
            mWindowedHeight = e;
        }
    }
}

void LarkAppBase::ApplyWindowSize(int32_t width, int32_t height, bool force)
{
    if (!mWindowed || !mResizable)
        return;
    int32_t minW = 0;
    int32_t minH = 0;
    GetCurrentWindowSize(minW, minH);
    width = std::max(width, minW);
    height = std::max(height, minH);
    if (width <= 0 || height <= 0)
        return;
    if (mSetLogicalFromWindow)
    {
        if (!force && mWidth == width && mHeight == height)
            return;
        mWidth = width;
        mHeight = height;
    }
    else if (!force && mWindowedWidth == width && mWindowedHeight == height)
    {
        return;
    }
    mWindowedWidth = width;
    mWindowedHeight = height;
    int32_t result = MakeDisplay(false);
    if (result == RESULT_OK)
    {
        mPreferredWidth = width;
        mPreferredHeight = height;
        WindowResized();
        mWidgetManager->MarkAllDirty();
        DrawFrame(false);
        return;
    }
    if (result == RESULT_DISPLAY_SCALE_FAIL && DropPreferredSize())
        return;
    mWindowedWidth = 0;
    mWindowedHeight = 0;
    ResetScreenMode();
}

void LarkAppBase::WindowMaximized()
{
    if (mAllowMaximizeFullScreen && !mFullScreenFailed)
        SwitchScreenMode(false);
}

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
