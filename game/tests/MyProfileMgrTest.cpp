#include "progress/MyProfileMgr.h"

#include "progress/BulwarkProfile.h"
#include "progress/ChallengeScores.h"

#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "dialogs/MyProfileUserDialog.h"
#include "profiles/HighScoreList.h"
#include "profiles/PlayerFiles.h"
#include "profiles/ProfileNameDialog.h"
#include "tests/support/DataFolderScope.h"
#include "tests/support/FixedFont.h"
#include "tests/support/SkinTestApp.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TraceApp.h"

#include "parse/Localizer.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/EditWidget.h"
#include "widgets/ListWidget.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
// 20 pixels a character, 'i' 4.
struct WideFont : FixedFont
{
    int CharWidth(uint32_t c) override { return c == 'i' ? 4 : 20; }
    Font* Duplicate() override { return new WideFont(*this); }
};

// The default skin, a string table whose entry n reads "text n", the
// shared texts filled from it as the game does, and a large font whose
// characters are 10 pixels wide.
struct GameDialogScene
{
    GameDialogScene() : mManager(new MyProfileMgr(&mApp))
    {
        std::string xml;
        for (int i = 0; i < 200; ++i)
            xml += "<String id=\"!\">text " + std::to_string(i) + "</String>\n";
        LoadStringTable(mFolder.Write("strings.xml", xml));
        ProfileMgr::SetTexts(GetStringTable(), 174, 186);
        mSavedLarge = FONT_ACME_LARGE;
        FONT_ACME_LARGE = &mLarge;
        ProfileNameDialog::SetMaxNameLength(MyProfileMgr::kMaxNameLength);
    }
    ~GameDialogScene()
    {
        for (int id = 0; id <= 4; ++id)
            mApp.KillDialog(id);
        ProfileNameDialog::SetMaxNameLength(12);
        FONT_ACME_LARGE = mSavedLarge;
        ProfileMgr::ResetTexts();
        GetStringTable().Clear();
    }

    TestFolder mFolder;
    SkinTestApp mApp;
    WideFont mLarge;
    Font* mSavedLarge = nullptr;
    RefPtr<MyProfileMgr> mManager;
};

ProfileNameDialog* NameDialog(GameDialogScene& scene, int id)
{
    return dynamic_cast<ProfileNameDialog*>(scene.mApp.GetDialog(id));
}
}

TEST(MyProfileMgr, NameDialogsShowTheDuelRenameTextOnlyWithTheFlag)
{
    for (bool duel : {false, true})
    {
        GameDialogScene scene;
        scene.mManager->AddProfile("Ann", true);
        MyProfileMgr::SetDuelRename(duel);
        scene.mManager->ShowNameDialog(false, LarkString(), nullptr);
        scene.mManager->ShowRenameDialog("Ann", nullptr);
        MyProfileMgr::SetDuelRename(false);
        const std::string expected = duel ? "text 39" : "text 182"; // shared text 8 is entry 174 + 8
        for (int id : {1, 2})
        {
            ProfileNameDialog* dialog = NameDialog(scene, id);
            ASSERT_NE(dialog, nullptr) << id;
            EXPECT_EQ(dialog->mLines.ToStdString(), expected) << "dialog " << id << " duel " << duel;
            EXPECT_EQ(dialog->mWidth, 500);
        }
    }
}

TEST(MyProfileMgr, TheNameMustFitTheLargeFont)
{
    GameDialogScene scene;
    scene.mManager->ShowNameDialog(false, LarkString(), nullptr);
    ProfileNameDialog* dialog = NameDialog(scene, 1);
    ASSERT_NE(dialog, nullptr);
    // Narrow characters: the field takes 30.
    for (int i = 0; i < 40; ++i)
        dialog->mEdit->KeyChar('i');
    EXPECT_EQ(dialog->GetEditText().Length(), 30);
    // 20 pixels a character: 16 fit in 320.
    dialog->SetEditText("", false);
    for (int i = 0; i < 40; ++i)
        dialog->mEdit->KeyChar('W');
    EXPECT_EQ(dialog->GetEditText().Length(), 16);
}

