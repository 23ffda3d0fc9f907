/*
 * Tests the framework's name dialog and player-list dialog on a SkinTestApp. DialogProfileMgr
 * keeps its profiles in memory, builds the real ProfileNameDialog and ProfileUserDialog from its
 * factory slots, and records CreateDebugProfiles calls instead of running them. ListScene adds the
 * given names, opens the player list and kills it on destruction. The cases cover cleaning a typed
 * name, the length limit, texts and layout, sorting, renaming and removing lines, button
 * placement, routing buttons back to the manager, and the developer keys.
 */
#include "profiles/ProfileNameDialog.h"
#include "profiles/ProfileUserDialog.h"

#include "profiles/Profile.h"
#include "profiles/ProfileMgr.h"
#include "tests/support/SkinTestApp.h"
#include "widgets/DialogButton.h"
#include "widgets/EditWidget.h"
#include "widgets/ListWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

namespace
{
// A manager with plain profiles in memory whose dialog slots make the
// framework's dialogs; the developer actions are recorded, not run.
class DialogProfileMgr : public ProfileMgr
{
public:
    // mSaveOnAdd is cleared so AddProfile keeps the profiles in memory only.
    explicit DialogProfileMgr(LarkAppBase* app) : ProfileMgr(app) { mSaveOnAdd = false; }
    ProfileNameDialogInterface* CreateNameDialog(bool rename) override { return new ProfileNameDialog(rename, this); }
    ProfileUserDialogInterface* CreateUserDialog() override { return new ProfileUserDialog(this); }
    void CreateDebugProfiles(bool create) override { mDebugCalls.push_back(create ? "create" : "remove"); }

    // Gives null when GetDialog gives nothing or a dialog of another type.
    ProfileUserDialog* Users() { return dynamic_cast<ProfileUserDialog*>(mApp->GetDialog(DIALOG_USERS)); }
    std::vector<std::string> mDebugCalls;
};

std::vector<std::string> Lines(ProfileUserDialog* dialog)
{
    std::vector<std::string> lines;
    // The list's lines in the order shown, converted for comparison with std::string.
    for (const LarkString& line : dialog->mList->mLines)
        lines.push_back(line.ToStdString());
    return lines;
}

struct ListScene
{
    // mApp is declared before mManager, so the app exists when the manager is given its address
    // and outlives it on destruction.
    explicit ListScene(std::vector<const char*> names) : mManager(new DialogProfileMgr(&mApp))
    {
        for (const char* name : names)
            mManager->AddProfile(name, true);
        mManager->ShowUserDialog(nullptr);
    }
    // The list dialog is killed while the manager and app still exist.
    ~ListScene() { mApp.KillDialog(ProfileMgr::DIALOG_USERS); }
    ProfileUserDialog* Users() { return mManager->Users(); }

    SkinTestApp mApp;
    RefPtr<DialogProfileMgr> mManager;
};
}

TEST(ProfileNameDialog, CleansTheTypedName)
{
    struct Case
    {
        const char* mTyped;
        const char* mName;
    };
    // Leading and trailing white space is trimmed, tabs included, and runs of spaces inside
    // collapse to one space; tabs inside are kept as typed.
    const Case cases[] = {
        {"  a   b ", "a b"},
        {"   ", ""},
        {"", ""},
        {"Ann", "Ann"},
        {"Ann  Lee", "Ann Lee"},
        {" x", "x"},
        {"a\t\tb", "a\t\tb"}, // other white space inside stays
        {"\ta b\t", "a b"},
    };
    SkinTestApp app;
    // Name cleaning needs no manager, so none is given.
    ProfileNameDialog dialog(false, nullptr);
    for (const Case& c : cases)
    {
        dialog.SetEditText(c.mTyped, false);
        EXPECT_EQ(dialog.GetName().ToStdString(), c.mName) << "typed '" << c.mTyped << "'";
    }
}

TEST(ProfileNameDialog, TheFieldTakesAtMostTheMaximumNameLength)
{
    SkinTestApp app;
    // The limit is read when the dialog is built: this dialog keeps 30 after the limit is lowered
    // to 12, so 31 typed keys leave 30 characters, while the dialog built afterwards gets 12.
    ProfileNameDialog::SetMaxNameLength(30);
    ProfileNameDialog dialog(true, nullptr);
    ProfileNameDialog::SetMaxNameLength(12);
    for (int i = 0; i < 31; ++i)
        dialog.mEdit->KeyChar(uint16_t('a' + i % 26));
    EXPECT_EQ(dialog.GetEditText().Length(), 30);
    ProfileNameDialog shorter(false, nullptr);
    EXPECT_EQ(shorter.mEdit->mMaxChars, 12);
}

