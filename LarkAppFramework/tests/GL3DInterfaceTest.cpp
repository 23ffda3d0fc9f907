// The OpenGL device on a real context (Mesa under Xvfb): textures drawn
// through the accelerated layer, read back from the window and from
// textures, and compared with the software drawing of the same picture.
#include "graphics/x3d/GL3DInterface.h"
#include "graphics/MemoryImage.h"
#include "graphics/x3d/GL3DTextureDataPiece.h"
#include "graphics/x3d/GLWindow.h"
#include "graphics/x3d/X3DGraphicsHost.h"
#include "graphics/x3d/X3DHost.h"
#include "graphics/x3d/X3DPixels.h"
#include "graphics/x3d/X3DSettings.h"
#include "graphics/x3d/X3DTextureData.h"
#include "tests/support/GLReadback.h"
#include "tests/support/PixelCompare.h"

#include "math/TransformMatrix.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// The window's side in pixels, also the host's display size and, unless a fixture changes it, its
// real size.
constexpr int kSize = 64;

// The device renders at the real size and shows on the display size; the offscreen fixture sets
// the real size to 32 on the 64-pixel window, so one rendered pixel covers 2 x 2 window pixels.
class WindowHost : public X3DHost
{
public:
    int32_t mRealWidth = kSize;
    int32_t mRealHeight = kSize;
    bool mOffscreen = false;

    int32_t GetRealWidth() override { return mRealWidth; }
    int32_t GetRealHeight() override { return mRealHeight; }
    int32_t GetDisplayWidth() override { return kSize; }
    int32_t GetDisplayHeight() override { return kSize; }
    bool WantsOffscreenFrame() override { return mOffscreen; }
};

// Colours are compared as hex strings so a failing check prints a readable value.
std::string Hex(uint32_t word)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%08X", word);
    return text;
}

// Red, green and blue only: the window has no alpha.
std::string Rgb(uint32_t word)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%06X", word & 0xFFFFFF);
    return text;
}

// 8 x 8 pixels of many colours and every kind of alpha.
std::vector<uint32_t> TestPattern()
{
    // Alpha runs along the diagonals through 0, 1, 127 and 128, 254 and 255 among others; red is x
    // * 36, green y * 36, blue x * y * 5. Pixel (3, 2), for instance, has alpha 200, red 108,
    // green 72, blue 30: 0xC86C481E.
    const uint32_t alphas[8] = {0, 1, 64, 127, 128, 200, 254, 255};
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.push_back(alphas[(x + y) % 8] << 24 | uint32_t(x * 36) << 16 | uint32_t(y * 36) << 8 |
                             uint32_t((x * y * 5) & 0xFF));
    return pixels;
}

// The window and its context come before the device, whose Init needs a current context, and the
// image host is connected last; TearDown undoes this in reverse.
class GL3DInterfaceTest : public testing::Test
{
protected:
    void SetUp() override { Start(); }

    // Kept apart from SetUp so a derived fixture can change mHost before the device is made.
    void Start()
    {
        std::string error;
        ASSERT_TRUE(mWindow.Create("GL3DInterfaceTest", kSize, kSize, SDL_WINDOW_SHOWN, &error)) << error;
        glViewport(0, 0, kSize, kSize);
        mDevice.reset(new GL3DInterface(&mHost));
        ASSERT_TRUE(mDevice->Init()) << gX3DLastErrorText;
        mImages.SetInterface(mDevice.get());
    }

    std::unique_ptr<MemoryImage> ImageOf(int width, int height, const std::vector<uint32_t>& pixels)
    {
        std::unique_ptr<MemoryImage> image(new MemoryImage(&mImages));
        image->CopyBits(pixels.data(), width, height, true);
        return image;
    }

    // The device goes while its context still exists; the pixel offset goes back to 0.5 because
    // Init on Mesa sets it to 0.
    void TearDown() override
    {
        mImages.SetInterface(nullptr);
        mDevice.reset();
        mWindow.Destroy();
        ResetX3DTextureSettings();
        gX3DPixelOffset = 0.5f;
    }

