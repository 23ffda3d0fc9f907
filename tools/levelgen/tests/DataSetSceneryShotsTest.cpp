// Levels of the built data set over their scenery, drawn with the data
// set's own art: in software into a MemoryImage and through OpenGL into a
// window (Mesa under Xvfb). The pictures are written as PNG files
// (GLIMMER_SNAPSHOT_DIR keeps them, to be looked at) and the two drawings
// must agree on nearly every pixel.

#include "common/ResourceIds.h"
#include "common/TuningTables.h"
#include "files/FileUtil.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/SharedImageRef.h"
#include "graphics/MemoryImage.h"
#include "graphics/x3d/GL3DInterface.h"
#include "graphics/x3d/X3DImage.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "imagecodecs/ImageLoader.h"
#include "levels/LevelInstance.h"
#include "objects/Material.h"
#include "resources/ResourceManager.h"
#include "scenery/BackgroundElement.h"
#include "scenery/BackgroundMgr.h"
#include "support/GameResourceManifest.h"
#include "tests/support/GLReadback.h"
#include "tests/support/GLSnapshotTest.h"
#include "tests/support/PixelCompare.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TraceApp.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

using namespace Lark;

namespace
{

const std::string kData = GLIMMER_BUILT_DATA_DIR;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Shot
{
    const char* mLevel;
    const char* mBackground;  // empty: the relaxed mode's tiled scenery
    float mScroll;            // the mission's round, in screen heights
    const char* mName;
    bool mLit = false;        // every element as a won level lights it
};

// Named in the test list by its name, not by its bytes.
void PrintTo(const Shot& shot, std::ostream* os) { *os << shot.mName; }

class DataSetSceneryShots : public GLSnapshotTest, public testing::WithParamInterface<Shot>
{
protected:
    DataSetSceneryShots() : GLSnapshotTest(kWidth, kHeight) {}

    void SetUp() override
    {
        ImageLib::InstallDefaultReaders();
        BuildTuningTables();
        gBackgroundContrast = 0.25f;
        OpenWindow("DataSetSceneryShots");
        mWorking.reset(new WorkingFolder(kData));
        BindArt();
    }

    void TearDown() override
    {
        // The device lets go of the pictures' textures while the pictures
        // still live; the application then deletes them.
        GameTest::ClearResourceGlobals();
        BackgroundMgr::SetScrollY(0.0f);
        CloseWindow();
        if (mLevel)
            mLevel->Clear();
        mLevel = RefPtr<LevelInstance>();
        mScenery.reset();
        if (mApp)
            mApp->mResourceManager->DeleteResources("");
        mApp.reset();
        mWorking.reset();
    }

    // The data set's pictures bound to the game's ids (fonts and sounds
    // are not needed to draw a level).
    void BindArt()
    {
        const std::string text = std::regex_replace(ReadText(kData + "/properties/resources.xml"),
                                                    std::regex(R"(\s*<(Font|Sound) [^>]*/>)"), "");
        mManifest.Write("resources.xml", text);
        mApp.reset(new TraceApp());
        ResourceManager& manager = *mApp->mResourceManager;
        manager.SetParamSubValue("images", "images");
        manager.SetParamSubValue("fonts", "fonts");
        ASSERT_TRUE(manager.ParseResourcesFile(mManifest.Path("resources.xml")))
            << manager.GetErrorText().ToStdString();
        for (const auto& group : GameTest::kResourceGroups)
        {
            ASSERT_TRUE(manager.LoadResources(group.mName)) << manager.GetErrorText().ToStdString();
            for (int32_t id = group.mFirst; id <= group.mLast; ++id)
            {
                if (Image** image = GetImageRefById(id))
                    *image = manager.GetImage(GetStringIdById(id)).GetImage();
            }
        }
    }

