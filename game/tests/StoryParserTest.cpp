/*
 * Tests StoryParser by writing story XML into a TestFolder and parsing it into stories of panels,
 * each panel a list of StoryElement pointers. ParseText turns a parse into "" on success or its
 * error text, and Describe flattens a panel into "kind:text" strings so a whole panel compares in
 * one expectation; the kinds seen are 0 for a panel's empty head, 1 text, 2 bubble and 3 overlay.
 * The cases cover picture and music carried from panel to panel, story and panel numbers outside
 * the lists, the drawing order of elements and copyover, format errors, defines, substitutions and
 * includes, and the real story file of the data set.
 */
#include "shell/StoryParser.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

namespace
{

// Parses text as a story file in the test's folder; the error text when the
// parse fails, else "".
std::string ParseText(StoryParser& parser, const TestFolder& folder, const std::string& text)
{
    // Every call writes the same file name, so a second parse in one folder replaces the text of
    // the first; FormatErrors parses twice per case on that basis and expects "story.xml" in the
    // error.
    const std::string path = folder.Write("story.xml", text);
    if (parser.Parse(path, false))
        return "";
    return parser.GetErrorText().ToUTF8();
}

// A panel's elements as "kind:text" (overlays as "3:" + their image).
std::vector<std::string> Describe(const StoryParser::Panel* panel)
{
    std::vector<std::string> out;
    if (panel == nullptr)
        return out;
    for (const RefPtr<StoryElement>& e : *panel)
    {
        // An overlay is described by its image attribute instead of its text, so <Overlay
        // image="o1"/> becomes "3:o1".
        std::string text = e->mKind == StoryElement::kOverlay ? e->mElement.GetAttribute("image") : e->mText.ToUTF8();
        out.push_back(std::to_string(e->mKind) + ":" + text);
    }
    return out;
}

using Lines = std::vector<std::string>;

}

TEST(StoryParser, PanelsInheritPictureAndMusic)
{
    TestFolder folder;
    StoryParser parser;
    ASSERT_EQ(ParseText(parser, folder,
                        "<!-- two stories -->\n"
                        "<SetDefaults/>\n"
                        "<Story>\n"
                        "  <Panel image=\"a\"/>\n"
                        "  <Panel>Second</Panel>\n"
                        "  <Panel image=\"b\" music=\"Boss\" musicrestart=\"1\">Third</Panel>\n"
                        "  <Panel music=\"WINNING\">Fourth</Panel>\n"
                        "  <Panel>Fifth</Panel>\n"
                        "</Story>\n"
                        "<Story><Panel music=\"game\">Other</Panel></Story>\n"),
              "");
    ASSERT_EQ(parser.GetStoryCount(), 2);
    ASSERT_EQ(parser.GetPanelCount(0), 5);

    struct Expect
    {
        const char* image;
        int music;
        bool restart;
        int kind;
    };
    // Panel 2 has no image and takes "a" from panel 1; panel 3 sets "b" and music 3 with restart;
    // panel 4 changes only the music, to 4; restart is not carried on to panels 4 and 5, while
    // picture and music are.
    const Expect expected[] = {{"a", 1, false, 0}, {"a", 1, false, 1}, {"b", 3, true, 1},
                               {"b", 4, false, 1}, {"b", 4, false, 1}};
    for (int i = 0; i < 5; ++i)
    {
        const StoryParser::Panel* panel = parser.GetPanel(0, i);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->size(), 1u) << "panel " << i;
        const StoryElement& e = *panel->front();
        EXPECT_EQ(e.mImage, expected[i].image) << "panel " << i;
        EXPECT_EQ(e.mMusicType, expected[i].music) << "panel " << i;
        EXPECT_EQ(e.mMusicRestart, expected[i].restart) << "panel " << i;
        EXPECT_EQ(e.mKind, expected[i].kind) << "panel " << i;
    }
    // A new story starts without a picture and with its own music.
    EXPECT_EQ(parser.GetPanel(1, 0)->front()->mImage, "");
    EXPECT_EQ(parser.GetPanel(1, 0)->front()->mMusicType, StoryElement::kMusicGame);
}

