/*
 * Tests the drawing context against a CallLogImage destination, which keeps each call it receives
 * as a string in mCalls, along with the spans and flags the tests read. Each test sets context
 * state (colour, opacity, draw mode, translation, clip, transform stack, font) and then compares
 * the logged strings or the context's own fields with expected values. The checks cover the
 * defaults, the null destination, how opacity folds into the draw colour, and clipping of
 * rectangles, lines, images, polygons and text. They also cover saved state and transforms,
 * scaling to an image's pixel size, and render-to-image passes driven through the global
 * gGraphicsHost, which the last test sets and clears.
 */
#include "graphics/Graphics.h"

#include "text/LarkString.h"
#include "math/TransformMatrix.h"
#include "graphics/Font.h"
#include "graphics/GraphicsHost.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "support/CallLogImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace Lark;
using CallLog::Str;

namespace
{

// Draws a string as one FillRect per character, 5 pixels wide, through the
// context, so the context's translation and clip apply.
class BoxFont : public Font
{
public:
    // One entry per DrawString, holding the origin, text, colour and clip the context passed in,
    // so a test can see what the font was handed before any translation or clipping of its fills.
    std::vector<std::string> mCalls;

    // Five pixels per character, so "abc" measures 15, the width both StringWidth checks expect.
    int StringWidth(const LarkString& text) override { return 5 * text.Length(); }
    void DrawString(Graphics* g, int x, int y, const LarkString& text, const Color& color, const Rect& clip) override
    {
        mCalls.push_back("DrawString " + std::to_string(x) + "," + std::to_string(y) + " " + text.ToStdString() +
                         " " + Str(color) + " clip " + Str(clip));
        // Box i covers x + 5i to x + 5i + 3 and y - 8 to y - 1, so y acts as a baseline. For "ab"
        // at (1, 9) under a translation of (10, 20), the first box reaches the image at 11,21.
        for (int i = 0; i < text.Length(); ++i)
            g->FillRect(x + 5 * i, y - 8, 4, 8);
    }
    // Returns a separate object copied from this one, recorded calls included.
    Font* Duplicate() override { return new BoxFont(*this); }
};

// The text the call log writes for the opaque Color(255, 0, 0) used throughout.
const char* kRed = "FFFF0000";

}

TEST(Graphics, NewContextStateAndNullDestination)
{
    CallLogImage image(100, 50);
    Graphics g(&image);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 50));
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    EXPECT_FLOAT_EQ(g.mOpacity, 1.0f);
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_TRUE(g.mColorCodesEnabled);
    EXPECT_FALSE(g.mIs3D);

    // A null destination is replaced by gEmptyImage with an empty clip, so draws go nowhere.
    // Measuring text still works because it only asks the font.
    Graphics empty(nullptr);
    EXPECT_EQ(empty.mDestImage, &gEmptyImage);
    EXPECT_EQ(empty.mClipRect, Rect(0, 0, 0, 0));
    empty.FillRect(0, 0, 10, 10);   // draws into the empty image: nothing
    empty.DrawLine(0, 0, 5, 5);
    BoxFont font;
    empty.SetFont(&font);
    EXPECT_EQ(empty.StringWidth("abc"), 15); // measuring still works
}

TEST(Graphics, ColourAndOpacity)
{
    struct Case
    {
        float opacity;
        bool multiply;
        int drawAlpha;
        float factor;
    };
    CallLogImage image(10, 10);
    Graphics g(&image);
    g.SetColor(Color(10, 20, 30, 255));
    // Without multiply the factor replaces the old one: 255 x 0.5 = 127.5 gives alpha 127. With
    // multiply it scales the current one: 0.5 x 0.5 = 0.25 and 255 x 0.25 = 63.75 gives 63. The
    // colour given to SetColor keeps alpha 255 throughout.
    const Case steps[] = {{0.5f, false, 127, 0.5f}, {0.5f, true, 63, 0.25f}, {1.0f, false, 255, 1.0f}};
    for (const Case& step : steps)
    {
        g.SetOpacity(step.opacity, step.multiply);
        EXPECT_FLOAT_EQ(g.mOpacity, step.factor);
        EXPECT_EQ(g.mDrawColor.mAlpha, step.drawAlpha);
        EXPECT_EQ(g.GetColor().mAlpha, 255);
    }
    g.SetOpacity(0.5f, false);
    g.SetColor(Color(1, 2, 3, 200));
    // The opacity of 0.5 applies to a later colour too: 200 x 0.5 = 100 in the draw colour, while
    // GetColor still reports 200.
    EXPECT_EQ(g.mDrawColor, Color(1, 2, 3, 100));
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 200));
}

