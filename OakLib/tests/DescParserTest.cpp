/*
 * Exercises DescParser's tokenizer, statement runner and argument readers through RecordingParser,
 * which logs each command it is handed as its printed token list plus the line the statement began
 * on. Tokenizing tests call TokenizeList directly. File tests write a descriptor into a
 * FileTestFolder, run LoadDescriptor, then compare the recorded commands, the error text and the
 * line Error saw. The DescParserDefines fixture feeds five Define statements through ParseCommand
 * in SetUp, so each argument test there resolves names such as size, pair and spacing against that
 * one parser's defines.
 */
#include "parse/DescParser.h"

#include "parse/DataElement.h"
#include "text/LarkString.h"
#include "parse/ListDataElement.h"
#include "parse/SingleDataElement.h"
#include "text/StringUtil.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

namespace
{

// Records every command as its text form with the line it began on, and
// keeps "Define NAME value" as a define (lists resolved, as a descriptor's
// own Define does). "Fail" refuses to run.
class RecordingParser : public DescParser
{
public:
    // Every value in mDefineMap was allocated by Define below, either as a Duplicate or as a new
    // resolved list, so the parser owns them and must delete them here.
    ~RecordingParser() override
    {
        for (auto& entry : mDefineMap)
            delete entry.second;
    }

    // Notes the line being parsed when an error is raised, then lets the base class keep the
    // message. mErrorLine stays -1 when Error is never called, as when the handler refuses a
    // statement by returning false.
    bool Error(const LarkString& message) override
    {
        mErrorLine = GetCurrentLine();
        return DescParser::Error(message);
    }

    bool HandleCommand(ListDataElement& params) override
    {
        // Logs, for example, "(A, 1)@1": the printed list, an '@' and the line on which the
        // statement's first character stood. The file tests compare whole vectors of these.
        mCommands.push_back(DataElementToString(&params).ToStdString() + "@" + std::to_string(GetCurrentLine()));
        // The first element is taken to be a single token; a statement that starts with a list is
        // refused with Missing Command before reaching here.
        const LarkString& word = static_cast<SingleDataElement*>(params.At(0))->mString;
        // Returning false without calling Error makes LoadDescriptor stop at this statement with
        // no message.
        if (word.CompareNoCaseCString("Fail") == 0)
            return false;
        // Only three-token Define statements are stored; any other Define is recorded and accepted
        // without defining anything.
        if (word.CompareNoCaseCString("Define") == 0 && params.Size() == 3)
            return Define(params);
        return true;
    }

    std::vector<std::string> mCommands;
    // Stays -1 until Error is called.
    int mErrorLine = -1;

private:
    // Stores params[2] under the upper-cased params[1], so GetDefine matches in any case. A list
    // value is first resolved with DereferenceList, so the names inside it take their current
    // defines: Spacing (size 0.5) is stored as (12, 0.5). If resolution fails, the partial list is
    // freed and false stops the run. A single value is duplicated because params belongs to the
    // caller.
    bool Define(ListDataElement& params)
    {
        DataElement* value = params.At(2);
        if (value->mIsList)
        {
            ListDataElement* resolved = new ListDataElement();
            if (!DereferenceList(static_cast<ListDataElement&>(*value), *resolved))
            {
                delete resolved;
                return false;
            }
            value = resolved;
        }
        else
            value = value->Duplicate();
        LarkString name = LarkStringToUpper(static_cast<SingleDataElement*>(params.At(1))->mString);
        // Frees the value of an earlier define with the same name before replacing it. When the
        // name is new, operator[] has just inserted a null entry, and deleting a null pointer does
        // nothing.
        delete mDefineMap[name];
        mDefineMap[name] = value;
        return true;
    }
};

// Tokenizes text as a whole statement (third argument false) into a fresh list and returns its
// printed form; "a,b c" gives "(a, b, c)". The success flag is written only when ok is given.
std::string Tokens(DescParser& parser, const char* text, bool* ok = nullptr)
{
    ListDataElement list;
    bool result = parser.TokenizeList(LarkString(text), list, false);
    if (ok != nullptr)
        *ok = result;
    return DescParser::DataElementToString(&list).ToStdString();
}

// The single argument that text tokenizes to, kept alive by holder.
const DataElement* Arg(DescParser& parser, ListDataElement& holder, const char* text)
{
    // Clearing first lets one holder serve every case. The returned pointer is valid only until
    // the next call with the same holder.
    holder.Clear();
    EXPECT_TRUE(parser.TokenizeList(LarkString(text), holder, false)) << text;
    EXPECT_EQ(holder.Size(), 1) << text;
    return holder.At(0);
}

// Joins with '|' so a vector of results compares as one string, such as "1|two|12"; an empty
// vector gives "".
std::string Joined(const std::vector<LarkString>& items)
{
    std::string out;
    for (const LarkString& item : items)
        out += (out.empty() ? "" : "|") + item.ToStdString();
    return out;
}

}

