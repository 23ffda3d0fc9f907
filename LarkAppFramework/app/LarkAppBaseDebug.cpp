// Developer aids: the debug keys (acting only while the developer switch
// mDebugKeys is on; the event dispatch checks it), the frames-per-second
// overlay with the time left of a demo being played back, and the image
// memory report.
#include "app/LarkAppBase.h"

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsHost.h"
#include "graphics/MemoryImage.h"
#include "graphics/NativeDisplay.h"
#include "graphics/x3d/X3DInterfaceImpl.h"
#include "graphics/x3d/X3DSettings.h"
#include "platform/KeyCodes.h"
#include "platform/Platform.h"
#include "widgets/WidgetManager.h"

#include "files/FileUtil.h"
#include "threads/MutexLock.h"
#include "files/PathUtil.h"
#include "debug/Profiler.h"
#include "text/StringFormat.h"
#include "files/SystemUtil.h"
#include "debug/Trace.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace Lark
{

namespace
{
// The overlay's font (owned here; a copy of the game's, else the
// platform's system font), its frame counter and its texts. Main thread
// only.
Font* gDebugFont = nullptr;
bool gDebugFontTried = false;
int32_t gFpsFrames = 0;
uint32_t gFpsStart = 0;     // clock (ms) of the current counting second
int32_t gFpsLast = 0;
bool gFpsCounting = false;
uint32_t gMemoryStamp = 0;  // clock (ms) of the last memory texts
bool gMemoryShown = false;
uint32_t gDemoTimeStamp = 0; // clock (ms) of the last time-left text
bool gDemoTimeShown = false;
LarkString gDemoTimeText;
LarkString gOverlayText[2];  // 0 the lower box, 1 the box above it

constexpr int kOverlayWidth = 50;  // pixels
constexpr int kOverlayMargin = 10; // from the lower right corner
constexpr int kPlaybackLift = 5;   // the upper box sits this much higher in playback

// Bytes as "<MB> . <two decimals>".
LarkString MegaBytes(int64_t bytes)
{
    const int64_t whole = bytes >> 20;
    const int64_t hundredths = ((bytes & 0xFFFFF) * 100) >> 20;
    return FormatLarkString("%d . %02d", int(whole), int(hundredths));
}

// Hours, minutes and seconds of a span of milliseconds.
LarkString ClockText(int64_t ms)
{
    const int64_t seconds = std::max<int64_t>(ms, 0) / 1000;
    return FormatLarkString("%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}

// The display's accelerated interface, when it is one of ours.
X3DInterfaceImpl* AcceleratedInterface(NativeDisplay* display)
{
    return display != nullptr ? dynamic_cast<X3DInterfaceImpl*>(display->m3DInterface) : nullptr;
}

const char* OnOff(bool on)
{
    return on ? "on" : "off";
}

struct ReportLine
{
    std::string mName;
    int64_t mBytes;
    int32_t mWidth;
    int32_t mHeight;
};

void AppendReportLines(std::string& out, std::vector<ReportLine>& lines)
{
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ReportLine& a, const ReportLine& b) { return a.mBytes > b.mBytes; });
    for (const ReportLine& line : lines)
        out += FormatString("%s\t%s\t\tdim=(%d %d)\n", line.mName.c_str(), FormatGroupedIntStd(line.mBytes).c_str(),
                            line.mWidth, line.mHeight);
}
}

void LarkAppBase::SetDebugFont(Font* font)
{
    delete gDebugFont;
    gDebugFont = font != nullptr ? font->Duplicate() : nullptr;
    gDebugFontTried = gDebugFont != nullptr;
    // A new font starts the overlay afresh (the destructor passes none).
    gFpsCounting = false;
    gOverlayText[0] = LarkString();
    gOverlayText[1] = LarkString();
}

LarkString LarkAppBase::GetDebugOverlayText(int line) const
{
    return line == 0 || line == 1 ? gOverlayText[line] : LarkString();
}

namespace
{
// The texts of the developer overlay chosen by mFpsMode: line 0, and line 1
// in the memory mode.
void ComputeFpsTexts(LarkAppBase& app, uint32_t now)
{
    if (!gFpsCounting)
    {
        gFpsCounting = true;
        gFpsFrames = 0;
        gFpsStart = now;
        gFpsLast = 0;
        gMemoryShown = false;
    }
    ++gFpsFrames;
    const uint32_t elapsed = now - gFpsStart;
    if (elapsed >= 1000)
    {
        gFpsLast = int32_t(gFpsFrames * 1000.0 / elapsed + 0.5);
        gFpsFrames = 0;
        gFpsStart = now;
    }

    gOverlayText[1] = LarkString();
    switch (app.mFpsMode)
    {
    case 0:
        gOverlayText[0] = FormatLarkString("FPS: %d", int(gFpsLast));
        break;
    case 1:
    {
        const Point mouse = app.mPlatform->GetMousePosition();
        gOverlayText[0] = FormatLarkString("%d,%d", int(mouse.mX), int(mouse.mY));
        break;
    }
    case 2:
        if (!gMemoryShown || now - gMemoryStamp >= 1000)
        {
            gMemoryShown = true;
            gMemoryStamp = now;
            const int64_t first = app.mFpsFlag ? app.GetMemoryUsedSince(gDrawUpdateCount, INT32_MAX)
                                               : app.mPlatform->GetMemoryInUse();
            gOverlayText[0] = MegaBytes(first);
        }
        gOverlayText[1] = MegaBytes(app.mMemoryInUse);
        break;
    default:
    {
        // The batches the accelerated interface has handed to the device in
        // this frame so far; software drawing has none.
        const X3DInterface* device = app.mDisplay != nullptr ? app.mDisplay->m3DInterface : nullptr;
        gOverlayText[0] = FormatLarkString("P: %d", device != nullptr ? int(device->mDrawCount) : 0);
        break;
    }
    }
}

// Demo playback: the time the recording has left, refreshed once a second
// of played time.
void ComputeTimeLeft(LarkAppBase& app, uint32_t now)
{
    const double speed = app.mSpeed > 0 ? app.mSpeed : 1.0;
    const uint32_t refreshMs = uint32_t(1000.0 / speed);
    if (gDemoTimeShown && now - gDemoTimeStamp < refreshMs)
        return;
    gDemoTimeShown = true;
    gDemoTimeStamp = now;
    const int64_t updatesLeft = int64_t(app.mDemoEndUpdate) - app.mUpdateCount;
    gDemoTimeText = ClockText(updatesLeft * app.mUpdatePeriod);
}

// One overlay box: filled black, the text in white; nothing for no text.
void DrawOverlayBox(Graphics* g, const LarkString& text, int x, int y, int height)
{
    if (text.IsEmpty())
        return;
    g->SetColor(Color::Black);
    g->FillRect(x, y, kOverlayWidth, height);
    g->SetColor(Color::White);
    g->DrawString(text, x + 2, y + 2 + gDebugFont->GetAscent());
}
}

void LarkAppBase::DrawDebugOverlay(Graphics* g)
{
    const uint32_t now = GetClockMs();
    if (mShowFPS)
    {
        ComputeFpsTexts(*this, now);
    }
    else
    {
        gFpsCounting = false;
        gOverlayText[0] = LarkString();
        gOverlayText[1] = LarkString();
    }
    // In playback the upper box shows the time left, in every mode.
    if (mPlayback)
    {
        ComputeTimeLeft(*this, now);
        gOverlayText[1] = gDemoTimeText;
    }
    else
    {
        gDemoTimeShown = false;
    }
    if (g == nullptr || (gOverlayText[0].IsEmpty() && gOverlayText[1].IsEmpty()))
        return;

    if (!gDebugFontTried)
    {
        gDebugFontTried = true;
        gDebugFont = CreateSysFont("Tahoma", 8, false, false, false, false);
    }
    if (gDebugFont == nullptr)
        return;
    const int height = gDebugFont->GetHeight() + 4;
    const int x = GetRealWidth() - kOverlayMargin - kOverlayWidth;
    const int y = GetRealHeight() - kOverlayMargin - height;
    g->SetFont(gDebugFont);
    DrawOverlayBox(g, gOverlayText[0], x, y, height);
    DrawOverlayBox(g, gOverlayText[1], x, y - height - (mPlayback ? kPlaybackLift : 0), height);
}

bool LarkAppBase::DebugKeyDown(int key)
{
    const bool shift = mWidgetManager->mKeyDown[kKeyShift] != 0;
    const bool control = mWidgetManager->mKeyDown[kKeyControl] != 0;
    const bool alt = mWidgetManager->mKeyDown[kKeyAlt] != 0;
    switch (key)
    {
    case kKeyF2:
        if (ProfilerIsEnabled())
        {
            ProfilerCollect();
            MsgBox(LarkString(ProfilerDumpText()), "Perf Results", Platform::MSGBOX_OK);
        }
        else
        {
            ProfilerReset(false);
        }
        ClearUpdateBacklog(false);
        return false;
    case kKeyF3:
    {
        CloseTraceFile();
        const bool wasShown = mShowFPS;
        mShowFPS = !mShowFPS || shift || control;
        if (shift)
            mFpsMode = (mFpsMode + 1) % 4;
        if (control)
            mFpsFlag = !mFpsFlag;
        mWidgetManager->MarkAllDirty();
        if (mShowFPS && !wasShown)
            gFpsCounting = false; // the next overlay starts a new count
        return false;
    }
    case kKeyF8:
        if (alt && control && shift)
        {
            gTextureNonPow2Allowed = !gTextureNonPow2Allowed;
            MsgBox(FormatLarkString("NonPow2: %s", OnOff(gTextureNonPow2Allowed)), "Message", Platform::MSGBOX_OK);
            DeleteNativeImageData();
        }
        else if (alt && control)
        {
            // Switches of the accelerated interface: without one there is
            // nothing to switch.
            if (X3DInterfaceImpl* device = AcceleratedInterface(mDisplay))
            {
                device->mPreventLag = !device->mPreventLag;
                MsgBox(FormatLarkString("Prevent Lag: %s", OnOff(device->mPreventLag)), "Prevent Lag",
                       Platform::MSGBOX_OK);
            }
        }
        else if (alt && shift)
        {
            if (X3DInterfaceImpl* device = AcceleratedInterface(mDisplay))
            {
                device->FlushBatch(); // what was collected is drawn in its order
                device->mBatching = !device->mBatching;
                MsgBox(FormatLarkString("DrawPrimAccum: %s", OnOff(device->mBatching)), "DrawPrimAccum",
                       Platform::MSGBOX_OK);
            }
        }
        else if (alt)
        {
            // The wish outlives the interface: a display made later reads it.
            const bool on = !gX3DSharedTexturesWanted;
            if (X3DInterfaceImpl* device = AcceleratedInterface(mDisplay))
                device->EnableSharedTextures(on);
            gX3DSharedTexturesWanted = on;
            MsgBox(FormatLarkString("SharedTextures: %s", OnOff(on)), "SharedTextures", Platform::MSGBOX_OK);
        }
        else if (control)
        {
            mPlatform->DebugStep(shift ? -1 : 1);
        }
        else if (shift)
        {
            // Switching on is allowed here even where the display holds
            // back 3D by itself.
            if (!Is3DAccelerated() && mDisplay != nullptr)
                mDisplay->Allow3D();
            Set3DAcceleration(!Is3DAccelerated(), true);
            MsgBox(FormatLarkString("3D-Mode: %s", Is3DAccelerated() ? "ON" : "OFF"), "Mode Switch",
                   Platform::MSGBOX_OK);
        }
        else
        {
            mPlatform->DebugActionC();
        }
        return true;
    case kKeyF9:
        return true;
    case kKeyF11:
        if (control && shift)
            WriteImageMemoryReport();
        else if (shift)
            mPlatform->DebugActionB();
        else
            mPlatform->DebugActionA();
        return true;
    default:
        return false;
    }
}

void LarkAppBase::WriteImageMemoryReport()
{
    std::vector<ReportLine> palettized;
    std::vector<ReportLine> plain;
    int64_t palettizedBytes = 0;
    int64_t plainBytes = 0;
    {
        MutexLock lock(mCritSect);
        for (MemoryImage* image : mImageSet)
        {
            const int64_t pixels = int64_t(image->mWidth) * image->mHeight;
            const std::string& name = image->mFilePath.empty() ? image->mFileName : image->mFilePath;
            if (image->mPalette)
            {
                palettizedBytes += pixels;
                palettized.push_back({name, pixels, image->mWidth, image->mHeight});
            }
            else
            {
                plainBytes += pixels * 4;
                plain.push_back({name, pixels * 3, image->mWidth, image->mHeight});
            }
        }
    }
    const std::string rule(58, '-');
    std::string text = FormatString("Pal Mem: %s\n", FormatGroupedIntStd(palettizedBytes).c_str());
    text += FormatString("Not Pal Mem: %s\n", FormatGroupedIntStd(plainBytes).c_str());
    text += FormatString("Total Mem: %s\n\n", FormatGroupedIntStd(palettizedBytes + plainBytes).c_str());
    text += rule + "\n\n";
    AppendReportLines(text, plain);
    text += rule + "\n";
    text += "--------------------Already palletted---------------------\n";
    text += rule + "\n\n";
    AppendReportLines(text, palettized);

    // A developer's file: it goes with the other user files, never into the
    // working folder (which may be the installation).
    std::string folder = GetAppDataDir();
    if (folder.empty())
        folder = ComputeUserDataFolder(mCompanyFullName.empty() ? mCompanyName : mCompanyFullName, mProductName);
    const std::string path = AppendPathSeparator(folder) + "_pal.txt";
    if (!WriteBytesToFileMakeDirs(path, text.data(), long(text.size())))
        TracePrintf("Cannot write the image memory report %s\n", path.c_str());
    else
        TracePrintf("Image memory report written to %s\n", path.c_str());
}

}
