/*
 * Exercises the application's dialog and message-box handling against a test platform. DialogApp
 * builds the application on a BoxPlatform through the factory it passes to LarkAppBase, and
 * records the button and modal callbacks that reach it. CountedDialog and CountedWidget bump a
 * caller's counter when destroyed, so the tests can tell when a deferred deletion actually runs.
 * The tests cover placing, replacing, killing and modal capture of dialogs, the mapping of
 * standard dialog buttons to application button ids, and deletion by update depth. They also cover
 * message boxes on the main thread and on worker threads, and fatal errors that end the process
 * with status 1.
 */
#include "app/LarkAppBase.h"

#include "platform/Platform.h"
#include "tests/support/TestPlatform.h"
#include "widgets/Dialog.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include "threads/MutexLock.h"
#include "parse/ParseErrorBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace Lark;

namespace
{
// A platform whose message box runs a hook while it is up.
class BoxPlatform : public TestPlatform
{
public:
    using TestPlatform::TestPlatform;
    // Runs at the start of MsgBox, before the base class answers, so a test can inspect or change
    // the application while the box is up; an empty function means no hook.
    std::function<void()> mWhileBoxIsUp;

    int MsgBox(const LarkString& text, const LarkString& title, int buttons, int flag) override
    {
        if (mWhileBoxIsUp)
            mWhileBoxIsUp();
        // The base class gives the answer from mBoxAnswers and records the box in mBoxes, which
        // the tests read back.
        return TestPlatform::MsgBox(text, title, buttons, flag);
    }
};

// The game's 1024 x 768 application, recording the button ids and modal
// calls that reach it.
class DialogApp : public LarkAppBase
{
public:
    // Ids passed to ButtonPress and ButtonDepress, in arrival order; the dialogs' standard buttons
    // arrive here already translated.
    std::vector<int> mPressed;
    std::vector<int> mDepressed;
    // Counts of ModalOpen and ModalClose calls, so a test can check that only modal dialogs open
    // and close modality.
    int mModalOpens = 0;
    int mModalCloses = 0;

    // The factory lambda makes the platform a BoxPlatform, and Platform() below relies on that
    // when it casts mPlatform down.
    DialogApp() : LarkAppBase([](LarkAppBase* app) { return new BoxPlatform(app); })
    {
        // The logical size from which the dialog placement numbers in these tests are worked out.
        mWidth = 1024;
        mHeight = 768;
    }

    BoxPlatform& Platform() { return *static_cast<BoxPlatform*>(mPlatform); }
    void ButtonPress(int id) override { mPressed.push_back(id); }
    void ButtonDepress(int id) override { mDepressed.push_back(id); }
    void ModalOpen() override { ++mModalOpens; }
    void ModalClose() override { ++mModalCloses; }

    // A dialog counts as shown while the widget manager holds it.
    bool IsShown(Widget* widget) { return mWidgetManager->HasWidget(widget); }
};

// Counts its own deletion.
class CountedDialog : public Dialog
{
public:
    // The counter belongs to the test and must outlive the dialog, because the destructor writes
    // through the pointer.
    CountedDialog(int id, bool modal, int* deletions)
        : Dialog(nullptr, nullptr, id, modal, "Header", "Some lines of text", "", BUTTONS_OK_CANCEL),
          mDeletions(deletions)
    {
    }
    ~CountedDialog() override { ++*mDeletions; }

private:
    int* mDeletions;
};

class CountedWidget : public Widget
{
public:
    // Same contract as CountedDialog: deletions must point at a counter that outlives the widget.
    explicit CountedWidget(int* deletions) : mDeletions(deletions) {}
    ~CountedWidget() override { ++*mDeletions; }

private:
    int* mDeletions;
};
}

