/*
 * Drives a LarkAppBase subclass through its event queue and checks the result in a call trace that
 * the widget manager and the app's own hooks share. RecordingWidgetManager replaces the TraceApp's
 * widget manager and logs each input call as "Name(args)". EventApp installs it, runs Init and
 * clears the trace. Tests either call QueueAppEvent directly, to check its filtering and the flags
 * it sets at queue time, or use Dispatch, which returns only the entries logged while one event is
 * processed. Table-driven tests build a fresh EventApp for each case, so no state carries from one
 * case to the next.
 */
#include "app/AppMessage.h"
#include "app/LarkAppBase.h"

#include "tests/support/TestPlatform.h"
#include "tests/support/TraceApp.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Lark;

namespace
{
using Trace = std::vector<std::string>;

// A widget manager that logs the input it receives to the trace.
class RecordingWidgetManager : public WidgetManager
{
public:
    // The trace is shared with the app, so widget calls and app hooks land in one log in the order
    // they are made.
    RecordingWidgetManager(LarkAppBase* app, std::shared_ptr<CallTrace> trace)
        : WidgetManager(app), mTrace(std::move(trace))
    {
    }

    void MouseMove(int32_t x, int32_t y) override
    {
        // Logged before forwarding, so this entry comes ahead of anything the base class logs in
        // turn.
        Log("MouseMove", x, y);
        WidgetManager::MouseMove(x, y);
    }
    void MouseDown(int32_t x, int32_t y, int32_t code) override
    {
        Log("MouseDown", x, y, code);
        WidgetManager::MouseDown(x, y, code);
    }
    void MouseUp(int32_t x, int32_t y, int32_t code) override
    {
        Log("MouseUp", x, y, code);
        WidgetManager::MouseUp(x, y, code);
    }
    // These handlers only log and never call the base class, so its handling of wheel, exit,
    // character, focus and message input has no effect in these tests.
    void MouseWheel(int32_t steps) override { Log("MouseWheel", steps); }
    void MouseExit(int32_t x, int32_t y) override { Log("MouseExit", x, y); }
    bool KeyDown(int32_t key) override
    {
        Log("KeyDown", key);
        return WidgetManager::KeyDown(key);
    }
    bool KeyUp(int32_t key) override
    {
        Log("KeyUp", key);
        return WidgetManager::KeyUp(key);
    }
    bool KeyChar(uint32_t character) override
    {
        // The cast lets the variadic Log format the character as a number: 0x263A is logged as
        // "KeyChar(9786)".
        Log("KeyChar", int32_t(character));
        return true;
    }
    void GotAppFocus() override { Log("GotAppFocus"); }
    void LostAppFocus() override { Log("LostAppFocus"); }
    void HandleMessage(int type, AppMessage*) override { Log("HandleMessage", type); }

private:
    void Log(const char* name) { mTrace->Log(name); }
    // Builds "name(v1,v2,...)". For example, Log("MouseDown", 10, 20, 1) logs
    // "MouseDown(10,20,1)". The separator is empty before the first value and a comma after it.
    template <typename... Ints> void Log(const char* name, Ints... values)
    {
        std::string entry = std::string(name) + "(";
        const char* separator = "";
        // A braced list needs a single element type, so each argument is cast to int32_t first.
        for (int32_t value : {int32_t(values)...})
        {
            entry += separator + std::to_string(value);
            separator = ",";
        }
        mTrace->Log(entry + ")");
    }

    std::shared_ptr<CallTrace> mTrace;
};

class EventApp : public TraceApp
{
public:
    // The base class's manager is swapped out before Init so that Init wires up the recording one.
    // Clearing afterwards keeps Init's own calls out of every expectation.
    EventApp()
    {
        delete mWidgetManager;
        mWidgetManager = new RecordingWidgetManager(this, mTrace);
        Init();
        mTrace->Clear();
    }

    // Lists the kind of each pending event in queue order, for comparison with Case::queue.
    std::vector<int32_t> QueuedKinds() const
    {
        std::vector<int32_t> kinds;
        for (const QueuedEvent& event : mEventQueue)
            kinds.push_back(event.mKind);
        return kinds;
    }

