/*
 * Tests the trophy screen and its export helpers against a recording host, without a window. The
 * host stands in for the application: it logs music and quit calls, and its silent trophy check
 * marks the first mEarned trophies as earned and sets the champion page flag. The fixture loads
 * the real strings and a trophy manager holding 121 trophies, gives the host a fresh profile and
 * resets the static current page, which would otherwise carry over between screens. Static helpers
 * are checked on their own: page wrapping, slot placement, hover text and file keys. The exports
 * are checked for staying inside their folder and for replacing links.
 */
#include "screens/FameScreen.h"

#include "common/LocStrings.h"
#include "debug/Trace.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "parse/Localizer.h"
#include "progress/BulwarkProfile.h"
#include "progress/TrophyInfo.h"
#include "progress/TrophyMgr.h"
#include "screens/FameExport.h"
#include "screens/FameHost.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Lark;

namespace
{

// Records the screen's calls; the "silent check" marks the first mEarned
// trophies earned and shows the champion page when asked to.
class StandInHost : public FameHost
{
public:
    // The fixture owns this state and it outlives any host. Each host writes into it through a
    // reference, so the test reads what the screen did after the screen is gone.
    struct State
    {
        TrophyMgr* mManager = nullptr;
        BulwarkProfile* mProfile = nullptr;
        int mEarned = 0;
        bool mChampion = false;
        std::vector<std::pair<int, bool>> mTracks;
        int mQuits = 0;
    };
    explicit StandInHost(State& state) : mState(state) {}
    void PlayMusicTrack(int track, bool restart) override { mState.mTracks.emplace_back(track, restart); }
    void QuitToMainMenu() override { ++mState.mQuits; }
    BulwarkProfile* GetCurrentProfile() override { return mState.mProfile; }
    TrophyMgr* GetTrophyMgr() override { return mState.mManager; }
    // The loop visits every trophy, so earlier marks are cleared as well; with mEarned 37,
    // trophies 0–36 are earned and the rest are not.
    void CheckTrophiesSilently(BulwarkProfile*) override
    {
        for (int t = 0; t < mState.mManager->GetTrophyCount(); ++t)
            mState.mManager->GetTrophy(t)->mEarned = t < mState.mEarned;
        mState.mManager->mChampionPageVisible = mState.mChampion;
    }
    bool LoadFameResources() override { return true; }

private:
    State& mState;
};

class FameScreenFixture : public testing::Test
{
public:
    void SetUp() override
    {
        LoadStringTable(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/strings.xml");
        ASSERT_TRUE(mManager.Init()) << mManager.mErrorText;
        // Later counts depend on this number: 120 countable trophies, 15 pages of 8, and 242
        // exported files.
        ASSERT_EQ(mManager.GetTrophyCount(), 121);
        mProfile = new BulwarkProfile();
        mState.mManager = &mManager;
        mState.mProfile = mProfile.Get();
        // sCurrentPage is static and keeps its value across screens, so each test starts from page
        // 0.
        FameScreen::sCurrentPage = 0;
    }
    void TearDown() override { GetStringTable().Clear(); }

    std::unique_ptr<FameScreen> MakeScreen()
    {
        auto screen = std::make_unique<FameScreen>(new StandInHost(mState));
        // Slot rectangles and the window walk both assume this 1024 × 768 size.
        screen->Resize(0, 0, 1024, 768);
        return screen;
    }

    TrophyMgr mManager{nullptr};
    RefPtr<BulwarkProfile> mProfile;
    StandInHost::State mState;
};

// WrapPage brings any page into 0..count − 1: −1 of 15 gives 14, and −16 of 15 gives 14 (−16 +
// 30). Slots are 220 × 268, four to a row, 234 apart across and 280 apart down: slot 3 is at 50 +
// 3 × 234 = 752, and slot 5 is in the second column of the second row at (284, 395).
TEST(FameScreen, PagesWrapAndSlotsArePlaced)
{
    struct Case
    {
        int page, count, expected;
    };
    const Case cases[] = {{-1, 15, 14}, {-1, 16, 15}, {15, 15, 0}, {16, 16, 0}, {3, 15, 3}, {-16, 15, 14}};
    for (const Case& c : cases)
        EXPECT_EQ(FameScreen::WrapPage(c.page, c.count), c.expected) << c.page << " of " << c.count;
    EXPECT_EQ(FameScreen::SlotRect(0), Rect(50, 115, 220, 268));
    EXPECT_EQ(FameScreen::SlotRect(3), Rect(752, 115, 220, 268));
    EXPECT_EQ(FameScreen::SlotRect(5), Rect(284, 395, 220, 268));
}

// For an earned trophy whose description ends in a full stop, that stop is dropped, the achieved
// text is appended, and a stop is added again, which gives the double full stop. Without a stop,
// the achieved text is simply appended; an empty one leaves the description as it is. An unearned
// trophy shows its progress text instead.
TEST(FameScreen, HoverTextPutsAchievedTextBeforeTheFullStop)
{
    struct Case
    {
        const char* description;
        const char* achieved;
        bool earned;
        const char* expected;
    };
    const Case cases[] = {
        {"Pop 500 orbs.", " You popped 612.", true, "Pop 500 orbs You popped 612.."},
        {"Pop 500 orbs", " (612)", true, "Pop 500 orbs (612)"},
        {"Pop 500 orbs.", "", true, "Pop 500 orbs."},
        {"Pop 500 orbs.", " (612)", false, "212 to go"},
    };
    for (const Case& c : cases)
    {
        TrophyInfo t;
        t.mDescription = c.description;
        t.mAchievedText = c.achieved;
        t.mProgressText = "212 to go";
        EXPECT_EQ(FameScreen::InfoText(t, c.earned).ToUTF8(), c.expected) << c.description << c.achieved;
    }
}

TEST_F(FameScreenFixture, StatusTextCountsEarnedOfTheCountable)
{
    mState.mEarned = 37;
    auto screen = MakeScreen();
    // The status counts 37 earned out of 120 countable trophies, and 120 countable trophies fill
    // 15 pages of 8 slots.
    EXPECT_EQ(screen->mDefaultInfo.ToUTF8(), GetLocStringFormatted(411, "37", "120").ToUTF8());
    EXPECT_EQ(screen->GetPageCount(), 15);
    EXPECT_FALSE(screen->mChampionMode);
}

TEST_F(FameScreenFixture, PreviousAndNextWrapRoundThePages)
{
    auto screen = MakeScreen();
    screen->ButtonDepress(FameScreen::kPrevId);
    EXPECT_EQ(FameScreen::sCurrentPage, 14);
    // Previous from page 0 wraps to page 14, whose first slot holds trophy 14 × 8 = 112.
    EXPECT_EQ(screen->mSlots[0]->mIndex, 112);
    screen->ButtonDepress(FameScreen::kNextId);
    EXPECT_EQ(FameScreen::sCurrentPage, 0);
    screen->ButtonDepress(FameScreen::kBackId);
    EXPECT_EQ(mState.mQuits, 1);
}

TEST_F(FameScreenFixture, HoverShowsTextAndStatusReturnsAfterTenUpdates)
{
    mState.mEarned = 1;
    auto screen = MakeScreen();
    const LarkString status = screen->mDefaultInfo;
    screen->ButtonMouseEnter(FameScreen::kFirstTrophyButton + 0);
    const LarkString first = screen->mInfoText;
    EXPECT_NE(first.ToUTF8(), status.ToUTF8());
    screen->ButtonMouseLeave(FameScreen::kFirstTrophyButton + 0);
    // Leaving a trophy starts a ten-update countdown: the hover text stays for nine updates and
    // the status comes back on the tenth.
    for (int i = 0; i < 9; ++i)
        screen->Update();
    EXPECT_EQ(screen->mInfoText.ToUTF8(), first.ToUTF8());
    screen->Update();
    EXPECT_EQ(screen->mInfoText.ToUTF8(), status.ToUTF8());

    // Another trophy before the countdown ends replaces the text at once.
    screen->ButtonMouseEnter(FameScreen::kFirstTrophyButton + 0);
    screen->ButtonMouseLeave(FameScreen::kFirstTrophyButton + 0);
    screen->Update();
    // Only trophy 0 is earned, so trophy 1 shows its progress text. Entering it while a countdown
    // runs replaces the text at once and resets the countdown to 0.
    mManager.GetTrophy(1)->mProgressText = "1,500 orbs to go";
    screen->ButtonMouseEnter(FameScreen::kFirstTrophyButton + 1);
    EXPECT_EQ(screen->mInfoText.ToUTF8(), "1,500 orbs to go");
    EXPECT_EQ(screen->mInfoCountdown, 0);
}

TEST_F(FameScreenFixture, ChampionPageIsForcedOncePerProfile)
{
    // With every countable trophy earned and the champion flag set, the screen adds a sixteenth
    // page, opens on it and marks the profile. That mark is why the second screen keeps page 2
    // instead of being forced onto the champion page again.
    mState.mEarned = 120;
    mState.mChampion = true;
    {
        auto screen = MakeScreen();
        EXPECT_EQ(screen->GetPageCount(), 16);
        EXPECT_EQ(FameScreen::sCurrentPage, 15);
        EXPECT_TRUE(screen->mChampionMode);
        EXPECT_TRUE(mProfile->TestFlag(FameScreen::kChampionFlag));
        ASSERT_FALSE(mState.mTracks.empty());
        EXPECT_EQ(mState.mTracks.back(), std::make_pair(4, true)); // played once
        // 120 updates and a full draw run the champion page's fireworks through their motion;
        // nothing about them is asserted.
        for (int i = 0; i < 120; ++i)
            screen->Update(); // fireworks rise and burst
        MemoryImage target;
        target.Create(1024, 768);
        Graphics g(&target);
        screen->Draw(&g);

        // Leaving the champion page plays track 1 without restart. Page −1 wraps to 15 and plays
        // track 4 again, this time without restart.
        screen->ShowPage(0);
        EXPECT_FALSE(screen->mChampionMode);
        EXPECT_EQ(mState.mTracks.back(), std::make_pair(1, false));
        screen->ShowPage(-1);
        EXPECT_TRUE(screen->mChampionMode);
        EXPECT_EQ(mState.mTracks.back(), std::make_pair(4, false)); // looping now
    }
    FameScreen::sCurrentPage = 2;
    auto again = MakeScreen();
    EXPECT_EQ(FameScreen::sCurrentPage, 2);
    EXPECT_FALSE(again->mChampionMode);
}

// Only letters and digits survive: spaces, dots, slashes, backslashes, colons and punctuation are
// dropped, and so are the non-ASCII bytes in the fifth case. An empty name and ".." both give an
// empty key.
TEST(FameExport, FileKeysKeepOnlyLettersAndDigits)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Orb Popper", "OrbPopper"},
        {"../../etc/passwd", "etcpasswd"},
        {"/abs\\back:slash", "absbackslash"},
        {"100% Perfect!", "100Perfect"},
        {"\xC3\x89lan 2", "lan2"},
        {"", ""},
        {"..", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrophyFileKey(LarkString::LarkStringFromStdString(c.first)), c.second) << c.first;
}

TEST_F(FameScreenFixture, ExportsStayInTheirFolderAndReportFailures)
{
    FileTestFolder dir;
    // Trophy 0 gets a name that climbs out of folders, and it is made a medal with medal bits 1.
    mManager.GetTrophy(0)->mName = "../../escape";
    mManager.GetTrophy(0)->mType = TrophyInfo::kMedal;
    mManager.GetTrophy(0)->mMedalBits = 1;
    const std::string folder = dir / "_trophies/";
    // Each trophy writes a picture and a "_u_" silhouette, 2 × 121 = 242 files, named by a
    // three-digit index and the file key. Counting every regular file under the test folder proves
    // none landed outside "_trophies/".
    EXPECT_EQ(ExportTrophyPictures(mManager, folder), 2 * 121);
    EXPECT_TRUE(std::filesystem::exists(folder + "trophy000_escape.png"));
    EXPECT_TRUE(std::filesystem::exists(folder + "trophy000_u_escape.png"));
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2 * 121); // nothing outside "_trophies/"
    // The export must leave trophy 0 without an image held and with its name unchanged; only the
    // file key is sanitized.
    EXPECT_FALSE(mManager.GetTrophy(0)->HasImage());
    EXPECT_EQ(mManager.GetTrophy(0)->mName.ToUTF8(), "../../escape");

