/*
 * Table-driven checks of Color construction, packing, component access, DataSync round trips and
 * LerpColor, plus Rect::Intersection. Each colour case is compared channel by channel through
 * ExpectColor, so a failure names the channel that differs. The sync test writes two colours into
 * a DataSync memory writer and reads them back through a reader built from that writer.
 */
#include "graphics/Color.h"
#include "graphics/Rect.h"

#include "streams/DataSync.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Lark;

namespace
{

void ExpectColor(const Color& c, int r, int g, int b, int a)
{
    EXPECT_EQ(c.mRed, r);
    EXPECT_EQ(c.mGreen, g);
    EXPECT_EQ(c.mBlue, b);
    EXPECT_EQ(c.mAlpha, a);
}

}

TEST(Color, FactoriesFromWords)
{
    struct Case
    {
        Color color;
        int r, g, b, a;
    };
    // These bytes are read as blue, green, red, alpha, so {0x30, 0x20, 0x10, 0x40} gives red 0x10,
    // green 0x20, blue 0x30 and alpha 0x40.
    const uint8_t pixelBytes[4] = {0x30, 0x20, 0x10, 0x40};
    const uint8_t rgbBytes[3] = {0x10, 0x20, 0x30};
    // ColorFromInt treats a zero alpha byte as opaque, yet keeps 0x01 as alpha 1, whereas
    // ColorFromIntRaw keeps a zero alpha. ColorFromIntKeyed gives all zeros when the value equals
    // the key.
    const Case cases[] = {
        {Color(), 0, 0, 0, 255},
        {Color::ColorRGB(1, 2, 3), 1, 2, 3, 255},
        {Color::ColorRGBA(1, 2, 3, 4), 1, 2, 3, 4},
        {Color::ColorFromInt(0xFF0000), 255, 0, 0, 255},
        {Color::ColorFromInt(0x80FF0000), 255, 0, 0, 128},
        {Color::ColorFromInt(0x00000000), 0, 0, 0, 255},
        {Color::ColorFromInt(0x01000000), 0, 0, 0, 1},
        {Color::ColorFromIntAlpha(0xFF112233, 7), 0x11, 0x22, 0x33, 7},
        {Color::ColorFromIntRaw(0), 0, 0, 0, 0},
        {Color::ColorFromIntRaw(0x7F010203), 1, 2, 3, 0x7F},
        {Color::ColorFromIntKeyed(0x123456, 0x123456), 0, 0, 0, 0},
        {Color::ColorFromIntKeyed(0xFFFFFFFF, 0xFFFFFFFF), 0, 0, 0, 0},
        {Color::ColorFromIntKeyed(0x123456, 0xFFFFFF), 0x12, 0x34, 0x56, 255},
        {Color::ColorFromPixelBytes(pixelBytes), 0x10, 0x20, 0x30, 0x40},
        {Color::ColorFromRGBBytes(rgbBytes), 0x10, 0x20, 0x30, 255},
        {ColorOpaqueCopy(Color(9, 8, 7, 6)), 9, 8, 7, 255},
    };
    for (const Case& c : cases)
        ExpectColor(c.color, c.r, c.g, c.b, c.a);
}

TEST(Color, PackingAndComponents)
{
    EXPECT_EQ(Color::White.ToInt(), 0xFFFFFFFFu);
    EXPECT_EQ(Color::Black.ToInt(), 0xFF000000u);
    EXPECT_EQ(Color(256, 0, 0, 0).ToInt(), 0x01000000u); // spills into alpha
    // The masked form keeps only each channel's low byte, so 256 becomes 0 instead of spilling
    // into alpha.
    EXPECT_EQ(Color(256, 0, 0, 0).ToIntMasked(), 0u);

    Color c(1, 2, 3, 4);
    EXPECT_EQ(c.Component(0), 1);
    EXPECT_EQ(c.Component(3), 4);
    // An index outside 0 to 3 reads 0, and writing through ComponentRef(-1) leaves every channel
    // unchanged.
    EXPECT_EQ(c.Component(4), 0);
    c.ComponentRef(-1) = 99;
    ExpectColor(c, 1, 2, 3, 4);
    c.ComponentRef(2) = 50;
    EXPECT_EQ(c.mBlue, 50);
    EXPECT_TRUE(c.Equals(Color(1, 2, 50, 4)));
    EXPECT_TRUE(c.NotEquals(Color(1, 2, 50, 5)));
}

