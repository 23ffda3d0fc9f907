// The credits: the listed entries by type and yadd, the end of the list,
// gallery pictures (crop and scale, the empty frame), scrolling limits,
// the automatic roll and a held touch, and the hat toggle.
#include "screens/CreditsScreen.h"
#include "StringTableScope.h"
#include "progress/BulwarkProfile.h"
#include "screens/ScreenHost.h"
#include "tests/support/SkinTestApp.h"

#include "common/DisplayMode.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/TouchScrollWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// Records each host call the screen makes as a short string, so a test can compare their order;
// the profile is returned only when a test sets one.
class CreditsHost : public ScreenHost
{
public:
    void PlayMusicTrack(int track, bool restart) override
    {
        mCalls.push_back("music " + std::to_string(track) + (restart ? " restart" : ""));
    }
    void ShowMapScreen(bool, bool) override { mCalls.push_back("map"); }
    void QuitToMainMenu() override { mCalls.push_back("menu"); }
    bool StartTutorial(int, bool) override { return false; }
    void ShowCreditsScreen(bool) override {}
    BulwarkProfile* GetCurrentProfile() override { return mProfile.Get(); }
    const StoryParser* GetStoryParser() override { return nullptr; }
    bool LoadResourceGroup(const std::string&) override { return true; }
    void DeleteResourceGroup(const std::string& group) override { mCalls.push_back("delete " + group); }
    std::vector<std::string> mCalls;
    RefPtr<BulwarkProfile> mProfile;
};

// The size of the string table built for these tests.
constexpr int kTableSize = 1264;

// Credit texts by string id, with their attribute text. Entry 1170 is empty and ends the list, so
// 1171 never shows. Type 9 is not listed, but its yadd of 33 still adds space. 1230 carries the
// hat attribute, 1231 is the description that follows it, and 1258 is the text shown with the hat
// on.
std::map<int, StringTableScope::Entry> ListedTexts()
{
    return {
        {1166, {"Heading", "type=\"1\" yadd=\"10\""}},
        {1167, {"Name", "type=\"2\""}},
        {1168, {"Ignored", "type=\"9\" yadd=\"33\""}},
        {1169, {"Last name", "type=\"3\""}},
        {1170, {"", ""}},
        {1171, {"After the end", "type=\"2\""}},
        {1230, {"Hat person", "orb=\"1\" hat=\"1\""}},
        {1231, {"Plain description", ""}},
        {1258, {"Hat on!", ""}},
        {1300, {"", ""}},
    };
}

struct CreditsBench
{
    SkinTestApp mApp;
    StringTableScope mTable;
    // map::insert keeps existing keys, so an extra entry with the same id as a listed one wins
    // over it.
    explicit CreditsBench(std::map<int, StringTableScope::Entry> extra = {}) : mTable(WithExtra(extra), kTableSize) {}
    static std::map<int, StringTableScope::Entry> WithExtra(std::map<int, StringTableScope::Entry> extra)
    {
        const std::map<int, StringTableScope::Entry> listed = ListedTexts();
        extra.insert(listed.begin(), listed.end());
        return extra;
    }
    // The screen deletes its host, so a test that opens a second screen must first make a new
    // host.
    CreditsHost* mHost = new CreditsHost(); // owned by the screen

    std::unique_ptr<CreditsScreen> Open(bool shortForm, bool withPlayer)
    {
        if (withPlayer)
            mHost->mProfile = new BulwarkProfile();
        auto screen = std::make_unique<CreditsScreen>(mHost, shortForm);
        // Always active, so Update rolls the credits unless a test says otherwise.
        screen->mIsActive = [] { return true; };
        return screen;
    }
};

std::vector<std::string> Texts(const CreditsScreen& screen)
{
    std::vector<std::string> texts;
    for (const CreditsScreen::Entry& e : screen.mEntries)
        texts.push_back(e.mText.ToUTF8());
    return texts;
}

}

TEST(CreditsScreen, ListedEntriesByTypeUntilAnEmptyOne)
{
    CreditsBench bench;
    auto screen = bench.Open(true, false);
    // Without fonts every text is 0 high, so the places are the spacing alone.
    EXPECT_EQ(Texts(*screen),
              (std::vector<std::string>{"Glimmer Fall", "Heading", "Name", "Last name", "s1165"}));
    std::vector<int> ys;
    for (const CreditsScreen::Entry& e : screen->mEntries)
        ys.push_back(e.mY);
    // title +20, yadd 10, heading +0, name +5, other type's yadd 33, last name +20, then 200.
    EXPECT_EQ(ys, (std::vector<int>{0, 30, 30, 68, 288}));
    // The maximum scroll works out as 308 - 350 = -42; scrolling starts from the minimum of -665.
    EXPECT_EQ(screen->mMaxScroll, 308 - 350);
    EXPECT_EQ(screen->mMinScroll, -665);
}

