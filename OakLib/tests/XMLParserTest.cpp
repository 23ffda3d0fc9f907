/*
 * Tests XMLParser on its own dialect of XML. NextElement fills a ParserElement of start, end, text
 * or instruction kind, and Render flattens each one into a line, so a whole parse compares as a
 * vector of strings. Input comes from a string through SetSourceString or from a file through
 * OpenFile, which may prefer a ".bin" binary form. MemoryPack swaps in its own pack layer and file
 * table through gPakInterface and gLarkFileTable for the life of one test. A seeded document
 * generator checks that every way of feeding characters gives the same results.
 */
#include "parse/XMLParser.h"

#include "files/LarkFileTable.h"
#include "text/LarkString.h"
#include "files/PakFile.h"
#include "files/PakInterface.h"
#include "parse/ParserElement.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// One line per element: "<Name a=1>", "</Name>", "[text]", "?body".
std::string Render(const ParserElement& e)
{
    // For text and instruction elements mName holds the body, so converting it to UTF-8 lets wide
    // characters compare as UTF-8 bytes in the expected lines.
    std::string name = e.mName.ToUTF8();
    switch (e.mKind)
    {
    case ParserElement::kStart:
    {
        std::string s = "<" + name;
        // Attributes print in mAttributes' iteration order, and a bare attribute prints with an
        // empty value, as "d=" in the dialect cases.
        for (const auto& a : e.mAttributes)
            s += " " + a.first + "=" + a.second;
        return s + ">";
    }
    case ParserElement::kEnd:
        return "</" + name + ">";
    case ParserElement::kText:
        return "[" + name + "]";
    case ParserElement::kInstruction:
        return "?" + name;
    default:
        // Any other kind prints as '#' and its number, so an unexpected kind shows up as a
        // mismatch.
        return "#" + std::to_string(e.mKind) + name;
    }
}

struct Result
{
    std::vector<std::string> elements;
    std::string error;
};

Result ReadAll(XMLParser& reader)
{
    Result result;
    // One element is refilled by each call and rendered at once, so each line reflects only the
    // latest call.
    ParserElement element(true);
    while (reader.NextElement(element))
        result.elements.push_back(Render(element));
    // The error is read after the loop ends. A clean end of input leaves it empty, which is how
    // the tests tell the end from a failure.
    if (reader.HasFailed())
        result.error = reader.GetErrorText().ToUTF8();
    return result;
}

Result ReadText(const std::string& text, bool keepSpaceRuns = false)
{
    XMLParser reader;
    // The option is set before any element is read.
    reader.mKeepSpaceRuns = keepSpaceRuns;
    reader.SetSourceString(text);
    return ReadAll(reader);
}

using Lines = std::vector<std::string>;

struct DialectCase
{
    const char* input;
    Lines expected;
};

// A file layer holding a few files in memory as a pack would, over the disk,
// with the pack table that lists them.
class MemoryPack : public PakInterface
{
public:
    // The previous globals are saved before being replaced, so the destructor puts back whatever
    // layer was installed before this one.
    MemoryPack() : mPrevious(gPakInterface), mPreviousTable(gLarkFileTable)
    {
        gPakInterface = this;
        gLarkFileTable = &mTable;
    }
    ~MemoryPack() override
    {
        gPakInterface = mPrevious;
        gLarkFileTable = mPreviousTable;
    }
    void Add(const std::string& path, const std::string& bytes)
    {
        mFiles[path] = bytes;
        // GetEntry is called only to register the path in this pack's table; its result is not
        // used.
        mTable.GetEntry(path);
    }

    // Paths held in memory open as memory files over the stored bytes. Other paths fall through to
    // the disk, unless packOnly asks for pack contents alone, in which case they give null.
    PFILE* FOpen(const std::string& path, const char* mode, bool packOnly) override
    {
        auto it = mFiles.find(path);
        if (it != mFiles.end())
            return CreateMemFile(reinterpret_cast<const uint8_t*>(it->second.data()),
                                 static_cast<int>(it->second.size()), mode, false);
        return packOnly ? nullptr : OpenDiskDataFile(path, mode);
    }
    // A nonzero time for held paths and 0 for any other.
    int64_t GetFileTime(const std::string& path) override { return mFiles.count(path) != 0 ? 1 : 0; }
    int64_t QueryInt64(int) override { return 0; }
    bool GetFileLocation(const std::string&, std::string&, int64_t&, int64_t&) override { return false; }

