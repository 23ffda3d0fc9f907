// The story screen on small story files: the buttons, labels and page marks
// of the introduction's last panels, the ending with and without its last
// panel, the story arrows' wrap, each panel's music, the substitutions, the
// bubble and text layout, and the orb attack.
#include "screens/StoryScreen.h"
#include "StringTableScope.h"
#include "common/ResourceIds.h"
#include "progress/BulwarkProfile.h"
#include "screens/ScreenHost.h"
#include "screens/StoryScreenOrbAttack.h"
#include "shell/StoryElement.h"
#include "shell/StoryParser.h"
#include "tests/support/FixedFont.h"
#include "tests/support/SkinTestApp.h"
#include "tests/support/TestFolder.h"

#include "dialogs/IconButton.h"
#include "graphics/MemoryImage.h"
#include "widgets/DialogButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// The application's side, recorded as text.
class RecordingHost : public ScreenHost
{
public:
    // The tests compare whole call lists, so the text format matters: track 2 with restart true is
    // recorded as "music 2 restart", without it as "music 2".
    void PlayMusicTrack(int track, bool restart) override
    {
        mCalls.push_back("music " + std::to_string(track) + (restart ? " restart" : ""));
    }
    // Records both flags as digits, direct first: ShowMapScreen(true, true) becomes "map 11" and
    // (false, false) becomes "map 00".
    void ShowMapScreen(bool direct, bool skipChecks) override
    {
        mCalls.push_back(std::string("map ") + (direct ? "1" : "0") + (skipChecks ? "1" : "0"));
    }
    void QuitToMainMenu() override { mCalls.push_back("menu"); }
    // Returns mTutorialStarts, so a test can make the tutorial refuse to start by setting that
    // field to false before pressing Finish.
    bool StartTutorial(int tutorial, bool force) override
    {
        mCalls.push_back("tutorial " + std::to_string(tutorial) + (force ? " force" : ""));
        return mTutorialStarts;
    }
    void ShowCreditsScreen(bool shortForm) override
    {
        mCalls.push_back(shortForm ? "credits short" : "credits");
    }
    BulwarkProfile* GetCurrentProfile() override { return mProfile.Get(); }
    const StoryParser* GetStoryParser() override { return mParser; }
    // Always reports success, so the screen carries on as if every group it asks for had loaded.
    bool LoadResourceGroup(const std::string& group) override
    {
        mCalls.push_back("load " + group);
        return true;
    }
    void DeleteResourceGroup(const std::string& group) override { mCalls.push_back("delete " + group); }

    // Every host call in order; tests clear it just before the step they check and then compare
    // the whole vector.
    std::vector<std::string> mCalls;
    RefPtr<BulwarkProfile> mProfile;
    // Not owned: it points at the bench's parser, which must outlive every screen built on this
    // host.
    const StoryParser* mParser = nullptr;
    bool mTutorialStarts = true;
};

// Fixed metrics for the story font, restored afterwards.
struct FontScope
{
    FixedFont mFont;
    Font* mOld = FONT_ACME_NORMAL_SHADOW;
    // mOld has already taken the previous global pointer by the time this body runs, so the
    // destructor restores the font that was there before. The bubble and text layout figures in
    // the tests below depend on this 20-pixel height and 16-pixel ascent.
    FontScope()
    {
        mFont.mHeight = 20;
        mFont.mAscent = 16;
        FONT_ACME_NORMAL_SHADOW = &mFont;
    }
    ~FontScope() { FONT_ACME_NORMAL_SHADOW = mOld; }
};

// Maps string numbers 357 to 366 to the labels the screen reads; the tests compare button labels
// such as "Next", "Finish", "Onward" and "Back" against these.
std::map<int, StringTableScope::Entry> StoryTexts()
{
    return {{357, {"Chapter %s1", ""}}, {358, {"Next", ""}},       {359, {"Back", ""}},
            {360, {"Map", ""}},         {361, {"Menu", ""}},       {362, {"Finish", ""}},
            {363, {"Onward", ""}},      {364, {"They came.", ""}}, {365, {"Oh no", ""}},
            {366, {"Credits", ""}}};
}

