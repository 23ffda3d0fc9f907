/*
 * Tests how NetProfileMgr keeps the list of network opponents in netusers.dat, and how NetProfile
 * and the profile dialogs present them. Each test builds NetFiles, which points the data folder,
 * the registry and the profile folder at a fresh TestFolder, so no file outlives its test. Fixture
 * loads reference list files to load or to compare byte for byte. A manager is made with new, held
 * in a RefPtr and filled by AddAddressProfile or UseAddress; it is then saved and read back by a
 * second manager to see what survives. Names, AddProfiles and ListLines turn manager and widget
 * state into plain strings.
 */
#include "net/NetProfile.h"
#include "net/NetProfileDialogs.h"
#include "net/NetProfileMgr.h"

#include "profiles/PlayerFiles.h"
#include "tests/support/DataFolderScope.h"
#include "tests/support/FixedFont.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TraceApp.h"

#include "registry/Registry.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/ListWidget.h"
#include "widgets/SimpleCheckbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

using namespace Lark;

namespace
{
std::string ReadBytes(const std::string& path)
{
    // A missing file reads as an empty string, which Fixture reports.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Fixture(const std::string& name)
{
    std::string bytes = ReadBytes(std::string(GLIMMER_TEST_DATA_DIR) + "/data/netprofiles/" + name);
    EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
    return bytes;
}

// An application whose user data and settings live in the test's folder,
// with the profile folder "users/".
struct NetFiles
{
    // mScope is built from mRoot, which works because members are constructed in declaration order
    // and mRoot comes first.
    NetFiles() : mScope(mRoot.Path("data"))
    {
        // The global registry is released and reloaded from the test folder, so settings go to its
        // registry.bin; the destructor releases it again.
        RegistryRelease();
        RegistryLoad(mRoot.Path("registry.bin"));
        mApp.mRegistryKey = "Glimmer Test Team\\NetProfiles";
        SetProfileFolder("users/");
        // Clears the report text that tests later search for "newer" or "cannot be read".
        ClearLastPlayerFileReport();
    }
    ~NetFiles()
    {
        // Resets the profile folder so the setting does not carry into other tests.
        SetProfileFolder("");
        RegistryRelease();
    }
    std::string User(const std::string& name) const { return mRoot.Path("data/users/" + name); }
    void Put(const std::string& name, const std::string& bytes) const { mRoot.Write("data/users/" + name, bytes); }
    std::string Read(const std::string& name) const { return ReadBytes(User(name)); }

    TestFolder mRoot;
    DataFolderScope mScope;
    TraceApp mApp;
};

// Profile names in list order, temporary ones marked " (temp)", the form every expectation uses.
std::vector<std::string> Names(NetProfileMgr& manager)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < manager.mProfiles.size(); ++i)
        names.push_back(manager.GetNetProfile(i)->mName.ToStdString() +
                        (manager.GetNetProfile(i)->mTemporary ? " (temp)" : ""));
    return names;
}
}

TEST(NetProfileMgr, WritesTheListFileByteForByte)
{
    NetFiles files;
    RefPtr<NetProfileMgr> manager(new NetProfileMgr(&files.mApp));
    // The default port 35110 is stripped, so this profile reads back as 10.0.0.5.
    NetProfile* tom = manager->AddAddressProfile("10.0.0.5:35110");
    tom->mLabel = "Typed Tom";
    tom->mLabelTyped = true;
    NetProfile* opal = manager->AddAddressProfile("host.example:4000");
    opal->SetOpponentLabel("Opal");
    manager->SetStunServer("stun.example.org:3478");
    // The list must match the version 2 reference file byte for byte. The second profile added is
    // saved as current under netUserProfile.
    ASSERT_TRUE(manager->SaveProfiles());
    EXPECT_EQ(files.Read("netusers.dat"), Fixture("netusers_v2.dat"));
    LarkString current;
    EXPECT_TRUE(files.mApp.RegistryReadLarkString("netUserProfile", current));
    EXPECT_EQ(current.ToStdString(), "host.example:4000");
}

