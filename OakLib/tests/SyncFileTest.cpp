#include "streams/SyncFile.h"

#include "core/AppFileHooks.h"
#include "streams/Buffer.h"
#include "streams/DataSync.h"
#include "core/OakException.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// A small record in the stored form: a count, a name and a closing flag bit.
struct Record
{
    int mCount = 0;
    std::string mName;
    bool mDone = false;

    void Sync(DataSync& sync)
    {
        sync.SyncLong(mCount);
        sync.SyncString(mName);
        sync.SyncBool(mDone);
    }
};

// Files kept in memory by installed application hooks; the direct file
// layer comes back when the object goes.
struct MemoryFileHooks
{
    MemoryFileHooks()
    {
        SetAppFileHooks(
            [this](const std::string& path, Buffer& out) {
                auto found = mFiles.find(path);
                if (found == mFiles.end() || found->second.empty())
                    return false;
                out.SetData(found->second);
                return true;
            },
            [this](const std::string& path, const void* data, int length) {
                const uint8_t* bytes = static_cast<const uint8_t*>(data);
                mFiles[path].assign(bytes, bytes + length);
                ++mWrites;
                return true;
            });
    }
    ~MemoryFileHooks() { SetAppFileHooks(nullptr, nullptr); }

    std::map<std::string, std::vector<uint8_t>> mFiles;
    int mWrites = 0;
};

}

TEST(SyncFile, GoesThroughTheApplicationFileHooks)
{
    MemoryFileHooks hooks;
    Record written{7, "seven", true};
    ASSERT_TRUE(WriteSyncToFile("records/seven.dat", [&](DataSync& s) { written.Sync(s); }));
    // 4 + 2 + 5 bytes, and the flag bit stored in one more byte.
    ASSERT_EQ(hooks.mFiles["records/seven.dat"].size(), 12u);

    Record read;
    ASSERT_TRUE(ReadSyncFromFile("records/seven.dat", [&](DataSync& s) { read.Sync(s); }));
    EXPECT_EQ(read.mCount, 7);
    EXPECT_EQ(read.mName, "seven");
    EXPECT_TRUE(read.mDone);
}

TEST(SyncFile, FailuresAreReportedAndKeepTheOldFile)
{
    FileTestFolder folder;
    const std::string file = folder / "record.dat";
    Record record{3, "three", false};
    ASSERT_TRUE(WriteSyncToFile(file, [&](DataSync& s) { record.Sync(s); }));
    const std::string stored = FileTestFolder::ReadFile(file);

    // A record that refuses to be stored writes nothing.
    EXPECT_FALSE(WriteSyncToFile(file, [](DataSync&) { ThrowOakException("not storable"); }));
    EXPECT_EQ(FileTestFolder::ReadFile(file), stored);

    Record read;
    EXPECT_FALSE(ReadSyncFromFile(folder / "missing.dat", [&](DataSync& s) { read.Sync(s); }));
    FileTestFolder::WriteFile(file, stored.substr(0, 8));
    EXPECT_FALSE(ReadSyncFromFile(file, [&](DataSync& s) { read.Sync(s); }));
    // What came before the damage is left for the caller to discard.
    EXPECT_EQ(read.mCount, 3);
}