// Builds one story of count panels, each with image="none" and the text "Panel i"; extra goes on
// the first panel only. Panels(2) gives "<Story><Panel image="none">Panel 0</Panel><Panel
// image="none">Panel 1</Panel></Story>"; joining several results gives stories numbered in order
// from 0.
std::string Panels(int count, const std::string& extra = std::string())
{
    std::string story = "<Story>";
    for (int i = 0; i < count; ++i)
        story += "<Panel image=\"none\"" + std::string(i == 0 ? extra : "") + ">Panel " + std::to_string(i) +
                 "</Panel>";
    return story + "</Story>\n";
}

// Members are built in declaration order, so the app, string table, font and folder exist before
// the constructor parses. Each test declares its screens after the bench, so they are destroyed
// first.
struct StoryBench
{
    SkinTestApp mApp;
    StringTableScope mTable{StoryTexts(), 400};
    FontScope mFont;
    TestFolder mFolder;
    StoryParser mParser;
    // Holds only the host of the latest Open; a second Open leaves any earlier screen's host
    // reachable through that screen alone.
    RecordingHost* mHost = nullptr; // owned by the screen

    // Writes the stories to story.xml in the test folder and parses them; a parse failure is
    // reported with the parser's error text but construction still completes.
    explicit StoryBench(const std::string& stories)
    {
        EXPECT_TRUE(mParser.Parse(mFolder.Write("story.xml", stories), false))
            << mParser.GetErrorText().ToUTF8();
    }
    // Each call makes a fresh host and profile, so calls recorded and profile state never carry
    // over from an earlier screen.
    std::unique_ptr<StoryScreen> Open(int story, int mode, int levelsReached = 0)
    {
        mHost = new RecordingHost();
        mHost->mParser = &mParser;
        mHost->mProfile = new BulwarkProfile();
        mHost->mProfile->SetLevelsReached(levelsReached);
        return std::make_unique<StoryScreen>(mHost, story, mode);
    }
};

}

TEST(StoryScreen, IntroductionEndsWithFinishAndOrbAttack)
{
    StoryBench bench(Panels(10));
    auto screen = bench.Open(0, StoryScreen::kModeProgress);
    EXPECT_FALSE(bench.mHost->mProfile->IsRankUpPending()) << "the screen clears the pending rank-up";
    EXPECT_EQ(screen->GetPanelCount(), 10);
    for (int panel = 0; panel < 10; ++panel)
    {
        SCOPED_TRACE(panel);
        screen->ShowPanel(0, panel);
        // With ten panels the last four (6 to 9) share the final page mark: the marks count 7 and
        // lit stops at 6.
        const bool last = panel >= 6;
        EXPECT_EQ(screen->mForward->mId, last ? StoryScreen::kFinishId : StoryScreen::kForwardId);
        EXPECT_EQ(screen->mForward->mLabel.ToUTF8(), last ? "Finish" : "Next");
        EXPECT_EQ(screen->mBack->mId, last ? StoryScreen::kForwardId : StoryScreen::kBackId);
        EXPECT_EQ(screen->mBack->mLabel.ToUTF8(), last ? "Onward" : "Back");
        int count = 0;
        int lit = 0;
        screen->GetPageMarks(count, lit);
        EXPECT_EQ(count, 7);
        EXPECT_EQ(lit, std::min(panel, 6));
    }
    // The back button of the last panels moves on; past the last the orbs come.
    screen->ShowPanel(0, 8);
    screen->ButtonDepress(screen->mBack->mId);
    EXPECT_EQ(screen->GetPanel(), 9);
    // Reaching the last panel does not yet start the attack; only pressing again from panel 9
    // does.
    EXPECT_EQ(screen->mOrbAttack, nullptr);
    screen->ButtonDepress(screen->mBack->mId);
    EXPECT_NE(screen->mOrbAttack, nullptr);
    // Finish starts the first tutorial for a new player.
    screen->ButtonDepress(StoryScreen::kFinishId);
    // Open defaults levelsReached to 0, which is the new player's case: tutorial 0 without force.
    EXPECT_EQ(bench.mHost->mCalls.back(), "tutorial 0");
}

