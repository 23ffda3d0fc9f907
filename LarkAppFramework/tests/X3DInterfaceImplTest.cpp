/*
 * Tests how the X3D device interface batches primitives, runs scenes, keeps transform stacks and
 * keeps image textures, against a recording device that logs each device call as a short text such
 * as "draw 5 n4". Tests submit vertices through DrawBatch, change state, or tie images to the
 * device through an X3DGraphicsHost, then compare the recorded texts, draw records or texture
 * fields with what they expect. The X3D settings are globals shared by every test, so the fixture
 * resets them around each test, and tests that need texture limits or the draw counter set those
 * first.
 */
#include "X3DTestDevice.h"

#include "graphics/Color.h"
#include "graphics/FRect.h"
#include "graphics/Image.h"
#include "graphics/ImageReloadRequest.h"
#include "graphics/MemoryImage.h"
#include "graphics/x3d/X3DGraphicsHost.h"
#include "graphics/x3d/X3DSettings.h"
#include "graphics/x3d/X3DTextureData.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace Lark;

namespace
{

// Every test starts from the settings of a program that has not started a
// device, and leaves them so.
class X3DInterfaceImplTest : public testing::Test
{
protected:
    // Resetting here as well as in TearDown means a test does not depend on settings left by code
    // that ran before the fixture.
    void SetUp() override
    {
        Reset();
        mImages.SetInterface(&mDevice);
    }
    void TearDown() override { Reset(); }

    // Restores the globals these tests change. Init is expected to leave gX3DPixelOffset at the
    // 0.5 set here.
    static void Reset()
    {
        ResetX3DTextureSettings();
        gX3DScreenTransform = false;
        gX3DForceLinearFilter = false;
        gX3DSharedTexturesWanted = true;
        gX3DPixelOffset = 0.5f;
    }

    // A device in an active scene whose start-up calls are forgotten.
    void StartScene()
    {
        // A fatal assertion in a helper returns only from the helper, so a failed BeginScene still
        // lets the calling test run on.
        ASSERT_TRUE(mDevice.BeginScene());
        // Drops the "begin", "filter 0" and "blend 0" records that BeginScene logs, so
        // expectations list only the test's own calls.
        mDevice.mCalls.clear();
    }