TEST(Graphics, TransparentColourDrawsNoRectangles)
{
    CallLogImage image(10, 10);
    Graphics g(&image);
    // With alpha zero, both the fill and the outline stop before any call reaches the image.
    g.SetColor(Color(255, 0, 0, 0));
    g.FillRect(0, 0, 5, 5);
    g.DrawRect(0, 0, 5, 5);
    EXPECT_TRUE(image.mCalls.empty());
}

TEST(Graphics, RectanglesReachTheImageTranslatedAndClipped)
{
    CallLogImage image(100, 100);
    Graphics g(&image);
    g.SetColor(Color(255, 0, 0));
    g.SetDrawMode(1);
    g.Translate(10, 20);
    g.FillRect(0, 0, 5, 5);
    // 85 + 10 = 95 and 95 + 30 = 125, cut at the image's right edge 100 to a width of 5.
    g.FillRect(85, 0, 30, 5);       // cut at the right edge
    g.DrawRect(0, 0, 9, 9);         // inside: one outline call
    // The outline spans width + 1 columns, 95 to 104, so it leaves the clip. It is split into top,
    // bottom and left fills of at most 5 wide, with sides of height 8. The right side at x 104 is
    // cut to the empty rectangle below, but it is still sent.
    g.DrawRect(85, 0, 9, 9);        // crossing the clip: four fills
    // -20 + 10 and -30 + 20 give -10,-10 with size 50; clipped at the top-left this leaves 0,0 to
    // 40,40. ClearRect carries no colour or mode.
    g.ClearRect(-20, -30, 50, 50);  // cut at the top-left, no colour
    const std::vector<std::string> expected = {
        std::string("FillRect 10,20,5,5 ") + kRed + " m1",
        std::string("FillRect 95,20,5,5 ") + kRed + " m1",
        std::string("DrawRect 10,20,9,9 ") + kRed + " m1",
        std::string("FillRect 95,20,5,1 ") + kRed + " m1",
        std::string("FillRect 95,29,5,1 ") + kRed + " m1",
        std::string("FillRect 95,21,1,8 ") + kRed + " m1",
        std::string("FillRect 0,0,0,0 ") + kRed + " m1", // the right side lies outside: empty
        "ClearRect 0,0,40,40",
    };
    EXPECT_EQ(image.mCalls, expected);
}

TEST(Graphics, DefaultOutlineIsFourFills)
{
    CallLogImage image(100, 100);
    // The base outline is four fills. For 5 x 3 at 10,10, the top and bottom are 6 wide at rows 10
    // and 13, and the sides are 2 high at columns 10 and 15.
    image.Image::DrawRect(Rect(10, 10, 5, 3), Color::White, 0);
    const std::vector<std::string> expected = {
        "FillRect 10,10,6,1 FFFFFFFF m0", "FillRect 10,13,6,1 FFFFFFFF m0", "FillRect 10,11,1,2 FFFFFFFF m0",
        "FillRect 15,11,1,2 FFFFFFFF m0"};
    EXPECT_EQ(image.mCalls, expected);
}