TEST(MyProfileMgr, ThePlayerListIsTheGamesDialog)
{
    GameDialogScene scene;
    for (const char* name : {"bob", "Ann", "carl"})
        scene.mManager->AddProfile(name, true);
    scene.mManager->ShowUserDialog(nullptr);
    auto* users = dynamic_cast<MyProfileUserDialog*>(scene.mApp.GetDialog(0));
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->mWidth, 500);
    EXPECT_EQ(users->mHeight, 500);
    EXPECT_EQ(users->mSpaceBelowList, 190);
    EXPECT_EQ(users->mList->mJustify, 1);
    ASSERT_EQ(users->mList->GetLineCount(), 3);
    EXPECT_EQ(users->mList->GetStringAt(0).ToStdString(), "Ann");
    DialogButton* a = users->GetLeftButton();
    DialogButton* b = users->GetRightButton();
    EXPECT_EQ(users->mRenameButton->mY + users->mY, a->mY - a->mHeight);
    EXPECT_EQ(users->mDeleteButton->mX + users->mX, b->mX);
    EXPECT_EQ(users->mNewButton->mY + users->mY, a->mY - 2 * a->mHeight);
    EXPECT_EQ(users->mNewButton->mWidth, b->mX + b->mWidth - a->mX);
}

// The player list's and the player messages' buttons carry the game's own
// OK and Cancel (texts 0 and 1, which the game makes the shared captions),
// as every other dialog of the game does.
TEST(MyProfileMgr, PlayerDialogsWordTheirButtonsAsTheGameDoes)
{
    GameDialogScene scene;
    struct GameCaptions
    {
        GameCaptions() { Dialog::SetButtonCaptions(GetLocString(2), GetLocString(3), GetLocString(0), GetLocString(1)); }
        ~GameCaptions() { Dialog::SetButtonCaptions("Yes", "No", "Ok", "Cancel"); }
    } captions;
    scene.mManager->AddProfile("Ann", true);
    scene.mManager->ShowUserDialog(nullptr);
    auto* users = dynamic_cast<MyProfileUserDialog*>(scene.mApp.GetDialog(0));
    ASSERT_NE(users, nullptr);
    ASSERT_NE(users->mYesButton, nullptr);
    ASSERT_NE(users->mNoButton, nullptr);
    EXPECT_EQ(users->mYesButton->mLabel.ToStdString(), "text 0");
    EXPECT_EQ(users->mNoButton->mLabel.ToStdString(), "text 1");
    scene.mManager->ShowEnterNameMessage();
    Dialog* message = scene.mApp.GetDialog(ProfileMgr::DIALOG_MESSAGE);
    ASSERT_NE(message, nullptr);
    ASSERT_NE(message->mYesButton, nullptr);
    EXPECT_EQ(message->mYesButton->mLabel.ToStdString(), "text 0");
}

// A damaged list made again from the players' files: a player the shared
// challenge list names keeps that name (also where the damaged list's
// players read, one under a changed id, and only its end does not), and
// the list's names stay as they were when a run brings them up to date.
TEST(MyProfileMgr, PlayersFoundFromTheirFilesTakeTheirNamesFromTheChallengeList)
{
    // Format 2, last id 3, two players: 7 "Bob" (his id damaged), 2 "Ann";
    // then a manager version no program writes.
    const char list[] = "\x02\0\0\0\x03\0\0\0\x02\0\0\0"
                        "\x07\0\0\0\x03\0Bob\x02\0\0\0\x03\0Ann\x6e\x01\0\0";
    const std::string changedId(list, sizeof list - 1);
    for (const std::string& damaged : {std::string("\x0b\x9e\xc4\x51 not a list of players"), changedId})
    {
        TestFolder root;
        DataFolderScope scope(root.Path("data"));
        TraceApp app;
        SetProfileFolder("users/");
        RefPtr<MyProfileMgr> before = new MyProfileMgr(&app);
        for (const char* name : {"Bob", "Ann", "Cy"})
            before->AddProfile(name, true)->Save();
        RefPtr<HighScoreList> scores = ChallengeScores::Load();
        ChallengeScores::Record(*scores, before->FindProfileById(1, false), 900000, 9, false);
        ChallengeScores::Record(*scores, before->FindProfileById(2, false), 800000, 8, false);
        root.Write("data/users/users.dat", damaged);

        RefPtr<MyProfileMgr> after = new MyProfileMgr(&app);
        after->LoadProfiles(LarkString());
        std::vector<std::string> names;
        for (size_t i = 0; i < after->GetProfileCount(); ++i)
            names.push_back(after->GetProfile(i)->mName.ToStdString());
        EXPECT_EQ(names, (std::vector<std::string>{"Bob", "Ann", "user003"}));
        std::ifstream aside(root.Path("data/users/users.dat.bad"), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), std::istreambuf_iterator<char>()), damaged);

        scores = ChallengeScores::Load();
        ChallengeScores::StartRun(*scores, after.Get(), after->GetCurrentProfile());
        EXPECT_FALSE(scores->mDirty);
        SetProfileFolder("");
    }
}
