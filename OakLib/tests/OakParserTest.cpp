/*
 * The tests write XML into a FileTestFolder and run OakParser subclasses over it. Parse(path,
 * flag) returns success, and GetErrorText gives the message followed by one "(file:line)" per
 * include level, innermost first. Recorder pulls elements with NextElement, acts on IncludeFile,
 * IfDef and Fail, and records the rest as strings, so a test compares the elements that reach a
 * reader. The error-box, main-thread and main-thread-call hooks are process-wide, so each test
 * that sets one clears it again before it ends.
 */
#include "parse/OakParser.h"

#include "text/LarkString.h"
#include "core/OakException.h"
#include "parse/ParseErrorBox.h"
#include "parse/ParserElement.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Lark;

namespace
{

using Lines = std::vector<std::string>;

// Records every element it is given; acts on includes and IfDef, and fails
// on <Fail/>.
class Recorder : public OakParser
{
public:
    // NextElement returns false at the end of the document; included files and DoSub bodies arrive
    // through the same loop.
    void HandleDocument() override
    {
        while (NextElement(true))
        {
            const LarkString& name = mElement.mName;
            if (mElement.mKind == ParserElement::kStart && name == "IncludeFile")
                HandleIncludeFile();
            else if (mElement.mKind == ParserElement::kStart && name == "IfDef" && mActOnIfDef)
                HandleIfDef();
            else if (mElement.mKind == ParserElement::kStart && name == "Fail")
                ThrowOakException("Failing here");
            else
                mSeen.push_back(Render());
        }
    }

    // A start tag lists its attributes as name=value, an end tag gets "</...>", and anything else,
    // such as text, is shown in brackets with its text.
    std::string Render() const
    {
        std::string name = mElement.mName.ToStdString();
        if (mElement.mKind == ParserElement::kStart)
        {
            for (const auto& a : mElement.mAttributes)
                name += " " + a.first + "=" + a.second;
            return "<" + name + ">";
        }
        if (mElement.mKind == ParserElement::kEnd)
            return "</" + name + ">";
        return "[" + name + "]";
    }

    Lines mSeen;
    // When false, the IfDef start is only recorded, so the parser itself meets an end IfDef
    // without a matching start.
    bool mActOnIfDef = true;
};

// Expects one root element and nothing else, as most readers do.
class RootReader : public OakParser
{
public:
    void HandleDocument() override
    {
        ExpectElement(ParserElement::kStart, true);
        ExpectEndElement(true);
    }
};

}

TEST(OakParser, ErrorTableWithLocations)
{
    FileTestFolder dir;
    const std::string main = dir / "main.xml";
    const std::string inc = dir / "inc.xml";
    dir.Write("inc.xml", "<A/>\n<Fail/>\n");
    struct Case
    {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"<A>\n<B>\n</A>", "End 'A' Doesn't Match Start 'B' (" + main + ":3)"},
        {"<DoSub id=\"X\"/>", "DefSub not found: X (" + main + ":1)"},
        {"<DefSub id=\"X\"></DefSub>", "Expecting element text (" + main + ":1)"},
        {"<DefSub>x</DefSub>", "id parameter required (" + main + ":1)"},
        {"<IncludeFile/>", "path parameter required (" + main + ":1)"},
        {"<R>\n<IncludeFile path=\"inc.xml\"/>\n</R>", "Failing here (" + inc + ":2) (" + main + ":2)"},
        {"\n<IncludeFile path=\"missing.xml\"/>",
         "Unable to open file " + (dir / "missing.xml") + " (" + (dir / "missing.xml") + ":1) (" + main + ":2)"},
        {"<A>\n\n</A>\n<Fail/>", "Failing here (" + main + ":4)"},
    };
    for (const Case& c : cases)
    {
        dir.Write("main.xml", c.text);
        Recorder parser;
        // The error must come back as false with its text, not as an exception out of Parse.
        EXPECT_FALSE(parser.Parse(main, false)) << c.text;
        EXPECT_EQ(parser.GetErrorText().ToStdString(), c.error) << c.text;
    }

    Recorder plain;
    plain.mActOnIfDef = false;
    dir.Write("main.xml", "<IfDef val=\"x\">\n</IfDef>");
    EXPECT_FALSE(plain.Parse(main, false));
    EXPECT_EQ(plain.GetErrorText().ToStdString(), "Mismatched end IfDef. (" + main + ":2)");

    RootReader root;
    dir.Write("main.xml", "");
    EXPECT_FALSE(root.Parse(main, false));
    EXPECT_EQ(root.GetErrorText().ToStdString(), "Expecting start element (" + main + ":1)");
    dir.Write("main.xml", "<Root/>");
    // A success leaves no error text from the failure before it.
    EXPECT_TRUE(root.Parse(main, false));
    EXPECT_EQ(root.GetErrorText().ToStdString(), "");
}

