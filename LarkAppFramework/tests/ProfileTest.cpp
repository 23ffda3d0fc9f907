#include "profiles/Profile.h"

#include "tests/support/ProfileTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Lark;
using namespace ProfileTest;

namespace
{
// A test profile of the id, loaded from the bytes put in its file.
RefPtr<TestProfile> LoadFrom(const Files& files, int32_t id, const std::string& bytes)
{
    files.Put("user" + std::to_string(id) + ".dat", bytes);
    RefPtr<TestProfile> profile = new TestProfile();
    profile->mId = id;
    profile->Load();
    return profile;
}
}

TEST(Profile, ReadsFixtureFilesByTheirTrailerAndVersion)
{
    struct Case
    {
        const char* mFixture; // "" for no file at all
        bool mChecksummedBefore;
        int32_t mScore;
        int32_t mGems;
        bool mChecksummedAfter;
        bool mNewer;
        bool mDamaged;
    };
    // Before each load the profile holds gems 5: a field the file's version
    // lacks keeps it; a reset gives -1 and sets the flag.
    const Case cases[] = {
        {"p13_signed.dat", true, 1234, 56, true, false, false},
        {"p13_bad_trailer.dat", true, 1234, 56, false, false, false},
        {"p13_twelve_bytes.dat", true, 1234, 56, false, false, false},
        {"p13_unsigned_long.dat", true, 1234, 56, false, false, false},
        {"p13_signed.dat", false, 1234, 56, false, false, false},
        {"p12_signed.dat", true, 777, 5, true, false, false},
        {"p14_newer.dat", false, -1, -1, true, true, false},
        {"p14_unsigned.dat", false, -1, -1, true, true, false},
        {"p13_truncated.dat", false, -1, -1, true, false, true},
        {"p_three_bytes.dat", false, -1, -1, true, false, true},
        // Above ours, but no newer program's file: damage.
        {"p14_unsigned_short.dat", false, -1, -1, true, false, true},
        {"p18_signed.dat", false, -1, -1, true, false, true},
        {"p_random64.dat", false, -1, -1, true, false, true},
        {"p0_version.dat", false, -1, -1, true, false, true},
        {"", false, -1, -1, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mFixture);
        Files files;
        std::string original;
        if (*c.mFixture != 0)
        {
            original = Fixture(c.mFixture);
            files.Put("user3.dat", original);
        }
        RefPtr<TestProfile> profile = new TestProfile();
        profile->mId = 3;
        profile->mScore = 0;
        profile->mGems = 5;
        profile->mChecksummed = c.mChecksummedBefore;
        profile->Load();
        EXPECT_EQ(profile->mScore, c.mScore);
        EXPECT_EQ(profile->mGems, c.mGems);
        EXPECT_EQ(profile->mChecksummed, c.mChecksummedAfter);
        EXPECT_EQ(profile->mFileWasNewer, c.mNewer);
        EXPECT_EQ(profile->mFileWasDamaged, c.mDamaged);
        EXPECT_FALSE(profile->mDirty);
        // Problems are reported; a newer file stays, a damaged one is kept aside.
        EXPECT_EQ(GetLastPlayerFileReport().empty(), !c.mNewer && !c.mDamaged);
        if (c.mDamaged)
        {
            EXPECT_FALSE(files.Exists("user3.dat"));
            EXPECT_EQ(files.Read("user3.dat.bad"), original);
        }
        // Only a newer program's file is never saved over.
        profile->mDirty = true;
        EXPECT_EQ(profile->SaveIfDirty(), !c.mNewer);
        if (c.mNewer)
        {
            EXPECT_EQ(files.Read("user3.dat"), original);
        }
    }
}

TEST(Profile, SaveWritesVersionDataAndTheTrailerOfAChecksummedProfile)
{
    Files files;
    RefPtr<TestProfile> profile = new TestProfile();
    profile->mId = 3;
    profile->mScore = 1234;
    profile->mGems = 56;
    profile->mDirty = true;
    EXPECT_EQ(profile->GetFilePath(), "users/user3.dat");
    ASSERT_TRUE(profile->SaveIfDirty());
    EXPECT_FALSE(profile->mDirty);
    // The same bytes as the script's encoder, keyed with the same key.
    EXPECT_EQ(files.Read("user3.dat"), Fixture("p13_signed.dat"));

    profile->mChecksummed = false;
    ASSERT_TRUE(profile->Save());
    EXPECT_EQ(files.Read("user3.dat"), Fixture("p13_twelve_bytes.dat"));

    // A clean profile is not written.
    files.Put("user3.dat", "untouched");
    EXPECT_TRUE(profile->SaveIfDirty());
    EXPECT_EQ(files.Read("user3.dat"), "untouched");
}

