// The vertices each drawing operation of the accelerated layer hands to the
// device, recorded without a window.
#include "X3DTestDevice.h"

#include "math/TransformMatrix.h"
#include "graphics/Color.h"
#include "graphics/FRect.h"
#include "graphics/MemoryImage.h"
#include "graphics/Point.h"
#include "graphics/x3d/X3DGraphicsHost.h"
#include "graphics/x3d/X3DSettings.h"
#include "graphics/x3d/X3DTextureData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// Absolute tolerance for vertex positions and texture coordinates compared as floats.
constexpr float kTolerance = 1e-4f;

class X3DInterfaceImplDrawTest : public testing::Test
{
protected:
    // Reset comes first, so settings left by an earlier test cannot leak in; the image host gets
    // the recording device before any image is made through it.
    void SetUp() override
    {
        Reset();
        mImages.SetInterface(&mDevice);
        ASSERT_TRUE(mDevice.Init()); // reads the real size 640 x 480
        // Pieces of at most 64 x 64, 32-bit textures.
        gTextureMinWidth = gTextureMinHeight = 1;
        gTextureSupportedFormats = X3DFORMAT_ARGB8888;
        // With no pixel offset the recorded vertices equal the requested coordinates; tests that
        // need the offset set it themselves.
        gX3DPixelOffset = 0.0f;
    }
    // Cleanup before Reset, with the same defaults as in SetUp, so the next test starts from the
    // same globals.
    void TearDown() override
    {
        mDevice.Cleanup();
        Reset();
    }
    static void Reset()
    {
        ResetX3DTextureSettings();
        gX3DScreenTransform = false;
        gX3DForceLinearFilter = false;
        gX3DPixelOffset = 0.5f;
        gX3DScreenScaleX = gX3DScreenScaleY = gX3DScreenInvScaleX = gX3DScreenInvScaleY = 1.0f;
    }

    // Every pixel is the same opaque colour, so only positions and texture coordinates matter in
    // the checks.
    std::unique_ptr<MemoryImage> Image(int width, int height)
    {
        std::unique_ptr<MemoryImage> image(new MemoryImage(&mImages));
        std::vector<uint32_t> pixels(size_t(width) * height, 0xFF336699);
        image->CopyBits(pixels.data(), width, height, true);
        return image;
    }

    // The draws of everything done so far, the scene ended.
    std::vector<const X3DDeviceCall*> Draws()
    {
        // Ends the scene first, so draws still held in a batch are recorded before they are read.
        mDevice.EndScene();
        return mDevice.Draws();
    }

    TestX3DHost mHost;
    // mHost is declared first, so it is built before the device that takes its address.
    X3DRecordingDevice mDevice{&mHost};
    X3DGraphicsHost mImages{nullptr};
};

void ExpectAt(const X3DVertex& v, float x, float y)
{
    EXPECT_NEAR(v.x, x, kTolerance);
    EXPECT_NEAR(v.y, y, kTolerance);
}

// The 100 columns split into a piece of 64 and one of 36. With no pixel offset the first quad runs
// from x 10.5 to 10.5 + 64 = 74.5, and the second on to 10.5 + 100 = 110.5, 10 pixels tall. The
// first ends at u 1 and the second starts at u 0.
TEST_F(X3DInterfaceImplDrawTest, BlitOverTwoPiecesGivesTwoQuadsSharingAnEdge)
{
    std::unique_ptr<MemoryImage> image = Image(100, 10); // pieces 64 and 36 wide
    mDevice.Blt(image.get(), 10.5f, 20, Rect(0, 0, 100, 10), Color::White, 0, false);
    std::vector<const X3DDeviceCall*> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    for (const X3DDeviceCall* draw : draws)
    {
        EXPECT_EQ(draw->mType, X3DPRIM_TRIANGLESTRIP);
        ASSERT_EQ(draw->mVertices.size(), 4u);
        EXPECT_EQ(draw->mVertices[0].mColor, 0xFFFFFFFFu);
    }
    const std::vector<X3DVertex>& a = draws[0]->mVertices;
    const std::vector<X3DVertex>& b = draws[1]->mVertices;
    EXPECT_NE(draws[0]->mPiece, draws[1]->mPiece);
    // Strip order: top-left, bottom-left, top-right, bottom-right.
    ExpectAt(a[0], 10.5f, 20);
    ExpectAt(a[1], 10.5f, 30);
    ExpectAt(a[3], 74.5f, 30);
    // Exact equality rather than near: both pieces must compute the seam to the same float.
    EXPECT_EQ(a[2].x, b[0].x); // the shared edge, to the bit
    ExpectAt(b[3], 110.5f, 30);
    EXPECT_NEAR(a[2].u, 1.0f, kTolerance);
    EXPECT_NEAR(b[0].u, 0.0f, kTolerance);
    // The second piece is 64 texels wide and holds 36 of them.
    EXPECT_NEAR(b[2].u, 36.0f / 64.0f, kTolerance);
}