TEST(OakParser, Macros)
{
    FileTestFolder dir;
    // DefSub bodies are escaped text that DoSub parses in place. A body without tags becomes a
    // text element ("[hello]"), and a later DefSub with the same id replaces the earlier body.
    const std::string main = dir.Write(
        "main.xml",
        "<DefSub id=\"A\">&lt;X a=&quot;1&quot;/&gt;</DefSub>\n"
        "<DefSub id=\"T\">hello</DefSub>\n"
        "<R><DoSub id=\"A\"/><DoSub id=\"T\"/><DoSub id=\"T\"/></R>\n"
        "<DefSub id=\"A\">&lt;Y/&gt;</DefSub><DoSub id=\"A\"/>\n");
    Recorder parser;
    ASSERT_TRUE(parser.Parse(main, false)) << parser.GetErrorText();
    EXPECT_EQ(parser.mSeen, (Lines{"<R>", "<X a=1>", "</X>", "[hello]", "[hello]", "</R>", "<Y>", "</Y>"}));

    // Bodies do not survive into the next parse.
    const std::string second = dir.Write("second.xml", "<DoSub id=\"A\"/>");
    // Definitions are cleared at each Parse, so the second file no longer sees A.
    EXPECT_FALSE(parser.Parse(second, false));
    EXPECT_EQ(parser.GetErrorText().ToStdString(), "DefSub not found: A (" + second + ":1)");
}

TEST(OakParser, MacrosThatExpandThemselvesAreRefused)
{
    FileTestFolder dir;
    // A body that calls itself is refused, whether directly, with text around the call, or through
    // a second macro (A calls B, B calls A).
    const std::pair<const char*, const char*> cases[] = {
        {"<DefSub id=\"A\">x&lt;DoSub id=&quot;A&quot;/&gt;y</DefSub><R><DoSub id=\"A\"/></R>",
         "DoSub expands itself: A"},
        {"<DefSub id=\"A\">&lt;DoSub id=&quot;A&quot;/&gt;</DefSub><R><DoSub id=\"A\"/></R>",
         "DoSub expands itself: A"},
        {"<DefSub id=\"A\">&lt;DoSub id=&quot;B&quot;/&gt;</DefSub>"
         "<DefSub id=\"B\">&lt;Q/&gt;&lt;DoSub id=&quot;A&quot;/&gt;</DefSub><R><DoSub id=\"A\"/></R>",
         "DoSub expands itself: A"},
    };
    for (const auto& c : cases)
    {
        const std::string main = dir.Write("main.xml", c.first);
        Recorder parser;
        EXPECT_FALSE(parser.Parse(main, false));
        EXPECT_EQ(parser.GetErrorText().ToStdString(), std::string(c.second) + " (" + main + ":1)");
    }

    std::string many = "<DefSub id=\"E\">&lt;E/&gt;</DefSub>";
    // The loop runs kMaxExpansionsPerParse + 1 times, one expansion past the limit.
    for (int i = 0; i <= OakParser::kMaxExpansionsPerParse; ++i)
        many += "<DoSub id=\"E\"/>";
    const std::string main = dir.Write("main.xml", many);
    Recorder parser;
    EXPECT_FALSE(parser.Parse(main, false));
    EXPECT_EQ(parser.GetErrorText().ToStdString(), "Too many DoSub expansions (more than 10000) (" + main + ":1)");
}