// Both reference files load to the same two profiles; the version 1 list carries no address
// server, so the default is used.
TEST(NetProfileMgr, ReadsEachManagerVersion)
{
    struct Case
    {
        const char* mFixture;
        const char* mStun;
    };
    const Case cases[] = {
        {"netusers_v2.dat", "stun.example.org:3478"},
        {"netusers_v1.dat", NetProfileMgr::kDefaultStunServer},
    };
    for (const Case& c : cases)
    {
        NetFiles files;
        files.Put("netusers.dat", Fixture(c.mFixture));
        RefPtr<NetProfileMgr> manager(new NetProfileMgr(&files.mApp));
        ASSERT_TRUE(manager->LoadProfiles(LarkString())) << c.mFixture;
        EXPECT_EQ(Names(*manager), (std::vector<std::string>{"10.0.0.5", "host.example:4000"})) << c.mFixture;
        EXPECT_EQ(manager->mStunServer, c.mStun) << c.mFixture;
        EXPECT_EQ(manager->mCounter, 2u);
        EXPECT_TRUE(manager->mSortByRecent);
        NetProfile* tom = manager->GetNetProfile(0);
        EXPECT_TRUE(tom->mLabelTyped);
        EXPECT_EQ(tom->mLabel.ToStdString(), "Typed Tom");
        EXPECT_EQ(manager->GetNetProfile(1)->mNumber, 2u);
        // No setting: the last profile is current.
        EXPECT_EQ(manager->GetCurrentNetProfile(), manager->GetNetProfile(1));
    }
}

TEST(NetProfileMgr, DamagedOrNewerListsAreKept)
{
    {
        NetFiles files;
        // The first 30 bytes of a valid list count as damage. They are copied to netusers.dat.bad,
        // the list starts empty, and saving succeeds while the .bad copy stays unchanged.
        std::string damaged = Fixture("netusers_v2.dat").substr(0, 30);
        files.Put("netusers.dat", damaged);
        RefPtr<NetProfileMgr> manager(new NetProfileMgr(&files.mApp));
        manager->LoadProfiles(LarkString());
        EXPECT_TRUE(manager->mProfiles.empty());
        EXPECT_EQ(files.Read("netusers.dat.bad"), damaged);
        manager->AddAddressProfile("10.1.1.1");
        EXPECT_TRUE(manager->SaveProfiles());
        EXPECT_EQ(files.Read("netusers.dat.bad"), damaged);
    }
    {
        NetFiles files;
        // A version 3 list loads with success but no profiles, and the report says newer. Saving
        // is refused, so the file stays byte for byte.
        std::string newer = Fixture("netusers_v3.dat");
        files.Put("netusers.dat", newer);
        RefPtr<NetProfileMgr> manager(new NetProfileMgr(&files.mApp));
        EXPECT_TRUE(manager->LoadProfiles(LarkString()));
        EXPECT_TRUE(manager->mProfiles.empty());
        EXPECT_NE(GetLastPlayerFileReport().find("newer"), std::string::npos);
        manager->AddAddressProfile("10.1.1.1");
        EXPECT_FALSE(manager->SaveProfiles());
        EXPECT_EQ(files.Read("netusers.dat"), newer);
    }
    {
        // There but unreadable (a link that leads nowhere): the friends and
        // the address server it holds are kept for a run that can read it.
        NetFiles files;
        std::filesystem::create_directories(files.User(""));
        // The link's target does not exist, so netusers.dat is there but cannot be read.
        std::filesystem::create_symlink(files.User("elsewhere.dat"), files.User("netusers.dat"));
        RefPtr<NetProfileMgr> manager(new NetProfileMgr(&files.mApp));
        manager->LoadProfiles(LarkString());
        EXPECT_TRUE(manager->mProfiles.empty());
        EXPECT_NE(GetLastPlayerFileReport().find("cannot be read"), std::string::npos) << GetLastPlayerFileReport();
        manager->UseAddress("10.1.1.1");
        manager->AddAddressProfile("10.1.1.1");
        manager->SetStunServer("stun.example.org:3478");
        // The save is refused; the link remains and its target is never created.
        EXPECT_FALSE(manager->SaveProfiles());
        EXPECT_TRUE(std::filesystem::is_symlink(files.User("netusers.dat")));
        EXPECT_FALSE(std::filesystem::exists(files.User("elsewhere.dat")));
    }
}

