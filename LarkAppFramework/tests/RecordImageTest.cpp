/*
 * Checks that a RecordImage attached to a Graphics lets drawing reach the real target while
 * keeping a list of actions, and that replaying that list through another Graphics gives the same
 * result. The first test compares whole pixel buffers after a mixed scene of fills, lines, blits
 * and text. The other two use LoggingImage, which only notes the fills, clears and blits it
 * receives, so the tests can see which actions were kept. Each image's mRecordMode and any
 * substitute set on the recording decide which blits are kept. The fixture turns
 * gImageFontPreScaledImages off for each test and sets it back to true afterwards.
 */
#include "graphics/RecordImage.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/ImageFont.h"
#include "support/FontTestSupport.h"

#include "math/Matrix3.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
// Builds a width by height image in which every pixel is the given ARGB value.
std::unique_ptr<MemoryImage> FilledImage(int width, int height, uint32_t argb)
{
    auto image = std::make_unique<MemoryImage>();
    // The pixel count is multiplied as size_t, so a large width times height is not computed in
    // int.
    std::vector<uint32_t> pixels(size_t(width) * height, argb);
    image->CopyBits(pixels.data(), width, height, true);
    return image;
}

// A small picture with a different colour in every pixel and some
// translucency, so that a blit that lands elsewhere shows.
std::unique_ptr<MemoryImage> PatternImage(int width, int height)
{
    std::vector<uint32_t> pixels;
    // For example, pixel x=1, y=2 has x+y=3, which divides by 3, so its alpha is 0x80, red is 20
    // (0x14), green is 40 (0x28) and blue is 0x40, giving 0x80142840.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(uint32_t(((x + y) % 3 == 0 ? 0x80 : 0xFF) << 24) | uint32_t(x * 20) << 16 |
                             uint32_t(y * 20) << 8 | 0x40u);
    auto image = std::make_unique<MemoryImage>();
    image->CopyBits(pixels.data(), width, height, true);
    return image;
}

// Copies width times height words starting at GetBits into a vector, so two images can be compared
// with a single ==.
std::vector<uint32_t> Pixels(MemoryImage& image)
{
    const uint32_t* bits = image.GetBits();
    return std::vector<uint32_t>(bits, bits + size_t(image.GetWidth()) * image.GetHeight());
}

// Logs what reaches it; draws nothing.
class LoggingImage : public Image
{
public:
    // A 100 by 100 size holds every rectangle the tests send, including the 20 by 20 clear.
    LoggingImage()
    {
        mWidth = 100;
        mHeight = 100;
    }
    // Notes only the rectangle as "fill x,y wxh", ignoring colour and draw mode, so the log
    // compares geometry alone.
    void FillRect(const Rect& r, const Color&, int) override
    {
        mLog.push_back("fill " + std::to_string(r.mX) + "," + std::to_string(r.mY) + " " +
                       std::to_string(r.mWidth) + "x" + std::to_string(r.mHeight));
    }
    void ClearRect(const Rect&) override { mLog.push_back("clear"); }
    // Notes the source's mFileName, so the order of names in the log shows which blits arrived.
    void Blt(Image* source, int, int, const Rect&, const Color&, int) override
    {
        mLog.push_back("blt " + source->mFileName);
    }
    std::vector<std::string> mLog;
};

class RecordImageTest : public testing::Test
{
protected:
    void SetUp() override { gImageFontPreScaledImages = false; }
    void TearDown() override { gImageFontPreScaledImages = true; }
    // Collects font loading errors, which the first test prints through AllErrors when the font
    // does not load.
    FontTest::RecordingFontHost mFontHost;
};
}