    // Declared before mDevice, so the host is built before the device that points at it and is
    // destroyed after it.
    TestX3DHost mHost;
    X3DRecordingDevice mDevice{&mHost};
    // Images made in a test reach the device through this host, so an image
    // that goes takes its texture with it.
    X3DGraphicsHost mImages{nullptr};
};

// count vertices whose x is its id, from first on.
std::vector<X3DVertex> Vertices(int count, int first, uint32_t colour = 0xFFFFFFFF)
{
    // The x of each vertex carries its id, so Ids can read back the order after batching. For
    // example, Vertices(3, 100) gives x values 100, 101 and 102.
    std::vector<X3DVertex> vertices;
    for (int i = 0; i < count; ++i)
        vertices.push_back({float(first + i), 0.0f, 0.0f, colour, 0.0f, 0.0f});
    return vertices;
}

// Reads ids back by truncating x, which is exact because Vertices stores small whole numbers.
std::vector<int> Ids(const X3DDeviceCall& draw)
{
    std::vector<int> ids;
    for (const X3DVertex& v : draw.mVertices)
        ids.push_back(int(v.x));
    return ids;
}

struct Submission
{
    // Primitive type code passed to DrawBatch. The case names below read 1 as points, 2 as a line
    // list, 3 as a line strip, 4 as a triangle list, 5 as a strip and 6 as a fan.
    int mType;
    int mPiece; // 0 untextured, else one of two pieces
    int mCount;
};

struct BatchCase
{
    const char* mName;
    bool mBatching;
    std::vector<Submission> mSubmissions;
    std::vector<std::string> mCalls; // after the scene began, up to its end
};

TEST_F(X3DInterfaceImplTest, BatchTable)
{
    // Worked counts: a strip of 4 becomes 2 triangles (6 list vertices), so two make 12; fans of 5
    // and 4 give 3 + 2 triangles (15); a line strip of 3 gives 2 segments (4) plus a 2-vertex list
    // (6); 1000 + 1 points fit in one draw, and the third point starts a new one. A submission
    // that nothing joins is drawn with its own type and count.
    const BatchCase cases[] = {
        {"two quads of one texture are one list of 12",
         true,
         {{5, 1, 4}, {5, 1, 4}},
         {"texture", "draw 4 n12", "texture", "end"}},
        {"a quad of another texture flushes first",
         true,
         {{5, 1, 4}, {5, 2, 4}},
         {"texture", "draw 5 n4", "texture", "draw 5 n4", "texture", "end"}},
        {"a line strip after a triangle list flushes",
         true,
         {{4, 0, 3}, {3, 0, 3}},
         {"draw 4 n3", "draw 3 n3", "end"}},
        {"a line list joins a line strip", true, {{3, 0, 3}, {2, 0, 2}}, {"draw 2 n6", "end"}},
        {"fans become one list", true, {{6, 0, 5}, {6, 0, 4}}, {"draw 4 n15", "end"}},
        {"a strip joins a list", true, {{4, 0, 3}, {5, 0, 4}}, {"draw 4 n9", "end"}},
        {"points join up to 1001, then flush",
         true,
         {{1, 0, 1000}, {1, 0, 1}, {1, 0, 1}},
         {"draw 1 n1001", "draw 1 n1", "end"}},
        {"without batching every submission draws",
         false,
         {{5, 1, 4}, {5, 1, 4}},
         {"texture", "draw 5 n4", "draw 5 n4", "texture", "end"}},
    };
    // Each case builds its own host and device, so neither recorded calls nor a pending batch
    // carry over from the case before.
    for (const BatchCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        TestX3DHost host;
        X3DRecordingDevice device(&host);
        // Index 0 is the untextured null piece, matching Submission::mPiece. The RefPtrs keep both
        // pieces alive for the whole case.
        RefPtr<X3DTextureDataPiece> pieces[3] = {nullptr, new MemoryTexturePiece(), new MemoryTexturePiece()};
        device.mBatching = c.mBatching;
        ASSERT_TRUE(device.BeginScene());
        device.mCalls.clear();
        for (const Submission& s : c.mSubmissions)
        {
            std::vector<X3DVertex> v = Vertices(s.mCount, 0);
            // The last argument asks for a scan of per-vertex colours (see VertexColourScan). It
            // is off here.
            device.DrawBatch(s.mType, pieces[s.mPiece].Get(), v.data(), s.mCount, false);
        }
        // The pending batch is drawn at EndScene. Where a piece was bound, one more "texture"
        // record comes before "end".
        device.EndScene();
        EXPECT_EQ(device.Texts(), c.mCalls);
    }
}

TEST_F(X3DInterfaceImplTest, StripsAndFansBecomeListsInOrder)
{
    struct OrderCase
    {
        int mType;
        int mCount;
        std::vector<int> mIds; // the list as drawn, then the three vertices of the joining list
    };
    const OrderCase cases[] = {
        {5, 5, {0, 1, 2, 1, 2, 3, 2, 3, 4, 100, 101, 102}},
        {6, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4, 100, 101, 102}},
        {3, 4, {0, 1, 1, 2, 2, 3, 100, 101}},
    };
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(c.mType);
        StartScene();
        std::vector<X3DVertex> first = Vertices(c.mCount, 0);
        // A line strip is joined by a two-vertex line list. A strip or a fan is joined by a
        // three-vertex triangle list.
        const int joinType = c.mType == 3 ? 2 : 4;
        std::vector<X3DVertex> join = Vertices(joinType == 2 ? 2 : 3, 100);
        mDevice.DrawBatch(c.mType, nullptr, first.data(), c.mCount, false);
        mDevice.DrawBatch(joinType, nullptr, join.data(), int(join.size()), false);
        // Draws the joined batch so there is exactly one draw to inspect.
        mDevice.FlushBatch();
        ASSERT_EQ(mDevice.Draws().size(), 1u);
        EXPECT_EQ(mDevice.Draws()[0]->mType, joinType);
        // For the fan of 5, the triangles all share vertex 0: 0 1 2, 0 2 3, 0 3 4. The joining 100
        // 101 102 follow.
        EXPECT_EQ(Ids(*mDevice.Draws()[0]), c.mIds);
        // Ends this case's scene, so the next StartScene begins a new scene and clears the calls.
        mDevice.EndScene();
    }
}