TEST(CreditsScreen, GalleryPictureCropScaleAndEmptyFrame)
{
    // A separate small table of ids 10 to 12, used only by the CreditImage loads below.
    StringTableScope table(
        {{10, {"a", "image=\"pic\" scale=\"50\""}},
         {11, {"b", ""}},
         {12, {"c", "image=\"pic\" x=\"250\" y=\"20\" image2=\"pic\" x2=\"260\" y2=\"40\""}}},
        20);
    MemoryImage picture;
    picture.Create(300, 200);
    auto lookup = [&](const std::string& file) -> Image* { return file == "pic" ? &picture : nullptr; };

    CreditsScreen::CreditImage scaled;
    scaled.Load(10, lookup);
    ASSERT_EQ(scaled.mParts.size(), 1u);
    // A scale of 50 halves the 300 x 200 picture to 150 x 100.
    EXPECT_EQ(scaled.mParts[0].mDest, Rect(0, 0, 150, 100));
    EXPECT_EQ(scaled.mWidth, 150);
    EXPECT_EQ(scaled.mHeight, 150);

    CreditsScreen::CreditImage empty;
    empty.Load(11, lookup);
    EXPECT_TRUE(empty.mParts.empty());
    // A picture with no image still measures 150 x 150.
    EXPECT_EQ(empty.mWidth, 150);
    EXPECT_EQ(empty.mHeight, 150);

    CreditsScreen::CreditImage cropped;
    cropped.Load(12, lookup);
    ASSERT_EQ(cropped.mParts.size(), 2u);
    // A crop from (250, 20) on a 300 x 200 image leaves 50 x 180.
    EXPECT_EQ(cropped.mParts[0].mSource, Rect(250, 20, 50, 180)) << "the crop is cut to the image";
    // The second part at (260, 40) is placed at (260 - 250, 40 - 20) = (10, 20), relative to the
    // crop.
    EXPECT_EQ(cropped.mParts[1].mDest, Rect(10, 20, 300, 200)) << "later parts sit relative to the crop";
    EXPECT_EQ(cropped.mHeight, 180);
}

// With the 1024 x 768 art a gallery picture is drawn as it stands; with the
// 800 x 600 art it is drawn once into an image of its measured size with a
// pixel to spare, kept, and placed 9 pixels up and left of its box. A
// picture that draws nothing gets no image and shows nothing.
TEST(CreditsScreen, SmallArtDrawsEachPictureOnceIntoAMeasuredImage)
{
    CreditsBench bench({{1232, {"Painted", "image=\"pic\""}}});
    MemoryImage picture;
    picture.Create(150, 100);
    // Every pixel is made opaque red, so the probes below can tell painted pixels from the
    // background.
    for (int i = 0; i < 150 * 100; ++i)
        picture.GetBits()[i] = 0xFFFF0000u;
    // Needed after writing the pixels directly, so the image knows its contents changed.
    picture.BitsChanged();
    auto screen = bench.Open(false, false);
    screen->mImageLookup = [&](const std::string& file) -> Image* { return file == "pic" ? &picture : nullptr; };
    screen->Build(true);
    auto painted = std::find_if(screen->mEntries.begin(), screen->mEntries.end(),
                                [](const CreditsScreen::Entry& e) { return !e.mPicture.mParts.empty(); });
    ASSERT_NE(painted, screen->mEntries.end());
    const CreditsScreen::CreditImage& box = painted->mPicture;
    // The character just above draws nothing here: no pictures are bound.
    auto character = std::find_if(screen->mEntries.begin(), screen->mEntries.end(),
                                  [](const CreditsScreen::Entry& e) { return e.mPicture.mHat == 1; });
    ASSERT_NE(character, screen->mEntries.end());
    const CreditsScreen::CreditImage& empty = character->mPicture;
    // Scrolls so that the painted box sits 500 pixels below the top of the screen.
    screen->mScroll = float(box.mY - 500);
    ASSERT_GT(empty.mY - int(screen->mScroll), 0) << "both pictures on the screen";
    // The display mode is global, so it is restored after the loop.
    const int saved = gDisplayMode;
    for (int mode : {1, 0})
    {
        SCOPED_TRACE(mode);
        gDisplayMode = mode;
        MemoryImage shown;
        shown.Create(1024, 768);
        Graphics g(&shown);
        screen->Draw(&g);
        const int y = box.mY - int(screen->mScroll);
        // Each blend may write an opaque 255 one lower (twice through the cache).
        auto red = [&](int px, int py) {
            const uint32_t c = shown.GetBits()[py * 1024 + px];
            // Red means a red channel of at least 0xF8 with green and blue at zero, which allows
            // the slight loss described above.
            return (c >> 16 & 0xFF) >= 0xF8 && (c & 0xFFFF) == 0;
        };
        if (mode == 1)
        {
            // Mode 1 draws the parts directly and makes no cached image.
            EXPECT_EQ(box.mCached, nullptr);
            EXPECT_TRUE(red(box.mX, y + 1)) << "the part's corner, one pixel below the box's top";
            EXPECT_FALSE(red(box.mX - 1, y + 1));
            continue;
        }
        ASSERT_NE(box.mCached, nullptr);
        // 150 x 100 plus a pixel to spare on each side gives 152 x 102.
        EXPECT_EQ(box.mCached->GetWidth(), 152);
        EXPECT_EQ(box.mCached->GetHeight(), 102);
        // The image sits 9 pixels up and left of the box and its paint starts one pixel in, so at
        // -8.
        EXPECT_TRUE(red(box.mX - 8, y - 8)) << "the image's first painted pixel, one in from its corner";
        EXPECT_FALSE(red(box.mX - 9, y - 8));
        EXPECT_FALSE(red(box.mX - 8 + 150, y - 8));
        EXPECT_EQ(empty.mCached, nullptr) << "an empty box measures nothing";
    }
    gDisplayMode = saved;
}