TEST(LarkAppBaseDialogs, DialogWithoutSizeIsCentredInTheUpperScreen)
{
    DialogApp app;
    Dialog* dialog = app.DoDialog(7, false, "Title", "Body", "Footer", Dialog::BUTTONS_OK_CANCEL);
    ASSERT_NE(dialog, nullptr);
    // 256 is (1024 - 512) / 2, so a dialog half the screen wide is centred horizontally; 153 puts
    // its top in the upper part of the 768-pixel height.
    EXPECT_EQ(dialog->mX, 256);
    EXPECT_EQ(dialog->mY, 153);
    EXPECT_EQ(dialog->mWidth, 512);
    // The height is whatever the dialog asks for at the width it was given.
    EXPECT_EQ(dialog->mHeight, dialog->GetPreferredHeight(512));
    EXPECT_GT(dialog->mHeight, 48 + 24) << "insets, texts and the button row";
    EXPECT_EQ(dialog->mId, 7);
    EXPECT_EQ(app.GetDialog(7), dialog);
    EXPECT_EQ(app.GetDialogCount(), 1);
    EXPECT_TRUE(app.IsShown(dialog));

    // A dialog that has a size keeps it.
    Dialog* placed = app.NewDialog(8, false, "", "", "", Dialog::BUTTONS_NONE);
    // NewDialog only builds the dialog; giving it a size before AddDialogObject is what keeps that
    // size instead of the automatic placement above.
    placed->Resize(10, 20, 300, 100);
    app.AddDialogObject(placed);
    EXPECT_EQ(placed->mX, 10);
    EXPECT_EQ(placed->mHeight, 100);
    EXPECT_EQ(app.GetDialog(8), placed);
    // Looking up an id that was never added gives null.
    EXPECT_EQ(app.GetDialog(9), nullptr);
}

TEST(LarkAppBaseDialogs, ReplacingADialogDeletesTheOldOneAtTheNextSafePoint)
{
    int deletions = 0;
    DialogApp app;
    CountedDialog* first = new CountedDialog(5, false, &deletions);
    CountedDialog* second = new CountedDialog(5, false, &deletions);
    // Adding the same object again under its own id leaves it in place; only a different object
    // replaces it.
    app.AddDialog(5, first);
    app.AddDialog(5, first); // shown again: stays
    // The replaced dialog leaves the widget tree and the list at once, but it is only queued for
    // deletion.
    app.AddDialog(5, second);
    EXPECT_EQ(deletions, 0) << "the old dialog may still be on the call stack";
    EXPECT_FALSE(app.IsShown(first));
    EXPECT_TRUE(app.IsShown(second));
    EXPECT_EQ(app.GetDialog(5), second);
    EXPECT_EQ(app.GetDialogCount(), 1);
    EXPECT_EQ(app.mDialogList.size(), 1u);
    // This is the safe point: the queued first dialog is deleted here, and the counter moves to 1.
    app.ProcessDeferredDeletions();
    EXPECT_EQ(deletions, 1);
}

TEST(LarkAppBaseDialogs, KillingReportsAndResolvesTheResult)
{
    struct Case
    {
        int32_t mResult;
        int32_t mAfter;
    };
    // Each pair is the result set before the kill and the one expected after it: -1 comes back as
    // 0, while kNoResult, 1000 and 1001 pass through unchanged.
    const Case cases[] = {{-1, 0}, {Dialog::kNoResult, Dialog::kNoResult}, {1000, 1000}, {1001, 1001}};
    DialogApp app;
    EXPECT_FALSE(app.KillDialog(3)) << "no dialog of that id";
    for (const Case& c : cases)
    {
        Dialog* dialog = app.DoDialog(3, false, "Question", "", "", Dialog::BUTTONS_YES_NO);
        dialog->mResult = c.mResult;
        // Kept alive past the kill to read the result.
        EXPECT_TRUE(app.KillDialogEx(3, true, false));
        EXPECT_EQ(dialog->mResult, c.mAfter);
        EXPECT_EQ(app.GetDialog(3), nullptr);
        EXPECT_FALSE(app.IsShown(dialog));
        // The kill did not delete the dialog, so the test frees it itself.
        delete dialog;
    }
    // After every round the dialog list is empty again, so each kill removed its entry.
    EXPECT_TRUE(app.mDialogList.empty());
}