TEST(DescParser, TokenizesStatements)
{
    struct Case
    {
        const char* text;
        const char* tokens;
    };
    // Commas and whitespace both separate tokens, and runs of them collapse. Quoted tokens keep
    // their quotes and the separators inside them, and doubled single quotes stay doubled. A
    // backslash drops itself and keeps the next character, both outside quotes and inside double
    // quotes. A quote in mid-token groups the space it encloses.
    const Case cases[] = {
        {"", "()"},
        {"Cmd", "(Cmd)"},
        {"a,b c", "(a, b, c)"},
        {"a , ,b", "(a, b)"},
        {"Cmd\t1\n2", "(Cmd, 1, 2)"},
        {"Cmd (1 (2 3))", "(Cmd, (1, (2, 3)))"},
        {"Cmd (1,(2,3)),4", "(Cmd, (1, (2, 3)), 4)"},
        {"Cmd ()", "(Cmd, ())"},
        {"Cmd 'a b, (c)'", "(Cmd, 'a b, (c)')"},
        {"Cmd 'it''s'", "(Cmd, 'it''s')"},
        {"Cmd \"say \\\"hi\\\"\"", "(Cmd, \"say \"hi\"\")"},
        {"Cmd \"it's\"", "(Cmd, \"it's\")"},
        {"Cmd x'y z'w", "(Cmd, x'y z'w)"},
        {"Cmd a\\,b a\\\\b", "(Cmd, a,b, a\\b)"},
        {"Cmd -1.5 +2", "(Cmd, -1.5, +2)"},
    };
    for (const Case& c : cases)
    {
        RecordingParser parser;
        bool ok = false;
        EXPECT_EQ(Tokens(parser, c.text, &ok), c.tokens) << c.text;
        EXPECT_TRUE(ok) << c.text;
        // A successful tokenize leaves no error text.
        EXPECT_EQ(parser.GetErrorText(), "") << c.text;
    }
}

TEST(DescParser, ReportsStatementErrors)
{
    struct Case
    {
        std::string statement;
        const char* error;
    };
    // Each statement must fail with the listed text and never reach HandleCommand. A '(' glued to
    // a word gives Unexpected List Start, and an escaped closing double quote leaves the quotes
    // open. The depth cases use kMaxListDepth + 1 brackets; 100000 unbalanced '(' must stop at the
    // depth limit rather than run on to Unterminated List.
    const Case cases[] = {
        {"(Cmd) 1", "Missing Command"},
        {")", "Unexpected List End"},
        {"Cmd 1)", "Unexpected List End"},
        {"Cmd a(1)", "Unexpected List Start"},
        {"Cmd 'abc", "Unterminated Single Quotes"},
        {"Cmd \"abc", "Unterminated Double Quotes"},
        {"Cmd \"a\\\"", "Unterminated Double Quotes"},
        {"Cmd (1 (2)", "Unterminated List"},
        {"Cmd (1 '(2)'", "Unterminated List"},
        {"Cmd " + std::string(DescParser::kMaxListDepth + 1, '(') + std::string(DescParser::kMaxListDepth + 1, ')'),
         "List Nested Too Deeply"},
        {"Cmd " + std::string(100000, '('), "List Nested Too Deeply"},
    };
    for (const Case& c : cases)
    {
        RecordingParser parser;
        EXPECT_FALSE(parser.ParseCommand(LarkString(c.statement))) << c.statement.substr(0, 40);
        EXPECT_EQ(parser.GetErrorText(), c.error) << c.statement.substr(0, 40);
        // An empty log shows the handler was never called for a rejected statement.
        EXPECT_TRUE(parser.mCommands.empty()) << c.statement.substr(0, 40);
    }

    // The deepest nesting allowed still parses.
    RecordingParser parser;
    // Exactly kMaxListDepth nested lists is still accepted.
    std::string deepest = "Cmd " + std::string(DescParser::kMaxListDepth, '(') + std::string(DescParser::kMaxListDepth, ')');
    EXPECT_TRUE(parser.ParseCommand(LarkString(deepest))) << parser.GetErrorText();
    EXPECT_EQ(parser.mCommands.size(), 1u);
}

