/*
 * Stands in for the real platform in tests: most overrides append their name, and sometimes their
 * arguments, to a shared CallTrace and answer from public fields the test sets beforehand. Time is
 * simulated in mNow, which moves only through SleepMs, Redraw's cost and Advance, so loop timing
 * can be checked without waiting. Scripted queues (mDisplayResults, mBoxAnswers) are used front
 * first and fall back to success once empty. Threads are real std::threads kept in a list whose
 * element addresses serve as handles, and the destructor joins them before logging its own end.
 */
#include "tests/support/TestPlatform.h"

#include "app/LarkAppBase.h"
#include "graphics/NativeDisplay.h"
#include "sound/MusicInterface.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cstdio>

namespace Lark
{

namespace
{
// Handed out once per thread by GetCurrentThreadId; being atomic, two threads asking at once still
// get different ids.
std::atomic<uint64_t> sNextThreadId{1};

// The display MakeDisplay creates; it reads the platform's mRecommend3D on every call, so a test
// can change the answer after the display exists.
class TestDisplay : public NativeDisplay
{
public:
    explicit TestDisplay(const TestPlatform* platform) : mPlatform(platform) {}
    bool Is3DRecommended() override { return mPlatform->mRecommend3D; }
    // Stands for an accelerated display, which allows 3D when asked (the
    // base display never does).
    void Allow3D() override { m3DAllowed = true; }

private:
    const TestPlatform* mPlatform;
};

// Tells EntriesWithoutLoop which entries to drop by prefix, so arguments don't matter:
// "SleepMs(16)" matches "SleepMs", while "SetActivityState(1)" matches nothing and is kept.
bool IsLoopEntry(const std::string& entry)
{
    static const char* const kLoopCalls[] = {"PumpEvents", "ProcessPendingResize", "Redraw", "SleepMs",
                                             "SecondTick"};
    for (const char* call : kLoopCalls)
    {
        if (entry.compare(0, std::string(call).size(), call) == 0)
            return true;
    }
    return false;
}
}

void CallTrace::Log(const std::string& entry)
{
    std::lock_guard<std::mutex> lock(mLock);
    mEntries.push_back(entry);
}

std::vector<std::string> CallTrace::Entries() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mEntries;
}

// Copies under the lock through Entries, then filters the copy, so the lock isn't held while
// filtering.
std::vector<std::string> CallTrace::EntriesWithoutLoop() const
{
    std::vector<std::string> entries = Entries();
    entries.erase(std::remove_if(entries.begin(), entries.end(), IsLoopEntry), entries.end());
    return entries;
}

void CallTrace::Clear()
{
    std::lock_guard<std::mutex> lock(mLock);
    mEntries.clear();
}

// A null trace is replaced by a fresh one so Log never has to check; the "Platform" entry marks
// where the platform came into being among the application's entries.
TestPlatform::TestPlatform(LarkAppBase* app, std::shared_ptr<CallTrace> trace)
    : Platform(app), mTrace(trace ? std::move(trace) : std::make_shared<CallTrace>())
{
    Log("Platform");
}

TestPlatform::~TestPlatform()
{
    // Threads finish before the ~Platform entry is logged and before the members they may use are
    // destroyed, so their entries come first.
    JoinAllThreads();
    Log("~Platform");
}

// Moves the joinable threads out under the lock and joins them outside it, so a running thread
// that calls CreateThread meanwhile is not blocked on mThreadLock. The moved-from threads left in
// mThreads are no longer joinable, so a later call skips them.
void TestPlatform::JoinAllThreads()
{
    std::list<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mThreadLock);
        for (std::thread& thread : mThreads)
        {
            if (thread.joinable())
                threads.push_back(std::move(thread));
        }
    }
    for (std::thread& thread : threads)
        thread.join();
}

uint64_t TestPlatform::TotalSleptMs() const
{
    // Summed in 64 bits, so many long sleeps can't wrap: sleeps of 16, 16 and 5 give 37.
    uint64_t total = 0;
    for (uint32_t ms : mSleeps)
        total += ms;
    return total;
}

void TestPlatform::Init() { Log("Init"); }
void TestPlatform::AppDestroying() { Log("AppDestroying"); }

bool TestPlatform::CheckFatalStop()
{
    Log("CheckFatalStop");
    return mFatalStop;
}

