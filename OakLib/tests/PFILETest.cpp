/*
 * Every PFILE test runs through ForEachKind, which opens the same 11 bytes five ways: a memory
 * buffer in binary and in text mode, a whole disk file through stdio, and a window inside a larger
 * disk file in both modes. The dropsCR and clampsSeeks flags record where kinds may differ, and
 * Expected turns the raw bytes into what a kind serves. The last tests check PakFOpen with and
 * without gPakInterface, through AutoMemPak, which installs itself for its scope.
 */
#include "files/AutoMemPak.h"
#include "files/MemFileAscii.h"
#include "files/PakInterface.h"
#include "files/StdioFilePieceAscii.h"

#include "FileTestFolder.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace Lark;

namespace
{

// The bytes every handle kind serves: two CR LF lines and an unterminated
// third one.
const std::string kBytes = "ab\r\ncd\r\nxyz";
// The length of kBytes; every kind reports this size.
const long kSize = 11;
// Bytes that stand around the window of the piece kinds.
const std::string kBefore = "HEAD!!";
// A newline right after the window shows that a line read stops at the window's end.
const std::string kAfter = "TAIL\nmore";

struct HandleKind
{
    const char* name;
    // Only GetC and GetS drop them; Read and Tell still count the raw bytes.
    bool dropsCR;      // the text-mode forms skip 0x0D in GetC and GetS
    bool clampsSeeks;  // seeks stay inside 0..size
    std::function<PFILE*(const FileTestFolder&)> open;
};

PFILE* OpenStdio(const FileTestFolder& folder)
{
    std::string path = folder / "whole.bin";
    FileTestFolder::WriteFile(path, kBytes);
    return StdioFile::Open(path, "rb");
}

PFILE* OpenPiece(const FileTestFolder& folder, const char* mode)
{
    std::string path = folder / "framed.bin";
    FileTestFolder::WriteFile(path, kBefore + kBytes + kAfter);
    // The window starts after kBefore, at offset 6, and spans kSize bytes, so kAfter stays out of
    // reach.
    return OpenFilePiece(path, static_cast<long>(kBefore.size()), kSize, mode);
}

PFILE* OpenMem(const char* mode)
{
    uint8_t* data = new uint8_t[kSize];
    std::memcpy(data, kBytes.data(), kSize);
    return CreateMemFile(data, static_cast<int>(kSize), mode, true);
}

std::vector<HandleKind> AllKinds()
{
    return {
        {"MemFile", false, true, [](const FileTestFolder&) { return OpenMem("rb"); }},
        {"MemFileAscii", true, true, [](const FileTestFolder&) { return OpenMem("r"); }},
        {"StdioFile", false, false, OpenStdio},
        {"StdioFilePiece", false, true, [](const FileTestFolder& f) { return OpenPiece(f, "rb"); }},
        {"StdioFilePieceAscii", true, true, [](const FileTestFolder& f) { return OpenPiece(f, "r"); }},
    };
}

// For the text-mode kinds every carriage return is removed; the others serve the bytes as they
// are.
std::string Expected(const HandleKind& kind, const std::string& bytes)
{
    if (!kind.dropsCR)
        return bytes;
    std::string out;
    for (char c : bytes)
    {
        if (c != '\r')
            out += c;
    }
    return out;
}

// Runs body once per handle kind over a fresh handle, closing it after.
void ForEachKind(const std::function<void(const HandleKind&, PFILE&)>& body)
{
    FileTestFolder folder;
    for (const HandleKind& kind : AllKinds())
    {
        SCOPED_TRACE(kind.name);
        // The unique_ptr deletes each handle at the end of its turn, after the body has run.
        std::unique_ptr<PFILE> file(kind.open(folder));
        ASSERT_NE(file, nullptr);
        body(kind, *file);
    }
}

}