TEST(StoryParser, NumbersOutsideTheListGiveNothing)
{
    TestFolder folder;
    StoryParser parser;
    ASSERT_EQ(ParseText(parser, folder, "<Story><Panel>One</Panel></Story>"), "");
    // Numbers below zero or past the end give a count of 0 and null panels instead of failing.
    EXPECT_EQ(parser.GetPanelCount(-1), 0);
    EXPECT_EQ(parser.GetPanelCount(1), 0);
    EXPECT_EQ(parser.GetPanel(0, 1), nullptr);
    EXPECT_EQ(parser.GetPanel(0, -1), nullptr);
    EXPECT_EQ(parser.GetPanel(1, 0), nullptr);
    EXPECT_NE(parser.GetPanel(0, 0), nullptr);
}

TEST(StoryParser, ElementsComeInDrawingOrder)
{
    TestFolder folder;
    StoryParser parser;
    ASSERT_EQ(ParseText(parser, folder,
                        "<Story>\n"
                        // panel 1: two overlays around a bubble
                        "<Panel image=\"p\"><Overlay image=\"o1\" x=\"4\"/><Bubble x=\"9\">Hi</Bubble>"
                        "<Overlay image=\"o2\"/></Panel>\n"
                        // panel 2: its own overlay, late text after a child
                        "<Panel><Overlay image=\"o3\"/>Late  text<Text y=\"28\">Line</Text></Panel>\n"
                        // panel 3: copies panel 2's overlays
                        "<Panel copyover=\"-1\">Three</Panel>\n"
                        // panel 4: copies the first panel's
                        "<Panel copyover=\"1\">Four</Panel>\n"
                        // panel 5: minus the count copies nothing
                        "<Panel copyover=\"-5\">Five</Panel>\n"
                        // panel 6: a bubble of its own goes above the copies
                        "<Panel copyover=\"2\" type=\"bubble\">Six</Panel>\n"
                        // panel 7: without copyover the bubble comes first
                        "<Panel type=\"Bubble\">Seven<Overlay image=\"o4\"/></Panel>\n"
                        // panel 8: past the panels, and malformed, copy nothing
                        "<Panel copyover=\"99\">Eight</Panel>\n"
                        "<Panel copyover=\"x1\">Nine</Panel>\n"
                        "</Story>\n"),
              "");
    ASSERT_EQ(parser.GetPanelCount(0), 9);
    // A panel with children but no leading text starts with an empty kind-0 element; text after a
    // child becomes a kind-1 element, keeping its double space.
    const Lines expected[] = {
        {"0:", "3:o1", "2:Hi", "3:o2"},
        {"0:", "3:o3", "1:Late  text", "1:Line"},
        {"1:Three", "3:o3"},
        {"1:Four", "3:o1", "3:o2"},
        {"1:Five"},
        {"0:", "3:o3", "2:Six"},
        {"2:Seven", "3:o4"},
        {"1:Eight"},
        {"1:Nine"},
    };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Describe(parser.GetPanel(0, i)), expected[i]) << "panel " << i + 1;

    // Copied overlays are shared, not copied.
    EXPECT_EQ((*parser.GetPanel(0, 2))[1].Get(), (*parser.GetPanel(0, 1))[1].Get());
    // Children keep all their attributes; the late text is made from the
    // panel element with the panel's attributes.
    EXPECT_EQ((*parser.GetPanel(0, 0))[1]->mElement.GetAttributeInt("x", 0), 4);
    EXPECT_EQ((*parser.GetPanel(0, 0))[2]->mElement.GetAttributeInt("x", 0), 9);
    EXPECT_EQ((*parser.GetPanel(0, 1))[3]->mElement.GetAttributeInt("y", 0), 28);
    // The bubble of panel 6 was made from the Panel element itself, so it carries the panel's
    // attributes, including copyover "2".
    EXPECT_TRUE((*parser.GetPanel(0, 5))[2]->mElement.mName.EqualsCString("Panel"));
    EXPECT_EQ((*parser.GetPanel(0, 5))[2]->mElement.GetAttribute("copyover"), "2");
}

TEST(StoryParser, CopyoverCountsBackFromThisPanel)
{
    TestFolder folder;
    StoryParser parser;
    ASSERT_EQ(ParseText(parser, folder,
                        "<Story>"
                        "<Panel><Overlay image=\"first\"/></Panel>"
                        "<Panel><Overlay image=\"second\"/></Panel>"
                        "<Panel copyover=\"-1\">Third</Panel>"
                        "<Panel copyover=\"-3\">Fourth</Panel>"
                        "<Panel copyover=\"-4\">Fifth</Panel>"
                        "</Story>"),
              "");
    // A negative copyover counts back from the panel itself: -1 on the third panel gives the
    // second, -3 on the fourth gives the first, and -4 on the fifth also gives the first.
    EXPECT_EQ(Describe(parser.GetPanel(0, 2)), (Lines{"1:Third", "3:second"}));
    EXPECT_EQ(Describe(parser.GetPanel(0, 3)), (Lines{"1:Fourth", "3:first"}));
    EXPECT_EQ(Describe(parser.GetPanel(0, 4)), (Lines{"1:Fifth", "3:first"}));
}

