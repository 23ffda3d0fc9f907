// The display mode: which art set (1024 x 768 or the "res_800/" set for
// 800 x 600), how large the window is, and how the logical screen is scaled
// onto the real one.
#include "MyApp.h"

#include "common/DisplayMode.h"
#include "effects/TransitionScreen.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/NativeDisplay.h"
#include "graphics/x3d/X3DInterface.h"
#include "graphics/x3d/X3DSettings.h"
#include "imagecodecs/ImageLoader.h"
#include "platform/Platform.h"
#include "widgets/SimpleOptionsDialog.h"
#include "widgets/WidgetManager.h"

#include "files/PathUtil.h"
#include "threads/Mutex.h"
#include "threads/MutexLock.h"

#include <vector>

namespace Lark
{

namespace
{
// The full art set's logical size; a large display or high art makes the logical screen this size.
constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 768;
// The small art set's size, read from the folder named by kSmallArtPrefix.
constexpr int kSmallWidth = 800;
constexpr int kSmallHeight = 600;
const char* const kSmallArtPrefix = "res_800/";
constexpr int kOptionsDialogId = 32;
// Application messages after the options changed the art or the window.
constexpr int kArtChangedMessage = 6;
constexpr int kWindowResetMessage = 30;
}

// Several callers in one update share one platform query: ChooseResolution, IsLargeDisplay and
// CanUseHighRes each ask in turn. The cache is keyed on the update counter, so a desktop change is
// seen at the next update.
void MyApp::GetDesktopSize(int& width, int& height)
{
    // Asked again once per update at most.
    if (mDesktopSizeUpdate != mUpdateCount.load())
    {
        mPlatform->GetScreenSize(true, mDesktopWidth, mDesktopHeight);
        mDesktopSizeUpdate = mUpdateCount.load();
    }
    width = mDesktopWidth;
    height = mDesktopHeight;
}

// The size is taken with the false flag, unlike GetDesktopSize, once for the application's life
// and never refreshed. A 1280 x 1024 screen gives true; a 1024 x 600 one gives false, because the
// height is short.
bool MyApp::IsScreenAtLeastDesignSize()
{
    if (!mDesignScreenSizeTaken)
    {
        mPlatform->GetScreenSize(false, mDesignScreenWidth, mDesignScreenHeight);
        mDesignScreenSizeTaken = true;
    }
    return mDesignScreenWidth >= kDesignWidth && mDesignScreenHeight >= kDesignHeight;
}

// Small art (mode 0) is never large, and after Init neither is a display without 3D acceleration.
// Otherwise a high-DPI display or a desktop strictly over 1920 x 1080 counts: 2560 x 1440 is
// large, and 1920 x 1200 is not, because the width is not over 1920.
bool MyApp::IsLargeDisplay()
{
    if (GetDisplayMode() == 0)
        return false;
    if (mInitialized && !Is3DAccelerated())
        return false;
    int w = 0;
    int h = 0;
    GetDesktopSize(w, h);
    return mHighDpiDisplay || (w > 1920 && h > 1080);
}

// Before Init or in a window the desktop decides, with equality allowed: 1024 x 768 passes. In
// full screen after Init the stored mCanUseHighRes decides.
bool MyApp::CanUseHighRes()
{
    if (IsLargeDisplay())
        return true;
    if (!mInitialized || mWindowed)
    {
        int w = 0;
        int h = 0;
        GetDesktopSize(w, h);
        return w >= kDesignWidth && h >= kDesignHeight;
    }
    return mCanUseHighRes;
}

bool MyApp::IsArtHighRes() const
{
    return GetDisplayMode() == 1;
}

// Unlike CanUseHighRes both sides must be strictly larger, so a 1024 x 768 desktop gives false
// here.
bool MyApp::CanUseHighResWindowed()
{
    int w = 0;
    int h = 0;
    GetDesktopSize(w, h);
    return IsLargeDisplay() || (w > kDesignWidth && h > kDesignHeight);
}

bool MyApp::IsWideScreenAvailable()
{
    int w = 0;
    int h = 0;
    GetDesktopSize(w, h);
    // Wider than 4:3 with cross-multiplication and no division. At 1920 x 1080, 5760 > 4320 gives
    // true. At 1024 x 768, 3072 = 3072 gives false. A zero height gives false.
    return h > 0 && w * 3 > h * 4;
}

// Returns whether the art folder would change. With dryRun it only computes, so a caller can
// decide on a transition before anything changes.
bool MyApp::ChooseResolution(int ignored, bool wantHighRes, bool checkNative, bool dryRun)
{
    (void)ignored;
    // Refreshed first because IsLargeDisplay, called just below, reads it.
    mHighDpiDisplay = mPlatform->IsHighDPIDisplay();
    int w = 0;
    int h = 0;
    GetDesktopSize(w, h);

    bool high = false;
    if (wantHighRes)
        high = checkNative ? IsScreenAtLeastDesignSize() && IsScreenAtLeastDesignSize()
                           : CanUseHighRes() && CanUseHighRes();
    const bool large = IsLargeDisplay();
    // A large display forces the 1024 x 768 design even when high art was not wanted.
    const bool full = large || high;
    const int designW = full ? kDesignWidth : kSmallWidth;
    const int designH = full ? kDesignHeight : kSmallHeight;
    bool smallWindow = false;
    int windowW = designW;
    int windowH = designH;
    // A large display whose desktop is smaller than the design window: 90%
    // of the desktop at 4:3, by height or, when narrower, by width.
    if (large && (w < designW || h < designH))
    {
        windowH = int(h * 0.9);
        windowW = windowH * kSmallWidth / kSmallHeight;
        if (w < windowW)
        {
            windowW = int(w * 0.9);
            windowH = windowW * kSmallHeight / kSmallWidth;
        }
        smallWindow = true;
    }
    // The small-art folder is used only when high art is not wanted and the design is small.
    const std::string prefix = !wantHighRes && !full ? kSmallArtPrefix : "";
    // The new prefix is given a trailing separator so that it compares in the stored form.
    const bool changed = AppendPathSeparator(prefix) != GetImageFolderPrefix();
    if (!dryRun)
    {
        mSmallWindow = smallWindow;
        // The drawing surface (the real size, also the full-screen size) and
        // the window are the design size; with high art wanted the surface
        // is always 1024 x 768 and the window the fitted size, the scaling
        // done by the accelerated display.
        mRenderWidth = designW;
        mRenderHeight = designH;
        mWindowedWidth = designW;
        mWindowedHeight = designH;
        if (wantHighRes)
        {
            mRenderWidth = kDesignWidth;
            mRenderHeight = kDesignHeight;
            mWindowedWidth = windowW;
            mWindowedHeight = windowH;
        }
        // IsArtHighRes and IsLargeDisplay read this: 1 is full art, 0 is small.
        gDisplayMode = full ? 1 : 0;
        SetImageFolderPrefix(prefix);
    }
    return changed;
}

// A small window or a high-DPI display reports 512 x 384. Small art under 3D reports 800 x 600.
// Anything else asks the base class.
void MyApp::GetCurrentWindowSize(int32_t& width, int32_t& height)
{
    if (mSmallWindow || mHighDpiDisplay)
    {
        width = 512;
        height = 384;
        return;
    }
    if (GetDisplayMode() == 0 && Is3DAccelerated())
    {
        width = kSmallWidth;
        height = kSmallHeight;
        return;
    }
    LarkAppBase::GetCurrentWindowSize(width, height);
}

// Fixed at the small size whatever the display mode.
int32_t MyApp::GetWindowWidth()
{
    return kSmallWidth;
}

int32_t MyApp::GetWindowHeight()
{
    return kSmallHeight;
}

void MyApp::WindowResized()
{
    // The base updates the real size first; the scale is then recomputed from it.
    LarkAppBase::WindowResized();
    UpdateScreenScale();
}

// Reset to identity on every call, then a scale from the logical size (mWidth x mHeight) to the
// real one is set only when they differ. A logical 800 x 600 shown at 1024 x 768 scales by 1.28 on
// both axes.
void MyApp::UpdateScreenScale()
{
    mScreenScaled = false;
    mWidgetManager->mInputTransformOn = false;
    mScreenTransform = TransformMatrix();
    if (GetRealWidth() != mWidth || GetRealHeight() != mHeight)
    {
        mScreenTransform.Scale(float(GetRealWidth()) / float(mWidth), float(GetRealHeight()) / float(mHeight));
        mScreenScaled = true;
    }
}

// The branch is chosen from Is3DAccelerated and mDisplay at each call, as in PopScreenTransform. A
// push and its pop therefore pair up only while that state stays the same between them. The 3D
// branch leaves the widget manager's flag alone.
void MyApp::PushScreenTransform(Graphics* g)
{
    if (!mScreenScaled)
        return;
    X3DInterface* x3d = Is3DAccelerated() && mDisplay != nullptr ? mDisplay->m3DInterface : nullptr;
    if (x3d != nullptr)
    {
        gX3DForceLinearFilter = true;
        gX3DScreenTransform = true;
        x3d->PushTransform(mScreenTransform, true, true);
        return;
    }
    g->PushTransform(mScreenTransform);
    mWidgetManager->mScreenTransformActive = true;
}

void MyApp::PopScreenTransform(Graphics* g)
{
    if (!mScreenScaled)
        return;
    X3DInterface* x3d = Is3DAccelerated() && mDisplay != nullptr ? mDisplay->m3DInterface : nullptr;
    if (x3d != nullptr)
    {
        gX3DForceLinearFilter = false;
        x3d->PopTransform();
        return;
    }
    g->PopTransform();
    mWidgetManager->mScreenTransformActive = false;
}

// Button 0 leaves for the menu; any button other than the first closes the dialog unapplied. The
// first button computes the change as a dry run: a change of art folder is applied behind a wipe
// (kind 2), and anything else is applied at once.
void MyApp::OnOptionsDialogClosed(int button)
{
    auto* dialog = dynamic_cast<SimpleOptionsDialog*>(GetDialog(kOptionsDialogId));
    if (dialog == nullptr)
        return;
    if (button == 0)
    {
        // Back to the menu first; the closed dialog is deleted only at the
        // next safe point, so its choices can still be applied.
        KillAllDialogs();
        QuitToMainMenu();
        ApplyOptionsFrom(dialog);
        return;
    }
    if (button != Dialog::kFirstButtonId)
    {
        KillDialog(kOptionsDialogId);
        return;
    }
    if (ChooseResolution(32, dialog->Is3DChecked(), dialog->IsFullScreenChecked(), true))
        StartTransition(&MyApp::ApplyOptions, 2, true);
    else
        ApplyOptions();
}

// Runs as a transition's callback, so the dialog is looked up again; if it is gone by then nothing
// is applied.
void MyApp::ApplyOptions()
{
    auto* dialog = dynamic_cast<SimpleOptionsDialog*>(GetDialog(kOptionsDialogId));
    if (dialog != nullptr)
        ApplyOptionsFrom(dialog);
}

void MyApp::ApplyOptionsFrom(SimpleOptionsDialog* dialog)
{
    const bool is3D = Is3DAccelerated();
    const bool want3D = dialog->Is3DChecked();
    const bool wantFull = dialog->IsFullScreenChecked();
    // The windowed size before the change, or the real size while no windowed size is set (below
    // 1).
    const int keptW = mWindowedWidth >= 1 ? mWindowedWidth : GetRealWidth();
    const int keptH = mWindowedHeight >= 1 ? mWindowedHeight : GetRealHeight();
    const int realW = GetRealWidth();
    const int realH = GetRealHeight();

    const bool changed = ChooseResolution(32, want3D, wantFull, false);
    const bool realSame = GetRealWidth() == realW && GetRealHeight() == realH;
    const bool windowedSame = mWindowedWidth == keptW && mWindowedHeight == keptH;
    bool resetWindow = false;
    // With 3D before and after and the real size unchanged, a changed window goes back to the kept
    // size. For example, a 864 x 648 window stays 864 x 648 rather than becoming 1024 x 768. Any
    // other change clears the preferred size and resets the window.
    if (realSame && !windowedSame && is3D && want3D)
    {
        mWindowedWidth = keptW;
        mWindowedHeight = keptH;
    }
    else if (!(realSame && windowedSame))
    {
        mPreferredWidth = 0;
        mPreferredHeight = 0;
        resetWindow = true;
        if (want3D)
            AdjustWindowScale();
    }

    if (changed)
    {
        // The pictures in memory come from the other art folder now.
        std::vector<MemoryImage*> images;
        {
            // The set is copied under the lock and reloaded outside it, so ReloadBits never runs
            // while mCritSect is held.
            MutexLock lock(mCritSect);
            images.assign(mImageSet.begin(), mImageSet.end());
        }
        for (MemoryImage* image : images)
            image->ReloadBits();
    }
    // Applied while the dialog still exists; KillDialog comes after.
    dialog->ApplyScreenMode(resetWindow);
    KillDialog(kOptionsDialogId);
    // After the mode is applied, because the real size may have changed.
    UpdateScreenScale();
    if (changed)
    {
        if (mTransition != nullptr)
        {
            // A running wipe is redrawn with every screen's drawing flag taken out for one frame,
            // then the flag is given back.
            mTransition->MarkDirty();
            SetScreensDrawn(false);
            DrawFrame(false);
            SetScreensDrawn(true);
        }
        HandleAppMessage(kArtChangedMessage, nullptr);
    }
    if (resetWindow)
        HandleAppMessage(kWindowResetMessage, nullptr);
}

}
