/*
 * Checks the pack loader and its file layer against a pack written byte by byte with zlib rather
 * than by the table writer. OpenPakFile installs the globals gLarkFileTable and gPakInterface, and
 * PakFOpen then serves names from the pack or from disk. The fixture clears both globals before
 * and after each test, so every open starts from nothing. Damage tables vary one field of
 * GoldenFields at a time and check the exact refusal message, and that no half-loaded state stays
 * behind. Further tests cover PakBuilder round trips, path folding, image size sniffing, and reads
 * through pack windows shared by two threads.
 */
#include "streams/DataSync.h"
#include "files/FileUtil.h"
#include "files/LarkFileTable.h"
#include "files/LarkFileTablePak.h"
#include "files/MemFile.h"
#include "core/OakException.h"
#include "files/PFILE.h"
#include "files/PakBuilder.h"
#include "files/PakFile.h"
#include "files/PakInterface.h"
#include "files/PathUtil.h"

#include "FileTestFolder.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

using namespace Lark;

namespace
{

const uint32_t kGoldenTime = 1000000000;
const std::string kHello = "hello hello hello hello";

// Writes v as four bytes, lowest byte first, so 0x01020304 becomes 04 03 02 01.
void PutLong(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Writes a two-byte little-endian length and then the name's bytes; "a.txt" takes 7 bytes in all.
void PutName(std::string& out, const std::string& name)
{
    out += static_cast<char>(name.size() & 0xFF);
    out += static_cast<char>(name.size() >> 8);
    out += name;
}

// compressBound gives the largest size the output can reach, and compress2 lowers length to the
// bytes it actually wrote. The result is trimmed to that length, which the 83-byte assertion below
// pins at 16 for kHello at level 9.
std::string Deflate(const std::string& text)
{
    uLongf length = ::compressBound(static_cast<uLong>(text.size()));
    std::string out(length, '\0');
    ::compress2(reinterpret_cast<Bytef*>(&out[0]), &length, reinterpret_cast<const Bytef*>(text.data()),
                static_cast<uLong>(text.size()), 9);
    out.resize(length);
    return out;
}

// Fields of the golden pack that the damage table changes.
struct GoldenFields
{
    std::string magic = "MVPK";
    uint32_t headerSize = 61;
    uint32_t version = 2;
    uint32_t count = 2;
    uint32_t bLength = 16;
    uint32_t bOffset = 6;
    uint32_t bUnpacked = 23;
    std::string tableTail; // bytes between the last entry and the data
};

// The 83-byte pack written field by field with zlib, independently of the
// table code: "a.txt" stored ("hello\n"), "b.bin" compressed.
std::string GoldenPack(const GoldenFields& f = GoldenFields())
{
    std::string packed = Deflate(kHello);
    std::string out = f.magic;
    PutLong(out, f.headerSize);
    PutLong(out, f.version);
    out += '\x01'; // has data
    PutLong(out, f.count);
    PutName(out, "a.txt");
    out += '\x08'; // in pack
    PutLong(out, kGoldenTime);
    PutLong(out, 0);
    PutLong(out, 6);
    PutName(out, "b.bin");
    out += '\x0C'; // unpacked size, in pack
    PutLong(out, f.bUnpacked);
    PutLong(out, kGoldenTime);
    PutLong(out, f.bOffset);
    PutLong(out, f.bLength);
    return out + f.tableTail + "hello\n" + packed;
}

// GetC returns a negative value at the end, which ends the loop; an empty entry gives an empty
// string.
std::string ReadAll(PFILE* file)
{
    std::string out;
    for (int c = file->GetC(); c >= 0; c = file->GetC())
        out += static_cast<char>(c);
    return out;
}

// Opening the pack at path throws the message, and leaves nothing half
// loaded behind.
void ExpectPackRefused(const std::string& path, const std::string& message)
{
    try
    {
        OpenPakFile(path, 0);
        ADD_FAILURE() << "no error";
    }
    catch (const OakException& e)
    {
        EXPECT_EQ(e.mMessage.ToStdString(), message);
    }
    EXPECT_EQ(gLarkFileTable, nullptr);
    EXPECT_EQ(gPakInterface, nullptr);
}

// Goes through PakFOpen, the path every caller uses, and turns a failed open into "<null>" so the
// result can be compared as text.
std::string ReadThroughLayer(const std::string& path, const char* mode = "rb")
{
    PFILE* file = PakFOpen(path, mode);
    if (file == nullptr)
        return "<null>";
    std::string out = ReadAll(file);
    PakFClose(file);
    return out;
}

// Every test starts and ends without a pack or an interface.
class PakFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // ClosePakFile runs before the assertion so that a pack left open by an earlier test
        // cannot break this one.
        ClosePakFile();
        ASSERT_EQ(gPakInterface, nullptr);
        mOldDir = GetCurrentDir();
    }
    void TearDown() override
    {
        // Deletes any interface still installed after ClosePakFile, and restores the working
        // directory that DiskAndPackDivideTheWork changes.
        ClosePakFile();
        delete gPakInterface;
        gPakInterface = nullptr;
        ChangeDirectory(mOldDir);
    }
    std::string WritePack(const std::string& name, const std::string& bytes)
    {
        std::string path = mFolder / name;
        FileTestFolder::WriteFile(path, bytes);
        return path;
    }

