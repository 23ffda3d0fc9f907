/*
 * Tests the trophy kit's part table and how TrophyMgr composes and tints a trophy picture. The
 * fixture feeds the manager generated part images through its mPartImageSource hook. A
 * RecordingImage behind a Graphics captures each blit that ComposeTrophy makes. ExpectCalls then
 * matches those blits, by exact pointer and position, against GetPartImage for each expected part
 * and colour. Further tests check the tint pipeline and its caching, the 10 x 10 blank given for a
 * missing part, and how TrophyInfo sizes, caches, drops and rebuilds its picture.
 */
#include "progress/TrophyMgr.h"

#include "common/ResourceIds.h"
#include "graphics/Graphics.h"
#include "graphics/ImageHSL.h"
#include "graphics/ImgFilterBrightnessContrast.h"
#include "graphics/MemoryImage.h"
#include "progress/TrophyParts.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace Lark;

namespace
{

// Every whole-image blit, in order: which image at which place.
class RecordingImage : public Image
{
public:
    // One recorded blit: the exact image pointer drawn and its top-left corner.
    struct Call
    {
        Image* mSource;
        int mX, mY;
    };
    RecordingImage()
    {
        mWidth = 4000;
        mHeight = 4000;
    }
    // Only records the call and draws nothing; the source rectangle, colour and draw mode are
    // ignored, so tests check only which whole image went where.
    void Blt(Image* source, int x, int y, const Rect&, const Color&, int) override
    {
        mCalls.push_back({source, x, y});
    }
    std::vector<Call> mCalls;
};

// Part images of distinct sizes (width 20 + id % 37, height 10 + id % 23),
// one per resource id of the trophy kit, filled with an opaque gold.
class TrophyPictureFixture : public testing::Test
{
public:
    TrophyPictureFixture() : mMgr(nullptr)
    {
        // Returns null for ids marked in mMissing. Otherwise it makes one image per id on first
        // request and keeps it in mImages, so later requests for that id give the same pointer.
        // Example sizes: id 100 gives 20 + 100 % 37 = 46 wide and 10 + 100 % 23 = 18 high.
        mMgr.mPartImageSource = [this](int32_t id) -> Image* {
            if (mMissing.count(id) != 0)
                return nullptr;
            std::unique_ptr<MemoryImage>& image = mImages[id];
            if (!image)
            {
                image = std::make_unique<MemoryImage>();
                image->Create(20 + id % 37, 10 + id % 23);
                uint32_t* bits = image->GetBits();
                // The pixel count is computed in 64 bits before the loop compares against it.
                for (int64_t i = 0; i < int64_t(image->mWidth) * image->mHeight; ++i)
                    bits[i] = 0xFFD4A020;
                // Called after writing straight into GetBits.
                image->BitsChanged();
            }
            return image.get();
        };
    }

    // The untinted image straight from the hook, skipping GetPartImage; used to read part sizes
    // and raw pixels.
    Image* Raw(int part) { return mMgr.mPartImageSource(GetTrophyPartImageId(part)); }

    struct Expected
    {
        int mPart;
        int mColour; // 3: untinted
        int mX, mY;
    };

    // The ASSERT on the count returns early on a mismatch, so the indexing below stays in range.
    // The source must be the very pointer GetPartImage returns for that part and colour, which for
    // a tinted colour is the tinted copy.
    void ExpectCalls(const std::vector<RecordingImage::Call>& calls, const std::vector<Expected>& expected)
    {
        ASSERT_EQ(calls.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE("call " + std::to_string(i) + ", part " + std::to_string(expected[i].mPart));
            EXPECT_EQ(calls[i].mSource, mMgr.GetPartImage(expected[i].mPart, expected[i].mColour));
            EXPECT_EQ(calls[i].mX, expected[i].mX);
            EXPECT_EQ(calls[i].mY, expected[i].mY);
        }
    }