TEST_F(X3DInterfaceImplTest, VertexColourScan)
{
    // Scans happen only when the device has this flag and the submission asks for a scan.
    mDevice.mCheckVertexColours = true;
    StartScene();
    std::vector<X3DVertex> same = Vertices(3, 0, 0xFF112233);
    std::vector<X3DVertex> mixed = Vertices(3, 0, 0xFF112233);
    // Only the last vertex differs, so a scan that stopped at the first vertex would miss it.
    mixed[2].mColor = 0x80808080;

    mDevice.DrawBatch(4, nullptr, same.data(), 3, true);
    mDevice.FlushBatch();
    mDevice.DrawBatch(4, nullptr, mixed.data(), 3, true);
    mDevice.FlushBatch();
    // Colours of their own are not scanned; two submissions of two colours
    // still differ at their first vertices.
    mDevice.DrawBatch(4, nullptr, mixed.data(), 3, false);
    mDevice.FlushBatch();
    std::vector<X3DVertex> other = Vertices(3, 0, 0xFF000000);
    mDevice.DrawBatch(4, nullptr, same.data(), 3, false);
    mDevice.DrawBatch(4, nullptr, other.data(), 3, false);
    mDevice.FlushBatch();

    std::vector<const X3DDeviceCall*> draws = mDevice.Draws();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_FALSE(draws[0]->mColoursVary);
    EXPECT_TRUE(draws[1]->mColoursVary);
    EXPECT_FALSE(draws[2]->mColoursVary);
    EXPECT_TRUE(draws[3]->mColoursVary);
    EXPECT_FALSE(mDevice.mVertexColoursVary); // reset after each draw
}

TEST_F(X3DInterfaceImplTest, StateChangesFlushFirst)
{
    StartScene();
    std::vector<X3DVertex> quad = Vertices(4, 0);

    mDevice.DrawBatch(5, nullptr, quad.data(), 4, false);
    // The pending quad is drawn before "blend 1". Repeating the same mode records nothing and
    // draws nothing.
    mDevice.SetDrawModeState(1);
    mDevice.SetDrawModeState(1);
    mDevice.DrawBatch(5, nullptr, quad.data(), 4, false);
    // The second quad is drawn before "filter 1", and the repeat again records nothing.
    mDevice.SetLinearBlendState(true);
    mDevice.SetLinearBlendState(true);
    EXPECT_EQ(mDevice.Texts(), (std::vector<std::string>{"draw 5 n4", "blend 1", "draw 5 n4", "filter 1"}));

    // Forced linear filtering keeps the device linear and remembers the
    // request, which the per-image paths may apply.
    mDevice.mCalls.clear();
    // With the filter forced, a request for point filtering neither flushes nor records anything.
    // The device stays linear, and the request waits in mRequestedLinearFilter.
    gX3DForceLinearFilter = true;
    mDevice.DrawBatch(5, nullptr, quad.data(), 4, false);
    mDevice.SetLinearBlendState(false);
    EXPECT_TRUE(mDevice.mLinearFilter);
    EXPECT_FALSE(mDevice.mRequestedLinearFilter);
    EXPECT_TRUE(mDevice.Texts().empty());
    // Applying the remembered request flushes the waiting quad first and then records "filter 0".
    mDevice.ApplyRequestedFilter();
    EXPECT_EQ(mDevice.Texts(), (std::vector<std::string>{"draw 5 n4", "filter 0"}));
}