    void ClearWindow(uint32_t rgb)
    {
        glClearColor(Channel(rgb, 16) / 255.0f, Channel(rgb, 8) / 255.0f, Channel(rgb, 0) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The window's pixels as 0xAARRGGBB, row 0 at the top.
    std::vector<uint32_t> ReadWindow() { return ReadBackBuffer(kSize, kSize, false); }

    // The whole image at (x, y), piece by piece, as the plain blit does.
    void DrawImage(MemoryImage* image, float x, float y, int drawMode, uint32_t colour = 0xFFFFFFFF)
    {
        // A texture may be split into pieces no wider than gTextureMaxWidth; GetTexture narrows w
        // and h to the piece holding (px, py) and gives its texture coordinates, so the loop walks
        // pieces across, then down by the row's height. With a 16-pixel limit a 40-pixel row is
        // drawn as 16, 16 and 8.
        ASSERT_TRUE(mDevice->BeginScene());
        ASSERT_TRUE(mDevice->EnsureImageTexture(image));
        mDevice->SetDrawModeState(drawMode);
        mDevice->SetLinearBlendState(false);
        X3DTextureData* data = image->mTextureData;
        for (int py = 0; py < image->mHeight;)
        {
            int rowHeight = 0;
            for (int px = 0; px < image->mWidth;)
            {
                int w = image->mWidth - px, h = image->mHeight - py;
                float uL, vT, uR, vB;
                X3DTextureDataPiece* piece = data->GetTexture(px, py, &w, &h, &uL, &vT, &uR, &vB);
                ASSERT_NE(piece, nullptr);
                const float l = x + px, t = y + py, r = l + w, b = t + h;
                // Left-top, left-bottom, right-top, right-bottom: the order a triangle strip needs
                // for two triangles covering the rectangle.
                const X3DVertex quad[4] = {{l, t, 0, colour, uL, vT},
                                           {l, b, 0, colour, uL, vB},
                                           {r, t, 0, colour, uR, vT},
                                           {r, b, 0, colour, uR, vB}};
                mDevice->DrawBatch(X3DPRIM_TRIANGLESTRIP, piece, quad, 4, false);
                px += w;
                rowHeight = h;
            }
            py += rowHeight;
        }
    }

    // With no piece the quad is filled with the vertex colour, which must already be
    // premultiplied.
    void FillQuad(float l, float t, float r, float b, uint32_t premultiplied)
    {
        ASSERT_TRUE(mDevice->BeginScene());
        const X3DVertex quad[4] = {{l, t, 0, premultiplied, 0, 0},
                                   {l, b, 0, premultiplied, 0, 0},
                                   {r, t, 0, premultiplied, 0, 0},
                                   {r, b, 0, premultiplied, 0, 0}};
        mDevice->DrawBatch(X3DPRIM_TRIANGLESTRIP, nullptr, quad, 4, false);
    }

    WindowHost mHost;
    GLWindow mWindow;
    // Held by pointer so TearDown can end the device before the window; the device keeps the
    // address of mHost, declared earlier.
    std::unique_ptr<GL3DInterface> mDevice;
    // Images made in a test reach the device through this host, so an image
    // that goes takes its texture with it.
    X3DGraphicsHost mImages{nullptr};
};

// After Init on Mesa: no half-pixel offset, texture width held at 1024, ARGB8888 as the one
// format, and framebuffers available for rendering to images.
TEST_F(GL3DInterfaceTest, ProbeOfMesa)
{
    EXPECT_FLOAT_EQ(gX3DPixelOffset, 0.0f);
    EXPECT_EQ(gTextureMaxWidth, 1024); // capped
    EXPECT_EQ(gTextureMinWidth, 1);
    EXPECT_EQ(gTextureSupportedFormats, uint32_t(X3DFORMAT_ARGB8888));
    EXPECT_TRUE(mDevice->mFramebufferSupported);
    EXPECT_TRUE(mDevice->IsValid());
}

// Twice the driver's maximum and a zero width must both return false; a clean glGetError
// afterwards shows the refusals left no GL error pending.
TEST_F(GL3DInterfaceTest, ATextureOpenGLRefusesIsReportedAsFailure)
{
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    RefPtr<GL3DTextureDataPiece> piece(new GL3DTextureDataPiece());
    EXPECT_FALSE(piece->CreateTexture(mDevice.get(), maxSize * 2, 4, X3DFORMAT_ARGB8888, nullptr, false));
    EXPECT_FALSE(piece->CreateTexture(mDevice.get(), 0, 4, X3DFORMAT_ARGB8888, nullptr, false));
    mDevice->SetTextureState(nullptr);
    // The device goes on working.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::unique_ptr<MemoryImage> image = ImageOf(1, 1, {0xFFFFFFFF});
    EXPECT_TRUE(mDevice->EnsureImageTexture(image.get()));
}

// An opaque 8 x 8 gradient drawn 1:1 must read back bit for bit; pixel 10, say, is red 40, green
// 225, blue 70, 0xFF28E146. The window keeps no alpha, so FF is forced on its side, and the pixels
// just above and just right of the image stay black, so nothing shifts or bleeds.
TEST_F(GL3DInterfaceTest, TexturedQuadReadsBackExactly)
{
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 64; ++i)
        pixels.push_back(0xFF000000u | uint32_t(i * 4) << 16 | uint32_t(255 - i * 3) << 8 |
                         uint32_t(i * 7 % 256));
    std::unique_ptr<MemoryImage> image = ImageOf(8, 8, pixels);
    ClearWindow(0x000000);
    DrawImage(image.get(), 10, 20, 0);
    mDevice->EndScene();
    const std::vector<uint32_t> window = ReadWindow();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(Hex(window[size_t(20 + y) * kSize + 10 + x] | 0xFF000000u),
                      Hex(pixels[size_t(y * 8 + x)]))
                << x << "," << y;
    EXPECT_EQ(window[size_t(19) * kSize + 10] & 0xFFFFFF, 0u);
    EXPECT_EQ(window[size_t(20) * kSize + 18] & 0xFFFFFF, 0u);
}

// Every draw mode against MemoryImage drawing the same picture onto the
// same background, within 2 levels per channel.
TEST_F(GL3DInterfaceTest, BlendModesMatchTheSoftwarePath)
{
    struct Case
    {
        const char* mName;
        int mDrawMode;
        uint32_t mBackground;
    };
    // Mode 0 blends normally and 1 adds; over 0xE0E0E0 the additive sums pass 255, so clamping is
    // compared too.
    const Case cases[] = {
        {"normal over a colour", 0, 0x336699},
        {"normal over white", 0, 0xFFFFFF},
        {"additive over a colour", 1, 0x336699},
        {"additive saturates", 1, 0xE0E0E0},
    };
    const std::vector<uint32_t> pattern = TestPattern();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::unique_ptr<MemoryImage> source = ImageOf(8, 8, pattern);
        ClearWindow(c.mBackground);
        DrawImage(source.get(), 4, 4, c.mDrawMode);
        mDevice->EndScene();
        const std::vector<uint32_t> window = ReadWindow();

        // The software reference is the same blit at (4, 4) onto a 16 x 16 opaque background,
        // matching the window's top-left 16 x 16.
        std::vector<uint32_t> background(size_t(16) * 16, 0xFF000000u | c.mBackground);
        std::unique_ptr<MemoryImage> software = ImageOf(16, 16, background);
        software->Blt(source.get(), 4, 4, Rect(0, 0, 8, 8), Color::White, c.mDrawMode);
        const uint32_t* expected = software->GetBits();
        int worst = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const int d = ColourDistance(window[size_t(y) * kSize + x], expected[y * 16 + x]);
                EXPECT_LE(d, 2) << x << "," << y << " gl " << Hex(window[size_t(y) * kSize + x])
                                << " software " << Hex(expected[y * 16 + x]);
                worst = std::max(worst, d);
            }
        RecordProperty(std::string("worst_") + std::to_string(c.mDrawMode), worst);
    }
}