    // Offset of a part plus an anchor.
    static Expected At(int part, int colour, int dx = 0, int dy = 0)
    {
        // Adds the anchor to the part's table offset; a part at (12, 5) with anchor (baseX, baseY)
        // is expected at (baseX + 12, baseY + 5).
        const Point p = GetTrophyPartOffset(part);
        return {part, colour, p.mX + dx, p.mY + dy};
    }

    std::vector<RecordingImage::Call> Compose(TrophyInfo& trophy)
    {
        // A fresh recorder for each composition keeps calls from separate Compose runs apart.
        RecordingImage recorder;
        Graphics g(&recorder);
        mMgr.ComposeTrophy(&g, trophy);
        return recorder.mCalls;
    }

    TrophyMgr mMgr;
    std::map<int32_t, std::unique_ptr<MemoryImage>> mImages;
    // Ids listed here make the hook report no image.
    std::map<int32_t, bool> mMissing;
};

TEST(TrophyParts, TableAndOutsideIds)
{
    struct Case
    {
        int part;
        int32_t id;
        int x, y;
    };
    // Parts 123, -1 and 100000 all give part 0's result: the base-round id at (0, 0).
    const Case cases[] = {
        {0, IMAGE_TROPHY_BASE_ROUND_ID, 0, 0},
        {3, IMAGE_TROPHY_BASE_SQUARE2_BADGE_ID, 12, 5},
        {50, IMAGE_TROPHY_GOBLET_ID, 40, 66},
        {63, IMAGE_TROPHY_GOBLET_HANDLES_TYPE1_RIGHT_ID, 95, 69},
        {88, IMAGE_TROPHY_MEDAL_MEDAL_ID, 0, 0},
        {121, IMAGE_TROPHY_WINEGLASS_HANDLES__DRUMFLAIR_TYPE2_RIGHT_ID, 90, 18},
        {122, IMAGE_TROPHY_MEDAL_MEDAL_ID, 43, 67},
        {123, IMAGE_TROPHY_BASE_ROUND_ID, 0, 0},
        {-1, IMAGE_TROPHY_BASE_ROUND_ID, 0, 0},
        {100000, IMAGE_TROPHY_BASE_ROUND_ID, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.part);
        EXPECT_EQ(GetTrophyPartImageId(c.part), c.id);
        EXPECT_EQ(GetTrophyPartOffset(c.part), Point(c.x, c.y));
    }
    // Every part is an image of the "Trophy" group.
    for (int part = 0; part < kTrophyPartCount; ++part)
    {
        // Each part's id lies after IMAGE_TROPHY_BIGTROPHY_ID and no later than the last
        // wine-glass handle id.
        EXPECT_GE(GetTrophyPartImageId(part), IMAGE_TROPHY_BIGTROPHY_ID + 1) << part;
        EXPECT_LE(GetTrophyPartImageId(part), IMAGE_TROPHY_WINEGLASS_HANDLES__DRUMFLAIR_TYPE2_RIGHT_ID) << part;
    }
}

TEST_F(TrophyPictureFixture, SilverGobletDrawsStandLidHandlesDrumBodyInOrder)
{
    TrophyInfo t;
    t.mType = TrophyInfo::kGoblet;
    t.mColour = TrophyInfo::kSilver;
    t.mFlairBits = 0x2 | 0x40 | 0x4000 | 0x280000 | 0x400000; // Drum DrumHandle5 Lid Base2b Mid1
    Image* body = Raw(50);
    Image* mid = Raw(6);
    Image* base = Raw(2);
    // Part 6 is centred under part 50, which the table places at (40, 66), and sits right below
    // it. For a 50-wide body and a 30-wide mid, midX = (50 - 30) / 2 + 40 = 50. Part 2 is centred
    // on the body the same way and stacked below part 6.
    const int midX = (body->mWidth - mid->mWidth) / 2 + 40;
    const int midY = 66 + body->mHeight;
    const int baseX = (body->mWidth - base->mWidth) / 2 + 40;
    const int baseY = midY + mid->mHeight;
    // A silver trophy asks for colour 1 for every part except part 2, which is drawn untinted.
    // Part 3 is placed relative to part 2's corner, the four decoration parts go at their plain
    // table offsets, and the body comes last.
    ExpectCalls(Compose(t), {{6, 1, midX, midY},
                             {2, 3, baseX, baseY},
                             At(3, 1, baseX, baseY),
                             At(52, 1),
                             At(58, 1),
                             At(59, 1),
                             At(55, 1),
                             At(50, 1)});
}

TEST_F(TrophyPictureFixture, TypeDecorationTables)
{
    struct Case
    {
        const char* what;
        int type;
        uint32_t flair;
        uint32_t medal;
        // Each case's parts are in draw order.
        std::vector<int> parts; // medal parts anchored at the type's anchor are listed after -1
    };
    const Case cases[] = {
        {"medal alone", TrophyInfo::kMedal, 0, 0x1, {-1, 88}},
        {"medal without its bit draws nothing", TrophyInfo::kMedal, 0, 0, {}},
        {"Handle1 wins over Handle2", TrophyInfo::kBeerGlass, 0x100 | 0x200, 0, {18, 19, 10}},
        {"beer glass drum, lid, wheat", TrophyInfo::kBeerGlass, 0x2 | 0x4000 | 0x80 | 0x10000, 0,
         {13, 16, 17, 11, 14, 15, 10}},
        {"big tower", TrophyInfo::kBigTower, 0x20000 | 0x10000 | 0x8000 | 0x1, 0, {30, 31, 32, 33, 29, 35, 36}},
        {"small tower wheat before wheatV", TrophyInfo::kSmallTower, 0x20000 | 0x10000 | 0x1, 0,
         {92, 93, 90, 91, 89, 95}},
        {"wine glass DrumHandle2 first", TrophyInfo::kWineGlass, 0x2 | 0x8 | 0x10, 0, {120, 121, 97, 96}},
        {"bowl with medal bits in order", TrophyInfo::kBowl, 0x4000, 0x400 | 0x4 | 0x2,
         {38, 37, -1, 67, 79, 80, 81, 82, 83, 86, 87}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TrophyInfo t;
        t.mType = c.type;
        t.mColour = TrophyInfo::kBronze;
        t.mFlairBits = c.flair;
        t.mMedalBits = c.medal;
        // Medal parts are offset by part 88's position for a medal and by part 49's for a bowl.
        // Other types use part 0, whose offset is (0, 0), and their lists have no -1.
        const int anchorPart = c.type == TrophyInfo::kMedal ? 88 : c.type == TrophyInfo::kBowl ? 49 : 0;
        const Point anchor = GetTrophyPartOffset(anchorPart);
        std::vector<Expected> expected;
        bool medal = false;
        for (int part : c.parts)
        {
            if (part < 0)
                medal = true;
            else if (medal)
                expected.push_back(At(part, 2, anchor.mX, anchor.mY));
            else
                expected.push_back(At(part, 2));
        }
        ExpectCalls(Compose(t), expected);
    }
}

TEST_F(TrophyPictureFixture, TintsFollowHslThenBrightnessContrast)
{
    struct Case
    {
        int colour;
        int hue, saturation, lightness;
        float brightness, contrast;
    };
    // Colour 1 is the one a silver trophy uses and 2 the one a bronze uses; each pairs an HSL
    // shift with brightness and contrast values.
    const Case cases[] = {{1, -23, -239, -2, -0.05f, 0.52f}, {2, -19, -96, 0, -0.2f, 0.6f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.colour);
        MemoryImage* raw = static_cast<MemoryImage*>(Raw(50));
        uint32_t expected = 0;
        // The expected pixel is built by shifting one raw gold pixel in HSL and then running the
        // brightness/contrast filter over it in place. The tinted copy's first pixel must match it
        // exactly.
        ShiftPixelsHSL(&expected, raw->GetBits(), 1, c.hue, c.saturation, c.lightness);
        ImgFilterBrightnessContrast filter;
        filter.mBrightness = c.brightness;
        filter.mContrast = c.contrast;
        filter.FilterPixels(&expected, &expected, 1);
        auto* tinted = dynamic_cast<MemoryImage*>(mMgr.GetPartImage(50, c.colour));
        ASSERT_NE(tinted, nullptr);
        // A tint must give a separate image, never the raw one.
        EXPECT_NE(static_cast<Image*>(tinted), static_cast<Image*>(raw));
        EXPECT_EQ(tinted->GetBits()[0], expected);
        EXPECT_NE(expected, 0xFFD4A020u); // the tint changed the gold
        // Made once per image and colour; gold and "as it is" are the image.
        EXPECT_EQ(mMgr.GetPartImage(50, c.colour), tinted);
        EXPECT_EQ(mMgr.GetPartImage(50, 0), raw);
        EXPECT_EQ(mMgr.GetPartImage(50, 3), raw);
    }
    // Parts sharing one image share its tinted copy.
    EXPECT_EQ(mMgr.GetPartImage(28, 1), mMgr.GetPartImage(88, 1));
}

TEST_F(TrophyPictureFixture, MissingPartIsBlankTenByTen)
{
    // Only the goblet's resource id is marked missing; other parts still load.
    mMissing[IMAGE_TROPHY_GOBLET_ID] = true;
    Image* blank = mMgr.GetPartImage(50, 1);
    // A missing source still yields a non-null 10 x 10 image rather than null.
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->mWidth, 10);
    EXPECT_EQ(blank->mHeight, 10);
}

TEST_F(TrophyPictureFixture, PictureIsTheMeasuredAreaAndRebuiltAfterPurge)
{
    TrophyInfo t;
    t.mType = TrophyInfo::kMedal;
    t.mMedalBits = 0x1 | 0x2;
    Image* medal = Raw(88);
    Image* star = Raw(67);
    // The picture spans from the origin to the farthest edge. The medal (part 88 at (0, 0)) and
    // part 67 at (9, 7) count here. With a 50-wide medal and a 30-wide part 67, right = max(50, 9
    // + 30) = 50.
    const int right = std::max(medal->mWidth, 9 + star->mWidth);
    const int bottom = std::max(medal->mHeight, 7 + star->mHeight);
    MemoryImage* picture = t.GetImage(mMgr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->mWidth, right);
    EXPECT_EQ(picture->mHeight, bottom);
    // TrophyInfo records the built height.
    EXPECT_EQ(t.mPictureHeight, bottom);
    // The built picture is marked purgeable.
    EXPECT_TRUE(picture->GetPurgeBits());
    EXPECT_EQ(picture->GetBits()[0] >> 24, 0xFFu); // the medal's opaque corner
    EXPECT_EQ(t.GetImage(mMgr), picture); // cached

    // Purged to its drawable form it is kept (still has pixel data); after
    // a drop it is made again.
    picture->PurgeBits();
    EXPECT_TRUE(picture->HasPixelData());
    EXPECT_EQ(t.GetImage(mMgr), picture);
    // After a drop the next GetImage builds a new picture of the same size.
    t.DropImage();
    EXPECT_FALSE(t.HasImage());
    MemoryImage* rebuilt = t.GetImage(mMgr);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->mWidth, right);

    // Nothing drawn at all still gives a 1 x 1 picture.
    TrophyInfo empty;
    empty.mType = TrophyInfo::kMedal;
    // BuildImage hands back a new image that the caller owns, so the unique_ptr frees it.
    std::unique_ptr<MemoryImage> none(empty.BuildImage(mMgr));
    EXPECT_EQ(none->mWidth, 1);
    EXPECT_EQ(none->mHeight, 1);
}

}