// Only a manager version a small step above ours on a list that reads as
// ours does is a newer program's: any other version word (as random bytes
// give) is damage, kept aside, and the list starts empty.
TEST(NetProfileMgr, OnlyAPlausibleVersionIsANewerPrograms)
{
    // Overwrites the four bytes from offset 4 with the version, low byte first: version 6 gives 06
    // 00 00 00.
    auto withVersion = [](std::string bytes, uint32_t version) {
        for (int i = 0; i < 4; ++i)
            bytes[size_t(4 + i)] = char(version >> (8 * i));
        return bytes;
    };
    const std::string v2 = Fixture("netusers_v2.dat");
    struct Case
    {
        const char* mWhat;
        std::string mBytes;
        bool mNewer;
    };
    // Versions 3 and 6 on a readable list count as newer and make the list read-only. Versions 7,
    // 0x41414141 and 0 count as damage, and so does version 3 on a list cut to 30 bytes.
    const Case cases[] = {
        {"version 3", Fixture("netusers_v3.dat"), true},
        {"version 6", withVersion(v2, 6), true},
        {"version 7", withVersion(v2, 7), false},
        {"version 0x41414141", withVersion(v2, 0x41414141), false},
        {"version 0", withVersion(v2, 0), false},
        {"version 3 whose players do not read", withVersion(v2, 3).substr(0, 30), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        NetFiles files;
        files.Put("netusers.dat", c.mBytes);
        RefPtr<NetProfileMgr> manager(new NetProfileMgr(&files.mApp));
        manager->LoadProfiles(LarkString());
        EXPECT_TRUE(manager->mProfiles.empty());
        EXPECT_EQ(manager->mListReadOnly, c.mNewer);
        if (c.mNewer)
        {
            EXPECT_EQ(files.Read("netusers.dat"), c.mBytes);
        }
        else
        {
            EXPECT_EQ(files.Read("netusers.dat.bad"), c.mBytes);
            manager->AddAddressProfile("10.1.1.1");
            EXPECT_TRUE(manager->SaveProfiles());
        }
    }
}

TEST(NetProfileMgr, TypedAddressesAndTemporaryProfiles)
{
    struct Case
    {
        std::vector<const char*> mTyped; // "+" before an address: a duel starts with it
        std::vector<std::string> mNames;
        std::vector<std::string> mAfterReload;
    };
    // A typed address makes only a temporary profile, and with the default port 35110 the first
    // row's entries are one profile. A second typed address replaces the temporary one. Temporary
    // profiles are not saved, so only "+" entries survive a reload. A "+" add turns an existing
    // temporary profile permanent, and typing a saved address leaves it permanent.
    const Case cases[] = {
        {{"10.0.0.5:35110", "10.0.0.5"}, {"10.0.0.5 (temp)"}, {}},
        {{"10.0.0.5:4000"}, {"10.0.0.5:4000 (temp)"}, {}},
        {{"10.0.0.5", "10.0.0.6"}, {"10.0.0.6 (temp)"}, {}},
        {{"+10.0.0.5:35110", "10.0.0.5"}, {"10.0.0.5"}, {"10.0.0.5"}},
        {{"+10.0.0.5", "10.0.0.7", "10.0.0.8"}, {"10.0.0.5", "10.0.0.8 (temp)"}, {"10.0.0.5"}},
        {{"10.0.0.7", "+10.0.0.7"}, {"10.0.0.7"}, {"10.0.0.7"}},
    };
    for (const Case& c : cases)
    {
        NetFiles files;
        RefPtr<NetProfileMgr> manager(new NetProfileMgr(&files.mApp));
        for (const char* typed : c.mTyped)
        {
            if (typed[0] == '+')
                manager->AddAddressProfile(typed + 1);
            else
                manager->UseAddress(typed);
        }
        EXPECT_EQ(Names(*manager), c.mNames) << c.mTyped.back();
        ASSERT_TRUE(manager->SaveProfiles());
        RefPtr<NetProfileMgr> again(new NetProfileMgr(&files.mApp));
        again->LoadProfiles(LarkString());
        EXPECT_EQ(Names(*again), c.mAfterReload) << c.mTyped.back();
    }
}

TEST(NetProfileMgr, SavingKeepsTheTwentyMostRecent)
{
    NetFiles files;
    RefPtr<NetProfileMgr> manager(new NetProfileMgr(&files.mApp));
    for (int i = 1; i <= 21; ++i)
        manager->AddAddressProfile(LarkString("10.0.0." + std::to_string(i)));
    manager->AddAddressProfile("10.0.0.1"); // played again: now the most recent
    ASSERT_TRUE(manager->SaveProfiles());
    RefPtr<NetProfileMgr> again(new NetProfileMgr(&files.mApp));
    ASSERT_TRUE(again->LoadProfiles(LarkString()));
    std::vector<std::string> names = Names(*again);
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "10.0.0.1");
    EXPECT_EQ(std::count(names.begin(), names.end(), "10.0.0.2"), 0);
    EXPECT_EQ(again->GetCurrentNetProfile()->mName.ToStdString(), "10.0.0.1");
}

