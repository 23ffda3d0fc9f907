// Kept copies of damaged files: numbers only grow, and no copy ever
// replaces anything, whether the file system renames without replace or the
// name is taken by an exclusive create.
#include "files/KeptCopies.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Lark;

namespace
{
// Runs the body once with the file system's rename without replace and
// once without it, and leaves the switch on.
template <typename Body> void WithAndWithoutSystemRename(Body body)
{
    for (bool system : {true, false})
    {
        SCOPED_TRACE(system ? "rename without replace" : "exclusive create, then move");
        SetSystemRenameNoReplace(system);
        body();
    }
    SetSystemRenameNoReplace(true);
}

std::string Read(const std::string& path)
{
    return FileTestFolder::ReadFile(path);
}

// Dates the file's last change the given seconds before now.
void MadeAgo(const std::string& path, int seconds)
{
    struct timespec times[2];
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &times[0]), 0);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}
}

// A player removed ".bad" by hand: the next copy still takes the number
// after the highest, so that numbers grow with the copies' age.
TEST(KeptCopies, NumbersOnlyGrowPastAGapAPlayerLeft)
{
    WithAndWithoutSystemRename(
        []
        {
            FileTestFolder folder;
            const std::string path = folder.Write("list.dat", "third");
            MadeAgo(folder.Write("list.dat.bad3", "second"), 100);
            MadeAgo(folder.Write("list.dat.bad2", "first"), 200);
            EXPECT_EQ(FreeKeptCopyPath(path, ".bad"), path + ".bad4");
            std::string kept;
            ASSERT_TRUE(MoveToKeptCopy(path, ".bad", kept));
            EXPECT_EQ(kept, path + ".bad4");
            EXPECT_EQ(Read(kept), "third");
            EXPECT_EQ(Read(path), "<missing>");

            folder.Write("list.dat", "fourth");
            ASSERT_TRUE(CopyToKeptCopy(path, ".bad", kept));
            EXPECT_EQ(kept, path + ".bad5");
            EXPECT_EQ(Read(kept), "fourth");
            EXPECT_EQ(Read(path), "fourth");
            EXPECT_EQ(
                FindKeptCopies(path, ".bad"),
                (std::vector<std::string>{path + ".bad5", path + ".bad4", path + ".bad3", path + ".bad2"}));
            EXPECT_EQ(Read(path + ".bad2"), "first");
            EXPECT_EQ(Read(path + ".bad3"), "second");
            // No temporary file of the copy is left behind.
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
                names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"list.dat", "list.dat.bad2", "list.dat.bad3",
                                                       "list.dat.bad4", "list.dat.bad5"}));
        });
}

TEST(KeptCopies, TheFirstCopyIsBadAndTheSecondBad2)
{
    WithAndWithoutSystemRename(
        []
        {
            FileTestFolder folder;
            const std::string path = folder.Write("list.dat", "one");
            std::string kept;
            ASSERT_TRUE(MoveToKeptCopy(path, ".bad", kept));
            EXPECT_EQ(kept, path + ".bad");
            folder.Write("list.dat", "two");
            ASSERT_TRUE(CopyToKeptCopy(path, ".bad", kept));
            EXPECT_EQ(kept, path + ".bad2");
            EXPECT_EQ(Read(path + ".bad"), "one");
            EXPECT_EQ(Read(path + ".bad2"), "two");
        });
}

