// The image forms of the drawing context: which destination operation each
// one calls, with what rectangles, and how nine-part boxes tile.
#include "graphics/Graphics.h"

#include "math/LazyTransform.h"
#include "math/TransformMatrix.h"
#include "graphics/MemoryImage.h"
#include "graphics/CalcBoundsImage.h"
#include "graphics/FRect.h"
#include "graphics/ImageDrawnObserver.h"
#include "graphics/GraphicsHost.h"
#include "graphics/x3d/X3DImage.h"
#include "support/CallLogImage.h"
#include "X3DTestDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// Drives the drawing context into destinations that record each operation they are asked to do,
// then compares those records with expected text. CallLogImage keeps one string per destination
// call in mCalls, and most tests fill a table of cases, draw each case on fresh images and check
// the whole ordered list. Blt and Clipped build the expected strings, and BltDest and TilesExactly
// read plain blits back as rectangles so that nine-part boxes can be checked for exact cover.
// Later tests swap global state (gUnscaledBltEnabled, gGraphicsHost and the image observer hooks)
// before drawing and put it back afterwards, so the order of set, draw and restore matters.
struct FormCase
{
    const char* name;
    // Receives the context already translated (and maybe scaled) by RunForms, plus the 20 x 10
    // source.
    std::function<void(Graphics&, Image*)> draw;
    // The exact calls in order; an empty list means the form must log nothing at all.
    std::vector<std::string> expected;
};

// The tail that each logged image call ends with. RunForms sets a red colour first, yet the
// expected tail stays the same, so these forms do not pass the current colour down.
const char* kWhite = " FFFFFFFF m0";
// The same tail preceded by the clip, which appears only in the logs of forms that pass it on. The
// clip here is the whole 100 x 50 destination.
const char* kClip = " clip 0,0,100,50 FFFFFFFF m0";

// Expected text for the forms whose log carries no clip.
std::string Blt(const char* text)
{
    return std::string(text) + kWhite;
}

// Expected text for the forms whose log carries the clip rectangle.
std::string Clipped(const char* text)
{
    return std::string(text) + kClip;
}

// Runs each case on a 100 x 50 destination translated by (3, 4), with a
// 20 x 10 source, optionally under a scale of 2.
void RunForms(const std::vector<FormCase>& cases, bool scaled)
{
    // Each case gets its own source, destination and context, so neither calls nor transforms
    // carry over from one case to the next.
    for (const FormCase& c : cases)
    {
        CallLogImage source(20, 10);
        CallLogImage image(100, 50);
        Graphics g(&image);
        g.SetColor(Color(255, 0, 0));
        // The (3, 4) shift is why a draw at 10,20 logs at 13,24.
        g.Translate(3, 4);
        // The scale is built every time but pushed only for the scaled run, after the translation.
        TransformMatrix scale;
        scale.Scale(2.0f, 2.0f);
        if (scaled)
            g.PushTransform(scale);
        c.draw(g, &source);
        // Compares the whole ordered list, so an extra call, a missing call or a reordering fails
        // the case.
        EXPECT_EQ(image.mCalls, c.expected) << c.name;
    }
}

// One call "Blt x,y src sx,sy,w,h ..." as its destination rectangle.
Rect BltDest(const std::string& call)
{
    int x, y, sx, sy, w, h;
    // The pattern fits only plain "Blt" lines; a "BltMirror" or stretch line gives fewer than 6
    // fields and fails here, so only unmirrored, unstretched logs can be read back this way.
    EXPECT_EQ(std::sscanf(call.c_str(), "Blt %d,%d src %d,%d,%d,%d", &x, &y, &sx, &sy, &w, &h), 6) << call;
    // An unstretched blit covers exactly the source size, so the source width and height are also
    // the size of the destination rectangle.
    return Rect(x, y, w, h);
}

// True when the blits cover dest exactly once and nothing outside it.
::testing::AssertionResult TilesExactly(const std::vector<std::string>& calls, const Rect& dest)
{
    // One counter per pixel of the 100 x 50 destination, indexed as y * 100 + x.
    std::vector<int> count(100 * 50, 0);
    for (const std::string& call : calls)
    {
        const Rect r = BltDest(call);
        for (int y = r.mY; y < r.mY + r.mHeight; ++y)
            for (int x = r.mX; x < r.mX + r.mWidth; ++x)
            {
                // The bounds check comes before the count, so a blit outside the box fails without
                // indexing past the grid, provided dest lies inside the 100 x 50 destination.
                if (x < dest.mX || y < dest.mY || x >= dest.mX + dest.mWidth || y >= dest.mY + dest.mHeight)
                    return ::testing::AssertionFailure() << call << " reaches outside the box";
                ++count[size_t(y * 100 + x)];
            }
    }
    // Every pixel of the box must be counted exactly once: zero means a gap, two or more means
    // pieces overlap.
    for (int y = dest.mY; y < dest.mY + dest.mHeight; ++y)
        for (int x = dest.mX; x < dest.mX + dest.mWidth; ++x)
            if (count[size_t(y * 100 + x)] != 1)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " drawn " << count[size_t(y * 100 + x)] << " times";
    return ::testing::AssertionSuccess();
}