TEST_F(X3DInterfaceImplTest, Scenes)
{
    // No scene to end: nothing happens.
    mDevice.EndScene();
    EXPECT_TRUE(mDevice.mCalls.empty());

    // A minimized host makes BeginScene fail before any call is recorded.
    mHost.mMinimized = true;
    EXPECT_FALSE(mDevice.BeginScene());
    EXPECT_TRUE(mDevice.mCalls.empty());
    mHost.mMinimized = false;

    // A refused frame also fails, and the scene stays inactive.
    mDevice.mFrameAllowed = false;
    EXPECT_FALSE(mDevice.BeginScene());
    EXPECT_FALSE(mDevice.mSceneActive);
    mDevice.mFrameAllowed = true;
    mDevice.mCalls.clear();

    // Twice begins one frame, which starts from normal blending and the
    // forced filter.
    mDevice.mDrawMode = 1;
    // Nonzero values show that BeginScene resets the draw mode and the draw count.
    mDevice.mDrawCount = 7;
    EXPECT_TRUE(mDevice.BeginScene());
    EXPECT_TRUE(mDevice.BeginScene());
    EXPECT_EQ(mDevice.Texts(), (std::vector<std::string>{"begin", "filter 0", "blend 0"}));
    EXPECT_EQ(mDevice.mDrawMode, 0);
    EXPECT_EQ(mDevice.mDrawCount, 0);

    // EndScene is expected to clear the last error text.
    gX3DLastErrorText = "old";
    mDevice.EndScene();
    EXPECT_FALSE(mDevice.mSceneActive);
    EXPECT_TRUE(gX3DLastErrorText.empty());
}

TEST_F(X3DInterfaceImplTest, InitReadsTheRealSizeAndTheDevice)
{
    // A stale error text and error code show that a successful Init clears both.
    gX3DLastErrorText = "old";
    mDevice.mErrorCode = 3;
    EXPECT_TRUE(mDevice.Init());
    EXPECT_EQ(mDevice.mRealWidth, 640);
    EXPECT_EQ(mDevice.mRealHeight, 480);
    EXPECT_EQ(mDevice.mErrorCode, 0);
    EXPECT_FLOAT_EQ(gX3DPixelOffset, 0.5f);
    EXPECT_TRUE(gX3DLastErrorText.empty());
    // The device's largest texture (64) is smaller than a page: shared
    // textures stay off even when wanted.
    EXPECT_FALSE(mDevice.mSharedTextures);
    // A failed device start makes Init return false.
    mDevice.mInitResult = false;
    EXPECT_FALSE(mDevice.Init());
}

// Transform stacks.

TransformMatrix Translation(float x, float y)
{
    TransformMatrix m;
    m.Translate(x, y);
    return m;
}

TransformMatrix Scaling(float x, float y)
{
    TransformMatrix m;
    m.Scale(x, y);
    return m;
}

void ExpectMatrix(const Matrix3& actual, const Matrix3& expected)
{
    // Compares all nine entries within 1e-5 and streams row and column, so a failure names the
    // entry that differs.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual.At(r, c), expected.At(r, c), 1e-5) << r << "," << c;
}

struct TransformStep
{
    // True pushes, false pops. A pop ignores the other fields.
    bool mPush;
    int mMatrix; // 0 the translation, 1 the scale
    bool mConcatenate;
    // With concatenation, chooses the order: inner gives top x m, outer gives m x top.
    bool mInner;
};

struct TransformCase
{
    const char* mName;
    bool mScreenTransform;
    bool mDeviceSupport;
    std::vector<TransformStep> mSteps;
    bool mOnDevice; // the steps worked on the device stack
    size_t mDepth;
    int mExpectedTop; // -1 none, 0 / 1 a matrix, 2 translation x scale, 3 scale x translation
    // How many "apply" records the steps leave. One is expected for each push or pop on the device
    // stack, even a pop of an empty stack.
    int mApplies;
};