TEST(OakParser, IncludeFiles)
{
    FileTestFolder dir;
    dir.Write("leaf.xml", "<Leaf/>");
    // Include paths resolve against the including file's folder, so "../leaf.xml" from sub/
    // reaches leaf.xml.
    dir.Write("sub/inc.xml", "<Inc/><IncludeFile path=\"../leaf.xml\"/>");
    // leaf.xml is read twice, through sub/inc.xml and directly; the third include, with
    // once="true", is skipped because that file was already read, though its name differs in case.
    const std::string main = dir.Write("main.xml",
                                       "<IncludeFile path=\"sub/inc.xml\"/>"
                                       "<IncludeFile path=\"leaf.xml\"/>"
                                       "<IncludeFile path=\"LEAF.xml\" once=\"true\"/>"
                                       "<End/>");
    Recorder parser;
    ASSERT_TRUE(parser.Parse(main, false)) << parser.GetErrorText();
    EXPECT_EQ(parser.mSeen, (Lines{"<Inc>", "</Inc>", "<Leaf>", "</Leaf>", "<Leaf>", "</Leaf>", "<End>", "</End>"}));
}

TEST(OakParser, IncludeCyclesAndDepthAreRefused)
{
    FileTestFolder dir;
    const std::string self = dir.Write("self.xml", "<IncludeFile path=\"self.xml\"/>");
    Recorder parser;
    EXPECT_FALSE(parser.Parse(self, false));
    EXPECT_EQ(parser.GetErrorText().ToStdString(), "File includes itself: " + self + " (" + self + ":1)");

    const std::string a = dir.Write("a.xml", "<IncludeFile path=\"b.xml\"/>");
    const std::string b = dir.Write("b.xml", "<IncludeFile path=\"a.xml\" once=\"true\"/>");
    // once="true" does not allow a file that is still open further up the chain: b.xml includes
    // a.xml while a.xml includes b.xml.
    EXPECT_FALSE(parser.Parse(a, false));
    EXPECT_EQ(parser.GetErrorText().ToStdString(),
              "File includes itself: " + a + " (" + b + ":1) (" + a + ":1)");

    // Forty files, each including the next; reading stops at d32.xml, so only the start of the
    // message is compared.
    for (int i = 0; i < 40; ++i)
        dir.Write("d" + std::to_string(i) + ".xml", "<IncludeFile path=\"d" + std::to_string(i + 1) + ".xml\"/>");
    EXPECT_FALSE(parser.Parse(dir / "d0.xml", false));
    EXPECT_EQ(parser.GetErrorText().ToStdString().rfind("Includes nested deeper than 32: " + (dir / "d32.xml"), 0),
              0u)
        << parser.GetErrorText();
}

TEST(OakParser, PushBackIsLastInFirstOut)
{
    // Pushed-back elements come out last in, first out, before reading goes on. A is read, pushed
    // and read again. B is pushed, then a text "pushed" on top, so the reads give "pushed", B,
    // then B's end, which is also named B.
    class Reader : public OakParser
    {
    public:
        void HandleDocument() override
        {
            ExpectElement(ParserElement::kStart, true);
            PushBackElement();
            ExpectElement(ParserElement::kStart, true); // A again
            ExpectEndElement(true);
            ExpectElement(ParserElement::kStart, true); // B
            PushBackElement();
            // mElement is changed after B was pushed; B's copy in the queue keeps its start kind.
            mElement.mKind = ParserElement::kText;
            mElement.mName = "pushed";
            PushBackElement();
            NextElement(true);
            mOrder += mElement.mName.ToStdString() + ",";
            NextElement(true);
            mOrder += mElement.mName.ToStdString() + ",";
            NextElement(true);
            mOrder += mElement.mName.ToStdString();
        }
        std::string mOrder;
    };
    FileTestFolder dir;
    Reader reader;
    ASSERT_TRUE(reader.Parse(dir.Write("main.xml", "<A/><B/>"), false)) << reader.GetErrorText();
    EXPECT_EQ(reader.mOrder, "pushed,B,B");
}

