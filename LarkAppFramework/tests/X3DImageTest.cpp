// Where X3DImage sends each drawing operation of Graphics.
#include "X3DTestDevice.h"

#include "math/TransformMatrix.h"
#include "graphics/Color.h"
#include "graphics/MemoryImage.h"
#include "graphics/x3d/X3DImage.h"
#include "graphics/x3d/X3DInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

namespace
{

// An interface that records which operation arrived, with the arguments
// that tell the routes apart.
class RoutingInterface : public X3DInterface
{
public:
    // Each override appends one label, with a variant where an argument changes the route, so a
    // test compares the whole sequence of calls in order.
    std::vector<std::string> mCalls;
    // Arguments of the latest Blt only; the other overrides leave these fields untouched.
    Rect mLastSrc;
    bool mLastLinear = false;
    float mLastX = 0;
    float mLastY = 0;
    bool mTexturesRemoved = false;

    // Built without a graphics host; none of the overrides draws anything.
    RoutingInterface() : X3DInterface(nullptr) {}

    void Blt(MemoryImage*, float x, float y, const Rect& src, const Color&, int, bool linear) override
    {
        mCalls.push_back("Blt");
        mLastSrc = src;
        mLastLinear = linear;
        mLastX = x;
        mLastY = y;
    }
    void BltClipF(MemoryImage*, float, float, const Rect&, const Rect* clip, const Color&, int) override
    {
        mCalls.push_back(clip ? "BltClipF" : "BltClipF without clip");
    }
    void BltMirror(MemoryImage*, float, float, const Rect&, const Color&, int, bool) override
    {
        mCalls.push_back("BltMirror");
    }
    void StretchBlt(MemoryImage*, const Rect&, const Rect&, const Rect*, const Color&, int, bool fast,
                    bool mirror) override
    {
        // The suffix order is mirror, then fast, so one label tells all four combinations apart.
        mCalls.push_back(std::string("StretchBlt") + (mirror ? " mirror" : "") + (fast ? " fast" : ""));
    }
    void BltRotated(MemoryImage*, float, float, const Rect*, const Color&, int, double, float, float,
                    const Rect&) override
    {
        mCalls.push_back("BltRotated");
    }
    void BltTransformed(MemoryImage*, const Rect*, const Color&, int, const Rect&, const Matrix3&, bool, float,
                        float, bool center) override
    {
        mCalls.push_back(center ? "BltTransformed centred" : "BltTransformed");
    }
    void FillPoly(const Point*, int, const Rect*, const Color&, int, int, int) override
    {
        mCalls.push_back("FillPoly");
    }
    void DrawTrianglesTex(const TriVertex*, int, const Rect*, const Color&, int, MemoryImage* texture, float,
                          float, bool) override
    {
        mCalls.push_back(texture ? "DrawTrianglesTex" : "DrawTrianglesTex untextured");
    }
    // Only records that a texture was dropped; the coverage test expects one after its blit.
    void RemoveImageTexture(MemoryImage*) override { mTexturesRemoved = true; }
};

struct BltFCase
{
    const char* mName;
    float mX;
    float mY;
    bool mTransform;
    std::vector<std::string> mCalls;
};

// With a 16-pixel source, x 84 ends exactly at the clip's edge 100 and still takes the plain
// route. x 90 reaches 106 and is clipped, and x 100 starts at the edge and draws nothing. Any
// pushed transform sends even a fully inside blit through BltClipF.
TEST(X3DImage, BltFRoutingTable)
{
    // A 16 x 16 source in a 100 x 100 clip at the origin.
    const BltFCase cases[] = {
        {"inside: a plain blit, linear", 10.5f, 20, false, {"Blt"}},
        {"touching the far edges from inside", 84, 84, false, {"Blt"}},
        {"partly outside: clipped", 90, 20, false, {"BltClipF"}},
        {"partly outside at the top left", -4.5f, -1, false, {"BltClipF"}},
        {"completely outside: nothing", 150, 20, false, {}},
        {"touching the clip from outside: nothing", 100, 20, false, {}},
        {"a transform pushed: always clipped", 10.5f, 20, true, {"BltClipF"}},
    };
    MemoryImage source(static_cast<GraphicsHost*>(nullptr));
    source.Create(16, 16);
    for (const BltFCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        RoutingInterface device;
        // An identity transform is enough to change the route.
        if (c.mTransform)
            device.PushTransform(TransformMatrix(), false, false);
        X3DImage screen(&device, 100, 100);
        screen.BltF(&source, c.mX, c.mY, Rect(0, 0, 16, 16), Rect(0, 0, 100, 100), Color::White, 0);
        EXPECT_EQ(device.mCalls, c.mCalls);
        // Only the plain route records these: it must blit with linear filtering and pass the
        // fractional x through unrounded.
        if (c.mCalls == std::vector<std::string>{"Blt"})
        {
            EXPECT_TRUE(device.mLastLinear);
            EXPECT_FLOAT_EQ(device.mLastX, c.mX);
        }
    }
}

// Each X3DImage operation must reach exactly one device call, in the same order. Both PolyFill
// calls report true whatever their last flag, and Blt arrives without linear filtering, unlike
// BltF. StretchBlt's final true shows as fast, and StretchBltMirror's false as a mirror without
// fast. BltMatrix's final true becomes a centred BltTransformed, and a null texture gives
// untextured triangles. The two calls with an X3DImage as source add nothing.
TEST(X3DImage, OperationRoutes)
{
    RoutingInterface device;
    X3DImage screen(&device, 1024, 768);
    EXPECT_EQ(screen.GetWidth(), 1024);
    EXPECT_TRUE(screen.IsDrawnIn3D());
    MemoryImage source(static_cast<GraphicsHost*>(nullptr));
    source.Create(8, 8);
    const Rect src(0, 0, 8, 8);
    const Rect clip(0, 0, 1024, 768);
    const Point square[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_TRUE(screen.PolyFill(square, 4, &clip, Color::White, 0, 0, 0, true));
    EXPECT_TRUE(screen.PolyFill(square, 4, &clip, Color::White, 0, 0, 0, false));
    screen.Blt(&source, 3, 4, src, Color::White, 0);
    EXPECT_FALSE(device.mLastLinear);
    screen.BltRotated(&source, 0, 0, src, clip, Color::White, 0, 1.0, 4, 4);
    screen.StretchBlt(&source, Rect(0, 0, 16, 16), src, clip, Color::White, 0, true);
    screen.StretchBltMirror(&source, Rect(0, 0, 16, 16), src, clip, Color::White, 0, false);
    screen.BltMatrix(&source, 5, 5, TransformMatrix(), clip, Color::White, 0, src, true);
    screen.BltMirror(&source, 0, 0, src, Color::White, 0);
    const TriVertex tri[3] = {};
    screen.BltTrianglesTex(&source, tri, 1, clip, Color::White, 0, 0, 0, true);
    screen.BltTrianglesTex(nullptr, tri, 1, clip, Color::White, 0, 0, 0, true);
    // A source that is no MemoryImage draws nothing.
    X3DImage other(&device, 8, 8);
    screen.Blt(&other, 0, 0, src, Color::White, 0);
    screen.BltTrianglesTex(&other, tri, 1, clip, Color::White, 0, 0, 0, true);
    EXPECT_EQ(device.mCalls,
              (std::vector<std::string>{"FillPoly", "FillPoly", "Blt", "BltRotated", "StretchBlt fast",
                                        "StretchBlt mirror", "BltTransformed centred", "BltMirror",
                                        "DrawTrianglesTex", "DrawTrianglesTex untextured"}));
}

// With alpha 0 nothing is sent. Otherwise the spans cover columns 5 to 9 and rows 2 to 3. Relative
// to the box at (3, 1) that is source x 5 - 3 = 2, y 2 - 1 = 1, five columns and two rows, blitted
// at the box's corner. The coverage texture is removed afterwards.
TEST(X3DImage, CoverageBecomesAnAlphaBlit)
{
    RoutingInterface device;
    X3DImage screen(&device, 100, 100);
    const uint8_t coverage[10 * 4] = {};
    // Spans over columns 5 to 9 of rows 2 and 3, in a box from (3, 1).
    const ScanLineSpan spans[2] = {{2, 5, 5}, {3, 6, 3}};
    screen.FillScanLinesWithCoverage(spans, 2, Color(255, 255, 255, 0), 0, coverage, 3, 1, 10, 4);
    EXPECT_TRUE(device.mCalls.empty());

    screen.FillScanLinesWithCoverage(spans, 2, Color(10, 20, 30, 255), 0, coverage, 3, 1, 10, 4);
    ASSERT_EQ(device.mCalls, (std::vector<std::string>{"Blt"}));
    EXPECT_EQ(device.mLastSrc, Rect(2, 1, 5, 2)); // five columns wide, not six
    EXPECT_FLOAT_EQ(device.mLastX, 3);
    EXPECT_FLOAT_EQ(device.mLastY, 1);
    EXPECT_TRUE(device.mTexturesRemoved);
}

}
