/*
 * Tests the trophy dialog that TrophyMgr's list of new trophies feeds. It checks size and page
 * layout for one, two and five trophies, arrow stepping, picture baselines, fading in the
 * carousel, the height of an empty closing line, reload after a properties reload, and the empty
 * list. The fixture loads the data set's strings, initialises the manager and makes part images on
 * demand. Each test therefore fills mNewTrophies before it constructs a dialog. Two Image
 * subclasses take the screen's place and record every Blt call instead of drawing, so tests can
 * inspect positions, source widths and alpha.
 */
#include "dialogs/TrophyDialog.h"

#include "common/LocStrings.h"
#include "common/ToolTipHelper.h"
#include "dialogs/IconButton.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "parse/Localizer.h"
#include "progress/TrophyInfo.h"
#include "progress/TrophyMgr.h"
#include "widgets/TouchScrollHelper.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>

using namespace Lark;

namespace
{

// Blits of whole images with their places.
class BlitRecorder : public Image
{
public:
    // The 2000 x 2000 size is far larger than the 720-wide dialog the tests build.
    BlitRecorder()
    {
        mWidth = 2000;
        mHeight = 2000;
    }
    // Records only the source image and destination corner; the source rectangle, colour and last
    // argument are dropped.
    void Blt(Image* source, int x, int y, const Rect&, const Color&, int) override
    {
        mBlits.push_back({source, x, y});
    }
    struct Blit
    {
        Image* mSource;
        int mX, mY;
    };
    // Kept in call order, so mBlits[0] is the first blit a page makes.
    std::vector<Blit> mBlits;
};

class TrophyDialogFixture : public testing::Test
{
public:
    // LoadTable must run first, because it both loads the strings and asserts that Init succeeds.
    // The skin installed here is global, so TearDown clears it.
    void SetUp() override
    {
        LoadTable(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/strings.xml");
        SimpleDialog::InstallDefaultSkin();
        // Every part a 30 x (10 + id % 50) image: medals and cups differ in height.
        mManager.mPartImageSource = [this](int32_t id) -> Image* {
            // Images are cached per id, so repeated lookups of a part return the same pointer. Id
            // 7 gives a 30 x 17 image, and so does id 57.
            std::unique_ptr<MemoryImage>& image = mParts[id];
            if (!image)
            {
                image = std::make_unique<MemoryImage>();
                image->Create(30, 10 + id % 50);
            }
            return image.get();
        };
    }
    // Undoes every global that SetUp or the reload test changes, so no skin, strings or raised
    // reload flag leaks into the next test.
    void TearDown() override
    {
        SimpleDialog::ClearGlobalSkin();
        GetStringTable().Clear();
        gPropertiesReloaded = false;
    }
    // ASSERT_TRUE inside a helper returns only from the helper, so a caller keeps running after a
    // failed Init.
    void LoadTable(const std::string& path)
    {
        LoadStringTable(path);
        ASSERT_TRUE(mManager.Init()) << mManager.mErrorText;
    }
    // Looks trophies up by index in the given order; any dialog must be built after this call,
    // since the dialog reads the list when constructed.
    void NewTrophies(std::initializer_list<int> indices)
    {
        mManager.mNewTrophies.clear();
        for (int i : indices)
            mManager.mNewTrophies.push_back(mManager.GetTrophy(i));
    }

    TrophyMgr mManager{nullptr};
    // Owns every image the part lambda returns; the manager is only given raw pointers.
    std::map<int32_t, std::unique_ptr<MemoryImage>> mParts;
};

// One trophy gets a 300-wide area at x 210, centred in 720 because (720 - 300) / 2 = 210. Two or
// more share a 500-wide area at x 110. Only the five-trophy carousel shows arrows and the pager,
// with 260-wide pages and a lead offset of 120.
TEST_F(TrophyDialogFixture, LayoutByNumberOfTrophies)
{
    struct Case
    {
        std::vector<int> trophies;
        int areaX, areaWidth, pageWidth, lead;
        bool arrows;
    };
    const Case cases[] = {
        {{0}, 210, 300, 300, 0, false},
        {{0, 8}, 110, 500, 250, 0, false},
        {{0, 8, 16, 24, 32}, 110, 500, 260, 120, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trophies.size());
        mManager.mNewTrophies.clear();
        for (int i : c.trophies)
            mManager.mNewTrophies.push_back(mManager.GetTrophy(i));
        TrophyDialog dialog(&mManager);
        int tallest = 0;
        for (int i : c.trophies)
            tallest = std::max(tallest, mManager.GetTrophy(i)->mPictureHeight);
        // Without fonts a page's text block is its 10 pixels of gap.
        const int total = std::max(200, tallest + 10);
        EXPECT_EQ(dialog.mWidth, 720);
        // The area starts at y 110 and is the page height plus 30. For example, a tallest picture
        // of 50 gives max(200, 60) = 200, so the area is 230 high and the dialog 480.
        EXPECT_EQ(dialog.mPageArea, Rect(c.areaX, 110, c.areaWidth, total + 30));
        EXPECT_EQ(dialog.mHeight, total + 280);
        EXPECT_EQ(dialog.mPageCount, static_cast<int>(c.trophies.size()));
        EXPECT_EQ(dialog.mPager->GetPageWidth(), c.pageWidth);
        EXPECT_EQ(dialog.mPager->mLeadOffset, c.lead);
        EXPECT_EQ(dialog.mRightArrow->mVisible, c.arrows);
        EXPECT_EQ(dialog.mLeftArrow->mVisible, c.arrows);
        EXPECT_EQ(dialog.mPager->mVisible, c.arrows);
        EXPECT_FALSE(dialog.mPager->mWrap);
        // The pager window is 10 narrower than the area: 290 for one trophy, 490 for more.
        EXPECT_EQ(dialog.mPager->mWindowWidth, c.areaWidth - 10);
    }
}

// Six right presses against five pages leave the pager on page 4 instead of wrapping. FinishScroll
// settles each animated scroll, so the next press starts from a finished page.
TEST_F(TrophyDialogFixture, ArrowsStopAtTheEnds)
{
    NewTrophies({0, 8, 16, 24, 32});
    TrophyDialog dialog(&mManager);
    for (int i = 0; i < 6; ++i)
    {
        dialog.ButtonDepress(TrophyDialog::kRightArrowId);
        dialog.mPager->FinishScroll();
    }
    EXPECT_EQ(dialog.mPager->mCurrentPage, 4);
    dialog.ButtonDepress(TrophyDialog::kLeftArrowId);
    dialog.mPager->FinishScroll();
    EXPECT_EQ(dialog.mPager->mCurrentPage, 3);
}

// Pictures of different heights are bottom-aligned. The first blit of each page has its top at the
// baseline minus its own height, so with a baseline of 75 a 40-high picture starts at y 35.
TEST_F(TrophyDialogFixture, PicturesStandOnOneBaseline)
{
    NewTrophies({0, 32}); // a beer glass and a medal: different heights
    TrophyDialog dialog(&mManager);
    TrophyInfo* a = mManager.mNewTrophies[0].Get();
    TrophyInfo* b = mManager.mNewTrophies[1].Get();
    ASSERT_NE(a->mPictureHeight, b->mPictureHeight);
    const int baseline = dialog.mPictureHeight + 15;
    for (int page = 0; page < 2; ++page)
    {
        BlitRecorder recorder;
        Graphics g(&recorder);
        // Draws the given page at x 0; the first recorded blit is taken as the trophy picture.
        dialog.DrawTouchScrollPage(&g, 0, page);
        ASSERT_FALSE(recorder.mBlits.empty());
        const TrophyInfo& t = *mManager.mNewTrophies[static_cast<size_t>(page)];
        EXPECT_EQ(recorder.mBlits[0].mY + t.mPictureHeight, baseline) << page;
    }
}

// Blits with their source columns and opacity.
class StripRecorder : public Image
{
public:
    StripRecorder()
    {
        mWidth = 2000;
        mHeight = 2000;
    }
    // Keeps the destination x, the source rectangle's width and the colour's alpha, so a strip cut
    // from a narrower source column shows as a smaller mWidth.
    void Blt(Image* source, int x, int, const Rect& src, const Color& color, int) override
    {
        mBlits.push_back({source, x, src.mWidth, color.mAlpha});
    }
    struct Blit
    {
        Image* mSource;
        int mX, mWidth, mAlpha;
    };
    std::vector<Blit> mBlits;
};

// In the carousel of three or more, the neighbours peeking in fade out
// towards the window's edges instead of being cut off there; the trophy in
// the middle, and one or two trophies side by side, stand whole.
TEST_F(TrophyDialogFixture, NeighboursFadeOutAtTheWindowsEdges)
{
    // Parts as wide as a real cup, so that a neighbour reaches into the
    // window.
    mManager.mPartImageSource = [this](int32_t id) -> Image* {
        // Every part is 120 x 40 and cached as in the fixture, so GetImage returns the pointer the
        // blits carry.
        std::unique_ptr<MemoryImage>& image = mParts[id];
        if (!image)
        {
            image = std::make_unique<MemoryImage>();
            image->Create(120, 40);
        }
        return image.get();
    };
    NewTrophies({0, 8, 16});
    TrophyDialog carousel(&mManager);
    // EdgeAlpha is 0 at the window's left edge, 127 halfway into kEdgeFade (255 / 2 truncated),
    // 255 at kEdgeFade, and 0 again at the right edge.
    const int left = carousel.mPager->mWindowX;
    const int right = left + carousel.mPager->mWindowWidth;
    EXPECT_EQ(carousel.EdgeAlpha(left), 0);
    EXPECT_EQ(carousel.EdgeAlpha(left + TrophyDialog::kEdgeFade / 2), 127);
    EXPECT_EQ(carousel.EdgeAlpha(left + TrophyDialog::kEdgeFade), 255);
    EXPECT_EQ(carousel.EdgeAlpha(right), 0);

    StripRecorder screen;
    Graphics g(&screen);
    carousel.Draw(&g);
    Image* current = mManager.mNewTrophies[0]->GetImage(mManager);
    Image* next = mManager.mNewTrophies[1]->GetImage(mManager);
    int currentBlits = 0, nextBlits = 0;
    const int pagerX = carousel.mPager->mX;
    // The middle trophy must come in exactly one full-width, opaque blit. The neighbour comes in
    // strips, each with the alpha EdgeAlpha gives at its centre; subtracting the pager's x
    // converts that centre to window coordinates.
    for (const StripRecorder::Blit& b : screen.mBlits)
    {
        if (b.mSource == current)
        {
            ++currentBlits;
            EXPECT_EQ(b.mWidth, current->mWidth) << "the middle trophy is drawn whole";
            EXPECT_EQ(b.mAlpha, 255);
        }
        if (b.mSource == next)
        {
            ++nextBlits;
            const int middle = b.mX - pagerX + b.mWidth / 2;
            EXPECT_LT(b.mAlpha, 255) << "at " << middle;
            EXPECT_EQ(b.mAlpha, carousel.EdgeAlpha(middle)) << "at " << middle;
            EXPECT_LT(middle, right);
        }
    }
    EXPECT_EQ(currentBlits, 1);
    EXPECT_GT(nextBlits, 1) << "the neighbour is drawn in strips";

    // With two trophies, EdgeAlpha is 255 even on the window's edges, so nothing fades.
    NewTrophies({0, 8});
    TrophyDialog pair(&mManager);
    for (int x : {pair.mPager->mWindowX, pair.mPager->mWindowX + pair.mPager->mWindowWidth})
        EXPECT_EQ(pair.EdgeAlpha(x), 255) << "two trophies stand side by side, whole";
}

// Blanks string 419 by rewriting a copy of the strings file with a regex and loading it. ASSERT_NE
// proves the regex matched before the 40-pixel difference is measured.
TEST_F(TrophyDialogFixture, EmptyClosingLineMakesItFortyShorter)
{
    NewTrophies({0});
    const int normal = TrophyDialog(&mManager).mHeight;
    const std::string source = FileTestFolder::ReadFile(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/strings.xml");
    const std::string emptied =
        std::regex_replace(source, std::regex("<String id=\"419\">[^<]*</String>"), "<String id=\"419\"></String>");
    ASSERT_NE(emptied, source);
    FileTestFolder dir;
    // LoadTable runs Init again, so the new list has to be set once more afterwards.
    LoadTable(dir.Write("strings.xml", emptied));
    ASSERT_TRUE(GetLocString(419).IsEmpty());
    NewTrophies({0});
    EXPECT_EQ(TrophyDialog(&mManager).mHeight, normal - 40);
}

// After Init rebuilds the trophies and gPropertiesReloaded is raised, Update replaces each entry
// of mNewTrophies with the trophy now at the same index. The pointers change, but indices 5 and 9
// keep their places.
TEST_F(TrophyDialogFixture, ReloadLooksTheTrophiesUpAgainByIndex)
{
    NewTrophies({5, 9});
    TrophyDialog dialog(&mManager);
    const TrophyInfo* old = mManager.mNewTrophies[0].Get();
    ASSERT_TRUE(mManager.Init());
    gPropertiesReloaded = true;
    dialog.Update();
    EXPECT_NE(mManager.mNewTrophies[0].Get(), old);
    EXPECT_EQ(mManager.mNewTrophies[0].Get(), mManager.GetTrophy(5));
    EXPECT_EQ(mManager.mNewTrophies[1].Get(), mManager.GetTrophy(9));
}

// An empty list still gives one page of the minimum 200 height, 480 in all, and drawing that page
// blits nothing.
TEST_F(TrophyDialogFixture, EmptyListStillMakesOnePage)
{
    mManager.mNewTrophies.clear();
    TrophyDialog dialog(&mManager);
    EXPECT_EQ(dialog.mPageCount, 1);
    EXPECT_EQ(dialog.mHeight, 200 + 280);
    BlitRecorder recorder;
    Graphics g(&recorder);
    dialog.DrawTouchScrollPage(&g, 0, 0);
    EXPECT_TRUE(recorder.mBlits.empty());
}

}