TEST(OakParser, ConditionalSections)
{
    FileTestFolder dir;
    const std::string main = dir.Write("main.xml",
                                       "<IfDef val=\"hd\"><A/></IfDef>"
                                       "<IfDef val=\"x\"><B/></IfDef><IfDef else=\"true\"><C/></IfDef>"
                                       "<IfDef val=\"hd\" invert=\"true\"><D/></IfDef>"
                                       "<E/>");
    Recorder parser;
    // Defines match val without regard to case ("HD" against "hd"); an empty define does not match
    // anything here.
    parser.AddDefine("HD");
    parser.AddDefine("");
    ASSERT_TRUE(parser.Parse(main, false)) << parser.GetErrorText();
    // B is not taken since x is undefined, so the else section gives C; D is dropped since invert
    // turns the matching hd into no.
    EXPECT_EQ(parser.mSeen, (Lines{"<A>", "</A>", "<C>", "</C>", "<E>", "</E>"}));
    // Defines are kept for the next parse.
    parser.mSeen.clear();
    ASSERT_TRUE(parser.Parse(main, false));
    EXPECT_EQ(parser.mSeen.front(), "<A>");

    const std::string open = dir.Write("open.xml", "<IfDef val=\"hd\">\n<A/>\n");
    EXPECT_FALSE(parser.Parse(open, false));
    EXPECT_EQ(parser.GetErrorText().ToStdString(),
              "Mismatched IfDef from " + open + ":1 (" + open + ":3)");
}

TEST(OakParser, RetryBoxParsesAgainAfterTheFix)
{
    FileTestFolder dir;
    const std::string main = dir.Write("main.xml", "<Fail/>");
    std::vector<std::string> shown;
    // The hook gets the text, the title and the buttons. It rewrites the file before answering
    // Retry, so the parse run again finds <Fine/> and succeeds.
    SetParseErrorBoxHook([&](const LarkString& text, const LarkString& title, int buttons) {
        shown.push_back(title.ToStdString() + "|" + text.ToStdString() + "|" + std::to_string(buttons));
        dir.Write("main.xml", "<Fine/>");
        return kParseErrorBoxRetry;
    });
    Recorder parser;
    EXPECT_TRUE(parser.Parse(main, true));
    SetParseErrorBoxHook(nullptr);
    // The title is the file name with " error"; the box is shown once.
    EXPECT_EQ(shown, (Lines{"main.xml error|Failing here (" + main + ":1)|5"}));
    EXPECT_EQ(parser.mSeen, (Lines{"<Fine>", "</Fine>"}));
}

TEST(OakParserDeathTest, CancelEndsWithStatusOne)
{
    // The threadsafe style runs the test again in a child process, so the child starts without the
    // parent's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FileTestFolder dir(FileTestFolder::Owner::kSharedWithDeathTestChild);
    const std::string main = dir.Write("main.xml", "<Fail/>");
    // A Cancel answer ends the process with status 1 and puts the error text on stderr.
    EXPECT_EXIT(
        {
            SetParseErrorBoxHook([](const LarkString&, const LarkString&, int) { return kParseErrorBoxCancel; });
            Recorder parser;
            parser.Parse(main, true);
        },
        testing::ExitedWithCode(1), "Failing here");
}

