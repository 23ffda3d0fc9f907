#include "debug/Trace.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"

#include "FileTestFolder.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace Lark;

namespace
{

// Points the user data folder at a test folder and closes any trace file
// left open by an earlier test; puts the old folder back.
class TraceFolder
{
public:
    TraceFolder() : mOld(GetAppDataDir())
    {
        CloseTraceFile();
        SetBaseFolder(mFolder.Path());
    }
    ~TraceFolder()
    {
        CloseTraceFile();
        SetBaseFolder(mOld);
    }
    std::string File(int n) const { return mFolder / ("trace" + std::to_string(n) + ".txt"); }
    // A file of the player's in a folder of its own inside the user data
    // folder; its path.
    std::string Elsewhere(int n) const { return mFolder / ("elsewhere/mine" + std::to_string(n)); }
    void Write(const std::string& name, const std::string& bytes) const { mFolder.Write(name, bytes); }

private:
    FileTestFolder mFolder;
    std::string mOld;
};

}

TEST(Trace, FilesAlternatePastTheLimit)
{
    TraceFolder folder;
    // The first file after a close: whichever the process is at; the other
    // one comes next.
    std::string chunk(60000, 'a');
    TraceLine(chunk.c_str());
    int first = FileExists(folder.File(1)) ? 1 : 2;
    int second = 3 - first;
    ASSERT_TRUE(FileExists(folder.File(first)));
    ASSERT_FALSE(FileExists(folder.File(second)));

    chunk.assign(60000, 'b');
    TraceLine(chunk.c_str()); // 120000 bytes: the first file closes
    chunk.assign(60000, 'c');
    TraceLine(chunk.c_str());
    EXPECT_EQ(FileTestFolder::ReadFile(folder.File(first)),
              std::string(60000, 'a') + "\n" + std::string(60000, 'b') + "\n");
    EXPECT_EQ(FileTestFolder::ReadFile(folder.File(second)), std::string(60000, 'c') + "\n");

    // A closed file is followed by the same name again, emptied.
    CloseTraceFile();
    TracePrintf("%s=%d", "value", 42);
    EXPECT_EQ(FileTestFolder::ReadFile(folder.File(second)), "value=42");
}

// A player's link at a trace file's name leads to a file of theirs elsewhere:
// it is never emptied nor traced into. The names end up the trace files.
TEST(Trace, ALinkAtATraceFilesNameLeavesTheFileItLeadsToAlone)
{
    TraceFolder folder;
    for (int n : {1, 2})
    {
        folder.Write("elsewhere/mine" + std::to_string(n), "the player's own " + std::to_string(n));
        ASSERT_EQ(::symlink(folder.Elsewhere(n).c_str(), folder.File(n).c_str()), 0);
    }
    // Both files in turn (the first closes past its limit), then the same
    // name again after a close.
    const std::string chunk(60000, 'a');
    for (int i = 0; i < 3; ++i)
        TraceLine(chunk.c_str());
    CloseTraceFile();
    TraceLine("again");
    CloseTraceFile();

    for (int n : {1, 2})
    {
        SCOPED_TRACE(folder.File(n));
        // Compared, not printed: a trace written into it is 120 KB.
        const std::string mine = FileTestFolder::ReadFile(folder.Elsewhere(n));
        EXPECT_TRUE(mine == "the player's own " + std::to_string(n))
            << "it holds " << mine.size() << " bytes";
        struct stat info;
        ASSERT_EQ(::lstat(folder.File(n).c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << "the name is a trace file of its own";
    }
    const std::string one = FileTestFolder::ReadFile(folder.File(1));
    const std::string two = FileTestFolder::ReadFile(folder.File(2));
    EXPECT_TRUE((one == chunk + "\n" + chunk + "\n" && two == "again\n") ||
                (two == chunk + "\n" + chunk + "\n" && one == "again\n"))
        << one.size() << " and " << two.size() << " bytes";
}

TEST(Trace, UnwritableFolderIsSkippedAndRetried)
{
    TraceFolder folder;
    std::string old = GetAppDataDir();
    SetBaseFolder(old + "missing/");
    TraceLine("lost");
    SetBaseFolder(old);
    TraceLine("kept");
    bool one = FileTestFolder::ReadFile(folder.File(1)) == "kept\n";
    bool two = FileTestFolder::ReadFile(folder.File(2)) == "kept\n";
    EXPECT_TRUE(one || two);
}

TEST(Trace, LogPrintfFormatsForTheSystemLog)
{
    std::vector<std::string> lines;
    SetSystemLogHook([&lines](const std::string& text) { lines.push_back(text); });
    LogPrintf("sound %s failed: %d", "boom.ogg", -3);
    LogPrintf("%s", "100% sure");
    SetSystemLogHook(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"sound boom.ogg failed: -3", "100% sure"}));
}