    ASSERT_TRUE(ExportTrophyTexts(mManager, dir.Path() + "/"));
    const std::string names = FileTestFolder::ReadFile(dir / "trophies_names.txt");
    // The names file starts with the quoted key followed by a comma, and the texts file starts
    // with the bare key.
    EXPECT_EQ(names.substr(0, 10), "\"escape\",\n");
    const std::string texts = FileTestFolder::ReadFile(dir / "trophies.txt");
    EXPECT_EQ(texts.substr(0, 7), "escape\n");

    // A folder that is a file: nothing written, false, traced.
    FileTestFolder::WriteFile(dir / "blocked", "x");
    // Writing under a path that is a regular file gives no pictures and a false result from the
    // text export.
    EXPECT_EQ(ExportTrophyPictures(mManager, dir / "blocked/"), 0);
    EXPECT_FALSE(ExportTrophyTexts(mManager, dir / "blocked/"));
}

// The developer's exports go to the player's folder, again at every export:
// a link a player left at a picture's or a text's name is replaced by the
// export, and the file it led to (the player's own, elsewhere) stays as it
// was.
TEST_F(FameScreenFixture, ExportsAgainReplaceALinkAndLeaveTheFileItLedTo)
{
    FileTestFolder dir;
    mManager.GetTrophy(0)->mName = "First";
    const std::string folder = dir / "_trophies/";
    const std::string mine = dir.Write("elsewhere/mine", "the player's own");
    // The second round exports into the folder the first round made, so both a new folder and an
    // existing one are covered.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "the first export" : "an export into the folder made before");
        for (const std::string& name : {folder + "trophy000_First.png", dir / "trophies.txt"})
        {
            // The parent folder is created and any file from the last round is removed first,
            // because create_symlink fails when the name already exists.
            std::filesystem::create_directories(std::filesystem::path(name).parent_path());
            std::filesystem::remove(name);
            std::filesystem::create_symlink(mine, name);
        }
        EXPECT_EQ(ExportTrophyPictures(mManager, folder), 2 * 121);
        EXPECT_TRUE(ExportTrophyTexts(mManager, dir.Path() + "/"));
        EXPECT_EQ(FileTestFolder::ReadFile(mine), "the player's own");
        // symlink_status does not follow the link, so a regular file here means the export
        // replaced the link itself; the unchanged "mine" shows the link's target was not written
        // through.
        EXPECT_TRUE(std::filesystem::is_regular_file(
            std::filesystem::symlink_status(folder + "trophy000_First.png")));
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir / "trophies.txt")));
    }
}

}
