#include "profiles/ProfileMgr.h"

#include "files/KeptCopies.h"
#include "tests/support/ProfileTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;
using namespace ProfileTest;

namespace
{
const LarkString kWideName = LarkString::LarkStringFromWideCString(L"Zo\u00eb \u03a9mega");

std::vector<std::string> NamesOf(const ProfileMgr& manager)
{
    std::vector<std::string> names;
    for (const RefPtr<Profile>& p : manager.mProfiles)
        names.push_back(p->mName.ToUTF8());
    return names;
}

std::vector<int32_t> IdsOf(const ProfileMgr& manager)
{
    std::vector<int32_t> ids;
    for (const RefPtr<Profile>& p : manager.mProfiles)
        ids.push_back(p->mId);
    return ids;
}
}

// A list alone in its folder: read, left as a newer program's, put right,
// or kept aside as damaged. Only a format a small step above ours whose
// players read as ours do is a newer program's list; a format word of 0, or
// any other above ours (as random bytes give half the time), is damage.
TEST(ProfileMgr, ReadsListFilesOfEachFormat)
{
    using P = UserFileReport;
    struct Case
    {
        const char* mFixture;
        bool mRead;
        std::vector<std::string> mNames;
        std::vector<int32_t> mIds;
        int32_t mLastId;
        bool mReadOnly;
        bool mDamaged;
        std::vector<P::Problem> mProblems;
    };
    const Case cases[] = {
        {"users_f2.dat", true, {"Ann", kWideName.ToUTF8()}, {3, 7}, 7, false, false, {}},
        {"users_f1.dat", true, {"Bob", "Cy"}, {1, 2}, 2, false, false, {}},
        {"users_f3.dat", true, {}, {}, 1, true, false, {P::kNewer}},
        {"users_truncated.dat", false, {}, {}, 0, false, true, {P::kDamaged}},
        {"users_huge_count.dat", false, {}, {}, 0, false, true, {P::kDamaged}},
        {"users_format0.dat", false, {}, {}, 0, false, true, {P::kDamaged}},
        {"users_random64.dat", false, {}, {}, 0, false, true, {P::kDamaged}},
        {"users_f3_garbage.dat", false, {}, {}, 0, false, true, {P::kDamaged}},
        {"users_negative_id.dat", false, {}, {}, 0, false, true, {P::kDamaged}},
        {"users_same_id.dat", false, {}, {}, 0, false, true, {P::kDamaged}},
        // Two players of one name ignoring case: one of them could never be
        // chosen.
        {"users_same_name.dat", false, {}, {}, 0, false, true, {P::kDamaged}},
        // A last id no file name holds becomes the list's highest.
        {"users_last_id_top.dat", true, {"Ann", "Bo"}, {3, 7}, 7, false, false, {P::kRepaired}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mFixture);
        Files files;
        const std::string original = Fixture(c.mFixture);
        files.Put("users.dat", original);
        TestProfileMgr manager(&files.mApp);
        EXPECT_EQ(manager.LoadProfiles(LarkString()), c.mRead);
        EXPECT_EQ(NamesOf(manager), c.mNames);
        EXPECT_EQ(IdsOf(manager), c.mIds);
        EXPECT_EQ(manager.mLastId, c.mLastId);
        EXPECT_EQ(manager.mListReadOnly, c.mReadOnly);
        EXPECT_EQ(manager.mListWasDamaged, c.mDamaged);
        EXPECT_EQ(files.Problems(), c.mProblems);
        if (c.mDamaged)
        {
            EXPECT_FALSE(files.Exists("users.dat"));
            EXPECT_EQ(files.Read("users.dat.bad"), original);
        }
        if (c.mReadOnly)
        {
            EXPECT_EQ(files.Read("users.dat"), original);
        }
    }
}

// Put right, the list is written at the next save and the copy stays; new
// ids go on from the highest, and past the top from the lowest free one.
TEST(ProfileMgr, IdsStayWithinWhatAFileNameHolds)
{
    Files files;
    const std::string top = Fixture("users_last_id_top.dat");
    files.Put("users.dat", top);
    TestProfileMgr manager(&files.mApp);
    ASSERT_TRUE(manager.LoadProfiles(LarkString()));
    EXPECT_EQ(files.mReports[0].mAside, files.User("users.dat.bad"));
    EXPECT_EQ(files.Read("users.dat.bad"), top);
    EXPECT_TRUE(manager.mListDirty);
    EXPECT_EQ(manager.AddProfile("Cy", true)->mId, 8);

    TestProfileMgr again(&files.mApp);
    ASSERT_TRUE(again.LoadProfiles(LarkString()));
    EXPECT_EQ(again.mLastId, 8);
    EXPECT_EQ(files.mReports.size(), 1u);

    again.mLastId = ProfileMgr::kMaxProfileId - 1;
    EXPECT_EQ(again.AddProfile("Dee", true)->mId, ProfileMgr::kMaxProfileId);
    files.Put("user1.dat", Fixture("p13_signed.dat"));
    EXPECT_EQ(again.AddProfile("Eve", true)->mId, 2);
    EXPECT_EQ(again.AddProfile("Fay", true)->mId, 4);
}