TEST(StoryScreen, EndingHidesItsLastPanelUnlessReplayed)
{
    std::string stories;
    // Stories 0 to 12 get one panel each so that story 13 exists; it gets three.
    for (int i = 0; i < 14; ++i)
        stories += Panels(i == 13 ? 3 : 1);
    StoryBench bench(stories);
    auto progress = bench.Open(13, StoryScreen::kModeProgress, 137);
    // With 137 levels reached in progress mode only two of the ending's three panels are counted,
    // and forward from panel 1 plays music 4 and opens the full credits.
    EXPECT_EQ(progress->GetPanelCount(), 2);
    EXPECT_FALSE(progress->mCredits->mVisible);
    progress->ButtonDepress(StoryScreen::kForwardId);
    EXPECT_EQ(progress->GetPanel(), 1);
    bench.mHost->mCalls.clear();
    progress->ButtonDepress(StoryScreen::kForwardId);
    EXPECT_EQ(bench.mHost->mCalls, (std::vector<std::string>{"music 4", "credits"}));
    // Destroys the first screen and its host before the next Open replaces mHost.
    progress.reset();

    auto replay = bench.Open(13, StoryScreen::kModeReplay, 137);
    EXPECT_EQ(replay->GetPanelCount(), 3);
    // In replay the credits button shows on panels 0 and 2 but not on panel 1.
    const bool expected[3] = {true, false, true};
    for (int panel = 0; panel < 3; ++panel)
    {
        replay->ShowPanel(13, panel);
        EXPECT_EQ(replay->mCredits->mVisible, expected[panel]) << panel;
    }
    EXPECT_TRUE(replay->mForward->mDisabled) << "browsing: forward is off on the last panel";
    bench.mHost->mCalls.clear();
    replay->ButtonDepress(StoryScreen::kCreditsId);
    EXPECT_EQ(bench.mHost->mCalls, (std::vector<std::string>{"music 4", "credits"}));
}

TEST(StoryScreen, StoryArrowsWrapWithinTheRank)
{
    std::string stories;
    for (int i = 0; i < 5; ++i)
        stories += Panels(2);
    StoryBench bench(stories);
    auto screen = bench.Open(2, StoryScreen::kModeReplay, 22); // rank 2: stories 0 to 2
    EXPECT_TRUE(screen->mNextStory->mVisible);
    screen->ShowPanel(2, 1);
    // From story 2 the next arrow wraps to story 0 and opens its first panel; previous from 0
    // wraps back to 2, and once more steps down to 1.
    screen->ButtonDepress(StoryScreen::kNextStoryId);
    EXPECT_EQ(screen->GetStory(), 0);
    EXPECT_EQ(screen->GetPanel(), 0);
    screen->ButtonDepress(StoryScreen::kPreviousStoryId);
    EXPECT_EQ(screen->GetStory(), 2);
    screen->ButtonDepress(StoryScreen::kPreviousStoryId);
    EXPECT_EQ(screen->GetStory(), 1);
    bench.mHost->mCalls.clear();
    screen->ButtonDepress(StoryScreen::kLeaveId);
    EXPECT_EQ(bench.mHost->mCalls, (std::vector<std::string>{"map 11"}));

    // The same rank in progress mode hides the story arrows.
    auto progress = bench.Open(1, StoryScreen::kModeProgress, 22);
    EXPECT_FALSE(progress->mNextStory->mVisible);
}

TEST(StoryScreen, MusicRestartsOnlyOnTheFirstPanelOfAStory)
{
    StoryBench bench(
        "<Story><Panel music=\"game\">a</Panel><Panel>b</Panel><Panel music=\"game\">c</Panel></Story>"
        "<Story><Panel music=\"game\">d</Panel></Story>\n");
    auto screen = bench.Open(0, StoryScreen::kModeBrowse);
    screen->ShowPanel(0, 1);
    screen->ShowPanel(0, 2);
    screen->ShowPanel(1, 0);
    std::vector<std::string> music;
    // rfind with position 0 is a prefix test, keeping only music calls and dropping the resource
    // loads and deletes.
    for (const std::string& call : bench.mHost->mCalls)
        if (call.rfind("music", 0) == 0)
            music.push_back(call);
    // Panel b inherits the music of a; a new story starts afresh.
    EXPECT_EQ(music, (std::vector<std::string>{"music 2 restart", "music 2", "music 2", "music 2 restart"}));
}

