// A two-element scenery read from a background file with palettized
// pictures, drawn in software into a MemoryImage and through the
// accelerated layer into an OpenGL window (Mesa under Xvfb): the two
// pictures must agree within 2 levels, and the contrast setting must show.
#include "scenery/BackgroundMgr.h"

#include "common/TuningTables.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsHost.h"
#include "graphics/MemoryImage.h"
#include "graphics/x3d/GL3DInterface.h"
#include "graphics/x3d/GLWindow.h"
#include "graphics/x3d/X3DGraphicsHost.h"
#include "graphics/x3d/X3DHost.h"
#include "graphics/x3d/X3DImage.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/ImageLoader.h"
#include "imagecodecs/PNGCodec.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "raster/SoftwareTriangleTable.h"
#include "tests/support/GLReadback.h"
#include "tests/support/GLSnapshotTest.h"
#include "tests/support/PixelCompare.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WorkingFolder.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// The frame size; the sky picture written at the test's start has the same 512 x 384 size, so it
// fills every pixel of both drawings.
constexpr int kWidth = 512;
constexpr int kHeight = 384;

// An opaque palettized picture: stripes of four colours of the seed.
void WritePicture(const TestFolder& folder, const std::string& name, int width, int height, uint32_t seed)
{
    // Only colour indices 0 to 3 are used: each index is (x / 8 + y / 8) mod 4, which gives
    // diagonal bands 8 pixels wide. For example, x 17, y 3 gives (2 + 0) mod 4 = 2.
    ImageLib::Image image(width, height, true);
    for (int i = 0; i < width * height; ++i)
        image.mColorIndices[i] = static_cast<uint8_t>((i % width / 8 + i / width / 8) % 4);
    // Every one of the 256 entries gets alpha 0xFF, so the picture is opaque. The RGB part comes
    // from the seed, so seeds 7 and 13 give the sky and the house different colours.
    for (uint32_t i = 0; i < 256; ++i)
        image.mPalette[i] = 0xFF000000u | ((seed * (i + 3) * 2654435761u) & 0xFFFFFF);
    const std::string path = folder.Path("images/background/" + name);
    // The parent folders are created first, so the write into the nested images/background/ folder
    // has a place to go.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // ASSERT_TRUE in a void helper only returns from the helper, so the test body goes on after a
    // failed write.
    ASSERT_TRUE(ImageLib::WritePNGImage(path, &image));
}

class BackgroundSnapshotTest : public GLSnapshotTest
{
protected:
    BackgroundSnapshotTest() : GLSnapshotTest(kWidth, kHeight) {}

    // The PNG readers are installed before the window opens, and both happen before any test body
    // parses or draws the scenery.
    void SetUp() override
    {
        ImageLib::InstallDefaultReaders();
        BuildTuningTables();
        OpenWindow("BackgroundSnapshotTest");
    }

    void TearDown() override
    {
        // Puts the contrast global back to 0.25, the value the test starts from, because the test
        // body lowers it to 0.
        gBackgroundContrast = 0.25f;
        CloseWindow();
    }
};

// Returns a fresh black 512 x 384 software picture of the scenery, drawn the same way as the
// OpenGL pass, so the two can be compared pixel by pixel.
std::unique_ptr<MemoryImage> DrawSoftware(BackgroundMgr& manager)
{
    std::unique_ptr<MemoryImage> image(new MemoryImage(nullptr));
    image->Create(kWidth, kHeight);
    Graphics g(image.get());
    g.SetColor(Color(0, 0, 0));
    g.FillRect(0, 0, kWidth, kHeight);
    manager.DrawVisibleElements(&g);
    image->GetBits();
    return image;
}

}

TEST_F(BackgroundSnapshotTest, SoftwareAndOpenGLAgree)
{
    TestFolder folder;
    // The folder is made the working folder, so the relative path handed to Parse below finds the
    // file written with folder.Write.
    WorkingFolder working(folder.Path());
    WritePicture(folder, "sky.png", 512, 384, 7);
    WritePicture(folder, "house.png", 120, 90, 13);
    folder.Write("levels/backgrounds/two.xml",
                 "<Image path=\"sky.png\"/>\n<Image path=\"house.png\" x=\"200\" y=\"380\" yanchor=\"1\"/>\n");
    gBackgroundContrast = 0.25f;
    BackgroundMgr manager(nullptr);
    // On failure, the parser's own error text is added to the message.
    ASSERT_TRUE(manager.Parse("levels/backgrounds/two.xml", false)) << manager.GetErrorText().ToUTF8();
    ASSERT_EQ(manager.GetElementCount(), 2);

    std::unique_ptr<MemoryImage> software = DrawSoftware(manager);
    // The OpenGL pass repeats the software steps: a black fill, then the same elements, between
    // BeginScene and EndScene.
    X3DImage screen(mDevice.get(), kWidth, kHeight);
    ASSERT_TRUE(mDevice->BeginScene());
    {
        Graphics g(&screen);
        g.SetColor(Color(0, 0, 0));
        g.FillRect(0, 0, kWidth, kHeight);
        manager.DrawVisibleElements(&g);
    }
    mDevice->EndScene();
    const std::vector<uint32_t> accelerated = ReadBackBuffer(kWidth, kHeight, true);
    const uint32_t* a = software->GetBits();
    int differing = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        // Because of &&, the count goes up only for pixels more than 2 levels apart. Each such
        // pixel is counted, but only the first 10 are reported.
        if (ColourDistance(a[i], accelerated[i]) > 2 && ++differing <= 10)
            ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth << std::hex << ": software " << a[i]
                          << ", OpenGL " << accelerated[i];
    }
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(ImageLib::WriteMemoryImagePNG(*software, SnapshotPngPath(folder, "scenery_software.png")));
    // The house stands on the sky.
    EXPECT_NE(a[size_t(350) * kWidth + 250] & 0xFFFFFF, a[size_t(350) * kWidth + 50] & 0xFFFFFF);

    // The contrast setting recolours what is drawn.
    gBackgroundContrast = 0.0f;
    // Changing the global alone is not enough: ApplyContrast must run so that the next drawing
    // uses contrast 0. More than half of the pixels must then move by more than 2 levels.
    manager.ApplyContrast();
    std::unique_ptr<MemoryImage> flat = DrawSoftware(manager);
    int changed = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
        changed += ColourDistance(a[i], flat->GetBits()[i]) > 2;
    EXPECT_GT(changed, kWidth * kHeight / 2);
}