    // Public so a test can inspect what was added.
    std::map<std::string, std::string> mFiles;

private:
    PakInterface* mPrevious;
    LarkFileTable* mPreviousTable;
    LarkFileTable mTable;
};

std::string ReadBytes(const std::string& path)
{
    // Reads the whole file in binary mode. A file that cannot be opened gives an empty string,
    // which the caller checks for.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}

TEST(XMLParser, Dialect)
{
    // Quoted, unquoted and bare attribute values are accepted, and a self-closing tag gives a
    // start and an end. Names repeated in another letter case merge, keeping the first spelling
    // and the last value. Runs of white space in text shrink to one space, so the newline and
    // indent after "&cr;" become a single space. An unknown entity keeps only its '&', and a lone
    // '&' and quotes in text pass through. Comments give nothing, and the declaration gives an
    // instruction.
    const DialectCase cases[] = {
        {"<A b=\"1\" c=2 d></A>", {"<A b=1 c=2 d=>", "</A>"}},
        {"<A/>", {"<A>", "</A>"}},
        {"<A />", {"<A>", "</A>"}},
        {"<A b=\"1\"/>", {"<A b=1>", "</A>"}},
        {"<A b=\"1\" />", {"<A b=1>", "</A>"}},
        {"<A b=x/>", {"<A b=x>", "</A>"}},
        {"<A b />", {"<A b=>", "</A>"}},
        {"<A B=\"1\" b=\"2\"/>", {"<A B=2>", "</A>"}},
        {"<A  b = \"1\"  c= 2 >x</A>", {"<A b=1 c=2>", "[x]", "</A>"}},
        {"<A b=\"x > y / z\"/>", {"<A b=x > y / z>", "</A>"}},
        {"<A b=\"&lt;&quot;&amp;\"/>", {"<A b=<\"&>", "</A>"}},
        {"<A><B>t</B></A>", {"<A>", "<B>", "[t]", "</B>", "</A>"}},
        {"<A>one &amp; two</A>", {"<A>", "[one & two]", "</A>"}},
        {"<A>line1&cr;\n    line2</A>", {"<A>", "[line1\n line2]", "</A>"}},
        {"<A>line1&cr;\r\n  line2</A>", {"<A>", "[line1\n line2]", "</A>"}},
        {"<A>  a \t  b\n\n c  </A>", {"<A>", "[a b c]", "</A>"}},
        {"<A>x&foo;y&ndash;z</A>", {"<A>", "[x&y\001z]", "</A>"}},
        {"<A>tom & jerry</A>", {"<A>", "[tom & jerry]", "</A>"}},
        {"<A>say \"hi\"</A>", {"<A>", "[say \"hi\"]", "</A>"}},
        {"<!-- a comment --><A><!--tight--></A>", {"<A>", "</A>"}},
        {"<?xml version=\"1.0\"?>\n<A/>", {"?xml version=\"1.0\"", "<A>", "</A>"}},
        {"  \n\t<A/>  \n ", {"<A>", "</A>"}},
        {"", {}},
    };
    for (const DialectCase& c : cases)
    {
        Result r = ReadText(c.input);
        EXPECT_EQ(r.error, "") << c.input;
        EXPECT_EQ(r.elements, c.expected) << c.input;
    }
}

TEST(XMLParser, KeepSpaceRuns)
{
    // The three spaces between a and b survive, but the mixed run of space, tab and space before c
    // still shrinks to one. Only runs made purely of spaces are kept.
    EXPECT_EQ(ReadText("<A>a   b \t c</A>", true).elements, (Lines{"<A>", "[a   b c]", "</A>"}));
    EXPECT_EQ(ReadText("<A>a   b</A>", false).elements, (Lines{"<A>", "[a b]", "</A>"}));
}

TEST(XMLParser, Errors)
{
    // Each malformed input gives one exact message. A '>' in text is an error while a '&' is not.
    // Running out of input inside a tag, a quoted value, a comment or an open element gives the
    // end-of-file message, and so does text after the root closes.
    const std::pair<const char*, const char*> cases[] = {
        {"<A></B>", "End 'B' Doesn't Match Start 'A'"},
        {"<A><B></A>", "End 'A' Doesn't Match Start 'B'"},
        {"</A>", "Unexpected End"},
        {"<A/></A>", "Unexpected End"},
        {"<A <B>", "Unexpected '<'"},
        {"</A <B>", "Unexpected '<'"},
        {"A>", "Unexpected '>'"},
        {"<A>x > y</A>", "Unexpected '>'"},
        {"<A>text", "Unexpected End of File"},
        {"<A/>trailing", "Unexpected End of File"},
        {"<A", "Unexpected End of File"},
        {"<A b=\"open", "Unexpected End of File"},
        {"<!-- open", "Unexpected End of File"},
        {"<A>a\001b</A>", "Illegal Character"},
        {"<A\002/>", "Illegal Character"},
    };
    for (const auto& c : cases)
    {
        Result r = ReadText(c.first);
        EXPECT_EQ(r.error, c.second) << c.first;
    }
}

TEST(XMLParser, StopsAtFirstFailure)
{
    XMLParser reader;
    reader.SetSourceString("<A></B><C/>");
    ParserElement element(true);
    // The start of A comes out before the mismatched end is seen. The failure then sticks, so the
    // well-formed <C/> is never reached.
    EXPECT_TRUE(reader.NextElement(element));
    EXPECT_FALSE(reader.NextElement(element));
    EXPECT_FALSE(reader.NextElement(element));
    EXPECT_EQ(reader.GetErrorText().ToUTF8(), "End 'B' Doesn't Match Start 'A'");
}

TEST(XMLParser, TextFileLinesAndEncoding)
{
    FileTestFolder dir;
    // The good file starts with a UTF-8 byte order mark, which must not leak into the first
    // element, and its non-ASCII letter comes back as the same UTF-8 bytes.
    const std::string good = dir.Write("good.xml", "\xEF\xBB\xBF<A>caf\xC3\xA9</A>\n");
    const std::string bad = dir.Write("bad.xml", "\xEF\xBB\xBF<A/>\n\n\xFF");

    XMLParser reader;
    ASSERT_TRUE(reader.OpenFile(good, false));
    Result r = ReadAll(reader);
    EXPECT_EQ(r.elements, (Lines{"<A>", "[caf\xC3\xA9]", "</A>"}));
    // After the trailing newline is read the count stands at 2: lines start at 1 and each newline
    // consumed adds one.
    EXPECT_EQ(reader.GetLineNumber(), 2);

    ASSERT_TRUE(reader.OpenFile(bad, false));
    r = ReadAll(reader);
    EXPECT_EQ(r.error, "Illegal Character");
    EXPECT_EQ(reader.GetLineNumber(), 3);
}

// A character above U+FFFF, written out or as a reference, is kept as a
// surrogate pair in texts and as its UTF-8 bytes in attributes.
TEST(XMLParser, KeepsCharactersAboveTheBasicPlane)
{
    const std::string grin = "\xF0\x9F\x98\x80";
    // Made by data/make_supplementary_fixtures.py.
    XMLParser reader;
    ASSERT_TRUE(reader.OpenFile("data/supplementary/strings.xml", false)) << reader.GetErrorText();
    Result r = ReadAll(reader);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.elements, (Lines{"<Group id=Faces>", "<String face=" + grin + " id=SMILE>", "[Smile " + grin + "!]",
                                 "</String>", "<String face=" + grin + " id=REFERENCES>",
                                 "[Grin " + grin + " and " + grin + "]", "</String>", "<String id=CLEF>",
                                 "[\xF0\x9D\x84\x9E clef]", "</String>", "</Group>"}));

    ASSERT_TRUE(reader.OpenFile("data/supplementary/strings.xml", false));
    ParserElement element(true);
    // Three calls reach the first String's text: the Group start, the String start, then its text.
    ASSERT_TRUE(reader.NextElement(element) && reader.NextElement(element) && reader.NextElement(element));
    ASSERT_EQ(element.mKind, ParserElement::kText);
    // Nine code units: "Smile " is six, the character above the basic plane takes two, and "!" is
    // one, so the pair sits at positions 6 and 7.
    ASSERT_EQ(element.mName.Length(), 9);
    EXPECT_EQ(element.mName.CharAt(6), 0xD83Du);
    EXPECT_EQ(element.mName.CharAt(7), 0xDE00u);

    // In names and unquoted values too; a self-closing tag still closes when
    // its last attribute's name is such a character. Past U+10FFFF (a
    // five-byte sequence) there is no pair: U+FFFD stands for it.
    FileTestFolder dir;
    const std::string path = dir.Write("tags.xml", "\xEF\xBB\xBF<A b=\"\xE2\x82\xAC\" c=" + grin + ">\xF8\x88\x80\x80\x80</A>"
                                                   "<B " + grin + "=x/>");
    // The same reader is reopened on a third file, so nothing from the earlier reads may carry
    // over.
    ASSERT_TRUE(reader.OpenFile(path, false));
    r = ReadAll(reader);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.elements, (Lines{"<A b=\xE2\x82\xAC c=" + grin + ">", "[\xEF\xBF\xBD]", "</A>", "<B " + grin + "=x>",
                                 "</B>"}));
}