    FileTestFolder mFolder;
    std::string mOldDir;
};

}

TEST_F(PakFileTest, GoldenPackOpensAndReads)
{
    std::string golden = GoldenPack();
    // 83 = 61 table bytes + 6 stored + 16 deflated; any other size means the layout assumed by the
    // offsets below no longer holds.
    ASSERT_EQ(golden.size(), 83u);
    std::string path = WritePack("golden.pak", golden);
    ASSERT_TRUE(OpenPakFile(path, 0));
    ASSERT_NE(gLarkFileTable, nullptr);
    EXPECT_EQ(gLarkFileTable->GetHeaderSize(), 61);
    ASSERT_NE(dynamic_cast<LarkFileTablePak*>(gPakInterface), nullptr);

    EXPECT_EQ(ReadThroughLayer("a.txt"), "hello\n");
    // Look-ups ignore case, so "B.BIN" finds the entry "b.bin".
    EXPECT_EQ(ReadThroughLayer("B.BIN"), kHello);
    // "x/.." is the first component pair, and FindEntry does not fold a leading pair, so no entry
    // matches.
    EXPECT_EQ(ReadThroughLayer("x/../A.Txt"), "<null>") << "a leading pair stays";
    EXPECT_EQ(gPakInterface->GetFileTime("A.TXT"), kGoldenTime);

    // A stored entry is a window of the pack; a compressed one is inflated
    // into memory.
    PFILE* stored = gPakInterface->FOpen("a.txt", "rb", true);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetMemFile(), nullptr);
    EXPECT_EQ(stored->GetSize(), 6);
    PakFClose(stored);
    PFILE* packed = gPakInterface->FOpen("b.bin", "rb", true);
    ASSERT_NE(packed, nullptr);
    ASSERT_NE(packed->GetMemFile(), nullptr);
    EXPECT_TRUE(packed->GetMemFile()->OwnsData());
    PakFClose(packed);

    std::string where;
    int64_t offset = 0, length = 0;
    ASSERT_TRUE(gPakInterface->GetFileLocation("b.bin", where, offset, length));
    EXPECT_EQ(where, path);
    // 61 bytes of table plus b's stored offset of 6 gives the absolute offset 67.
    EXPECT_EQ(offset, 67);
    EXPECT_EQ(length, 16);
    EXPECT_FALSE(gPakInterface->GetFileLocation("c.bin", where, offset, length));
    EXPECT_EQ(gPakInterface->QueryInt64(0), 0);
}

TEST_F(PakFileTest, TableWriterMatchesTheGoldenBytes)
{
    // The entries are set in the order b then a, yet the bytes match the golden pack, where a
    // comes first. WriteTable also fills in b's offset as 6, the length of a before it.
    LarkFileTable table;
    table.SetHasData(true);
    LarkFileTableInfo a;
    a.mInPack = 1;
    a.mFileTime = kGoldenTime;
    a.mLength = 6;
    LarkFileTableInfo b = a;
    b.mUnpackedSize = 23;
    b.mLength = 16;
    table.SetEntry("b.bin", b);
    table.SetEntry("a.txt", a);
    std::vector<uint8_t> bytes = table.WriteTable(true);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), GoldenPack().substr(0, 61));
    EXPECT_EQ(table.GetEntry("b.bin").mOffset, 6u);

    // SaveTable writes the same bytes; read back as an index, the table has
    // the names and no data.
    table.SetHasData(false);
    std::string path = mFolder / "index/table.pak";
    ASSERT_TRUE(table.SaveTable(path, true));
    LarkFileTable loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path, 0));
    EXPECT_FALSE(loaded.HasData());
    ASSERT_NE(loaded.FindEntry("B.bin"), nullptr);
    EXPECT_EQ(loaded.FindEntry("B.bin")->mUnpackedSize, 23u);
    EXPECT_EQ(loaded.FindEntry("B.bin")->mLength, 0u); // only packs with data carry lengths
}