TEST(NetProfile, LabelsFromOpponents)
{
    struct Case
    {
        bool mTyped;
        const char* mOpponent;
        const char* mLabel;
    };
    // A typed label keeps "Mine". Tab, newline and escape are removed, leaving "abc[2Jd". Labels
    // over 30 characters are cut to 30, and an empty name gives an empty label.
    const Case cases[] = {
        {false, "Opal", "Opal"},
        {true, "Opal", "Mine"},
        {false, "a\tb\nc\x1b[2Jd", "abc[2Jd"},
        {false, "123456789012345678901234567890XYZ", "123456789012345678901234567890"},
        {false, "", ""},
    };
    for (const Case& c : cases)
    {
        NetProfile profile;
        profile.mLabel = "Mine";
        profile.mLabelTyped = c.mTyped;
        profile.SetOpponentLabel(c.mOpponent);
        EXPECT_EQ(profile.mLabel.ToStdString(), c.mLabel) << c.mOpponent;
    }
}

TEST(NetProfile, StripsOnlyTheDefaultPort)
{
    // Only exactly 35110 after a non-empty host is stripped; ":35110" alone and "h:351100" keep
    // theirs.
    const std::pair<const char*, const char*> cases[] = {
        {"10.0.0.5:35110", "10.0.0.5"}, {"10.0.0.5", "10.0.0.5"},       {"10.0.0.5:4000", "10.0.0.5:4000"},
        {":35110", ":35110"},           {"h:351100", "h:351100"},       {"host.example:35110", "host.example"},
    };
    for (const auto& c : cases)
    {
        LarkString name = c.first;
        NetProfile::StripDefaultPort(name);
        EXPECT_EQ(name.ToStdString(), c.second);
    }
}

namespace
{
// The network manager's dialogs need the dialog skin.
struct SkinScope
{
    SkinScope() { InstallDefaultDialogSkin(); }
    ~SkinScope() { ClearGlobalDialogSkin(); }
};

// Profiles of (address, label, number) in list order.
void AddProfiles(NetProfileMgr& manager, const std::vector<std::tuple<const char*, const char*, uint32_t>>& entries)
{
    for (const auto& entry : entries)
    {
        NetProfile* profile = manager.AddAddressProfile(std::get<0>(entry));
        profile->mLabel = std::get<1>(entry);
        profile->mNumber = std::get<2>(entry);
    }
}

std::vector<std::string> ListLines(ListWidget* list)
{
    std::vector<std::string> lines;
    for (const LarkString& line : list->mLines)
        lines.push_back(line.ToStdString());
    return lines;
}
}

TEST(NetProfileDialogs, TheListSortsByRecentUseOrByLabel)
{
    NetFiles files;
    SkinScope skin;
    RefPtr<NetProfileMgr> manager(new NetProfileMgr(&files.mApp));
    AddProfiles(*manager, {{"10.0.0.1", "carl", 5}, {"10.0.0.2", "Anna", 9}, {"10.0.0.3", "bob", 7}});
    // Cleared so the later check shows that changing the sort marks the list dirty.
    manager->mListDirty = false;
    manager->ShowUserDialog(nullptr);
    auto* users = dynamic_cast<NetProfileUserDialog*>(files.mApp.GetDialog(0));
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->mWidth, 700);
    EXPECT_EQ(users->mHeight, 500);
    EXPECT_FALSE(users->mNewButton->mVisible);
    EXPECT_TRUE(users->mRecentBox->mChecked);
    // Sorted by recent use, the lines follow number, highest first: 9, 7, 5.
    EXPECT_EQ(ListLines(users->mList), (std::vector<std::string>{"10.0.0.2", "10.0.0.3", "10.0.0.1"}));

    ASSERT_TRUE(users->SelectLineText("10.0.0.3"));
    // Checkbox 1 switches to label order. Anna, bob, carl, compared without case, gives the same
    // lines, so the kept selection is checked by itself.
    users->CheckboxChecked(1, true);
    EXPECT_FALSE(manager->mSortByRecent);
    EXPECT_TRUE(manager->mListDirty);
    EXPECT_FALSE(users->mRecentBox->mChecked);
    EXPECT_TRUE(users->mLabelBox->mChecked);
    EXPECT_EQ(ListLines(users->mList), (std::vector<std::string>{"10.0.0.2", "10.0.0.3", "10.0.0.1"}));
    EXPECT_EQ(users->GetSelectedName().ToStdString(), "10.0.0.3") << "the selection follows its profile";
    EXPECT_EQ(users->GetItem(2)->mLabel.ToStdString(), "carl");
    files.mApp.KillDialog(0);
}