TEST(StoryParser, FormatErrors)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // The last three cases show that text before a child may be followed by a Picture child only
    // as an error, that more than one run of loose text around children fails, and that empty
    // bubbles and overlays with text are rejected.
    const Case cases[] = {
        {"<Panel>x</Panel>", "Expecting story section."},
        {"Loose text<Story></Story>", "Expecting story section."},
        {"<Story><Text>x</Text></Story>", "Expecting panel section."},
        {"<Story><Panel music=\"jazz\">x</Panel></Story>", "Unknown music type."},
        {"<Story><Panel>x<Picture/></Panel></Story>", "Expecting text or bubble section."},
        {"<Story><Panel><Text>a</Text>b<Text>c</Text>d</Panel></Story>", "Expecting text or bubble section."},
        {"<Story><Panel><Bubble/></Panel></Story>", "Expecting element text"},
        {"<Story><Panel><Overlay>x</Overlay></Panel></Story>", "Expecting end element"},
    };
    TestFolder folder;
    for (const Case& c : cases)
    {
        StoryParser parser;
        // A good parse first: a failed one leaves no stories behind.
        ASSERT_EQ(ParseText(parser, folder, "<Story><Panel>ok</Panel></Story>"), "");
        const std::string error = ParseText(parser, folder, c.text);
        // rfind with position 0 only matches at the start, so this asks that the error text begins
        // with the expected message.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " gave " << error;
        EXPECT_NE(error.find("story.xml"), std::string::npos) << error;
        // The good parse made one story, so a count of 0 here shows a failed parse leaves no
        // stories behind.
        EXPECT_EQ(parser.GetStoryCount(), 0) << c.text;
    }
}

TEST(StoryParser, PreprocessorAndIncludesKeepSpaces)
{
    TestFolder folder;
    folder.Write("more.xml", "<Story><Panel>In  the  include</Panel></Story>");
    StoryParser parser;
    // With "pc" defined, the IfDef for pc keeps its panel and the one for touch is dropped, giving
    // the first story two panels; the included file adds the second story.
    parser.AddDefine("pc");
    ASSERT_EQ(ParseText(parser, folder,
                        "<DefSub id=\"hello\">Hello  there</DefSub>"
                        "<Story><Panel><DoSub id=\"hello\"/></Panel>"
                        "<IfDef val=\"pc\"><Panel>Desktop</Panel></IfDef>"
                        "<IfDef val=\"touch\"><Panel>Touch</Panel></IfDef>"
                        "</Story>"
                        "<IncludeFile path=\"more.xml\"/>"),
              "");
    ASSERT_EQ(parser.GetStoryCount(), 2);
    ASSERT_EQ(parser.GetPanelCount(0), 2);
    EXPECT_EQ(Describe(parser.GetPanel(0, 0)), (Lines{"1:Hello  there"}));
    EXPECT_EQ(Describe(parser.GetPanel(0, 1)), (Lines{"1:Desktop"}));
    EXPECT_EQ(Describe(parser.GetPanel(1, 0)), (Lines{"1:In  the  include"}));
}

TEST(StoryParser, ReadsTheDataSetStory)
{
    StoryParser parser;
    // GLIMMER_SOURCE_DATA_DIR points the parse at the story file of the game's data set instead of
    // a test folder.
    ASSERT_TRUE(parser.Parse(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/story.xml", false))
        << parser.GetErrorText().ToUTF8();
    // Chapter 0 opens the game, chapter 13 closes it.
    EXPECT_EQ(parser.GetStoryCount(), 14);
    for (int s = 0; s < parser.GetStoryCount(); ++s)
    {
        ASSERT_GT(parser.GetPanelCount(s), 0) << "story " << s;
        // Each story's first panel is expected to name a picture.
        EXPECT_FALSE(parser.GetPanel(s, 0)->front()->mImage.empty()) << "story " << s;
    }
}
