#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "debug/Trace.h"

#include "FileTestFolder.h"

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
