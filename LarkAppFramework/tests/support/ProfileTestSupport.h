#pragma once

// What the profile tests share: an application whose user data folder and
// settings live in the test's own folder, with the profile folder "users/"
// and the fixture key installed; a small profile class with two fields; and
// the test dialogs that fill the profile manager's dialog slots.

#include "app/LarkAppBase.h"
#include "profiles/PlayerFiles.h"
#include "profiles/Profile.h"
#include "profiles/ProfileMgr.h"
#include "profiles/ProfileNameDialogInterface.h"
#include "profiles/ProfileUserDialogInterface.h"
#include "tests/support/DataFolderScope.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TraceApp.h"
#include "widgets/Dialog.h"

#include "registry/Registry.h"
#include "streams/DataSync.h"
#include "streams/MD5.h"
#include "text/StringUtil.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ProfileTest
{

inline std::string FixturePath(const std::string& name)
{
    return std::string(GLIMMER_TEST_DATA_DIR) + "/fixtures/profiles/" + name;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string Fixture(const std::string& name)
{
    std::string bytes = ReadBytes(FixturePath(name));
    EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
    return bytes;
}

// The key the fixture script signs with, from its key.txt (hex).
inline std::vector<uint8_t> FixtureKey()
{
    std::string hex = ReadBytes(FixturePath("key.txt"));
    std::vector<uint8_t> key;
    for (size_t i = 0; i + 1 < hex.size() && hex[i] != '\n'; i += 2)
        key.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return key;
}

// The application of one test: data folder "data", settings in memory
// from "registry.bin", profile folder "users/", the fixture key.
class Files
{
public:
    Files() : mScope(mRoot.Path("data"))
    {
        Lark::RegistryRelease();
        Lark::RegistryLoad(mRoot.Path("registry.bin"));
        mApp.mRegistryKey = "Glimmer Test Team\\Profiles";
        mApp.mWidth = 1024;
        mApp.mHeight = 768;
        std::vector<uint8_t> key = FixtureKey();
        Lark::SetHmacMd5Key(key.data(), key.size());
        Lark::SetProfileFolder("users/");
        Lark::ClearLastPlayerFileReport();
        Lark::SetPlayerFileReportHook([this](const Lark::UserFileReport& report) { mReports.push_back(report); });
    }
    ~Files()
    {
        Lark::SetPlayerFileReportHook(nullptr);
        Lark::ResetHmacMd5Key();
        Lark::SetProfileFolder("");
        Lark::RegistryRelease();
    }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    // Inside the profile folder.
    std::string User(const std::string& name) const { return mRoot.Path("data/users/" + name); }
    void Put(const std::string& name, const std::string& bytes) const { mRoot.Write("data/users/" + name, bytes); }
    std::string Read(const std::string& name) const { return ReadBytes(User(name)); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(User(name)); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mRoot.Path("data/users")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The problems reported to the player, in order.
    std::vector<Lark::UserFileReport::Problem> Problems() const
    {
        std::vector<Lark::UserFileReport::Problem> problems;
        for (const Lark::UserFileReport& report : mReports)
            problems.push_back(report.mProblem);
        return problems;
    }

    TestFolder mRoot;
    DataFolderScope mScope;
    Lark::TraceApp mApp;
    std::vector<Lark::UserFileReport> mReports;
};

// What can lie in a file's place and give no bytes, for root as for a user:
// a folder, a link that leads nowhere, a link to itself, a named pipe (with
// no writer: opened as a file it would hold the read for good), a link to a
// device; and, where this process is not root, a file it may not read.
struct Unreadable
{
    const char* mName;
    void (*mMake)(const std::string& path);
};

inline std::vector<Unreadable> UnreadableCases()
{
    std::vector<Unreadable> cases = {
        {"a folder", [](const std::string& path) { std::filesystem::create_directories(path + "/inside"); }},
        {"a link that leads nowhere",
         [](const std::string& path) { std::filesystem::create_symlink(path + ".elsewhere", path); }},
        {"a link to itself", [](const std::string& path) { std::filesystem::create_symlink(path, path); }},
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a link to /dev/zero",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
    };
    if (::geteuid() != 0)
        cases.push_back({"a file without read permission", [](const std::string& path) {
                             std::ofstream(path, std::ios::binary) << "bytes";
                             std::filesystem::permissions(path, std::filesystem::perms::none);
                         }});
    return cases;
}

// What lies at the path, without following a link, as a comparable text.
inline std::string EntryAt(const std::string& path)
{
    const auto status = std::filesystem::symlink_status(path);
    if (status.type() == std::filesystem::file_type::symlink)
        return "link to " + std::filesystem::read_symlink(path).string();
    if (status.type() == std::filesystem::file_type::directory)
        return "folder";
    if (status.type() == std::filesystem::file_type::fifo)
        return "named pipe";
    if (status.type() == std::filesystem::file_type::regular)
        return "file " + std::to_string(std::filesystem::file_size(path));
    return "nothing";
}

// Data version 13: int32 score, from version 13 on int32 gems. A new player
// has -1 in both and is checksummed, as the game's profile is. A stored
// score below -1 cannot be right: it is read as -1 and noted as repaired.
class TestProfile : public Lark::Profile
{
public:
    int32_t mScore = 0;
    int32_t mGems = 0;
    int mResets = 0;

    TestProfile() { Reset(); mResets = 0; }
    int32_t GetDataVersion() override { return 13; }
    void Reset() override
    {
        mScore = -1;
        mGems = -1;
        mChecksummed = true;
        ++mResets;
    }
    void SyncData(Lark::DataSync& sync) override
    {
        sync.SyncLong(mScore);
        if (sync.IsReading() && mScore < -1)
        {
            NoteRepair("score " + std::to_string(mScore) + ", read as -1");
            mScore = -1;
        }
        if (sync.GetVersion() >= 13)
            sync.SyncLong(mGems);
    }
};

// The name dialog of the tests: the typed text, cleaned as the game's does.
class TestNameDialog : public Lark::Dialog, public Lark::ProfileNameDialogInterface
{
public:
    explicit TestNameDialog(bool rename)
        : Dialog(nullptr, nullptr, rename ? 2 : 1, true, rename ? "Rename" : "New", "", "", BUTTONS_OK_CANCEL)
    {
        Resize(0, 0, 400, 170);
    }
    Dialog* GetDialog() override { return this; }
    Lark::LarkString GetName() override
    {
        Lark::LarkString cleaned;
        uint32_t previous = ' ';
        for (int i = 0; i < mText.Length(); ++i)
        {
            uint32_t c = mText.CharAt(i);
            if (!(c == ' ' && previous == ' '))
                cleaned.AppendChar(c);
            previous = c;
        }
        return Lark::TrimLarkString(cleaned);
    }
    Lark::LarkString GetEditText() override { return mText; }
    void SetEditText(const Lark::LarkString& text, bool) override { mText = text; }
    Lark::Widget* GetEditWidget() override { return nullptr; }

    Lark::LarkString mText;
};

// The player list of the tests: lines sorted ignoring case, one selection.
class TestUserDialog : public Lark::Dialog, public Lark::ProfileUserDialogInterface
{
public:
    TestUserDialog() : Dialog(nullptr, nullptr, 0, true, "Players", "", "", BUTTONS_OK_CANCEL)
    {
        Resize(0, 0, 350, 350);
    }
    Dialog* GetDialog() override { return this; }
    void FillList(const std::vector<Lark::RefPtr<Lark::Profile>>& profiles) override
    {
        mLines.clear();
        for (const auto& p : profiles)
            mLines.push_back(p->mName);
        Sort();
    }
    void ReplaceSelectedLine(const Lark::LarkString& text) override
    {
        if (!Valid())
            return;
        mLines.erase(mLines.begin() + mSelected);
        mLines.push_back(text);
        Sort();
        SelectLineText(text);
    }
    Lark::LarkString RemoveSelectedLine() override
    {
        if (!Valid())
            return Lark::LarkString();
        mLines.erase(mLines.begin() + mSelected);
        if (mLines.empty())
        {
            mSelected = -1;
            return Lark::LarkString();
        }
        mSelected = std::min<int>(mSelected, int(mLines.size()) - 1);
        return mLines[size_t(mSelected)];
    }
    Lark::LarkString GetSelectedName() override { return Valid() ? mLines[size_t(mSelected)] : Lark::LarkString(); }
    bool SelectLineText(const Lark::LarkString& text) override
    {
        for (size_t i = 0; i < mLines.size(); ++i)
            if (mLines[i].CompareNoCase(text) == 0)
                return SelectLine(int(i));
        return false;
    }
    bool SelectLine(int32_t index) override
    {
        if (index < 0 || size_t(index) >= mLines.size())
            return false;
        mSelected = index;
        return true;
    }
    void Relayout() override {}
    Lark::Widget* GetListWidget() override { return nullptr; }

    std::vector<Lark::LarkString> mLines;
    int mSelected = -1;

private:
    bool Valid() const { return mSelected >= 0 && size_t(mSelected) < mLines.size(); }
    void Sort()
    {
        std::stable_sort(mLines.begin(), mLines.end(),
                         [](const Lark::LarkString& a, const Lark::LarkString& b) { return a.CompareNoCase(b) < 0; });
    }
};

// A manager of TestProfiles whose dialog slots make the test dialogs.
class TestProfileMgr : public Lark::ProfileMgr
{
public:
    explicit TestProfileMgr(Lark::LarkAppBase* app) : ProfileMgr(app, [] { return new TestProfile(); }) {}

    Lark::ProfileNameDialogInterface* CreateNameDialog(bool rename) override { return new TestNameDialog(rename); }
    Lark::ProfileUserDialogInterface* CreateUserDialog() override { return new TestUserDialog(); }

    bool SaveProfiles() override
    {
        ++mListSaves;
        return ProfileMgr::SaveProfiles();
    }

    TestUserDialog* Users() { return dynamic_cast<TestUserDialog*>(mApp->GetDialog(DIALOG_USERS)); }
    TestNameDialog* Name(int id) { return dynamic_cast<TestNameDialog*>(mApp->GetDialog(id)); }
    TestProfile* Current() { return static_cast<TestProfile*>(mCurrentProfile.Get()); }

    int mListSaves = 0;
};

}
