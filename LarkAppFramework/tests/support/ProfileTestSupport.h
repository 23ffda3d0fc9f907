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
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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
    }
    ~Files()
    {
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

    TestFolder mRoot;
    DataFolderScope mScope;
    Lark::TraceApp mApp;
};

// Data version 13: int32 score, from version 13 on int32 gems. A new player
// has -1 in both and is checksummed, as the game's profile is.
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