TEST(LarkAppBaseDialogs, ModalDialogsCaptureInputUntilKilled)
{
    DialogApp app;
    Widget focus;
    Dialog* modal = app.NewDialog(4, true, "Modal", "", "", Dialog::BUTTONS_OK_CANCEL);
    modal->AddWidget(&focus); // the focus goes only to a widget in the tree
    modal->mDefaultFocusWidget = &focus;
    // Adding a modal dialog pushes a saved modal state for it, moves the focus to its default
    // focus widget and calls ModalOpen once.
    app.AddDialog(4, modal);
    ASSERT_EQ(app.mWidgetManager->mSavedModalStates.size(), 1u);
    EXPECT_EQ(app.mWidgetManager->mSavedModalStates.back().mWidget, modal);
    EXPECT_EQ(app.mWidgetManager->mFocusWidget, &focus);
    EXPECT_EQ(app.mModalOpens, 1);

    app.DoDialog(6, false, "Plain", "", "", Dialog::BUTTONS_NONE);
    EXPECT_EQ(app.mWidgetManager->mSavedModalStates.size(), 1u) << "a plain dialog pushes nothing";

    // Killing the modal dialog pops its saved state and calls ModalClose; killing the plain one
    // afterwards leaves the close count at 1.
    EXPECT_TRUE(app.KillDialogObject(modal));
    EXPECT_TRUE(app.mWidgetManager->mSavedModalStates.empty());
    EXPECT_EQ(app.mModalCloses, 1);
    EXPECT_TRUE(app.KillDialog(6));
    EXPECT_EQ(app.mModalCloses, 1);
    // Deletes the two killed dialogs, which the kills only queued.
    app.ProcessDeferredDeletions();
}

TEST(LarkAppBaseDialogs, StandardButtonsArriveAsApplicationButtons)
{
    DialogApp app;
    Dialog* dialog = app.DoDialog(7, false, "Question", "", "", Dialog::BUTTONS_OK_CANCEL);
    // For dialog 7, button 1000 reaches the application as 2007 and button 1001 as 3007, on both
    // press and depress.
    dialog->ButtonPress(1000);
    dialog->ButtonDepress(1000);
    dialog->ButtonPress(1001);
    dialog->ButtonDepress(1001);
    EXPECT_EQ(app.mPressed, (std::vector<int>{2007, 3007}));
    EXPECT_EQ(app.mDepressed, (std::vector<int>{2007, 3007}));
    // The last standard button depressed, 1001, becomes the result.
    EXPECT_EQ(dialog->mResult, 1001);

    // Other buttons are neither forwarded nor the result.
    dialog->ButtonPress(2);
    dialog->ButtonDepress(2);
    // Calling the application's dialog handlers directly with ids 2 and 1002 forwards nothing
    // either.
    app.DialogButtonPress(7, 2);
    app.DialogButtonDepress(7, 1002);
    EXPECT_EQ(app.mPressed.size(), 2u);
    EXPECT_EQ(app.mDepressed.size(), 2u);
    EXPECT_EQ(dialog->mResult, 1001);
}

