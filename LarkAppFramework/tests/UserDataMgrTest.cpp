/*
 * Tests UserDataMgr and the LarkAppBase file calls that go through it. Each test uses a fresh test
 * folder whose "data" folder serves as the user data folder. The tests cover names that must stay
 * inside that folder, failed writes that leave nothing behind, and a second folder that takes over
 * and copies files from the first. They also cover the list file of tracked and pending names,
 * damaged and newer lists, and demo recording and playback of user files. ListBytes builds the
 * expected list bytes for comparison with what Save writes.
 */
#include "app/UserDataMgr.h"

#include "app/LarkAppBase.h"
#include "tests/support/DataFolderScope.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TraceApp.h"

#include "streams/Buffer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
// The list file as its layout gives it: version, count, then each name as
// a 16-bit length and its bytes, all little-endian.
struct ListBytes
{
    // Bytes in file order; each call appends to them and returns *this, so calls chain.
    std::string mBytes;

    // Low byte first, so Long(1) appends 01 00 00 00.
    ListBytes& Long(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            mBytes += char(v >> (8 * i));
        return *this;
    }
    ListBytes& Name(const std::string& name)
    {
        // The length goes low byte first, then high byte, then the name itself, so Name("a")
        // appends 01 00 and then 'a'.
        mBytes += char(name.size());
        mBytes += char(name.size() >> 8);
        mBytes += name;
        return *this;
    }
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes; a missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string AsText(const Buffer& buffer)
{
    const uint8_t* data = buffer.GetDataPtr();
    // A null data pointer gives an empty string rather than a string built from null.
    return data == nullptr ? std::string()
                           : std::string(reinterpret_cast<const char*>(data), buffer.GetDataLen());
}

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// An application whose user data folder is the test's "data" folder, with
// a second folder "second" beside it.
class UserFiles
{
public:
    // mRoot is declared first, so it already exists when mScope is built from its path. mApp comes
    // after mScope, so the application is constructed with the scope in force and destroyed before
    // the scope ends.
    UserFiles() : mScope(mRoot.Path("data")) {}

    std::string Data(const std::string& name) const { return mRoot.Path("data/" + name); }
    std::string Second(const std::string& name = "") const { return mRoot.Path("second/" + name); }
    std::string List() const { return Data(UserDataMgr::kFileName); }

    TestFolder mRoot;
    DataFolderScope mScope;
    TraceApp mApp;
};
}

TEST(UserDataMgr, DefaultsKeepEveryFileInTheDataFolderAndNoList)
{
    UserFiles files;
    LarkAppBase& app = files.mApp;
    ASSERT_NE(app.mUserDataMgr, nullptr);
    EXPECT_EQ(app.mUserDataMgr->GetUserDataFolder(), files.Data(""));

    ASSERT_TRUE(app.WriteUserFile("profiles/user1.dat", "abc", 3, false));
    EXPECT_EQ(ReadAll(files.Data("profiles/user1.dat")), "abc");
    Buffer read;
    ASSERT_TRUE(app.ReadUserFile("profiles/user1.dat", read, false));
    EXPECT_EQ(AsText(read), "abc");
    EXPECT_FALSE(app.ReadUserFile("missing.dat", read, false));

    // Without tracking the list is never written, and a list already there
    // (even a damaged one) is neither read nor set aside.
    EXPECT_FALSE(app.mUserDataMgr->IsChanged());
    EXPECT_TRUE(app.mUserDataMgr->Save());
    EXPECT_FALSE(Exists(files.List()));
    // Two bytes, too short to hold even the 4-byte version.
    files.mRoot.Write("data/userdatamgr.dat", std::string("\x01\x00", 2));
    app.mUserDataMgr->Load();
    EXPECT_EQ(ReadAll(files.List()), std::string("\x01\x00", 2));
    EXPECT_FALSE(Exists(files.List() + ".bad"));
}