TEST(DescParser, NestedListReturnsItsEndPosition)
{
    RecordingParser parser;
    ListDataElement list;
    int pos = 1;
    // With the nested flag true and pos at 1, TokenizeList reads the list opened by the '(' at
    // index 0. It returns pos just past the matching ')' at index 8, so pos is 9, the space before
    // "tail".
    ASSERT_TRUE(parser.TokenizeList(LarkString("(1 (2) 3) tail"), list, true, &pos));
    EXPECT_EQ(pos, 9);
    EXPECT_EQ(DescParser::DataElementToString(&list), "(1, (2), 3)");
}

TEST(DescParser, RunsFilesStatementByStatement)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> commands;
    };
    // Statements end at ';' or at the end of the file and may span lines. '#' starts a comment
    // only as a line's first non-blank character, even inside a statement; "1 #2" keeps #2 as a
    // token. A ';' inside quotes does not end a statement, but outside quotes a backslash does not
    // protect it. A command's line is where its first character stands, so leading blank lines
    // count. With the UTF-8 mark, the non-ASCII character prints as '?' in the recorded text.
    const Case cases[] = {
        {"comments only", "# a font\n\n   # indented comment; still a comment\n\t\n", {}},
        {"empty file", "", {}},
        {"two on one line", "A 1; B 2\n", {"(A, 1)@1", "(B, 2)@1"}},
        {"spread over lines", "A 1\n  2,\n\t3;", {"(A, 1, 2, 3)@1"}},
        {"line of the first character", "\n\n  A;\n# x;y\nB;", {"(A)@3", "(B)@5"}},
        {"comment inside a statement", "A 1\n# comment ; here\n2;", {"(A, 1, 2)@1"}},
        {"comment after a semicolon", "A; # rest\nB;", {"(A)@1", "(B)@2"}},
        {"hash inside a line", "A 1 #2;", {"(A, 1, #2)@1"}},
        {"semicolon in quotes", "A 'x;y' \"p;q\";", {"(A, 'x;y', \"p;q\")@1"}},
        {"escaped quote in quotes", "A \"say \\\"hi;\\\"\";B;", {"(A, \"say \"hi;\"\")@1", "(B)@1"}},
        {"backslash outside quotes", "A a\\;B;", {"(A, a)@1", "(B)@1"}},
        {"carriage returns", "A 1;\r\nB\r\n 2;\r\n", {"(A, 1)@1", "(B, 2)@2"}},
        {"last statement without semicolon", "A 1;B 2", {"(A, 1)@1", "(B, 2)@1"}},
        {"empty statements", ";;A;;", {"(A)@1"}},
        {"utf-8 with mark", "\xEF\xBB\xBF" "A '\xE2\x82\xAC';", {"(A, '?')@1"}},
    };
    for (const Case& c : cases)
    {
        FileTestFolder folder;
        std::string path = folder / "font.txt";
        FileTestFolder::WriteFile(path, c.text);
        RecordingParser parser;
        EXPECT_TRUE(parser.LoadDescriptor(path)) << c.name << ": " << parser.GetErrorText();
        EXPECT_EQ(parser.mCommands, c.commands) << c.name;
        // GetCurrentLine is back to 0 once LoadDescriptor returns, whether it succeeded or failed.
        EXPECT_EQ(parser.GetCurrentLine(), 0) << c.name;
    }
}