TEST(LarkAppBaseDialogs, DeferredDeletionWaitsForItsUpdateDepth)
{
    int outer = 0;
    int inner = 0;
    DialogApp app;
    // Queued at update depth 0, the outer frame's level.
    app.SafeDeleteWidget(new CountedWidget(&outer));
    // A nested loop (a modal operation inside an update) queues at depth 1.
    app.mUpdateDepth = 1;
    app.SafeDeleteWidget(new CountedWidget(&inner));
    app.ProcessDeferredDeletions();
    EXPECT_EQ(inner, 1) << "the nested loop deletes what it queued";
    EXPECT_EQ(outer, 0) << "the outer frame's widget outlives the nested loop";
    // Going back to depth 0 lets the next ProcessDeferredDeletions reach the entry queued by the
    // outer frame.
    app.mUpdateDepth = 0;
    app.ProcessDeferredDeletions();
    EXPECT_EQ(outer, 1);
    EXPECT_TRUE(app.mDeferredDeletions.empty());
}

TEST(LarkAppBaseDialogs, DestroyingTheApplicationDeletesItsDialogs)
{
    int deletions = 0;
    {
        DialogApp app;
        // One modal and two plain dialogs, so the teardown covers both kinds.
        app.AddDialog(1, new CountedDialog(1, true, &deletions));
        app.AddDialog(2, new CountedDialog(2, false, &deletions));
        app.AddDialog(3, new CountedDialog(3, false, &deletions));
        app.KillDialog(3); // queued, never reached a safe point
    }
    // The application's destructor deletes all three, including dialog 3, whose kill had only
    // queued it.
    EXPECT_EQ(deletions, 3);
}

TEST(LarkAppBaseDialogs, MsgBoxPassesTheButtonSetAndTheAnswer)
{
    struct Case
    {
        int mButtons;
        int mAnswer;
    };
    // Each case sets the button set passed in and the answer the platform gives; the 0x20 cases
    // check that bits beyond the button set reach the platform unchanged.
    const Case cases[] = {{Platform::MSGBOX_OK, Platform::ANSWER_OK},
                          {Platform::MSGBOX_OKCANCEL, Platform::ANSWER_CANCEL},
                          {Platform::MSGBOX_ABORTRETRYIGNORE, Platform::ANSWER_IGNORE},
                          {Platform::MSGBOX_YESNOCANCEL, Platform::ANSWER_NO},
                          {0x20 | Platform::MSGBOX_YESNO, Platform::ANSWER_YES},
                          {0x20 | Platform::MSGBOX_YESNO, Platform::ANSWER_NO},
                          {Platform::MSGBOX_RETRYCANCEL, Platform::ANSWER_RETRY}};
    for (const Case& c : cases)
    {
        // A fresh application for each case keeps the box list and the trace down to this one
        // call.
        DialogApp app;
        app.Platform().mBoxAnswers = {c.mAnswer};
        EXPECT_EQ(app.MsgBox("Really?", "Question", c.mButtons), c.mAnswer);
        ASSERT_EQ(app.Platform().mBoxes.size(), 1u);
        EXPECT_EQ(app.Platform().mBoxes[0].mButtons, c.mButtons);
        EXPECT_TRUE(app.Platform().mBoxes[0].mTitle.EqualsCString("Question"));
        // MsgBox is bracketed by BeginPopup and EndPopup, after the platform's start-up calls, in
        // the trace as filtered by EntriesWithoutLoop.
        EXPECT_EQ(app.Platform().GetTrace()->EntriesWithoutLoop(),
                  (std::vector<std::string>{"Platform", "GetAppFolder", "GetProductVersion", "BeginPopup",
                                            "MsgBox", "EndPopup"}));
    }
}