// One quad as drawn: its destination edges and its u range.
struct DrawnQuad
{
    float mLeft, mTop, mRight, mBottom;
    float mUL, mUR;
};

struct OutsideSourceCase
{
    const char* mName;
    Rect mSrc;
    std::vector<DrawnQuad> mQuads; // the blit at (0, 0), one draw per piece
};

// Worked case above the top: source rows -5 to -1 and 10 to 14 lie outside, leaving y 5 to 15.
// Columns 60 to 63 fall in the first piece at x 0 to 4, u 60/64 to 1. Columns 64 to 69 fall in the
// second at x 4 to 10, u 0 to 6/64.
TEST_F(X3DInterfaceImplDrawTest, SourceReachingPastTheImageDrawsOnlyItsInside)
{
    // 100 x 10 in pieces 64 wide: the first holds columns 0 to 63, the
    // second (64 texels wide) columns 64 to 99. The part of the source
    // outside the image draws nothing; the rest stays where the whole
    // source would put it.
    const OutsideSourceCase cases[] = {
        {"past the left edge", Rect(-10, 0, 30, 10), {{10, 0, 30, 10, 0, 20 / 64.0f}}},
        {"past the right edge", Rect(90, 0, 20, 10), {{0, 0, 10, 10, 26 / 64.0f, 36 / 64.0f}}},
        {"above the top, over both pieces",
         Rect(60, -5, 10, 20),
         {{0, 5, 4, 15, 60 / 64.0f, 1}, {4, 5, 10, 15, 0, 6 / 64.0f}}},
        {"right of the image: nothing", Rect(100, 0, 10, 10), {}},
        {"above and left of the image: nothing", Rect(-20, -20, 10, 10), {}},
    };
    std::unique_ptr<MemoryImage> image = Image(100, 10);
    // Both routes must draw the same quads: the plain Blt, and BltClipF with a null clip.
    for (const char* route : {"plain", "transformed"})
        for (const OutsideSourceCase& c : cases)
        {
            SCOPED_TRACE(std::string(route) + ": " + c.mName);
            mDevice.mCalls.clear();
            if (std::string(route) == "plain")
                mDevice.Blt(image.get(), 0, 0, c.mSrc, Color::White, 0, false);
            else
                mDevice.BltClipF(image.get(), 0, 0, c.mSrc, nullptr, Color::White, 0);
            std::vector<const X3DDeviceCall*> draws = Draws();
            ASSERT_EQ(draws.size(), c.mQuads.size());
            for (size_t i = 0; i < draws.size(); ++i)
            {
                const std::vector<X3DVertex>& q = draws[i]->mVertices;
                const DrawnQuad& e = c.mQuads[i];
                ASSERT_EQ(q.size(), 4u);
                ExpectAt(q[0], e.mLeft, e.mTop);
                ExpectAt(q[3], e.mRight, e.mBottom);
                EXPECT_NEAR(q[0].u, e.mUL, kTolerance);
                EXPECT_NEAR(q[3].u, e.mUR, kTolerance);
                EXPECT_NEAR(q[0].v, 0, kTolerance);
                // The v range ends at the image's 10 rows over the piece's texture height.
                EXPECT_NEAR(q[3].v, 10.0f / float(draws[i]->mPiece->mHeight), kTolerance);
            }
        }
}

