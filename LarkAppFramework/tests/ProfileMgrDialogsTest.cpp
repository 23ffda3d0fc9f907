/*
 * Drives ProfileMgr's dialog flows (new name, player list, rename, delete question and message)
 * through TestProfileMgr inside a Files sandbox app. Scene writes and loads a string table whose
 * entries read "text N", installs entries 174 to 186 as the manager's texts, adds players and sets
 * the current one. Clicks are simulated with Press, and typing by setting a test dialog's text.
 * Dialog ids as used here are 0 list, 1 new name, 2 rename, 3 delete question and 4 message; 1000
 * is the accept button and 1001 cancel. Each case checks which dialogs are shown bottom first, the
 * message text, the current player and what the listener heard.
 */
#include "profiles/ProfileMgr.h"

#include "profiles/ProfileMgrListener.h"
#include "tests/support/ProfileTestSupport.h"
#include "widgets/DialogButton.h"
#include "widgets/WidgetManager.h"

#include "parse/Localizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;
using namespace ProfileTest;

namespace
{
// Records what the manager tells its listeners.
class Listener : public ProfileMgrListener
{
public:
    std::vector<std::string> mCalls;
    void ProfileSelected(Profile* profile) override
    {
        // A null profile is recorded as "null", so a cancelled name shows up as its own call.
        mCalls.push_back("selected " + (profile != nullptr ? profile->mName.ToStdString() : std::string("null")));
    }
    void UserDialogClosed(bool accepted) override { mCalls.push_back(accepted ? "list ok" : "list cancel"); }
    void ProfilesChanged(Profile* profile, bool accepted) override
    {
        // ProfilesChanged is recorded as "renamed" when accepted and "kept" when not, each
        // followed by the profile's name at that point.
        mCalls.push_back(std::string(accepted ? "renamed " : "kept ") + profile->mName.ToStdString());
    }
};

// A manager with the players of the names given (ids 1, 2, ...), the
// current one named, and the string table's entries 174 to 186 as texts.
class Scene
{
public:
    // mFiles is declared before mManager, so its app exists when the manager is given the app's
    // address.
    explicit Scene(std::vector<const char*> players = {}, const char* current = nullptr)
        : mManager(new TestProfileMgr(&mFiles.mApp))
    {
        std::string xml;
        // Entry i reads "text i"; only entry 175 gains a %s1 placeholder, which the delete
        // question fills with the player's name, as in "text 175 Bob".
        for (int i = 0; i < 190; ++i)
            xml += "<String id=\"!\">text " + std::to_string(i) + (i == 175 ? " %s1" : "") + "</String>\n";
        mFiles.mRoot.Write("strings.xml", xml);
        Localizer table;
        EXPECT_TRUE(table.Parse(mFiles.mRoot.Path("strings.xml"), false));
        // Only entries 174 to 186 become manager texts; the rest of the table is filler.
        ProfileMgr::SetTexts(table, 174, 186);
        for (const char* name : players)
            mManager->AddProfile(name, true);
        if (current != nullptr)
            mManager->SetCurrentProfile(mManager->FindProfile(current, false));
    }
    ~Scene()
    {
        // Every dialog id from 0 to 4 is killed, and the global texts are reset so no later test
        // sees this table.
        for (int id = 0; id <= 4; ++id)
            mFiles.mApp.KillDialog(id);
        ProfileMgr::ResetTexts();
    }

    // Presses a dialog's button as a click would: the dialog reports it.
    void Press(int dialogId, int button)
    {
        Dialog* dialog = mFiles.mApp.GetDialog(dialogId);
        ASSERT_NE(dialog, nullptr) << "dialog " << dialogId;
        dialog->ButtonDepress(button);
    }
    void Type(int dialogId, const char* text)
    {
        TestNameDialog* dialog = mManager->Name(dialogId);
        ASSERT_NE(dialog, nullptr) << "dialog " << dialogId;
        // Typing is simulated by setting the test dialog's text directly, not by key events.
        dialog->mText = text;
    }
    // The shown dialogs' ids, bottom first.
    std::vector<int> Shown()
    {
        std::vector<int> ids;
        for (Dialog* dialog : mFiles.mApp.mDialogList)
            ids.push_back(dialog->mId);
        return ids;
    }
    std::string Message()
    {
        Dialog* message = mFiles.mApp.GetDialog(4);
        // The message dialog is rendered as "header / lines", or as an empty string when none is
        // shown.
        return message == nullptr ? "" : message->mHeader.ToStdString() + " / " + message->mLines.ToStdString();
    }
    std::string CurrentName()
    {
        return mManager->Current() == nullptr ? "none" : mManager->Current()->mName.ToStdString();
    }
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        if (TestUserDialog* users = mManager->Users())
            for (const LarkString& line : users->mLines)
                lines.push_back(line.ToStdString());
        return lines;
    }