TEST(LarkAppBaseDialogs, InputDuringABoxIsDroppedAndNothingStaysHeld)
{
    DialogApp app;
    app.mWindowedAtCreation = false; // full screen: the box comes up over the game
    // Hold a key, a mouse button and shift, so the test can see all of them released once the box
    // closes.
    app.mWidgetManager->KeyDown('A');
    app.mWidgetManager->MouseDown(10, 10, 1);
    // This key-down sets mShiftDown, as the assertion checks; the queue is then emptied, so only
    // what the hook queues while the box is up is left to be dropped.
    app.QueueAppEvent(LarkAppBase::EVENT_KEY_DOWN, 16, 0, 0, nullptr);
    app.mEventQueue.clear();
    ASSERT_TRUE(app.mShiftDown);
    bool activeWhileUp = false;
    // While the box is up, the hook records the popup flag, queues key, char and mouse events, and
    // moves the platform clock on by 5000.
    app.Platform().mWhileBoxIsUp = [&app, &activeWhileUp]()
    {
        activeWhileUp = app.mPopupActive;
        app.QueueAppEvent(LarkAppBase::EVENT_KEY_DOWN, 'B', 0, 0, nullptr);
        app.QueueAppEvent(LarkAppBase::EVENT_CHAR, 'b', 0, 0, nullptr);
        app.QueueAppEvent(LarkAppBase::EVENT_LBUTTON_DOWN, 0, 5, 5, nullptr);
        app.Platform().Advance(5000);
    };
    // Time owed to the game loop before the box; it must be dropped, not caught up.
    app.mTimeAccum = 50;
    app.MsgBox("Paused", "Glimmerfall", Platform::MSGBOX_OK);
    EXPECT_TRUE(activeWhileUp);
    EXPECT_FALSE(app.mPopupActive);
    EXPECT_TRUE(app.mEventQueue.empty());
    EXPECT_EQ(app.mWidgetManager->mKeyDown[int('A')], 0);
    EXPECT_FALSE(app.mShiftDown);
    EXPECT_EQ(app.mWidgetManager->mDownButtons, 0);
    EXPECT_EQ(app.mTimeAccum, 0.0) << "the time the box was up is not caught up";
    // The timer restarts from the clock as it stands after the 5000 advance, so the time the box
    // was up is never counted.
    EXPECT_EQ(app.mLastTimerTick, app.Platform().mNow.load());
    std::vector<std::string> entries = app.Platform().GetTrace()->Entries();
    // The platform's ResetInputState was called at some point during the box.
    EXPECT_NE(std::find(entries.begin(), entries.end(), "ResetInputState"), entries.end());
}

TEST(LarkAppBaseDialogs, PopupErrorShowsAFatalBox)
{
    DialogApp app;
    // With no FATAL_ERROR string set, the title is FATAL ERROR, and the test expects 16 as the
    // button value.
    app.PopupError("Something broke", false);
    ASSERT_EQ(app.Platform().mBoxes.size(), 1u);
    EXPECT_TRUE(app.Platform().mBoxes[0].mTitle.EqualsCString("FATAL ERROR"));
    EXPECT_EQ(app.Platform().mBoxes[0].mButtons, 16);

    app.SetString("FATAL_ERROR", "Glimmerfall has to stop");
    app.mShuttingDown = true; // no box while shutting down
    app.PopupError("Later", false);
    EXPECT_EQ(app.Platform().mBoxes.size(), 1u);
}

TEST(LarkAppBaseDialogs, FatalErrorsExitWithStatusOne)
{
    // The threadsafe style re-runs the test binary for each death statement instead of forking the
    // running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expected text is the FATAL_ERROR string, a colon and the error, written to stderr
    // because mEchoBoxes is set.
    EXPECT_EXIT(
        {
            DialogApp app;
            app.Platform().mEchoBoxes = true;
            app.SetString("FATAL_ERROR", "Glimmerfall has to stop");
            app.PopupError("The level list is missing", true);
        },
        testing::ExitedWithCode(1), "Glimmerfall has to stop: The level list is missing");
    // With no FATAL_ERROR string set, the prefix is FATAL ERROR.
    EXPECT_EXIT(
        {
            DialogApp app;
            app.Platform().mEchoBoxes = true;
            app.ShowResourceError("Failed to load image IMAGE_BALL", true);
        },
        testing::ExitedWithCode(1), "FATAL ERROR: Failed to load image IMAGE_BALL");
}

