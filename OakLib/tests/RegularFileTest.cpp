#include "files/RegularFile.h"

#include "files/FileUtil.h"
#include "files/PakInterface.h"

#include "FileTestFolder.h"

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>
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

// Runs an open or a read on a thread of its own, so that one waiting for
// the other end of a pipe fails the test instead of holding it; both ends
// opened and closed again then let it go.
template <class Result> bool Promptly(const std::string& path, std::function<Result()> read, Result& result)
{
    auto task = std::make_shared<std::packaged_task<Result()>>(read);
    std::future<Result> answer = task->get_future();
    std::thread([task]() { (*task)(); }).detach();
    if (answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready)
    {
        result = answer.get();
        return true;
    }
    int other = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    if (other >= 0)
        ::close(other);
    answer.wait();
    return false;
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

TEST(RegularFile, AWriteOpensOnlyARegularFileAndNeverWaits)
{
    FileTestFolder folder;
    struct Case
    {
        const char* mWhat;
        std::string mPath;
        bool mOpens;
    };
    const std::vector<Case> cases = {
        {"a file", folder.Write("a.txt", "older and longer"), true},
        {"nothing", folder / "new.txt", true},
        {"a named pipe", Pipe(folder), false},
        {"/dev/null", "/dev/null", false},
        {"a folder", folder.Write("inside/a.txt", ""), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        const std::string path = c.mWhat == std::string("a folder") ? folder / "inside" : c.mPath;
        FILE* file = nullptr;
        ASSERT_TRUE(Promptly<FILE*>(
            path, [&]() { return OpenRegularFileToWrite(path, "w"); }, file))
            << "the open waits";
        EXPECT_EQ(file != nullptr, c.mOpens);
        if (file == nullptr)
            continue;
        std::fputs("new", file);
        std::fclose(file);
        EXPECT_EQ(FileTestFolder::ReadFile(path), "new");
    }
}
