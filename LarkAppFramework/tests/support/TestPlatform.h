#pragma once

#include "platform/Platform.h"

#include "text/LarkString.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Lark
{

// An ordered record of calls, safe from any thread. It may outlive the
// platform that writes it, so a test can read what the application's
// destructor did.
class CallTrace
{
public:
    void Log(const std::string& entry);
    std::vector<std::string> Entries() const;
    // Without the main loop's frequent calls (pumping, resizing, presenting,
    // sleeping, second ticks).
    std::vector<std::string> EntriesWithoutLoop() const;
    void Clear();

private:
    mutable std::mutex mLock;
    std::vector<std::string> mEntries;
};

// A platform for tests: a simulated clock that only sleeping (or the test)
// moves, scripted display results, message boxes that answer from a script
// and keep what they were shown, real threads, and a trace of every call in
// the order it came. Tests and test applications can add their own entries
// to the same trace with Log.
class TestPlatform : public Platform
{
public:
    struct ShownBox
    {
        LarkString mText;
        LarkString mTitle;
        int mButtons;
    };

    // Simulated time in ms; starts well away from 0, which the loop reads
    // as "no tick yet".
    std::atomic<uint32_t> mNow{100000};
    int64_t mTimeSeconds = 1700000000;
    // Every SleepMs call, in ms.
    std::vector<uint32_t> mSleeps;
    // Presenting a frame takes this long (a display that waits for vsync).
    uint32_t mRedrawCostMs = 0;
    bool mRedrawResult = true;
    int mRedrawCount = 0;
    int mPumpCount = 0;
    // MakeDisplay answers these in turn; RESULT_OK once they run out.
    std::deque<int> mDisplayResults;
    // MakeDisplay makes the application's display on its first call, with
    // 3D from the setting "Is3D", else the application's mDefault3D. A failed
    // make leaves mDisplayError as the display's error text. The display
    // recommends 3D as mRecommend3D says.
    std::string mDisplayError;
    bool mRecommend3D = true;
    // GetScreenSize answers this in both modes.
    int mScreenWidth = 10000;
    int mScreenHeight = 10000;
    bool mPrefersScreenModeReset = false;
    bool mSystemBusy = false;
    // MsgBox answers these in turn; ANSWER_OK once they run out.
    std::deque<int> mBoxAnswers;
    std::vector<ShownBox> mBoxes;
    // Also writes every box as "title: text" to stderr, where a death test
    // can see it.
    bool mEchoBoxes = false;
    bool mDeferShutdownOnce = false;
    bool mFatalStop = false;
    bool mMouseInWindow = true;
    Point mMousePosition;
    std::string mCommandLine;
    // Called from PumpEvents: the test posts its events here.
    std::function<void()> mOnPump;
    // When set, CreateThread fails (answers null).
    bool mFailThreads = false;
    // The clipboard's text; SetClipboard and GetClipboard use it.
    LarkString mClipboard;
    // Every link handed to OpenURL, and the answer it gives.
    std::vector<std::string> mOpenedUrls;
    bool mOpenUrlResult = true;
    int mMemoryBudgetCalls = 0;

    // Calls are logged to trace (a new one when null).
    explicit TestPlatform(LarkAppBase* app, std::shared_ptr<CallTrace> trace = nullptr);
    ~TestPlatform() override;

    void Log(const std::string& entry) { mTrace->Log(entry); }
    const std::shared_ptr<CallTrace>& GetTrace() const { return mTrace; }
    void Advance(uint32_t milliseconds) { mNow += milliseconds; }
    void SetAppFolder(const std::string& folder) { mAppFolder = folder; }
    // Waits for every thread started so far.
    void JoinAllThreads();
    uint64_t TotalSleptMs() const;

    void Init() override;
    void AppDestroying() override;
    bool CheckFatalStop() override;
    void BeforeFatalExit() override;
    void AfterShutdownSave() override;
    bool DeferShutdown() override;
    int MakeDisplay(bool recreate) override;
    void DeleteDisplay() override;
    void ShutdownStarting() override;
    void Quit() override;
    bool Redraw(int argument) override;
    bool Query3DOnExit() override;
    bool PrefersScreenModeReset() override;
    bool IsSystemBusy() override;
    void GetScreenSize(bool windowed, int& width, int& height) override;
    void SecondTick(uint32_t time) override;
    void SetActivityState(int state) override;
    int MsgBox(const LarkString& text, const LarkString& title, int buttons, int flag) override;
    void BeginPopup() override;
    void EndPopup() override;
    void MouseButtonDown() override;
    void ResetInputState() override;
    void ScreenModeChanged() override;
    bool IsMouseInWindow(bool checkFocus) override;
    Point GetMousePosition() override;
    void SetWindowTitle(const LarkString& title) override;
    void WindowCreated() override;
    void ScreenModeSwitched() override;
    void WarpMouse(int x, int y) override;
    void PumpEvents() override;
    void ProcessPendingResize() override;
    MusicInterface* CreateMusicInterface() override;
    SoundManager* CreateSoundManager() override;
    const std::string& GetAppFolder() override;
    std::string GetProductVersion(const std::string& folder) override;
    std::string GetCommandLine() override;
    uint64_t GetCurrentThreadId() override;
    ThreadHandle CreateThread(ThreadProc proc, void* argument) override;
    void WaitThread(ThreadHandle thread) override;
    void SetThreadPriority(ThreadHandle thread, int level) override;
    uint32_t GetClockMs() override;
    void SleepMs(uint32_t milliseconds) override;
    int64_t GetTimeSeconds() override;
    void SetClipboard(const LarkString& text) override;
    LarkString GetClipboard() override;
    bool OpenURL(const std::string& url) override;
    void MemoryBudgetExceeded() override;
    void DebugActionA() override;
    void DebugActionB() override;
    void DebugActionC() override;
    void DebugStep(int direction) override;

private:
    std::shared_ptr<CallTrace> mTrace;
    std::mutex mThreadLock; // guards mThreads
    std::list<std::thread> mThreads;
};

}