TEST(Profile, FileNamesFollowIdAndPrefix)
{
    Files files;
    class NetProfile : public Profile
    {
    public:
        std::string GetFilePrefix() override { return "net"; }
    };
    RefPtr<Profile> plain = new Profile();
    EXPECT_EQ(plain->GetFilePath(), "users/user0.dat");
    RefPtr<Profile> net = new NetProfile();
    net->mId = 12;
    EXPECT_EQ(net->GetFilePath(), "users/net12.dat");
    net->mId = -2;
    EXPECT_EQ(net->GetFilePath(), "users/net-2.dat");
}

// The player is told before play that nothing is kept, and a save says
// that it wrote nothing.
TEST(Profile, ANewerFileIsNeverWrittenOver)
{
    Files files;
    const std::string newer = Fixture("p14_newer.dat");
    RefPtr<TestProfile> profile = LoadFrom(files, 5, newer);
    ASSERT_EQ(files.Problems(), std::vector<UserFileReport::Problem>{UserFileReport::kNewer});
    EXPECT_EQ(files.mReports[0].mThen, UserFileReport::kPlayerNotKept);
    profile->mScore = 10;
    profile->mDirty = true;
    EXPECT_FALSE(profile->SaveIfDirty());
    EXPECT_EQ(files.Read("user5.dat"), newer);
    EXPECT_EQ(files.mReports.size(), 1u);
}

// Only a file that is not there starts afresh: one that is there but gives
// no bytes is left for a run that can read it, and this player is not saved.
TEST(Profile, AFileThatCannotBeReadIsNeverWrittenOver)
{
    for (const Unreadable& c : UnreadableCases())
    {
        SCOPED_TRACE(c.mName);
        Files files;
        c.mMake(files.User("user5.dat"));
        const std::string before = EntryAt(files.User("user5.dat"));
        RefPtr<TestProfile> profile = new TestProfile();
        profile->mId = 5;
        profile->mScore = 10;
        profile->Load();
        EXPECT_EQ(profile->mScore, -1);
        EXPECT_TRUE(profile->mFileWasUnreadable);
        EXPECT_FALSE(profile->mFileWasDamaged);
        ASSERT_EQ(files.Problems(), std::vector<UserFileReport::Problem>{UserFileReport::kUnreadable});
        EXPECT_EQ(files.mReports[0].mPath, files.User("user5.dat"));
        EXPECT_EQ(files.mReports[0].mThen, UserFileReport::kPlayerNotKept);
        profile->mScore = 20;
        profile->mDirty = true;
        EXPECT_FALSE(profile->SaveIfDirty());
        EXPECT_EQ(EntryAt(files.User("user5.dat")), before);
        EXPECT_EQ(files.mReports.size(), 1u);
    }
}

TEST(Profile, AnEmptyFileIsKeptAsideAsDamaged)
{
    Files files;
    RefPtr<TestProfile> profile = LoadFrom(files, 4, "");
    EXPECT_TRUE(profile->mFileWasDamaged);
    ASSERT_EQ(files.Problems(), std::vector<UserFileReport::Problem>{UserFileReport::kDamaged});
    EXPECT_EQ(files.mReports[0].mAside, files.User("user4.dat.bad"));
    EXPECT_TRUE(files.Exists("user4.dat.bad"));
    profile->mScore = 1234;
    profile->mGems = 56;
    ASSERT_TRUE(profile->Save());
    EXPECT_EQ(files.Read("user4.dat"), Fixture("p13_signed.dat"));
}