TEST_F(X3DInterfaceImplTest, TransformStackTable)
{
    const TransformMatrix a = Translation(10, 20);
    const TransformMatrix b = Scaling(2, 3);
    // The indices match mExpectedTop: with a on the stack and b pushed, inner concatenation gives
    // a.Multiply(b), index 2, and outer gives b.Multiply(a), index 3.
    const Matrix3 tops[4] = {a, b, a.Multiply(b), b.Multiply(a)};
    const TransformCase cases[] = {
        {"a push without concatenation pushes m",
         false,
         true,
         {{true, 0, false, false}, {true, 1, false, false}},
         false,
         2,
         1,
         0},
        {"inner concatenation gives top x m",
         false,
         true,
         {{true, 0, false, false}, {true, 1, true, true}},
         false,
         2,
         2,
         0},
        {"outer concatenation gives m x top",
         false,
         true,
         {{true, 0, false, false}, {true, 1, true, false}},
         false,
         2,
         3,
         0},
        {"concatenation onto an empty stack pushes m", false, true, {{true, 1, true, true}}, false, 1, 1, 0},
        {"a pop on an empty stack leaves it empty", false, true, {{false, 0, false, false}}, false, 0, -1, 0},
        {"the screen transform selects the device stack",
         true,
         true,
         {{true, 0, false, false}, {true, 1, true, true}, {false, 0, false, false}},
         true,
         1,
         0,
         3},
        {"a device pop on an empty stack still applies",
         true,
         true,
         {{false, 0, false, false}},
         true,
         0,
         -1,
         1},
        {"without device support the software stack serves",
         true,
         false,
         {{true, 0, false, false}},
         false,
         1,
         0,
         0},
    };
    for (const TransformCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        TestX3DHost host;
        X3DRecordingDevice device(&host);
        // This global picks the device stack only when the device also supports transforms, as the
        // last case shows.
        gX3DScreenTransform = c.mScreenTransform;
        device.mDeviceTransformSupport = c.mDeviceSupport;
        for (const TransformStep& s : c.mSteps)
        {
            if (s.mPush)
                device.PushTransform(s.mMatrix == 0 ? a : b, s.mConcatenate, s.mInner);
            else
                device.PopTransform();
        }
        const std::vector<TransformMatrix>& used =
            c.mOnDevice ? device.mDeviceTransformStack : device.mTransformStack;
        const std::vector<TransformMatrix>& other =
            c.mOnDevice ? device.mTransformStack : device.mDeviceTransformStack;
        EXPECT_EQ(used.size(), c.mDepth);
        EXPECT_TRUE(other.empty());
        // Pop cases expect no top (-1), and an empty stack has no top to compare.
        if (c.mExpectedTop >= 0 && !used.empty())
            ExpectMatrix(used.back(), tops[c.mExpectedTop]);
        const std::vector<std::string> calls = device.Texts();
        // No scene was begun on this device, so every "apply" record comes from the steps.
        EXPECT_EQ(int(std::count(calls.begin(), calls.end(), "apply")), c.mApplies);
    }
}

TEST_F(X3DInterfaceImplTest, DeviceTransformDrawsPendingVerticesFirst)
{
    gX3DScreenTransform = true;
    mDevice.mDeviceTransformSupport = true;
    StartScene();
    std::vector<X3DVertex> quad = Vertices(4, 0);
    mDevice.DrawBatch(5, nullptr, quad.data(), 4, false);
    // A device transform changes how pending vertices would draw, so the quad is drawn before the
    // "apply".
    mDevice.PushTransform(Translation(1, 1), false, false);
    EXPECT_EQ(mDevice.Texts(), (std::vector<std::string>{"draw 5 n4", "apply"}));
}

