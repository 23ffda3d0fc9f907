// One reference scene drawn through Graphics twice: in software into a
// MemoryImage, and through the accelerated layer into an OpenGL window
// (Mesa under Xvfb). The two pictures are written as PNG files and must
// agree within 2 levels on their opaque content. Set GLIMMER_SNAPSHOT_DIR to
// keep the PNG files in that folder.
#include "graphics/Graphics.h"

#include "math/TransformMatrix.h"
#include "graphics/GraphicsHost.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/x3d/GL3DInterface.h"
#include "graphics/x3d/GLWindow.h"
#include "graphics/x3d/X3DGraphicsHost.h"
#include "graphics/x3d/X3DHost.h"
#include "graphics/x3d/X3DImage.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "raster/SoftwareTriangleTable.h"
#include "support/FontTestSupport.h"
#include "tests/support/GLReadback.h"
#include "tests/support/GLSnapshotTest.h"
#include "tests/support/PixelCompare.h"
#include "tests/support/TestFolder.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

constexpr int kWidth = 160;
constexpr int kHeight = 120;
const double kPi = 3.14159265358979323846;

// A 16 x 16 opaque picture: four coloured quarters with a diagonal.
std::unique_ptr<MemoryImage> Sprite()
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            uint32_t word =
                (x < 8) == (y < 8) ? (x < 8 ? 0xFFE04030 : 0xFF30C060) : (x < 8 ? 0xFF3070E0 : 0xFFF0E0A0);
            if (x == y)
                word = 0xFFFFFFFF;
            pixels.push_back(word);
        }
    std::unique_ptr<MemoryImage> image(new MemoryImage());
    image->CopyBits(pixels.data(), 16, 16, true);
    return image;
}

// The reference scene: fills (opaque, translucent, additive), plain,
// coloured, stretched and turned blits, and text of a bitmap font at scale 2.
void DrawScene(Graphics& g, MemoryImage* sprite, Font* font)
{
    g.SetColor(Color(24, 32, 64));
    g.FillRect(0, 0, kWidth, kHeight);
    g.SetColor(Color(200, 60, 40));
    g.FillRect(8, 8, 40, 24);
    g.SetColor(Color(40, 200, 255, 128));
    g.FillRect(28, 20, 40, 24);
    g.SetDrawMode(1);
    g.SetColor(Color(60, 60, 0));
    g.FillRect(40, 4, 20, 40);
    g.SetDrawMode(0);

    g.DrawImage(sprite, 80, 8);
    g.SetColor(Color(255, 160, 64));
    g.SetColorizeImages(true);
    g.DrawImage(sprite, 100, 8);
    g.SetColorizeImages(false);
    g.SetFastStretch(true);
    g.DrawImageStretch(sprite, Rect(120, 8, 32, 32), Rect(0, 0, 16, 16));
    g.DrawImageRotated(sprite, 80, 30, kPi / 2);

    g.SetFont(font);
    g.SetColor(Color::White);
    g.DrawString("ABVC", 8, 100);
    g.SetColor(Color(255, 220, 0));
    g.DrawString("CAB", 90, 100);
}

std::unique_ptr<MemoryImage> ImageOfPixels(const std::vector<uint32_t>& pixels)
{
    std::unique_ptr<MemoryImage> image(new MemoryImage(nullptr));
    image->CopyBits(pixels.data(), kWidth, kHeight, true);
    return image;
}

class GraphicsSnapshotTest : public GLSnapshotTest
{
protected:
    GraphicsSnapshotTest() : GLSnapshotTest(kWidth, kHeight) {}
    void SetUp() override { OpenWindow("GraphicsSnapshotTest"); }
    void TearDown() override { CloseWindow(); }
};

}

TEST_F(GraphicsSnapshotTest, SoftwareAndOpenGLAgreeOnTheReferenceScene)
{
    FontTest::RecordingFontHost fontHost;
    std::unique_ptr<ImageFont> font(new ImageFont(&fontHost, FontTest::FixturePath("blocks.txt"), false));
    ASSERT_TRUE(font->IsLoaded()) << fontHost.AllErrors();
    font->SetScale(2.0f); // pre-scaled images on, the default
    ASSERT_TRUE(font->mPreScaledImages);
    std::unique_ptr<MemoryImage> sprite = Sprite();

    std::unique_ptr<MemoryImage> software(new MemoryImage(nullptr));
    software->Create(kWidth, kHeight);
    {
        Graphics g(software.get());
        DrawScene(g, sprite.get(), font.get());
    }

    X3DImage screen(mDevice.get(), kWidth, kHeight);
    ASSERT_TRUE(mDevice->BeginScene());
    {
        Graphics g(&screen);
        DrawScene(g, sprite.get(), font.get());
    }
    mDevice->EndScene();
    std::unique_ptr<MemoryImage> accelerated = ImageOfPixels(ReadBackBuffer(kWidth, kHeight, true));

    TestFolder folder;
    EXPECT_TRUE(ImageLib::WriteMemoryImagePNG(*software, SnapshotPngPath(folder, "software.png")));
    EXPECT_TRUE(ImageLib::WriteMemoryImagePNG(*accelerated, SnapshotPngPath(folder, "opengl.png")));

    // The whole scene is opaque (it starts with an opaque fill).
    int differing = 0;
    const uint32_t* a = software->GetBits();
    const uint32_t* b = accelerated->GetBits();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const size_t i = size_t(y) * kWidth + x;
            ASSERT_EQ(a[i] >> 24, 0xFFu) << x << "," << y;
            if (ColourDistance(a[i], b[i]) > 2 && ++differing <= 10)
                ADD_FAILURE() << "pixel " << x << "," << y << std::hex << ": software " << a[i] << ", OpenGL "
                              << b[i];
        }
    EXPECT_EQ(differing, 0);
    // The text lit its glyphs in both: 'A' at scale 2 is a block 8 wide
    // from the pen, 16 high above the baseline.
    for (const uint32_t* picture : {a, b})
    {
        EXPECT_LE(ColourDistance(picture[size_t(90) * kWidth + 9], 0xFFFFFFFF), 2);
        EXPECT_LE(ColourDistance(picture[size_t(99) * kWidth + 15], 0xFFFFFFFF), 2);
        EXPECT_GT(ColourDistance(picture[size_t(90) * kWidth + 16], 0xFFFFFFFF), 100);
    }

    font.reset();
    sprite.reset();
}