// Traced cases: an empty substitution leaves %s1 as it is; the name matches without regard to
// case; an inserted name containing "%s2%s1" is not substituted again, while the text's own
// unfilled %s2 becomes empty; the date fills month, day and year, with tm_mon 2 giving month 3; an
// unknown substitution empties %s1.
TEST(StoryText, Substitution)
{
    std::tm date{};
    date.tm_year = 2026 - 1900;
    date.tm_mon = 2; // March
    date.tm_mday = 7;
    struct Case
    {
        const char* text;
        const char* sub;
        const char* name;
        const char* expected;
    } cases[] = {
        {"Hi %s1!", "", "Ann", "Hi %s1!"},           {"Hi %s1!", "PlayerName", "Ann", "Hi Ann!"},
        {"Hi %s1!", "playername", "Ann", "Hi Ann!"}, {"Hi %s1, %s2!", "PlayerName", "%s2%s1", "Hi %s2%s1, !"},
        {"%s1/%s2/%s3", "Date", "Ann", "3/7/2026"},  {"[%s1]", "Weather", "Ann", "[]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoryText::Substitute(LarkString(c.text), c.sub, LarkString(c.name), date).ToUTF8(),
                  c.expected)
            << c.text << " " << c.sub;
}

TEST(StoryText, BubblePointerAndSideGrowth)
{
    // One line and two lines of the 20-pixel font in the 384 wrap width.
    const std::string one = "Short words here";
    const std::string two = "aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffffffff";
    StoryBench bench("<Story><Panel>"
                     "<Bubble x=\"100\" y=\"100\" arrow=\"fp\">" +
                     one +
                     "</Bubble>"
                     "<Bubble x=\"100\" y=\"100\" arrow=\"fp\">" +
                     two +
                     "</Bubble>"
                     "<Bubble x=\"100\" y=\"100\">" +
                     one +
                     "</Bubble>"
                     "<Bubble x=\"100\" y=\"100\" arrow=\"lu\" arrowx=\"50\" arrowy=\"80\">" +
                     one +
                     "</Bubble>"
                     "</Panel></Story>\n");
    auto screen = bench.Open(0, StoryScreen::kModeBrowse);
    // The four bubbles are texts 1 to 4 in document order.
    ASSERT_EQ(screen->mTexts.size(), 5u);
    const StoryText& fpOne = *screen->mTexts[1];
    const StoryText& fpTwo = *screen->mTexts[2];
    const StoryText& plain = *screen->mTexts[3];
    const StoryText& side = *screen->mTexts[4];
    ASSERT_TRUE(fpOne.mOneLine);
    ASSERT_GT(fpTwo.mBlock.mRect.mHeight, 30);
    ASSERT_LE(fpTwo.mBlock.mRect.mHeight, 60);
    // Without pointer pictures the pointer's tip is the point itself.
    EXPECT_FLOAT_EQ(fpOne.mArrowX, 370.0f);
    EXPECT_FLOAT_EQ(fpOne.mArrowY, 610.0f);
    // The two-line bubble's pointer tip sits 26 pixels lower than the one-line bubble's, 636
    // against 610, at the same point.
    EXPECT_FLOAT_EQ(fpTwo.mArrowY, 636.0f);
    // A plain bubble is 20 pixels taller than its text block, and a one-line bubble with the "lu"
    // pointer is 12 pixels taller again.
    EXPECT_EQ(plain.mHeight, plain.mBlock.mRect.mHeight + 20);
    EXPECT_EQ(side.mHeight, plain.mHeight + 12) << "a one-line bubble with a side pointer";
    EXPECT_EQ(side.mX, 50 - 5 + 0) << "the box's left edge moves to the pointer, overlapping it by 5";
}

TEST(StoryText, LongTextsUseTheWideAreaAndClearTheButtons)
{
    std::string longText;
    // Sixty ten-character words, far more than one line at the wrap width, which forces the wide
    // area.
    for (int i = 0; i < 60; ++i)
        longText += "wordwordw ";
    StoryBench bench("<Story><Panel><Text y=\"0\">One line</Text><Text y=\"0\">" + longText +
                     "</Text></Panel></Story>\n");
    auto screen = bench.Open(0, StoryScreen::kModeBrowse);
    ASSERT_EQ(screen->mTexts.size(), 3u);
    const StoryText& line = *screen->mTexts[1];
    EXPECT_EQ(line.mBlock.mJustification, 0);
    // A short text keeps justification 0 and is centred at its own width.
    EXPECT_EQ(line.mX, (1024 - line.mWidth) / 2) << "one line is centred at its own width";
    const StoryText& wide = *screen->mTexts[2];
    // The wide area runs from x 38 to 985 (38 + 947).
    EXPECT_EQ(wide.mX, 38);
    EXPECT_EQ(wide.mWidth, 947);
    const Rect back = screen->GetBackButtonRect();
    // Strictly below plus one means the text's bottom is at most 35 pixels above the back button's
    // bottom.
    EXPECT_LT(wide.mY + wide.mHeight, back.mY + back.mHeight - 35 + 1);
    ASSERT_EQ(wide.mBlock.mLeftIndents.size(), 4u);
    // The fourth line is indented on the left to clear the leave button's right edge and on the
    // right to clear the back button's start; both indents are clamped at 0.
    EXPECT_EQ(wide.mBlock.mLeftIndents[3], std::max(screen->GetLeaveButtonRight() - 38, 0));
    EXPECT_EQ(wide.mBlock.mRightIndents[3], std::max(38 + 947 - back.mX, 0));
}

TEST(StoryScreenOrbAttack, GridAndFivePerUpdate)
{
    const auto points = StoryScreenOrbAttack::MakePoints(64, 64, 64, 64);
    // x from -64 to 1023 and y from -54 to 777, every 32 pixels.
    EXPECT_EQ(points.size(), size_t(34 * 26));
    for (const auto& p : points)
    {
        ASSERT_GE(p.mX, -64 + 10);
        ASSERT_LE(p.mX, 1023 - 1 + 10 + 20 + 32);
    }
    SkinTestApp app;
    MemoryImage orb;
    // A 64 by 128 image with two rows stands in for the orb picture while the attack exists; the
    // inner block destroys the attack before the global is restored.
    orb.Create(64, 128);
    orb.mRows = 2;
    Image* old = IMAGE_PC_WATERBALL_IDLE;
    IMAGE_PC_WATERBALL_IDLE = &orb;
    {
        StoryScreenOrbAttack attack(nullptr, true);
        const size_t total = attack.mToShow.size();
        ASSERT_GT(total, 10u);
        attack.Update();
        EXPECT_TRUE(attack.mShown.empty()) << "the debug form waits 100 updates";
        // Setting the count to 100 skips the wait; a single update then moves exactly five points
        // from mToShow to mShown.
        attack.mUpdateCount = 100;
        attack.Update();
        EXPECT_EQ(attack.mShown.size(), 5u);
        EXPECT_EQ(attack.mToShow.size(), total - 5);
    }
    IMAGE_PC_WATERBALL_IDLE = old;
}

TEST(StoryScreen, ThirdOtherDialogButtonStartsTheAttack)
{
    StoryBench bench(Panels(2));
    auto screen = bench.Open(1, StoryScreen::kModeProgress, 11);
    // Button 1001 starts the attack only on its third press; the first two leave mOrbAttack null.
    screen->DialogButtonDepress(StoryScreen::kEndDialogId, 1001);
    screen->DialogButtonDepress(StoryScreen::kEndDialogId, 1001);
    EXPECT_EQ(screen->mOrbAttack, nullptr);
    screen->DialogButtonDepress(StoryScreen::kEndDialogId, 1001);
    EXPECT_NE(screen->mOrbAttack, nullptr);
    bench.mHost->mCalls.clear();
    screen->DialogButtonDepress(StoryScreen::kEndDialogId, StoryScreen::kEndDialogButtonId);
    EXPECT_EQ(bench.mHost->mCalls, (std::vector<std::string>{"menu"}));
    bench.mHost->mCalls.clear();
    screen->DialogButtonDepress(StoryScreen::kEndDialogId, 1000);
    // Button 1000 from story 1 calls the map with both flags false.
    EXPECT_EQ(bench.mHost->mCalls, (std::vector<std::string>{"map 00"})) << "finish: story 1 goes to the map";
}

TEST(StoryScreen, MissingStoryShowsBlackWithOnePanel)
{
    StoryBench bench(Panels(1));
    // Story 7 is absent from a one-story file: the screen still opens with one panel, no texts and
    // no picture.
    auto screen = bench.Open(7, StoryScreen::kModeProgress, 77);
    EXPECT_EQ(screen->GetPanelCount(), 1);
    EXPECT_TRUE(screen->mTexts.empty());
    EXPECT_EQ(screen->mPicture, nullptr);
}
