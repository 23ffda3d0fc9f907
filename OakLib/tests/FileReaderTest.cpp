/*
 * Checks how FileReader delivers characters. Decoding is chosen by the byte order mark: UTF-8,
 * UTF-16 in either byte order, otherwise one byte per character. The tests also cover the line
 * count, how a decode error ends the input, and the pushback stack that is read before the file's
 * bytes. Each test writes its input into a FileTestFolder and opens it. ReadAll then calls GetChar
 * until it returns a negative value, and finally records the decode flag and the line number.
 */
#include "files/FileReader.h"
#include "text/LarkString.h"

#include "FileTestFolder.h"

#include <string>
#include <vector>

using namespace Lark;

namespace
{

// What one full read produced: the characters, whether a decode error occurred, and the final line
// number.
struct Delivered
{
    std::vector<int> chars;
    bool error;
    int line;
};

Delivered ReadAll(FileReader& reader)
{
    Delivered out;
    // A negative value ends the loop, both at the end of the data and after a decode error.
    for (int c = reader.GetChar(); c >= 0; c = reader.GetChar())
        out.chars.push_back(c);
    out.error = reader.HasDecodeError();
    out.line = reader.GetLineNumber();
    return out;
}

}

TEST(FileReader, EncodingsFromTheByteOrderMark)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<int> chars;
        bool error;
        int line;
    };
    // Overlong forms, a surrogate, the encoded FFFF, a lone continuation byte, a FE lead, a
    // cut-off sequence and a bad continuation all set the error. Each stops delivery at the bad
    // sequence but keeps the characters before it. UTF-16 surrogate pairs arrive as two separate
    // units, and an odd trailing byte is dropped without error. Lines start at 1 and rise with
    // each '\n'.
    const Case cases[] = {
        {"mark only", "\xEF\xBB\xBF", {}, false, 1},
        {"one byte", "A", {65}, false, 1},
        {"two bytes", "AB", {65, 66}, false, 1},
        {"lines", "A\nB", {65, 10, 66}, false, 2},
        {"latin-1 without mark", "caf\xE9", {99, 97, 102, 0xE9}, false, 1},
        {"utf-8", "\xEF\xBB\xBF" "a\xC3\xA9\xE2\x82\xAC", {97, 0xE9, 0x20AC}, false, 1},
        {"utf-8 above the BMP", "\xEF\xBB\xBF\xF0\x9F\x98\x80", {0x1F600}, false, 1},
        {"overlong C0 80", "\xEF\xBB\xBF" "x\xC0\x80y", {120}, true, 1},
        {"overlong E0 80 80", "\xEF\xBB\xBF\xE0\x80\x80", {}, true, 1},
        {"overlong F0 80 80 80", "\xEF\xBB\xBF\xF0\x80\x80\x80", {}, true, 1},
        {"surrogate ED A0 80", "\xEF\xBB\xBF\xED\xA0\x80", {}, true, 1},
        {"FFFF", "\xEF\xBB\xBF\xEF\xBF\xBF", {}, true, 1},
        {"lone continuation", "\xEF\xBB\xBF\x80", {}, true, 1},
        {"lead FE", "\xEF\xBB\xBF\xFE", {}, true, 1},
        {"cut at the end", "\xEF\xBB\xBF" "a\xE2\x82", {97}, true, 1},
        {"bad continuation", "\xEF\xBB\xBF\xC3(", {}, true, 1},
        {"utf-16 big-endian", std::string("\xFE\xFF\x00\x41", 4), {65}, false, 1},
        {"utf-16 little-endian", std::string("\xFF\xFE\x41\x00\x0D\x00\x0A\x00\xAC\x20", 10), {65, 13, 10, 0x20AC},
         false, 2},
        {"utf-16 surrogates apart", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), {0xD83D, 0xDE00}, false, 1},
        {"utf-16 odd byte dropped", std::string("\xFE\xFF\x00\x41\x00", 5), {65}, false, 1},
    };
    FileTestFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = folder / "text.txt";
        FileTestFolder::WriteFile(path, c.bytes);
        FileReader reader;
        ASSERT_TRUE(reader.OpenFile(path));
        Delivered got = ReadAll(reader);
        EXPECT_EQ(got.chars, c.chars);
        EXPECT_EQ(got.error, c.error);
        EXPECT_EQ(got.line, c.line);
        // An invalid sequence ends the input for good.
        EXPECT_EQ(reader.GetChar(), -1);
    }
}

TEST(FileReader, PushedBackCharactersComeFirst)
{
    FileTestFolder folder;
    FileTestFolder::WriteFile(folder / "f.txt", "F");
    FileReader reader;
    ASSERT_TRUE(reader.OpenFile(folder / "f.txt"));
    reader.PushBackString(LarkString("xy"));
    reader.PushBackString(LarkString("z"));
    // Pushback is a stack: the '\n' pushed last comes out first. Each pushed string keeps its own
    // order, and the file's F comes last. Delivering the pushed '\n' raises the line count to 2.
    reader.PushBackChar('\n'); // counted again when delivered again
    EXPECT_FALSE(reader.IsEndOfData());
    std::vector<int> expected = {'\n', 'z', 'x', 'y', 'F'};
    EXPECT_EQ(ReadAll(reader).chars, expected);
    EXPECT_EQ(reader.GetLineNumber(), 2);
    EXPECT_TRUE(reader.IsEndOfData());
}