    Files mFiles;
    RefPtr<TestProfileMgr> mManager;
};
}

TEST(ProfileMgrDialogs, NameDialogFlows)
{
    struct Case
    {
        const char* mName;
        std::vector<const char*> mPlayers;
        const char* mCurrent;
        const char* mTyped;
        int mButton;
        std::vector<int> mShownAfter;
        const char* mMessage; // "" none
        const char* mCurrentAfter;
        size_t mPlayersAfter;
    };
    // A name cleaned to empty gives message 178/179. A name equal to an existing one regardless of
    // case gives 180/181. Cancelling when there are no players also gives 178/179, because a first
    // player is required. Cancelling when players exist simply closes the dialog.
    const Case cases[] = {
        {"a new first player, spaces cleaned", {}, nullptr, "  Ann   Lee ", 1000, {}, "", "Ann Lee", 1},
        {"missing name", {"Bob"}, "Bob", "   ", 1000, {1, 4}, "text 178 / text 179", "Bob", 1},
        {"name in use in other case", {"Bob"}, "Bob", "bOB", 1000, {1, 4}, "text 180 / text 181", "Bob", 1},
        {"cancelling the first name", {}, nullptr, "Ann", 1001, {1, 4}, "text 178 / text 179", "none", 0},
        {"cancelling a later name", {"Bob"}, "Bob", "Ann", 1001, {}, "", "Bob", 1},
        {"a second player becomes current", {"Bob"}, "Bob", "Ann", 1000, {}, "", "Ann", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Scene scene(c.mPlayers, c.mCurrent);
        scene.mManager->ShowNameDialog(false, LarkString(), nullptr);
        ASSERT_EQ(scene.Shown(), std::vector<int>{1});
        // The name dialog opens at y 100.
        EXPECT_EQ(scene.mFiles.mApp.GetDialog(1)->mY, 100);
        scene.Type(1, c.mTyped);
        scene.Press(1, c.mButton);
        EXPECT_EQ(scene.Shown(), c.mShownAfter);
        EXPECT_EQ(scene.Message(), c.mMessage);
        EXPECT_EQ(scene.CurrentName(), c.mCurrentAfter);
        EXPECT_EQ(scene.mManager->mProfiles.size(), c.mPlayersAfter);
        // The message closes over the name dialog, which stays.
        if (!std::string(c.mMessage).empty())
        {
            // The message opens 40 below the name dialog; acknowledging it leaves only the name
            // dialog.
            EXPECT_EQ(scene.mFiles.mApp.GetDialog(4)->mY, scene.mFiles.mApp.GetDialog(1)->mY + 40);
            scene.Press(4, 1000);
            EXPECT_EQ(scene.Shown(), std::vector<int>{1});
        }
    }
}

TEST(ProfileMgrDialogs, ANameListenerIsToldAndTheCurrentPlayerStays)
{
    Scene scene({"Bob"}, "Bob");
    Listener listener;
    // The name field starts with the text passed in. With a listener, OK reports the profile and
    // cancel reports null, and in neither case does the current player change.
    scene.mManager->ShowNameDialog(false, "Cy", &listener);
    EXPECT_EQ(scene.mManager->Name(1)->mText.ToStdString(), "Cy");
    scene.Press(1, 1000);
    scene.mManager->ShowNameDialog(false, LarkString(), &listener);
    scene.Press(1, 1001);
    EXPECT_EQ(listener.mCalls, (std::vector<std::string>{"selected Cy", "selected null"}));
    EXPECT_EQ(scene.CurrentName(), "Bob");
}

TEST(ProfileMgrDialogs, PlayerListSelectsAndAccepts)
{
    Scene scene({"cy", "Ann", "Bob"}, "Bob");
    Listener listener;
    scene.mManager->ShowUserDialog(&listener);
    // The list is sorted without regard to case and opens with the current player selected.
    EXPECT_EQ(scene.Lines(), (std::vector<std::string>{"Ann", "Bob", "cy"}));
    EXPECT_EQ(scene.mManager->Users()->GetSelectedName().ToStdString(), "Bob");
    Dialog* list = scene.mFiles.mApp.GetDialog(0);
    // Centred across a width of 1024 for a 350-wide dialog: (1024 - 350) / 2 = 337.
    EXPECT_EQ(list->mX, (1024 - 350) / 2);
    EXPECT_EQ(list->mY, 100);
    scene.mManager->Users()->SelectLine(2);
    scene.Press(0, 1000);
    EXPECT_EQ(scene.CurrentName(), "cy");
    EXPECT_TRUE(scene.Shown().empty());
    EXPECT_EQ(listener.mCalls, std::vector<std::string>{"list ok"});

    // Accepted with nothing selected: no current player.
    scene.mManager->ShowUserDialog(nullptr);
    // Accepting with no line selected leaves no current player.
    scene.mManager->Users()->mSelected = -1;
    scene.Press(0, 1000);
    EXPECT_EQ(scene.CurrentName(), "none");
}

TEST(ProfileMgrDialogs, RenameFlows)
{
    struct Case
    {
        const char* mName;
        const char* mTarget;
        const char* mTyped;
        int mButton;
        const char* mMessage;
        std::vector<std::string> mLines;
        const char* mCall;
    };
    // A player's own name in another case is allowed. Another player's name, in any case, gives
    // 180/181 with no listener call. An empty name gives 178/179. Cancel reports "kept" with the
    // old name. An empty mCall means no call at all.
    const Case cases[] = {
        {"own name in other case", "Bob", "BOB", 1000, "", {"Ann", "BOB"}, "renamed BOB"},
        {"a new name re-sorts", "Bob", "Aaron", 1000, "", {"Aaron", "Ann"}, "renamed Aaron"},
        {"another player's name", "Bob", "ann", 1000, "text 180 / text 181", {"Ann", "Bob"}, ""},
        {"empty", "Bob", " ", 1000, "text 178 / text 179", {"Ann", "Bob"}, ""},
        {"cancelled", "Bob", "Zed", 1001, "", {"Ann", "Bob"}, "kept Bob"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Scene scene({"Ann", "Bob"}, "Ann");
        Listener listener;
        scene.mManager->ShowUserDialog(nullptr);
        scene.mManager->Users()->SelectLineText(c.mTarget);
        scene.mManager->ShowRenameDialog(c.mTarget, &listener);
        // The rename dialog has id 2 and opens holding the current name.
        ASSERT_NE(scene.mManager->Name(2), nullptr);
        EXPECT_EQ(scene.mManager->Name(2)->mText.ToStdString(), c.mTarget);
        scene.Type(2, c.mTyped);
        scene.Press(2, c.mButton);
        EXPECT_EQ(scene.Message(), c.mMessage);
        EXPECT_EQ(scene.Lines(), c.mLines);
        EXPECT_EQ(listener.mCalls.empty() ? "" : listener.mCalls.back(), c.mCall);
    }
}

TEST(ProfileMgrDialogs, RenamingTheCurrentPlayerKeepsItsUnsavedProgress)
{
    Scene scene({"Ann"}, "Ann");
    // The same object is checked after the rename: its name changes while its unsaved score stays.
    TestProfile* ann = scene.mManager->Current();
    ann->mScore = 5000;
    ann->mDirty = true;
    scene.mManager->ShowRenameDialog("Ann", nullptr);
    scene.Type(2, "ANN");
    scene.Press(2, 1000);
    EXPECT_EQ(ann->mName.ToStdString(), "ANN");
    EXPECT_EQ(ann->mScore, 5000);
}

TEST(ProfileMgrDialogs, DeleteFlows)
{
    struct Case
    {
        const char* mName;
        std::vector<const char*> mPlayers;
        const char* mCurrent;
        const char* mDeleted;
        int mButton;
        std::vector<std::string> mLines;
        const char* mCurrentAfter;
        std::vector<int> mShownAfter;
    };
    // Deleting the current player moves current to the next line, or to the line before if it was
    // the last. Deleting another player leaves current alone. Deleting the only player leaves none
    // current and opens the name dialog over the list. Cancel changes nothing.
    const Case cases[] = {
        {"the current player: the next line's player", {"Ann", "Bob", "Cy"}, "Bob", "Bob", 1000, {"Ann", "Cy"}, "Cy",
         {0}},
        {"the last line: the one before", {"Ann", "Bob", "Cy"}, "Cy", "Cy", 1000, {"Ann", "Bob"}, "Bob", {0}},
        {"another player: current stays", {"Ann", "Bob", "Cy"}, "Ann", "Cy", 1000, {"Ann", "Bob"}, "Ann", {0}},
        {"the only player: a new one is asked for", {"Ann"}, "Ann", "Ann", 1000, {}, "none", {0, 1}},
        {"cancelled", {"Ann", "Bob"}, "Bob", "Bob", 1001, {"Ann", "Bob"}, "Bob", {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Scene scene(c.mPlayers, c.mCurrent);
        Profile* doomed = scene.mManager->FindProfile(c.mDeleted, false);
        // Saved first so the test can check that accepting removes the file.
        ASSERT_TRUE(doomed->Save());
        // The first six characters ("users/") are dropped, leaving the path that Files.Exists is
        // asked about.
        const std::string file = doomed->GetFilePath().substr(std::string("users/").size());
        scene.mManager->ShowUserDialog(nullptr);
        scene.mManager->Users()->SelectLineText(c.mDeleted);
        scene.mManager->ShowDeleteDialog(c.mDeleted);
        Dialog* question = scene.mFiles.mApp.GetDialog(3);
        ASSERT_NE(question, nullptr);
        // Header is text 174, body is text 175 with the name filled in, yes label is text 176, and
        // the question opens 40 below the list.
        EXPECT_EQ(question->mHeader.ToStdString(), "text 174");
        EXPECT_EQ(question->mLines.ToStdString(), std::string("text 175 ") + c.mDeleted);
        EXPECT_EQ(question->mYesButton->mLabel.ToStdString(), "text 176");
        EXPECT_EQ(question->mY, scene.mFiles.mApp.GetDialog(0)->mY + 40);
        scene.Press(3, c.mButton);
        EXPECT_EQ(scene.Lines(), c.mLines);
        EXPECT_EQ(scene.CurrentName(), c.mCurrentAfter);
        EXPECT_EQ(scene.Shown(), c.mShownAfter);
        // The file is gone and the list marked dirty only when the deletion is accepted.
        EXPECT_EQ(scene.mFiles.Exists(file), c.mButton != 1000);
        EXPECT_EQ(scene.mManager->mListDirty, c.mButton == 1000);
    }
}

TEST(ProfileMgrDialogs, TheSavedFocusIsRestoredOnlyWhileItLives)
{
    Scene scene({"Ann"}, "Ann");
    WidgetManager* widgets = scene.mFiles.mApp.mWidgetManager;
    Widget* field = new Widget();
    widgets->AddWidget(field);
    widgets->SetFocus(field);
    // Opening the name dialog saves the focused widget; cancelling restores focus to it.
    scene.mManager->ShowNameDialog(false, LarkString(), nullptr);
    scene.Press(1, 1001);
    EXPECT_EQ(widgets->mFocusWidget, field);

    // The widget goes while the dialog is up: nothing touches it later.
    widgets->SetFocus(field);
    scene.mManager->ShowNameDialog(false, LarkString(), nullptr);
    // The saved widget is removed and deleted while the dialog is up; on close, focus must not go
    // back to it.
    widgets->RemoveWidget(field);
    delete field;
    scene.Press(1, 1001);
    // Only the pointer value is compared; the deleted widget is never dereferenced here.
    EXPECT_NE(widgets->mFocusWidget, field);
}