    // Queues one event and dispatches everything queued.
    Trace Dispatch(int32_t kind, int32_t key, int32_t x = 0, int32_t y = 0)
    {
        // Cleared first, so the returned entries cover this one event and whatever was already
        // queued.
        mTrace->Clear();
        QueueAppEvent(kind, key, x, y, nullptr);
        ProcessEventQueue(false);
        return mTrace->Entries();
    }

    // Only mFilteredKey passes the filter. The default of -1 matches no key until a test sets it;
    // QueueFilter sets 120.
    bool DebugKeyFilter(int key, bool, bool) override { return key == mFilteredKey; }
    bool DebugKeyDown(int key) override
    {
        Log("DebugKeyDown(" + std::to_string(key) + ")");
        // Returns true only for 112. In ControlAltDTogglesDebugKeys that key stops at
        // DebugKeyDown, while 65 goes on to the widget manager's KeyDown.
        return key == 112;
    }
    // Only logs the requested mode, so the Alt+Return cases can expect "SwitchScreenMode(0)"
    // without a real mode change.
    void SwitchScreenMode(bool windowed) override { Log(std::string("SwitchScreenMode(") + (windowed ? "1" : "0") + ")"); }
    // Calls the base class after logging so that its handling still clears mUrlOpenPending, which
    // LinkOpenResultFromFocusAndIdleTicks checks.
    void URLOpenSucceeded(const std::string& url) override
    {
        Log("URLOpenSucceeded");
        LarkAppBase::URLOpenSucceeded(url);
    }
    void URLOpenFailed(const std::string& url) override
    {
        Log("URLOpenFailed");
        LarkAppBase::URLOpenFailed(url);
    }

    int mFilteredKey = -1;
};
}

// Each case queues its "before" events, then one more with handled preset to 99. The case then
// checks the return value, that handled becomes 0 only when the event is consumed, and which kinds
// are left in the queue. For example, in "two ticks coalesce" the second tick adds no entry, so
// the queue stays {2}.
TEST(LarkAppBaseEvents, QueueFilter)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> before; // (kind, key) queued first
        int32_t kind;
        int32_t key;
        bool consumed;
        std::vector<int32_t> queue; // kinds queued afterwards
    };
    // Kinds 23 and -1 are refused outright. After a quit, nothing further is queued. Key 120
    // matches mFilteredKey, so it is consumed and never queued.
    const Case cases[] = {
        {"kind past the last", {}, 23, 0, false, {}},
        {"negative kind", {}, -1, 0, false, {}},
        {"key down", {}, 12, 65, false, {12}},
        {"Alt+key is consumed", {}, 13, 65, true, {13}},
        {"Alt+F4 is left to the system", {}, 13, 115, false, {13}},
        {"quit is consumed", {}, 17, 0, true, {17}},
        {"two ticks coalesce", {{2, 100}}, 2, 100, false, {2}},
        {"tick after a mouse move stays", {{11, 0}, {2, 100}}, 11, 0, false, {11, 2, 11}},
        {"tick after tick after move", {{11, 0}, {2, 100}}, 2, 100, false, {11, 2}},
        {"nothing after a quit", {{17, 0}}, 12, 65, false, {17}},
        {"no second quit", {{17, 0}}, 17, 0, true, {17}},
        {"filtered debug key", {}, 12, 120, true, {}},
    };
    for (const Case& c : cases)
    {
        EventApp app;
        app.mFilteredKey = 120;
        for (const auto& event : c.before)
            app.QueueAppEvent(event.first, event.second, 0, 0, nullptr);
        // The 99 sentinel shows whether QueueAppEvent wrote to handled at all.
        int32_t handled = 99;
        EXPECT_EQ(app.QueueAppEvent(c.kind, c.key, 0, 0, &handled), c.consumed) << c.name;
        EXPECT_EQ(handled, c.consumed ? 0 : 99) << c.name;
        EXPECT_EQ(app.QueuedKinds(), c.queue) << c.name;
    }
}

// While a popup is up, every listed kind is refused and nothing is queued. mHasFocus still turns
// true, so kind 21 updates focus before the refusal. During playback, kind 21 is refused in the
// same way.
TEST(LarkAppBaseEvents, PopupAndPlaybackRefuseInput)
{
    EventApp app;
    app.mPopupActive = true;
    for (int32_t kind : {3, 12, 16, 17, 21})
        EXPECT_FALSE(app.QueueAppEvent(kind, 1, 0, 0, nullptr)) << kind;
    EXPECT_TRUE(app.mEventQueue.empty());
    EXPECT_TRUE(app.mHasFocus) << "focus is tracked even while a box is up";

    app.mPopupActive = false;
    app.mPlayback = true;
    EXPECT_FALSE(app.QueueAppEvent(21, 0, 0, 0, nullptr));
    EXPECT_TRUE(app.mEventQueue.empty());
    EXPECT_TRUE(app.mHasFocus);
}

