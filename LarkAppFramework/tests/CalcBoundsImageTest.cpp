/*
 * Checks that drawing through a Graphics context onto a CalcBoundsImage records a float bounding
 * box in mMinX, mMinY, mMaxX and mMaxY. In the first test each table case draws once into a fresh
 * image, and the box is compared to within 1e-4. A second table feeds points directly and checks
 * how GetBoundsRect turns those floats into an integer Rect. One test swaps the global
 * gGraphicsHost to probe IsDrawnIn3D and then restores it. The last checks that CalcBoundsImageEx
 * copies a template context's colour and translation but clips far wider and draws into itself.
 */
#include "graphics/CalcBoundsImage.h"
#include "graphics/CalcBoundsImageEx.h"

#include "graphics/Graphics.h"
#include "graphics/GraphicsHost.h"
#include "graphics/MemoryImage.h"

#include "math/Matrix3.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Lark;

namespace
{

// Expected extents in the same order as the image's mMinX, mMinY, mMaxX and mMaxY fields.
struct Box
{
    float minX, minY, maxX, maxY;
};

// Reports acceleration, so a CalcBoundsImage built with true can be seen to answer IsDrawnIn3D
// differently from one built with false.
class ThreeDHost : public GraphicsHost
{
public:
    bool Is3DAccelerated() override { return true; }
};

TEST(CalcBoundsImage, BoxPerDrawingOperation)
{
    MemoryImage source;
    source.Create(10, 20);
    // Used in the rotated case: turning the 10 x 20 source about its centre (5, 10) gives a 20 x
    // 10 box from x -5 to 15 and y 5 to 15.
    const double quarterTurn = 1.5707963267948966;
    struct Case
    {
        const char* name;
        // Takes the image too, so the point and span cases can feed it directly without the
        // context.
        std::function<void(Graphics&, CalcBoundsImage&)> draw;
        Box box;
    };
    const Case cases[] = {
        {"one fill", [](Graphics& g, CalcBoundsImage&) { g.FillRect(10, 20, 30, 5); }, {10, 20, 40, 25}},
        {"fill through a translation", [](Graphics& g, CalcBoundsImage&) { g.Translate(5, -5); g.FillRect(0, 0, 2, 2); },
         {5, -5, 7, -3}},
        {"line", [](Graphics& g, CalcBoundsImage&) { g.DrawLine(30, 4, -6, 9); }, {-6, 4, 30, 9}},
        {"outline: width + 1 by height + 1", [](Graphics& g, CalcBoundsImage&) { g.DrawRect(0, 0, 4, 3); },
         {0, 0, 5, 4}},
        {"blit", [&](Graphics& g, CalcBoundsImage&) { g.DrawImage(&source, 3, 4); }, {3, 4, 13, 24}},
        {"mirrored blit", [&](Graphics& g, CalcBoundsImage&) { g.DrawImageMirror(&source, -3, 4, true); },
         {-3, 4, 7, 24}},
        {"fractional blit", [&](Graphics& g, CalcBoundsImage&) { g.DrawImageF(&source, 0.5f, 0.25f); },
         {0.5f, 0.25f, 10.5f, 20.25f}},
        {"quarter turn about the source centre",
         [&](Graphics& g, CalcBoundsImage&) { g.DrawImageRotatedF(&source, 0, 0, quarterTurn, 5, 10); },
         {-5, 5, 15, 15}},
        {"stretch partly outside the clip: only the visible part",
         [&](Graphics& g, CalcBoundsImage&) {
             // The 40 x 40 destination at (30, 40) reaches (70, 80), and this clip cuts it at 50
             // on both axes. The mirrored case below expects the unclipped destination with the
             // same clip.
             g.mClipRect = Rect(0, 0, 50, 50);
             g.DrawImageStretch(&source, Rect(30, 40, 40, 40), Rect(0, 0, 10, 20));
         },
         {30, 40, 50, 50}},
        {"mirrored stretch: the whole destination",
         [&](Graphics& g, CalcBoundsImage&) {
             g.mClipRect = Rect(0, 0, 50, 50);
             g.DrawImageMirrorStretch(&source, Rect(30, 40, 40, 40), Rect(0, 0, 10, 20), true);
         },
         {30, 40, 70, 80}},
        {"matrix blit centred on (x, y)",
         [&](Graphics& g, CalcBoundsImage&) {
             Matrix3 identity;
             identity.LoadIdentity();
             // With an identity matrix the 10 x 20 source is centred on (100, 50), giving x 95 to
             // 105 and y 40 to 60.
             g.DrawImageMatrix(&source, identity, 100, 50);
         },
         {95, 40, 105, 60}},
        {"convex polygon through a translation",
         [](Graphics& g, CalcBoundsImage&) {
             const Point triangle[3] = {Point(0, 0), Point(8, 0), Point(0, 6)};
             g.Translate(100, 10);
             g.PolyFill(triangle, 3, true);
         },
         {100, 10, 108, 16}},
        {"concave polygon: scan-converted spans",
         [](Graphics& g, CalcBoundsImage&) {
             const Point arrow[4] = {Point(0, 0), Point(10, 5), Point(0, 10), Point(4, 5)};
             g.PolyFill(arrow, 4, false);
         },
         // Pixels whose centres lie inside: the tip's column 9 is not one.
         {0, 0, 9, 10}},
        {"points", [](Graphics&, CalcBoundsImage& b) { b.AddPoint(-2.6f, 1); b.AddPoint(3.2f, 4); },
         {-2.6f, 1, 3.2f, 4}},
        {"spans cover one row", [](Graphics&, CalcBoundsImage& b) { b.AddSpan(ScanLineSpan{7, 2, 3}); },
         {2, 7, 5, 8}},
    };
    for (const Case& c : cases)
    {
        // A new image for each case, so no earlier case's box widens this one.
        CalcBoundsImage bounds(false);
        Graphics g(&bounds);
        CalcBoundsImage::PrepareGraphics(&g);
        c.draw(g, bounds);
        EXPECT_TRUE(bounds.mHasBounds) << c.name;
        EXPECT_NEAR(bounds.mMinX, c.box.minX, 1e-4f) << c.name;
        EXPECT_NEAR(bounds.mMinY, c.box.minY, 1e-4f) << c.name;
        EXPECT_NEAR(bounds.mMaxX, c.box.maxX, 1e-4f) << c.name;
        EXPECT_NEAR(bounds.mMaxY, c.box.maxY, 1e-4f) << c.name;
    }
}

TEST(CalcBoundsImage, BoundsRect)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<float, float>> points;
        Rect rect;
    };
    const Case cases[] = {
        {"nothing drawn", {}, Rect(0, 0, 0, 0)},
        {"fill corners", {{10, 20}, {40, 25}}, Rect(10, 20, 30, 5)},
        {"corner truncated towards zero, size rounded", {{-2.6f, 1}, {3.2f, 4}}, Rect(-2, 1, 6, 3)},
        {"one point", {{7.9f, -0.5f}}, Rect(7, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        CalcBoundsImage bounds(false);
        for (const auto& p : c.points)
            bounds.AddPointF(p.first, p.second);
        const Rect r = bounds.GetBoundsRect();
        EXPECT_EQ(r.mX, c.rect.mX) << c.name;
        EXPECT_EQ(r.mY, c.rect.mY) << c.name;
        EXPECT_EQ(r.mWidth, c.rect.mWidth) << c.name;
        EXPECT_EQ(r.mHeight, c.rect.mHeight) << c.name;
    }
}

TEST(CalcBoundsImage, ReportsThreeDOnlyWhenAskedAndAccelerated)
{
    // The host is global state shared with other tests, so it is saved here and put back at the
    // end. The null host shows that a true flag alone is not enough.
    GraphicsHost* saved = gGraphicsHost;
    ThreeDHost host;
    gGraphicsHost = &host;
    EXPECT_TRUE(CalcBoundsImage(true).IsDrawnIn3D());
    EXPECT_FALSE(CalcBoundsImage(false).IsDrawnIn3D());
    gGraphicsHost = nullptr;
    EXPECT_FALSE(CalcBoundsImage(true).IsDrawnIn3D());
    gGraphicsHost = saved;
}

TEST(CalcBoundsImageEx, TakesTheTemplateStateAndDrawsIntoItself)
{
    MemoryImage target;
    target.Create(20, 20);
    Graphics templateContext(&target);
    templateContext.SetColor(Color(1, 2, 3));
    templateContext.Translate(7, 8);

    // The template's colour and its (7, 8) translation carry over, so the FillRect at (100, 100)
    // is measured at (107, 108). The clip runs from -1000000 across 2000000, so drawing far
    // outside the template's target still counts.
    CalcBoundsImageEx bounds(&templateContext, false);
    Graphics* g = bounds.GetContext();
    EXPECT_EQ(g->mDestImage, &bounds);
    EXPECT_EQ(g->GetColor().mGreen, 2);
    EXPECT_EQ(g->mClipRect.mX, -1000000);
    EXPECT_EQ(g->mClipRect.mWidth, 2000000);
    // Far outside the template's 20 x 20 target, and still measured.
    g->FillRect(100, 100, 5, 5);
    const Rect r = bounds.GetBoundsRect();
    EXPECT_EQ(r.mX, 107);
    EXPECT_EQ(r.mY, 108);
    EXPECT_EQ(r.mWidth, 5);

    // Without a template the context still draws into the image itself, and nothing is bounded
    // until something is drawn.
    CalcBoundsImageEx fresh(nullptr, false);
    EXPECT_EQ(fresh.GetContext()->mDestImage, &fresh);
    EXPECT_FALSE(fresh.mHasBounds);
}

}