TEST_F(PakFileTest, IndexOnlyPackInstallsNothing)
{
    LarkFileTable table;
    table.GetEntry("images/title.png").mWidth = 640;
    std::string path = mFolder / "index.pak";
    ASSERT_TRUE(table.SaveTable(path, true));
    // A table with no data still becomes gLarkFileTable, but OpenPakFile returns false and
    // installs no interface.
    EXPECT_FALSE(OpenPakFile(path, 0));
    ASSERT_NE(gLarkFileTable, nullptr);
    ASSERT_NE(gLarkFileTable->FindEntry("Images/Title.PNG"), nullptr);
    EXPECT_EQ(gLarkFileTable->FindEntry("Images/Title.PNG")->mWidth, 640u);
    EXPECT_EQ(gPakInterface, nullptr);
}

TEST_F(PakFileTest, SecondPackIsRefused)
{
    std::string first = WritePack("first.pak", GoldenPack());
    ASSERT_TRUE(OpenPakFile(first, 0));
    PakInterface* installed = gPakInterface;
    LarkFileTable* table = gLarkFileTable;
    std::string second = WritePack("second.pak", GoldenPack());
    // A second open while a pack is installed returns false and leaves both globals pointing at
    // the first pack.
    EXPECT_FALSE(OpenPakFile(second, 0));
    EXPECT_EQ(gPakInterface, installed);
    EXPECT_EQ(gLarkFileTable, table);
}

TEST_F(PakFileTest, PackAtABaseOffset)
{
    std::string path = WritePack("inside.bin", "prefix bytes" + GoldenPack());
    // "prefix bytes" is 12 characters, so the pack starts at base offset 12; the entry offsets
    // stay relative to the pack.
    ASSERT_TRUE(OpenPakFile(path, 12));
    EXPECT_EQ(ReadThroughLayer("a.txt"), "hello\n");
    EXPECT_EQ(ReadThroughLayer("b.bin"), kHello);
}

