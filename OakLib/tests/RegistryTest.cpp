/*
 * Tests the file-backed registry: one tree of case-blind keys holding typed values, filled from a
 * file by RegistryLoad and written back by RegistrySave. Each test runs on the Registry fixture,
 * which releases the tree before and after the test, so every test starts in the state before the
 * first load. The fixture also routes every problem report into lists the test inspects. The cases
 * pin the exact bytes of saved files and how damaged, newer, unreadable and oversized files are
 * handled. They also pin which writes are refused, and that two threads reading and writing at
 * once see whole values.
 */
#include "registry/Registry.h"

#include "streams/DataSync.h"
#include "registry/FRegVal.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Lark;

namespace
{

using Bytes = std::vector<uint8_t>;

// The registry with root -> subkey "A" -> number "V" = 7.
const Bytes kSmallRegistry = {0x02, 0x00, 0x00, 0x00, 0x4d, 0x56, 0x52, 0x46, 0x01, 0x01, 0x00, 0x00,
                              0x00, 0x01, 0x00, 0x41, 0xff, 0xff, 0xff, 0xff, 0x02, 0x01, 0x00, 0x00,
                              0x00, 0x01, 0x00, 0x56, 0xff, 0xff, 0xff, 0xff, 0x04, 0x07, 0x00, 0x00,
                              0x00};
// An empty registry as the program writes it.
const Bytes kEmptyRegistry = {0x02, 0x00, 0x00, 0x00, 'M', 'V', 'R', 'F', 0x00};

// Reads the whole file byte by byte. A file that cannot be opened gives an empty result, which
// callers cannot tell apart from an empty file.
Bytes ReadFile(const std::string& path)
{
    Bytes bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    int c;
    while ((c = std::fgetc(file)) != EOF)
        bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
    return bytes;
}

// The ASSERT returns from this helper only, so the calling test goes on and fails later.
void WriteFile(const std::string& path, const Bytes& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    // Nothing is written for an empty buffer, which leaves a zero-length file.
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

bool WriteNumber(const std::string& key, const std::string& name, uint32_t v)
{
    // A number is always written as 4 bytes.
    return RegistryWriteValue(key, name, FRegVal::kNumber, &v, 4);
}

// The number stored under key\name, or -1 when it cannot be read as one.
int64_t ReadNumber(const std::string& key, const std::string& name)
{
    uint32_t v = 0;
    int type = 0;
    int length = 4;
    // The 4-byte length limits the read to one number. -1 cannot clash with any stored value,
    // because every uint32_t fits in an int64_t, so 0xFFFFFFFF reads back as 4294967295.
    if (!RegistryReadValue(key, name, &type, &v, &length) || type != FRegVal::kNumber)
        return -1;
    return v;
}

// The path of `depth` keys below the root, each named "K".
std::string KeyPathOfDepth(int depth)
{
    // Depth 3 gives K\K\K, and any depth below 2 gives just K.
    std::string path = "K";
    for (int i = 1; i < depth; ++i)
        path += "\\K";
    return path;
}

// Each test gets a fresh folder named after it, a registry as before the
// first load, and a recorder of the reported problems.
class Registry : public testing::Test
{
protected:
    void SetUp() override
    {
        mPath = mFolder / "registry.bin";
        // Releasing first puts the registry back in the state before any load, whatever an earlier
        // test left.
        RegistryRelease();
        // The hook captures this, so TearDown has to clear it before the fixture is destroyed.
        SetRegistryReportHook([this](const UserFileReport& report) {
            mReports.push_back(report.mText);
            mProblems.push_back(report.mProblem);
        });
    }

    void TearDown() override
    {
        RegistryRelease();
        SetRegistryReportHook(nullptr);
    }

    // Saves, forgets the tree and loads the file again.
    void SaveAndReload()
    {
        // A failed ASSERT leaves only this helper, and the caller then goes on to reload the file
        // as it stands.
        ASSERT_TRUE(RegistrySave());
        RegistryRelease();
        RegistryLoad(mPath);
    }

    FileTestFolder mFolder;
    std::string mPath;
    std::vector<std::string> mReports;
    std::vector<UserFileReport::Problem> mProblems;
};

}

TEST_F(Registry, GoldenSmallRegistryBothWays)
{
    RegistryLoad(mPath);  // no file yet: an empty registry
    EXPECT_TRUE(WriteNumber("A", "V", 7));
    ASSERT_TRUE(RegistrySave());
    // The saved bytes are compared with the fixed golden bytes. Those bytes are then loaded and
    // saved again to show that reading and writing agree.
    EXPECT_EQ(ReadFile(mPath), kSmallRegistry);

    RegistryRelease();
    WriteFile(mPath, kSmallRegistry);
    RegistryLoad(mPath);
    EXPECT_EQ(ReadNumber("A", "V"), 7);
    ASSERT_TRUE(RegistrySave());
    EXPECT_EQ(ReadFile(mPath), kSmallRegistry);
    EXPECT_TRUE(mReports.empty());

    // The save went through a temporary file that is gone again.
    int entries = 0;
    // Counts every entry in the test folder; the registry file should be the only one.
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.Path()))
    {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(Registry, VersionOneLoadsAndSavesAsVersionTwo)
{
    // Both files come from an independent encoder (data/make_registry_fixtures.py).
    const std::string data = std::string(GLIMMER_TEST_DATA_DIR) + "/data/";
    const Bytes v1 = ReadFile(data + "registry_v1.bin");
    const Bytes v2 = ReadFile(data + "registry_v2.bin");
    ASSERT_FALSE(v1.empty());
    ASSERT_FALSE(v2.empty());
    for (const Bytes* source : {&v1, &v2})
    {
        RegistryRelease();
        WriteFile(mPath, *source);
        RegistryLoad(mPath);
        // The same key is looked up in other case on the next line, to show that names are
        // case-blind.
        const std::string key = "SOFTWARE\\Morvi\\Glimmerfall";
        EXPECT_EQ(ReadNumber(key, "MusicVolume"), 85);
        EXPECT_EQ(ReadNumber("software\\MORVI\\glimmerfall", "musicvolume"), 85);
        // 0xFFFFFFFF reads back as a large positive number, not as ReadNumber's -1.
        EXPECT_EQ(ReadNumber(key, "Negative"), 0xFFFFFFFF);
        EXPECT_EQ(ReadNumber(key + "\\b1", "X"), 1);
        EXPECT_EQ(ReadNumber("", "Top"), -1);  // "" names a subkey with an empty name
        char text[8] = {};
        int length = sizeof text;
        int type = 0;
        EXPECT_TRUE(RegistryReadValue(key, "Name", &type, text, &length));
        EXPECT_EQ(type, FRegVal::kString);
        // The string length counts the terminator: "Ada" plus NUL is 4.
        EXPECT_EQ(length, 4);
        EXPECT_STREQ(text, "Ada");
        uint8_t blob[3] = {};
        length = 3;
        EXPECT_TRUE(RegistryReadValue(key, "Blob", &type, blob, &length));
        EXPECT_EQ(type, FRegVal::kBinary);
        EXPECT_EQ(Bytes(blob, blob + 3), (Bytes{0x00, 0xFF, 0x10}));
        std::vector<std::string> names;
        EXPECT_TRUE(RegistryGetValueNames(key, names));
        EXPECT_EQ(names, (std::vector<std::string>{"Blob", "MusicVolume", "Name", "Negative"}));

        ASSERT_TRUE(RegistrySave());
        // Both sources save as the version-two bytes, so a version-one file is upgraded by its
        // first save.
        EXPECT_EQ(ReadFile(mPath), v2);
    }
    EXPECT_TRUE(mReports.empty());
}

TEST_F(Registry, DamagedFilesGiveAnEmptyRegistryAndAreKept)
{
    // Encodes a 32-bit value as four little-endian bytes, so le32(1) gives 1, 0, 0, 0 and le32(-1)
    // gives four 0xFF.
    auto le32 = [](int32_t v) {
        uint32_t u = static_cast<uint32_t>(v);
        return Bytes{uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    };
    // Joins byte pieces, in order, into one buffer.
    auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const Bytes head = {0x02, 0, 0, 0, 'M', 'V', 'R', 'F'};
    const Bytes subkeyA = {0x01, 0x00, 'A'};
    struct Case
    {
        const char* name;
        Bytes bytes;
        bool newer;  // left in place untouched instead of set aside
    };
    Bytes tagX = kSmallRegistry;
    tagX[7] = 'X';
    // Random bytes whose first word is far above any version.
    Bytes random = {0x3c, 0x9a, 0x51, 0x27};
    // A fixed seed makes the random bytes the same on every run.
    std::mt19937 draw(89);
    while (random.size() < 64)
        random.push_back(uint8_t(draw()));
    Bytes v3Keys = kSmallRegistry;
    // The golden file with its first byte set to 3, for the "version 3 with keys" case.
    v3Keys[0] = 3;
    // Only a small step above ours that reads as ours does is a newer
    // program's file: any other word above ours is damage.
    const Case cases[] = {
        {"version 3", cat({le32(3), {'M', 'V', 'R', 'F', 0}}), true},
        {"version 3 with keys", v3Keys, true},
        {"version 3 without its tag", cat({le32(3), {0}}), false},
        {"version 3 whose keys do not read", cat({le32(3), {'M', 'V', 'R', 'F', 0x01}, le32(0x7FFFFFFF)}), false},
        {"version 7", cat({le32(7), {'M', 'V', 'R', 'F', 0}}), false},
        {"64 random bytes", random, false},
        {"empty", {}, false},
        {"tag MVRX", tagX, false},
        {"cut after the first byte", Bytes(kSmallRegistry.begin(), kSmallRegistry.begin() + 1), false},
        {"cut inside a value", Bytes(kSmallRegistry.begin(), kSmallRegistry.end() - 2), false},
        {"version 0", cat({le32(0), {0}}), false},
        {"version -1", cat({le32(-1), {0}}), false},
        {"key refers back to the root", cat({head, {0x01}, le32(1), subkeyA, le32(0)}), false},
        {"key refers back to itself", cat({head, {0x01}, le32(1), subkeyA, le32(-1), {0x01}, le32(1), subkeyA,
                                           le32(0)}),
         false},
        {"huge subkey count", cat({head, {0x01}, le32(0x7FFFFFFF), subkeyA}), false},
        {"negative value count", cat({head, {0x02}, le32(-4)}), false},
        {"unknown id", cat({head, {0x02}, le32(1), {0x01, 0x00, 'V'}, le32(9)}), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removes the set-aside copy left by the previous case, so each case checks only its own.
        std::filesystem::remove(mPath + ".bad");
        mReports.clear();
        RegistryRelease();
        WriteFile(mPath, c.bytes);
        RegistryLoad(mPath);
        // Whatever the damage, none of the file's values is loaded.
        EXPECT_EQ(ReadNumber("A", "V"), -1);
        // Each case gives exactly one report, and that report names the file's path.
        ASSERT_EQ(mReports.size(), 1u);
        EXPECT_NE(mReports[0].find(mPath), std::string::npos) << mReports[0];
        if (c.newer)
        {
            // Kept where it is; this run may not replace it.
            EXPECT_TRUE(WriteNumber("A", "V", 1));
            EXPECT_FALSE(RegistrySave());
            // The newer file's bytes stay exactly as they were.
            EXPECT_EQ(ReadFile(mPath), c.bytes);
            EXPECT_FALSE(std::filesystem::exists(mPath + ".bad"));
        }
        else
        {
            // Set aside, and the next save starts a fresh file.
            EXPECT_EQ(ReadFile(mPath + ".bad"), c.bytes);
            // The damaged file is no longer in place, so the save writes an empty registry there.
            EXPECT_TRUE(RegistrySave());
            EXPECT_EQ(ReadFile(mPath), kEmptyRegistry);
        }
    }
}

TEST_F(Registry, NullEntriesInTheFileAreSkipped)
{
    // Root with one subkey "A" stored as a null reference, and value "V".
    const Bytes bytes = {0x02, 0, 0, 0, 'M', 'V', 'R', 'F', 0x03, 0x01, 0, 0, 0, 0x01, 0x00, 'A', 0xFE, 0xFF,
                         0xFF, 0xFF, 0x01, 0, 0, 0, 0x01, 0x00, 'V', 0xFE, 0xFF, 0xFF, 0xFF};
    WriteFile(mPath, bytes);
    RegistryLoad(mPath);
    // The null entries raise no report, and the value stored under them is dropped, so the save
    // writes the empty registry.
    EXPECT_TRUE(mReports.empty());
    EXPECT_EQ(ReadNumber("A", "V"), -1);
    ASSERT_TRUE(RegistrySave());
    EXPECT_EQ(ReadFile(mPath), kEmptyRegistry);
}

TEST_F(Registry, AMissingFileGivesAnEmptyRegistry)
{
    // A missing file is not a problem: nothing is reported and the registry starts empty.
    RegistryLoad(mPath);
    EXPECT_TRUE(mReports.empty());
    EXPECT_TRUE(WriteNumber("A", "V", 7));
    ASSERT_TRUE(RegistrySave());
    EXPECT_EQ(ReadFile(mPath), kSmallRegistry);

    // The save makes the folders of the path.
    RegistryRelease();
    mPath = mFolder / "new/deeper/registry.bin";
    RegistryLoad(mPath);
    // The save creates the missing folders new and deeper before it writes.
    EXPECT_TRUE(RegistrySave());
    EXPECT_EQ(ReadFile(mPath), kEmptyRegistry);
}

// What is in the file's place but gives no bytes is not a missing file:
// it is left as it is, and the run saves nothing over it.
TEST_F(Registry, AFileThatCannotBeReadIsLeftAndNeverSavedOver)
{
    struct Case
    {
        const char* mName;
        void (*mMake)(const std::string& path);
    };
    // Each case puts something other than a readable file at the path.
    const Case cases[] = {
        {"a folder", [](const std::string& path) { std::filesystem::create_directories(path + "/inside"); }},
        {"a link that leads nowhere",
         [](const std::string& path) { std::filesystem::create_symlink(path + ".elsewhere", path); }},
        {"a link to itself", [](const std::string& path) { std::filesystem::create_symlink(path, path); }},
        // Opened as a file, it would hold the start until a writer came.
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        RegistryRelease();
        std::filesystem::remove_all(mPath);
        mReports.clear();
        mProblems.clear();
        c.mMake(mPath);
        // symlink_status does not follow links, so the kind recorded is that of the link itself,
        // and it is compared again after the refused save.
        const auto kind = std::filesystem::symlink_status(mPath).type();
        RegistryLoad(mPath);
        // Exactly one problem is reported, and it is of kind kUnreadable.
        ASSERT_EQ(mProblems, std::vector<UserFileReport::Problem>{UserFileReport::kUnreadable});
        EXPECT_NE(mReports[0].find("cannot be read"), std::string::npos) << mReports[0];
        EXPECT_TRUE(WriteNumber("A", "V", 7));
        // The save is refused, so whatever is at the path keeps its kind.
        EXPECT_FALSE(RegistrySave());
        EXPECT_EQ(std::filesystem::symlink_status(mPath).type(), kind);
    }
}

// A file larger than any settings this program writes is damage: kept aside
// by a rename, none of it read or copied, and the settings start empty.
TEST_F(Registry, AFileLargerThanTheBoundIsMovedAsideUnread)
{
    // One byte above the bound, and 4 GiB, a size that does not fit in 32 bits.
    for (uint64_t size : {kMaxPlayerFileBytes + 1, uint64_t(4) << 30})
    {
        SCOPED_TRACE(size);
        RegistryRelease();
        std::filesystem::remove(mPath + ".bad");
        mReports.clear();
        mProblems.clear();
        WriteFile(mPath, kSmallRegistry);
        // truncate grows the file to the given size without writing any data.
        ASSERT_EQ(::truncate(mPath.c_str(), off_t(size)), 0);
        struct stat before;
        ASSERT_EQ(::stat(mPath.c_str(), &before), 0);
        RegistryLoad(mPath);
        ASSERT_EQ(mProblems, std::vector<UserFileReport::Problem>{UserFileReport::kDamaged});
        EXPECT_NE(mReports[0].find(kTooLargePlayerFileWhy), std::string::npos) << mReports[0];
        EXPECT_EQ(ReadNumber("A", "V"), -1);
        struct stat aside;
        ASSERT_EQ(::stat((mPath + ".bad").c_str(), &aside), 0);
        // The same inode shows that the file was renamed to .bad rather than copied, and its size
        // is unchanged.
        EXPECT_EQ(aside.st_ino, before.st_ino) << "moved, not copied";
        EXPECT_EQ(uint64_t(aside.st_size), size);
        EXPECT_TRUE(RegistrySave());
        EXPECT_EQ(ReadFile(mPath), kEmptyRegistry);
    }
}

TEST_F(Registry, ValuesAndBuffers)
{
    RegistryLoad(mPath);
    // Four bytes are written, with no terminator.
    ASSERT_TRUE(RegistryWriteValue("K", "S", FRegVal::kString, "abcd", 4));

    int type = 0;
    int length = 0;
    // A null buffer asks for the size only. The length comes back as 5, one more than was written,
    // because a terminator is added.
    EXPECT_TRUE(RegistryReadValue("K", "S", &type, nullptr, &length));  // size query
    EXPECT_EQ(type, FRegVal::kString);
    EXPECT_EQ(length, 5);

    char full[8];
    std::memset(full, 'x', sizeof full);
    length = sizeof full;
    // A null type pointer is allowed. The buffer receives the four characters and the terminator,
    // and the rest of it keeps its 'x' bytes.
    EXPECT_TRUE(RegistryReadValue("K", "S", nullptr, full, &length));
    EXPECT_EQ(length, 5);
    EXPECT_EQ(std::string(full, 5), std::string("abcd\0", 5));

    char shortBuffer[3] = {};
    length = 3;
    // A buffer that is too small makes the read fail and report the needed length of 5, yet it
    // still receives the first 3 bytes.
    EXPECT_FALSE(RegistryReadValue("K", "S", nullptr, shortBuffer, &length));
    EXPECT_EQ(length, 5);
    EXPECT_EQ(std::string(shortBuffer, 3), "abc");

    uint8_t binary[2] = {9, 0};
    ASSERT_TRUE(RegistryWriteValue("K", "B", FRegVal::kBinary, binary, 2));
    length = 16;
    uint8_t back[16] = {};
    EXPECT_TRUE(RegistryReadValue("K", "B", &type, back, &length));
    EXPECT_EQ(type, FRegVal::kBinary);
    // Binary values come back at their written length, with no terminator added.
    EXPECT_EQ(length, 2);
    EXPECT_EQ(back[0], 9);

    // Overwriting changes the type.
    ASSERT_TRUE(WriteNumber("K", "S", 42));
    EXPECT_EQ(ReadNumber("K", "S"), 42);

    // Missing keys and values.
    length = 4;
    EXPECT_FALSE(RegistryReadValue("K", "Nope", &type, back, &length));
    EXPECT_FALSE(RegistryReadValue("Nope", "S", &type, back, &length));
}

TEST_F(Registry, RefusedWritesCreateNothing)
{
    RegistryLoad(mPath);
    uint32_t number = 5;
    // 70000 characters, far longer than any name or value accepted below.
    const std::string tooLong(70000, 'n');
    // Exactly kMaxReadNesting keys deep, while the next test shows that one level less still reads
    // back.
    const std::string tooDeep = KeyPathOfDepth(DataSync::kMaxReadNesting);
    struct Case
    {
        const char* name;
        std::string key, value;
        int type;
        const void* data;
        int length;
    };
    // A number is accepted only at 4 bytes, types 0 and 2 are refused, and so is a negative
    // length.
    const Case cases[] = {
        {"number of 3 bytes", "K1", "V", FRegVal::kNumber, &number, 3},
        {"unsupported type", "K2", "V", 2, &number, 4},
        {"no type", "K3", "V", 0, &number, 4},
        {"value too long", "K4", "V", FRegVal::kBinary, tooLong.data(), int(tooLong.size())},
        {"value name too long", "K5", tooLong, FRegVal::kNumber, &number, 4},
        {"key name too long", "K6\\" + tooLong, "V", FRegVal::kNumber, &number, 4},
        {"negative length", "K7", "V", FRegVal::kString, "x", -1},
        {"path deeper than a load reads", tooDeep, "V", FRegVal::kNumber, &number, 4},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(RegistryWriteValue(c.key, c.value, c.type, c.data, c.length)) << c.name;
        std::vector<std::string> names;
        // GetValueNames failing shows that the refused write did not create its key either.
        EXPECT_FALSE(RegistryGetValueNames(c.key, names)) << c.name;
    }
    // A refused write leaves an existing value as it was.
    ASSERT_TRUE(WriteNumber("K", "V", 1));
    EXPECT_FALSE(RegistryWriteValue("K", "V", FRegVal::kNumber, &number, 2));
    EXPECT_EQ(ReadNumber("K", "V"), 1);
    ASSERT_TRUE(RegistrySave());
}

TEST_F(Registry, DeepestWritablePathReadsBack)
{
    // A save must never write a tree that the next load refuses as damaged.
    RegistryLoad(mPath);
    // The path one level short of kMaxReadNesting is the deepest one this test shows a write
    // accepting and a load reading back.
    const std::string deepest = KeyPathOfDepth(DataSync::kMaxReadNesting - 1);
    ASSERT_TRUE(WriteNumber(deepest, "V", 9));
    SaveAndReload();
    EXPECT_TRUE(mReports.empty());
    EXPECT_EQ(ReadNumber(deepest, "V"), 9);
}

TEST_F(Registry, NamesAreCaseBlind)
{
    RegistryLoad(mPath);
    ASSERT_TRUE(WriteNumber("Settings\\Audio", "Volume", 1));
    ASSERT_TRUE(WriteNumber("SETTINGS\\audio", "volume", 2));
    ASSERT_TRUE(WriteNumber("settings\\AUDIO", "Mute", 0));
    std::vector<std::string> names;
    ASSERT_TRUE(RegistryGetValueNames("settings\\audio", names));
    // The later writes in other case reach the same key and value. Names keep their first
    // spelling, and Volume now holds 2.
    EXPECT_EQ(names, (std::vector<std::string>{"Mute", "Volume"}));  // as first written
    EXPECT_EQ(ReadNumber("Settings\\Audio", "VOLUME"), 2);

    SaveAndReload();
    ASSERT_TRUE(RegistryGetValueNames("Settings\\Audio", names));
    EXPECT_EQ(names, (std::vector<std::string>{"Mute", "Volume"}));
    EXPECT_EQ(ReadNumber("settings\\audio", "volume"), 2);

    // Empty segments name subkeys with an empty name.
    ASSERT_TRUE(WriteNumber("X\\\\Y\\", "Z", 3));
    EXPECT_EQ(ReadNumber("x\\\\y\\", "z"), 3);
    EXPECT_EQ(ReadNumber("X\\Y", "Z"), -1);
}

TEST_F(Registry, DeleteKeysAndValues)
{
    RegistryLoad(mPath);
    ASSERT_TRUE(WriteNumber("A", "KeepMe", 1));
    ASSERT_TRUE(WriteNumber("A\\B", "V", 2));
    ASSERT_TRUE(WriteNumber("A\\B\\C", "W", 3));
    // A missing key anywhere along the path makes the delete fail.
    EXPECT_FALSE(RegistryDeleteKey("A\\Nope\\B"));
    EXPECT_FALSE(RegistryDeleteKey("A\\Nope"));
    // The delete is case-blind and removes the key with its values and subkeys, while the parent's
    // own value is kept.
    EXPECT_TRUE(RegistryDeleteKey("a\\b"));
    EXPECT_EQ(ReadNumber("A", "KeepMe"), 1);
    EXPECT_EQ(ReadNumber("A\\B", "V"), -1);
    EXPECT_EQ(ReadNumber("A\\B\\C", "W"), -1);
    std::vector<std::string> names = {"stale"};
    // A failed listing empties the vector instead of leaving its old contents.
    EXPECT_FALSE(RegistryGetValueNames("A\\B", names));
    EXPECT_TRUE(names.empty());

    // Value names are matched case-blind too, so the second delete finds nothing left.
    EXPECT_TRUE(RegistryDeleteValue("A", "keepme"));
    EXPECT_FALSE(RegistryDeleteValue("A", "KeepMe"));
    EXPECT_FALSE(RegistryDeleteValue("Nope", "KeepMe"));
    EXPECT_TRUE(RegistryGetValueNames("A", names));
    EXPECT_TRUE(names.empty());
}

TEST_F(Registry, NothingBeforeTheFirstLoadAndOnlyTheFirstLoadCounts)
{
    uint32_t v = 1;
    int length = 4;
    std::vector<std::string> names;
    // Before any load every call fails, the save included.
    EXPECT_FALSE(WriteNumber("A", "V", 1));
    EXPECT_FALSE(RegistryReadValue("A", "V", nullptr, &v, &length));
    EXPECT_FALSE(RegistryDeleteKey("A"));
    EXPECT_FALSE(RegistryDeleteValue("A", "V"));
    EXPECT_FALSE(RegistryGetValueNames("A", names));
    EXPECT_FALSE(RegistrySave());

    WriteFile(mPath, kSmallRegistry);
    RegistryLoad(mPath);
    const std::string other = mFolder / "other.bin";
    // Only the first load sets the tree and the save path. A later load is ignored until
    // RegistryRelease.
    RegistryLoad(other);  // changes nothing, not even the path of the save
    EXPECT_EQ(ReadNumber("A", "V"), 7);
    ASSERT_TRUE(WriteNumber("A", "V", 8));
    ASSERT_TRUE(RegistrySave());
    // The save went only to the first path.
    EXPECT_FALSE(std::filesystem::exists(other));
    RegistryRelease();
    RegistryLoad(mPath);
    EXPECT_EQ(ReadNumber("A", "V"), 8);
}

TEST_F(Registry, AccessFromTwoThreads)
{
    RegistryLoad(mPath);
    const int kCount = 500;
    std::atomic<int> misses{0};
    // Each thread writes its own key and reads the other's while the other thread writes it.
    // misses counts failed writes and reads that are torn or wrong.
    auto work = [&](const std::string& mine, const std::string& theirs) {
        for (int i = 0; i < kCount; ++i)
        {
            std::string name = "V" + std::to_string(i);
            if (!WriteNumber(mine, name, uint32_t(i)))
                ++misses;
            // The other thread's value is either not there yet or whole.
            int64_t seen = ReadNumber(theirs, name);
            if (seen != -1 && seen != i)
                ++misses;
            std::vector<std::string> names;
            RegistryGetValueNames(theirs, names);
            // Every 50 rounds a thread deletes its Scratch subkey and then keeps writing into it,
            // which mixes key removal with writes.
            if (i % 50 == 0)
                RegistryDeleteKey(mine + "\\Scratch");
            WriteNumber(mine + "\\Scratch", name, 1);
        }
    };
    std::thread a(work, "Left", "Right");
    std::thread b(work, "Right", "Left");
    a.join();
    b.join();
    EXPECT_EQ(misses.load(), 0);
    // Every value from both threads survives a save and reload.
    SaveAndReload();
    for (int i = 0; i < kCount; ++i)
    {
        EXPECT_EQ(ReadNumber("Left", "V" + std::to_string(i)), i);
        EXPECT_EQ(ReadNumber("Right", "V" + std::to_string(i)), i);
    }
}

TEST_F(Registry, FailedSaveReportsAndKeepsTheOldFile)
{
    // The registry's folder is a plain file, so nothing can be written there.
    const std::string blocked = mFolder / "blocked";
    WriteFile(blocked, {1});
    mPath = blocked + "/registry.bin";
    RegistryLoad(mPath);
    ASSERT_TRUE(WriteNumber("A", "V", 7));
    EXPECT_FALSE(RegistrySave());
    // Loading this path adds no report, so the single report comes from the failed save.
    ASSERT_EQ(mReports.size(), 1u);
    EXPECT_NE(mReports[0].find("could not be written"), std::string::npos);
    // No file was saved there before: none is said to be kept.
    EXPECT_NE(mReports[0].find("no copy saved before"), std::string::npos) << mReports[0];
    // The plain file in the way is left unchanged.
    EXPECT_EQ(ReadFile(blocked), Bytes{1});
}