// The device must leave the colours in the caller's vertices as they were, both through a batch
// and straight through DrawPrimitives with varying colours flagged.
TEST_F(GL3DInterfaceTest, PerVertexColoursLeaveTheCallersVerticesAlone)
{
    ClearWindow(0x000000);
    ASSERT_TRUE(mDevice->BeginScene());
    const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
    X3DVertex quad[4] = {
        {0, 0, 0, red, 0, 0}, {0, 32, 0, red, 0, 0}, {32, 0, 0, blue, 0, 0}, {32, 32, 0, blue, 0, 0}};
    const std::vector<X3DVertex> before(quad, quad + 4);
    mDevice->DrawBatch(X3DPRIM_TRIANGLESTRIP, nullptr, quad, 4, true);
    mDevice->FlushBatch();
    // Straight to the device as well.
    mDevice->mVertexColoursVary = true;
    mDevice->DrawPrimitives(X3DPRIM_TRIANGLESTRIP, quad, 4);
    mDevice->mVertexColoursVary = false;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Hex(quad[i].mColor), Hex(before[size_t(i)].mColor)) << i;
    mDevice->EndScene();
    const std::vector<uint32_t> window = ReadWindow();
    // Shaded from red on the left to blue on the right.
    EXPECT_LE(ColourDistance(window[size_t(16) * kSize + 0], 0xFF0000), 8) << Rgb(window[size_t(16) * kSize]);
    EXPECT_LE(ColourDistance(window[size_t(16) * kSize + 31], 0x0000FF), 8)
        << Rgb(window[size_t(16) * kSize + 31]);
}