TEST(ProfileNameDialog, TextsLayoutAndReturn)
{
    SkinTestApp app;
    // Text 8 is the body, text 9 the rename header and text 10 the new-player header. The dialogs
    // read them when built, and ResetTexts then restores the defaults for other tests.
    ProfileMgr::SetText(8, "Please enter your name.");
    ProfileMgr::SetText(9, "Rename Player");
    ProfileMgr::SetText(10, "New Player");
    ProfileNameDialog rename(true, nullptr);
    ProfileNameDialog fresh(false, nullptr);
    EXPECT_EQ(rename.mHeader.ToStdString(), "Rename Player");
    EXPECT_EQ(fresh.mHeader.ToStdString(), "New Player");
    EXPECT_EQ(fresh.mLines.ToStdString(), "Please enter your name.");
    ProfileMgr::ResetTexts();

    // After Resize the footer buttons line up with the edit field's outer edges and sit 16 below
    // it; edit coordinates are relative to the dialog, so the dialog's mX and mY are added, while
    // the button coordinates are compared as they stand.
    fresh.Resize(100, 50, 400, 170);
    DialogButton* left = fresh.GetLeftButton();
    DialogButton* right = fresh.GetRightButton();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(fresh.mEdit->mX + fresh.mX, left->mX);
    EXPECT_EQ(fresh.mEdit->mX + fresh.mEdit->mWidth + fresh.mX, right->mX + right->mWidth);
    EXPECT_EQ(fresh.mEdit->mY + fresh.mEdit->mHeight + 16 + fresh.mY, left->mY);

    struct Recorder : DialogListener
    {
        std::vector<int> mButtons;
        void DialogButtonDepress(int, int button) override { mButtons.push_back(button); }
    } recorder;
    fresh.mDialogListener = &recorder;
    // Entering text in the edit field reports button 1000 to the listener, the same id as OK.
    fresh.EditWidgetText(0, "x");
    EXPECT_EQ(recorder.mButtons, std::vector<int>{1000});
}

TEST(ProfileUserDialog, ListOperations)
{
    ListScene scene({"bob", "Carl", "anna", "Dora"});
    ProfileUserDialog* users = scene.Users();
    ASSERT_NE(users, nullptr);
    // Lines are sorted without regard to case: anna, bob, Carl, Dora.
    EXPECT_EQ(Lines(users), (std::vector<std::string>{"anna", "bob", "Carl", "Dora"}));

    // A rename re-sorts and selects its line.
    ASSERT_TRUE(users->SelectLineText("bob"));
    users->ReplaceSelectedLine("Zed");
    EXPECT_EQ(Lines(users), (std::vector<std::string>{"anna", "Carl", "Dora", "Zed"}));
    EXPECT_EQ(users->GetSelectedName().ToStdString(), "Zed");

    // Removing the last line selects the one before it.
    EXPECT_EQ(users->RemoveSelectedLine().ToStdString(), "Dora");
    ASSERT_TRUE(users->SelectLineText("anna"));
    EXPECT_EQ(users->RemoveSelectedLine().ToStdString(), "Carl");

    // Without a selection nothing is replaced or removed.
    users->mList->SetSelect(-1);
    users->ReplaceSelectedLine("X");
    // With no selection RemoveSelectedLine returns an empty name and the list keeps Carl and Dora.
    EXPECT_EQ(users->RemoveSelectedLine().ToStdString(), "");
    EXPECT_EQ(Lines(users), (std::vector<std::string>{"Carl", "Dora"}));
    EXPECT_EQ(users->GetSelectedName().ToStdString(), "");

    // The new line is inserted in sorted order (bert before Carl) and selected.
    users->AddAndSelectLine("bert");
    EXPECT_EQ(Lines(users), (std::vector<std::string>{"bert", "Carl", "Dora"}));
    EXPECT_EQ(users->GetSelectedName().ToStdString(), "bert");
}

TEST(ProfileUserDialog, RemovingTheOnlyLineLeavesNothing)
{
    ListScene scene({"solo"});
    ProfileUserDialog* users = scene.Users();
    ASSERT_TRUE(users->SelectLine(0));
    // Removing the only line leaves nothing to select, so the returned name is empty.
    EXPECT_EQ(users->RemoveSelectedLine().ToStdString(), "");
    EXPECT_EQ(users->mList->GetLineCount(), 0);
    EXPECT_EQ(users->GetSelectedName().ToStdString(), "");
}

