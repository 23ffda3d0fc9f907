// The messages that tell the player what went wrong with the settings or a
// player file: the game's string table, the default dialog skin.
#include "progress/PlayerFileNotices.h"

#include "common/LocStrings.h"
#include "parse/Localizer.h"
#include "platform/KeyCodes.h"
#include "tests/support/SkinTestApp.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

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
                                                UserFileReport::kPlayersAdded};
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