TEST(NetProfileDialogs, RenamingTypesTheLabelAndKeepsTheAddress)
{
    NetFiles files;
    SkinScope skin;
    RefPtr<NetProfileMgr> manager(new NetProfileMgr(&files.mApp));
    AddProfiles(*manager, {{"10.0.0.1", "Opal", 1}, {"10.0.0.2", "Zed", 2}});
    manager->mSortByRecent = false;
    manager->ShowUserDialog(nullptr);
    auto* users = dynamic_cast<NetProfileUserDialog*>(files.mApp.GetDialog(0));
    ASSERT_NE(users, nullptr);
    ASSERT_TRUE(users->SelectLineText("10.0.0.1"));
    users->ButtonDepress(ProfileUserDialog::BUTTON_RENAME);
    auto* rename = dynamic_cast<NetProfileNameDialog*>(files.mApp.GetDialog(2));
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(rename->mWidth, 500);
    EXPECT_EQ(rename->GetEditText().ToStdString(), "Opal");
    // Spaces at both ends are trimmed, and the inner run collapses to one.
    rename->SetEditText("  Zz   Top ", false);
    rename->PressOk();
    EXPECT_EQ(files.mApp.GetDialog(2), nullptr);
    NetProfile* renamed = manager->GetNetProfile(0);
    EXPECT_EQ(renamed->mName.ToStdString(), "10.0.0.1");
    EXPECT_EQ(renamed->mLabel.ToStdString(), "Zz Top");
    EXPECT_TRUE(renamed->mLabelTyped);
    // Sorted by label, the list is filled again: Zed before Zz Top.
    EXPECT_EQ(ListLines(users->mList), (std::vector<std::string>{"10.0.0.2", "10.0.0.1"}));
    // A typed label is not replaced by an opponent's name.
    renamed->SetOpponentLabel("Someone Else");
    EXPECT_EQ(renamed->mLabel.ToStdString(), "Zz Top");
    files.mApp.KillDialog(0);
}

TEST(NetProfileDialogs, TheEmbeddedListShowsTheTenMostRecent)
{
    NetFiles files;
    SkinScope skin;
    RefPtr<NetProfileMgr> manager(new NetProfileMgr(&files.mApp));
    for (int i = 1; i <= 12; ++i)
        manager->AddAddressProfile(LarkString("10.0.0." + std::to_string(i) + ":35110"));
    // Twelve profiles at the default port, so the lines show no port.
    manager->mSortByRecent = false; // the connect dialog's list ignores the choice
    FixedFont font;
    ListWidget combo(0, &font, nullptr);
    {
        NetProfileUserDialog embedded(manager.Get(), &combo);
        std::vector<std::string> lines = ListLines(&combo);
        ASSERT_EQ(lines.size(), 10u);
        EXPECT_EQ(lines.front(), "10.0.0.12");
        EXPECT_EQ(lines.back(), "10.0.0.3");
        // Item 0 is the twelfth profile, at index 11; item 10 is past the ten shown, so it is
        // null.
        EXPECT_EQ(embedded.GetItem(0), manager->GetNetProfile(11));
        EXPECT_EQ(embedded.GetItem(10), nullptr);
    }
    // Once the dialog is destroyed, the widget no longer points back at it.
    EXPECT_EQ(combo.mListener, nullptr);
}