TEST_F(GL3DInterfaceTest, DeviceTransformsMoveWhatIsDrawn)
{
    // The screen transform selects the device stack, which OpenGL applies.
    struct ScreenTransform
    {
        // The destructor clears the global even when an ASSERT leaves the test early.
        ScreenTransform() { gX3DScreenTransform = true; }
        ~ScreenTransform() { gX3DScreenTransform = false; }
    } screenTransform;
    TransformMatrix move;
    move.Translate(10, 20);
    TransformMatrix twice;
    twice.Scale(2, 2);
    ClearWindow(0x000000);
    ASSERT_TRUE(mDevice->BeginScene());
    mDevice->PushTransform(move, false, false);
    FillQuad(0, 0, 4, 4, 0xFFFF0000);
    mDevice->PushTransform(twice, true, true); // scaled first, then moved
    FillQuad(20, 0, 24, 4, 0xFF0000FF);
    mDevice->PopTransform();
    mDevice->PopTransform();
    FillQuad(0, 0, 2, 2, 0xFF00FF00);
    mDevice->EndScene();
    EXPECT_TRUE(mDevice->mDeviceTransformStack.empty());
    EXPECT_TRUE(mDevice->mTransformStack.empty());

    // Red 0..4 moved by (10, 20) covers 10..13 and 20..23; blue 20..24 by 0..4 doubles to 40..48
    // by 0..8, then moves to 50..57 by 20..27, so (58, 28) is just outside; green is drawn at the
    // identity.
    const std::vector<uint32_t> window = ReadWindow();
    auto at = [&window](int x, int y) { return Rgb(window[size_t(y) * kSize + x]); };
    EXPECT_EQ(at(11, 21), "FF0000");
    EXPECT_EQ(at(13, 23), "FF0000");
    EXPECT_EQ(at(9, 21), "000000");
    EXPECT_EQ(at(14, 24), "000000");
    EXPECT_EQ(at(51, 21), "0000FF"); // (20, 0) x 2 + (10, 20)
    EXPECT_EQ(at(57, 27), "0000FF");
    EXPECT_EQ(at(58, 28), "000000");
    EXPECT_EQ(at(1, 1), "00FF00"); // the identity again after the pops
}

