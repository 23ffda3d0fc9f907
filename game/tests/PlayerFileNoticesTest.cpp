// The messages that tell the player what went wrong with the settings or a
// player file: the game's string table, the default dialog skin.
#include "progress/PlayerFileNotices.h"

#include "MyApp.h"
#include "common/LocStrings.h"
#include "parse/Localizer.h"
#include "platform/KeyCodes.h"
#include "profiles/HighScoreList.h"
#include "profiles/PlayerFiles.h"
#include "profiles/Profile.h"
#include "progress/MyProfileMgr.h"
#include "registry/Registry.h"
#include "tests/support/DataFolderScope.h"
#include "tests/support/SkinTestApp.h"
#include "tests/support/TestFolder.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

struct GameStrings
{
    GameStrings() { LoadStringTable(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/strings.xml"); }
    ~GameStrings() { GetStringTable().Clear(); }
};

UserFileReport Report(UserFileReport::Problem problem, const std::string& path, const std::string& aside = "")
{
    UserFileReport report;
    report.mProblem = problem;
    report.mPath = path;
    report.mAside = aside;
    report.mText = "trace line";
    return report;
}

// The game with its settings and player folder in a fresh folder, and Ann,
// not yet saved, as the current player.
class PlayerFileNoticesGame : public testing::Test
{
protected:
    void SetUp() override
    {
        RegistryRelease();
        RegistryLoad(root.Path("registry.bin"));
        app = std::make_unique<MyApp>([](LarkAppBase* base) { return new TestPlatform(base); });
        SetProfileFolder("users/");
        app->mProfileMgr->mSaveOnAdd = false;
        ann = app->mProfileMgr->AddProfile(LarkString("Ann"), false);
        ASSERT_NE(ann, nullptr);
        app->mProfileMgr->SetCurrentProfile(ann);
    }

    void TearDown() override
    {
        app.reset();
        SetProfileFolder("");
        RegistryRelease();
    }

    const std::vector<TestPlatform::ShownBox>& Boxes() const
    {
        return static_cast<TestPlatform*>(app->mPlatform)->mBoxes;
    }

    GameStrings strings;
    TestFolder root;
    DataFolderScope scope{root.Path("data")};
    std::unique_ptr<MyApp> app;
    Profile* ann = nullptr;
};

}

TEST(PlayerFileNotices, EachProblemHasItsOwnMessageNamingTheFile)
{
    GameStrings strings;
    const std::string path = "/home/Zo\xc3\xab/Glimmerfall/users/users.dat";
    const std::string aside = path + ".bad";
    const UserFileReport::Problem problems[] = {UserFileReport::kUnreadable, UserFileReport::kDamaged,
                                                UserFileReport::kDamagedLeft, UserFileReport::kNewer,
                                                UserFileReport::kNotWritten, UserFileReport::kListRebuilt,
                                                UserFileReport::kRepaired, UserFileReport::kListMissing,
                                                UserFileReport::kPlayersAdded, UserFileReport::kNotWrittenNoCopy};
    std::vector<std::string> seen;
    for (UserFileReport::Problem problem : problems)
    {
        SCOPED_TRACE(int(problem));
        const std::string message = PlayerFileNotices::GetMessage(Report(problem, path, aside)).ToUTF8();
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_EQ(message.find("%s"), std::string::npos) << message;
        const bool keptAside = problem == UserFileReport::kDamaged || problem == UserFileReport::kListRebuilt ||
                               problem == UserFileReport::kRepaired;
        EXPECT_EQ(message.find(aside) != std::string::npos, keptAside) << message;
        for (const std::string& other : seen)
            EXPECT_NE(message, other);
        seen.push_back(message);
    }
}

// Where a file is left as it is, the message says plainly what that means
// for play: the player of that file is not kept, or the players of a list
// were found from their own files.
TEST(PlayerFileNotices, AFileLeftAsItIsSaysWhatIsKept)
{
    GameStrings strings;
    const std::string path = "/u/users/user5.dat";
    for (UserFileReport::Problem problem :
         {UserFileReport::kUnreadable, UserFileReport::kNewer, UserFileReport::kDamagedLeft})
    {
        SCOPED_TRACE(int(problem));
        UserFileReport report = Report(problem, path);
        const LarkString alone = PlayerFileNotices::GetMessage(report);
        report.mThen = UserFileReport::kPlayerNotKept;
        LarkString expected = alone;
        expected.Append(LarkString(" "));
        expected.Append(GetLocString(PlayerFileNotices::kPlayerNotKeptText));
        EXPECT_EQ(PlayerFileNotices::GetMessage(report).ToUTF8(), expected.ToUTF8());
        report.mThen = UserFileReport::kPlayersFromFiles;
        expected = alone;
        expected.Append(LarkString(" "));
        expected.Append(GetLocString(PlayerFileNotices::kPlayersFromFilesText));
        EXPECT_EQ(PlayerFileNotices::GetMessage(report).ToUTF8(), expected.ToUTF8());
    }
    EXPECT_NE(GetLocString(PlayerFileNotices::kPlayerNotKeptText).ToUTF8().find("nothing"), std::string::npos);
}

TEST(PlayerFileNotices, MessagesWaitForTheMenuThenComeOneAtATimeEachOnce)
{
    GameStrings strings;
    SkinTestApp app;
    PlayerFileNotices notices(&app);
    const std::vector<UserFileReport> told = {
        Report(UserFileReport::kUnreadable, "/u/users/users.dat"),
        Report(UserFileReport::kDamaged, "/u/registry.bin", "/u/registry.bin.bad"),
        Report(UserFileReport::kNotWritten, "/u/users/users.dat"),
    };
    notices.Add(told[0]);
    notices.Add(told[1]);
    // The same problem with the same file is told once; another problem
    // with it is told too.
    notices.Add(told[0]);
    notices.Add(told[2]);
    EXPECT_EQ(notices.GetWaitingCount(), 3u);

    notices.Update();
    EXPECT_FALSE(notices.IsShowing()) << "before the menu is up";

    // The menu has the keyboard before each message, and again after it.
    Widget menu;
    menu.Resize(0, 0, 1024, 768);
    app.mWidgetManager->AddWidget(&menu);
    app.mWidgetManager->SetFocus(&menu);
    notices.SetReady();
    for (const UserFileReport& report : told)
    {
        notices.Update();
        Dialog* dialog = app.GetDialog(PlayerFileNotices::kDialogId);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->mHeader.Equals(GetLocString(PlayerFileNotices::kTitleText)));
        EXPECT_TRUE(dialog->mLines.Equals(PlayerFileNotices::GetMessage(report)));
        EXPECT_TRUE(dialog->IsModal());
        EXPECT_EQ(dialog->mWidth, PlayerFileNotices::kWidth);
        // Shown until the player answers it.
        notices.Update();
        EXPECT_EQ(app.GetDialog(PlayerFileNotices::kDialogId), dialog);
        // Answered by its button, or by Return or Escape once let go.
        if (&report != &told[2])
        {
            const int32_t key = &report == &told[0] ? kKeyReturn : kKeyEscape;
            app.mWidgetManager->KeyDown(key);
            notices.Update();
            EXPECT_TRUE(notices.IsShowing());
            app.mWidgetManager->KeyUp(key);
            notices.Update();
        }
        else
            dialog->mDialogListener->DialogButtonDepress(PlayerFileNotices::kDialogId, Dialog::kFirstButtonId);
        EXPECT_FALSE(notices.IsShowing());
        EXPECT_EQ(app.mWidgetManager->mFocusWidget, &menu);
    }
    app.mWidgetManager->RemoveWidget(&menu);
    EXPECT_EQ(notices.GetWaitingCount(), 0u);

