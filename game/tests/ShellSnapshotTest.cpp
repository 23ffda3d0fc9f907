// The loading screen and a paddle transition over it, drawn from the
// build's data set in software into a MemoryImage and through the
// accelerated layer into an OpenGL window (Mesa under Xvfb). The two
// pictures must agree, and both are written as PNG files
// (GLIMMER_SNAPSHOT_DIR keeps them).
#include "effects/TransitionScreen_Orb.h"
#include "effects/TransitionScreen_Paddle.h"
#include "shell/LoadingScreen.h"
#include "common/ResourceIds.h"

#include "files/FileUtil.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/x3d/X3DImage.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "imagecodecs/ImageLoader.h"
#include "parse/Localizer.h"
#include "resources/ResourceManager.h"
#include "tests/support/GLReadback.h"
#include "tests/support/GLSnapshotTest.h"
#include "tests/support/PixelCompare.h"
#include "tests/support/ResourceTestSupport.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TraceApp.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
const std::string kDataSet = GLIMMER_DATA_SET_DIR;

// Sounds as the manifest names them, without extension.
class DataSetSounds : public ResourceTest::RecordingSoundManager
{
public:
    int32_t LoadSoundByName(const std::string& fileName) override
    {
        for (const char* ext : {"", ".ogg", ".wav"})
        {
            if (FileExists(fileName + ext))
                return RecordingSoundManager::LoadSoundByName(fileName + ext);
        }
        return -1;
    }
};

class ShellApp : public TraceApp, public LoadingScreenHost, public TransitionHost
{
public:
    ShellApp()
    {
        mSoundManager = new DataSetSounds();
        mWidth = kWidth;
        mHeight = kHeight;
    }
    void PlayMusicTrack(int32_t, bool) override {}
    void OnLoadingDone() override {}
    bool IsInitGroupLoaded() const override { return true; }
    bool HasLoadFailed() const override { return false; }
    void RemoveTransition() override {}
    void UpdateScreenTransitionFlags() override {}
};

class ShellSnapshotTest : public GLSnapshotTest
{
protected:
    ShellSnapshotTest() : GLSnapshotTest(kWidth, kHeight) {}

    void SetUp() override
    {
        ImageLib::InstallDefaultReaders();
        mApp.reset(new ShellApp());
        OpenWindow("ShellSnapshotTest");
    }

    void TearDown() override
    {
        for (const char* group : {"LoadingScreen", "Init"})
            mApp->mResourceManager->DeleteResources(group);
        CloseWindow();
        mApp.reset();
    }

    // The groups the loading screen draws from, bound, and the string table.
    void LoadData()
    {
        ResourceManager& manager = *mApp->mResourceManager;
        manager.SetParamSubValue("images", "images");
        manager.SetParamSubValue("fonts", "fonts");
        ASSERT_TRUE(manager.ParseResourcesFile("properties/resources.xml")) << manager.GetErrorText().ToStdString();
        for (const char* group : {"LoadingScreen", "Init"})
        {
            ASSERT_TRUE(manager.LoadResources(group)) << manager.GetErrorText().ToStdString();
            ASSERT_TRUE(ExtractResourcesByName(manager, group)) << manager.GetErrorText().ToStdString();
        }
        ASSERT_NE(LoadImageById(manager, IMAGE_SW_BIGPADDLE_ID), nullptr);
        ASSERT_NE(LoadImageById(manager, IMAGE_SW_BIGORB_ID), nullptr);
        ASSERT_TRUE(gLocalizer.Parse("properties/strings.xml", false)) << gLocalizer.GetErrorText().ToUTF8();
    }

    // Draws in software and through OpenGL; the pixels differing by more
    // than the tolerance.
    int DrawBoth(const std::function<void(Graphics&)>& draw, const char* name, std::vector<uint32_t>& software)
    {
        MemoryImage image(nullptr);
        image.Create(kWidth, kHeight);
        {
            Graphics g(&image);
            draw(g);
        }
        const uint32_t* bits = image.GetBits();
        software.assign(bits, bits + kWidth * kHeight);
        EXPECT_TRUE(ImageLib::WriteMemoryImagePNG(image, SnapshotPngPath(mFolder, (std::string(name) + "_software.png").c_str())));

        X3DImage screen(mDevice.get(), kWidth, kHeight);
        EXPECT_TRUE(mDevice->BeginScene());
        {
            Graphics g(&screen);
            draw(g);
        }
        mDevice->EndScene();
        const std::vector<uint32_t> accelerated = ReadBackBuffer(kWidth, kHeight, true);
        MemoryImage shot(nullptr);
        shot.Create(kWidth, kHeight);
        std::copy(accelerated.begin(), accelerated.end(), shot.GetBits());
        shot.BitsChanged();
        EXPECT_TRUE(ImageLib::WriteMemoryImagePNG(shot, SnapshotPngPath(mFolder, (std::string(name) + "_opengl.png").c_str())));
        int differing = 0;
        for (int i = 0; i < kWidth * kHeight; ++i)
            differing += ColourDistance(software[size_t(i)], accelerated[size_t(i)]) > 8;
        return differing;
    }