TEST_F(GL3DInterfaceTest, UploadsAndReadBackInEitherChannelOrder)
{
    const std::vector<uint32_t> pattern = TestPattern();
    for (bool bgra : {true, false})
    {
        SCOPED_TRACE(bgra ? "BGRA" : "RGBA");
        // Both orders are forced, whatever ChooseFormats picked for this driver, so each upload
        // and read path runs here.
        mDevice->mUploadFormat = mDevice->mReadFormat = bgra ? GL_BGRA : GL_RGBA;
        // 32-bit pixels, and the same picture as palette indices.
        std::unique_ptr<MemoryImage> image = ImageOf(8, 8, pattern);
        std::unique_ptr<MemoryImage> palettized = ImageOf(8, 8, pattern);
        ASSERT_TRUE(palettized->Palettize());
        for (MemoryImage* picture : {image.get(), palettized.get()})
        {
            // The image's pixels, indices and palette are taken away, so ReadBackImageBits must
            // rebuild mBits from the texture alone; the texture holds premultiplied colour, so the
            // expected word is the pattern premultiplied and unpremultiplied again, which loses
            // precision at low alpha.
            ASSERT_TRUE(mDevice->EnsureImageTexture(picture));
            picture->mBits.reset();
            picture->mColorIndices.reset();
            std::unique_ptr<uint32_t[]> palette = std::move(picture->mPalette);
            ASSERT_TRUE(mDevice->ReadBackImageBits(picture));
            for (int i = 0; i < 64; ++i)
                EXPECT_EQ(Hex(picture->mBits[size_t(i)]),
                          Hex(UnpremultiplyWord(PremultiplyWord(pattern[size_t(i)]))))
                    << i;
            mDevice->RemoveImageTexture(picture);
        }
        // The palette lent for the upload went back to the image.
        std::unique_ptr<MemoryImage> again = ImageOf(8, 8, pattern);
        ASSERT_TRUE(again->Palettize());
        // An unchanged first entry and IsPaletteLent false show the palette came back intact.
        const uint32_t first = again->mPalette[0];
        ASSERT_TRUE(mDevice->EnsureImageTexture(again.get()));
        EXPECT_EQ(Hex(again->mPalette[0]), Hex(first));
        EXPECT_FALSE(mDevice->IsPaletteLent());
        // And the drawn picture has its colours where they belong.
        ClearWindow(0x000000);
        // Opaque red then blue: a swapped channel order would show them as blue then red.
        std::unique_ptr<MemoryImage> opaque = ImageOf(2, 1, {0xFFFF0000, 0xFF0000FF});
        DrawImage(opaque.get(), 0, 0, 0);
        mDevice->EndScene();
        const std::vector<uint32_t> window = ReadWindow();
        EXPECT_EQ(Rgb(window[0]), "FF0000");
        EXPECT_EQ(Rgb(window[1]), "0000FF");
        mDevice->RemoveImageTexture(again.get());
        mDevice->RemoveImageTexture(opaque.get());
    }
}

TEST_F(GL3DInterfaceTest, RenderToImageThroughAFramebuffer)
{
    ClearWindow(0x102030);
    MemoryImage target(&mImages);
    target.Create(32, 16);
    // The canvas has the target's size and the target is flagged as having no current pixels; 32
    // pixels fit one piece, so there is no next piece, and outside the fills the target reads back
    // as 0.
    Image* canvas = mDevice->BeginRenderToImage(&target, true);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->mWidth, 32);
    EXPECT_EQ(canvas->mHeight, 16);
    EXPECT_NE(target.mTextureFlags & X3DTEX_NO_PIXELS, 0u);
    FillQuad(4, 2, 12, 6, 0xFFFF0000);
    // Premultiplied as FillQuad needs; the readback is unpremultiplied, so the expected value is
    // that round trip, not 0x8000FF00.
    FillQuad(20, 8, 32, 16, PremultiplyWord(0x8000FF00));
    EXPECT_FALSE(mDevice->NextRenderTargetPiece());
    mDevice->EndRenderToImage(canvas);

    ASSERT_TRUE(mDevice->ReadBackImageBits(&target));
    const uint32_t* bits = target.mBits.get();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
        {
            uint32_t expected = 0;
            if (x >= 4 && x < 12 && y >= 2 && y < 6)
                expected = 0xFFFF0000;
            else if (x >= 20 && y >= 8)
                expected = UnpremultiplyWord(PremultiplyWord(0x8000FF00));
            EXPECT_EQ(Hex(bits[y * 32 + x]), Hex(expected)) << x << "," << y;
        }
    // The window kept its own picture.
    const std::vector<uint32_t> window = ReadWindow();
    // (5, 3) lies inside the red fill's coordinates, so the clear colour there shows nothing
    // reached the window.
    EXPECT_EQ(Rgb(window[size_t(3) * kSize + 5]), "102030");
    mDevice->RemoveImageTexture(&target);
}