// The modifier flags change at queue time, with no dispatch. Key-up kinds 14 and 15 clear the
// flags for 16 and 18, while the flag for 17 stays set because that key is never released.
TEST(LarkAppBaseEvents, ModifierKeysAreTracked)
{
    EventApp app;
    app.QueueAppEvent(12, 16, 0, 0, nullptr);
    app.QueueAppEvent(13, 18, 0, 0, nullptr);
    app.QueueAppEvent(12, 17, 0, 0, nullptr);
    EXPECT_TRUE(app.mShiftDown && app.mAltDown && app.mCtrlDown);
    app.QueueAppEvent(14, 16, 0, 0, nullptr);
    app.QueueAppEvent(15, 18, 0, 0, nullptr);
    EXPECT_FALSE(app.mShiftDown);
    EXPECT_FALSE(app.mAltDown);
    EXPECT_TRUE(app.mCtrlDown);
}

// Each button event first moves the mouse to (10,20), then calls MouseButtonDown or
// ResetInputState, then MouseDown or MouseUp. The button codes are 1, -1 and 3, and doubles give 2
// and -2. The wheel amount is divided by 120 and truncated: 240 gives 2, -120 gives -1 and -100
// gives 0.
TEST(LarkAppBaseEvents, Dispatch)
{
    struct Case
    {
        const char* name;
        int32_t kind;
        int32_t key;
        Trace calls;
    };
    const Case cases[] = {
        {"left down", 3, 0, {"MouseMove(10,20)", "MouseButtonDown", "MouseDown(10,20,1)"}},
        {"right down", 4, 0, {"MouseMove(10,20)", "MouseButtonDown", "MouseDown(10,20,-1)"}},
        {"middle down", 5, 0, {"MouseMove(10,20)", "MouseButtonDown", "MouseDown(10,20,3)"}},
        {"left double", 6, 0, {"MouseMove(10,20)", "MouseButtonDown", "MouseDown(10,20,2)"}},
        {"right double", 7, 0, {"MouseMove(10,20)", "MouseButtonDown", "MouseDown(10,20,-2)"}},
        {"left up", 8, 0, {"MouseMove(10,20)", "ResetInputState", "MouseUp(10,20,1)"}},
        {"right up", 9, 0, {"MouseMove(10,20)", "ResetInputState", "MouseUp(10,20,-1)"}},
        {"middle up", 10, 0, {"MouseMove(10,20)", "ResetInputState", "MouseUp(10,20,3)"}},
        {"move", 11, 0, {"MouseMove(10,20)"}},
        {"key down", 12, 65, {"KeyDown(65)"}},
        {"Alt+key down", 13, 65, {"KeyDown(65)"}},
        {"Alt+Return", 13, 13, {"SwitchScreenMode(0)"}},
        {"key up", 14, 65, {"KeyUp(65)"}},
        {"Alt+key up", 15, 65, {"KeyUp(65)"}},
        {"character", 16, 0x263A, {"KeyChar(9786)"}},
        {"wheel up two", 18, 240, {"MouseWheel(2)"}},
        {"wheel down one", 18, -120, {"MouseWheel(-1)"}},
        {"wheel part step", 18, -100, {"MouseWheel(0)"}},
    };
    for (const Case& c : cases)
    {
        EventApp app;
        app.mMouseInWindow = true;
        EXPECT_EQ(app.Dispatch(c.kind, c.key, 10, 20), c.calls) << c.name;
    }
}

