/*
 * Checks that a file converted by XmlBinWriter reads back through XMLParser and Localizer exactly
 * as its text form does, and that failures leave no output. Each test gets a TempFolder. The text
 * file is written at its top level and the binary alone under "bin", so opening the "bin" name can
 * only find the binary form. ReadAll flattens every element to one string, so the two forms
 * compare as plain string vectors. A small corpus covers the dialect's forms, and the real strings
 * file covers Localizer.
 */
#include "XmlBinWriter.h"

#include "FileTestFolder.h"

#include "text/LarkString.h"
#include "parse/Localizer.h"
#include "parse/ParserElement.h"
#include "parse/XMLParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// The test's own folder (per test and process) with an empty "bin" inside.
class TempFolder : public FileTestFolder
{
public:
    TempFolder() { std::filesystem::create_directories(*this / "bin"); }
    std::string Path(const std::string& name) const { return *this / name; }
};

// Every element with its kind, name and attributes, and the error if any.
std::vector<std::string> ReadAll(XMLParser& reader)
{
    std::vector<std::string> out;
    ParserElement element(true);
    while (reader.NextElement(element))
    {
        // The kind is written as a number, plus "(w)" when the name is wide, so a difference in
        // name width between the two forms also shows up.
        std::string line = std::to_string(element.mKind) + ":" + element.mName.ToUTF8() + (element.mName.IsWide() ? "(w)" : "");
        for (const auto& a : element.mAttributes)
            line += " " + a.first + "=" + a.second;
        out.push_back(line);
    }
    if (reader.HasFailed())
        out.push_back("error: " + reader.GetErrorText().ToUTF8());
    return out;
}

// A small corpus of the dialect: attribute forms, self-closing tags,
// comments, instructions, entities, line breaks, wide characters.
const char* const kCorpus[] = {
    "<Root/>",
    "<?xml version=\"1.0\"?>\n<!-- header -->\n<Properties>\n  <String id=\"a\">one &amp; two</String>\n"
    "  <Boolean id=\"b\">yes</Boolean>\n</Properties>\n",
    "<A b=\"1\" c=2 d Path=\"x/y\"><B e=f/><C g=\"h\" /></A>",
    "<Text>line1&cr;\n   line2 &lt;tag&gt; &ndash; end</Text>",
    "<Group id=\"Menu\"><String id=\"Title\" width=\"120\">Play   now</String></Group>",
    "\xEF\xBB\xBF<T>caf\xC3\xA9 \xE2\x82\xAC &nbsp;</T>",
    "<Empty></Empty><Empty2 a=\"\"/>",
};

}

TEST(XmlBinWriter, TextAndBinaryGiveTheSameElements)
{
    TempFolder dir;
    int index = 0;
    for (const char* document : kCorpus)
    {
        for (bool keepSpaceRuns : {false, true})
        {
            // The index counts both runs of each document, so every run gets its own files: the
            // first document makes doc0 and doc1, the second makes doc2 and doc3.
            const std::string name = "doc" + std::to_string(index++) + ".xml";
            const std::string textPath = dir.Write(name, document);
            // The binary file alone in another folder, so that the reader
            // falls back to it.
            const std::string binOnly = dir.Path("bin/" + name);
            XmlBinWriter writer;
            writer.mKeepSpaceRuns = keepSpaceRuns;
            ASSERT_TRUE(writer.Convert(textPath, binOnly + ".bin")) << writer.GetError();

            XMLParser text;
            text.mKeepSpaceRuns = keepSpaceRuns;
            ASSERT_TRUE(text.OpenFile(textPath, false));
            XMLParser binary;
            ASSERT_TRUE(binary.OpenFile(binOnly, true)) << binary.GetErrorText();
            // This proves the comparison below reads the converted stream and not a text file.
            ASSERT_TRUE(binary.IsBinary());
            std::vector<std::string> fromText = ReadAll(text);
            EXPECT_FALSE(fromText.empty());
            EXPECT_EQ(ReadAll(binary), fromText) << document;
        }
    }
}

TEST(XmlBinWriter, StringTableReadsTheSameFromEitherForm)
{
    TempFolder dir;
    // The path is relative to the working directory, so the test needs the data folder three
    // levels above it.
    const std::string source = "../../../data/properties/strings.xml";
    XmlBinWriter writer;
    writer.mKeepSpaceRuns = true;
    ASSERT_TRUE(writer.Convert(source, dir.Path("bin/strings.xml.bin"))) << writer.GetError();

    Localizer fromText;
    ASSERT_TRUE(fromText.Parse(source, false)) << fromText.GetErrorText();
    Localizer fromBinary;
    // "bin/strings.xml" exists only as its .bin, so this Localizer reads the binary form.
    ASSERT_TRUE(fromBinary.Parse(dir.Path("bin/strings.xml"), false)) << fromBinary.GetErrorText();
    ASSERT_GT(fromText.GetCount(), 0);
    ASSERT_EQ(fromBinary.GetCount(), fromText.GetCount());
    for (int i = 0; i < fromText.GetCount(); ++i)
    {
        EXPECT_EQ(fromBinary.GetString(i), fromText.GetString(i));
        EXPECT_EQ(fromBinary.GetStringId(i), fromText.GetStringId(i));
        EXPECT_EQ(fromBinary.GetStringAttrCount(i), fromText.GetStringAttrCount(i));
    }
}

TEST(XmlBinWriter, BrokenOrMissingFilesWriteNothing)
{
    TempFolder dir;
    const std::string broken = dir.Write("broken.xml", "<A>\n</B>");
    XmlBinWriter writer;
    EXPECT_FALSE(writer.Convert(broken, broken + ".bin"));
    // The end tag sits on the document's second line, so the message ends with ":2)".
    EXPECT_EQ(writer.GetError(), "End 'B' Doesn't Match Start 'A' (" + broken + ":2)");
    // WriteElements fails before any bytes are written, so no .bin file appears.
    EXPECT_FALSE(std::filesystem::exists(broken + ".bin"));

    EXPECT_FALSE(writer.Convert(dir.Path("none.xml"), dir.Path("none.xml.bin")));
    // A missing input fails while opening, and that path adds no file-and-line suffix.
    EXPECT_EQ(writer.GetError(), "Unable to open file " + dir.Path("none.xml"));
}