TEST(PFILE, CharactersThenMinusOneAtTheEnd)
{
    ForEachKind([](const HandleKind& kind, PFILE& file) {
        EXPECT_EQ(file.GetSize(), kSize);
        std::string got;
        // GetC returns -1 at the end, so any value from 0 up is a byte.
        for (int c = file.GetC(); c >= 0; c = file.GetC())
            got += static_cast<char>(c);
        EXPECT_EQ(got, Expected(kind, kBytes));
        // The piece's file goes on after its window; the window's end is the end.
        EXPECT_EQ(file.GetC(), -1);
        EXPECT_NE(file.IsEOF(), 0);
        // Tell counts raw bytes, so text kinds also end at 11 though they delivered 9 characters.
        EXPECT_EQ(file.Tell(), kSize);
    });
}

TEST(PFILE, LinesKeepTheirLineFeed)
{
    ForEachKind([](const HandleKind& kind, PFILE& file) {
        char line[64];
        std::vector<std::string> lines;
        while (file.GetS(line, sizeof(line)) != nullptr)
            lines.push_back(line);
        // Only the text forms drop '\r'; the last line has no line feed and is returned as it is.
        std::vector<std::string> expected = {Expected(kind, "ab\r\n"), Expected(kind, "cd\r\n"), "xyz"};
        EXPECT_EQ(lines, expected);

        // A short buffer cuts a line; the carriage returns a text form drops
        // do not count towards the size.
        ASSERT_EQ(file.Seek(0, SEEK_SET), 0);
        // A size of 3 leaves room for 2 characters and the terminating NUL, giving "ab"; the next
        // read gets the rest of that line.
        ASSERT_NE(file.GetS(line, 3), nullptr);
        EXPECT_STREQ(line, "ab");
        ASSERT_NE(file.GetS(line, 3), nullptr);
        EXPECT_STREQ(line, kind.dropsCR ? "\n" : "\r\n");
    });
}

TEST(PFILE, SeeksFromEachOrigin)
{
    ForEachKind([](const HandleKind& kind, PFILE& file) {
        // Offset 4 is past "ab\r\n", at 'c'; 2 from the end is index 9, 'y'.
        EXPECT_EQ(file.Seek(4, SEEK_SET), 0);
        EXPECT_EQ(file.GetC(), 'c');
        EXPECT_EQ(file.Seek(-2, SEEK_END), 0);
        EXPECT_EQ(file.GetC(), 'y');
        // After that GetC the position is 10, and 3 back is 7.
        EXPECT_EQ(file.Seek(-3, SEEK_CUR), 0);
        EXPECT_EQ(file.Tell(), 7);
        if (!kind.clampsSeeks)
            return;
        // Seeks past either end land on the nearest end: 10 past 11 stops at 11, and -10 from the
        // start stops at 0.
        EXPECT_EQ(file.Seek(10, SEEK_END), 0);
        EXPECT_EQ(file.Tell(), kSize);
        EXPECT_EQ(file.GetC(), -1);
        EXPECT_EQ(file.Seek(-10, SEEK_SET), 0);
        EXPECT_EQ(file.Tell(), 0);
        EXPECT_EQ(file.GetC(), 'a');
    });
}

TEST(PFILE, ReadsWholeItemsOnly)
{
    ForEachKind([](const HandleKind& kind, PFILE& file) {
        // 5 bytes remain: 3 items of 2 bytes give 2 items, 4 bytes.
        ASSERT_EQ(file.Seek(kSize - 5, SEEK_SET), 0);
        char out[8] = {};
        EXPECT_EQ(file.Read(out, 2, 3), 2);
        EXPECT_EQ(std::string(out, 4), "\r\nxy"); // Read never drops carriage returns
        if (!kind.clampsSeeks)
        {
            // The C library consumes the part item it could not deliver.
            EXPECT_EQ(file.Tell(), kSize);
            return;
        }
        // The other kinds leave a part item unread.
        EXPECT_EQ(file.Tell(), kSize - 1);
        // One byte is left, less than one 2-byte item, so nothing is read.
        EXPECT_EQ(file.Read(out, 2, 1), 0);
        // Asking for 5 single bytes when only 1 remains gives 1.
        EXPECT_EQ(file.Read(out, 1, 5), 1);
        EXPECT_EQ(out[0], 'z');
        EXPECT_EQ(file.Read(out, 1, 1), 0);
    });
}