TEST_F(PakFileTest, DamagedPacks)
{
    struct Case
    {
        const char* name;
        std::function<std::string()> bytes;
        // The loop below expects a row with no message to open successfully, and then closes it.
        const char* message; // null: the load returns false without an error
    };
    const Case cases[] = {
        {"bad magic",
         []
         {
             GoldenFields f;
             f.magic = "MVPX";
             return GoldenPack(f);
         },
         "Missing MVPK Magic."},
        {"version 3",
         []
         {
             GoldenFields f;
             f.version = 3;
             return GoldenPack(f);
         },
         "Invalid FileTable version."},
        {"table cut mid-entry",
         []
         {
             GoldenFields f;
             // A size of 50 ends the table inside entry b, which runs from 37 to 61, so the reader
             // runs out mid-entry.
             f.headerSize = 50;
             return GoldenPack(f);
         },
         "DataReader: attempt to read past end."},
        {"huge entry count",
         []
         {
             GoldenFields f;
             f.count = 0x7FFFFFFF;
             return GoldenPack(f);
         },
         "DataReader: attempt to read past end."},
        {"length past the end",
         []
         {
             GoldenFields f;
             // The data starts at 67; an offset of 6 and a length of 17 reach byte 84, one byte
             // past the 83-byte file.
             f.bLength = 17;
             return GoldenPack(f);
         },
         "Entry b.bin lies past the end of the file."},
        {"cut in the data", [] { return GoldenPack().substr(0, 75); },
         "Entry b.bin lies past the end of the file."},
        {"absurd unpacked size",
         []
         {
             GoldenFields f;
             f.bUnpacked = 0x7FFFFFFF;
             return GoldenPack(f);
         },
         "Entry b.bin has an impossible unpacked size of 2147483647 bytes."},
        {"impossible ratio",
         []
         {
             GoldenFields f;
             // 100000 is far below the 2147483647 above, yet it is still refused as a size that 16
             // deflated bytes cannot produce.
             f.bUnpacked = 100000;
             return GoldenPack(f);
         },
         "Entry b.bin has an impossible unpacked size of 100000 bytes."},
        // The table's size and count must agree with its entries: bytes
        // after the last entry (the data then where the size says) or a
        // count below the entries leave the table ending early.
        {"bytes after the last entry",
         []
         {
             GoldenFields f;
             f.tableTail = std::string("\0\0\0\0", 4);
             // Four bytes of padding after entry b, with the size raised to match, leave the
             // entries ending at 61 of 65.
             f.headerSize = 65;
             return GoldenPack(f);
         },
         "The table's entries end after 61 of its 65 bytes."},
        {"one byte after the last entry",
         []
         {
             GoldenFields f;
             f.tableTail = "x";
             f.headerSize = 62;
             return GoldenPack(f);
         },
         "The table's entries end after 61 of its 62 bytes."},
        {"a count one below the entries",
         []
         {
             GoldenFields f;
             // With a count of 1, only entry a is read, ending at byte 37 of the declared 61.
             f.count = 1;
             return GoldenPack(f);
         },
         "The table's entries end after 37 of its 61 bytes."},
        {"no entries counted",
         []
         {
             GoldenFields f;
             f.count = 0;
             return GoldenPack(f);
         },
         "The table's entries end after 17 of its 61 bytes."},
        {"a count one above the entries",
         []
         {
             GoldenFields f;
             // A third entry would start at 61, where the table ends, so reading it runs past the
             // end.
             f.count = 3;
             return GoldenPack(f);
         },
         "DataReader: attempt to read past end."},
        {"a table size one byte short",
         []
         {
             GoldenFields f;
             // Entry b's last length field ends at byte 61, one byte beyond a table size of 60.
             f.headerSize = 60;
             return GoldenPack(f);
         },
         "DataReader: attempt to read past end."},
        {"offset past the end",
         []
         {
             GoldenFields f;
             // The offset lands far beyond the file, so the bounds check refuses it rather than
             // any read.
             f.bOffset = 0x7FFFFFF0;
             return GoldenPack(f);
         },
         "Entry b.bin lies past the end of the file."},
        {"table size too small",
         []
         {
             GoldenFields f;
             // 8 bytes is less than the 17-byte head, and the size is refused before any entry is
             // read.
             f.headerSize = 8;
             return GoldenPack(f);
         },
         "Invalid table size 8."},
        // A pack too short for its own table is damaged, not absent.
        {"table longer than the file",
         []
         {
             GoldenFields f;
             // A size of 500 within an 83-byte file counts as damage with a message, not as a
             // missing pack that returns false.
             f.headerSize = 500;
             return GoldenPack(f);
         },
         "The table of 500 bytes runs past the end of the file (83 bytes)."},
        {"cut in the table", [] { return GoldenPack().substr(0, 40); },
         "The table of 61 bytes runs past the end of the file (40 bytes)."},
        {"shorter than a header", [] { return std::string("MVPK\x3d"); }, "The file ends inside its header."},
        {"empty", [] { return std::string(); }, "The file ends inside its header."},
        {"negative entry count",
         []
         {
             GoldenFields f;
             // The count field is read as signed, so 0xFFFFFFFF shows up as -1 in the message.
             f.count = 0xFFFFFFFF;
             return GoldenPack(f);
         },
         "Invalid entry count -1."},
        {"negative table size",
         []
         {
             GoldenFields f;
             // The size is read as signed as well: 0x80000000 becomes -2147483648.
             f.headerSize = 0x80000000u;
             return GoldenPack(f);
         },
         "Invalid table size -2147483648."},
        {"table size 2 GB",
         []
         {
             GoldenFields f;
             f.headerSize = 0x7FFFFFF0;
             return GoldenPack(f);
         },
         "Invalid table size 2147483632."},
        {"empty table",
         []
         {
             GoldenFields f;
             f.count = 0;
             f.headerSize = 17;
             // The smallest valid pack is a 17-byte head with a count of 0, a size of 17 and
             // nothing after it.
             return GoldenPack(f).substr(0, 17);
         },
         nullptr},
    };
    // A good pack is opened after every row, to show that a refusal leaves the loader able to open
    // the next pack.
    std::string good = WritePack("good.pak", GoldenPack());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = WritePack("damaged.pak", c.bytes());
        if (c.message == nullptr)
        {
            EXPECT_TRUE(OpenPakFile(path, 0));
            ClosePakFile();
        }
        else
            ExpectPackRefused(path, c.message);
        // Nothing half-loaded stays, and a sound pack still opens afterwards.
        EXPECT_EQ(gLarkFileTable, nullptr);
        EXPECT_EQ(gPakInterface, nullptr);
        // Closes a pack that a row opened against expectation, so its failure does not cascade
        // into the later rows.
        ClosePakFile(); // a pack taken wrongly goes, so that the next rows run
        ASSERT_TRUE(OpenPakFile(good, 0));
        EXPECT_EQ(ReadThroughLayer("b.bin"), kHello);
        ClosePakFile();
    }
    // A path with nothing there returns false without throwing, unlike the damaged files above.
    EXPECT_FALSE(OpenPakFile(mFolder / "missing.pak", 0));
}

