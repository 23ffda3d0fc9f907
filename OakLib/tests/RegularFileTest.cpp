#include "files/RegularFile.h"

#include "files/FileUtil.h"
#include "files/PakInterface.h"
#include "files/ReplacingFile.h"

#include "FileTestFolder.h"
#include "Promptly.h"

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Lark;

namespace
{

constexpr uint64_t kBound = 1 << 20;

// What stands at a test's path, made in its folder.
struct Standing
{
    const char* mWhat;
    // Makes it and answers its path: a field of this table's rows, each
    // row giving its own in Cases(); not a hook anything else fills.
    std::function<std::string(const FileTestFolder&)> mMake;
    FileReadResult mAnswer;
    std::string mBytes; // what a kRead gives
};

std::string Sparse(const FileTestFolder& folder, uint64_t size)
{
    const std::string path = folder.Write("sparse.dat", "");
    EXPECT_EQ(::truncate(path.c_str(), off_t(size)), 0);
    return path;
}

std::string Link(const FileTestFolder& folder, const std::string& to)
{
    const std::string path = folder / "link.dat";
    EXPECT_EQ(::symlink(to.c_str(), path.c_str()), 0);
    return path;
}

std::string Pipe(const FileTestFolder& folder)
{
    const std::string path = folder / "pipe.dat";
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
}

const std::vector<Standing>& Cases()
{
    static const std::vector<Standing> cases = {
        {"a regular file", [](const FileTestFolder& f) { return f.Write("a.dat", "abc"); },
         FileReadResult::kRead, "abc"},
        {"an empty file", [](const FileTestFolder& f) { return f.Write("a.dat", ""); }, FileReadResult::kRead,
         ""},
        {"a file of the bound",
         [](const FileTestFolder& f) { return f.Write("a.dat", std::string(kBound, 'x')); },
         FileReadResult::kRead, std::string(kBound, 'x')},
        {"a link to a file", [](const FileTestFolder& f) { return Link(f, f.Write("a.dat", "abc")); },
         FileReadResult::kRead, "abc"},
        {"nothing", [](const FileTestFolder& f) { return f / "missing.dat"; }, FileReadResult::kMissing, ""},
        {"a file on the way", [](const FileTestFolder& f) { return f.Write("a.dat", "abc") + "/b.dat"; },
         FileReadResult::kMissing, ""},
        {"a sparse file one byte over the bound",
         [](const FileTestFolder& f) { return Sparse(f, kBound + 1); }, FileReadResult::kTooLarge, ""},
        {"a sparse file of 4 GB", [](const FileTestFolder& f) { return Sparse(f, uint64_t(4) << 30); },
         FileReadResult::kTooLarge, ""},
        {"a named pipe", Pipe, FileReadResult::kNotAFile, ""},
        {"a link to a named pipe", [](const FileTestFolder& f) { return Link(f, Pipe(f)); },
         FileReadResult::kNotAFile, ""},
        {"/dev/zero", [](const FileTestFolder&) { return std::string("/dev/zero"); },
         FileReadResult::kNotAFile, ""},
        {"/dev/null", [](const FileTestFolder&) { return std::string("/dev/null"); },
         FileReadResult::kNotAFile, ""},
        {"a folder", [](const FileTestFolder& f) { return f.Write("inside/a.dat", "abc"), f / "inside"; },
         FileReadResult::kNotAFile, ""},
        {"a link that leads nowhere", [](const FileTestFolder& f) { return Link(f, f / "gone.dat"); },
         FileReadResult::kNotAFile, ""},
        {"a link in a circle", [](const FileTestFolder& f) { return Link(f, f / "link.dat"); },
         FileReadResult::kNotAFile, ""},
    };
    return cases;
}

}

TEST(RegularFile, WhateverStandsAtThePathIsAnsweredWithoutWaitingAndWithinTheBound)
{
    for (const Standing& c : Cases())
    {
        SCOPED_TRACE(c.mWhat);
        FileTestFolder folder;
        const std::string path = c.mMake(folder);

        std::vector<uint8_t> bytes{9};
        FileReadResult read = FileReadResult::kFailed;
        ASSERT_TRUE(Promptly<FileReadResult>(
            path, [&]() { return ReadRegularFile(path, kBound, bytes); }, read))
            << "the read waits";
        EXPECT_EQ(int(read), int(c.mAnswer));
        // Compared whole but not printed: a file of the bound is a megabyte.
        const std::string kept = read == FileReadResult::kRead ? c.mBytes : "\x09";
        EXPECT_EQ(bytes.size(), kept.size());
        EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == kept) << "bytes change only on a read";
        EXPECT_EQ(int(ProbeRegularFile(path, kBound)), int(c.mAnswer));

        // The file layer's whole-file read, which every reader of the pack
        // and the disk goes through, answers the same way.
        std::vector<uint8_t> layered;
        bool whole = false;
        ASSERT_TRUE(Promptly<bool>(
            path, [&]() { return ReadFileToBytes(path, layered, kBound); }, whole))
            << "the file layer's read waits";
        EXPECT_EQ(whole, c.mAnswer == FileReadResult::kRead);
        EXPECT_EQ(layered.size(), whole ? c.mBytes.size() : 0u);
        EXPECT_TRUE(std::string(layered.begin(), layered.end()) == (whole ? c.mBytes : ""));
    }
}