TEST(DescParser, StopsAtTheFirstFailingStatement)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* error;
        int errorLine;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {"handler refuses", "A;\nFail 1;\nB;", "", -1, {"(A)@1", "(Fail, 1)@2"}},
        {"open list", "A;\n\nB (1;\nC;", "Unterminated List", 3, {"(A)@1"}},
        {"open quotes to the end", "A;\nB 'x;\nC;", "Unterminated Single Quotes", 2, {"(A)@1"}},
        {"missing command", "# list first\n(1) A;", "Missing Command", 2, {}},
        {"unknown define", "Define Pair (1 nothing);\nB;", "Unable to Dereference \"nothing\"", 1, {"(Define, Pair, (1, nothing))@1"}},
        {"damaged utf-8", "\xEF\xBB\xBF" "A;\nB \xC3(;", "Invalid Text Encoding", 2, {"(A)@1"}},
    };
    for (const Case& c : cases)
    {
        FileTestFolder folder;
        std::string path = folder / "font.txt";
        FileTestFolder::WriteFile(path, c.text);
        RecordingParser parser;
        EXPECT_FALSE(parser.LoadDescriptor(path)) << c.name;
        EXPECT_EQ(parser.GetErrorText(), c.error) << c.name;
        EXPECT_EQ(parser.mErrorLine, c.errorLine) << c.name;
        EXPECT_EQ(parser.mCommands, c.commands) << c.name;
        EXPECT_EQ(parser.GetCurrentLine(), 0) << c.name;
    }
}

TEST(DescParser, MissingFileFailsWithoutMessageAndClearsTheLastError)
{
    // Leaves a stale message behind, so the missing-file check below also shows that the old
    // message is cleared.
    RecordingParser parser;
    EXPECT_FALSE(parser.ParseCommand(LarkString(")")));
    EXPECT_EQ(parser.GetErrorText(), "Unexpected List End");
    FileTestFolder folder;
    EXPECT_FALSE(parser.LoadDescriptor(folder / "missing.txt"));
    // A missing file fails with an empty error text, replacing the earlier message.
    EXPECT_EQ(parser.GetErrorText(), "");
}

TEST(DescParser, UnquotesAndClassifiesTokens)
{
    struct Case
    {
        const char* text;
        const char* unquoted;
        bool numeric;
    };
    // Unquote strips one pair of outer quotes and turns each doubled quote of that kind into one.
    // A leading quote with no partner is simply dropped, and a quote after the first character is
    // left alone. IsNumericToken is true for the quoted, digit-led and sign-led tokens in the
    // table (even "+x"), and false for plain words, the empty string and ".5".
    const Case cases[] = {
        {"abc", "abc", false},
        {"", "", false},
        {"'abc'", "abc", true},
        {"\"a\"\"b\"", "a\"b", true},
        {"'it''s'", "it's", true},
        {"''", "", true},
        {"''''", "'", true},
        {"'''a'", "'a", true},
        {"'a\"b'", "a\"b", true},
        {"'unterminated", "unterminated", true},
        {"a'b'", "a'b'", false},
        {"12", "12", true},
        {"-3", "-3", true},
        {"+x", "+x", true},
        {".5", ".5", false},
        {"Size", "Size", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DescParser::Unquote(LarkString(c.text)), c.unquoted) << c.text;
        EXPECT_EQ(DescParser::IsNumericToken(LarkString(c.text)), c.numeric) << c.text;
    }
}

class DescParserDefines : public testing::Test
{
protected:
    // The defines go through ParseCommand so that they reach HandleCommand and
    // RecordingParser::Define. Size must be defined before Spacing for Spacing to resolve to (12,
    // 0.5).
    void SetUp() override
    {
        const char* statements[] = {
            "Define Size 12",
            "Define Face 'Sans'",
            "Define Pair (1 '2')",
            "Define Nested (1 (2))",
            "Define Spacing (size 0.5)",
        };
        for (const char* statement : statements)
            ASSERT_TRUE(mParser.ParseCommand(LarkString(statement))) << statement << ": " << mParser.GetErrorText();
    }

    RecordingParser mParser;
    // Keeps the tokens returned by Arg alive for the length of each test.
    ListDataElement mHolder;
};

TEST_F(DescParserDefines, NamesAreFoundInAnyCase)
{
    for (const char* name : {"Size", "SIZE", "size", "sIzE"})
    {
        const DataElement* value = mParser.GetDefine(LarkString(name));
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(DescParser::DataElementToString(value), "12") << name;
    }
    // Lookup is by the whole name; a longer name does not match.
    EXPECT_EQ(mParser.GetDefine(LarkString("Sizes")), nullptr);
    // Defined lists were resolved when they were defined.
    EXPECT_EQ(DescParser::DataElementToString(mParser.GetDefine(LarkString("spacing"))), "(12, 0.5)");
}