TEST(Color, SyncWritesFourBytesAndReadsThemBack)
{
    DataSync writer;
    // Room for two colours of four bytes each.
    writer.SetWriterMemory(16);
    Color a(10, 20, 30, 40);
    Color big(300, 0, 255, 256);
    a.Sync(writer);
    big.Sync(writer);

    DataSync reader;
    reader.SetReaderFromSync(writer);
    Color back1(0, 0, 0, 0), back2(0, 0, 0, 0);
    back1.Sync(reader);
    back2.Sync(reader);
    ExpectColor(back1, 10, 20, 30, 40);
    ExpectColor(back2, 300 & 0xFF, 0, 255, 0); // low bytes only
}

TEST(Color, LerpColor)
{
    struct Case
    {
        Color a, b;
        float t;
        Color expected;
    };
    // t is clamped to the range 0 to 1, and a NaN t gives a. Channels move by (b - a) * t and are
    // truncated: 255 * 0.5 = 127.5 gives 127, and 200 + (0 - 200) * 0.25 gives 150.
    const Case cases[] = {
        {Color(255, 0, 0, 255), Color(0, 0, 255, 255), 0.5f, Color(127, 0, 127, 255)}, // truncated
        {Color(255, 0, 0, 255), Color(0, 0, 255, 255), -1.0f, Color(255, 0, 0, 255)}, // before: a
        {Color(255, 0, 0, 255), Color(0, 0, 255, 255), 2.0f, Color(0, 0, 255, 255)},  // after: b
        {Color(10, 20, 30, 0), Color(10, 20, 30, 255), 0.5f, Color(10, 20, 30, 127)},  // alpha too
        {Color(0, 100, 200, 255), Color(100, 0, 0, 255), 0.25f, Color(25, 75, 150, 255)},
        {Color(1, 2, 3, 4), Color(5, 6, 7, 8), std::nanf(""), Color(1, 2, 3, 4)}, // no number: a
    };
    for (const Case& c : cases)
    {
        Color got = LerpColor(c.a, c.b, c.t);
        ExpectColor(got, c.expected.mRed, c.expected.mGreen, c.expected.mBlue, c.expected.mAlpha);
    }
}

TEST(Rect, Intersection)
{
    struct Case
    {
        Rect a, b, expected;
    };
    // Rectangles that do not overlap give an all-zero Rect, not just a zero size. In the last case
    // the overlap ends at a's right edge 0x7FFFFFFF, which gives a width of 0x7FFFFFFF - 100.
    const Case cases[] = {
        {Rect(0, 0, 10, 10), Rect(10, 0, 5, 5), Rect(10, 0, 0, 5)}, // touching: zero width at the edge
        {Rect(0, 0, 10, 10), Rect(11, 0, 5, 5), Rect(0, 0, 0, 0)},  // apart
        {Rect(0, 0, 10, 10), Rect(2, 3, 4, 5), Rect(2, 3, 4, 5)},   // inside
        {Rect(0, 0, 10, 10), Rect(5, -5, 10, 10), Rect(5, 0, 5, 5)},
        {Rect(0, 0, 10, 10), Rect(0, 12, 10, 5), Rect(0, 0, 0, 0)},
        {Rect(-100000, -100000, 200000, 200000), Rect(3, 4, 5, 6), Rect(3, 4, 5, 6)},
        {Rect(0, 0, 0x7FFFFFFF, 10), Rect(100, 0, 0x7FFFFFFF, 10), Rect(100, 0, 0x7FFFFFFF - 100, 10)},
    };
    for (const Case& c : cases)
    {
        Rect r = Rect::Intersection(c.a, c.b);
        EXPECT_EQ(r, c.expected) << r.mX << "," << r.mY << "," << r.mWidth << "," << r.mHeight;
    }
}