// The calls of a 20 x 10 source drawn centred on (x, 20) of a 100 x 50
// destination under the transform that build makes.
std::vector<std::string> DrawUnder(const std::function<void(LazyTransform&)>& build, float x, bool floats)
{
    // Fresh images for each call, so the returned list holds only this draw.
    CallLogImage source(20, 10);
    CallLogImage image(100, 50);
    Graphics g(&image);
    LazyTransform t;
    // Lets each case set up the transform before the single draw.
    build(t);
    if (floats)
        g.DrawImageTransformF(&source, t, x, 20);
    else
        g.DrawImageTransform(&source, t, x, 20);
    return image.mCalls;
}

}

// With the unscaled context, whole-pixel forms log at the translated integer place with no clip,
// while fractional, stretched, rotated, matrix and quad forms carry the clip.
TEST(GraphicsImageDraw, EachFormCallsItsImageOperation)
{
    // A quarter turn; it is logged as "m 0 -1 0 1 0 0", with zero translation, because the place
    // goes in the call's own x and y (7 + 3, 8 + 4 gives 10 12).
    TransformMatrix turn;
    turn.m00 = 0.0f;
    turn.m01 = -1.0f;
    turn.m10 = 1.0f;
    turn.m11 = 0.0f;
    // An odd-sized source part. DrawImageRotated turns it about the integer halves 11 / 2 = 5 and
    // 9 / 2 = 4, while the exact-centre form uses 5.5 and 4.5. For the whole 20 x 10 source the
    // centre is 10 5.
    const Rect eleven(1, 0, 11, 9);
    const std::vector<FormCase> cases = {
        {"plain", [](Graphics& g, Image* s) { g.DrawImage(s, 10, 20); }, {Blt("Blt 13,24 src 0,0,20,10")}},
        {"source rectangle",
         [](Graphics& g, Image* s) { g.DrawImageSrc(s, 10, 20, Rect(2, 1, 8, 6)); },
         {Blt("Blt 13,24 src 2,1,8,6")}},
        {"mirrored",
         [](Graphics& g, Image* s) { g.DrawImageMirror(s, 10, 20, true); },
         {Blt("BltMirror 13,24 src 0,0,20,10")}},
        {"mirror off",
         [](Graphics& g, Image* s) { g.DrawImageMirror(s, 10, 20, false); },
         {Blt("Blt 13,24 src 0,0,20,10")}},
        {"fractional",
         [](Graphics& g, Image* s) { g.DrawImageF(s, 1.5f, 2.25f); },
         {Clipped("BltF 4.5 6.25 src 0,0,20,10")}},
        {"stretched",
         [](Graphics& g, Image* s) { g.DrawImageStretchWhole(s, 5, 6, 40, 20); },
         {Clipped("StretchBlt 8,10,40,20 src 0,0,20,10")}},
        {"stretched and mirrored",
         [](Graphics& g, Image* s)
         { g.DrawImageMirrorStretch(s, Rect(5, 6, 40, 20), Rect(2, 1, 8, 6), true); },
         {Clipped("StretchBltMirror 8,10,40,20 src 2,1,8,6")}},
        {"rotated about the whole-pixel centre",
         [](Graphics& g, Image* s) { g.DrawImageRotated(s, 10, 20, 0.5); },
         {Clipped("BltRotated 13 24 src 0,0,20,10") + " angle 0.5 10 5"}},
        {"rotated, odd size",
         [&](Graphics& g, Image* s) { g.DrawImageRotated(s, 10, 20, 0.5, &eleven); },
         {Clipped("BltRotated 13 24 src 1,0,11,9") + " angle 0.5 5 4"}},
        {"rotated about the exact centre",
         [&](Graphics& g, Image* s) { g.DrawImageRotatedCentreF(s, 1.5f, 2.5f, 1.0, &eleven); },
         {Clipped("BltRotated 4.5 6.5 src 1,0,11,9") + " angle 1 5.5 4.5"}},
        {"rotated about a point",
         [](Graphics& g, Image* s) { g.DrawImageRotatedAbout(s, 10, 20, 0.25, 7, 8); },
         {Clipped("BltRotated 13 24 src 0,0,20,10") + " angle 0.25 7 8"}},
        {"matrix",
         [&](Graphics& g, Image* s) { g.DrawImageMatrix(s, turn, 7.0f, 8.0f); },
         {Clipped("BltMatrix 10 12 m 0 -1 0 1 0 0 src 0,0,20,10")}},
        {"window-scaled (software)",
         [](Graphics& g, Image* s) { g.DrawImageWindowScaledWhole(s, 5, 5, 50, 25); },
         {Clipped("StretchBlt 10,10,40,20 src 0,0,20,10")}},
        {"quad",
         [](Graphics& g, Image* s) { g.DrawImageQuad(s, 1, 2, 11, 12, nullptr); },
         {Clipped("BltTrianglesTex tex 2 v 1 2 0 0 v 1 12 0 1 v 11 2 1 0 v 1 12 0 1 v 11 2 1 0 v 11 12 1 1") +
          " t 3 4"}},
        {"quad of a source rectangle",
         [](Graphics& g, Image* s)
         {
             // Texture coordinates are fractions of the 20 x 10 source: u runs from 5 / 20 = 0.25
             // to 15 / 20 = 0.75, and v from 0 to 5 / 10 = 0.5. The (3, 4) translation is logged
             // separately as "t 3 4" rather than added to the vertices.
             const Rect half(5, 0, 10, 5);
             g.DrawImageQuad(s, 1, 2, 11, 12, &half);
         },
         {Clipped("BltTrianglesTex tex 2 v 1 2 0.25 0 v 1 12 0.25 0.5 v 11 2 0.75 0 v 1 12 0.25 0.5 v 11 2 "
                  "0.75 0 "
                  "v 11 12 0.75 0.5") +
          " t 3 4"}},
    };
    RunForms(cases, false);
}