// A value put right while reading: the rest of the file is read, a copy
// of the file as it was stays beside it, the player is told, and the next
// save writes the value put right, so that none of it comes back.
// A file larger than any this program writes is damage: none of it is read,
// it is kept aside by a rename (a copy of a sparse file of gigabytes would
// take the time and the disk), and the player starts afresh.
TEST(Profile, AFileLargerThanTheBoundIsMovedAsideUnread)
{
    for (uint64_t size : {kMaxPlayerFileBytes + 1, uint64_t(4) << 30})
    {
        SCOPED_TRACE(size);
        Files files;
        files.Put("user4.dat", Fixture("p13_signed.dat"));
        ASSERT_EQ(::truncate(files.User("user4.dat").c_str(), off_t(size)), 0);
        struct stat before;
        ASSERT_EQ(::stat(files.User("user4.dat").c_str(), &before), 0);
        RefPtr<TestProfile> profile = new TestProfile();
        profile->mId = 4;
        profile->Load();
        EXPECT_TRUE(profile->mFileWasDamaged);
        EXPECT_EQ(profile->mScore, -1);
        ASSERT_EQ(files.Problems(), std::vector<UserFileReport::Problem>{UserFileReport::kDamaged});
        EXPECT_NE(files.mReports[0].mText.find(kTooLargePlayerFileWhy), std::string::npos)
            << files.mReports[0].mText;
        struct stat aside;
        ASSERT_EQ(::stat(files.User("user4.dat.bad").c_str(), &aside), 0);
        EXPECT_EQ(aside.st_ino, before.st_ino) << "moved, not copied";
        EXPECT_EQ(uint64_t(aside.st_size), size);
        EXPECT_FALSE(files.Exists("user4.dat"));
    }
}

TEST(Profile, AValuePutRightKeepsACopyOfTheFileAsItWas)
{
    Files files;
    const std::string original = Fixture("p13_score_minus40.dat");
    RefPtr<TestProfile> profile = LoadFrom(files, 3, original);
    EXPECT_EQ(profile->mScore, -1);
    EXPECT_EQ(profile->mGems, 56);
    EXPECT_TRUE(profile->mChecksummed);
    EXPECT_FALSE(profile->mFileWasDamaged);
    ASSERT_EQ(files.Problems(), std::vector<UserFileReport::Problem>{UserFileReport::kRepaired});
    EXPECT_EQ(files.mReports[0].mAside, files.User("user3.dat.bad"));
    EXPECT_NE(files.mReports[0].mText.find("score -40"), std::string::npos) << files.mReports[0].mText;
    EXPECT_EQ(files.Read("user3.dat"), original);
    EXPECT_EQ(files.Read("user3.dat.bad"), original);
    EXPECT_TRUE(profile->mDirty);
    ASSERT_TRUE(profile->SaveIfDirty());
    EXPECT_EQ(files.Read("user3.dat.bad"), original);
    // Written as put right, the file reads without a repair.
    profile->Load();
    EXPECT_FALSE(profile->mDirty);
    EXPECT_EQ(files.mReports.size(), 1u);
}

// On a full disk the copy cannot be made: the file is left as it is, as a
// damaged file that cannot be set aside is, and this player starts afresh
// for now, told so; with room again the next load puts it right.
TEST(Profile, AValuePutRightWhoseCopyCannotBeKeptLeavesTheFileAsItIs)
{
    Files files;
    const std::string original = Fixture("p13_score_minus40.dat");
    files.Put("user3.dat", original);
    RefPtr<TestProfile> profile = new TestProfile();
    profile->mId = 3;
    {
        FullDisk full;
        profile->Load();
    }
    ASSERT_EQ(files.Problems(), std::vector<UserFileReport::Problem>{UserFileReport::kDamagedLeft});
    EXPECT_EQ(files.mReports[0].mThen, UserFileReport::kPlayerNotKept);
    EXPECT_NE(files.mReports[0].mText.find("score -40"), std::string::npos) << files.mReports[0].mText;
    EXPECT_TRUE(profile->mFileKept);
    EXPECT_EQ(profile->mGems, -1) << "starts afresh";
    profile->mScore = 99;
    profile->mDirty = true;
    EXPECT_FALSE(profile->SaveIfDirty());
    EXPECT_EQ(files.Read("user3.dat"), original);
    EXPECT_EQ(files.Names(), std::vector<std::string>{"user3.dat"});

    RefPtr<TestProfile> again = LoadFrom(files, 3, original);
    EXPECT_EQ(again->mGems, 56);
    EXPECT_EQ(files.mReports.back().mProblem, UserFileReport::kRepaired);
    EXPECT_EQ(files.Read("user3.dat.bad"), original);
}

TEST(Profile, ADamagedFileIsKeptAsideBeforeTheNextSave)
{
    Files files;
    const std::string damaged = Fixture("p13_truncated.dat");
    RefPtr<TestProfile> profile = LoadFrom(files, 4, damaged);
    EXPECT_NE(GetLastPlayerFileReport().find("user4.dat.bad"), std::string::npos) << GetLastPlayerFileReport();
    profile->mScore = 1234;
    profile->mGems = 56;
    ASSERT_TRUE(profile->Save());
    EXPECT_EQ(files.Read("user4.dat"), Fixture("p13_signed.dat"));
    EXPECT_EQ(files.Read("user4.dat.bad"), damaged);
}