TEST(Graphics, ClipTable)
{
    struct Case
    {
        const char* name;
        Rect clip; // SetClipRect in the context's space
        int tx, ty;
        Rect expected;
    };
    const Case cases[] = {
        {"inside", Rect(10, 10, 20, 20), 0, 0, Rect(10, 10, 20, 20)},
        {"translated", Rect(10, 10, 20, 20), 5, 7, Rect(15, 17, 20, 20)},
        {"past the edge", Rect(90, 90, 20, 20), 0, 0, Rect(90, 90, 10, 10)},
        {"outside", Rect(200, 0, 5, 5), 0, 0, Rect(0, 0, 0, 0)},
        {"touching", Rect(100, 0, 5, 5), 0, 0, Rect(100, 0, 0, 5)},
    };
    for (const Case& c : cases)
    {
        CallLogImage image(100, 100);
        Graphics g(&image);
        g.Translate(c.tx, c.ty);
        // SetClipRectR below replaces this narrower clip rather than intersecting with it, so each
        // case depends only on its own clip and translation.
        g.ClipRect(0, 0, 50, 50); // replaced by SetClipRect below
        g.SetClipRectR(c.clip);
        EXPECT_EQ(g.mClipRect, c.expected) << c.name;
    }
    CallLogImage image(100, 100);
    Graphics g(&image);
    // ClipRect intersects with the current clip: (10,10,50,50) and (30,0,50,30) share x 30 to 60
    // and y 10 to 30, giving 30,10,30,20.
    g.ClipRect(10, 10, 50, 50);
    g.ClipRect(30, 0, 50, 30);
    EXPECT_EQ(g.mClipRect, Rect(30, 10, 30, 20));
    // A rectangle ending at x 31 overlaps one column of the clip; one ending at x 30 only meets
    // its left edge.
    EXPECT_TRUE(g.IsRectVisible(0, 0, 31, 11));
    EXPECT_FALSE(g.IsRectVisible(0, 0, 30, 11)); // only touches the clip
    g.ClearClipRect();
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 100));
    // For a 3D destination, clearing the clip gives a large square around the origin instead of
    // the image bounds.
    image.mIs3D = true;
    Graphics g3(&image);
    g3.ClearClipRect();
    EXPECT_EQ(g3.mClipRect, Rect(-100000, -100000, 200000, 200000));
}

TEST(Graphics, ClipLineTable)
{
    struct Case
    {
        Rect clip;
        double x1, y1, x2, y2;
        bool accepted;
        double ex1, ey1, ex2, ey2;
    };
    // The clip's last row and column are width - 1 and height - 1, so a 5-high clip holds rows 0
    // to 4 and excludes y 5. Accepted lines come back in x order, with their end points cut to the
    // clip's edges.
    const Case cases[] = {
        {Rect(0, 0, 5, 5), -10, 5, 10, 5, false, 0, 0, 0, 0},      // y 5 is outside 0..4
        {Rect(0, 0, 5, 10), -10, 5, 10, 5, true, 0, 5, 4, 5},
        {Rect(0, 0, 10, 10), 2, 3, 7, 8, true, 2, 3, 7, 8},        // inside: unchanged
        {Rect(0, 0, 10, 10), 7, 8, 2, 3, true, 2, 3, 7, 8},        // swapped into x order
        {Rect(0, 0, 10, 10), -5, -5, 20, 20, true, 0, 0, 9, 9},    // diagonal through both corners
        {Rect(0, 0, 10, 10), 5, -10, 5, 20, true, 5, 0, 5, 9},     // vertical
        {Rect(0, 0, 10, 10), 11, 0, 20, 5, false, 0, 0, 0, 0},     // right of the clip
        {Rect(0, 0, 10, 10), 0, 12, 9, 15, false, 0, 0, 0, 0},     // below
        {Rect(0, 0, 0, 10), 0, 0, 5, 5, false, 0, 0, 0, 0},        // empty clip
    };
    for (const Case& c : cases)
    {
        CallLogImage image(100, 100);
        Graphics g(&image);
        g.SetClipRectR(c.clip);
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        ASSERT_EQ(g.ClipLine(x1, y1, x2, y2), c.accepted) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        if (!c.accepted)
            continue;
        EXPECT_NEAR(x1, c.ex1, 1e-9);
        EXPECT_NEAR(y1, c.ey1, 1e-9);
        EXPECT_NEAR(x2, c.ex2, 1e-9);
        EXPECT_NEAR(y2, c.ey2, 1e-9);
    }
}