TEST_F(X3DInterfaceImplTest, BaseAntiAliasedLineIsThePlainLine)
{
    // A device whose plain line records its arguments.
    struct LineDevice : X3DRecordingDevice
    {
        using X3DRecordingDevice::X3DRecordingDevice;
        std::vector<double> mLine;
        int mMode = -1;
        // Records the arguments of the plain line instead of drawing it.
        void DrawLine(double x1, double y1, double x2, double y2, const Color&, int drawMode) override
        {
            mLine = {x1, y1, x2, y2};
            mMode = drawMode;
        }
    };
    LineDevice device(&mHost);
    // Qualifying the call runs the base DrawLineAA and skips any override in X3DRecordingDevice.
    // It is expected to pass the same coordinates, unrounded, and the same draw mode to DrawLine.
    device.X3DInterface::DrawLineAA(1.5, 2.5, 30.25, 40.75, Color::White, 1);
    EXPECT_EQ(device.mLine, (std::vector<double>{1.5, 2.5, 30.25, 40.75}));
    EXPECT_EQ(device.mMode, 1);
}

// Texture bookkeeping.

std::unique_ptr<MemoryImage> OpaqueImage(GraphicsHost* host, int width, int height)
{
    std::unique_ptr<MemoryImage> image(new MemoryImage(host));
    // The size_t product keeps width times height from overflowing int. Every pixel gets one
    // opaque colour, which the cleanup test reads back.
    std::vector<uint32_t> pixels(size_t(width) * height, 0xFF204080);
    image->CopyBits(pixels.data(), width, height, true);
    return image;
}

TEST_F(X3DInterfaceImplTest, RemovingABoundTextureUnbindsItFirst)
{
    // Texture limits of 1 to 1024 let an 8 x 8 image get a texture.
    gTextureMinWidth = gTextureMinHeight = 1;
    gTextureMaxWidth = gTextureMaxHeight = 1024;
    gTextureSupportedFormats = 1;
    std::unique_ptr<MemoryImage> image = OpaqueImage(&mImages, 8, 8);
    StartScene();
    ASSERT_TRUE(mDevice.EnsureImageTexture(image.get()));
    X3DTextureDataPiece* piece = image->mTextureData->mPieces[0].Get();
    std::vector<X3DVertex> quad = Vertices(4, 0);
    // Binds the image's piece and leaves the quad pending, so removal has a bound texture and
    // undrawn vertices to deal with.
    mDevice.DrawBatch(5, piece, quad.data(), 4, false);
    mDevice.mCalls.clear();

    mDevice.RemoveImageTexture(image.get());
    // The pending quad is drawn before the unbind, and the unbind passes a null piece.
    EXPECT_EQ(mDevice.Texts(), (std::vector<std::string>{"draw 5 n4", "texture"}));
    EXPECT_EQ(mDevice.mCalls.back().mPiece, nullptr);
    EXPECT_FALSE(mDevice.mCurrentTexture);
    EXPECT_EQ(image->mTextureData, nullptr);
    EXPECT_EQ(mDevice.mTexturedImages.count(image.get()), 0u);
    mDevice.EndScene();
}

TEST_F(X3DInterfaceImplTest, CleanupDropsEveryTextureAndTheDeviceObjects)
{
    gTextureMinWidth = gTextureMinHeight = 1;
    gTextureMaxWidth = gTextureMaxHeight = 1024;
    gTextureSupportedFormats = 1;
    std::unique_ptr<MemoryImage> first = OpaqueImage(&mImages, 8, 8);
    std::unique_ptr<MemoryImage> second = OpaqueImage(&mImages, 4, 4);
    StartScene();
    ASSERT_TRUE(mDevice.EnsureImageTexture(first.get()));
    ASSERT_TRUE(mDevice.EnsureImageTexture(second.get()));
    std::vector<X3DVertex> quad = Vertices(4, 0);
    mDevice.DrawBatch(5, first->mTextureData->mPieces[0].Get(), quad.data(), 4, false);

    // Runs with two textured images, a bound piece and a pending quad.
    mDevice.Cleanup();
    EXPECT_EQ(first->mTextureData, nullptr);
    EXPECT_EQ(second->mTextureData, nullptr);
    EXPECT_TRUE(mDevice.mTexturedImages.empty());
    EXPECT_FALSE(mDevice.mCurrentTexture);
    // The device's own objects are released once.
    EXPECT_EQ(mDevice.mReleases, 1);
    EXPECT_EQ(mDevice.Draws().size(), 0u); // the pending quad is dropped, not drawn
    // The images still draw in software.
    EXPECT_EQ(first->GetBits()[0], 0xFF204080u);
}