TEST_F(DescParserDefines, ReadsStringAndIntegerArguments)
{
    struct Case
    {
        const char* arg;
        bool ok;
        const char* text;
        bool intOk;
        int value;
    };
    // A name that matches a define reads as that define's value, an unknown name reads as itself,
    // and outer quotes are removed. A list, or the name of a list define, fails. Each reader
    // overwrites its output even on failure, so "junk" and 99 never survive: the text becomes
    // empty and the int 0. GetIntArg accepts a sign and 0x hex, reads 0 when no digits follow, and
    // fails on 99999999999, which is past the int range.
    const Case cases[] = {
        {"size", true, "12", true, 12},
        {"FACE", true, "Sans", false, 0},
        {"'7'", true, "7", true, 7},
        {"\"x\"\"y\"", true, "x\"y", false, 0},
        {"unknown", true, "unknown", false, 0},
        {"-4", true, "-4", true, -4},
        {"0x10", true, "0x10", true, 16},
        {"-", true, "-", true, 0}, // digit-less numbers are 0
        {"0x", true, "0x", true, 0},
        {"'-x'", true, "-x", true, 0},
        {"99999999999", true, "99999999999", false, 0},
        {"pair", false, "", false, 0},
        {"(1)", false, "", false, 0},
    };
    for (const Case& c : cases)
    {
        const DataElement* arg = Arg(mParser, mHolder, c.arg);
        LarkString text("junk");
        EXPECT_EQ(mParser.GetStringArg(arg, text), c.ok) << c.arg;
        EXPECT_EQ(text, c.text) << c.arg;
        std::string narrow("junk");
        EXPECT_EQ(mParser.GetStdStringArg(arg, narrow), c.ok) << c.arg;
        EXPECT_EQ(narrow, c.text) << c.arg;
        int value = 99;
        EXPECT_EQ(mParser.GetIntArg(arg, value), c.intOk) << c.arg;
        EXPECT_EQ(value, c.value) << c.arg;
    }
    // None of these failures sets an error text.
    EXPECT_EQ(mParser.GetErrorText(), "");
}

TEST_F(DescParserDefines, StdStringKeepsCharactersAbove255AsUtf8)
{
    // As the expected bytes show, GetStdStringArg writes UTF-8 when any character is above 255.
    // When every character fits in a byte, it writes one byte per character, as in "caf\xE9".
    SingleDataElement arg(LarkString::LarkStringFromWideCString(U"'\u00e9\u20ac'"));
    std::string out;
    ASSERT_TRUE(mParser.GetStdStringArg(&arg, out));
    EXPECT_EQ(out, "\xC3\xA9\xE2\x82\xAC");
    SingleDataElement latin(LarkString::LarkStringFromWideCString(U"'caf\u00e9'"));
    ASSERT_TRUE(mParser.GetStdStringArg(&latin, out));
    EXPECT_EQ(out, "caf\xE9");
}

// A descriptor whose quoted texts hold characters above U+FFFF: they reach
// the arguments as surrogate pairs and read back as the same UTF-8 bytes.
TEST(DescParser, KeepsCharactersAboveTheBasicPlane)
{
    const std::string grin = "\xF0\x9F\x98\x80";
    RecordingParser parser;
    // Made by data/make_supplementary_fixtures.py.
    ASSERT_TRUE(parser.LoadDescriptor("data/supplementary/font.txt")) << parser.GetErrorText();
    ASSERT_EQ(parser.mCommands.size(), 3u);

    // "Face" and "faces" are define names from that file. The value comes back as one character
    // stored as two 16-bit units, which ToUTF8 and GetStdStringArg join again.
    SingleDataElement face(LarkString("Face"));
    LarkString text;
    ASSERT_TRUE(parser.GetStringArg(&face, text));
    ASSERT_EQ(text.Length(), 2);
    EXPECT_EQ(text.CharAt(0), 0xD83Du);
    EXPECT_EQ(text.CharAt(1), 0xDE00u);
    EXPECT_EQ(text.ToUTF8(), grin);
    std::string narrow;
    ASSERT_TRUE(parser.GetStdStringArg(&face, narrow));
    EXPECT_EQ(narrow, grin);

    SingleDataElement faces(LarkString("faces"));
    std::vector<LarkString> items;
    ASSERT_TRUE(parser.GetStringListArg(&faces, items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].ToUTF8(), grin);
    EXPECT_EQ(items[1].ToUTF8(), "a\xF0\x9D\x84\x9E" "b");
}