// The first blit at offset 0.5 lands at (9.5, 19.5), the second at offset 0 exactly on (10, 20);
// each quad takes six vertices of the shared list, so the second starts at index 6.
TEST_F(X3DInterfaceImplDrawTest, BlitSubtractsThePixelOffset)
{
    std::unique_ptr<MemoryImage> image = Image(8, 8);
    gX3DPixelOffset = 0.5f;
    mDevice.Blt(image.get(), 10, 20, Rect(0, 0, 8, 8), Color::White, 0, false);
    gX3DPixelOffset = 0.0f;
    mDevice.Blt(image.get(), 10, 20, Rect(0, 0, 8, 8), Color::White, 0, false);
    mDevice.mBatching = false;
    std::vector<const X3DDeviceCall*> draws = Draws();
    ASSERT_EQ(draws.size(), 1u); // both quads in one list
    ASSERT_EQ(draws[0]->mVertices.size(), 12u);
    ExpectAt(draws[0]->mVertices[0], 9.5f, 19.5f);
    ExpectAt(draws[0]->mVertices[6], 10, 20);
}

struct ClipCase
{
    const char* mName;
    Rect mClip;
    int mType;  // of the one draw
    size_t mCount;
};

// A clip ending at x 65 cuts off the right corner at 58 + 11.3 = 69.3, so the clipped polygon
// gains a fifth vertex and is drawn as a fan. A clip equal to the 640 x 480 window is treated as
// none. One from x 1 still leaves every corner inside, so both keep the four-vertex strip.
TEST_F(X3DInterfaceImplDrawTest, TransformedBlitClipTable)
{
    // A 16 x 16 image turned by 45 degrees about its centre at (58, 58):
    // its corners lie 11.3 pixels up, down, left and right of the centre.
    const ClipCase cases[] = {
        {"all corners inside: the strip", Rect(0, 0, 100, 100), X3DPRIM_TRIANGLESTRIP, 4},
        {"the right corner outside: a fan of the clipped polygon", Rect(0, 0, 65, 100), X3DPRIM_TRIANGLEFAN, 5},
        {"the whole window counts as no clip", Rect(0, 0, 640, 480), X3DPRIM_TRIANGLESTRIP, 4},
        {"a window clip from x 1 clips", Rect(1, 0, 640, 480), X3DPRIM_TRIANGLESTRIP, 4},
        {"everything outside: nothing", Rect(200, 200, 10, 10), 0, 0},
    };
    std::unique_ptr<MemoryImage> image = Image(16, 16);
    for (const ClipCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mDevice.mCalls.clear();
        mDevice.BltRotated(image.get(), 50, 50, &c.mClip, Color::White, 0, 3.14159265 / 4, 8, 8,
                           Rect(0, 0, 16, 16));
        std::vector<const X3DDeviceCall*> draws = Draws();
        if (c.mCount == 0)
        {
            EXPECT_TRUE(draws.empty());
            continue;
        }
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->mType, c.mType);
        EXPECT_EQ(draws[0]->mVertices.size(), c.mCount);
        // Every vertex must stay within the clip's horizontal range.
        for (const X3DVertex& v : draws[0]->mVertices)
        {
            EXPECT_GE(v.x, float(c.mClip.mX) - kTolerance);
            EXPECT_LE(v.x, float(c.mClip.mX + c.mClip.mWidth) + kTolerance);
        }
    }
}

struct CentredCase
{
    const char* mName;
    bool mPushed; // a translation by (100, 0) on the software stack
    float mLeft, mTop, mRight, mBottom;
};

