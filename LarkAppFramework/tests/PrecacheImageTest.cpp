/*
 * Tests PrecacheImage, which hands each MemoryImage it is asked to draw to the global host's
 * CreateTextureForImage when that host reports 3D acceleration. It also tests PrecacheWidget,
 * which draws a widget tree through such an image. RecordingHost stands in for the application
 * through gGraphicsHost, and HostScope installs it for one test and restores the previous host at
 * scope exit. The cases check each blit form, non-memory images, fills and polygons, the absence
 * of 3D or of any host, the Graphics state a widget sees while being drawn, and text drawn from an
 * image font.
 */
#include "graphics/PrecacheImage.h"

#include "graphics/Graphics.h"
#include "graphics/GraphicsHost.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/ImageFont.h"
#include "support/FontTestSupport.h"
#include "widgets/PrecacheWidget.h"
#include "widgets/Widget.h"

#include "math/Matrix3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace Lark;

namespace
{

// Stands for the application: answers whether 3D is on and records every
// image whose texture it is asked to make.
class RecordingHost : public GraphicsHost
{
public:
    bool m3D = false;
    std::vector<MemoryImage*> mTextured;

    bool Is3DAccelerated() override { return m3D; }
    void CreateTextureForImage(MemoryImage* image) override { mTextured.push_back(image); }
};

class HostScope
{
public:
    // The previous host is saved before the global is replaced, and the destructor puts it back
    // even when an assertion ends the test early; copying is deleted so the restore happens
    // exactly once.
    explicit HostScope(GraphicsHost* host) : mSaved(gGraphicsHost) { gGraphicsHost = host; }
    ~HostScope() { gGraphicsHost = mSaved; }
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;

private:
    GraphicsHost* mSaved;
};

// A picture that is not a MemoryImage.
class PlainImage : public Image
{
public:
    // Size is set directly because this Image has no pixel buffer to create.
    PlainImage()
    {
        mWidth = 4;
        mHeight = 4;
    }
};

class DrawingWidget : public Widget
{
public:
    // Left empty, Draw does nothing, so a widget without a callback adds no blits.
    std::function<void(Graphics*)> mDraw;
    void Draw(Graphics* g) override
    {
        if (mDraw)
            mDraw(g);
    }
};

TEST(PrecacheImage, EveryBlitFormHandsOnItsMemoryImage)
{
    RecordingHost host;
    host.m3D = true;
    HostScope scope(&host);
    MemoryImage source;
    source.Create(8, 8);
    PlainImage plain;
    Matrix3 identity;
    identity.LoadIdentity();
    // The clip rectangle covers far more than the 8 by 8 source, so no call is skipped for being
    // clipped away.
    const Rect src(0, 0, 8, 8), clip(-100, -100, 1000, 1000);
    const Color white = Color::White;

    PrecacheImage p;
    // Whether to precache is fixed at construction from the host's Is3DAccelerated answer.
    EXPECT_TRUE(p.mPrecaching);
    EXPECT_TRUE(p.IsDrawnIn3D());
    p.Blt(&source, 0, 0, src, white, 0);
    p.BltF(&source, 0.5f, 0, src, clip, white, 0);
    p.BltRotated(&source, 0, 0, src, clip, white, 0, 1.0, 4, 4);
    p.StretchBlt(&source, Rect(0, 0, 16, 16), src, clip, white, 0, false);
    p.BltMatrix(&source, 0, 0, identity, clip, white, 0, src, false);
    p.BltMirror(&source, 0, 0, src, white, 0);
    p.StretchBltMirror(&source, Rect(0, 0, 16, 16), src, clip, white, 0, false);
    p.OnImageDrawn(&source);
    // Seven blit forms plus OnImageDrawn give eight hand-offs, each of the same source.
    EXPECT_EQ(host.mTextured.size(), 8u);
    for (MemoryImage* image : host.mTextured)
        EXPECT_EQ(image, &source);

    host.mTextured.clear();
    // None of these hands anything on: a blit of a non-memory image, a null image, a fill, and a
    // polygon that has no image.
    p.Blt(&plain, 0, 0, Rect(0, 0, 4, 4), white, 0);
    p.PrecacheDrawnImage(nullptr);
    p.FillRect(Rect(0, 0, 5, 5), white, 0);
    const Point triangle[3] = {Point(0, 0), Point(5, 0), Point(0, 5)};
    // PolyFill returns true, meaning the call was handled with nothing left to scan-convert.
    EXPECT_TRUE(p.PolyFill(triangle, 3, nullptr, white, 0, 0, 0, true)) << "handled: nothing to scan-convert";
    EXPECT_TRUE(host.mTextured.empty());
}

TEST(PrecacheImage, WithoutThreeDNothingIsHandedOn)
{
    RecordingHost host;
    HostScope scope(&host);
    MemoryImage source;
    source.Create(8, 8);
    PrecacheImage p;
    EXPECT_FALSE(p.mPrecaching);
    EXPECT_FALSE(p.IsDrawnIn3D());
    p.Blt(&source, 0, 0, Rect(0, 0, 8, 8), Color::White, 0);
    EXPECT_TRUE(host.mTextured.empty());

    // A second, nested scope with no host at all; the scopes unwind in reverse, restoring first
    // the recording host and then the original.
    HostScope noHost(nullptr);
    PrecacheImage alone;
    EXPECT_FALSE(alone.mPrecaching);
}

struct TreeDraw
{
    // Values read from the Graphics during the parent's Draw, plus a count of Draw calls over the
    // whole tree.
    bool fastStretch = false;
    bool linearBlend = false;
    float transX = 0, transY = 0;
    int draws = 0;
};

// Draws a parent at (30, 40) with one child; both blit images, the child
// one that is not a MemoryImage as well.
void PrecacheTree(MemoryImage& a, MemoryImage& b, PlainImage& plain, TreeDraw& seen)
{
    DrawingWidget parent;
    // The parent sits at (30, 40); the test expects the Graphics translation at its Draw to equal
    // this position.
    parent.Resize(30, 40, 200, 100);
    DrawingWidget child;
    child.Resize(10, 10, 50, 50);
    parent.AddWidget(&child);
    parent.mDraw = [&](Graphics* g) {
        seen.fastStretch = g->GetFastStretch();
        seen.linearBlend = g->GetLinearBlend();
        seen.transX = g->mTransX;
        seen.transY = g->mTransY;
        ++seen.draws;
        g->DrawImage(&a, 0, 0);
        // Far outside the widget's own rectangle: drawn all the same.
        g->DrawImageStretch(&b, Rect(5000, 5000, 40, 40), Rect(0, 0, 8, 8));
    };
    child.mDraw = [&](Graphics* g) {
        ++seen.draws;
        g->DrawImageRotated(&a, 0, 0, 0.5);
        g->DrawImage(&plain, 0, 0);
    };
    PrecacheWidget(&parent);
    // The child is a stack object, so it is detached before both widgets go out of scope.
    parent.RemoveAllWidgets(false, false);
}

TEST(PrecacheWidget, HandsOnEveryBlittedImageOncePerBlitWithThreeD)
{
    RecordingHost host;
    host.m3D = true;
    HostScope scope(&host);
    MemoryImage a, b;
    a.Create(8, 8);
    b.Create(8, 8);
    PlainImage plain;
    TreeDraw seen;
    PrecacheTree(a, b, plain, seen);
    EXPECT_EQ(seen.draws, 2);
    // Expected order: a from the parent's DrawImage, b from its far-off stretch, then a again from
    // the child's rotated draw; the child's PlainImage adds nothing.
    EXPECT_EQ(host.mTextured, (std::vector<MemoryImage*>{&a, &b, &a}));
    EXPECT_FALSE(seen.fastStretch);
    // With 3D the tree is drawn with fast stretch off and linear blend on; the test without 3D
    // expects the reverse.
    EXPECT_TRUE(seen.linearBlend);
    EXPECT_FLOAT_EQ(seen.transX, 30.0f);
    EXPECT_FLOAT_EQ(seen.transY, 40.0f);
}

TEST(PrecacheWidget, DrawsTheTreeButHandsOnNothingWithoutThreeD)
{
    RecordingHost host;
    HostScope scope(&host);
    MemoryImage a, b;
    a.Create(8, 8);
    b.Create(8, 8);
    PlainImage plain;
    TreeDraw seen;
    PrecacheTree(a, b, plain, seen);
    EXPECT_EQ(seen.draws, 2);
    // Without 3D both widgets are still drawn, but no image reaches the host.
    EXPECT_TRUE(host.mTextured.empty());
    EXPECT_TRUE(seen.fastStretch);
    EXPECT_FALSE(seen.linearBlend);
}

TEST(PrecacheWidget, TextHandsOnTheFontsGlyphImages)
{
    RecordingHost host;
    host.m3D = true;
    HostScope scope(&host);
    FontTest::RecordingFontHost fontHost;
    ImageFont font(&fontHost, FontTest::FixturePath("blocks.txt"), false);
    ASSERT_TRUE(font.IsLoaded()) << fontHost.AllErrors();
    std::vector<MemoryImage*> glyphImages;
    // The font's own layer images, against which each handed-on image is checked.
    font.CollectLayerImages(glyphImages);

    DrawingWidget label;
    label.Resize(0, 0, 100, 30);
    label.mDraw = [&](Graphics* g) {
        g->SetFont(&font);
        g->DrawString("AB", 2, 20);
    };
    PrecacheWidget(&label);
    ASSERT_FALSE(host.mTextured.empty());
    // Each image handed on while drawing "AB" must be one of the font's images, not some other
    // one.
    for (MemoryImage* image : host.mTextured)
        EXPECT_NE(std::find(glyphImages.begin(), glyphImages.end(), image), glyphImages.end());
}

}