// Whatever stands at the pack's path but a file is damage, named as such;
// a table size far beyond any pack's inside a sparse file of 3 GB is
// refused before a byte of it is read.
TEST_F(PakFileTest, WhatStandsThereInsteadOfAPackIsDamaged)
{
    struct Case
    {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* message;
    };
    const Case cases[] = {
        {"a folder", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); },
         "Not a regular file that can be read."},
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         "Not a regular file that can be read."},
        {"a dangling link", [](const std::string& path) { ASSERT_EQ(::symlink("nowhere", path.c_str()), 0); },
         "Not a regular file that can be read."},
        {"a sparse 3 GB file with a 2 GB table size",
         [](const std::string& path)
         {
             GoldenFields f;
             f.headerSize = 0x7FFFFF00;
             FileTestFolder::WriteFile(path, GoldenPack(f));
             // truncate extends the file to 3 GB without writing data, so the file really is large
             // enough for the declared table. The size is still refused by its bound.
             ASSERT_EQ(::truncate(path.c_str(), int64_t(3) << 30), 0);
         },
         "Invalid table size 2147483392."},
        {"a sparse file one table byte over the bound",
         [](const std::string& path)
         {
             GoldenFields f;
             // The message shows the bound as 67108864 bytes; one byte more is refused, even
             // though the file is 100 bytes longer than the bound.
             f.headerSize = LarkFileTable::kMaxHeaderSize + 1;
             FileTestFolder::WriteFile(path, GoldenPack(f));
             ASSERT_EQ(::truncate(path.c_str(), int64_t(LarkFileTable::kMaxHeaderSize) + 100), 0);
         },
         "Invalid table size 67108865."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = mFolder / (std::string(c.name) + ".pak");
        c.make(path);
        ExpectPackRefused(path, c.message);
    }
    // A window of the pack opened after a pipe took its place: null at once.
    EXPECT_EQ(OpenFilePiece(mFolder / "a named pipe.pak", 0, 4, "rb"), nullptr);
}

TEST_F(PakFileTest, EntryThatInflatesWrongOpensAsMissing)
{
    GoldenFields shortBy1, longBy1;
    shortBy1.bUnpacked = 22;
    longBy1.bUnpacked = 24;
    std::string damagedStream = GoldenPack();
    // Byte 70 is the fourth byte of b's deflated stream, which starts at 67, so the stream itself
    // is damaged while the table stays intact.
    damagedStream[70] = static_cast<char>(damagedStream[70] ^ 0x5A);
    for (const std::string& pack : {GoldenPack(shortBy1), GoldenPack(longBy1), damagedStream})
    {
        std::string path = WritePack("wrong.pak", pack);
        ASSERT_TRUE(OpenPakFile(path, 0));
        // An unpacked size off by one either way, or a corrupt stream, makes FOpen return null for
        // b. Entry a in the same pack still reads.
        EXPECT_EQ(gPakInterface->FOpen("b.bin", "rb", true), nullptr);
        EXPECT_EQ(ReadThroughLayer("a.txt"), "hello\n");
        ClosePakFile();
    }
}

TEST_F(PakFileTest, DiskAndPackDivideTheWork)
{
    // A table with one entry in the pack and one listed but left on disk.
    LarkFileTable table;
    table.SetHasData(true);
    LarkFileTableInfo in;
    in.mInPack = 1;
    in.mLength = 4;
    table.SetEntry("data/in.txt", in);
    // This entry is listed with a width but not marked as in the pack, so its bytes must come from
    // disk.
    table.GetEntry("data/loose.txt").mWidth = 3;
    std::vector<uint8_t> bytes = table.WriteTable(true);
    std::string pack(bytes.begin(), bytes.end());
    // "PACK" follows the table directly, matching in.txt's offset 0 and length 4.
    WritePack("mixed.pak", pack + "PACK");
    ASSERT_TRUE(ChangeDirectory(mFolder.Path()));
    ASSERT_TRUE(MakeDirectoryTree("data"));
    FileTestFolder::WriteFile("data/loose.txt", "DISK");
    FileTestFolder::WriteFile("data/in.txt", "disk copy");
    FileTestFolder::WriteFile("data/other.txt", "other");
    ASSERT_TRUE(SetFileModTime("data/other.txt", 1234));
    ASSERT_TRUE(OpenPakFile("mixed.pak", 0));

    // The pack copy wins over the disk file of the same name.
    EXPECT_EQ(ReadThroughLayer("data/in.txt"), "PACK");
    EXPECT_EQ(ReadThroughLayer("data/loose.txt"), "DISK");
    EXPECT_EQ(ReadThroughLayer("DATA/Other.TXT"), "other"); // the disk's case-blind look-up
    // With the last argument true, FOpen returns null for names the pack does not hold, even when
    // a disk file exists. PakFOpen, above, falls back to disk for them.
    EXPECT_EQ(gPakInterface->FOpen("data/loose.txt", "rb", true), nullptr);
    EXPECT_EQ(gPakInterface->FOpen("data/other.txt", "rb", true), nullptr);
    EXPECT_EQ(gPakInterface->GetFileTime("Data/Other.txt"), 1234);
    // An entry dated 0 reports 1, so a zero result can mean only that the name was not found, as
    // on the next line.
    EXPECT_EQ(gPakInterface->GetFileTime("data/in.txt"), 1); // an entry dated 0
    EXPECT_EQ(gPakInterface->GetFileTime("data/none.txt"), 0);

    // Writes never touch the pack.
    EXPECT_EQ(gPakInterface->FOpen("data/in.txt", "wb", true), nullptr);
    // A write-mode open with the last argument false goes to disk and truncates the loose copy to
    // empty. The pack entry is unaffected and still served.
    PFILE* written = gPakInterface->FOpen("data/in.txt", "wb", false);
    ASSERT_NE(written, nullptr);
    PakFClose(written);
    EXPECT_EQ(FileTestFolder::ReadFile("data/in.txt"), "");
    EXPECT_EQ(ReadThroughLayer("data/in.txt"), "PACK");
}