// A stray copy at the highest number (put there by hand) leaves the numbers
// below it: a copy is kept while any number is free, never over another, and
// the newest is still found first, by its time; copies of one time by their
// numbers; what is no file comes last.
TEST(KeptCopies, ACopyIsKeptWhileAnyNumberIsFreeAndTheNewestFoundFirst)
{
    WithAndWithoutSystemRename(
        []
        {
            FileTestFolder folder;
            const std::string path = folder.Write("list.dat", "one");
            const std::string stray = path + ".bad" + std::to_string(kMaxKeptCopies);
            folder.Write("list.dat.bad" + std::to_string(kMaxKeptCopies), "stray");
            ASSERT_EQ(::mkdir((path + ".bad3").c_str(), 0700), 0);
            EXPECT_EQ(FreeKeptCopyPath(path, ".bad"), path + ".bad");
            std::string kept;
            ASSERT_TRUE(MoveToKeptCopy(path, ".bad", kept));
            EXPECT_EQ(kept, path + ".bad");
            folder.Write("list.dat", "two");
            ASSERT_TRUE(CopyToKeptCopy(path, ".bad", kept));
            EXPECT_EQ(kept, path + ".bad2");
            ASSERT_TRUE(CopyToKeptCopy(path, ".bad", kept));
            EXPECT_EQ(kept, path + ".bad4");
            EXPECT_EQ(Read(path + ".bad"), "one");
            EXPECT_EQ(Read(path + ".bad4"), "two");
            EXPECT_EQ(Read(stray), "stray");
            // Two of one time, one older (the stray copy), one newer.
            const struct timespec same[2] = {{1500000000, 0}, {1500000000, 0}};
            const struct timespec older[2] = {{1400000000, 0}, {1400000000, 0}};
            for (const char* name : {".bad", ".bad4"})
                ASSERT_EQ(::utimensat(AT_FDCWD, (path + name).c_str(), same, 0), 0);
            ASSERT_EQ(::utimensat(AT_FDCWD, stray.c_str(), older, 0), 0);
            MadeAgo(path + ".bad2", 10);
            EXPECT_EQ(FindKeptCopies(path, ".bad"),
                      (std::vector<std::string>{path + ".bad2", path + ".bad4", path + ".bad", stray,
                                                path + ".bad3"}));
        });
}

// Once every number is taken the file stays where it is, and nothing is
// replaced.
TEST(KeptCopies, EveryNumberTakenKeepsTheFileWhereItIs)
{
    FileTestFolder folder;
    const std::string path = folder.Write("list.dat", "now");
    for (int number = 1; number <= kMaxKeptCopies; ++number)
        FileTestFolder::WriteFile(KeptCopyPath(path, ".bad", number), "old");
    WithAndWithoutSystemRename(
        [&]
        {
            std::string kept;
            EXPECT_EQ(FreeKeptCopyPath(path, ".bad"), "");
            EXPECT_FALSE(MoveToKeptCopy(path, ".bad", kept));
            EXPECT_FALSE(CopyToKeptCopy(path, ".bad", kept));
            EXPECT_EQ(Read(path), "now");
            EXPECT_EQ(Read(path + ".bad"), "old");
            EXPECT_EQ(Read(path + ".bad" + std::to_string(kMaxKeptCopies)), "old");
        });
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              kMaxKeptCopies + 1);
}

// Whatever lies at the name (a file, a folder, a link that leads nowhere)
// is never replaced: EEXIST, and both stay as they were.
TEST(KeptCopies, RenameNoReplaceNeverReplacesWhatLiesThere)
{
    struct Case
    {
        const char* mWhat;
        void (*mMake)(const std::string& path);
    };
    const Case cases[] = {
        {"a file", [](const std::string& path) { FileTestFolder::WriteFile(path, "kept"); }},
        {"a folder", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); }},
        {"a dangling link",
         [](const std::string& path) { ASSERT_EQ(::symlink("nowhere", path.c_str()), 0); }},
    };
    WithAndWithoutSystemRename(
        [&cases]
        {
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.mWhat);
                FileTestFolder folder;
                const std::string from = folder.Write("from", "moved");
                const std::string to = folder / "to";
                c.mMake(to);
                struct stat before;
                ASSERT_EQ(::lstat(to.c_str(), &before), 0);
                errno = 0;
                EXPECT_FALSE(RenameNoReplace(from, to));
                EXPECT_EQ(errno, EEXIST);
                struct stat after;
                ASSERT_EQ(::lstat(to.c_str(), &after), 0);
                EXPECT_EQ(after.st_ino, before.st_ino);
                EXPECT_EQ(after.st_mode, before.st_mode);
                EXPECT_EQ(Read(from), "moved");
            }
            FileTestFolder folder;
            const std::string from = folder.Write("from", "moved");
            EXPECT_TRUE(RenameNoReplace(from, folder / "free"));
            EXPECT_EQ(Read(folder / "free"), "moved");
            EXPECT_EQ(Read(from), "<missing>");
        });
}