// With two buttons held, releasing the first leaves the input state alone. Releasing the last one
// held resets it exactly once.
TEST(LarkAppBaseEvents, ReleasingOneOfTwoButtonsKeepsInputState)
{
    EventApp app;
    app.mMouseInWindow = true;
    app.Dispatch(3, 0);
    app.Dispatch(4, 0);
    Trace calls = app.Dispatch(8, 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ResetInputState"), 0);
    calls = app.Dispatch(9, 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ResetInputState"), 1);
}

// A move leaves the app paused. A left press resumes it and is still delivered as MouseDown at
// (4,5).
TEST(LarkAppBaseEvents, ClickWhilePausedResumesFirst)
{
    EventApp app;
    app.SetPaused(true);
    app.Dispatch(11, 0);
    EXPECT_TRUE(app.mPaused) << "a move does not resume";
    Trace calls = app.Dispatch(3, 0, 4, 5);
    EXPECT_FALSE(app.mPaused);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "MouseDown(4,5,1)"), calls.end());
}

TEST(LarkAppBaseEvents, QuitShutsDown)
{
    EventApp app;
    app.Dispatch(17, 0);
    EXPECT_TRUE(app.mQuitRequested);
    EXPECT_TRUE(app.mShuttingDown);
}

// The first queued event holds Alt. Alt+Return switches mode and forgets the held keys. Once
// mFullScreenFailed is set, the same key arrives as an ordinary KeyDown(13).
TEST(LarkAppBaseEvents, AltReturnOnlyWhenNoModeFailed)
{
    EventApp app;
    app.QueueAppEvent(13, 18, 0, 0, nullptr); // Alt held
    app.ProcessEventQueue(false);
    EXPECT_EQ(app.Dispatch(13, 13), Trace{"SwitchScreenMode(0)"});
    EXPECT_FALSE(app.mAltDown) << "held keys are forgotten after the switch";
    app.mFullScreenFailed = true;
    EXPECT_EQ(app.Dispatch(13, 13), Trace{"KeyDown(13)"});
}

// Keys 17 and 18 are pressed and never released, so each press of 68 that follows toggles
// mDebugKeys.
TEST(LarkAppBaseEvents, ControlAltDTogglesDebugKeys)
{
    EventApp app;
    app.Dispatch(12, 17);
    app.Dispatch(12, 18);
    // F1 goes to the widgets while the debug keys are off.
    EXPECT_EQ(app.Dispatch(12, 112), Trace{"KeyDown(112)"});
    app.Dispatch(12, 68);
    EXPECT_TRUE(app.mDebugKeys);
    EXPECT_EQ(app.Dispatch(12, 112), Trace{"DebugKeyDown(112)"});
    EXPECT_EQ(app.Dispatch(12, 65), (Trace{"DebugKeyDown(65)", "KeyDown(65)"}));
    app.Dispatch(12, 68);
    EXPECT_FALSE(app.mDebugKeys);
}

// Kind 21 with key 1 gives focus and makes the app active. Kind 0 with key 0 minimizes it, which
// adds two automatic mutes. Kind 0 with key 1 restores it. Kind 21 with key 0 drops focus, which
// resets input and mutes.
TEST(LarkAppBaseEvents, ActivityFollowsFocusAndMinimizing)
{
    EventApp app;
    ASSERT_FALSE(app.mActive);
    Trace calls = app.Dispatch(21, 1);
    EXPECT_TRUE(app.mActive);
    EXPECT_EQ(calls, (Trace{"GotAppFocus", "HandleMessage(5)"}));
    EXPECT_EQ(app.mMuteCount, 0);

    app.Dispatch(0, 0); // minimized
    EXPECT_TRUE(app.mMinimized);
    EXPECT_FALSE(app.mActive);
    // Minimizing mutes, and so does becoming inactive; restoring undoes both.
    EXPECT_EQ(app.mAutoMuteCount, 2);
    app.Dispatch(0, 1); // restored
    EXPECT_TRUE(app.mActive);
    EXPECT_FALSE(app.IsMuted());

    calls = app.Dispatch(21, 0);
    EXPECT_FALSE(app.mActive);
    EXPECT_EQ(calls, (Trace{"LostAppFocus", "ResetInputState"}));
    EXPECT_TRUE(app.IsMuted());
}