TEST_F(PakFileTest, FindEntryFoldsDirectories)
{
    LarkFileTable table;
    table.GetEntry("images/title.png");
    table.GetEntry("title.png");
    struct Case
    {
        const char* path;
        const char* found; // null: no entry
    };
    // FindEntry folds "name/.." pairs, except a pair at the start of the path. A backslash is not
    // a separator here.
    const Case cases[] = {
        {"Images/Title.PNG", "images/title.png"},
        {"images/ui/../title.png", "images/title.png"},
        {"images/a/b/../../title.png", "images/title.png"},
        {"images/../title.png", nullptr},
        {"../title.png", nullptr},
        {"images\\title.png", nullptr},
    };
    for (const Case& c : cases)
    {
        const LarkFileTableInfo* entry = table.FindEntry(c.path);
        if (c.found == nullptr)
            EXPECT_EQ(entry, nullptr) << c.path;
        else
            EXPECT_EQ(entry, table.FindEntry(c.found)) << c.path;
    }
    struct Fold
    {
        const char* path;
        const char* folded;
    };
    // A pair folds only if something comes before it. "a/b/../../c" folds b and leaves "a/.." at
    // the front, so the result is "a/../c". A trailing ".." with nothing after it also stays.
    const Fold folds[] = {
        {"a/b/../c", "a/c"},
        {"a/../c", "a/../c"},
        {"a/b/../../c", "a/../c"},
        {"a/../../c", "a/../../c"},
        {"../../x", "../../x"},
        {"x/a/../b/../c", "x/c"},
        {"/../c", "/../c"},
        {"a/b/..", "a/b/.."},
    };
    for (const Fold& f : folds)
        EXPECT_EQ(LarkFileTable::NormalizePath(f.path), f.folded) << f.path;
    // Prefix checks ignore case like look-ups, so "IMAGES/" matches "images/title.png".
    EXPECT_TRUE(table.HasPrefix("IMAGES/"));
    EXPECT_FALSE(table.HasPrefix("sounds/"));
}

TEST_F(PakFileTest, RoundTripOfSixtyMixedCaseEntries)
{
    std::map<std::string, std::string> files;
    for (int i = 0; i < 60; ++i)
    {
        std::string name = (i % 3 == 0 ? "Images/" : i % 3 == 1 ? "sounds/Sfx/" : "") + std::string("File_") +
                           std::to_string(i) + (i % 2 ? ".TXT" : ".bin");
        std::string bytes;
        // Every fourth entry is one repeated letter and compresses; the others are spread by a
        // multiplicative hash and mostly do not. Entry 0 is empty.
        if (i % 4 == 0)
            bytes.assign(static_cast<size_t>(i * 40), static_cast<char>('a' + i % 26)); // compresses
        else
            for (int k = 0; k < i * 13; ++k)
                bytes += static_cast<char>((k * 2654435761u + i) >> 13); // does not
        files[name] = bytes;
        MakeDirectoryTree(GetPathDir(mFolder / ("src/" + name)));
        FileTestFolder::WriteFile(mFolder / ("src/" + name), bytes);
    }
    PakBuilder builder;
    std::string error;
    // AddFolder takes the names from the relative paths under src, keeping their case.
    ASSERT_TRUE(builder.AddFolder(mFolder / "src", error)) << error;
    EXPECT_EQ(builder.GetCount(), 60u);
    std::string path = mFolder / "out/round.pak";
    ASSERT_TRUE(builder.Write(path, error)) << error;
    ASSERT_TRUE(OpenPakFile(path, 0));

    int compressed = 0;
    for (const auto& file : files)
    {
        std::string upper = file.first;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Reading by the fully upper-cased name checks that look-ups ignore case across folders
        // too.
        EXPECT_EQ(ReadThroughLayer(upper), file.second) << file.first;
        const LarkFileTableInfo* entry = gLarkFileTable->FindEntry(file.first);
        ASSERT_NE(entry, nullptr);
        compressed += entry->IsCompressed() ? 1 : 0;
        // The builder records each source file's modification time as the entry's time.
        EXPECT_EQ(entry->mFileTime, static_cast<uint32_t>(GetFileModTime(mFolder / ("src/" + file.first))));
    }
    // Between 5 and 60 entries compress, so the builder decides entry by entry whether to store or
    // compress.
    EXPECT_GT(compressed, 5);
    EXPECT_LT(compressed, 60);

    // A compressed entry's block moves to the DataSync.
    DataSync sync;
    // Entry 12 is 480 bytes of 'a' + 12, that is 'm', and is a compressed entry, so the first four
    // bytes read back are "mmmm".
    ASSERT_TRUE(ReadFileToDataSync("images/file_12.bin", sync));
    std::string head(4, '\0');
    sync.SyncBytes(&head[0], 4);
    EXPECT_EQ(head, std::string(4, 'm'));
}