TEST(GraphicsImageDraw, UnderATransformEachFormIsOneMatrixBlit)
{
    // The translation in each logged matrix is where the source's centre lands. For the plain case
    // at 10,20 the centre is 20,25; the shift by (3, 4) gives 23,29, and doubling gives 46,58. For
    // the fractional case, 11.5,7.25 becomes 14.5,11.25 and then 29,22.5. A zero-width stretch
    // logs nothing.
    const std::vector<FormCase> cases = {
        {"plain",
         [](Graphics& g, Image* s) { g.DrawImage(s, 10, 20); },
         {Clipped("BltMatrix 0 0 m 2 0 46 0 2 58 src 0,0,20,10")}},
        {"mirrored",
         [](Graphics& g, Image* s) { g.DrawImageMirror(s, 10, 20, true); },
         {Clipped("BltMatrix 0 0 m -2 0 46 0 2 58 src 0,0,20,10")}},
        {"fractional",
         [](Graphics& g, Image* s) { g.DrawImageF(s, 1.5f, 2.25f); },
         {Clipped("BltMatrix 0 0 m 2 0 29 0 2 22.5 src 0,0,20,10")}},
        {"stretched and mirrored",
         [](Graphics& g, Image* s)
         { g.DrawImageMirrorStretch(s, Rect(5, 6, 40, 20), Rect(0, 0, 20, 10), true); },
         {Clipped("BltMatrix 0 0 m -4 0 56 0 4 40 src 0,0,20,10")}},
        {"rotated by nothing about a point",
         [](Graphics& g, Image* s) { g.DrawImageRotatedAbout(s, 10, 20, 0.0, 7, 8); },
         {Clipped("BltMatrix 0 0 m 2 0 46 0 2 58 src 0,0,20,10")}},
        {"empty stretch", [](Graphics& g, Image* s) { g.DrawImageStretchWhole(s, 5, 6, 0, 20); }, {}},
        {"triangles: one call each",
         [](Graphics& g, Image* s)
         {
             // Under a transform each triangle becomes its own call, with vertices mapped as 2 *
             // (v + (3, 4)): (4, 0) becomes (14, 8).
             const TriVertex v[6] = {{0, 0, 0, 0, 1, 0}, {4, 0, 1, 0, 1, 0}, {0, 4, 0, 1, 1, 0},
                                     {4, 0, 1, 0, 1, 0}, {4, 4, 1, 1, 1, 0}, {0, 4, 0, 1, 1, 0}};
             g.DrawTrianglesTex(s, v, 2);
         },
         {Clipped("BltTrianglesTex tex 1 v 6 8 0 0 v 14 8 1 0 v 6 16 0 1") + " t 0 0",
          Clipped("BltTrianglesTex tex 1 v 14 8 1 0 v 14 16 1 1 v 6 16 0 1") + " t 0 0"}},
    };
    RunForms(cases, true);
}