TEST(XMLParser, BinaryFormFromFixture)
{
    // Made by data/make_binxml_fixtures.py; there is no good.xml beside it.
    XMLParser reader;
    // With the binary flag OpenFile tries the path with ".bin" appended, and GetFileName reports
    // that name.
    ASSERT_TRUE(reader.OpenFile("data/binxml/good.xml", true)) << reader.GetErrorText();
    EXPECT_TRUE(reader.IsBinary());
    EXPECT_EQ(reader.GetFileName(), "data/binxml/good.xml.bin");
    Result r = ReadAll(reader);
    EXPECT_EQ(r.error, "");
    // The binary fixture holds the same kinds of element as text does, including an instruction
    // and non-ASCII text, and they render the same way.
    EXPECT_EQ(r.elements, (Lines{"<Root a=1 Path=x/y>", "[hi]", "<Item>", "</Item>", "?proc body",
                                 "[caf\xC3\xA9 \xE2\x82\xAC]", "</Root>"}));
}

TEST(XMLParser, BinaryFormFailures)
{
    // A bad version or a file too short for its header fails at open, and the message names the
    // .bin file. When neither form exists, the message names the path as given.
    const std::pair<const char*, const char*> openCases[] = {
        {"data/binxml/version2.xml", "Invalid bin xml file data/binxml/version2.xml.bin"},
        {"data/binxml/short.xml", "Invalid bin xml file data/binxml/short.xml.bin"},
        {"data/binxml/none.xml", "Unable to open file data/binxml/none.xml"},
    };
    for (const auto& c : openCases)
    {
        XMLParser reader;
        EXPECT_FALSE(reader.OpenFile(c.first, true));
        EXPECT_EQ(reader.GetErrorText().ToUTF8(), c.second);
    }
    XMLParser textOnly;
    // Without the binary flag the ".bin" beside the path is not looked at, so the open fails.
    EXPECT_FALSE(textOnly.OpenFile("data/binxml/good.xml", false));
    EXPECT_EQ(textOnly.GetErrorText().ToUTF8(), "Unable to open file data/binxml/good.xml");

    // These files pass the checks at open but fail on the first read. No element comes out, and
    // the message begins with the "BinXML error: " prefix.
    for (const char* path : {"data/binxml/truncated.xml", "data/binxml/badkind.xml"})
    {
        XMLParser reader;
        ASSERT_TRUE(reader.OpenFile(path, true));
        Result r = ReadAll(reader);
        EXPECT_TRUE(r.elements.empty());
        EXPECT_EQ(r.error.rfind("BinXML error: ", 0), 0u) << r.error;
    }
}