void TestPlatform::BeforeFatalExit() { Log("BeforeFatalExit"); }
void TestPlatform::AfterShutdownSave() { Log("AfterShutdownSave"); }

bool TestPlatform::DeferShutdown()
{
    Log("DeferShutdown");
    // True only on the first call after the test sets mDeferShutdownOnce, since the flag is
    // cleared as it is read.
    bool defer = mDeferShutdownOnce;
    mDeferShutdownOnce = false;
    return defer;
}

int TestPlatform::MakeDisplay(bool recreate)
{
    Log(std::string("MakeDisplay(") + (recreate ? "true" : "false") + ")");
    int result = RESULT_OK;
    // The scripted result is taken even when mApp is null, so each call uses up one entry: with a
    // failure then RESULT_OK queued, the first make fails and the second succeeds.
    if (!mDisplayResults.empty())
    {
        result = mDisplayResults.front();
        mDisplayResults.pop_front();
    }
    if (mApp == nullptr)
        return result;
    mApp->mWindowedAtCreation = mApp->mWindowed;
    // Only a make with no existing display creates one; a later call, recreate or not, keeps the
    // display and its mIs3D and changes only the status below.
    if (mApp->mDisplay == nullptr)
    {
        mApp->mDisplay = new TestDisplay(this);
        bool is3D = mApp->mDefault3D;
        mApp->RegistryReadBoolean("Is3D", is3D);
        mApp->mDisplay->mIs3D = is3D;
    }
    // A failed result marks the display uninitialised and copies mDisplayError into it; success
    // clears any earlier error text.
    mApp->mDisplay->mInitialized = result == RESULT_OK;
    mApp->mDisplay->mErrorText = result == RESULT_OK ? std::string() : mDisplayError;
    return result;
}

void TestPlatform::DeleteDisplay()
{
    Log("DeleteDisplay");
    if (mApp == nullptr)
        return;
    delete mApp->mDisplay;
    // Cleared so the next MakeDisplay builds a new display instead of reusing a deleted one.
    mApp->mDisplay = nullptr;
}

bool TestPlatform::Query3DOnExit()
{
    Log("Query3DOnExit");
    return false;
}

bool TestPlatform::PrefersScreenModeReset()
{
    return mPrefersScreenModeReset;
}

bool TestPlatform::IsSystemBusy()
{
    return mSystemBusy;
}

void TestPlatform::GetScreenSize(bool, int& width, int& height)
{
    width = mScreenWidth;
    height = mScreenHeight;
}

void TestPlatform::ShutdownStarting() { Log("ShutdownStarting"); }
void TestPlatform::Quit() { Log("Quit"); }

bool TestPlatform::Redraw(int)
{
    Log("Redraw");
    ++mRedrawCount;
    // Presenting takes simulated time, so a loop that times its frames sees each Redraw cost
    // mRedrawCostMs.
    mNow += mRedrawCostMs;
    return mRedrawResult;
}

void TestPlatform::SecondTick(uint32_t) { Log("SecondTick"); }
void TestPlatform::SetActivityState(int state) { Log("SetActivityState(" + std::to_string(state) + ")"); }

int TestPlatform::MsgBox(const LarkString& text, const LarkString& title, int buttons, int)
{
    Log("MsgBox");
    // Recorded before the answer is chosen, so mBoxes holds every box whether the script answered
    // it or not.
    mBoxes.push_back(ShownBox{text, title, buttons});
    if (mEchoBoxes)
        std::fprintf(stderr, "%s: %s\n", title.ToStdString().c_str(), text.ToStdString().c_str());
    if (mBoxAnswers.empty())
        return ANSWER_OK;
    int answer = mBoxAnswers.front();
    mBoxAnswers.pop_front();
    return answer;
}

void TestPlatform::BeginPopup() { Log("BeginPopup"); }
void TestPlatform::EndPopup() { Log("EndPopup"); }
void TestPlatform::MouseButtonDown() { Log("MouseButtonDown"); }
void TestPlatform::ResetInputState() { Log("ResetInputState"); }
void TestPlatform::ScreenModeChanged() { Log("ScreenModeChanged"); }

bool TestPlatform::IsMouseInWindow(bool)
{
    return mMouseInWindow;
}

Point TestPlatform::GetMousePosition()
{
    return mMousePosition;
}