TEST(Graphics, LinesReachTheImageClippedWithColourAndMode)
{
    CallLogImage image(20, 20);
    Graphics g(&image);
    g.SetColor(Color(255, 0, 0));
    g.Translate(2, 3);
    // Both ends move by the translation (2, 3): 0,0 to 5,5 becomes 2,3 to 7,8.
    g.DrawLine(0, 0, 5, 5);
    // -10 to 30 becomes -8 to 32 at row 3, and is cut to columns 0 to 19 of the 20-wide image.
    g.DrawLine(-10, 0, 30, 0);  // cut at both sides
    g.DrawLine(0, 30, 5, 40);   // wholly below: nothing
    g.SetDrawMode(1);
    g.DrawLineAA(0, 0, 4, 2);
    const std::vector<std::string> expected = {
        std::string("DrawLine 2,3 7,8 ") + kRed + " m0",
        std::string("DrawLine 0,3 19,3 ") + kRed + " m0",
        std::string("DrawLineAA 2,3 6,5 ") + kRed + " m1",
    };
    EXPECT_EQ(image.mCalls, expected);
}

TEST(Graphics, StateAndTransformStacks)
{
    CallLogImage image(100, 100);
    Graphics g(&image);
    // Popping an empty state or transform stack changes nothing.
    g.PopState();      // empty: nothing changes
    g.PopTransform();
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 100));

    g.SetColor(Color(1, 2, 3));
    g.Translate(5, 5);
    g.PushState();
    g.SetColor(Color(9, 9, 9));
    g.Translate(10, 10);
    g.ClipRect(0, 0, 10, 10);
    TransformMatrix scale;
    scale.Scale(2.0f, 2.0f);
    g.PushTransform(scale);
    // A second push multiplies onto the top entry, so two scales of 2 leave 4 on top.
    g.PushTransform(scale); // top x m: a scale of 4
    EXPECT_FLOAT_EQ(g.mTransformStack.back().m00, 4.0f);
    // PopState brings back the colour, translation and clip saved at PushState. It also empties
    // the transform stack, which was empty when the state was saved.
    g.PopState();
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3));
    EXPECT_FLOAT_EQ(g.mTransX, 5.0f);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 100));
    EXPECT_TRUE(g.mTransformStack.empty());

    // A copy takes the state and the transforms, but no saved states.
    g.PushTransform(scale);
    g.PushState();
    Graphics copy(g);
    EXPECT_EQ(copy.mTransformStack.size(), 1u);
    EXPECT_TRUE(copy.mStateStack.empty());
    // A copy on the heap that still draws into the same image; the unique_ptr owns it.
    std::unique_ptr<Graphics> heap(g.NewCopy());
    EXPECT_EQ(heap->mDestImage, &image);
}

TEST(Graphics, TransformRectKeepsWholePixels)
{
    struct Case
    {
        float scale;
        Rect in, expected;
    };
    // The scaled rectangle shrinks to the whole pixels it covers: left and top round up, right and
    // bottom round down. For 0.5, 3 to 13 becomes 1.5 to 6.5, so it spans 2 to 6 with a width of
    // 4.
    const Case cases[] = {
        {1.5f, Rect(0, 0, 10, 10), Rect(0, 0, 15, 15)},
        {0.55f, Rect(0, 0, 10, 10), Rect(0, 0, 5, 5)}, // 5.5 floors to 5
        {0.5f, Rect(3, 3, 10, 10), Rect(2, 2, 4, 4)},  // 1.5 ceils to 2, 6.5 floors to 6
        // Beyond int range: kept at a billion rather than converted undefined
        // (the smallest x starts its search at ten million).
        {1.0e12f, Rect(1, -1, 1, 2), Rect(10000000, -1000000000, 990000000, 2000000000)},
    };
    for (const Case& c : cases)
    {
        CallLogImage image(100, 100);
        Graphics g(&image);
        TransformMatrix m;
        m.Scale(c.scale, c.scale);
        g.PushTransform(m);
        Rect r = c.in;
        g.TransformRect(r);
        EXPECT_EQ(r, c.expected) << c.scale;
    }
}