TEST(CreditsScreen, ScrollingClampsAtBothEnds)
{
    CreditsBench bench;
    auto screen = bench.Open(true, false);
    screen->mMaxScroll = 1000;
    struct Step
    {
        float delta;
        bool moved;
        float at;
    } steps[] = {{-10.0f, false, -665.0f},
                 {200.0f, true, -465.0f},
                 {5000.0f, false, 1000.0f},
                 {-100.0f, true, 900.0f},
                 {-1e6f, false, -665.0f}};
    for (const Step& s : steps)
    {
        EXPECT_EQ(screen->ScrollBy(s.delta), s.moved) << s.delta;
        EXPECT_FLOAT_EQ(screen->mScroll, s.at);
    }
    // From -665, a wheel of -2 scrolls up by 200; key 40 then adds a further 200.
    screen->MouseWheel(-2);
    EXPECT_FLOAT_EQ(screen->mScroll, -465.0f);
    screen->KeyDown(40);
    EXPECT_FLOAT_EQ(screen->mScroll, -265.0f);
}

TEST(CreditsScreen, RollsByItselfUnlessATouchIsHeld)
{
    CreditsBench bench;
    auto screen = bench.Open(true, false);
    screen->mMaxScroll = 1000;
    screen->Update();
    // Each Update rolls the credits by 0.2.
    EXPECT_FLOAT_EQ(screen->mScroll, -665.0f + 0.2f);
    // A touch index of 0 marks a held touch, and the roll pauses; -1 releases it.
    screen->mScroller->mTouchIndex = 0;
    screen->Update();
    EXPECT_FLOAT_EQ(screen->mScroll, -665.0f + 0.2f);
    screen->mScroller->mTouchIndex = -1;
    screen->Update();
    EXPECT_FLOAT_EQ(screen->mScroll, -665.0f + 0.4f);
    screen->mIsActive = [] { return false; };
    screen->Update();
    EXPECT_FLOAT_EQ(screen->mScroll, -665.0f + 0.4f) << "not while the application is inactive";
}

TEST(CreditsScreen, HatToggleFlipsTheOptionAndTheText)
{
    CreditsBench bench;
    auto noPlayer = bench.Open(false, false);
    // With no profile, the hat button has nothing to change.
    noPlayer->ButtonDepress(CreditsScreen::kHatButtonId); // nothing to flip, nothing breaks
    noPlayer.reset();

    // The first host was deleted with the first screen, so a fresh one is needed.
    bench.mHost = new CreditsHost();
    auto screen = bench.Open(false, true);
    BulwarkProfile* player = bench.mHost->mProfile.Get();
    auto hat = std::find_if(screen->mEntries.begin(), screen->mEntries.end(),
                            [](const CreditsScreen::Entry& e) { return e.mPicture.mHat == 1; });
    ASSERT_NE(hat, screen->mEntries.end());
    // The description entry directly follows the hat entry.
    auto description = std::next(hat);
    EXPECT_EQ(description->mText.ToUTF8(), "Plain description");
    EXPECT_EQ(hat->mPicture.mSide, 1);
    // Each press flips the profile's spare flag, swaps the description between 1231 and 1258, and
    // switches the picture's side between 1 and 2.
    screen->ButtonDepress(CreditsScreen::kHatButtonId);
    EXPECT_TRUE(player->GetSpareFlag());
    EXPECT_EQ(description->mText.ToUTF8(), "Hat on!");
    EXPECT_EQ(hat->mPicture.mSide, 2);
    screen->ButtonDepress(CreditsScreen::kHatButtonId);
    EXPECT_FALSE(player->GetSpareFlag());
    EXPECT_EQ(description->mText.ToUTF8(), "Plain description");

    bench.mHost->mCalls.clear();
    screen->ButtonDepress(CreditsScreen::kBackButtonId);
    screen->HandleMessage(CreditsScreen::kSongEndedMessage, nullptr);
    // Back returns to the main menu, and the song-ended message restarts music track 1.
    EXPECT_EQ(bench.mHost->mCalls, (std::vector<std::string>{"menu", "music 1 restart"}));
}