    TestFolder mFolder;
    std::unique_ptr<ShellApp> mApp;
};

}

TEST_F(ShellSnapshotTest, LoadingScreenAndPaddleWipe)
{
    WorkingFolder working(kDataSet);
    LoadData();
    LoadingScreen screen(static_cast<LoadingScreenHost*>(mApp.get()));
    screen.Resize(0, 0, kWidth, kHeight);
    // The thread counts as started and half way; the bar has slid in.
    mApp->mLoadingThreadStarted = true;
    mApp->mLoadingTotal = 100;
    mApp->mLoadingDone = 50;
    for (int i = 0; i < 45; ++i)
        screen.Update();

    std::vector<uint32_t> loading;
    const int loadingDiffers = DrawBoth([&screen](Graphics& g) { screen.Draw(&g); }, "loading_screen", loading);
    // Text edges may round differently; the pictures must not.
    EXPECT_LT(loadingDiffers, kWidth * kHeight / 200);
    // The fill: 137 of 275 pixels at (x + 16, 727).
    const int barX = (1024 - IMAGE_LOADING_LOADINGBAR->GetWidth()) / 2;
    const int fillY = 727 + IMAGE_LOADING_LOADINGBAR_FILL->GetHeight() / 2;
    EXPECT_NE(loading[size_t(fillY) * kWidth + barX + 16 + 130], loading[size_t(fillY) * kWidth + barX + 16 + 145]);

    TransitionScreen_Paddle wipe(static_cast<TransitionHost*>(mApp.get()), nullptr, false);
    wipe.Resize(0, 0, kWidth, kHeight);
    for (int i = 0; i < 12; ++i)
        wipe.Update();
    std::vector<uint32_t> wiped;
    const int wipeDiffers = DrawBoth(
        [&screen, &wipe](Graphics& g) {
            screen.Draw(&g);
            wipe.Draw(&g);
        },
        "paddle_wipe", wiped);
    EXPECT_LT(wipeDiffers, kWidth * kHeight / 100);
    // Lower left and upper right darkened, the other two quarters as they were.
    auto darker = [&](int x, int y) {
        const size_t i = size_t(y) * kWidth + x;
        return Channel(wiped[i], 8) + Channel(wiped[i], 16) < Channel(loading[i], 8) + Channel(loading[i], 16);
    };
    EXPECT_TRUE(darker(300, 600));
    EXPECT_TRUE(darker(800, 150));
    EXPECT_FALSE(darker(300, 150));
    EXPECT_FALSE(darker(800, 600));
}

TEST_F(ShellSnapshotTest, MakerLogoAndOrb)
{
    WorkingFolder working(kDataSet);
    LoadData();
    mApp->SetString("PartnerImage1", "_morvi,300");
    LoadingScreen screen(static_cast<LoadingScreenHost*>(mApp.get()));
    screen.Resize(0, 0, kWidth, kHeight);
    ASSERT_TRUE(screen.IsMakerLogo());
    // Update 65: the word and the name are in, the person has landed and
    // dips with the bounce, the name tilts.
    for (int i = 0; i < 65; ++i)
        screen.Update();
    std::vector<uint32_t> logo;
    EXPECT_LT(DrawBoth([&screen](Graphics& g) { screen.Draw(&g); }, "maker_logo", logo), kWidth * kHeight / 100);
    // White background; the word at (184, 238).
    EXPECT_EQ(logo[10] & 0xFFFFFF, 0xFFFFFFu);
    const int wordX = 184 + IMAGE_LOADING_MORVI_MORVI->GetWidth() / 2;
    const int wordY = 238 + IMAGE_LOADING_MORVI_MORVI->GetHeight() / 2;
    EXPECT_NE(logo[size_t(wordY) * kWidth + wordX] & 0xFFFFFF, 0xFFFFFFu);

    TransitionScreen_Orb orb(static_cast<TransitionHost*>(mApp.get()), nullptr, false);
    orb.Resize(0, 0, kWidth, kHeight);
    for (int i = 0; i < 10; ++i)
        orb.Update();
    std::vector<uint32_t> covered;
    EXPECT_LT(DrawBoth(
                  [&screen, &orb](Graphics& g) {
                      screen.Draw(&g);
                      orb.Draw(&g);
                  },
                  "orb_wipe", covered),
              kWidth * kHeight / 100);
    // Darkened by 10 / 19 of the way to black.
    EXPECT_LT(Channel(covered[10], 8), 130);
    EXPECT_GT(Channel(covered[10], 8), 110);
}