TEST_F(PakFileTest, BuilderRefusesNamesThatDifferOnlyInCase)
{
    PakBuilder builder;
    std::string error;
    ASSERT_TRUE(builder.AddFile("Data/A.txt", {'1'}, 0, error));
    // Names that differ only in case are refused with an error naming that cause; the empty name
    // on the next line is refused too.
    EXPECT_FALSE(builder.AddFile("data/a.TXT", {'2'}, 0, error));
    EXPECT_NE(error.find("differ only in case"), std::string::npos);
    EXPECT_FALSE(builder.AddFile("", {'3'}, 0, error));
}

TEST(PakBuilder, ImageSizes)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool known;
        uint32_t width, height;
    };
    const Case cases[] = {
        {"png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 2, 0x80, 0, 0, 1, 0xE0},
         true, 640, 480},
        {"gif", {'G', 'I', 'F', '8', '9', 'a', 0x20, 0x00, 0x10, 0x00}, true, 32, 16},
        {"bmp", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 7, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF}, true, 7, 3},
        {"jpeg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x30, 0x00, 0x40},
         true, 64, 48},
        {"jpeg cut", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04}, false, 0, 0},
        {"text", {'h', 'i'}, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        uint32_t width = 0, height = 0;
        EXPECT_EQ(ReadImageSize(c.bytes, width, height), c.known) << c.name;
        if (c.known)
        {
            EXPECT_EQ(width, c.width) << c.name;
            EXPECT_EQ(height, c.height) << c.name;
        }
    }
}

namespace
{

// What a reader sees of a handle through every call, as one text.
std::string Trace(PFILE* file)
{
    std::string out = "size " + std::to_string(file->GetSize());
    const long size = file->GetSize();
    char line[40];
    for (char* got = file->GetS(line, sizeof line); got != nullptr; got = file->GetS(line, sizeof line))
        out += "|" + std::string(got);
    out += " eof " + std::to_string(file->IsEOF() != 0);
    for (long at : {0L, size / 3, size - 1, size + 5})
    {
        file->Seek(at, SEEK_SET);
        out += " @" + std::to_string(file->Tell()) + ":" + std::to_string(file->GetC());
    }
    file->Seek(size / 2, SEEK_SET);
    std::string chunk(size_t(size), '\0');
    // Reading from size/2 in items of 3 bytes fits the buffer: for size 37 it starts at 18, and
    // the 19 bytes left give 6 items, or 18 bytes. An empty handle skips the call.
    long got = size > 0 ? file->Read(&chunk[0], 3, size) : 0;
    out += " read " + std::to_string(got) + ":" + chunk.substr(0, size_t(got) * 3);
    file->Seek(-4, SEEK_END);
    out += " end " + std::to_string(file->Tell()) + ":" + ReadAll(file) + " eof " + std::to_string(file->IsEOF() != 0);
    return out;
}

// The characters ReadChars hands over in runs of seven, from the start.
std::string ReadCharsInRuns(PFILE* file)
{
    file->Seek(0, SEEK_SET);
    std::string out;
    uint8_t run[7];
    // Runs of seven test that ReadChars continues correctly across its own chunk edges until it
    // hands over 0.
    for (long got = file->ReadChars(run, 7); got > 0; got = file->ReadChars(run, 7))
        out.append(reinterpret_cast<const char*>(run), size_t(got));
    return out;
}

}