// Reloads a picture of 4 x 4 pixels and counts the loads.
class CountingReload : public ImageReloadRequest
{
public:
    // Points at a counter owned by the test and shared by clones, so a load through a clone is
    // counted too.
    int* mLoads;
    explicit CountingReload(int* loads) : mLoads(loads) {}
    std::unique_ptr<ImageReloadRequest> Clone() const override
    {
        return std::unique_ptr<ImageReloadRequest>(new CountingReload(mLoads));
    }
    bool Load(DecodedImage& out) override
    {
        ++*mLoads;
        out.mWidth = out.mHeight = 4;
        out.mBits.reset(new uint32_t[17]);
        // Pixel i is 0xFF000000 | i, so texel (3, 3), row-major index 15, reads 0xFF00000F, and
        // index 5 reads 0xFF000005.
        for (int i = 0; i < 16; ++i)
            out.mBits[i] = 0xFF000000u | uint32_t(i);
        return true;
    }
    // A fixed path. SetLoadedPath keeps nothing.
    std::string GetLoadedPath() const override { return "reload.png"; }
    void SetLoadedPath(const std::string&) override {}
};

TEST_F(X3DInterfaceImplTest, PurgedImageIsReloadedUploadedAndPurgedAgain)
{
    gTextureMinWidth = gTextureMinHeight = 1;
    gTextureMaxWidth = gTextureMaxHeight = 1024;
    gTextureSupportedFormats = 1;
    // A host of its own, so the image made in the block below goes at the block's end and takes
    // its texture with it.
    X3DGraphicsHost host(nullptr);
    host.SetInterface(&mDevice);
    int loads = 0;
    {
        MemoryImage image(&host);
        // The image has a size but no pixels, so its texture has to come from the reload request.
        image.mWidth = image.mHeight = 4;
        image.mReloadRequest.reset(new CountingReload(&loads));
        // Asks for the pixels to be dropped again once they are uploaded.
        image.mPurgeAfterLoad = true;
        ASSERT_FALSE(image.HasPixelData());

        // A known counter value shows that the texture's use stamps the image.
        gDrawUpdateCount = 42;
        ASSERT_TRUE(mDevice.EnsureImageTexture(&image));
        EXPECT_EQ(loads, 1);
        EXPECT_EQ(image.mLastUseStamp, 42);
        EXPECT_EQ(image.mBits, nullptr); // purged again
        auto* piece = static_cast<MemoryTexturePiece*>(image.mTextureData->mPieces[0].Get());
        // The texel at (3, 3) proves the reloaded pixels reached the texture.
        EXPECT_EQ(piece->Texel32(3, 3), 0xFF00000Fu);
        // Drawing again uploads nothing and loads nothing.
        ASSERT_TRUE(mDevice.EnsureImageTexture(&image));
        EXPECT_EQ(loads, 1);
        EXPECT_EQ(piece->mUploads, 1);
        // The pixels come back from the texture when asked for.
        EXPECT_EQ(image.GetBits()[5], 0xFF000005u);
    }
    // The image's end took its texture with it.
    EXPECT_TRUE(mDevice.mTexturedImages.empty());
    // The test puts the draw counter back itself.
    gDrawUpdateCount = 0;
}