TEST(GraphicsImageDraw, ClipTrimsThePieceAndItsSource)
{
    // The source is 10 x 10 and mirroring is horizontal, so a mirrored piece cut on one side takes
    // its source columns from the other side. At x = -3 the visible columns 0..6 show source
    // columns 6..0, so the log reads src 0,0,7,10.
    struct Case
    {
        const char* name;
        int x, y;
        bool mirror;
        const char* expected; // empty: nothing drawn
    };
    // A 10 x 10 image on a 100 x 50 destination with the clip (0, 0, 100, 50).
    const Case cases[] = {
        {"cut on the left", -3, 0, false, "Blt 0,0 src 3,0,7,10"},
        {"cut on the left, mirrored", -3, 0, true, "BltMirror 0,0 src 0,0,7,10"},
        {"cut on the right", 95, 5, false, "Blt 95,5 src 0,0,5,10"},
        {"cut on the right, mirrored", 95, 5, true, "BltMirror 95,5 src 5,0,5,10"},
        {"cut at the top and bottom", 20, -4, false, "Blt 20,0 src 0,4,10,6"},
        {"cut at the bottom, mirrored", 20, 45, true, "BltMirror 20,45 src 0,0,10,5"},
        {"outside", 100, 0, false, ""},
        {"outside above", 0, -10, true, ""},
    };
    for (const Case& c : cases)
    {
        CallLogImage source(10, 10);
        CallLogImage image(100, 50);
        Graphics g(&image);
        g.DrawImageMirror(&source, c.x, c.y, c.mirror);
        const std::vector<std::string> expected =
            c.expected[0] ? std::vector<std::string>{Blt(c.expected)} : std::vector<std::string>{};
        EXPECT_EQ(image.mCalls, expected) << c.name;
    }
    // Source rectangles outside the image, or at negative places, draw nothing.
    CallLogImage source(12, 12);
    CallLogImage image(100, 50);
    Graphics g(&image);
    // Against the 12 x 12 source: the first rectangle runs to x = 15, the next two start at
    // negative places, and the last has zero width. All four forms share one context and one log,
    // so one check at the end covers all sixteen draws.
    for (const Rect& src : {Rect(5, 0, 10, 10), Rect(-1, 0, 5, 5), Rect(0, -2, 5, 5), Rect(0, 0, 0, 5)})
    {
        g.DrawImageSrc(&source, 0, 0, src);
        g.DrawImageMirrorSrc(&source, 0, 0, src, true);
        g.DrawImageFSrc(&source, 0.5f, 0, src);
        g.DrawImageRotated(&source, 0, 0, 1.0, &src);
    }
    EXPECT_TRUE(image.mCalls.empty());
}