// Worked numbers: the 16 x 16 image centred spans -8 to 8, and the matrix doubles x to -16 to 16.
// Moving to (50, 60) then gives x 34 to 66 and y 52 to 68, and the pushed translation adds 100 to
// x.
TEST_F(X3DInterfaceImplDrawTest, CentredMatrixBlitWithAndWithoutATransform)
{
    // A 16 x 16 image about its centre, widened twice by the matrix, then
    // moved to (50, 60); a transform on the stack applies after all that.
    const CentredCase cases[] = {
        {"no transform", false, 34, 52, 66, 68},
        {"under a translation", true, 134, 52, 166, 68},
    };
    std::unique_ptr<MemoryImage> image = Image(16, 16);
    TransformMatrix wide;
    wide.Scale(2, 1);
    for (const CentredCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mDevice.mCalls.clear();
        TransformMatrix shift;
        shift.Translate(100, 0);
        if (c.mPushed)
            mDevice.PushTransform(shift, false, false);
        mDevice.BltTransformed(image.get(), nullptr, Color::White, 0, Rect(0, 0, 16, 16), wide, false, 50, 60,
                               true);
        // Popped before the scene ends; the transform already took effect when the blit was
        // recorded.
        if (c.mPushed)
            mDevice.PopTransform();
        std::vector<const X3DDeviceCall*> draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        ASSERT_EQ(draws[0]->mVertices.size(), 4u);
        ExpectAt(draws[0]->mVertices[0], c.mLeft, c.mTop);
        ExpectAt(draws[0]->mVertices[3], c.mRight, c.mBottom);
    }
}

// The clip ends at x 24 and the image starts at 10, so 14 of its 16 columns show: the highest x is
// 24 and the highest u 14/16. Alpha 128 times white gives 128, 0x80, in every channel.
TEST_F(X3DInterfaceImplDrawTest, ClippedEdgeInterpolatesTextureAndColour)
{
    // A plain blit through BltClipF, clipped at x = 14 of a 16-wide image:
    // the cut lies at u = 4 / 16 of the way from the right edge.
    std::unique_ptr<MemoryImage> image = Image(16, 16);
    const Rect clip(0, 0, 14 + 10, 100);
    mDevice.BltClipF(image.get(), 10, 10, Rect(0, 0, 16, 16), &clip, Color(255, 255, 255, 128), 0);
    std::vector<const X3DDeviceCall*> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->mType, X3DPRIM_TRIANGLEFAN);
    float maxX = 0, maxU = 0;
    for (const X3DVertex& v : draws[0]->mVertices)
    {
        maxX = std::max(maxX, v.x);
        maxU = std::max(maxU, v.u);
        EXPECT_EQ(v.mColor, 0x80808080u); // premultiplied half white
    }
    EXPECT_NEAR(maxX, 24, kTolerance);
    EXPECT_NEAR(maxU, 14.0f / 16.0f, kTolerance);
}

// A segment from (0, 0) to (10, 0) is recorded with a third vertex at (10.5, 0.5) and no texture
// piece; red appears as 0xFFFF0000 in the vertex colour.
TEST_F(X3DInterfaceImplDrawTest, LineEndsWithAShortSegment)
{
    mDevice.DrawLine(0, 0, 10, 0, Color(255, 0, 0, 255), 0);
    std::vector<const X3DDeviceCall*> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->mType, X3DPRIM_LINESTRIP);
    EXPECT_EQ(draws[0]->mPiece, nullptr);
    ASSERT_EQ(draws[0]->mVertices.size(), 3u);
    ExpectAt(draws[0]->mVertices[0], 0, 0);
    ExpectAt(draws[0]->mVertices[1], 10, 0);
    ExpectAt(draws[0]->mVertices[2], 10.5f, 0.5f);
    EXPECT_EQ(draws[0]->mVertices[0].mColor, 0xFFFF0000u);
}