TEST_F(DescParserDefines, ReadsListArguments)
{
    struct Case
    {
        const char* arg;
        bool ok;
        const char* strings;
        const char* error;
    };
    // List elements are looked up and unquoted one by one, but an element found through a define
    // keeps its quotes, as 'Sans' does. A single-value define, a define holding a nested list, or
    // a nested list fails without a message. An unknown name sets Unable to Dereference, naming it
    // in the case given. The junk entry never survives.
    const Case cases[] = {
        {"(1 'two' size)", true, "1|two|12", ""},
        {"()", true, "", ""},
        {"(face, -1)", true, "'Sans'|-1", ""},
        {"pair", true, "1|2", ""},
        {"PAIR", true, "1|2", ""},
        {"spacing", true, "12|0.5", ""},
        {"size", false, "", ""},
        {"nested", false, "", ""},
        {"(1 (2))", false, "", ""},
        {"nothing", false, "", "Unable to Dereference \"nothing\""},
        {"(1 Nothing)", false, "", "Unable to Dereference \"Nothing\""},
    };
    for (const Case& c : cases)
    {
        RecordingParser& parser = mParser;
        // Clears the error text left by the previous case.
        parser.Error("");
        const DataElement* arg = Arg(parser, mHolder, c.arg);
        std::vector<LarkString> out{LarkString("junk")};
        EXPECT_EQ(parser.GetStringListArg(arg, out), c.ok) << c.arg;
        EXPECT_EQ(Joined(out), c.strings) << c.arg;
        EXPECT_EQ(parser.GetErrorText(), c.error) << c.arg;
    }
}

TEST_F(DescParserDefines, ReadsValueLists)
{
    struct Case
    {
        const char* arg;
        bool ok;
        const char* list;
    };
    // GetListArg copies the list with each name replaced by its define, keeping nesting, so (pair)
    // becomes ((1, 2)). A single value or an unknown name fails and leaves out empty.
    const Case cases[] = {
        {"(size (pair) 'q')", true, "(12, ((1, 2)), q)"},
        {"pair", true, "(1, 2)"},
        {"nested", true, "(1, (2))"},
        {"size", false, "()"},
        {"nothing", false, "()"},
    };
    for (const Case& c : cases)
    {
        const DataElement* arg = Arg(mParser, mHolder, c.arg);
        ListDataElement out;
        EXPECT_EQ(mParser.GetListArg(arg, out), c.ok) << c.arg;
        EXPECT_EQ(DescParser::DataElementToString(&out), c.list) << c.arg;
    }
    // The copy of a define is the caller's own.
    ListDataElement out;
    // Clearing the copy must leave the stored define untouched.
    ASSERT_TRUE(mParser.GetListArg(Arg(mParser, mHolder, "pair"), out));
    out.Clear();
    EXPECT_EQ(DescParser::DataElementToString(mParser.GetDefine(LarkString("pair"))), "(1, 2)");
}

TEST_F(DescParserDefines, ConvertsNumberLists)
{
    // The starting 5 must be replaced, not appended to.
    std::vector<int> ints{5};
    EXPECT_TRUE(mParser.GetIntListArg(Arg(mParser, mHolder, "(1, -2 size '3')"), ints));
    EXPECT_EQ(ints, (std::vector<int>{1, -2, 12, 3}));
    // On failure the vector keeps the values converted before the bad element. The same holds for
    // spacing, which stops at 0.5 and leaves {12}.
    EXPECT_FALSE(mParser.GetIntListArg(Arg(mParser, mHolder, "(1 'x' 3)"), ints));
    EXPECT_EQ(ints, (std::vector<int>{1}));
    EXPECT_FALSE(mParser.GetIntListArg(Arg(mParser, mHolder, "spacing"), ints));
    EXPECT_EQ(ints, (std::vector<int>{12}));

    std::vector<double> doubles;
    EXPECT_TRUE(mParser.GetDoubleListArg(Arg(mParser, mHolder, "spacing"), doubles));
    ASSERT_EQ(doubles.size(), 2u);
    EXPECT_DOUBLE_EQ(doubles[0], 12.0);
    EXPECT_DOUBLE_EQ(doubles[1], 0.5);
    EXPECT_FALSE(mParser.GetDoubleListArg(Arg(mParser, mHolder, "size"), doubles));
    // A non-list argument fails and leaves the vector empty.
    EXPECT_TRUE(doubles.empty());
}