TEST(GraphicsImageDraw, NinePartBoxesTile)
{
    struct Case
    {
        const char* name;
        Rect dest;
        // With left at -1 the plain box is drawn and the other three margins are ignored.
        // Otherwise they are source coordinates: columns 0..left and rightStart..30 are the side
        // parts, and rows 0..top and bottomStart..30 are the top and bottom parts.
        int left, rightStart, top, bottomStart; // -1: the plain box
        // Zero means the number of calls is not checked.
        size_t calls;
        std::vector<std::string> first; // the first calls, in order
    };
    // For 100 x 40 the four corners come first. Then come the 80-wide edges in 8 pieces each (top
    // and bottom of each column in turn), 2 pieces on each 20-high side and 8 x 2 middle pieces: 4
    // + 16 + 4 + 16 = 40. In 35 x 33 the middle 15 x 13 splits into 10 + 5 by 10 + 3, giving 16
    // calls. A box smaller than two corners halves them to 5 x 5 taken from the source's outer
    // corners.
    const Case cases[] = {
        {"30 x 30 into 100 x 40",
         Rect(0, 0, 100, 40),
         -1,
         0,
         0,
         0,
         40,
         {Blt("Blt 0,0 src 0,0,10,10"), Blt("Blt 90,0 src 20,0,10,10"), Blt("Blt 0,30 src 0,20,10,10"),
          Blt("Blt 90,30 src 20,20,10,10"), Blt("Blt 10,0 src 10,0,10,10"), Blt("Blt 10,30 src 10,20,10,10"),
          Blt("Blt 20,0 src 10,0,10,10")}},
        {"30 x 30 into 10 x 10: corners only",
         Rect(0, 0, 10, 10),
         -1,
         0,
         0,
         0,
         4,
         {Blt("Blt 0,0 src 0,0,5,5"), Blt("Blt 5,0 src 25,0,5,5"), Blt("Blt 0,5 src 0,25,5,5"),
          Blt("Blt 5,5 src 25,25,5,5")}},
        {"30 x 30 into 35 x 33: last pieces cut",
         Rect(2, 3, 35, 33),
         -1,
         0,
         0,
         0,
         16,
         {Blt("Blt 2,3 src 0,0,10,10"), Blt("Blt 27,3 src 20,0,10,10"), Blt("Blt 2,26 src 0,20,10,10"),
          Blt("Blt 27,26 src 20,20,10,10"), Blt("Blt 12,3 src 10,0,10,10"), Blt("Blt 12,26 src 10,20,10,10"),
          Blt("Blt 22,3 src 10,0,5,10")}},
        {"same size: one blit", Rect(4, 4, 30, 30), -1, 0, 0, 0, 1, {Blt("Blt 4,4 src 0,0,30,30")}},
        {"margins",
         Rect(0, 0, 50, 20),
         4,
         26,
         6,
         24,
         0,
         {Blt("Blt 0,0 src 0,0,4,6"), Blt("Blt 46,0 src 26,0,4,6"), Blt("Blt 0,14 src 0,24,4,6"),
          Blt("Blt 46,14 src 26,24,4,6"), Blt("Blt 4,0 src 4,0,22,6")}},
        {"margins without a middle column", Rect(0, 0, 50, 20), 10, 10, 6, 24, 0, {}},
        {"margins without a middle row", Rect(0, 0, 50, 20), 4, 26, 12, 11, 0, {}},
    };
    for (const Case& c : cases)
    {
        CallLogImage source(30, 30);
        CallLogImage image(100, 50);
        Graphics g(&image);
        // A middle part with zero or negative size (left equal to rightStart, or top above
        // bottomStart) must draw nothing at all, not even the corners.
        if (c.left < 0)
            g.DrawImageBoxWhole(c.dest, &source);
        else
            g.DrawImageBoxMargins(c.dest, &source, c.left, c.rightStart, c.top, c.bottomStart);
        if (c.calls != 0)
        {
            EXPECT_EQ(image.mCalls.size(), c.calls) << c.name;
        }
        // This is an ASSERT so that the loop below never indexes past the calls that were logged.
        ASSERT_GE(image.mCalls.size(), c.first.size()) << c.name;
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(image.mCalls[i], c.first[i]) << c.name << ", call " << i;
        if (!c.first.empty())
            EXPECT_TRUE(TilesExactly(image.mCalls, c.dest)) << c.name;
        else
            EXPECT_TRUE(image.mCalls.empty()) << c.name;
    }
}

TEST(GraphicsImageDraw, CellsOfTheGrid)
{
    // With 4 columns and 2 rows the 20 x 10 sheet has 5 x 5 cells, and cell n is column n % 4, row
    // n / 4. Cell 5 is therefore (1, 1) at source 5,5, and cell 2 is (2, 0) at source 10,0.
    CallLogImage sheet(20, 10);
    sheet.mCols = 4;
    sheet.mRows = 2;
    CallLogImage image(100, 50);
    Graphics g(&image);
    g.DrawImageCell(&sheet, 1, 2, 5);                      // column 1, row 1
    g.DrawImageCellAt(&sheet, 1, 2, 4, 0);                 // column = cols: nothing
    g.DrawImageCellAt(&sheet, 1, 2, 0, -1);                // nothing
    g.DrawImageCellStretch(&sheet, Rect(0, 0, 10, 10), 2); // column 2, row 0
    g.DrawImageAnim(&sheet, 1, 2, 123);                    // no animation: cell 0
    EXPECT_EQ(image.mCalls, (std::vector<std::string>{Blt("Blt 1,2 src 5,5,5,5"),
                                                      Clipped("StretchBlt 0,0,10,10 src 10,0,5,5"),
                                                      Blt("Blt 1,2 src 0,0,5,5")}));
}