TEST(Graphics, FillRectUnderTransforms)
{
    CallLogImage image(100, 100);
    Graphics g(&image);
    g.SetColor(Color(255, 0, 0));
    g.Translate(3, 4);
    TransformMatrix scale;
    scale.Scale(2.0f, 2.0f);
    g.PushTransform(scale);
    g.FillRect(0, 0, 5, 5); // corners (3,4)..(8,9) scaled: (6,8) to (16,18)
    g.PopTransform();

    TransformMatrix turn;
    turn.RotateDeg(90.0f);
    // A quarter turn followed by a translation: the rectangle no longer maps to an axis-aligned
    // one, so the context fills it as a polygon.
    turn.Translate(50.0f, 0.0f);
    g.PushTransform(turn);
    g.FillRect(0, 0, 10, 5); // a polygon, offered to the image first
    const std::vector<std::string> expected = {
        std::string("FillRect 6,8,10,10 ") + kRed + " m0",
        std::string("PolyFill 57,-3 57,-13 62,-13 62,-3 clip 0,0,100,100 ") + kRed + " m0 t0,0 convex",
        "FillScanLines",
    };
    // Three calls are expected: the plain scaled fill, the polygon offered to the image with its
    // convex flag, and then the context's own scan conversion, because this destination does not
    // take polygons.
    ASSERT_EQ(image.mCalls.size(), expected.size());
    EXPECT_EQ(image.mCalls[0], expected[0]);
    // The rotated corners may truncate either way at .999: compare loosely.
    EXPECT_EQ(image.mCalls[1].substr(0, 8), "PolyFill");
    EXPECT_NE(image.mCalls[1].find("convex"), std::string::npos);
    EXPECT_EQ(image.mCalls[2].substr(0, 13), "FillScanLines");
}

TEST(Graphics, ImagesReachTheImageTranslatedClippedOrTransformed)
{
    CallLogImage source(20, 10);
    const Rect src(2, 1, 8, 6);
    TransformMatrix turn;
    // A quarter turn set directly in the matrix elements.
    turn.m00 = 0.0f;
    turn.m01 = -1.0f;
    turn.m10 = 1.0f;
    turn.m11 = 0.0f;
    struct Case
    {
        const char* name;
        bool colorize;
        bool transformed;
        std::function<void(Graphics&)> draw;
        const char* expected; // the colour stands as %s
    };
    const Case cases[] = {
        {"whole piece", false, false, [&](Graphics& g) { g.DrawImageSrc(&source, 10, 20, src); },
         "Blt 13,24 src 2,1,8,6 %s m0"},
        {"piece cut by the clip", true, false, [&](Graphics& g) { g.DrawImageSrc(&source, 90, -6, src); },
         "Blt 93,0 src 2,3,7,4 %s m0"},
        {"piece off the clip", false, false, [&](Graphics& g) { g.DrawImageSrc(&source, 200, 0, src); }, ""},
        {"source outside the image", false, false,
         [&](Graphics& g) { g.DrawImageSrc(&source, 0, 0, Rect(15, 0, 8, 6)); }, ""},
        {"fractional", true, false, [&](Graphics& g) { g.DrawImageFSrc(&source, 1.5f, 2.25f, src); },
         "BltF 4.5 6.25 src 2,1,8,6 clip 0,0,100,50 %s m0"},
        {"stretch", false, false, [&](Graphics& g) { g.DrawImageStretch(&source, Rect(5, 6, 16, 12), src); },
         "StretchBlt 8,10,16,12 src 2,1,8,6 clip 0,0,100,50 %s m0"},
        {"empty stretch", false, false,
         [&](Graphics& g) { g.DrawImageStretch(&source, Rect(5, 6, 0, 12), src); }, ""},
        {"matrix", true, false, [&](Graphics& g) { g.DrawImageMatrixSrc(&source, turn, src, 7.0f, 8.0f); },
         "BltMatrix 10 12 m 0 -1 0 1 0 0 src 2,1,8,6 clip 0,0,100,50 %s m0"},
        {"whole piece, transformed", false, true, [&](Graphics& g) { g.DrawImageSrc(&source, 10, 20, src); },
         "BltMatrix 0 0 m 2 0 34 0 2 54 src 2,1,8,6 clip 0,0,100,50 %s m0"},
        {"fractional, transformed", true, true,
         [&](Graphics& g) { g.DrawImageFSrc(&source, 1.5f, 2.25f, src); },
         "BltMatrix 0 0 m 2 0 17 0 2 18.5 src 2,1,8,6 clip 0,0,100,50 %s m0"},
        {"stretch, transformed", false, true,
         [&](Graphics& g) { g.DrawImageStretch(&source, Rect(5, 6, 16, 12), src); },
         "BltMatrix 0 0 m 4 0 32 0 4 32 src 2,1,8,6 clip 0,0,100,50 %s m0"},
        {"matrix, transformed", true, true,
         [&](Graphics& g) { g.DrawImageMatrixSrc(&source, turn, src, 7.0f, 8.0f); },
         "BltMatrix 0 0 m 0 -2 20 2 0 24 src 2,1,8,6 clip 0,0,100,50 %s m0"},
    };
    for (const Case& c : cases)
    {
        CallLogImage image(100, 50);
        Graphics g(&image);
        g.SetColor(Color(255, 0, 0));
        g.SetColorizeImages(c.colorize);
        g.Translate(3, 4);
        TransformMatrix scale;
        scale.Scale(2.0f, 2.0f);
        if (c.transformed)
            g.PushTransform(scale);
        c.draw(g);
        char expected[256];
        // The expected colour is red when images are colourised and white otherwise. An empty
        // expected string means no call at all.
        std::snprintf(expected, sizeof(expected), c.expected, c.colorize ? kRed : "FFFFFFFF");
        EXPECT_EQ(image.mCalls,
                  (c.expected[0] == 0 ? std::vector<std::string>() : std::vector<std::string>{expected}))
            << c.name;
    }
}