TEST_F(RecordImageTest, ReplayRepeatsASceneWithTheSamePixels)
{
    ImageFont font(&mFontHost, FontTest::FixturePath("blocks.txt"), false);
    ASSERT_TRUE(font.IsLoaded()) << mFontHost.AllErrors();
    std::vector<MemoryImage*> glyphs;
    font.CollectLayerImages(glyphs);
    ASSERT_FALSE(glyphs.empty());
    // Glyphs and the sprite get record mode 1 so their blits are kept. The second test shows that
    // a plain image's blits are not replayed.
    for (MemoryImage* glyph : glyphs)
        glyph->mRecordMode = 1;
    auto sprite = PatternImage(6, 5);
    sprite->mRecordMode = 1;

    auto drawn = FilledImage(64, 48, 0xFF102030);
    Graphics g(drawn.get());
    RecordImage recording(&g);
    EXPECT_EQ(recording.GetTarget(), drawn.get());
    g.SetColor(Color(200, 40, 40));
    g.FillRect(2, 3, 20, 10);
    g.SetColor(Color(40, 200, 40, 128));
    g.FillRect(10, 8, 30, 12);
    g.SetColor(Color(255, 255, 0));
    g.DrawLine(0, 47, 63, 0);
    g.DrawLine(5, 40, 50, 40);
    g.DrawRect(30, 25, 12, 9);
    // A single source rectangle covers the whole 6 by 5 sprite and is reused by every image draw
    // below.
    const Rect whole(0, 0, 6, 5);
    g.DrawImageSrc(sprite.get(), 40, 4, whole);
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.DrawImageFSrc(sprite.get(), 45.5f, 30.25f, whole);
    g.SetDrawMode(DRAWMODE_NORMAL);
    g.DrawImageStretch(sprite.get(), Rect(2, 30, 12, 10), whole);
    // 0.8 and 0.6 give 0.64 + 0.36 = 1, so the upper 2 by 2 block is a pure rotation with no
    // scaling.
    Matrix3 turn;
    turn.LoadIdentity();
    turn.m00 = 0.8f;
    turn.m01 = -0.6f;
    turn.m10 = 0.6f;
    turn.m11 = 0.8f;
    g.DrawImageMatrixSrc(sprite.get(), turn, whole, 20.0f, 30.0f);
    g.SetFont(&font);
    g.SetColor(Color::White);
    g.DrawString("ABC", 4, 24);
    // Detach hands g back to drawing straight onto the original image, as the next check confirms.
    recording.Detach(&g);
    EXPECT_EQ(g.mDestImage, drawn.get());

    auto replayed = FilledImage(64, 48, 0xFF102030);
    Graphics other(replayed.get());
    recording.Replay(&other);
    EXPECT_EQ(Pixels(*replayed), Pixels(*drawn));
    // Shows that the scene changed pixels, so the equality check above is not met just by two
    // untouched backgrounds.
    EXPECT_NE(Pixels(*replayed), Pixels(*FilledImage(64, 48, 0xFF102030)));
}

TEST_F(RecordImageTest, RecordModeAndSubstitutesDecideWhatBlitsAreKept)
{
    LoggingImage target;
    Image plain;
    plain.mFileName = "plain";
    plain.mWidth = plain.mHeight = 4;
    // Each copy shares plain's 4 by 4 size and differs only in name and record mode.
    Image itself = plain;
    itself.mFileName = "itself";
    itself.mRecordMode = 1;
    Image lonely = plain;
    lonely.mFileName = "lonely";
    lonely.mRecordMode = 2;
    Image replaced = plain;
    replaced.mFileName = "replaced";
    replaced.mRecordMode = 2;
    Image stand = plain;
    stand.mFileName = "stand-in";

    Graphics g(&target);
    RecordImage recording(&g);
    // On replay, blits of replaced are to be sent with stand as the source instead.
    recording.SetSubstitute(&replaced, &stand);
    for (Image* source : {&plain, &itself, &lonely, &replaced})
        g.DrawImageSrc(source, 1, 1, Rect(0, 0, 4, 4));
    // While recording, every blit still reaches the target, whatever its record mode.
    EXPECT_EQ(target.mLog,
              (std::vector<std::string>{"blt plain", "blt itself", "blt lonely", "blt replaced"}));

    LoggingImage again;
    Graphics replay(&again);
    recording.Replay(&replay);
    EXPECT_EQ(again.mLog, (std::vector<std::string>{"blt itself", "blt stand-in"}));
}

TEST_F(RecordImageTest, OutlinesAreFourFillsAndClearingReachesNothing)
{
    LoggingImage target;
    Graphics g(&target);
    RecordImage recording(&g);
    g.DrawRect(10, 10, 5, 3);
    g.ClearRect(0, 0, 20, 20);
    // The outline became four recorded fills, and the clear added no action.
    EXPECT_EQ(recording.GetActionCount(), 4u);
    EXPECT_EQ(target.mLog.size(), 4u);
    for (const std::string& entry : target.mLog)
        EXPECT_EQ(entry.rfind("fill ", 0), 0u) << entry;

    LoggingImage again;
    Graphics replay(&again);
    recording.Replay(&replay);
    EXPECT_EQ(again.mLog, target.mLog);
}