TEST(XMLParser, BinaryPreferredWhenThePackHoldsIt)
{
    // The pack holds a text form and a binary form of p.xml, and each reader below picks one by
    // its flag.
    MemoryPack pack;
    pack.Add("p.xml", "<Text/>");
    pack.Add("p.xml.bin", ReadBytes("data/binxml/good.xml.bin"));
    // An empty .bin would make the binary read fail for the wrong reason, so its presence is
    // checked first.
    ASSERT_FALSE(pack.mFiles["p.xml.bin"].empty());

    XMLParser reader;
    ASSERT_TRUE(reader.OpenFile("p.xml", true));
    EXPECT_EQ(reader.GetFileName(), "p.xml.bin");
    EXPECT_EQ(ReadAll(reader).elements.front(), "<Root a=1 Path=x/y>");

    XMLParser textReader;
    // Without the flag the text form is read, even though the pack also holds a binary one.
    ASSERT_TRUE(textReader.OpenFile("p.xml", false));
    EXPECT_EQ(ReadAll(textReader).elements, (Lines{"<Text>", "</Text>"}));
}

TEST(XMLParser, ReopenResetsState)
{
    FileTestFolder dir;
    const std::string bad = dir.Write("bad.xml", "<A><B>");
    const std::string good = dir.Write("good.xml", "<C/>");
    XMLParser reader;
    // The first file ends with A and B still open, so its read fails, and the reader is not reset
    // by hand before reopening.
    ASSERT_TRUE(reader.OpenFile(bad, false));
    ReadAll(reader);
    ASSERT_TRUE(reader.OpenFile(good, false));
    Result r = ReadAll(reader);
    // An empty error and both C elements show that OpenFile clears the failure and the open tags
    // left from the previous file.
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.elements, (Lines{"<C>", "</C>"}));
}

