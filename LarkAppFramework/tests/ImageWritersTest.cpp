#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/JPEGCodec.h"
#include "imagecodecs/PNGCodec.h"
#include "imagecodecs/TGACodec.h"

#include "Promptly.h"
#include "support/CodecTestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace CodecTest;
using ImageLib::Image;

namespace
{

// One of the image writers, with the reader that takes its files back.
struct Writer
{
    const char* mName;
    bool (*mWrite)(const std::string& path, Image* image);
    Reader mRead;
};

const Writer kWriters[] = {
    {"PNG", &ImageLib::WritePNGImage, &ImageLib::ReadPNGFile},
    {"TGA", &ImageLib::WriteTGAImage, &ImageLib::ReadTGAImage},
    {"JPEG", &ImageLib::WriteJPEGImage, &ImageLib::ReadJPEGImage},
};

// What stands at the name an image is written to, made in the folder: a
// link leads to outside, which holds the player's own file.
struct Standing
{
    const char* mWhat;
    std::function<void(const std::string& path, const std::string& outside)> mMake;
    bool mWritten; // else refused, and left as it is
};

const Standing kStanding[] = {
    {"nothing", [](const std::string&, const std::string&) {}, true},
    {"an older file",
     [](const std::string& path, const std::string&) { FileTestFolder::WriteFile(path, "old"); }, true},
    {"a link to the player's file elsewhere",
     [](const std::string& path, const std::string& outside)
     { ASSERT_EQ(::symlink(outside.c_str(), path.c_str()), 0); },
     true},
    {"a link that leads nowhere",
     [](const std::string& path, const std::string& outside)
     { ASSERT_EQ(::symlink((outside + ".none").c_str(), path.c_str()), 0); },
     true},
    {"a named pipe",
     [](const std::string& path, const std::string&) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, false},
    {"a folder",
     [](const std::string& path, const std::string&) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); }, false},
};

mode_t KindAt(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

}

// Thumbnails in the cache folder and the developer's exported pictures are
// written in the player's folder: whatever the player left at such a name,
// nothing is written through it. A link is replaced by the picture (the
// file it leads to stays as it was, and a link that leads nowhere makes
// nothing there); a pipe or a folder is left as it is, the write refused at
// once; no temporary file is left behind.
TEST(ImageWriters, NothingIsWrittenThroughWhatStandsAtTheName)
{
    Image image(8, 4, false);
    for (int i = 0; i < 32; ++i)
        image.mBits[i] = 0xFF000000u | uint32_t(i) * 0x070503u;
    for (const Writer& writer : kWriters)
    {
        for (const Standing& standing : kStanding)
        {
            SCOPED_TRACE(std::string(writer.mName) + " over " + standing.mWhat);
            TestFolder root;
            const std::string outside = root.Write("elsewhere/mine.dat", "the player's own");
            std::filesystem::create_directory(root.Path("player"));
            const std::string path = root.Path("player/picture");
            standing.mMake(path, outside);
            const mode_t kind = KindAt(path);

            bool written = false;
            ASSERT_TRUE(Promptly<bool>(
                path, [&]() { return writer.mWrite(path, &image); }, written))
                << "the write waits";
            EXPECT_EQ(written, standing.mWritten);
            EXPECT_EQ(FileTestFolder::ReadFile(outside), "the player's own");
            EXPECT_EQ(FileTestFolder::ReadFile(outside + ".none"), "<missing>");
            EXPECT_EQ(Names(root.Path("player")), std::vector<std::string>{"picture"})
                << "a temporary file is left";
            if (!standing.mWritten)
            {
                EXPECT_EQ(KindAt(path), kind) << "left as it is";
                continue;
            }
            EXPECT_EQ(KindAt(path), mode_t(S_IFREG));
            std::unique_ptr<Image> back = ReadWith(writer.mRead, path);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->mWidth, 8);
            EXPECT_EQ(back->mHeight, 4);
        }
    }
}

// A write the file system refuses halfway (a file size limit below the
// picture's size, SIGXFSZ ignored so that the write reports EFBIG) is a
// failure that leaves the older picture as it was.
TEST(ImageWriters, AFailedWriteKeepsTheOlderPicture)
{
    Image image(64, 64, false);
    for (int i = 0; i < 64 * 64; ++i)
        image.mBits[i] = 0xFF000000u | uint32_t(i) * 2654435761u >> 8;
    for (const Writer& writer : kWriters)
    {
        SCOPED_TRACE(writer.mName);
        TestFolder folder;
        const std::string path = folder.Write("picture", "older");
        {
            FullDisk full(1000);
            EXPECT_FALSE(writer.mWrite(path, &image));
        }
        EXPECT_EQ(FileTestFolder::ReadFile(path), "older");
        EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"picture"});
    }
}