TEST(LarkAppBaseDialogs, ResourceErrorOnAWorkerThreadWaitsForTheMainThread)
{
    DialogApp app;
    // Records this thread as the main one, so the worker below is seen as a different thread.
    app.mMainThreadId = app.Platform().GetCurrentThreadId();
    std::thread worker([&app]() { app.ShowResourceError("Failed to load sound SOUND_POP", true); });
    worker.join();
    // No box is shown from a worker; the error is left for the main loop to finish.
    EXPECT_TRUE(app.Platform().mBoxes.empty());
    EXPECT_TRUE(app.mShutdownFromThread) << "the main loop completes the shutdown";
    EXPECT_EQ(app.GetExitStatus(), 1) << "the run has failed, whatever else the error text goes through";
    // mThreadErrorText is read while holding mCritSect.
    Lark::MutexLock lock(app.mCritSect);
    EXPECT_TRUE(app.mThreadErrorText.EqualsCString("Failed to load sound SOUND_POP"));
}

TEST(LarkAppBaseDialogs, BoxesAskedOnAWorkerThreadLeaveTheMainLoopsStateAlone)
{
    DialogApp app;
    app.mMainThreadId = app.Platform().GetCurrentThreadId();
    app.mWindowedAtCreation = false; // full screen: a main-thread box would block input
    app.mWidgetManager->KeyDown('A');
    app.mTimeAccum = 50;
    bool popupActiveWhileUp = false;
    // Accumulates with |= so that any box asked while the popup flag is set is caught, not only
    // the last one.
    app.Platform().mWhileBoxIsUp = [&app, &popupActiveWhileUp]() { popupActiveWhileUp |= app.mPopupActive; };
    app.Platform().mBoxAnswers = {Platform::ANSWER_CANCEL};
    // Clearing the trace leaves only the worker's calls, so the BeginPopup and EndPopup counts
    // below see nothing from start-up.
    app.Platform().GetTrace()->Clear();
    int answer = 0;
    std::thread worker([&app, &answer]() {
        answer = app.MsgBox("Retry?", "levels.xml", Platform::MSGBOX_RETRYCANCEL);
        app.PopupError("Broken level", false);
    });
    worker.join();
    // The platform answered (a real one: Cancel, nothing shown); the input,
    // the held keys and the time owed of the main loop are as they were.
    EXPECT_EQ(answer, Platform::ANSWER_CANCEL);
    // Both the retry question and the error box reached the platform.
    EXPECT_EQ(app.Platform().mBoxes.size(), 2u);
    EXPECT_FALSE(popupActiveWhileUp);
    EXPECT_FALSE(app.mPopupActive);
    EXPECT_EQ(app.mWidgetManager->mKeyDown[int('A')], 1);
    EXPECT_EQ(app.mTimeAccum, 50.0);
    std::vector<std::string> entries = app.Platform().GetTrace()->Entries();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "BeginPopup"), 0);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "EndPopup"), 0);
}

TEST(LarkAppBaseDialogs, BrokenDataFilesAskThroughTheApplicationsBox)
{
    {
        DialogApp app;
        // With the application initialized and alive, AskParseErrorBox goes through its platform's
        // box, with the file name as title and kParseErrorBoxButtons.
        app.Init();
        app.Platform().mBoxAnswers = {kParseErrorBoxRetry};
        EXPECT_EQ(AskParseErrorBox("Unknown element (levels.xml:3)", "levels.xml"), kParseErrorBoxRetry);
        ASSERT_EQ(app.Platform().mBoxes.size(), 1u);
        EXPECT_TRUE(app.Platform().mBoxes[0].mTitle.EqualsCString("levels.xml"));
        EXPECT_EQ(app.Platform().mBoxes[0].mButtons, kParseErrorBoxButtons);
    }
    // Without an application nobody can answer: the parse gives up.
    EXPECT_EQ(AskParseErrorBox("Unknown element", "levels.xml"), kParseErrorBoxCancel);
}