TEST(XMLParser, LongRunOfAmpersandsDecodesInOneLinearPass)
{
    // Found by fuzzing: a megabyte of '&' between two tags, each '&' once
    // searched to the end of the text for its ';'.
    XMLParser reader;
    ASSERT_TRUE(reader.OpenFile("data/hostile/xml-entity-decoding-quadratic-slow.xml", false));
    Result r = ReadAll(reader);
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(r.elements.size(), 3u);
    EXPECT_EQ(r.elements[0], "<a>");
    // No '&' in the run has a name and ';' after it, so each stays as it is and the text comes
    // back at full length.
    EXPECT_EQ(r.elements[1], "[" + std::string(1048576, '&') + "]");
    EXPECT_EQ(r.elements[2], "</a>");
}

namespace
{

// A seeded document in the dialect: nesting, quoted, unquoted and bare
// attributes, entities, comments, instructions, runs of white space and
// Latin-1 letters, long enough to cross any read buffer several times.
std::string RandomDocument(uint32_t seed)
{
    // A fixed seed gives a repeatable document, so a failure traced to a seed can be rerun.
    std::mt19937 random(seed);
    // The texts include runs of spaces, tabs and newlines, entities, and bytes above 0x7F that the
    // test later encodes as UTF-8 and as UTF-16.
    const char* texts[] = {"plain words", "  spaced   out\t\n", "a &amp; b &lt;c&gt;", "caf\xE9 &cr; na\xEFve",
                           "&quot;quoted&quot;", "x", "one two  three", "a-b_c.d:e"};
    std::string doc = "<?xml version=\"1.0\"?>\n<Root>\n";
    // Each of the 400 pieces takes one of seven shapes chosen by random() % 7. Case 4 falls to the
    // default and adds bare text between elements.
    for (int i = 0; i < 400; ++i)
    {
        const std::string name = (random() % 2 != 0 ? "E" : "Item-") + std::to_string(random() % 7);
        switch (random() % 7)
        {
        case 5:
            // Attribute forms around the quoted one: spaces about '=', tabs,
            // entities and quotes' neighbours, a bare name, repeated names in
            // another letter case, an unquoted value before the end.
            doc += "<" + name + "\t a = \"" + texts[random() % 8] + "\"  Data-x=\"1 &amp; 2\" bare A=\"again\"" +
                   (random() % 2 != 0 ? " last=v/>" : "></" + name + " >") + "\n";
            break;
        case 6:
            // The comment and instruction bodies contain '-', "--" and '>', none of which may end
            // them early.
            doc += "<!-- - a -- b > c --><?pi some - body ?>" + std::string(texts[random() % 8]) + "\n";
            break;
        case 0:
            doc += "<" + name + " id=\"" + std::to_string(random()) + "\" flag kind=plain/>\n";
            break;
        case 1:
            doc += "<" + name + " text=\"" + texts[random() % 8] + "\">" + texts[random() % 8] + "</" + name + ">";
            break;
        case 2:
            doc += "<!-- a comment " + std::to_string(i) + " -->\n";
            break;
        case 3:
            doc += "<" + name + ">\n  <Inner a=\"1\" b=\"2\">" + texts[random() % 8] + "</Inner>\n</" + name + ">\n";
            break;
        default:
            doc += texts[random() % 8];
            break;
        }
    }
    // The root closes last, so every generated document is well formed and every read is expected
    // to end without error.
    return doc + "</Root>\n";
}

}