TEST_F(X3DInterfaceImplTest, FailedTextureDrawsNothingAndRecovers)
{
    gTextureMinWidth = gTextureMinHeight = 1;
    gTextureMaxWidth = gTextureMaxHeight = 1024;
    gTextureSupportedFormats = 1;
    std::unique_ptr<MemoryImage> image = OpaqueImage(&mImages, 8, 8);
    // Makes every new texture fail while the flag is set.
    mDevice.mTexturesFail = true;
    EXPECT_FALSE(mDevice.EnsureImageTexture(image.get()));
    // A failed texture still leaves texture data, with pixel format 0 and no texture to hand out.
    ASSERT_NE(image->mTextureData, nullptr);
    EXPECT_EQ(image->mTextureData->mPixelFormat, 0);
    int w = 8, h = 8;
    float uL, vT, uR, vB;
    EXPECT_EQ(image->mTextureData->GetTexture(0, 0, &w, &h, &uL, &vT, &uR, &vB), nullptr);
    EXPECT_FALSE(mDevice.ReadBackImageBits(image.get()));
    // Every way of drawing it draws nothing.
    const Rect src(0, 0, 8, 8);
    const Rect clip(0, 0, 100, 100);
    const TriVertex tri[3] = {{0, 0, 0, 0, 1, 0}, {8, 0, 1, 0, 1, 0}, {0, 8, 0, 1, 1, 0}};
    // No scene was begun, and each of these calls is expected to record no draw for the failed
    // image.
    mDevice.Blt(image.get(), 1, 1, src, Color::White, 0, true);
    mDevice.BltClipF(image.get(), 1, 1, src, &clip, Color::White, 0);
    mDevice.BltMirror(image.get(), 1, 1, src, Color::White, 0, false);
    mDevice.StretchBlt(image.get(), Rect(0, 0, 16, 16), src, &clip, Color::White, 0, false, false);
    mDevice.BltRotated(image.get(), 1, 1, &clip, Color::White, 0, 0.5, 4, 4, src);
    mDevice.StretchBltF(image.get(), FRect(0, 0, 16, 16), src, Color::White, 0, true);
    mDevice.DrawTrianglesTex(tri, 1, &clip, Color::White, 0, image.get(), 0, 0, false);
    // With no scene active, EndScene does nothing, so any draw left over would come from the calls
    // above.
    mDevice.EndScene();
    EXPECT_TRUE(mDevice.Draws().empty());

    mDevice.mTexturesFail = false;
    // Once the flag is cleared, the same image gets its texture.
    EXPECT_TRUE(mDevice.EnsureImageTexture(image.get()));

    // A wide picture made small whose new textures fail: its grid is new,
    // and nothing indexes it by the old size.
    std::unique_ptr<MemoryImage> wide = OpaqueImage(&mImages, 300, 40);
    ASSERT_TRUE(mDevice.EnsureImageTexture(wide.get()));
    const std::vector<uint32_t> small(64, 0xFF000000);
    // Shrinks the 300 x 40 image to 8 x 8, so its grid of textures has to be built again.
    wide->CopyBits(small.data(), 8, 8, true);
    mDevice.mTexturesFail = true;
    EXPECT_FALSE(mDevice.EnsureImageTexture(wide.get()));
    w = h = 8;
    // Column 260 lies only inside the old width, and it finds no texture in the new grid.
    EXPECT_EQ(wide->mTextureData->GetTexture(260, 0, &w, &h, &uL, &vT, &uR, &vB), nullptr);
    // Clears the calls so the check below sees only the Blt.
    mDevice.mCalls.clear();
    // A source rectangle of the old size draws nothing either.
    mDevice.Blt(wide.get(), 0, 0, Rect(0, 0, 300, 40), Color::White, 0, false);
    mDevice.EndScene();
    EXPECT_TRUE(mDevice.Draws().empty());
    mDevice.mTexturesFail = false;

    // An image of no size has nothing to draw.
    std::unique_ptr<MemoryImage> empty(new MemoryImage(&mImages));
    // A zero-size image gets no texture, and removing a texture it never had is expected to pass
    // quietly.
    empty->Create(0, 0);
    EXPECT_FALSE(mDevice.EnsureImageTexture(empty.get()));
    mDevice.RemoveImageTexture(empty.get());
}

}