    TestFolder mManifest;
    std::unique_ptr<WorkingFolder> mWorking;
    // Held past the drawing: the device lets go of their textures first.
    std::unique_ptr<BackgroundMgr> mScenery;
    RefPtr<LevelInstance> mLevel;
    std::unique_ptr<TraceApp> mApp;
};

void DrawScene(Graphics& g, BackgroundMgr& scenery, LevelInstance& level, bool lit)
{
    g.SetColor(Color(0, 0, 0));
    g.FillRect(0, 0, kWidth, kHeight);
    if (lit)
    {
        for (const RefPtr<BackgroundElement>& element : scenery.GetElements())
            element->DrawLit(&g, 1.0f);
    }
    else
    {
        scenery.Draw(&g);
    }
    level.Draw(&g);
}

}

TEST_P(DataSetSceneryShots, LevelOverItsSceneryInSoftwareAndOpenGL)
{
    const Shot& shot = GetParam();
    mScenery.reset(new BackgroundMgr(nullptr));
    BackgroundMgr& scenery = *mScenery;
    if (shot.mBackground[0] == '\0')
        scenery.UseRelaxBackground();
    else
        ASSERT_TRUE(scenery.Parse(std::string("levels/backgrounds/") + shot.mBackground, false))
            << scenery.GetErrorText().ToUTF8();
    BackgroundMgr::SetScrollY(shot.mScroll);
    mLevel = RefPtr<LevelInstance>(new LevelInstance(nullptr));
    RefPtr<LevelInstance> level = mLevel;
    ASSERT_TRUE(level->Load(std::string("levels/") + shot.mLevel)) << level->GetErrorText().ToUTF8();

    std::unique_ptr<MemoryImage> software(new MemoryImage(nullptr));
    software->Create(kWidth, kHeight);
    {
        Graphics g(software.get());
        DrawScene(g, scenery, *level, shot.mLit);
    }
    X3DImage screen(mDevice.get(), kWidth, kHeight);
    ASSERT_TRUE(mDevice->BeginScene());
    {
        Graphics g(&screen);
        DrawScene(g, scenery, *level, shot.mLit);
    }
    mDevice->EndScene();
    const std::vector<uint32_t> accelerated = ReadBackBuffer(kWidth, kHeight, true);
    std::unique_ptr<MemoryImage> openGL(new MemoryImage(nullptr));
    openGL->CopyBits(accelerated.data(), kWidth, kHeight, true);

    TestFolder folder;
    const std::string name = shot.mName;
    EXPECT_TRUE(ImageLib::WriteMemoryImagePNG(*software, SnapshotPngPath(folder, (name + "_software.png").c_str())));
    EXPECT_TRUE(ImageLib::WriteMemoryImagePNG(*openGL, SnapshotPngPath(folder, (name + "_opengl.png").c_str())));

    // The two drawings agree but for edges that the two layers sample
    // differently (shadows are drawn by the accelerated layer only).
    const uint32_t* a = software->GetBits();
    int differing = 0;
    int colours = 0;
    uint32_t last = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        differing += ColourDistance(a[i], accelerated[size_t(i)]) > 24;
        colours += (a[i] & 0xFFFFFF) != last;
        last = a[i] & 0xFFFFFF;
    }
    EXPECT_LT(differing, kWidth * kHeight / 20) << name;
    // A picture, not a fill.
    EXPECT_GT(colours, kWidth * kHeight / 100) << name;
}

INSTANTIATE_TEST_SUITE_P(Shots, DataSetSceneryShots,
                         testing::Values(Shot{"s03m02a.bin", "background3.xml", 0.0f, "mission_stage3"},
                                         Shot{"s12m04b.bin", "background12.xml", 1.0f, "mission_stage12_round2"},
                                         Shot{"boss05_b.bin", "background5.xml", 2.0f, "boss_stage5_round3"},
                                         Shot{"s08m06c.bin", "challenge/background_challenge07.xml", 0.0f,
                                              "challenge07"},
                                         Shot{"s01m05b.bin", "background1.xml", 0.0f, "stage1_lit", true},
                                         Shot{"twin_falls.bin", "", 0.0f, "relax"}),
                         [](const testing::TestParamInfo<Shot>& info) { return std::string(info.param.mName); });