// Reads that take runs of plain characters (files of bytes or UTF-8, and a
// given text, which comes through the push-back stack) give the same
// elements, errors and line numbers as a UTF-16 file, which the reader
// takes a character at a time; with and without runs of spaces kept.
TEST(XMLParser, RunReadsEqualCharacterReads)
{
    FileTestFolder dir;
    for (uint32_t seed = 1; seed <= 8; ++seed)
    {
        SCOPED_TRACE(seed);
        // Even seeds keep space runs and odd seeds do not, so the eight seeds cover both settings.
        const bool keepSpaceRuns = seed % 2 == 0;
        const std::string doc = RandomDocument(seed);
        // Each buffer starts with the byte order mark of its encoding.
        std::string utf8 = "\xEF\xBB\xBF", utf16 = "\xFF\xFE";
        // Each byte of doc is taken as a character from 0 to 255. Below 0x80 it is copied as is,
        // and above that it becomes two UTF-8 bytes; for example, 0xE9 gives 0xC3 0xA9. In UTF-16
        // each character becomes the byte followed by a zero.
        for (unsigned char c : doc)
        {
            if (c < 0x80)
                utf8 += char(c);
            else
                utf8 += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
            utf16 += {char(c), '\0'};
        }
        XMLParser oneAtATime;
        oneAtATime.mKeepSpaceRuns = keepSpaceRuns;
        ASSERT_TRUE(oneAtATime.OpenFile(dir.Write("utf16.xml", utf16), false));
        const Result expected = ReadAll(oneAtATime);
        // The character-at-a-time read is the reference, so it must succeed on its own.
        ASSERT_TRUE(expected.error.empty()) << expected.error;

        XMLParser fromString;
        fromString.mKeepSpaceRuns = keepSpaceRuns;
        fromString.SetSourceString(doc);
        const Result got = ReadAll(fromString);
        EXPECT_EQ(got.elements, expected.elements);
        EXPECT_EQ(got.error, expected.error);
        EXPECT_EQ(fromString.GetLineNumber(), oneAtATime.GetLineNumber());
        // doc is written as plain bytes and utf8 as UTF-8 with its mark. Both must decode to the
        // same characters as the UTF-16 file.
        for (const std::string& bytes : {doc, utf8})
        {
            XMLParser fromFile;
            fromFile.mKeepSpaceRuns = keepSpaceRuns;
            // The same file name is rewritten on each pass, after the previous reader has gone out
            // of scope.
            ASSERT_TRUE(fromFile.OpenFile(dir.Write("doc.xml", bytes), false));
            const Result read = ReadAll(fromFile);
            EXPECT_EQ(read.elements, expected.elements);
            EXPECT_EQ(read.error, expected.error);
            EXPECT_EQ(fromFile.GetLineNumber(), oneAtATime.GetLineNumber());
        }
    }
}