TEST_F(GL3DInterfaceTest, RenderToImageOverSeveralPieces)
{
    gTextureMaxWidth = 16; // 40 pixels: pieces of 16, 16 and 8
    MemoryImage target(&mImages);
    target.Create(40, 8);
    Image* canvas = mDevice->BeginRenderToImage(&target, true);
    ASSERT_NE(canvas, nullptr);
    int pieces = 0;
    // The same quad is drawn once per piece until NextRenderTargetPiece reports no more; it spans
    // all three, and the readback shows the parts meet with no gap.
    do
    {
        ++pieces;
        FillQuad(2, 1, 38, 7, 0xFF00FF00);
    } while (mDevice->NextRenderTargetPiece());
    mDevice->EndRenderToImage(canvas);
    EXPECT_EQ(pieces, 3);
    ASSERT_EQ(target.mTextureData->mPieces.size(), 3u);

    ASSERT_TRUE(mDevice->ReadBackImageBits(&target));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const bool inside = x >= 2 && x < 38 && y >= 1 && y < 7;
            EXPECT_EQ(Hex(target.mBits[size_t(y * 40 + x)]), inside ? "FF00FF00" : "00000000")
                << x << "," << y;
        }
    mDevice->RemoveImageTexture(&target);
}

class GL3DOffscreenTest : public GL3DInterfaceTest
{
protected:
    void SetUp() override
    {
        // Set before Start, so Init sees a 32 x 32 real size and an offscreen frame on the 64 x 64
        // window.
        mHost.mOffscreen = true;
        mHost.mRealWidth = mHost.mRealHeight = 32;
        Start();
    }
};

TEST_F(GL3DOffscreenTest, ScaledFrameIsShownInThePresentRectangle)
{
    // The frame is drawn into the 32-pixel screen texture and EndScene puts it on the window: red
    // fills the real top-left quarter, blue the bottom-right, so (10, 10) is red, (50, 50) blue
    // and (50, 10) black, which also shows the frame is not flipped.
    ASSERT_TRUE(mDevice->mScreenTexture);
    EXPECT_EQ(mDevice->mScreenTexture->mWidth, 32);
    ClearWindow(0x000000);
    FillQuad(0, 0, 16, 16, 0xFFFF0000);
    FillQuad(16, 16, 32, 32, 0xFF0000FF);
    mDevice->EndScene();
    const std::vector<uint32_t> window = ReadWindow();
    // Each real pixel covers 2 x 2 window pixels; the frame stands upright.
    EXPECT_EQ(Rgb(window[size_t(10) * kSize + 10]), "FF0000");
    EXPECT_EQ(Rgb(window[size_t(50) * kSize + 50]), "0000FF");
    EXPECT_EQ(Rgb(window[size_t(10) * kSize + 50]), "000000");
    EXPECT_TRUE(mDevice->Present());
}

TEST_F(GL3DOffscreenTest, RenderToImageOnAScaledDisplayDrawsIntoTheImage)
{
    MemoryImage target(&mImages);
    target.Create(8, 8);
    // While the offscreen frame is in use, rendering to an image still fills the 8 x 8 target in
    // its own pixels, first to last.
    Image* canvas = mDevice->BeginRenderToImage(&target, true);
    ASSERT_NE(canvas, nullptr);
    FillQuad(0, 0, 8, 8, 0xFF00FF00);
    mDevice->EndRenderToImage(canvas);
    ASSERT_TRUE(mDevice->ReadBackImageBits(&target));
    EXPECT_EQ(Hex(target.mBits[0]), "FF00FF00");
    EXPECT_EQ(Hex(target.mBits[63]), "FF00FF00");
    mDevice->RemoveImageTexture(&target);
}

}