// A source 0 wide at column 5 samples column 4 to 5, u 4/16 to 5/16, stretched over the 32-pixel
// destination.
TEST_F(X3DInterfaceImplDrawTest, StretchFromAZeroWidthSourceUsesTheColumnBefore)
{
    std::unique_ptr<MemoryImage> image = Image(16, 16);
    mDevice.StretchBltF(image.get(), FRect(0, 0, 32, 16), Rect(5, 0, 0, 16), Color::White, 0, false);
    std::vector<const X3DDeviceCall*> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const std::vector<X3DVertex>& q = draws[0]->mVertices;
    ASSERT_EQ(q.size(), 4u);
    ExpectAt(q[0], 0, 0);
    ExpectAt(q[3], 32, 16);
    EXPECT_NEAR(q[0].u, 4.0f / 16.0f, kTolerance);
    EXPECT_NEAR(q[3].u, 5.0f / 16.0f, kTolerance);
}

struct AlignCase
{
    float mX;
    float mExpected;
};

// At scale 2 a screen pixel is half a logical pixel. x 10.3 is 20.6 screen pixels and lands on 20,
// or 10.0; 10.6 is 21.2 and lands on 21, or 10.5; 10.0 stays. The 32 x 32 image with logical size
// 16 x 16 covers 16 logical pixels.
TEST_F(X3DInterfaceImplDrawTest, AlignToScreenPixelsAtTwiceTheLogicalSize)
{
    gX3DScreenScaleX = gX3DScreenScaleY = 2.0f;
    gX3DScreenInvScaleX = gX3DScreenInvScaleY = 0.5f;
    std::unique_ptr<MemoryImage> image = Image(32, 32);
    image->SetLogicalSize(16, 16); // a picture at twice the resolution
    image->mTextureFlags = X3DTEX_SCREEN_ALIGN;
    const AlignCase cases[] = {{10.3f, 10.0f}, {10.6f, 10.5f}, {10.0f, 10.0f}};
    for (const AlignCase& c : cases)
    {
        SCOPED_TRACE(c.mX);
        mDevice.mCalls.clear();
        mDevice.Blt(image.get(), c.mX, c.mX, Rect(0, 0, 16, 16), Color::White, 0, false);
        std::vector<const X3DDeviceCall*> draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        ASSERT_TRUE(image->mTextureData->mScaled);
        ExpectAt(draws[0]->mVertices[0], c.mExpected, c.mExpected);
        // 32 pixels of texture cover the 16 logical pixels.
        ExpectAt(draws[0]->mVertices[3], c.mExpected + 16, c.mExpected + 16);
    }
}

// Two points make no polygon and draw nothing. The square with offsets (5, 5) puts its third
// corner (10, 10) at (15, 15) and stays a fan. A clip 10 wide must keep every vertex at x 10 or
// less. FillRect at offset 0.5 moves (2, 3) to (1.5, 2.5) and the far corner (6, 8) to (5.5, 7.5),
// and logs its blend mode.
TEST_F(X3DInterfaceImplDrawTest, PolygonsAndRectangles)
{
    const Point two[2] = {{0, 0}, {10, 0}};
    mDevice.FillPoly(two, 2, nullptr, Color::White, 0, 0, 0);
    EXPECT_TRUE(Draws().empty());

    const Point square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Rect inside(0, 0, 640, 480);
    mDevice.FillPoly(square, 4, &inside, Color::White, 0, 5, 5);
    std::vector<const X3DDeviceCall*> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->mType, X3DPRIM_TRIANGLEFAN);
    ExpectAt(draws[0]->mVertices[2], 15, 15);

    mDevice.mCalls.clear();
    const Rect half(0, 0, 10, 480);
    mDevice.FillPoly(square, 4, &half, Color::White, 0, 5, 5);
    draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    for (const X3DVertex& v : draws[0]->mVertices)
        EXPECT_LE(v.x, 10 + kTolerance);

    mDevice.mCalls.clear();
    gX3DPixelOffset = 0.5f;
    mDevice.FillRect(Rect(2, 3, 4, 5), Color::White, 1);
    EXPECT_EQ(mDevice.Texts().back(), "blend 1");
    draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    ExpectAt(draws[0]->mVertices[0], 1.5f, 2.5f);
    ExpectAt(draws[0]->mVertices[3], 5.5f, 7.5f);
}