// Losing focus while a link open is pending counts as success. With focus kept, the link is still
// pending after 10 s of ticks and has failed by 13 s, so the deadline lies in that range.
TEST(LarkAppBaseEvents, LinkOpenResultFromFocusAndIdleTicks)
{
    struct Case
    {
        const char* name;
        bool keepFocus;
        uint32_t waitMs;
        const char* result; // null: still pending
    };
    const Case cases[] = {
        {"focus lost: opened", false, 0, "URLOpenSucceeded"},
        {"focus kept 10 s: still pending", true, 10000, nullptr},
        {"focus kept 13 s: failed", true, 13000, "URLOpenFailed"},
    };
    for (const Case& c : cases)
    {
        EventApp app;
        app.mIdleTimerOn = true;
        app.Dispatch(21, 1);
        TestPlatform& platform = app.GetTestPlatform();
        app.mUrlOpenPending = true;
        // Stamping the start with the simulated clock makes waitMs count from this point.
        app.mUrlOpenTime = platform.mNow;
        app.mTrace->Clear();
        if (!c.keepFocus)
            app.Dispatch(21, 0);
        // Idle ticks every 100 ms.
        for (uint32_t t = 0; t < c.waitMs; t += 100)
        {
            // The clock is advanced before each tick, so the 13000 ms case runs 130 ticks, each
            // seeing 100 ms more.
            platform.Advance(100);
            app.QueueAppEvent(2, 100, 0, 0, nullptr);
            app.ProcessEventQueue(false);
        }
        Trace all = app.mTrace->Entries();
        bool succeeded = std::find(all.begin(), all.end(), "URLOpenSucceeded") != all.end();
        bool failed = std::find(all.begin(), all.end(), "URLOpenFailed") != all.end();
        // A null result means neither hook may appear in the trace.
        EXPECT_EQ(succeeded, c.result != nullptr && std::string(c.result) == "URLOpenSucceeded") << c.name;
        EXPECT_EQ(failed, c.result != nullptr && std::string(c.result) == "URLOpenFailed") << c.name;
        EXPECT_EQ(app.mUrlOpenPending, c.result == nullptr) << c.name;
    }
}

// The app believes the mouse is inside, but the platform reports it outside at (-3,40). An idle
// tick logs MouseExit with the platform's position and clears the flag.
TEST(LarkAppBaseEvents, IdleTickNoticesTheMouseLeaving)
{
    EventApp app;
    app.mIdleTimerOn = true;
    app.mMouseInWindow = true;
    app.GetTestPlatform().mMouseInWindow = false;
    app.GetTestPlatform().mMousePosition = Point(-3, 40);
    EXPECT_EQ(app.Dispatch(2, 100), Trace{"MouseExit(-3,40)"});
    EXPECT_FALSE(app.mMouseInWindow);
}

// During playback, a live click leaves no trace and key 65 reaches only DebugKeyDown, even though
// mDebugKeys was never turned on. A quit still shuts the app down.
TEST(LarkAppBaseEvents, PlaybackIgnoresLiveInputButQuit)
{
    EventApp app;
    app.mPlayback = true;
    EXPECT_TRUE(app.Dispatch(3, 0).empty());
    // Debug keys still answer at once; the key itself is dropped.
    EXPECT_EQ(app.Dispatch(12, 65), Trace{"DebugKeyDown(65)"});
    app.Dispatch(17, 0);
    EXPECT_TRUE(app.mShuttingDown);
}

// A type-1 message pauses the app when AllowPauseMessage allows it, and a type-2 message sent
// through SendAppMessage resumes it. A type-1 message built with (0,0) leaves the app running.
TEST(LarkAppBaseEvents, AppMessagesPauseAndResume)
{
    struct PausableApp : EventApp
    {
        bool AllowPauseMessage() override { return true; }
    };
    PausableApp app;
    AppMessage pause(1, 0);
    app.HandleAppMessage(1, &pause);
    EXPECT_TRUE(app.mPaused);
    AppMessage resume;
    SendAppMessage(2, &resume);
    EXPECT_FALSE(app.mPaused);
    AppMessage noPause(0, 0);
    app.HandleAppMessage(1, &noPause);
    EXPECT_FALSE(app.mPaused);
}

// With true, nothing is logged. With false, the platform warps the mouse and the widget manager's
// raw x becomes 30.
TEST(LarkAppBaseEvents, SetMousePositionWarpsOnlyWhenActive)
{
    EventApp app;
    app.SetMousePosition(30, 40, true);
    EXPECT_TRUE(app.mTrace->Entries().empty());
    app.SetMousePosition(30, 40, false);
    EXPECT_EQ(app.mTrace->Entries(), Trace{"WarpMouse(30,40)"});
    EXPECT_EQ(app.mWidgetManager->mRawMouseX, 30);
}