TEST(ProfileMgr, WideNamesRoundTripInFormatTwoWithTheManagerVersionAfterTheEntries)
{
    Files files;
    const std::string list = Fixture("users_f2.dat");
    files.Put("users.dat", list);
    TestProfileMgr manager(&files.mApp);
    ASSERT_TRUE(manager.LoadProfiles(LarkString()));
    ASSERT_EQ(manager.mProfiles.size(), 2u);
    EXPECT_TRUE(manager.mProfiles[1]->mName.Equals(kWideName));
    files.Put("users.dat", "old");
    manager.mListDirty = true;
    ASSERT_TRUE(manager.SaveProfiles());
    EXPECT_EQ(files.Read("users.dat"), list);

    // Ids 3 and 7 with last id 7: the next player is 8.
    Profile* added = manager.AddProfile("Dee", true);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->mId, 8);
    EXPECT_EQ(manager.AddProfile("dee", true), nullptr);
    EXPECT_EQ(manager.AddProfile("DEE", false), added);
}

TEST(ProfileMgr, ANewPlayerNeverTakesTheIdOfAFileInTheFolder)
{
    Files files;
    files.Put("users.dat", Fixture("users_f2.dat"));
    files.Put("user8.dat", "a file of a player the list lost");
    TestProfileMgr manager(&files.mApp);
    ASSERT_TRUE(manager.LoadProfiles(LarkString()));
    manager.mLastId = 2; // a list whose last id lags behind its own ids
    EXPECT_EQ(manager.AddProfile("Eve", true)->mId, 4);
    EXPECT_EQ(manager.AddProfile("Fay", true)->mId, 5);
    manager.mLastId = 6;
    EXPECT_EQ(manager.AddProfile("Gus", true)->mId, 9); // 7 is listed, 8 has a file
}