TEST(OakParserDeathTest, CancelOnAnotherThreadEndsWithStatusOneAndNoDestructors)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FileTestFolder dir(FileTestFolder::Owner::kSharedWithDeathTestChild);
    const std::string main = dir.Write("main.xml", "<Fail/>");
    // Static destructors would run under a main thread that goes on using
    // what they destroy; this one shows whether they ran.
    struct Marker
    {
        ~Marker() { std::fputs("static destructors ran\n", stderr); }
    };
    // SetParseMainThread names this thread, but no main-thread call hook is set, so a box asked
    // for on the worker gets Cancel, not the Retry this hook gives. The pattern requires the
    // message to be the last line on stderr, so the Marker line must not follow it.
    EXPECT_EXIT(
        {
            static Marker marker;
            SetParseMainThread();
            SetParseErrorBoxHook([](const LarkString&, const LarkString&, int) { return kParseErrorBoxRetry; });
            std::thread worker([&main] {
                Recorder parser;
                parser.Parse(main, true); // no main-thread hook: the answer is Cancel
            });
            worker.join();
        },
        testing::ExitedWithCode(1), "Giving up on a data file: Failing here[^\n]*\n$");
}

TEST(OakParser, ErrorOnAnotherThreadIsShownOnTheMainThread)
{
    FileTestFolder dir;
    const std::string main = dir.Write("main.xml", "<Fail/>");
    // This thread is named the main thread, so an error box raised on the worker is routed through
    // the call hook.
    SetParseMainThread();
    const std::thread::id mainId = std::this_thread::get_id();

    // A minimal main-thread queue: the worker posts a job and waits for its
    // answer; the main thread runs it.
    std::mutex lock;
    std::condition_variable wake;
    std::function<int()> job;
    int answer = 0;
    bool answered = false;
    // The hook runs on the worker: it posts the job, then blocks until the main thread has run it
    // and set answered.
    SetMainThreadCallHook([&](const std::function<int()>& posted) {
        std::unique_lock<std::mutex> guard(lock);
        job = posted;
        wake.notify_all();
        wake.wait(guard, [&] { return answered; });
        return answer;
    });
    std::thread::id boxThread;
    SetParseErrorBoxHook([&](const LarkString&, const LarkString&, int) {
        boxThread = std::this_thread::get_id();
        dir.Write("main.xml", "<Fine/>");
        return kParseErrorBoxRetry;
    });

    bool parsed = false;
    std::thread worker([&] {
        Recorder parser;
        parsed = parser.Parse(main, true);
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        // The main thread waits for the job, runs it (so the box hook runs here), and wakes the
        // worker with the answer.
        wake.wait(guard, [&] { return static_cast<bool>(job); });
        answer = job();
        answered = true;
        wake.notify_all();
    }
    worker.join();
    SetParseErrorBoxHook(nullptr);
    SetMainThreadCallHook(nullptr);
    EXPECT_TRUE(parsed);
    // Parse succeeds after Retry, and the box ran on the main thread, not on the worker.
    EXPECT_EQ(boxThread, mainId);
}

TEST(OakParser, MacroExpansionStopsAtTheSizeCap)
{
    // Found by fuzzing: a 110 KB macro expanded a thousand times, well under
    // the count of expansions.
    const std::string main = "data/hostile/oakparser-dosub-amplification-slow.xml";
    Recorder parser;
    // This file keeps under the expansion count but passes the limit on expanded characters.
    EXPECT_FALSE(parser.Parse(main, false));
    EXPECT_EQ(parser.GetErrorText().ToStdString(), "Too many DoSub characters (more than 4194304) (" + main + ":1)");

    // Just under the cap every expansion is read.
    FileTestFolder dir;
    // Four expansions of a quarter of the cap give exactly kMaxExpandedCharsPerParse (4 × 1048576
    // = 4194304), which is not more than the cap and so must still parse.
    const std::string body(OakParser::kMaxExpandedCharsPerParse / 4, 'y');
    const std::string full = dir.Write("full.xml", "<DefSub id=\"A\">" + body + "</DefSub><DoSub id=\"A\"/><DoSub id=\"A\"/>"
                                                   "<DoSub id=\"A\"/><DoSub id=\"A\"/><End/>");
    Recorder fits;
    EXPECT_TRUE(fits.Parse(full, false)) << fits.GetErrorText();
}
