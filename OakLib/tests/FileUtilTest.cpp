#include "streams/Buffer.h"
#include "streams/DataSync.h"
#include "files/FileUtil.h"
#include "files/PFILE.h"
#include "files/PakInterface.h"
#include "files/StdioFilePiece.h"

#include "FileTestFolder.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Lark;

namespace
{

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Runs body in the given working folder and returns to the old one.
template<class Body>
void InFolder(const std::string& folder, Body body)
{
    std::string old = GetCurrentDir();
    ASSERT_TRUE(ChangeDirectory(folder));
    body();
    ASSERT_TRUE(ChangeDirectory(old));
}

// A file layer whose every file claims more bytes than it holds, as a file
// cut short after its size was taken.
class ShortFilePak : public PakInterface
{
public:
    PFILE* FOpen(const std::string& path, const char*, bool) override
    {
        return OpenFilePiece(path, 0, 1000, "rb");
    }
    int64_t GetFileTime(const std::string&) override { return 1; }
    int64_t QueryInt64(int) override { return 0; }
    bool GetFileLocation(const std::string&, std::string&, int64_t&, int64_t&) override { return false; }
};

}

TEST(FileUtil, ResolveRelativePath)
{
    struct Case
    {
        const char* path;
        const char* base;
        const char* expected;
    };
    const Case cases[] = {
        {"../x.png", "images/sub/", "images/x.png"},
        {"../../a/b", "c", "../a/b"},
        {"./a/../b", "x/", "x/a/../b"},
        {"..\\x", "C:\\data\\sub", "C:\\data\\x"},
        {"a.txt", "dir", "dir/a.txt"},
        {"a.txt", "", "a.txt"},
        {"a.txt", "dir\\", "dir/a.txt"},
        {"../../../x", "a/b/", "../x"},
        {"../x", "/", "/x"},
        {"..//x", "a/b/", "/x"},
        {"../x", "../up/", "../x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveRelativePath(c.path, c.base), c.expected) << c.path << " against " << c.base;
}

TEST(FileUtil, StrCompareNoCase)
{
    EXPECT_LT(StrCompareNoCase("ABC", "abd"), 0);
    EXPECT_EQ(StrCompareNoCase("abc", "ABC"), 0);
    EXPECT_LT(StrCompareNoCase("ab", "abc"), 0);
    EXPECT_GT(StrCompareNoCase("b", "A"), 0);
    // Bytes above 127 compare as unsigned values and are not case-mapped.
    EXPECT_GT(StrCompareNoCase("\xC9", "a"), 0);
    EXPECT_NE(StrCompareNoCase("\xC9", "\xE9"), 0);
}

TEST(FileUtil, MakeDirectoryTree)
{
    FileTestFolder folder;
    EXPECT_TRUE(MakeDirectoryTree(folder / "a/b/c"));
    EXPECT_TRUE(FileExists(folder / "a/b/c"));
    EXPECT_FALSE(MakeDirectoryTree(folder / "a/b/c/")); // already there
    EXPECT_TRUE(MakeDirectoryTree(folder / "a/b/d/"));
}

TEST(FileUtil, ListDirectory)
{
    FileTestFolder folder;
    ASSERT_TRUE(MakeDirectoryTree(folder / "sub"));
    FileTestFolder::WriteFile(folder / "one.txt", "1");
    FileTestFolder::WriteFile(folder / "two.bin", "2");

    std::vector<std::string> names;
    ListDirectory(folder.Path(), names, true);
    EXPECT_EQ(Sorted(names), (std::vector<std::string>{"one.txt", "sub/", "two.bin"}));
    names.clear();
    ListDirectory(folder.Path() + "/", names, false);
    EXPECT_EQ(Sorted(names), (std::vector<std::string>{"one.txt", "two.bin"}));
    names.clear();
    ListDirectory(folder / "missing", names, true);
    EXPECT_TRUE(names.empty());
}

TEST(FileUtil, DeleteDirectoryTreeEmptiesButKeepsFolders)
{
    FileTestFolder folder;
    ASSERT_TRUE(MakeDirectoryTree(folder / "tree/sub"));
    ASSERT_TRUE(MakeDirectoryTree(folder / "outside"));
    FileTestFolder::WriteFile(folder / "tree/a", "a");
    FileTestFolder::WriteFile(folder / "tree/sub/b", "b");
    FileTestFolder::WriteFile(folder / "outside/keep", "k");
    ASSERT_EQ(::symlink((folder / "outside").c_str(), (folder / "tree/link").c_str()), 0);

    EXPECT_TRUE(DeleteDirectoryTree(folder / "tree"));
    EXPECT_FALSE(FileExists(folder / "tree/a"));
    EXPECT_FALSE(FileExists(folder / "tree/sub/b"));
    EXPECT_TRUE(FileExists(folder / "tree/sub"));
    // A link is removed as a link; what it points at stays.
    EXPECT_TRUE(FileExists(folder / "outside/keep"));
    EXPECT_FALSE(DeleteDirectoryTree(folder / "missing"));
}

TEST(FileUtil, FileTimesAndSizes)
{
    FileTestFolder folder;
    std::string path = folder / "f.txt";
    EXPECT_EQ(GetFileModTime(path), 0);
    EXPECT_EQ(GetFileSize(path), 0u);
    FileTestFolder::WriteFile(path, "12345");
    EXPECT_EQ(GetFileSize(path), 5u);
    ASSERT_TRUE(SetFileModTime(path, 1000000000));
    EXPECT_EQ(GetFileModTime(path), 1000000000);
    ASSERT_TRUE(SetFileModTime(path, 0));
    EXPECT_EQ(GetFileModTime(path), 1); // an existing file never reports 0
    EXPECT_FALSE(SetFileModTime(folder / "missing", 5));

    // A link at the name is not followed: the file it leads to (a file of
    // the player's elsewhere) keeps its time.
    ASSERT_TRUE(SetFileModTime(path, 1000000000));
    ASSERT_EQ(::symlink(path.c_str(), (folder / "link").c_str()), 0);
    SetFileModTime(folder / "link", 1200000000);
    EXPECT_EQ(GetFileModTime(path), 1000000000);
}

TEST(FileUtil, RenameRemoveExists)
{
    FileTestFolder folder;
    FileTestFolder::WriteFile(folder / "a", "x");
    EXPECT_TRUE(RenameFile(folder / "a", folder / "b"));
    EXPECT_FALSE(FileExists(folder / "a"));
    EXPECT_TRUE(FileExists(folder / "b"));
    EXPECT_TRUE(RemoveFile(folder / "b"));
    EXPECT_FALSE(RemoveFile(folder / "b"));
    EXPECT_FALSE(RenameFile(folder / "b", folder / "c"));
}

TEST(FileUtil, AFolderIsNoFileToRead)
{
    FileTestFolder folder;
    MakeDirectoryTree(folder / "inside/");
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_FALSE(ReadFileToBytes(folder / "inside", bytes));
    EXPECT_EQ(bytes.size(), 3u) << "the caller's bytes stay as they were";
    Buffer buffer;
    EXPECT_FALSE(ReadFileToBuffer(folder / "inside", buffer));
    EXPECT_EQ(PakFOpen(folder / "inside", "rb"), nullptr);
}

TEST(FileUtil, WriteBytesMakesFoldersAndReplacesWhole)
{
    FileTestFolder folder;
    std::string path = folder / "new/deeper/save.dat";
    EXPECT_TRUE(WriteBytesToFileMakeDirs(path, "first version", 13));
    EXPECT_EQ(FileTestFolder::ReadFile(path), "first version");
    EXPECT_TRUE(WriteBytesToFileMakeDirs(path, "v2", 2));
    EXPECT_EQ(FileTestFolder::ReadFile(path), "v2");
    // A zero-length write is a success and leaves an empty file.
    EXPECT_TRUE(WriteBytesToFileMakeDirs(path, nullptr, 0));
    EXPECT_EQ(FileTestFolder::ReadFile(path), "");
    // No temporary file stays behind.
    std::vector<std::string> names;
    ListDirectory(folder / "new/deeper", names, true);
    EXPECT_EQ(names, std::vector<std::string>{"save.dat"});
}

// The player files, the settings, caches and copies are written through a
// fresh file renamed over the name: a link there is replaced, and the file
// it leads to (one of the player's elsewhere) stays as it was.
TEST(FileUtil, WholeFileWritesReplaceALinkAtTheName)
{
    FileTestFolder folder;
    const std::string mine = folder.Write("elsewhere/mine.dat", "the player's own");
    const std::string source = folder.Write("source.dat", "copied");
    struct Case
    {
        const char* mWhat;
        std::function<bool(const std::string& path)> mWrite;
        const char* mBytes;
    };
    const Case cases[] = {
        {"WriteBytesToFileMakeDirs",
         [](const std::string& path) { return WriteBytesToFileMakeDirs(path, "new", 3); }, "new"},
        {"CopyFile", [&](const std::string& path) { return CopyFile(source, path, true); }, "copied"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        const std::string path = folder / "save.dat";
        ::unlink(path.c_str());
        ASSERT_EQ(::symlink(mine.c_str(), path.c_str()), 0);
        EXPECT_TRUE(c.mWrite(path));
        EXPECT_EQ(FileTestFolder::ReadFile(mine), "the player's own");
        EXPECT_EQ(FileTestFolder::ReadFile(path), c.mBytes);
        struct stat info;
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
    }
}

TEST(FileUtil, FailedWriteKeepsTheOldFile)
{
    FileTestFolder folder;
    std::string path = folder / "profile.dat";
    ASSERT_TRUE(WriteBytesToFileMakeDirs(path, "precious", 8));

    // A write the file system refuses halfway: a file size limit below the
    // data's length (SIGXFSZ ignored, so write reports EFBIG).
    std::string big(4096, 'x');
    bool written;
    {
        FullDisk full(1000);
        written = WriteBytesToFileMakeDirs(path, big.data(), static_cast<long>(big.size()));
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(FileTestFolder::ReadFile(path), "precious");
    std::vector<std::string> names;
    ListDirectory(folder.Path(), names, true);
    EXPECT_EQ(names, std::vector<std::string>{"profile.dat"});

    // A folder where the file should be is a failure too, and stays a folder.
    ASSERT_TRUE(MakeDirectoryTree(folder / "dir"));
    EXPECT_FALSE(WriteBytesToFileMakeDirs(folder / "dir", "x", 1));
    EXPECT_FALSE(WriteBytesToFileMakeDirs("", "x", 1));
}

TEST(FileUtil, TemporaryFilesOfKilledWritersAreRemovedAndNothingElse)
{
    FileTestFolder folder;
    const std::string path = folder / "user1.dat";
    ASSERT_TRUE(WriteBytesToFileMakeDirs(path, "precious", 8));

    // A writer killed in the middle of its write: the file size limit
    // raises SIGXFSZ, whose default action ends the process there.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0)
    {
        rlimit none = {0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        rlimit small = {1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::signal(SIGXFSZ, SIG_DFL);
        std::string big(4096, 'x');
        WriteBytesToFileMakeDirs(path, big.data(), static_cast<long>(big.size()));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::vector<std::string> names;
    ListDirectory(folder.Path(), names, false);
    ASSERT_EQ(names.size(), 2u);
    const std::string left = names[0] == "user1.dat" ? names[1] : names[0];
    long pid = 0;
    ASSERT_TRUE(IsAtomicWriteTempName(left, pid)) << left;
    EXPECT_EQ(pid, static_cast<long>(writer));

    // Names the writers never make, and one of a writer still running (the
    // process that started this test), stay.
    const std::string running = ".user1.dat.tmp" + std::to_string(::getppid()) + ".0";
    const std::string dead = "." + std::to_string(writer);
    const std::vector<std::string> kept = {"user1.dat",       ".user1.dat.tmp",  ".tmp" + dead + ".3",
                                           "user1.dat.tmp" + std::to_string(writer) + ".1",
                                           ".a.tmp12x.1",     ".a.tmp12.",       running};
    for (const std::string& name : kept)
        if (name != "user1.dat")
            FileTestFolder::WriteFile(folder / name, "x");
    ASSERT_TRUE(MakeDirectoryTree(folder / (".dir.tmp" + std::to_string(writer) + ".2")));
    FileTestFolder::WriteFile(folder / (".users.dat.tmp" + std::to_string(writer) + ".7"), "x");

    EXPECT_EQ(RemoveStaleTempFiles(folder.Path()), 2);
    names.clear();
    ListDirectory(folder.Path(), names, false);
    EXPECT_EQ(Sorted(names), Sorted(kept));
    EXPECT_TRUE(FileExists(folder / (".dir.tmp" + std::to_string(writer) + ".2")));
    EXPECT_EQ(FileTestFolder::ReadFile(path), "precious");
    EXPECT_EQ(RemoveStaleTempFiles(folder / "missing"), 0);
}

TEST(FileUtil, CopyFile)
{
    FileTestFolder folder;
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    FileTestFolder::WriteFile(folder / "level.bin", big);
    FileTestFolder::WriteFile(folder / "backup.bin", "old backup");

    EXPECT_FALSE(CopyFile(folder / "level.bin", folder / "backup.bin", false));
    EXPECT_EQ(FileTestFolder::ReadFile(folder / "backup.bin"), "old backup");
    EXPECT_TRUE(CopyFile(folder / "level.bin", folder / "backup.bin", true));
    EXPECT_EQ(FileTestFolder::ReadFile(folder / "backup.bin"), big);
    EXPECT_TRUE(CopyFile(folder / "level.bin", folder / "fresh.bin", false));
    EXPECT_EQ(FileTestFolder::ReadFile(folder / "fresh.bin"), big);
    EXPECT_FALSE(CopyFile(folder / "missing.bin", folder / "other.bin", true));
    EXPECT_FALSE(FileExists(folder / "other.bin"));
}

TEST(FileUtil, WholeFileReaders)
{
    FileTestFolder folder;
    FileTestFolder::WriteFile(folder / "data.bin", std::string("\x01\x02\x03\x04", 4));
    FileTestFolder::WriteFile(folder / "empty.bin", "");

    Buffer buffer;
    ASSERT_TRUE(ReadFileToBuffer(folder / "data.bin", buffer));
    ASSERT_EQ(buffer.GetDataLen(), 4);
    EXPECT_EQ(buffer.GetDataPtr()[3], 4);
    // An empty or missing file leaves the buffer as it was.
    EXPECT_FALSE(ReadFileToBuffer(folder / "empty.bin", buffer));
    EXPECT_FALSE(ReadFileToBuffer(folder / "missing.bin", buffer));
    EXPECT_EQ(buffer.GetDataLen(), 4);

    DataSync sync;
    ASSERT_TRUE(ReadFileToDataSync(folder / "data.bin", sync));
    int value = 0;
    sync.SyncLong(value);
    EXPECT_EQ(value, 0x04030201);
    EXPECT_FALSE(ReadFileToDataSync(folder / "empty.bin", sync));
    EXPECT_FALSE(ReadFileToDataSync(folder / "missing.bin", sync));
}

TEST(FileUtil, ShortReadsFail)
{
    FileTestFolder folder;
    FileTestFolder::WriteFile(folder / "cut.bin", "only ten!!");
    ShortFilePak pak;
    gPakInterface = &pak;
    Buffer buffer;
    DataSync sync;
    std::vector<uint8_t> bytes;
    bool toBuffer = ReadFileToBuffer(folder / "cut.bin", buffer);
    bool toSync = ReadFileToDataSync(folder / "cut.bin", sync);
    bool toBytes = ReadFileToBytes(folder / "cut.bin", bytes);
    gPakInterface = nullptr;
    EXPECT_FALSE(toBuffer);
    EXPECT_EQ(buffer.GetDataLen(), 0);
    EXPECT_FALSE(toSync);
    EXPECT_FALSE(toBytes);
}

TEST(FileUtil, ConfinePath)
{
    struct Case
    {
        const char* relative;
        bool ok;
        const char* expected;
    };
    const Case cases[] = {
        {"replay1.replay", true, "root/replay1.replay"},
        {"autosave/a.replay", true, "root/autosave/a.replay"},
        {"./a//b\\c", true, "root/a/b/c"},
        {"a/../b", true, "root/b"},
        {"../b", false, ""},
        {"a/../../b", false, ""},
        {"/etc/passwd", false, ""},
        {"\\server\\x", false, ""},
        {"C:evil", false, ""},
        {"", false, ""},
        {".", false, ""},
        {"a/..", false, ""},
    };
    for (const Case& c : cases)
    {
        std::string out = "unchanged";
        EXPECT_EQ(ConfinePath("root", c.relative, out), c.ok) << c.relative;
        EXPECT_EQ(out, c.ok ? c.expected : "unchanged") << c.relative;
    }
    std::string out;
    EXPECT_FALSE(ConfinePath("root", std::string("a\0b", 3), out));
    EXPECT_TRUE(ConfinePath("", "x", out));
    EXPECT_EQ(out, "x");
}

TEST(FileUtil, HasParentStep)
{
    struct Case
    {
        const char* path;
        bool parent;
    } const cases[] = {
        {"", false},       {"a/b", false},    {"..", true},     {"../a", true},  {"a/..", true},
        {"a/../b", true},  {"a/..b", false},  {"..a/b", false}, {"a/.../b", false}, {"a//..", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasParentStep(c.path), c.parent) << c.path;
}

TEST(FileUtil, DataFilesFoundWithoutRegardToCase)
{
    FileTestFolder folder;
    ASSERT_TRUE(MakeDirectoryTree(folder / "Images/UI"));
    FileTestFolder::WriteFile(folder / "Images/UI/Title.PNG", "png");
    InFolder(folder.Path(), [] {
        std::string found;
        ASSERT_TRUE(FindDataPathNoCase("images/ui/title.png", found));
        EXPECT_EQ(found, "Images/UI/Title.PNG");
        ASSERT_TRUE(FindDataPathNoCase("images\\UI\\..\\UI\\TITLE.png", found));
        EXPECT_EQ(found, "Images/UI/Title.PNG");
        EXPECT_FALSE(FindDataPathNoCase("images/ui/other.png", found));
        EXPECT_FALSE(FindDataPathNoCase("../images/ui/title.png", found));

        // The file layer falls back for reads only.
        PFILE* file = PakFOpen("IMAGES/ui/title.png", "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetC(), 'p');
        PakFClose(file);
        EXPECT_GT(GetFileModTime("images/UI/title.png"), 0);
        EXPECT_EQ(GetFileModTime("images/UI/none.png"), 0);
        // Other disk look-ups take the path as written.
        EXPECT_FALSE(FileExists("images/UI/title.png"));
    });
}

// The case-blind look-ups list a folder once and keep its names while the
// folder stays as it was; a folder that changes is listed again. The
// folder's time is set back, as a folder left alone for a while has it
// (one changed a moment ago is listed at every look-up).
TEST(FileUtil, CaseBlindLookUpsListAFolderOnceWhileItIsUnchanged)
{
    FileTestFolder folder;
    ASSERT_TRUE(MakeDirectoryTree(folder / "Pictures"));
    for (const char* name : {"Ball.PNG", "Paddle.png", "Orb.jpg"})
        FileTestFolder::WriteFile(folder / (std::string("Pictures/") + name), "x");
    ASSERT_TRUE(SetFileModTime(folder / "Pictures", 1000000000));
    InFolder(folder.Path(), [&folder] {
        std::string found;
        const int64_t before = GetNoCaseFolderListings();
        ASSERT_TRUE(FindDataPathNoCase("Pictures/ball.png", found));
        EXPECT_EQ(found, "Pictures/Ball.PNG");
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_TRUE(FindDataPathNoCase("Pictures/PADDLE.PNG", found));
            EXPECT_FALSE(FindDataPathNoCase("Pictures/ball.jpg", found));
        }
        EXPECT_EQ(GetNoCaseFolderListings() - before, 1);

        // A new file changes the folder: it is listed again and found.
        FileTestFolder::WriteFile(folder / "Pictures/Ball.JPG", "x");
        ASSERT_TRUE(FindDataPathNoCase("Pictures/ball.jpg", found));
        EXPECT_EQ(found, "Pictures/Ball.JPG");
        // That listing was made a moment after a change, so it serves no
        // later look-up: a file removed since is not found, even with the
        // folder's time set back.
        ASSERT_TRUE(RemoveFile(folder / "Pictures/Orb.jpg"));
        ASSERT_TRUE(SetFileModTime(folder / "Pictures", 1000000000));
        EXPECT_FALSE(FindDataPathNoCase("pictures/orb.JPG", found));
    });
}