TEST(Profile, NoSaveWritesNothingAndAFailedWriteStaysDirty)
{
    // A stand-in saves nothing, and so needs no application to save.
    {
        ASSERT_EQ(gLarkApp, nullptr);
        RefPtr<TestProfile> standIn = new TestProfile();
        standIn->mNoSave = true;
        standIn->mDirty = true;
        EXPECT_TRUE(standIn->SaveIfDirty());
        EXPECT_FALSE(standIn->mDirty);
    }
    Files files;
    RefPtr<TestProfile> placeholder = new TestProfile();
    placeholder->mId = -1;
    placeholder->mNoSave = true;
    placeholder->mDirty = true;
    EXPECT_TRUE(placeholder->SaveIfDirty());
    EXPECT_FALSE(placeholder->mDirty);
    EXPECT_FALSE(files.Exists("user-1.dat"));

    // A folder in the file's place: the write fails, the old entry stays.
    std::filesystem::create_directories(files.User("user6.dat/inside"));
    RefPtr<TestProfile> profile = new TestProfile();
    profile->mId = 6;
    profile->mDirty = true;
    EXPECT_FALSE(profile->SaveIfDirty());
    EXPECT_TRUE(profile->mDirty);
    EXPECT_NE(GetLastPlayerFileReport().find("could not be written"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(files.User("user6.dat/inside")));
}

TEST(Profile, DeleteFileRemovesItAndCallsTheHook)
{
    Files files;
    class CountingProfile : public TestProfile
    {
    public:
        int mDeleted = 0;
        void OnFileDeleted() override { ++mDeleted; }
    };
    RefPtr<CountingProfile> profile = new CountingProfile();
    profile->mId = 2;
    ASSERT_TRUE(profile->Save());
    ASSERT_TRUE(files.Exists("user2.dat"));
    profile->DeleteFile();
    EXPECT_FALSE(files.Exists("user2.dat"));
    EXPECT_EQ(profile->mDeleted, 1);
}

namespace
{
// A profile of about 256 KB of one byte value, so that a save takes a while.
class BulkProfile : public TestProfile
{
public:
    std::string mBulk;
    void SyncData(DataSync& sync) override
    {
        TestProfile::SyncData(sync);
        int32_t size = int32_t(mBulk.size());
        sync.SyncLong(size);
        if (sync.IsReading())
        {
            if (size < 0 || size > sync.GetReader()->GetBytesLeft())
                ThrowOakException("bulk size %d", int(size));
            mBulk.assign(size_t(size), '\0');
        }
        sync.SyncBytes(mBulk.data(), size);
    }
};

// The child: saves the profile again and again, alternating between two
// contents, and writes one byte to the pipe after each completed save. It
// never returns; the parent kills it.
[[noreturn]] void SaveForever(BulkProfile& profile, int pipe)
{
    for (uint32_t round = 0;; ++round)
    {
        profile.mScore = int32_t(round % 2);
        profile.mBulk.assign(256 * 1024, round % 2 == 0 ? 'A' : 'B');
        profile.Save();
        char done = 1;
        if (write(pipe, &done, 1) != 1)
            _exit(2);
    }
}
}

TEST(Profile, AKilledSaveLeavesTheOldOrTheNewFile)
{
    Files files;
    RefPtr<BulkProfile> first = new BulkProfile();
    first->mId = 9;
    first->mBulk.assign(256 * 1024, 'A');
    first->mScore = 0;
    ASSERT_TRUE(first->Save());
    // Killed after different numbers of completed saves: the kill lands at
    // whatever point the next save has reached.
    for (int saves : {1, 2, 3, 5, 8, 13})
    {
        SCOPED_TRACE(saves);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            close(fds[0]);
            SaveForever(*first, fds[1]);
        }
        close(fds[1]);
        int seen = 0;
        char byte = 0;
        while (seen < saves && read(fds[0], &byte, 1) == 1)
            ++seen;
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(fds[0]);
        EXPECT_EQ(seen, saves);
        EXPECT_TRUE(WIFSIGNALED(status));

        RefPtr<BulkProfile> read = new BulkProfile();
        read->mId = 9;
        read->Load();
        EXPECT_FALSE(read->mFileWasDamaged) << GetLastPlayerFileReport();
        EXPECT_TRUE(read->mChecksummed);
        ASSERT_EQ(read->mBulk.size(), 256u * 1024u);
        char expected = read->mScore == 0 ? 'A' : 'B';
        EXPECT_EQ(read->mBulk.find_first_not_of(expected), std::string::npos);
    }
}