// The first vertex has colour 0 and is recorded in the draw colour red. The second carries green,
// and combined with red only its alpha, 0xFE, survives. The textured triangle spans x 0 to 100
// with u 0 to 1 over the 100 columns, so it is cut at x 64 into one fan per piece.
TEST_F(X3DInterfaceImplDrawTest, TrianglesWithoutClipAndAcrossPieces)
{
    // A null clip means no clip, for textured and untextured triangles.
    const TriVertex tri[3] = {{0, 0, 0, 0, 1, 0}, {100, 0, 1, 0, 1, 0xFF00FF00}, {0, 10, 0, 1, 1, 0}};
    mDevice.mCheckVertexColours = true;
    mDevice.DrawTrianglesTex(tri, 1, nullptr, Color(255, 0, 0, 255), 0, nullptr, 0, 0, false);
    std::vector<const X3DDeviceCall*> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->mType, X3DPRIM_TRIANGLELIST);
    EXPECT_EQ(draws[0]->mVertices[0].mColor, 0xFFFF0000u);
    EXPECT_EQ(draws[0]->mVertices[1].mColor, 0xFE000000u); // its own green times the red draw colour
    EXPECT_TRUE(draws[0]->mColoursVary);

    // Texture coordinates over a 100 x 10 image of two pieces: one fan each.
    std::unique_ptr<MemoryImage> image = Image(100, 10);
    mDevice.mCalls.clear();
    mDevice.mBatching = false;
    mDevice.DrawTrianglesTex(tri, 1, nullptr, Color::White, 0, image.get(), 0, 0, false);
    draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->mType, X3DPRIM_TRIANGLEFAN);
    EXPECT_EQ(draws[1]->mType, X3DPRIM_TRIANGLEFAN);
    EXPECT_NE(draws[0]->mPiece, draws[1]->mPiece);
    for (const X3DVertex& v : draws[0]->mVertices)
        EXPECT_LE(v.x, 64 + kTolerance);
    for (const X3DVertex& v : draws[1]->mVertices)
        EXPECT_GE(v.x, 64 - kTolerance);
}

// A maximum of 1024 keeps the line texture in one piece, giving one strip of eight vertices. Its
// body runs from 9.5, half a pixel before the start, to the end 50, one pixel above and below the
// line. A transparent colour draws nothing. With the maximum at 64, a fresh device initialised
// under that setting draws the plain line strip instead.
TEST_F(X3DInterfaceImplDrawTest, AntiAliasedLineIsOneTexturedStrip)
{
    gTextureMaxWidth = gTextureMaxHeight = 1024; // the line texture in one piece
    mDevice.DrawLineAA(10, 10, 50, 10, Color::White, 0);
    // Read without ending the scene; the strip is already recorded at this point.
    std::vector<const X3DDeviceCall*> draws = mDevice.Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->mType, X3DPRIM_TRIANGLESTRIP);
    EXPECT_EQ(draws[0]->mVertices.size(), 8u);
    ASSERT_NE(draws[0]->mPiece, nullptr);
    EXPECT_EQ(mDevice.mCurrentTexture.Get(), nullptr); // unbound afterwards
    // The body runs half a pixel before the start to the end point.
    ExpectAt(draws[0]->mVertices[2], 9.5f, 10 - 1);
    ExpectAt(draws[0]->mVertices[5], 50, 10 + 1);
    mDevice.mCalls.clear();
    mDevice.DrawLineAA(10, 10, 50, 10, Color(255, 255, 255, 0), 0);
    EXPECT_TRUE(Draws().empty());

    // Without a texture in one piece the plain line stands in.
    gTextureMaxWidth = gTextureMaxHeight = 64;
    X3DRecordingDevice small(&mHost);
    ASSERT_TRUE(small.Init());
    small.DrawLineAA(10, 10, 50, 10, Color::White, 0);
    small.EndScene();
    ASSERT_EQ(small.Draws().size(), 1u);
    EXPECT_EQ(small.Draws()[0]->mType, X3DPRIM_LINESTRIP);
}

}