TEST(GraphicsImageDraw, LazyTransformsTakeTheCheapestForm)
{
    struct Case
    {
        const char* name;
        std::function<void(LazyTransform&)> build;
        bool floats;
        std::string expected;
    };
    // The source is centred on (30, 20), so its top-left corner is 30 - 10, 20 - 5. A translation
    // of 4 gives a plain blit at 24,15, and the float form lands half a pixel further. A scale of
    // 2 keeps the centre, so the 40 x 20 stretch starts at 10,10. Only the forced matrix keeps the
    // float centre 30 20 with an identity matrix.
    const Case cases[] = {
        {"translation, snapped", [](LazyTransform& t) { t.Translate(4, 0); }, false,
         Blt("Blt 24,15 src 0,0,20,10")},
        {"translation, floats", [](LazyTransform& t) { t.Translate(4, 0); }, true,
         Clipped("BltF 24.5 15.5 src 0,0,20,10")},
        {"rotation, snapped", [](LazyTransform& t) { t.RotateRad(0.5f); }, false,
         Clipped("BltRotated 20 15 src 0,0,20,10") + " angle 0.5 10 5"},
        {"mirror", [](LazyTransform& t) { t.Scale(-1, 1); }, false, Blt("BltMirror 20,15 src 0,0,20,10")},
        {"scale", [](LazyTransform& t) { t.Scale(2, 2); }, false,
         Clipped("StretchBlt 10,10,40,20 src 0,0,20,10")},
        {"full matrix", [](LazyTransform& t) { t.SwitchToMatrix(); }, true,
         Clipped("BltMatrix 30 20 m 1 0 0 0 1 0 src 0,0,20,10")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawUnder(c.build, 30, c.floats), std::vector<std::string>{c.expected}) << c.name;
}

// Places and scales from the far ends of the float range (a damaged saved
// game can put an object there) are pinned before they become ints: such
// an image draws nothing, and a huge scale becomes a stretch clipped to the
// destination.
TEST(GraphicsImageDraw, FarOffLazyTransformsDrawNothingOutside)
{
    // With a scale of 1e30 the width is pinned to 33554432 and stays centred on 30: 30 - 33554432
    // / 2 = -16777186. The unscaled height keeps y at 20 - 5 = 15.
    const struct
    {
        const char* name;
        std::function<void(LazyTransform&)> build;
        float x;
        std::vector<std::string> expected;
    } cases[] = {
        {"translation", [](LazyTransform& t) { t.Translate(-1.4e38f, 0); }, 30, {}},
        {"position", [](LazyTransform& t) { t.Translate(4, 0); }, 3.0e38f, {}},
        {"mirror", [](LazyTransform& t) { t.Scale(-1, 1); }, -3.0e38f, {}},
        {"scale", [](LazyTransform& t) { t.Scale(1.0e30f, 1); }, 30,
         {Clipped("StretchBlt -16777186,15,33554432,10 src 0,0,20,10")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DrawUnder(c.build, c.x, false), c.expected) << c.name;
}

TEST(GraphicsImageDraw, StripsGoInBatchesOfAHundred)
{
    // A strip of n triangles uses n + 2 vertices, so 250 triangles need 252. Each vertex's x is
    // its index, which shows in the log where each batch starts.
    std::vector<TriVertex> strip(252);
    for (size_t i = 0; i < strip.size(); ++i)
        strip[i] = TriVertex{float(i), float(i % 2), 0, 0, 1, 0};
    CallLogImage texture(4, 4);
    CallLogImage image(100, 50);
    Graphics g(&image);
    // Batches hold at most 100 triangles, so 250 gives 100, 100 and 50. Each batch starts at the
    // vertex whose index equals its first triangle (100, then 200), so consecutive batches share
    // two vertices.
    g.DrawTrianglesTexStrip(&texture, strip.data(), 250);
    ASSERT_EQ(image.mCalls.size(), 3u);
    EXPECT_EQ(image.mCalls[0].substr(0, 26), "BltTrianglesTex tex 100 v ");
    EXPECT_EQ(image.mCalls[1].substr(0, 38), "BltTrianglesTex tex 100 v 100 0 0 0 v ");
    EXPECT_EQ(image.mCalls[2].substr(0, 37), "BltTrianglesTex tex 50 v 200 0 0 0 v ");
}

TEST(GraphicsImageDraw, ImagesHeldAtTwiceTheirSizeDrawPixelForPixelWhenAllowed)
{
    // 20 x 20 pixels that are drawn as a logical 10 x 10.
    MemoryImage source(nullptr);
    source.Create(20, 20);
    source.GetBits();
    source.SetLogicalSize(10, 10);
    TransformMatrix twice;
    twice.Scale(2.0f, 2.0f);
    for (bool allowed : {true, false})
    {
        CallLogImage image(100, 50);
        Graphics g(&image);
        g.Translate(1, 2);
        g.PushTransform(twice);
        // Reset right after the draw, before any check, so a failing expectation cannot leave the
        // global switched on for later tests.
        gUnscaledBltEnabled = allowed;
        g.DrawImageSrc(&source, 3, 4, Rect(5, 0, 5, 10));
        gUnscaledBltEnabled = false;
        const std::string expected =
            allowed ? Blt("Blt 8,12 src 10,0,10,20") : Clipped("BltMatrix 0 0 m 2 0 13 0 2 22 src 5,0,5,10");
        EXPECT_EQ(image.mCalls, std::vector<std::string>{expected}) << (allowed ? "allowed" : "not allowed");
    }
    // Drawing leaves the logical size at 10 and the pixel size at 20.
    EXPECT_EQ(source.mWidth, 10);
    EXPECT_EQ(source.GetPixelWidth(), 20);
}

namespace
{

// The accelerated stretch the window-scaled form asks of the device.
class StretchLogDevice : public X3DRecordingDevice
{
public:
    using X3DRecordingDevice::X3DRecordingDevice;
    // Each accelerated stretch as text, in call order.
    std::vector<std::string> mStretches;

    // %g prints whole floats without decimals, and " smooth" is added only when linear filtering
    // is asked for.
    void StretchBltF(MemoryImage*, const FRect& dest, const Rect& src, const Color&, int drawMode,
                     bool linear) override
    {
        char text[128];
        std::snprintf(text, sizeof(text), "StretchBltF %g,%g,%g,%g src %s m%d%s", dest.mX, dest.mY, dest.mWidth,
                      dest.mHeight, CallLog::Str(src).c_str(), drawMode, linear ? " smooth" : "");
        mStretches.push_back(text);
    }
};

// An application drawing a logical 200 x 100 at a real 400 x 200.
class ScreenSizesHost : public GraphicsHost
{
public:
    // Logical to real is 2 on both axes.
    void GetScreenSizes(int32_t& logicalWidth, int32_t& logicalHeight, int32_t& realWidth,
                        int32_t& realHeight) override
    {
        logicalWidth = 200;
        logicalHeight = 100;
        realWidth = 400;
        realHeight = 200;
    }
};

}

TEST(GraphicsImageDraw, WindowScaledImagesOnTheAcceleratedScreen)
{
    ScreenSizesHost sizes;
    // The host is global, so the previous one is kept and put back below.
    GraphicsHost* saved = gGraphicsHost;
    gGraphicsHost = &sizes;
    TestX3DHost host;
    StretchLogDevice device(&host);
    X3DImage screen(&device, 200, 100);
    MemoryImage source(nullptr);
    source.Create(20, 10);
    {
        Graphics g(&screen);
        g.Translate(3, 4); // not applied on this path
        g.DrawImageWindowScaled(&source, Rect(0, 0, 20, 10), 5, 5, 100, 50);
        // The place and size are rescaled by the screen's logical width over the given width: 200
        // / 100 = 2 turns 5,5 into 10,10 and the 20 x 10 source into 40 x 20, and 200 / 400 = 0.5
        // turns 40,20 into 20,10 and 10 x 10 into 5 x 5. Here the enlarging call is smooth and the
        // shrinking one is not.
        g.DrawImageWindowScaled(&source, Rect(2, 0, 10, 10), 40, 20, 400, 200);
    }
    // Restored after the context's scope, so nothing drawn through it runs with the test host
    // gone.
    gGraphicsHost = saved;
    EXPECT_EQ(device.mStretches, (std::vector<std::string>{"StretchBltF 10,10,40,20 src 0,0,20,10 m0 smooth",
                                                            "StretchBltF 20,10,5,5 src 2,0,10,10 m0"}));
}

namespace
{

// What the image observer was told: each copy's source corners mapped
// into the destination, as one box.
struct ToldBox
{
    // False until the first corner, so that corner seeds the box instead of the zero starting
    // values.
    bool mTold = false;
    float mMinX = 0, mMinY = 0, mMaxX = 0, mMaxY = 0;
    std::vector<const Image*> mReleased;
};
// TellDrawn and TellReleased take no context, so they reach the current box through this pointer;
// it is set before drawing and cleared at the end.
ToldBox* gTold = nullptr;

void TellDrawn(Graphics&, Image*, const Rect& src, const Matrix3& toDest)
{
    // Bit 0 of corner picks the right edge and bit 1 the bottom edge, so 0 to 3 visit all four
    // corners of the source part.
    for (int corner = 0; corner < 4; ++corner)
    {
        float x = 0, y = 0;
        toDest.TransformPoint(float(src.mX + (corner & 1 ? src.mWidth : 0)),
                              float(src.mY + (corner & 2 ? src.mHeight : 0)), x, y);
        gTold->mMinX = gTold->mTold ? std::min(gTold->mMinX, x) : x;
        gTold->mMaxX = gTold->mTold ? std::max(gTold->mMaxX, x) : x;
        gTold->mMinY = gTold->mTold ? std::min(gTold->mMinY, y) : y;
        gTold->mMaxY = gTold->mTold ? std::max(gTold->mMaxY, y) : y;
        gTold->mTold = true;
    }
}

void TellReleased(const Image* image)
{
    gTold->mReleased.push_back(image);
}

}

// Every form tells the image observer where the part it copies lands: the
// box of that part's corners is the box the destination is drawn in, plain
// and under a scaling transform; a picture destroyed is told too.
TEST(GraphicsImageDraw, TheImageObserverIsToldWhereEachCopyLands)
{
    // A turn that is not a multiple of a quarter, so the corners of the copied part land off the
    // axes.
    TransformMatrix turn;
    turn.RotateRad(0.7f);
    const TriVertex quad[6] = {{1, 2, 0.25f, 0, 1, 0},   {1, 12, 0.25f, 0.5f, 1, 0}, {11, 2, 0.75f, 0, 1, 0},
                               {1, 12, 0.25f, 0.5f, 1, 0}, {11, 2, 0.75f, 0, 1, 0},  {11, 12, 0.75f, 0.5f, 1, 0}};
    const struct
    {
        const char* name;
        std::function<void(Graphics&, Image*)> draw;
    } forms[] = {
        {"plain", [](Graphics& g, Image* s) { g.DrawImage(s, 10, 20); }},
        {"source rectangle", [](Graphics& g, Image* s) { g.DrawImageSrc(s, 10, 20, Rect(2, 1, 8, 6)); }},
        {"mirrored", [](Graphics& g, Image* s) { g.DrawImageMirrorSrc(s, 10, 20, Rect(2, 1, 8, 6), true); }},
        {"fractional", [](Graphics& g, Image* s) { g.DrawImageF(s, 1.5f, 2.25f); }},
        {"stretched", [](Graphics& g, Image* s) { g.DrawImageStretch(s, Rect(5, 6, 40, 30), Rect(2, 1, 8, 6)); }},
        {"stretched and mirrored",
         [](Graphics& g, Image* s) { g.DrawImageMirrorStretch(s, Rect(5, 6, 40, 30), Rect(2, 1, 8, 6), true); }},
        {"rotated about a point", [](Graphics& g, Image* s) { g.DrawImageRotatedAbout(s, 10, 20, 0.6, 7, 8); }},
        {"matrix", [&](Graphics& g, Image* s) { g.DrawImageMatrix(s, turn, 30.0f, 40.0f); }},
        {"quad of a source rectangle", [&](Graphics& g, Image* s) { g.DrawTrianglesTex(s, quad, 2); }},
    };
    ToldBox told;
    gTold = &told;
    // Both hooks are installed before any drawing or release and cleared at the end, so later
    // tests never call into a box that no longer exists.
    gImageDrawnObserver = TellDrawn;
    gImageReleasedObserver = TellReleased;
    for (bool scaled : {false, true})
        for (const auto& form : forms)
        {
            SCOPED_TRACE(std::string(form.name) + (scaled ? ", scaled" : ""));
            MemoryImage source;
            source.Create(20, 10);
            // CalcBoundsImage collects the box of what is drawn into it, which the observer's box
            // must match within 0.01.
            CalcBoundsImage bounds(false);
            // Reset per form, so each comparison sees only that form's corners.
            told = ToldBox();
            {
                Graphics g(&bounds);
                CalcBoundsImage::PrepareGraphics(&g);
                g.Translate(3, 4);
                TransformMatrix scale;
                scale.Scale(2.0f, 1.5f);
                if (scaled)
                    g.PushTransform(scale);
                form.draw(g, &source);
            }
            // Stops this form before the comparisons if either side saw nothing.
            ASSERT_TRUE(told.mTold && bounds.mHasBounds);
            EXPECT_NEAR(told.mMinX, bounds.mMinX, 0.01f);
            EXPECT_NEAR(told.mMinY, bounds.mMinY, 0.01f);
            EXPECT_NEAR(told.mMaxX, bounds.mMaxX, 0.01f);
            EXPECT_NEAR(told.mMaxY, bounds.mMaxY, 0.01f);
        }
    // Cleared again so that the sources destroyed inside the loop are not in the released list
    // checked below.
    told = ToldBox();
    const Image* gone = nullptr;
    {
        MemoryImage picture;
        // Only the address is kept; it is compared below and never dereferenced after the picture
        // goes out of scope.
        gone = &picture;
    }
    EXPECT_EQ(told.mReleased, std::vector<const Image*>{gone});
    gImageDrawnObserver = nullptr;
    gImageReleasedObserver = nullptr;
    gTold = nullptr;
}