TEST(UserDataMgr, NamesStayInsideTheDataFolder)
{
    UserFiles files;
    LarkAppBase& app = files.mApp;
    struct Case
    {
        const char* mName;
        bool mAllowed;
    };
    // A ".." that stays inside the folder is allowed. Anything that leaves the folder, or is
    // absolute, empty or carries a drive prefix, is refused for both writing and reading.
    const Case cases[] = {
        {"scores.dat", true},
        {"sub/./scores.dat", true},
        {"sub/../top.dat", true},
        {"../escaped.dat", false},
        {"/tmp/absolute.dat", false},
        {"sub/../../escaped.dat", false},
        {"", false},
        {"C:evil.dat", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(app.WriteUserFile(c.mName, "x", 1, false), c.mAllowed) << c.mName;
        Buffer read;
        EXPECT_EQ(app.ReadUserFile(c.mName, read, false), c.mAllowed) << c.mName;
    }
    // Refused names must leave nothing outside the folder, while sub/../top.dat lands at the top
    // of it.
    EXPECT_FALSE(Exists(files.mRoot.Path("escaped.dat")));
    EXPECT_TRUE(Exists(files.Data("top.dat")));
}

TEST(UserDataMgr, AFailedWriteReportsFalseAndLeavesWhatWasThere)
{
    UserFiles files;
    LarkAppBase& app = files.mApp;
    // A folder in the file's place: the renamed temporary file cannot
    // replace it.
    std::filesystem::create_directories(files.Data("blocked.dat/inside"));
    EXPECT_FALSE(app.WriteUserFile("blocked.dat", "new", 3, false));
    EXPECT_TRUE(std::filesystem::is_directory(files.Data("blocked.dat/inside")));
    // No temporary file is left behind.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(files.Data("")))
        entries += entry.path().filename() != "blocked.dat";
    EXPECT_EQ(entries, 0);
}

TEST(UserDataMgr, SecondFolderCopiesFilesFoundOnlyInTheFirst)
{
    UserFiles files;
    // A separate manager on the same application, so the test can set the second folder and the
    // flags directly.
    UserDataMgr registry(&files.mApp);
    files.mRoot.Write("data/profile.dat", "first");
    registry.SetSecondFolder(files.Second());
    EXPECT_EQ(registry.GetUserDataFolder(), files.Second());

    // With the out flag: the first folder is reported and nothing copied.
    Buffer read;
    bool fromFirst = false;
    // Passing fromFirst reports where the file came from and leaves the second folder untouched.
    ASSERT_TRUE(registry.ReadFile("profile.dat", read, &fromFirst));
    EXPECT_TRUE(fromFirst);
    EXPECT_EQ(AsText(read), "first");
    EXPECT_FALSE(Exists(files.Second("profile.dat")));

    // Without it the file is copied, and from then on read from there.
    ASSERT_TRUE(registry.ReadFile("profile.dat", read));
    EXPECT_EQ(ReadAll(files.Second("profile.dat")), "first");
    // Once a file is copied, the second folder wins: changing the file there changes what is read.
    files.mRoot.Write("second/profile.dat", "second");
    ASSERT_TRUE(registry.ReadFile("profile.dat", read, &fromFirst));
    EXPECT_FALSE(fromFirst);
    EXPECT_EQ(AsText(read), "second");

    // Writes go to the second folder; with copy-back to both.
    ASSERT_TRUE(registry.WriteFile("new.dat", "n", 1));
    EXPECT_TRUE(Exists(files.Second("new.dat")));
    EXPECT_FALSE(Exists(files.Data("new.dat")));
    registry.SetCopyBack(true);
    ASSERT_TRUE(registry.WriteFile("both.dat", "b", 1));
    EXPECT_EQ(ReadAll(files.Data("both.dat")), "b");
}

TEST(UserDataMgr, PendingFilesAreListedAndCopiedOnTheNextLoad)
{
    UserFiles files;
    // The second folder cannot be made: a file stands in its place.
    files.mRoot.Write("second", "not a folder");
    {
        // Tracking is on and the second folder cannot be made, so the write lands in the first
        // folder and the name is kept as tracked.
        UserDataMgr registry(&files.mApp);
        registry.SetTracking(true);
        registry.SetSecondFolder(files.Second());
        registry.Load();
        ASSERT_TRUE(registry.WriteFile("Profile.dat", "p", 1));
        EXPECT_EQ(ReadAll(files.Data("Profile.dat")), "p");
        // Lookups ignore case.
        EXPECT_TRUE(registry.IsTracked("profile.DAT"));
        // Names that differ only in case are one entry.
        registry.MarkPending("PROFILE.dat");
        EXPECT_EQ(registry.GetPendingNames().size(), 1u);
        registry.MarkPending("gone.dat"); // no such file: dropped at load
        ASSERT_TRUE(registry.Save());
        EXPECT_FALSE(registry.IsChanged());
    }
    // Version 1 and count 2, then the names. gone.dat is listed first though it was marked later,
    // and Profile.dat keeps the case it was written with.
    EXPECT_EQ(ReadAll(files.List()), ListBytes().Long(1).Long(2).Name("gone.dat").Name("Profile.dat").mBytes);

    // With the blocking file gone, the next Load can make the second folder. It copies Profile.dat
    // there and drops gone.dat, leaving the list changed so that Save writes an empty list.
    std::filesystem::remove(files.mRoot.Path("second"));
    UserDataMgr registry(&files.mApp);
    registry.SetTracking(true);
    registry.SetSecondFolder(files.Second());
    registry.Load();
    EXPECT_EQ(ReadAll(files.Second("Profile.dat")), "p");
    EXPECT_TRUE(registry.GetPendingNames().empty());
    EXPECT_TRUE(registry.IsChanged());
    ASSERT_TRUE(registry.Save());
    EXPECT_EQ(ReadAll(files.List()), ListBytes().Long(1).Long(0).mBytes);
}

TEST(UserDataMgr, DamagedListsAreSetAsideAndNeverHalfLoaded)
{
    struct Case
    {
        const char* mWhat;
        std::string mBytes;
    };
    // Each list is cut short or overstates its content. The last one claims a 16-byte name but
    // holds only two bytes.
    const Case cases[] = {
        {"version cut short", std::string("\x01\x00", 2)},
        {"count missing", ListBytes().Long(1).mBytes},
        {"count beyond the file", ListBytes().Long(1).Long(3).Name("a").Name("b").mBytes},
        {"huge count", ListBytes().Long(1).Long(0x7FFFFFFF).Name("a").mBytes},
        {"negative count", ListBytes().Long(1).Long(0xFFFFFFFF).mBytes},
        {"name longer than the rest", ListBytes().Long(1).Long(1).mBytes + std::string("\x10\x00"
                                                                                       "ab",
                                                                                       4)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        UserFiles files;
        files.mRoot.Write("data/userdatamgr.dat", c.mBytes);
        UserDataMgr registry(&files.mApp);
        registry.SetTracking(true);
        // This name is marked before Load, yet it is gone afterwards: a damaged list leaves no
        // entries at all, not even ones made before the load.
        registry.MarkPending("before.dat");
        registry.Load();
        EXPECT_TRUE(registry.GetPendingNames().empty());
        EXPECT_FALSE(Exists(files.List()));
        EXPECT_EQ(ReadAll(files.List() + ".bad"), c.mBytes);
        EXPECT_NE(registry.GetLastReport().find(".bad"), std::string::npos) << registry.GetLastReport();
        // The next save writes a fresh list beside the kept one.
        registry.MarkPending("after.dat");
        EXPECT_TRUE(registry.Save());
        EXPECT_EQ(ReadAll(files.List()), ListBytes().Long(1).Long(1).Name("after.dat").mBytes);
    }
}

TEST(UserDataMgr, ANewerListIsLeftUntouched)
{
    UserFiles files;
    // A version 2 list with extra bytes. The manager neither reads it nor overwrites it, and Save
    // reports failure.
    std::string newer = ListBytes().Long(2).Long(1).Name("x.dat").mBytes + "more";
    files.mRoot.Write("data/userdatamgr.dat", newer);
    UserDataMgr registry(&files.mApp);
    registry.SetTracking(true);
    registry.Load();
    EXPECT_TRUE(registry.GetPendingNames().empty());
    registry.MarkPending("mine.dat");
    EXPECT_FALSE(registry.Save());
    EXPECT_EQ(ReadAll(files.List()), newer);
    EXPECT_FALSE(Exists(files.List() + ".bad"));
}

TEST(UserDataMgr, AFailedSaveKeepsTheListMarkedChanged)
{
    UserFiles files;
    // A folder in the list file's place makes Save fail. The list stays marked changed, and the
    // last report is not empty.
    std::filesystem::create_directories(files.List() + "/inside");
    UserDataMgr registry(&files.mApp);
    registry.SetTracking(true);
    registry.MarkPending("a.dat");
    EXPECT_FALSE(registry.Save());
    EXPECT_TRUE(registry.IsChanged());
    EXPECT_FALSE(registry.GetLastReport().empty());
}

TEST(UserDataMgr, TheApplicationLoadsInInitAndSavesAtShutdown)
{
    UserFiles files;
    // Init loads the list with old.dat in it. After clearing that name, Shutdown must save a list
    // with count 0.
    files.mRoot.Write("data/userdatamgr.dat", ListBytes().Long(1).Long(1).Name("old.dat").mBytes);
    TraceApp& app = files.mApp;
    app.mUserDataMgr->SetTracking(true);
    app.Init();
    EXPECT_TRUE(app.mUserDataMgr->IsTracked("old.dat"));
    app.mUserDataMgr->ClearPending("old.dat");
    app.Shutdown();
    EXPECT_EQ(ReadAll(files.List()), ListBytes().Long(1).Long(0).mBytes);
}

TEST(UserDataMgr, UserFilesReplayFromADemoWithoutTouchingTheDisk)
{
    UserFiles files;
    TraceApp& app = files.mApp;
    // The recorded write and read end up in mDemoBuffer, which is copied and replayed below.
    app.mRecording = true;
    ASSERT_TRUE(app.WriteUserFile("save.dat", "recorded", 8, false));
    Buffer read;
    ASSERT_TRUE(app.ReadUserFile("save.dat", read, false));
    Buffer stream = app.mDemoBuffer;

    app.mRecording = false;
    app.mPlayback = true;
    // Playback runs from the start of the copied stream, with the header taken as read and the
    // next update at 0.
    app.mDemoBuffer = stream;
    app.mDemoBuffer.SeekFront();
    app.mDemoNextUpdate = 0;
    app.mDemoHeaderConsumed = true;
    // The file is removed, so the read below can only be answered from the stream, and the write
    // must not recreate the file.
    std::filesystem::remove(files.Data("save.dat"));
    ASSERT_TRUE(app.WriteUserFile("save.dat", "other", 5, false));
    EXPECT_FALSE(Exists(files.Data("save.dat")));
    ASSERT_TRUE(app.ReadUserFile("save.dat", read, false));
    // The read gives the content recorded earlier, not the "other" written during playback.
    EXPECT_EQ(AsText(read), "recorded");
    // Nothing is left for the application to write as a demo file at exit.
    app.mPlayback = false;
    app.mDemoBuffer.Clear();
}