// A text pushed back is handed over as one run of bytes, as the file's
// buffered bytes are, so that a long macro body is not read again a
// character at a time; characters above 127 stand as 0xFF and come from
// GetChar. The file's bytes follow once the stack is empty.
TEST(FileReader, PushedBackTextIsOneRun)
{
    FileTestFolder folder;
    FileTestFolder::WriteFile(folder / "f.txt", "\xEF\xBB\xBF" "file"); // UTF-8: nothing pushed back
    FileReader reader;
    ASSERT_TRUE(reader.OpenFile(folder / "f.txt"));
    EXPECT_EQ(reader.GetChar(), 'f');
    LarkString text("ab\xE9");
    text.AppendChar(0x3A9u);
    text.AppendChar('c');
    reader.PushBackString(text);
    reader.PushBackChar('<');

    int count = 0;
    const uint8_t* bytes = reader.PeekBufferedBytes(count);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 6), "<ab\xFF\xFF" "c");
    // Skipping three bytes consumes '<', 'a' and 'b'. The two 0xFF placeholders that follow must
    // then be read with GetChar, which returns the real characters.
    reader.SkipBufferedBytes(3);
    EXPECT_EQ(reader.GetChar(), 0xE9);
    EXPECT_EQ(reader.GetChar(), 0x3A9);
    bytes = reader.PeekBufferedBytes(count);
    // Only 'c' is left of the pushed run; once it is skipped, the peek shows the file's remaining
    // bytes "ile".
    ASSERT_EQ(count, 1);
    reader.SkipBufferedBytes(1);
    bytes = reader.PeekBufferedBytes(count);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size_t(count)), "ile");

    // A long text costs one copy, and comes out whole.
    const std::string body(1 << 20, 'y');
    reader.PushBackString(LarkString(body));
    reader.PeekBufferedBytes(count);
    EXPECT_EQ(count, 1 << 20);
    // ReadLine runs through the pushed text and on into the file, because neither holds a newline.
    EXPECT_EQ(reader.ReadLine().ToStdString(), body + "ile");
}

TEST(FileReader, GivenTextIsTheWholeInput)
{
    FileTestFolder folder;
    FileTestFolder::WriteFile(folder / "f.txt", "file text");
    FileReader reader;
    ASSERT_TRUE(reader.OpenFile(folder / "f.txt"));
    // The given text replaces the opened file, and the file name becomes empty.
    reader.SetSourceString("ab\r\ncd\n\xE9");
    EXPECT_EQ(reader.GetFileName(), "");
    // ReadLine splits only at '\n' and drops that character.
    EXPECT_EQ(reader.ReadLine().ToStdString(), "ab\r"); // the carriage return stays
    EXPECT_EQ(reader.ReadLine().ToStdString(), "cd");
    // Without a mark, the byte E9 is read as the character 0xE9.
    EXPECT_EQ(reader.ReadLine().CharAt(0), 0xE9u);
    EXPECT_TRUE(reader.IsEndOfData());
    EXPECT_EQ(reader.GetLineNumber(), 3);

    LarkString wide("a");
    wide.AppendChar(0x3A9u);
    // Setting new text restarts the line count at 1.
    reader.SetSourceText(wide);
    EXPECT_EQ(reader.GetLineNumber(), 1);
    EXPECT_EQ(ReadAll(reader).chars, (std::vector<int>{'a', 0x3A9}));
}

TEST(FileReader, MissingFileKeepsItsName)
{
    FileTestFolder folder;
    FileReader reader;
    // The name is kept even though opening failed. Reads then return -1 at once.
    EXPECT_FALSE(reader.OpenFile(folder / "missing.xml"));
    EXPECT_EQ(reader.GetFileName(), folder / "missing.xml");
    EXPECT_EQ(reader.GetChar(), -1);
    EXPECT_TRUE(reader.IsEndOfData());
}

TEST(FileReader, ReopeningStartsOver)
{
    FileTestFolder folder;
    FileTestFolder::WriteFile(folder / "bad.txt", "\xEF\xBB\xBF\x80");
    FileTestFolder::WriteFile(folder / "good.txt", "ok\n");
    FileReader reader;
    ASSERT_TRUE(reader.OpenFile(folder / "bad.txt"));
    // The pushed character is delivered before the bad byte ends the input.
    reader.PushBackChar('q');
    EXPECT_EQ(reader.GetChar(), 'q');
    EXPECT_EQ(reader.GetChar(), -1);
    EXPECT_TRUE(reader.HasDecodeError());
    reader.PushBackChar('q');
    // Reopening discards the leftover pushed 'q' and clears the decode error, and the line count
    // restarts.
    ASSERT_TRUE(reader.OpenFile(folder / "good.txt"));
    EXPECT_FALSE(reader.HasDecodeError());
    EXPECT_EQ(ReadAll(reader).chars, (std::vector<int>{'o', 'k', '\n'}));
    EXPECT_EQ(reader.GetLineNumber(), 2);
}