void TestPlatform::SetWindowTitle(const LarkString& title) { Log("SetWindowTitle(" + title.ToStdString() + ")"); }
void TestPlatform::WindowCreated() { Log("WindowCreated"); }
void TestPlatform::ScreenModeSwitched() { Log("ScreenModeSwitched"); }

void TestPlatform::WarpMouse(int x, int y)
{
    Log("WarpMouse(" + std::to_string(x) + "," + std::to_string(y) + ")");
}

void TestPlatform::PumpEvents()
{
    Log("PumpEvents");
    ++mPumpCount;
    // The hook runs after the count is raised, so it can read mPumpCount as 1 on the first pump.
    if (mOnPump)
        mOnPump();
}

void TestPlatform::ProcessPendingResize() { Log("ProcessPendingResize"); }

MusicInterface* TestPlatform::CreateMusicInterface()
{
    Log("CreateMusicInterface");
    return new MusicInterface();
}

SoundManager* TestPlatform::CreateSoundManager()
{
    Log("CreateSoundManager");
    return new SoundManager();
}

const std::string& TestPlatform::GetAppFolder()
{
    Log("GetAppFolder");
    return mAppFolder;
}

std::string TestPlatform::GetProductVersion(const std::string&)
{
    Log("GetProductVersion");
    return "1.0-test";
}

std::string TestPlatform::GetCommandLine()
{
    Log("GetCommandLine");
    return mCommandLine;
}

// Not tied to std::this_thread::get_id: the id is drawn from sNextThreadId on a thread's first
// call and kept by that thread.
uint64_t TestPlatform::GetCurrentThreadId()
{
    Log("GetCurrentThreadId");
    // A small number per thread, never 0.
    thread_local uint64_t id = sNextThreadId++;
    return id;
}

Platform::ThreadHandle TestPlatform::CreateThread(ThreadProc proc, void* argument)
{
    Log("CreateThread");
    // Fails before taking the lock or starting anything, so no thread is stored.
    if (mFailThreads)
        return nullptr;
    std::lock_guard<std::mutex> lock(mThreadLock);
    // The list keeps each element at the same address as more threads are added, so the pointer
    // returned as the handle stays valid; the thread starts at once, running proc(argument).
    mThreads.emplace_back(proc, argument);
    return &mThreads.back();
}

void TestPlatform::WaitThread(ThreadHandle handle)
{
    Log("WaitThread");
    std::thread* thread = static_cast<std::thread*>(handle);
    // A handle whose thread was already joined, here or by JoinAllThreads, is no longer joinable
    // and is skipped.
    if (thread != nullptr && thread->joinable())
        thread->join();
}

void TestPlatform::SetThreadPriority(ThreadHandle, int level)
{
    Log("SetThreadPriority(" + std::to_string(level) + ")");
}

uint32_t TestPlatform::GetClockMs()
{
    // Reading the clock logs nothing and never moves it.
    return mNow;
}

void TestPlatform::SleepMs(uint32_t milliseconds)
{
    Log("SleepMs(" + std::to_string(milliseconds) + ")");
    mSleeps.push_back(milliseconds);
    // Sleeping costs no real time: the simulated clock jumps by the amount asked, e.g. from 100000
    // to 100016 for SleepMs(16).
    mNow += milliseconds;
}

int64_t TestPlatform::GetTimeSeconds()
{
    return mTimeSeconds;
}

void TestPlatform::SetClipboard(const LarkString& text)
{
    Log("SetClipboard");
    mClipboard = text;
}

LarkString TestPlatform::GetClipboard()
{
    Log("GetClipboard");
    return mClipboard;
}

bool TestPlatform::OpenURL(const std::string& url)
{
    Log("OpenURL(" + url + ")");
    mOpenedUrls.push_back(url);
    return mOpenUrlResult;
}

void TestPlatform::MemoryBudgetExceeded()
{
    // Counted only, with no trace entry.
    ++mMemoryBudgetCalls;
}

void TestPlatform::DebugActionA()
{
    Log("DebugActionA");
}

void TestPlatform::DebugActionB()
{
    Log("DebugActionB");
}

void TestPlatform::DebugActionC()
{
    Log("DebugActionC");
}

void TestPlatform::DebugStep(int direction)
{
    Log("DebugStep(" + std::to_string(direction) + ")");
}

}