    // None once the application shuts down.
    notices.Add(Report(UserFileReport::kNewer, "/u/users/user5.dat"));
    app.mShuttingDown = true;
    notices.Update();
    EXPECT_FALSE(notices.IsShowing());
    app.mShuttingDown = false;
}

// Once the game shuts down no dialog comes: what its last saves could not
// keep, and what still waits, is told at once in a message box (which a
// headless run answers by itself) and printed; a save that fails there as
// one did before in the run is not told again.
TEST(PlayerFileNotices, WhatTheSavesAtQuitCouldNotKeepIsToldInAMessageBoxOnce)
{
    GameStrings strings;
    SkinTestApp app;
    PlayerFileNotices notices(&app);
    const UserFileReport profile = Report(UserFileReport::kNotWritten, "/u/users/user2.dat");
    const UserFileReport scores =
        Report(UserFileReport::kDamaged, "/u/users/ChallengeScores.dat", "/u/x.bad");
    const UserFileReport list = Report(UserFileReport::kNotWrittenNoCopy, "/u/users/users.dat");
    notices.Add(profile);
    notices.Add(scores);
    notices.SetReady();
    notices.Update();
    ASSERT_TRUE(notices.IsShowing());
    app.KillDialog(PlayerFileNotices::kDialogId);

    app.mShuttingDown = true;
    notices.Add(profile);
    notices.Add(list);
    notices.Update();
    EXPECT_FALSE(notices.IsShowing());
    testing::internal::CaptureStderr();
    notices.TellAtShutdown();
    const std::string printed = testing::internal::GetCapturedStderr();
    const auto& boxes = app.Platform().mBoxes;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].mTitle.Equals(GetLocString(PlayerFileNotices::kTitleText)));
    const std::string text = boxes[0].mText.ToUTF8();
    for (const UserFileReport& report : {scores, list})
    {
        const std::string message = PlayerFileNotices::GetMessage(report).ToUTF8();
        EXPECT_NE(text.find(message), std::string::npos) << text;
        EXPECT_NE(printed.find(message), std::string::npos) << printed;
    }
    const std::string told = PlayerFileNotices::GetMessage(profile).ToUTF8();
    EXPECT_EQ(text.find(told), std::string::npos) << "told again: " << text;
    EXPECT_EQ(printed.find(told), std::string::npos) << printed;
    EXPECT_EQ(notices.GetWaitingCount(), 0u);
    notices.TellAtShutdown();
    EXPECT_EQ(boxes.size(), 1u) << "nothing more to tell";
    app.mShuttingDown = false;
}