TEST(PFILE, UnGetStepsBack)
{
    ForEachKind([](const HandleKind&, PFILE& file) {
        EXPECT_EQ(file.GetC(), 'a');
        // UnGetC returns the character and steps the position back to 0.
        EXPECT_EQ(file.UnGetC('a'), 'a');
        EXPECT_EQ(file.Tell(), 0);
        EXPECT_EQ(file.GetC(), 'a');
        // Pushing back -1 fails and moves nothing, so reading goes on at 'b'.
        EXPECT_EQ(file.UnGetC(-1), -1);
        EXPECT_EQ(file.GetC(), 'b');
    });
}

TEST(PFILE, CloseTwiceIsMinusOne)
{
    ForEachKind([](const HandleKind&, PFILE& file) {
        // A second Close fails with -1, and reading from a closed handle also gives -1.
        EXPECT_EQ(file.Close(), 0);
        EXPECT_EQ(file.Close(), -1);
        EXPECT_EQ(file.GetC(), -1);
    });
}

TEST(PFILE, OnlyMemoryFilesAreMemoryFiles)
{
    ForEachKind([](const HandleKind& kind, PFILE& file) {
        // The prefix covers both memory kinds, MemFile and MemFileAscii.
        bool isMem = std::strncmp(kind.name, "MemFile", 7) == 0;
        EXPECT_EQ(file.GetMemFile() != nullptr, isMem);
    });
}

TEST(PFILE, PiecesNeedAnOpenFileAndASaneWindow)
{
    FileTestFolder folder;
    // A missing file, a negative offset and a null file each give null instead of a handle.
    EXPECT_EQ(OpenFilePiece(folder / "missing.bin", 0, 4, "rb"), nullptr);
    FileTestFolder::WriteFile(folder / "f.bin", "1234");
    EXPECT_EQ(OpenFilePiece(folder / "f.bin", -1, 4, "rb"), nullptr);
    EXPECT_EQ(CreateFilePiece(nullptr, 0, 4, "rb"), nullptr);
}

TEST(PFILE, DiskFilesOpenWithoutAnInterface)
{
    // Without gPakInterface PakFOpen opens disk paths directly; a missing file gives null, and
    // PakFClose(nullptr) gives -1.
    ASSERT_EQ(gPakInterface, nullptr);
    FileTestFolder folder;
    FileTestFolder::WriteFile(folder / "plain.txt", "hi");
    PFILE* file = PakFOpen(folder / "plain.txt", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetC(), 'h');
    EXPECT_EQ(PakFClose(file), 0);
    EXPECT_EQ(PakFOpen(folder / "none.txt", "rb"), nullptr);
    EXPECT_EQ(PakFClose(nullptr), -1);
}

TEST(PFILE, AutoMemPakServesOneNameFromMemory)
{
    ASSERT_EQ(gPakInterface, nullptr);
    FileTestFolder folder;
    FileTestFolder::WriteFile(folder / "disk.txt", "disk");
    const uint8_t data[] = {'m', 'e', 'm'};
    {
        // The pak sets gPakInterface to itself for its scope and clears it back to null when
        // destroyed.
        AutoMemPak pak("levels/one.bin", data, 3);
        EXPECT_EQ(gPakInterface, &pak);
        PFILE* file = PakFOpen("levels/one.bin", "rb");
        ASSERT_NE(file, nullptr);
        ASSERT_NE(file->GetMemFile(), nullptr);
        EXPECT_FALSE(file->GetMemFile()->OwnsData());
        EXPECT_EQ(file->GetC(), 'm');
        PakFClose(file);
        // The name is matched exactly, and nothing else is reachable.
        EXPECT_EQ(PakFOpen("Levels/One.bin", "rb"), nullptr);
        EXPECT_EQ(PakFOpen(folder / "disk.txt", "rb"), nullptr);
        // Any name gets the file time 1, and there is no location on disk to report.
        EXPECT_EQ(pak.GetFileTime("anything"), 1);
        std::string where;
        int64_t offset = 0, length = 0;
        EXPECT_FALSE(pak.GetFileLocation("levels/one.bin", where, offset, length));
    }
    EXPECT_EQ(gPakInterface, nullptr);
    // The caller's array is still intact after the pak is gone.
    EXPECT_EQ(data[0], 'm'); // the data is never freed by the pak
}