TEST(Graphics, PolygonScanConversion)
{
    CallLogImage image(100, 100);
    Graphics g(&image);
    const Point square[4] = {Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10)};
    g.PolyFill(square, 4, false);
    std::string rows = "FillScanLines";
    // The bottom edge is exclusive: a square from 0 to 10 fills rows 0 to 9, each starting at x 0
    // and 10 wide.
    for (int y = 0; y < 10; ++y)
        rows += " " + std::to_string(y) + ":0+10";
    ASSERT_EQ(image.mCalls.size(), 1u);
    EXPECT_EQ(image.mCalls[0], rows);

    // A destination that fills convex polygons itself is never scanned for them.
    image.mCalls.clear();
    image.mTakesPolygons = true;
    g.PolyFill(square, 4, true);
    ASSERT_EQ(image.mCalls.size(), 1u);
    EXPECT_EQ(image.mCalls[0].substr(0, 8), "PolyFill");

    // Wholly above the clip: one span call with no spans.
    image.mCalls.clear();
    const Point above[3] = {Point(0, -20), Point(10, -20), Point(5, -10)};
    g.PolyFill(above, 3, false);
    EXPECT_EQ(image.mCalls, std::vector<std::string>{"FillScanLines"});
}

TEST(Graphics, StringsGoThroughTheFontWithContextCoordinates)
{
    CallLogImage image(100, 100);
    Graphics g(&image);
    g.DrawString("ab", 0, 0); // no font: nothing
    EXPECT_TRUE(image.mCalls.empty());

    BoxFont font;
    g.SetFont(&font);
    g.SetColor(Color(255, 0, 0));
    g.Translate(10, 20);
    // At a translation of (10, 20) this clip becomes 10,20,7,80, cut at the image's bottom, 100.
    // The font still receives its origin in context coordinates.
    g.ClipRect(0, 0, 7, 100);
    g.DrawString("ab", 1, 9);
    EXPECT_EQ(font.mCalls, std::vector<std::string>{std::string("DrawString 1,9 ab ") + kRed + " clip 10,20,7,80"});
    const std::vector<std::string> expected = {
        std::string("FillRect 11,21,4,8 ") + kRed + " m0",
        std::string("FillRect 16,21,1,8 ") + kRed + " m0", // cut by the clip
    };
    EXPECT_EQ(image.mCalls, expected);
    EXPECT_EQ(g.StringWidth("abc"), 15);
}

