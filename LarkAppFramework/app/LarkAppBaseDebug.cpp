// Developer aids: the debug keys (acting only while the developer switch
// mDebugKeys is on; the event dispatch checks it), the frames-per-second
// overlay state and the image memory report.
#include "app/LarkAppBase.h"

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsHost.h"
#include "graphics/MemoryImage.h"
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
LarkString gOverlayText[2];

constexpr int kOverlayWidth = 50;  // pixels
constexpr int kOverlayMargin = 10; // from the lower right corner

// Bytes as "<MB> . <two decimals>".
LarkString MegaBytes(int64_t bytes)
{
    const int64_t whole = bytes >> 20;
    const int64_t hundredths = ((bytes & 0xFFFFF) * 100) >> 20;
    return FormatLarkString("%d . %02d", int(whole), int(hundredths));
}

// Developer switches of the accelerated interface that it has no process-
// wide setting for. They are only kept here: the application does not reach
// the display's accelerated interface yet.
bool gDebugPreventLag = true;
bool gDebugPrimAccum = true;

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

void LarkAppBase::DrawDebugOverlay(Graphics* g)
{
    if (!mShowFPS)
    {
        gFpsCounting = false;
        return;
    }
    const uint32_t now = GetClockMs();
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
    switch (mFpsMode)
    {
    case 0:
        gOverlayText[0] = FormatLarkString("FPS: %d", int(gFpsLast));
        break;
    case 1:
    {
        const Point mouse = mPlatform->GetMousePosition();
        gOverlayText[0] = FormatLarkString("%d,%d", int(mouse.mX), int(mouse.mY));
        break;
    }
    case 2:
        if (!gMemoryShown || now - gMemoryStamp >= 1000)
        {
            gMemoryShown = true;
            gMemoryStamp = now;
            const int64_t first =
                mFpsFlag ? GetMemoryUsedSince(gDrawUpdateCount, INT32_MAX) : mPlatform->GetMemoryInUse();
            gOverlayText[0] = MegaBytes(first);
        }
        gOverlayText[1] = MegaBytes(mMemoryInUse);
        break;
    default:
        // The accelerated interface's batch count, once the application
        // reaches the interface.
        gOverlayText[0] = "P: 0";
        break;
    }
    if (g == nullptr)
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
    int y = GetRealHeight() - kOverlayMargin - height;
    g->SetFont(gDebugFont);
    for (const LarkString& text : gOverlayText)
    {
        if (text.IsEmpty())
            break;
        g->SetColor(Color::Black);
        g->FillRect(x, y, kOverlayWidth, height);
        g->SetColor(Color::White);
        g->DrawString(text, x + 2, y + 2 + gDebugFont->GetAscent());
        y -= height;
    }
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
            gDebugPreventLag = !gDebugPreventLag;
            MsgBox(FormatLarkString("Prevent Lag: %s", OnOff(gDebugPreventLag)), "Prevent Lag", Platform::MSGBOX_OK);
        }
        else if (alt && shift)
        {
            gDebugPrimAccum = !gDebugPrimAccum;
            MsgBox(FormatLarkString("DrawPrimAccum: %s", OnOff(gDebugPrimAccum)), "DrawPrimAccum",
                   Platform::MSGBOX_OK);
        }
        else if (alt)
        {
            gX3DSharedTexturesWanted = !gX3DSharedTexturesWanted;
            MsgBox(FormatLarkString("SharedTextures: %s", OnOff(gX3DSharedTexturesWanted)), "SharedTextures",
                   Platform::MSGBOX_OK);
        }
        else if (control)
        {
            mPlatform->DebugStep(shift ? -1 : 1);
        }
        else if (shift)
        {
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
        folder = ComputeUserDataFolder(mCompanyName, mProductName);
    const std::string path = AppendPathSeparator(folder) + "_pal.txt";
    if (!WriteBytesToFileMakeDirs(path, text.data(), long(text.size())))
        TracePrintf("Cannot write the image memory report %s\n", path.c_str());
}

}