TEST(ProfileMgr, LoadProfilesPicksTheCurrentPlayerInItsOrder)
{
    struct Case
    {
        const char* mName;
        const char* mSettingName; // nullptr: not set
        int mSettingId;           // -1: not set
        const char* mDefault;
        const char* mCurrent;     // nullptr: none
    };
    const Case cases[] = {
        // The id names the player's own file: it comes before the name.
        {"id, then name", "ANN", 7, "", "Zo\u00eb \u03a9mega"},
        {"unknown id, then name ignoring case", "ANN", 42, "", "Ann"},
        {"name alone", "ANN", -1, "", "Ann"},
        {"unknown name and id: last", "Nobody", 42, "", "Zo\u00eb \u03a9mega"},
        {"id alone", nullptr, 3, "", "Ann"},
        {"unknown id: last", nullptr, 42, "", "Zo\u00eb \u03a9mega"},
        {"nothing: last", nullptr, -1, "Dee", "Zo\u00eb \u03a9mega"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Files files;
        files.Put("users.dat", Fixture("users_f2.dat"));
        files.Put("user3.dat", Fixture("p13_signed.dat"));
        if (c.mSettingName != nullptr)
            files.mApp.RegistryWriteString("UserProfile", c.mSettingName);
        if (c.mSettingId >= 0)
            files.mApp.RegistryWriteInteger("UserProfileInt", c.mSettingId);
        TestProfileMgr manager(&files.mApp);
        ASSERT_TRUE(manager.LoadProfiles(c.mDefault));
        ASSERT_NE(manager.Current(), nullptr);
        EXPECT_EQ(manager.Current()->mName.ToUTF8(), c.mCurrent);
        // The current player is read from its file.
        if (manager.Current()->mId == 3)
        {
            EXPECT_EQ(manager.Current()->mScore, 1234);
        }
        EXPECT_EQ(manager.mProfiles.size(), 2u);
    }
}

TEST(ProfileMgr, WithoutAListTheDefaultNameBecomesTheFirstPlayer)
{
    Files files;
    TestProfileMgr manager(&files.mApp);
    EXPECT_FALSE(manager.LoadProfiles(LarkString()));
    EXPECT_EQ(manager.Current(), nullptr);

    ASSERT_TRUE(manager.LoadProfiles("Ann"));
    ASSERT_NE(manager.Current(), nullptr);
    EXPECT_EQ(manager.Current()->mName.ToStdString(), "Ann");
    EXPECT_EQ(manager.Current()->mId, 1);
    // Saved on adding: format 2, last id 1, one player, manager version 1.
    const std::string expected = std::string("\x02\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\0\0\x03\0Ann\x01\0\0\0", 25);
    EXPECT_EQ(files.Read("users.dat"), expected);

    EXPECT_FALSE(files.Exists("user1.dat")); // made by the player's first save
    manager.Current()->mDirty = true;
    ASSERT_TRUE(manager.SaveProfiles());
    int id = 0;
    LarkString name;
    ASSERT_TRUE(files.mApp.RegistryReadInteger("UserProfileInt", id));
    ASSERT_TRUE(files.mApp.RegistryReadLarkString("UserProfile", name));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(name.ToStdString(), "Ann");
    EXPECT_TRUE(files.Exists("user1.dat"));
}

// A newer program's list stays as it is; the players this program can read
// play on from their own files, under the names that list gives them, and
// a new player takes an id above all of its ids and a file of its own.
TEST(ProfileMgr, AListOfANewerFormatIsNeverWrittenOver)
{
    Files files;
    const std::string newer = Fixture("users_f3_two.dat");
    const std::string newerPlayer = Fixture("p14_newer.dat");
    files.Put("users.dat", newer);
    files.Put("user1.dat", newerPlayer);
    files.Put("user3.dat", Fixture("p13_signed.dat"));
    TestProfileMgr manager(&files.mApp);
    ASSERT_TRUE(manager.LoadProfiles("Ann"));
    EXPECT_EQ(NamesOf(manager), (std::vector<std::string>{"Cy"}));
    ASSERT_NE(manager.Current(), nullptr);
    EXPECT_EQ(manager.Current()->mScore, 1234);
    ASSERT_EQ(files.Problems(), std::vector<UserFileReport::Problem>{UserFileReport::kNewer});
    EXPECT_EQ(files.mReports[0].mThen, UserFileReport::kPlayersFromFiles);

    Profile* ann = manager.AddProfile("Ann", true);
    EXPECT_EQ(ann->mId, 5);
    EXPECT_TRUE(files.Exists("user5.dat"));
    manager.SetCurrentProfile(ann);
    EXPECT_FALSE(manager.SaveProfiles());
    EXPECT_TRUE(manager.mListDirty);
    EXPECT_NE(GetLastPlayerFileReport().find("not written"), std::string::npos);
    EXPECT_EQ(files.Read("users.dat"), newer);
    EXPECT_EQ(files.Read("user1.dat"), newerPlayer);

    TestProfileMgr again(&files.mApp);
    ASSERT_TRUE(again.LoadProfiles(LarkString()));
    EXPECT_EQ(NamesOf(again), (std::vector<std::string>{"Cy", "Ann"}));
    EXPECT_EQ(again.Current()->mId, 5);
}

// A list cut short, emptied, with a huge count, of format 0, or random
// bytes: the players' own files are intact, and they make the list again,
// the current player under the name the settings give, the others under
// the names the damaged list still gives; the damaged list is kept aside
// and the player told.
TEST(ProfileMgr, ADamagedListIsMadeAgainFromThePlayerFilesThatRead)
{
    struct Case
    {
        const char* mFixture; // "" for an empty file
        std::vector<std::string> mNames;
    };
    const Case cases[] = {
        {"users_cut_in_second.dat", {"Ann", "Someone Else"}},
        {"users_huge_count_named.dat", {"Ann", "Someone Else"}},
        // "aNN" for 7 as well: the settings name 7, the list 3 alone.
        {"users_same_name.dat", {"Ann", "Someone Else"}},
        {"users_truncated.dat", {"user003", "Someone Else"}},
        {"", {"user003", "Someone Else"}},
        {"users_format0.dat", {"user003", "Someone Else"}},
        {"users_random64.dat", {"user003", "Someone Else"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(*c.mFixture != 0 ? c.mFixture : "empty");
        Files files;
        const std::string damaged = *c.mFixture != 0 ? Fixture(c.mFixture) : std::string();
        files.Put("users.dat", damaged);
        files.Put("user3.dat", Fixture("p13_signed.dat"));
        files.Put("user7.dat", Fixture("p12_signed.dat"));
        // Neither offered: a file that cannot be read, and one that is not
        // a profile file.
        std::filesystem::create_directories(files.User("user9.dat"));
        files.Put("user3.dat.bad", "x");
        files.mApp.RegistryWriteString("UserProfile", "Someone Else");
        files.mApp.RegistryWriteInteger("UserProfileInt", 7);

        TestProfileMgr manager(&files.mApp);
        EXPECT_TRUE(manager.LoadProfiles(LarkString()));
        EXPECT_EQ(NamesOf(manager), c.mNames);
        EXPECT_EQ(IdsOf(manager), (std::vector<int32_t>{3, 7}));
        EXPECT_TRUE(manager.mListWasDamaged);
        EXPECT_FALSE(manager.mListReadOnly);
        // The player of the settings plays on, read from the file.
        ASSERT_NE(manager.Current(), nullptr);
        EXPECT_EQ(manager.Current()->mId, 7);
        EXPECT_EQ(manager.Current()->mScore, 777);
        ASSERT_EQ(files.Problems(), std::vector<UserFileReport::Problem>{UserFileReport::kListRebuilt});
        EXPECT_EQ(files.mReports[0].mAside, files.User("users.dat.bad"));
        EXPECT_EQ(files.Read("users.dat.bad"), damaged);
        EXPECT_EQ(manager.AddProfile("Cy", true)->mId, 10);

        // Written at once: the next start reads the list made again.
        TestProfileMgr again(&files.mApp);
        ASSERT_TRUE(again.LoadProfiles(LarkString()));
        EXPECT_FALSE(again.mListWasDamaged);
        std::vector<std::string> names = c.mNames;
        names.push_back("Cy");
        EXPECT_EQ(NamesOf(again), names);
    }
}

// A list that is there but gives no bytes is left for a run that can read
// it; meanwhile its players play on from their own files (the current one
// named by the settings), and a player made meanwhile takes a number no
// file has and a file of its own, so that it is found again.
TEST(ProfileMgr, AListThatCannotBeReadIsLeftAsItIsItsPlayersFoundFromTheirFiles)
{
    for (const Unreadable& c : UnreadableCases())
    {
        SCOPED_TRACE(c.mName);
        Files files;
        c.mMake(files.User("users.dat"));
        const std::string before = EntryAt(files.User("users.dat"));
        files.Put("user1.dat", Fixture("p13_signed.dat"));
        files.mApp.RegistryWriteString("UserProfile", "Ann");
        files.mApp.RegistryWriteInteger("UserProfileInt", 1);

        TestProfileMgr manager(&files.mApp);
        EXPECT_TRUE(manager.LoadProfiles(LarkString()));
        EXPECT_TRUE(manager.mListReadOnly);
        ASSERT_NE(manager.Current(), nullptr);
        EXPECT_EQ(manager.Current()->mName.ToStdString(), "Ann");
        EXPECT_EQ(manager.Current()->mScore, 1234);
        ASSERT_EQ(files.Problems(), std::vector<UserFileReport::Problem>{UserFileReport::kUnreadable});
        EXPECT_EQ(files.mReports[0].mPath, files.User("users.dat"));
        EXPECT_EQ(files.mReports[0].mThen, UserFileReport::kPlayersFromFiles);

        Profile* added = manager.AddProfile("Bob", true);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->mId, 3);
        manager.SetCurrentProfile(added);
        static_cast<TestProfile*>(added)->mScore = 20;
        added->mDirty = true;
        EXPECT_FALSE(manager.SaveProfiles());
        EXPECT_EQ(EntryAt(files.User("users.dat")), before);
        EXPECT_EQ(files.Read("user1.dat"), Fixture("p13_signed.dat"));
        // Told once, at the read.
        EXPECT_EQ(files.mReports.size(), 1u);

        TestProfileMgr again(&files.mApp);
        ASSERT_TRUE(again.LoadProfiles(LarkString()));
        EXPECT_EQ(NamesOf(again), (std::vector<std::string>{"Ann", "Bob"}));
        ASSERT_NE(again.Current(), nullptr);
        EXPECT_EQ(again.Current()->mScore, 20);
    }
}

// While the list is not written (a newer program's, one that cannot be
// read), the players made or renamed meanwhile keep their names for the
// next start, current or not; once a list is written again the settings
// hold them no longer.
TEST(ProfileMgr, NamesOfPlayersMadeWhileTheListIsNotWrittenAreKept)
{
    struct Case
    {
        const char* mName;
        void (*mPut)(Files& files);
        std::vector<std::string> mNames; // at the next start
    };
    const Case cases[] = {
        {"newer", [](Files& files) { files.Put("users.dat", Fixture("users_f3_two.dat")); },
         {"Cy", "Dee", "Eve"}},
        {"unreadable", [](Files& files) { std::filesystem::create_directories(files.User("users.dat/inside")); },
         {"user003", "Dee", "Eve"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Files files;
        c.mPut(files);
        const std::string list = EntryAt(files.User("users.dat"));
        files.Put("user3.dat", Fixture("p13_signed.dat"));
        {
            TestProfileMgr manager(&files.mApp);
            ASSERT_TRUE(manager.LoadProfiles(LarkString()));
            ASSERT_TRUE(manager.mListReadOnly);
            manager.SetCurrentProfile(manager.AddProfile("Dee", true));
            EXPECT_FALSE(manager.SaveProfiles());
            // Dee is current no more when the game quits.
            manager.SetCurrentProfile(manager.AddProfile("Eve", true));
            EXPECT_FALSE(manager.SaveProfiles());
        }
        EXPECT_EQ(EntryAt(files.User("users.dat")), list);
        TestProfileMgr again(&files.mApp);
        ASSERT_TRUE(again.LoadProfiles(LarkString()));
        EXPECT_EQ(NamesOf(again), c.mNames);
        ASSERT_NE(again.Current(), nullptr);
        EXPECT_EQ(again.Current()->mName.ToUTF8(), "Eve");
        std::vector<std::string> kept;
        EXPECT_TRUE(files.mApp.RegistryGetValueNames("UserProfileNames", kept));
        EXPECT_FALSE(kept.empty());

        // The list can be written again: made again from the files, with
        // their names, it holds them from now on.
        std::filesystem::remove_all(files.User("users.dat"));
        TestProfileMgr rebuilt(&files.mApp);
        ASSERT_TRUE(rebuilt.LoadProfiles(LarkString()));
        EXPECT_EQ(NamesOf(rebuilt), c.mNames);
        EXPECT_TRUE(files.Exists("users.dat"));
        EXPECT_FALSE(files.mApp.RegistryGetValueNames("UserProfileNames", kept) && !kept.empty());
    }
}

// A list lost while the players' files stayed is made again from them,
// with the names a list kept aside before still holds.
TEST(ProfileMgr, AMissingListIsMadeAgainFromThePlayerFiles)
{
    Files files;
    TestProfileMgr first(&files.mApp);
    EXPECT_FALSE(first.LoadProfiles(LarkString()));
    EXPECT_TRUE(files.mReports.empty());

    files.Put("user3.dat", Fixture("p13_signed.dat"));
    files.Put("user7.dat", Fixture("p12_signed.dat"));
    files.Put("users.dat.bad", Fixture("users_cut_in_second.dat"));
    TestProfileMgr manager(&files.mApp);
    ASSERT_TRUE(manager.LoadProfiles(LarkString()));
    EXPECT_EQ(NamesOf(manager), (std::vector<std::string>{"Ann", "user007"}));
    ASSERT_EQ(files.Problems(), std::vector<UserFileReport::Problem>{UserFileReport::kListMissing});
    EXPECT_EQ(files.mReports[0].mPath, files.User("users.dat"));
    TestProfileMgr again(&files.mApp);
    ASSERT_TRUE(again.LoadProfiles(LarkString()));
    EXPECT_EQ(NamesOf(again), (std::vector<std::string>{"Ann", "user007"}));
    EXPECT_EQ(files.mReports.size(), 1u);
}

// A list that reads but does not name a player whose file is there (its
// id damaged, say): the player is added, and the list written so.
TEST(ProfileMgr, PlayerFilesTheListDoesNotNameAreAddedToIt)
{
    Files files;
    files.Put("users.dat", Fixture("users_f2.dat"));
    files.Put("user3.dat", Fixture("p13_signed.dat"));
    files.Put("user9.dat", Fixture("p12_signed.dat"));
    files.Put("user12.dat", Fixture("p14_newer.dat"));
    TestProfileMgr manager(&files.mApp);
    ASSERT_TRUE(manager.LoadProfiles(LarkString()));
    EXPECT_EQ(IdsOf(manager), (std::vector<int32_t>{3, 7, 9}));
    EXPECT_EQ(NamesOf(manager).back(), "user009");
    ASSERT_EQ(files.Problems(), std::vector<UserFileReport::Problem>{UserFileReport::kPlayersAdded});
    EXPECT_TRUE(manager.SaveProfiles());
    TestProfileMgr again(&files.mApp);
    ASSERT_TRUE(again.LoadProfiles(LarkString()));
    EXPECT_EQ(IdsOf(again), (std::vector<int32_t>{3, 7, 9}));
    EXPECT_EQ(files.mReports.size(), 1u);
}

TEST(ProfileMgr, AFailedListWriteStaysDirtyAndIsReported)
{
    Files files;
    std::filesystem::create_directories(files.User("users.dat/inside"));
    TestProfileMgr manager(&files.mApp);
    manager.mSaveOnAdd = false;
    manager.AddProfile("Ann", true);
    EXPECT_FALSE(manager.SaveProfiles());
    EXPECT_TRUE(manager.mListDirty);
    EXPECT_NE(GetLastPlayerFileReport().find("could not be written"), std::string::npos);
    std::filesystem::remove_all(files.User("users.dat"));
    EXPECT_TRUE(manager.SaveProfiles());
    EXPECT_FALSE(manager.mListDirty);
    EXPECT_TRUE(files.Exists("users.dat"));
}

// A write that fails where no list was saved before (a first one, or one
// made again after the damaged one was kept aside) says so: there is no
// earlier copy to keep. The players are in their own files, and their names
// wait in the settings.
TEST(ProfileMgr, AFailedFirstListWriteSaysNoCopyWasSavedBefore)
{
    Files files;
    // A file where the profile folder should be: nothing can be written in
    // it, neither the list nor a player's own file, so nothing is promised
    // of those.
    std::filesystem::remove_all(files.User(""));
    files.mRoot.Write("data/users", "not a folder");
    TestProfileMgr manager(&files.mApp);
    EXPECT_FALSE(manager.LoadProfiles(LarkString()));
    manager.mSaveOnAdd = false;
    manager.AddProfile("Ann", true);
    EXPECT_FALSE(manager.SaveProfiles());
    ASSERT_EQ(files.Problems(), (std::vector<UserFileReport::Problem>{UserFileReport::kNotWrittenNoCopy,
                                                                      UserFileReport::kNotWrittenNoCopy}));
    EXPECT_EQ(files.mReports[0].mPath, files.User("user1.dat"));
    const UserFileReport& list = files.mReports[1];
    EXPECT_EQ(list.mPath, files.User("users.dat"));
    EXPECT_EQ(list.mThen, UserFileReport::kNothingMore);
    EXPECT_NE(list.mText.find("no copy"), std::string::npos) << list.mText;
    EXPECT_EQ(list.mText.find("kept"), std::string::npos) << list.mText;
    LarkString kept;
    EXPECT_TRUE(files.mApp.RegistryReadLarkString("UserProfileNames\\1", kept));
    EXPECT_EQ(kept.ToStdString(), "Ann");
}

namespace
{
// The settings key of the names kept while the list is not written.
const char* const kKeptNamesKey = "UserProfileNames";

std::vector<std::string> KeptNameValues(Files& files)
{
    std::vector<std::string> values;
    files.mApp.RegistryGetValueNames(kKeptNamesKey, values);
    return values;
}

// The list of two players (users_f1) and both their files; the list's
// bytes, to put back.
std::string PutListOfTwo(Files& files)
{
    const std::string list = Fixture("users_f1.dat");
    files.Put("users.dat", list);
    files.Put("user1.dat", Fixture("p13_signed.dat"));
    files.Put("user2.dat", Fixture("p12_signed.dat"));
    return list;
}
}

// A player made while the list cannot be written is found from its own
// file at the next start: the file is written then, and where it cannot be
// either (a full disk), that is told, and no file is promised.
TEST(ProfileMgr, APlayerMadeWhileTheListCannotBeWrittenHasItsOwnFileOrIsToldLost)
{
    using P = UserFileReport;
    struct Case
    {
        const char* mName;
        bool mFullDisk; // else a folder in the list's place takes no list
        std::vector<P::Problem> mProblems;
        P::Then mThen;
        std::vector<std::string> mNext; // the players of a start with room
    };
    const Case cases[] = {
        {"the list alone", false, {P::kNotWrittenNoCopy}, P::kPlayersFromFiles, {"Bob", "Cy", "Dee"}},
        {"a full disk", true, {P::kNotWrittenNoCopy, P::kNotWritten}, P::kNothingMore, {"Bob", "Cy"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Files files;
        const std::string list = PutListOfTwo(files);
        {
            TestProfileMgr manager(&files.mApp);
            ASSERT_TRUE(manager.LoadProfiles(LarkString()));
            if (!c.mFullDisk)
            {
                std::filesystem::remove(files.User("users.dat"));
                std::filesystem::create_directories(files.User("users.dat/inside"));
            }
            FullDisk full(c.mFullDisk ? 0 : RLIM_INFINITY);
            Profile* dee = manager.AddProfile("Dee", true);
            ASSERT_NE(dee, nullptr);
            EXPECT_EQ(dee->mId, 3);
            EXPECT_EQ(files.Problems(), c.mProblems);
            ASSERT_FALSE(files.mReports.empty());
            EXPECT_EQ(files.mReports.back().mPath, files.User("users.dat"));
            EXPECT_EQ(files.mReports.back().mThen, c.mThen);
            EXPECT_EQ(files.Exists("user3.dat"), !c.mFullDisk);
            if (c.mFullDisk)
            {
                EXPECT_EQ(files.mReports[0].mPath, files.User("user3.dat"));
            }
        }
        // Room again: the list as the failed writes left it.
        std::filesystem::remove_all(files.User("users.dat"));
        files.Put("users.dat", list);
        files.mReports.clear();
        TestProfileMgr again(&files.mApp);
        ASSERT_TRUE(again.LoadProfiles(LarkString()));
        EXPECT_EQ(NamesOf(again), c.mNext);
        EXPECT_TRUE(again.SaveProfiles());
        EXPECT_TRUE(KeptNameValues(files).empty());
    }
}

// The names the settings keep amend only the list they were written beside,
// and only with names a player could have typed, one name to one player:
// Bob renamed Rob and Dee made while the list could not be written, then
// the key damaged before a start where the list can be written. Whatever
// the damage, no player takes another's name, and once the list is written
// the key is gone and the list holds the names.
TEST(ProfileMgr, NamesKeptInTheSettingsAmendOnlyTheirOwnListOneNameOnePlayer)
{
    struct Case
    {
        const char* mName;
        // The row's damage to the settings before the second start (a
        // test table's own action, filled by each row below).
        std::function<void(LarkAppBase& app)> mDamage;
        std::vector<std::string> mNames;
    };
    const std::string key = std::string(kKeptNamesKey) + "\\";
    auto put = [key](const std::string& value, const std::string& text)
    { return [key, value, text](LarkAppBase& app) { app.RegistryWriteString(key + value, text); }; };
    const std::vector<std::string> kept = {"Rob", "Cy", "Dee"};
    const std::vector<std::string> bobKept = {"Bob", "Cy", "Dee"};
    // Kept for another list: no listed player renamed, the player found
    // from its file named as nothing else names it.
    const std::vector<std::string> stale = {"Bob", "Cy", "Dee"};
    const Case cases[] = {
        {"as written", [](LarkAppBase&) {}, kept},
        {"a number for a name", [key](LarkAppBase& app) { app.RegistryWriteInteger(key + "1", 5); }, bobKept},
        {"bytes of an odd length",
         [key](LarkAppBase& app)
         {
             const uint8_t odd[] = {'R', 0, 'o'};
             app.RegistryWriteData(key + "1", odd, 3);
         },
         bobKept},
        {"an empty name", put("1", ""), bobKept},
        {"a control character", put("1", "R\x01ob"), bobKept},
        {"another player's name", put("1", "cy"), bobKept},
        {"one name under two ids", put("1", "Dee"), {"Bob", "Cy", "user003"}},
        {"its own made-up name", put("1", "user001"), bobKept},
        {"a made-up name of its own", put("3", "user003-2"), {"Rob", "Cy", "user003"}},
        // A name a player typed in the form of another's made-up name, or
        // of its own in other letters.
        {"another player's made-up name", put("1", "User009"), {"User009", "Cy", "Dee"}},
        {"its own made-up name in other letters", put("3", "User003"), {"Rob", "Cy", "User003"}},
        {"an id of no player", put("9", "Eve"), kept},
        {"ids not in decimal",
         [put](LarkAppBase& app)
         {
             put("03", "Zed")(app);
             put("user3", "Zed")(app);
             put("+1", "Zed")(app);
         },
         kept},
        {"the list written since", put("List", "0123456789abcdef0123456789abcdef"), stale},
        {"no list named", [key](LarkAppBase& app) { app.RegistryEraseValue(LarkString(key + "List")); },
         stale},
        {"a list named by a number", [key](LarkAppBase& app) { app.RegistryWriteInteger(key + "List", 0); },
         stale},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Files files;
        PutListOfTwo(files);
        {
            TestProfileMgr manager(&files.mApp);
            ASSERT_TRUE(manager.LoadProfiles(LarkString()));
            FullDisk full;
            ASSERT_NE(manager.AddProfile("Dee", true), nullptr);
            manager.FindProfile("Bob", false)->mName = "Rob";
            manager.mListDirty = true;
            EXPECT_FALSE(manager.SaveProfiles());
        }
        // The player's file, as a disk with room takes it.
        files.Put("user3.dat", Fixture("p13_signed.dat"));
        c.mDamage(files.mApp);
        TestProfileMgr again(&files.mApp);
        ASSERT_TRUE(again.LoadProfiles(LarkString()));
        EXPECT_EQ(NamesOf(again), c.mNames);
        EXPECT_EQ(IdsOf(again), (std::vector<int32_t>{1, 2, 3}));
        EXPECT_TRUE(again.SaveProfiles());
        EXPECT_TRUE(KeptNameValues(files).empty());
        TestProfileMgr third(&files.mApp);
        ASSERT_TRUE(third.LoadProfiles(LarkString()));
        EXPECT_EQ(NamesOf(third), c.mNames);
    }
}

// A name of the form of a made-up one that a player typed ("user009" for
// player 1) is kept in the settings and read back; only the name made up for
// that very player is not.
TEST(ProfileMgr, ANameOfTheMadeUpFormIsKeptUnlessItIsThePlayersOwn)
{
    Files files;
    PutListOfTwo(files);
    {
        TestProfileMgr manager(&files.mApp);
        ASSERT_TRUE(manager.LoadProfiles(LarkString()));
        FullDisk full;
        manager.FindProfileById(1, false)->mName = "user009";
        manager.FindProfileById(2, false)->mName = "user002";
        manager.mListDirty = true;
        EXPECT_FALSE(manager.SaveProfiles());
    }
    std::vector<std::string> values = KeptNameValues(files);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<std::string>{"1", "List"}));
    TestProfileMgr again(&files.mApp);
    ASSERT_TRUE(again.LoadProfiles(LarkString()));
    EXPECT_EQ(NamesOf(again), (std::vector<std::string>{"user009", "Cy"}));
}

// Names kept while the list was missing (and could not be written) or could
// not be read rename its players only while that lasts: once a list reads
// whole, which the player then sees, the key goes, so that a rename of then
// does not come back when the list is missing or unreadable again.
TEST(ProfileMgr, NamesKeptBesideNoListGoOnceAListReadsWhole)
{
    struct Case
    {
        const char* mName;
        void (*mTakeAway)(Files& files);
        bool mFullDisk; // the list made again must not be written
    };
    const Case cases[] = {
        {"missing", [](Files& files) { std::filesystem::remove(files.User("users.dat")); }, true},
        {"unreadable",
         [](Files& files)
         {
             std::filesystem::remove(files.User("users.dat"));
             std::filesystem::create_directory(files.User("users.dat"));
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Files files;
        const std::string list = PutListOfTwo(files);
        // A start: the names it offers, then the act and the save.
        auto start = [&files](bool fullDisk, void (*act)(TestProfileMgr & manager))
        {
            TestProfileMgr manager(&files.mApp);
            std::unique_ptr<FullDisk> full(fullDisk ? new FullDisk() : nullptr);
            EXPECT_TRUE(manager.LoadProfiles(LarkString()));
            const std::vector<std::string> offered = NamesOf(manager);
            act(manager);
            manager.SaveProfiles();
            return offered;
        };
        // Bob current, as the settings then say.
        start(false,
              [](TestProfileMgr& manager) { manager.SetCurrentProfile(manager.FindProfileById(1, true)); });
        c.mTakeAway(files);
        // Session A: Bob renamed Rob while the list is gone; the next start
        // with it still gone keeps the rename.
        EXPECT_EQ(start(c.mFullDisk,
                        [](TestProfileMgr& manager)
                        {
                            manager.FindProfileById(1, false)->mName = "Rob";
                            manager.mListDirty = true;
                        }),
                  (std::vector<std::string>{"Bob", "user002"}));
        ASSERT_FALSE(KeptNameValues(files).empty());
        EXPECT_EQ(start(c.mFullDisk, [](TestProfileMgr&) {}), (std::vector<std::string>{"Rob", "user002"}));
        // The list back, read whole: its names, and the key gone.
        std::filesystem::remove_all(files.User("users.dat"));
        files.Put("users.dat", list);
        EXPECT_EQ(start(false, [](TestProfileMgr&) {}), (std::vector<std::string>{"Bob", "Cy"}));
        EXPECT_TRUE(KeptNameValues(files).empty());
        EXPECT_EQ(files.Read("users.dat"), list);
        // Gone again: no rename comes back.
        c.mTakeAway(files);
        EXPECT_EQ(start(false, [](TestProfileMgr&) {}), (std::vector<std::string>{"Bob", "user002"}));
    }
}

// A last id put right whose copy cannot be kept (a full disk): the list is
// left as it is and told so, its players play on from their files.
TEST(ProfileMgr, ALastIdPutRightWhoseCopyCannotBeKeptLeavesTheListAsItIs)
{
    Files files;
    const std::string top = Fixture("users_last_id_top.dat");
    files.Put("users.dat", top);
    files.Put("user3.dat", Fixture("p13_signed.dat"));
    TestProfileMgr manager(&files.mApp);
    {
        FullDisk full;
        ASSERT_TRUE(manager.LoadProfiles(LarkString()));
    }
    ASSERT_EQ(files.Problems(), std::vector<UserFileReport::Problem>{UserFileReport::kDamagedLeft});
    EXPECT_EQ(files.mReports[0].mThen, UserFileReport::kPlayersFromFiles);
    EXPECT_TRUE(manager.mListReadOnly);
    EXPECT_EQ(NamesOf(manager), (std::vector<std::string>{"Ann", "Bo"}));
    Profile* cy = manager.AddProfile("Cy", true);
    ASSERT_NE(cy, nullptr);
    EXPECT_EQ(cy->mId, 8);
    EXPECT_TRUE(files.Exists("user8.dat"));
    EXPECT_EQ(files.Read("users.dat"), top);
    EXPECT_FALSE(files.Exists("users.dat.bad"));
}

// With the list missing, the copies of damaged lists kept beside it give
// their names, but only the newest few and only copies of a size a list
// has: hundreds of large copies must not hold the start, nor hide older
// copies of a list's size. The newest is the last changed, whatever its
// number (a stray copy at the highest number).
TEST(ProfileMgr, AMissingListReadsOnlyTheNewestKeptCopiesOfAListsSize)
{
    constexpr size_t kListSize = size_t(1) << 20;
    struct Copy
    {
        int mNumber;
        const char* mHolds; // "Ann": the list naming player 3 Ann, "Old": Old; "" empty
        size_t mPadding;    // bytes after it
        int mAgo;           // seconds since its last change
    };
    struct Case
    {
        const char* mName;
        std::vector<Copy> mCopies;
        const char* mNamedAs;
    };
    // Copies 1 to count, each a second newer than the one before; named
    // holds Ann.
    auto numbered = [](int count, int named, size_t padding, int oversizedAbove = INT32_MAX)
    {
        std::vector<Copy> copies;
        for (int n = 1; n <= count; ++n)
            copies.push_back(
                {n, n == named ? "Ann" : "", n > oversizedAbove ? kListSize + 1 : padding, 1000 - n});
        return copies;
    };
    const Case cases[] = {
        {"the newest", numbered(12, 12, 0), "Ann"},
        {"among the newest", numbered(12, 6, 0), "Ann"},
        {"older than the newest eight", numbered(12, 4, 0), "user003"},
        {"larger than any list", {{3, "Ann", kListSize, 10}}, "user003"},
        {"older than eight newer copies larger than any list", numbered(10, 2, 0, 2), "Ann"},
        {"newer than a stray copy at the highest number",
         {{1, "Ann", 0, 10}, {kMaxKeptCopies, "Old", 0, 1000}},
         "Ann"},
        {"a stray copy at the highest number newer",
         {{1, "Ann", 0, 1000}, {kMaxKeptCopies, "Old", 0, 10}},
         "Old"},
    };
    const std::string named = Fixture("users_cut_in_second.dat");
    std::string old = named;
    old.replace(old.find("Ann"), 3, "Old");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Files files;
        files.Put("user3.dat", Fixture("p13_signed.dat"));
        for (const Copy& copy : c.mCopies)
        {
            const std::string name = KeptCopyPath("users.dat", ".bad", copy.mNumber);
            const std::string holds = copy.mHolds == std::string("Ann")   ? named
                                      : copy.mHolds == std::string("Old") ? old
                                                                          : std::string();
            files.Put(name, holds);
            std::filesystem::resize_file(files.User(name), holds.size() + copy.mPadding);
            std::filesystem::last_write_time(files.User(name), std::filesystem::file_time_type::clock::now() -
                                                                   std::chrono::seconds(copy.mAgo));
        }
        TestProfileMgr manager(&files.mApp);
        ASSERT_TRUE(manager.LoadProfiles(LarkString()));
        EXPECT_EQ(NamesOf(manager), std::vector<std::string>{c.mNamedAs});
    }
}

TEST(ProfileMgr, RecoveryRebuildsTheListFromTheProfileFiles)
{
    Files files;
    const std::string oldList = Fixture("users_f1.dat");
    files.Put("users.dat", oldList);
    files.Put("user3.dat", Fixture("p13_signed.dat"));
    files.Put("user7.dat", Fixture("p12_signed.dat"));
    // None of these is a profile file of this program.
    for (const char* name : {"user.dat", "user3.dat.bad", "user007.dat", "userX.dat", "user-2.dat", "user 4.dat",
                             "user99999999999.dat", "users.dat.bad", "_ProfileNames.txt"})
        files.Put(name, "x");
    TestProfileMgr manager(&files.mApp);
    manager.RecoverProfiles();
    EXPECT_EQ(manager.mListSaves, 1); // adds without saving, then saves once
    EXPECT_TRUE(manager.mSaveOnAdd);
    EXPECT_EQ(NamesOf(manager), (std::vector<std::string>{"user003", "user007"}));
    EXPECT_EQ(IdsOf(manager), (std::vector<int32_t>{3, 7}));
    EXPECT_EQ(manager.mLastId, 8);
    EXPECT_EQ(files.Read("users.dat.bak"), oldList);
    ASSERT_NE(manager.Current(), nullptr);
    EXPECT_EQ(manager.Current()->mName.ToStdString(), "user007");
    EXPECT_EQ(manager.Current()->mScore, 777);
    EXPECT_EQ(manager.AddProfile("Ann", true)->mId, 9);

    // The rebuilt list was written once and reads back the same.
    TestProfileMgr again(&files.mApp);
    ASSERT_TRUE(again.LoadProfiles(LarkString()));
    EXPECT_EQ(NamesOf(again), (std::vector<std::string>{"user003", "user007", "Ann"}));
}

TEST(ProfileMgr, DebugProfilesComeAndGo)
{
    Files files;
    TestProfileMgr manager(&files.mApp);
    manager.AddProfile("Ann", true);
    manager.AddProfile("debugprofile03", true);
    manager.CreateDebugProfiles(true);
    EXPECT_EQ(manager.mProfiles.size(), 21u);
    manager.SetCurrentProfile(manager.FindProfile("DebugProfile07", false));
    manager.mCurrentProfile->Save();
    ASSERT_TRUE(files.Exists("user9.dat"));
    manager.CreateDebugProfiles(false);
    EXPECT_EQ(NamesOf(manager), (std::vector<std::string>{"Ann"}));
    EXPECT_EQ(manager.Current(), nullptr);
    EXPECT_FALSE(files.Exists("user9.dat"));
    EXPECT_TRUE(manager.mListDirty);
}

TEST(ProfileMgr, WriteProfileNamesListsIdAndName)
{
    Files files;
    TestProfileMgr manager(&files.mApp);
    manager.AddProfile("Ann", true);
    manager.AddProfile(kWideName, true);
    manager.WriteProfileNames();
    EXPECT_EQ(files.Read("_ProfileNames.txt"), "1 Ann\n2 " + kWideName.ToUTF8() + "\n");
}