TEST(Graphics, ScaleAboutAPointAndImageScale)
{
    CallLogImage image(100, 100);
    Graphics g(&image);
    g.Translate(10, 0);
    // The point (5, 5) in context space is (15, 5) in pixels after the translation of 10. It stays
    // fixed, and one pixel right and down moves by the scale: (16, 6) maps to (17, 8).
    g.PushScale(2.0f, 3.0f, 5.0f, 5.0f); // about (15, 5) in pixels
    float x, y;
    g.mTransformStack.back().TransformPoint(15.0f, 5.0f, x, y);
    EXPECT_FLOAT_EQ(x, 15.0f);
    EXPECT_FLOAT_EQ(y, 5.0f);
    g.mTransformStack.back().TransformPoint(16.0f, 6.0f, x, y);
    EXPECT_FLOAT_EQ(x, 17.0f);
    EXPECT_FLOAT_EQ(y, 8.0f);

    MemoryImage half(nullptr);
    half.Create(50, 40);
    // The pixels are half the logical size, so the clip is in pixels. ApplyImageScale pushes a
    // scale of 0.5 and turns on linear blending.
    half.SetLogicalSize(100, 80);
    Graphics h(&half);
    EXPECT_EQ(h.mClipRect, Rect(0, 0, 50, 40)); // the pixel size
    h.ApplyImageScale();
    ASSERT_EQ(h.mTransformStack.size(), 1u);
    EXPECT_FLOAT_EQ(h.mTransformStack.back().m00, 0.5f);
    EXPECT_FLOAT_EQ(h.mTransformStack.back().m11, 0.5f);
    EXPECT_TRUE(h.GetLinearBlend());

    Graphics plain(&image);
    plain.ApplyImageScale(); // not a MemoryImage with a pixel size: nothing
    EXPECT_TRUE(plain.mTransformStack.empty());
}

TEST(Graphics, RenderToImageNeedsAccelerationAndAMemoryImage)
{
    class Host : public GraphicsHost
    {
    public:
        CallLogImage mTarget{64, 32};
        // Counts down, so NextRenderTargetPiece reports a further piece once and then none.
        int mPieces = 2;
        int mEnded = 0;
        bool Is3DAccelerated() override { return true; }
        Image* BeginRenderToImage(MemoryImage*, bool) override { return &mTarget; }
        bool NextRenderTargetPiece() override { return --mPieces > 0; }
        void EndRenderToImage(Image*) override { ++mEnded; }
    };
    MemoryImage image(nullptr);
    image.Create(64, 32);
    Graphics g(&image);
    // No host is set yet, so rendering into an image is refused.
    EXPECT_FALSE(g.BeginRenderToImage(true)); // no host: software only

    Host host;
    host.mTarget.mIs3D = true;
    // The host is global. It is cleared at the end so later tests see none.
    gGraphicsHost = &host;
    CallLogImage notMemory(10, 10);
    Graphics other(&notMemory);
    EXPECT_FALSE(other.BeginRenderToImage(true));

    // The host's target becomes the destination. The clip matches its 64 x 32 size, and the 3D
    // flag is taken from it.
    ASSERT_TRUE(g.BeginRenderToImage(true));
    EXPECT_EQ(g.mDestImage, &host.mTarget);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 64, 32));
    EXPECT_TRUE(g.mIs3D);
    g.Translate(3, 3);
    EXPECT_TRUE(g.NextRenderPass());   // a second piece: state back as begun
    EXPECT_FLOAT_EQ(g.mTransX, 0.0f);
    // With no piece left, the pass ends: the host's end call runs once, rendering stops, and no
    // saved state remains.
    EXPECT_FALSE(g.NextRenderPass());  // no more pieces: ended
    EXPECT_EQ(host.mEnded, 1);
    EXPECT_FALSE(g.mRenderingToImage);
    EXPECT_TRUE(g.mStateStack.empty());
    gGraphicsHost = nullptr;
}