// A problem told once is news again once its file has been saved well
// since (a save that fails, succeeds, then fails at quit): every kind of
// problem. A save of another file changes nothing, and what still waits is
// told once.
TEST(PlayerFileNotices, AProblemBackAfterAGoodSaveOfItsFileIsToldAgain)
{
    GameStrings strings;
    SkinTestApp app;
    PlayerFileNotices notices(&app);
    notices.SetReady();
    const std::string path = "/u/users/user2.dat";
    for (int problem = UserFileReport::kUnreadable; problem <= UserFileReport::kNotWrittenNoCopy; ++problem)
    {
        SCOPED_TRACE(problem);
        const UserFileReport report = Report(UserFileReport::Problem(problem), path, path + ".bad");
        auto tell = [&]
        {
            notices.Update();
            ASSERT_TRUE(notices.IsShowing());
            notices.DialogButtonDepress(PlayerFileNotices::kDialogId, Dialog::kFirstButtonId);
            EXPECT_EQ(notices.GetWaitingCount(), 0u);
        };
        notices.Add(report);
        tell();
        notices.Add(report);
        notices.Saved("/u/users/user3.dat");
        notices.Add(report);
        EXPECT_EQ(notices.GetWaitingCount(), 0u) << "told already";
        notices.Saved(path);
        notices.Add(report);
        notices.Saved(path);
        notices.Add(report);
        EXPECT_EQ(notices.GetWaitingCount(), 1u) << "news again, once";
        tell();
        // Also at quit.
        notices.Saved(path);
        app.mShuttingDown = true;
        notices.Add(report);
        notices.TellAtShutdown();
        app.mShuttingDown = false;
        ASSERT_FALSE(app.Platform().mBoxes.empty());
        EXPECT_TRUE(app.Platform().mBoxes.back().mText.Equals(PlayerFileNotices::GetMessage(report)));
        notices.Saved(path);
    }
}

// Through the game's hooks, for every file the game saves: its save fails
// and is told, then a save succeeds, then it fails again at quit and is told
// again.
TEST_F(PlayerFileNoticesGame, EveryFileSavedWellSinceItsProblemIsToldAgainAtQuit)
{
    RefPtr<HighScoreList> scores = new HighScoreList();
    scores->mFileName = "users/ChallengeScores.dat";
    struct Case
    {
        const char* mWhat;
        std::string mPath;
        std::function<bool()> mSave;
    };
    Profile* player = ann;
    MyApp* game = app.get();
    const Case cases[] = {
        {"player profile", root.Path("data/users/user1.dat"),
         [player]
         {
             player->mDirty = true;
             return player->Save();
         }},
        {"players list", root.Path("data/users/users.dat"),
         [game]
         {
             game->mProfileMgr->mListDirty = true;
             return game->mProfileMgr->SaveProfiles();
         }},
        {"score list", root.Path("data/users/ChallengeScores.dat"), [scores] { return scores->Save(); }},
        {"settings", root.Path("registry.bin"), [] { return RegistrySave(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // A folder in the file's place stops root too.
        auto failedSaveTold = [&]
        {
            std::filesystem::remove_all(c.mPath);
            std::filesystem::create_directories(c.mPath + "/inside");
            const size_t before = Boxes().size();
            app->mShuttingDown = true;
            EXPECT_FALSE(c.mSave());
            testing::internal::CaptureStderr();
            app->mPlayerFileNotices->TellAtShutdown();
            testing::internal::GetCapturedStderr();
            app->mShuttingDown = false;
            std::filesystem::remove_all(c.mPath);
            return Boxes().size() == before + 1 && Boxes().back().mText.ToUTF8().find(c.mPath) != std::string::npos;
        };
        EXPECT_TRUE(failedSaveTold());
        EXPECT_TRUE(c.mSave());
        EXPECT_TRUE(failedSaveTold()) << "not told again after a good save";
        EXPECT_TRUE(c.mSave());
    }
}

// The game's own saves at quit: a player whose file cannot be written (a
// folder in its place, which stops root too) is told before the game ends.
TEST_F(PlayerFileNoticesGame, TheGameTellsAPlayerWhoseSaveFailsAtQuit)
{
    ann->mDirty = true;
    std::filesystem::create_directories(root.Path("data/users/user1.dat/inside"));
    app->mShuttingDown = true;
    testing::internal::CaptureStderr();
    app->PreShutdownSave();
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_EQ(Boxes().size(), 1u);
    const std::string text = Boxes()[0].mText.ToUTF8();
    EXPECT_NE(text.find("users/user1.dat could not be saved"), std::string::npos) << text;
    EXPECT_NE(printed.find("users/user1.dat could not be saved"), std::string::npos) << printed;
    std::filesystem::remove_all(root.Path("data/users/user1.dat"));
    app->mShuttingDown = false;
}
