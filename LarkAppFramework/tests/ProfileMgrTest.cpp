#include "profiles/ProfileMgr.h"

#include "tests/support/ProfileTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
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

TEST(ProfileMgr, ReadsListFilesOfEachFormat)
{
    struct Case
    {
        const char* mFixture;
        bool mRead;
        std::vector<std::string> mNames;
        std::vector<int32_t> mIds;
        int32_t mLastId;
        bool mReadOnly;
        bool mDamaged;
    };
    const Case cases[] = {
        {"users_f2.dat", true, {"Ann", kWideName.ToUTF8()}, {3, 7}, 7, false, false},
        {"users_f1.dat", true, {"Bob", "Cy"}, {1, 2}, 2, false, false},
        {"users_f3.dat", true, {}, {}, 0, true, false},
        {"users_truncated.dat", false, {}, {}, 0, false, true},
        {"users_huge_count.dat", false, {}, {}, 0, false, true},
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
        EXPECT_EQ(GetLastPlayerFileReport().empty(), !c.mReadOnly && !c.mDamaged);
        if (c.mDamaged)
        {
            EXPECT_FALSE(files.Exists("users.dat"));
            EXPECT_EQ(files.Read("users.dat.bad"), original);
        }
    }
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
        {"name ignoring case", "ANN", 7, "", "Ann"},
        {"unknown name, then id", "Nobody", 7, "", "Zo\u00eb \u03a9mega"},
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

TEST(ProfileMgr, AListOfANewerFormatIsNeverWrittenOver)
{
    Files files;
    const std::string newer = Fixture("users_f3.dat");
    files.Put("users.dat", newer);
    files.Put("user1.dat", "the newer program's first player");
    TestProfileMgr manager(&files.mApp);
    ASSERT_TRUE(manager.LoadProfiles("Ann"));
    ASSERT_NE(manager.Current(), nullptr);
    EXPECT_EQ(manager.Current()->mId, 2);
    manager.Current()->mDirty = true;
    EXPECT_FALSE(manager.SaveProfiles());
    EXPECT_TRUE(manager.mListDirty);
    EXPECT_NE(GetLastPlayerFileReport().find("not written"), std::string::npos);
    EXPECT_EQ(files.Read("users.dat"), newer);
    EXPECT_EQ(files.Read("user1.dat"), "the newer program's first player");
    EXPECT_TRUE(files.Exists("user2.dat"));
}

// A list cut short, emptied or with a huge count: the players' own files
// are intact, and they make the list again, under the names the damaged
// list still gives; the damaged list is kept aside and the player told.
TEST(ProfileMgr, ADamagedListIsMadeAgainFromThePlayerFilesThatRead)
{
    struct Case
    {
        const char* mFixture; // "" for an empty file
        std::vector<std::string> mNames;
    };
    const Case cases[] = {
        {"users_cut_in_second.dat", {"Ann", "user007"}},
        {"users_huge_count_named.dat", {"Ann", "Bo"}},
        {"users_truncated.dat", {"user003", "user007"}},
        {"", {"user003", "user007"}},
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
        // The player of the settings' id plays on, read from the file.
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

// Only a list that is not there starts afresh: one that is there but gives
// no bytes is left for a run that can read it, with the settings that name
// its current player; a player made meanwhile takes a number no file has.
TEST(ProfileMgr, AListThatCannotBeReadIsLeftAsItIsWithItsSettings)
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
        EXPECT_FALSE(manager.LoadProfiles(LarkString()));
        EXPECT_TRUE(manager.mListReadOnly);
        EXPECT_EQ(manager.Current(), nullptr);
        ASSERT_EQ(files.Problems(), std::vector<UserFileReport::Problem>{UserFileReport::kUnreadable});
        EXPECT_EQ(files.mReports[0].mPath, files.User("users.dat"));

        Profile* added = manager.AddProfile("Bob", true);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->mId, 2);
        manager.SetCurrentProfile(added);
        added->mDirty = true;
        EXPECT_FALSE(manager.SaveProfiles());
        EXPECT_EQ(EntryAt(files.User("users.dat")), before);
        EXPECT_EQ(files.Read("user1.dat"), Fixture("p13_signed.dat"));
        LarkString name;
        int id = 0;
        ASSERT_TRUE(files.mApp.RegistryReadLarkString("UserProfile", name));
        ASSERT_TRUE(files.mApp.RegistryReadInteger("UserProfileInt", id));
        EXPECT_EQ(name.ToStdString(), "Ann");
        EXPECT_EQ(id, 1);
        // Told once, at the read.
        EXPECT_EQ(files.mReports.size(), 1u);
    }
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