TEST(ProfileUserDialog, ButtonsSitAboveTheFooterButtons)
{
    ListScene scene({"a"});
    ProfileUserDialog* users = scene.Users();
    DialogButton* left = users->GetLeftButton();
    DialogButton* right = users->GetRightButton();
    // One button height plus a 10-pixel gap separates each row: Rename and Delete sit one row
    // above the footer, and New sits one row above them and spans both footer buttons.
    const int h = left->mHeight;
    EXPECT_EQ(users->mRenameButton->mX + users->mX, left->mX);
    EXPECT_EQ(users->mRenameButton->mY + users->mY, left->mY - h - 10);
    EXPECT_EQ(users->mDeleteButton->mX + users->mX, right->mX);
    EXPECT_EQ(users->mDeleteButton->mY, users->mRenameButton->mY);
    EXPECT_EQ(users->mNewButton->mY, users->mRenameButton->mY - h - 10);
    EXPECT_EQ(users->mNewButton->mWidth, right->mX + right->mWidth - left->mX);
    // The preferred height ignores the width passed and equals the dialog's current height.
    EXPECT_EQ(users->GetPreferredHeight(999), users->mHeight);
}

TEST(ProfileUserDialog, ButtonsGoBackToTheManager)
{
    ListScene scene({"ann", "bob"});
    ProfileUserDialog* users = scene.Users();
    ASSERT_TRUE(users->SelectLineText("bob"));
    // Rename opens the manager's rename dialog; pressing OK there with "Abe" goes back through the
    // manager, which re-sorts the list so that Abe comes before ann and selects it.
    users->ButtonDepress(ProfileUserDialog::BUTTON_RENAME);
    ASSERT_NE(scene.mApp.GetDialog(ProfileMgr::DIALOG_RENAME), nullptr);
    auto* named = dynamic_cast<ProfileNameDialog*>(scene.mApp.GetDialog(ProfileMgr::DIALOG_RENAME));
    ASSERT_NE(named, nullptr);
    named->SetEditText("Abe", false);
    named->PressOk();
    EXPECT_EQ(Lines(scene.Users()), (std::vector<std::string>{"Abe", "ann"}));
    EXPECT_EQ(scene.Users()->GetSelectedName().ToStdString(), "Abe");

    scene.Users()->ButtonDepress(ProfileUserDialog::BUTTON_NEW);
    EXPECT_NE(scene.mApp.GetDialog(ProfileMgr::DIALOG_NEW_NAME), nullptr);
    // Killed here so that the later checks see only the list and the delete question.
    scene.mApp.KillDialog(ProfileMgr::DIALOG_NEW_NAME);

    // With no selection, Delete opens no confirmation question.
    scene.Users()->mList->SetSelect(-1);
    scene.Users()->ButtonDepress(ProfileUserDialog::BUTTON_DELETE);
    EXPECT_EQ(scene.mApp.GetDialog(ProfileMgr::DIALOG_DELETE), nullptr);
}

TEST(ProfileUserDialog, DeveloperKeysActOnlyWithDebugKeysOn)
{
    struct Case
    {
        bool mDebug;
        bool mCtrl;
        bool mShift;
        std::vector<std::string> mCalls;
    };
    // Only the third and fourth cases act: debug keys on with Ctrl asks for creation, and adding
    // Shift asks for removal.
    const Case cases[] = {
        {false, true, false, {}},
        {true, false, false, {}},
        {true, true, false, {"create"}},
        {true, true, true, {"remove"}},
    };
    for (const Case& c : cases)
    {
        // A fresh scene per case, so recorded calls and key flags do not carry over.
        ListScene scene({"ann"});
        scene.mApp.mDebugKeys = c.mDebug;
        scene.mApp.mCtrlDown = c.mCtrl;
        scene.mApp.mShiftDown = c.mShift;
        // Key 80 is pressed with the case's modifier flags set on the app.
        scene.Users()->KeyDown(80);
        EXPECT_EQ(scene.mManager->mDebugCalls, c.mCalls) << c.mDebug << c.mCtrl << c.mShift;
        // Acting reopens the list.
        EXPECT_NE(scene.Users(), nullptr);
    }
}