// Every entry, stored or compressed, in binary and text mode, reads through
// the file layer exactly as a window of the pack or a memory file over its
// bytes reads.
TEST_F(PakFileTest, EntriesReadLikeTheirBytes)
{
    std::map<std::string, std::string> files;
    for (int i = 0; i < 24; ++i)
    {
        std::string bytes;
        for (int k = 0; k < i * 37; ++k)
            bytes += (k % 17 == 16) ? '\n' : (k % 23 == 5) ? '\r' : char(i % 2 ? 'a' + k % 3 : (k * 2654435761u) >> 11);
        files["e" + std::to_string(i) + ".dat"] = bytes;
    }
    // Levels 0 and 9 are both built and checked.
    for (int level : {0, 9})
    {
        SCOPED_TRACE(level);
        ClosePakFile();
        PakBuilder builder;
        builder.SetCompressionLevel(level);
        std::string error;
        for (const auto& file : files)
            ASSERT_TRUE(builder.AddFile(file.first, std::vector<uint8_t>(file.second.begin(), file.second.end()), 1, error));
        const std::string path = mFolder / ("packed" + std::to_string(level) + ".pak");
        ASSERT_TRUE(builder.Write(path, error)) << error;
        ASSERT_TRUE(OpenPakFile(path, 0));
        for (const auto& file : files)
        {
            for (const char* mode : {"rb", "r"})
            {
                SCOPED_TRACE(file.first + " " + mode);
                const LarkFileTableInfo* entry = gLarkFileTable->FindEntry(file.first);
                ASSERT_NE(entry, nullptr);
                PFILE* expected = nullptr;
                // A compressed entry is expected to behave like a memory file over its original
                // bytes. A stored one behaves like a window of the pack at the location the
                // interface reports.
                if (entry->IsCompressed())
                    expected = CreateMemFile(reinterpret_cast<const uint8_t*>(file.second.data()), int(file.second.size()), mode, false);
                else
                {
                    std::string packPath;
                    int64_t offset = 0, length = 0;
                    ASSERT_TRUE(gPakInterface->GetFileLocation(file.first, packPath, offset, length));
                    expected = OpenFilePiece(packPath, long(offset), long(length), mode);
                }
                PFILE* got = PakFOpen(file.first, mode);
                ASSERT_TRUE(expected != nullptr && got != nullptr);
                EXPECT_EQ(Trace(got), Trace(expected));
                for (PFILE* file : {got, expected})
                {
                    const std::string runs = ReadCharsInRuns(file);
                    file->Seek(0, SEEK_SET);
                    EXPECT_EQ(runs, ReadAll(file));
                }
                PakFClose(got);
                PakFClose(expected);
            }
        }
    }
}

// The pack stays open on one descriptor shared by every window: two threads
// reading entries at once each get their own bytes, and a window still
// reads after the pack's interface is gone.
TEST_F(PakFileTest, WindowsShareThePackSafely)
{
    // Level 0 and entries of 5000 to 9500 bytes, each of one letter, let a read that lands in the
    // wrong entry show up as wrong letters.
    std::vector<std::string> bytes;
    PakBuilder builder;
    builder.SetCompressionLevel(0);
    std::string error;
    for (int i = 0; i < 16; ++i)
    {
        bytes.push_back(std::string(size_t(5000 + i * 300), char('A' + i)));
        ASSERT_TRUE(builder.AddFile("f" + std::to_string(i), std::vector<uint8_t>(bytes[i].begin(), bytes[i].end()), 1, error));
    }
    const std::string path = mFolder / "shared.pak";
    ASSERT_TRUE(builder.Write(path, error)) << error;
    ASSERT_TRUE(OpenPakFile(path, 0));

    std::atomic<int> wrong{0};
    auto reader = [&](int first) {
        for (int round = 0; round < 20; ++round)
            for (int k = 0; k < 16; ++k)
            {
                const int i = (first + k) % 16;
                if (ReadThroughLayer("f" + std::to_string(i)) != bytes[size_t(i)])
                    ++wrong;
            }
    };
    // The two readers start seven entries apart, so that they read different entries at the same
    // moments on the shared descriptor.
    std::thread other(reader, 7);
    reader(0);
    other.join();
    EXPECT_EQ(wrong.load(), 0);

    PFILE* open = PakFOpen("f3", "rb");
    ASSERT_NE(open, nullptr);
    // The window opened before the close still reads the whole entry after the pack's interface is
    // gone.
    ClosePakFile();
    EXPECT_EQ(ReadAll(open), bytes[3]);
    PakFClose(open);
}