namespace
{

// What stands at a name a file is written to, and what the write leaves.
struct AtTheName
{
    const char* mWhat;
    // Makes it in the player's folder (the test's folder) and answers the
    // name; a link leads to a file of the player's elsewhere.
    std::function<std::string(const FileTestFolder&, const std::string& elsewhere)> mMake;
    bool mWritten; // else refused, and left as it is
};

const std::vector<AtTheName>& NameCases()
{
    static const std::vector<AtTheName> cases = {
        {"a file",
         [](const FileTestFolder& f, const std::string&) { return f.Write("a.txt", "older and longer"); },
         true},
        {"nothing", [](const FileTestFolder& f, const std::string&) { return f / "new.txt"; }, true},
        {"a link to a file elsewhere",
         [](const FileTestFolder& f, const std::string& e) { return Link(f, e); }, true},
        {"a link that leads nowhere",
         [](const FileTestFolder& f, const std::string& e) { return Link(f, e + ".none"); }, true},
        {"a named pipe", [](const FileTestFolder& f, const std::string&) { return Pipe(f); }, false},
        {"a link to a named pipe elsewhere",
         [](const FileTestFolder& f, const std::string& e)
         {
             EXPECT_EQ(::mkfifo((e + ".pipe").c_str(), 0600), 0);
             return Link(f, e + ".pipe");
         },
         true},
        {"/dev/null", [](const FileTestFolder&, const std::string&) { return std::string("/dev/null"); },
         false},
        {"a folder",
         [](const FileTestFolder& f, const std::string&)
         { return f.Write("inside/a.txt", ""), f / "inside"; },
         false},
    };
    return cases;
}

mode_t KindAt(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// Writes "new" at the path through a ReplacingFile, as whole files are
// written (inPlace false) or as the trace files are (true); true when it
// was written.
bool WriteNew(const std::string& path, bool inPlace)
{
    if (inPlace)
    {
        FILE* file = ReplacingFile::OpenInPlace(path, "w");
        return file != nullptr && std::fputs("new", file) >= 0 && std::fclose(file) == 0;
    }
    ReplacingFile file;
    return file.Open(path, "w") && std::fputs("new", file.Get()) >= 0 && file.Commit();
}

}

// Nothing is written through what stands at a name: a link there is replaced
// by the written file (the file it leads to stays as it was; one that leads
// nowhere is not made), a pipe, a device or a folder is left as it is and
// the write refused at once. No temporary file stays behind.
TEST(ReplacingFile, WhateverStandsAtTheNameIsReplacedOrLeftWithoutWaiting)
{
    for (bool inPlace : {false, true})
    {
        for (const AtTheName& c : NameCases())
        {
            SCOPED_TRACE(std::string(c.mWhat) + (inPlace ? ", opened in place" : ", committed"));
            FileTestFolder folder;
            const std::string elsewhere = folder.Write("elsewhere/mine.txt", "the player's own");
            const std::string path = c.mMake(folder, elsewhere);
            const mode_t kind = KindAt(path);

            bool written = false;
            ASSERT_TRUE(Promptly<bool>(
                path, [&]() { return WriteNew(path, inPlace); }, written))
                << "the write waits";
            EXPECT_EQ(written, c.mWritten);
            EXPECT_EQ(FileTestFolder::ReadFile(elsewhere), "the player's own") << "written through the link";
            EXPECT_EQ(FileTestFolder::ReadFile(elsewhere + ".none"), "<missing>")
                << "made where the link led";
            if (c.mWritten)
            {
                EXPECT_EQ(KindAt(path), mode_t(S_IFREG)) << "the name holds the new file itself";
                EXPECT_EQ(FileTestFolder::ReadFile(path), "new");
            }
            else
            {
                EXPECT_EQ(KindAt(path), kind) << "left as it is";
            }
            std::vector<std::string> names;
            ListDirectory(folder.Path(), names, false);
            for (const std::string& name : names)
            {
                long pid = 0;
                EXPECT_FALSE(IsAtomicWriteTempName(name, pid)) << name << " is left";
            }
        }
    }
}

// A write that fails (the file system refuses it halfway: a file size limit
// below its length, SIGXFSZ ignored so that the write reports EFBIG), or one
// abandoned, leaves the older file as it was and no temporary file.
TEST(ReplacingFile, AFailedOrAbandonedWriteLeavesTheOlderFile)
{
    FileTestFolder folder;
    const std::string path = folder.Write("a.txt", "older");
    {
        ReplacingFile file;
        ASSERT_TRUE(file.Open(path, "w"));
        std::fputs("new", file.Get());
        file.Abandon();
        EXPECT_FALSE(file.Commit());
    }
    {
        ReplacingFile file;
        ASSERT_TRUE(file.Open(path, "w"));
        std::fputs("new", file.Get());
    }
    {
        ReplacingFile file;
        ASSERT_TRUE(file.Open(path, "w"));
        const std::string big(4096, 'x');
        FullDisk full(1000);
        std::fwrite(big.data(), 1, big.size(), file.Get());
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(FileTestFolder::ReadFile(path), "older");
    std::vector<std::string> names;
    ListDirectory(folder.Path(), names, false);
    EXPECT_EQ(names, std::vector<std::string>{"a.txt"});
    // A name in a folder that is not there is no file to make.
    ReplacingFile file;
    EXPECT_FALSE(file.Open(folder / "missing/a.txt", "w"));
    EXPECT_EQ(ReplacingFile::OpenInPlace(folder / "missing/a.txt", "w"), nullptr);
}
