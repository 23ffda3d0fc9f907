// One frame of play drawn as the game draws it with 3D off: the board of
// the data set's busiest level (most objects, found over every level file)
// over a full-screen picture (the menu's, standing in for the scenery), drawn through the 800 x 600 screen transform into
// the software screen (an SDL surface image of 800 x 600 in the display's
// format) with the 800 x 600 art. Beside it the same frame drawn at
// 1024 x 768 with the full art into a plain software image, the picture the
// accelerated display is handed in logical units. Aim: well within the
// 10 ms update on one core. Release, one core of a busy machine: 5.1 ms
// at 800 x 600 (every picture goes through the rasteriser under the screen
// transform), 3.2 ms at 1024 x 768. GLIMMER_BENCH_FRAME_DIR keeps the last
// frame of each as a PNG.
#include "BusiestLevel.h"
#include "common/DisplayMode.h"
#include "common/ResourceIds.h"
#include "levels/LevelInstance.h"
#include "objects/Material.h"
#include "play/Board.h"
#include "play/GameLogic.h"

#include "app/LarkAppBase.h"
#include "graphics/Graphics.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "imagecodecs/ImageLoader.h"
#include "math/TransformMatrix.h"
#include "platform/SDLDisplay.h"
#include "platform/SDLImage.h"
#include "resources/ResourceManager.h"
#include "sound/Bass24SoundManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Lark;

namespace
{

using BenchLevels::LevelFile;

void DrawFrames(benchmark::State& state, bool smallArt)
{
    if (chdir(GLIMMER_DATA_SET_DIR) != 0)
    {
        state.SkipWithError("the build's data set is missing (build the dataset target)");
        return;
    }
    const int width = smallArt ? 800 : 1024, height = smallArt ? 600 : 768;
    gDisplayMode = smallArt ? 0 : 1;
    SetImageFolderPrefix(smallArt ? "res_800/" : "");
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    LarkAppBase app;
    app.mSoundManager = new Bass24SoundManager();
    SDLDisplay display(&app);
    display.SetDefaultPixelFormat();
    display.InitFormatTables();
    display.mIs3D = false;
    app.mDisplay = &display;
    {
        ResourceManager& manager = *app.mResourceManager;
        manager.SetParamSubValue("images", smallArt ? "res_800/images" : "images");
        manager.SetParamSubValue("fonts", "fonts");
        bool loaded = manager.ParseResourcesFile("properties/resources.xml");
        for (const char* group : {"LoadingScreen", "Init", "LoadingThread"})
            loaded = loaded && manager.LoadResources(group) && ExtractResourcesByName(manager, group);
        const LevelFile file = BenchLevels::FindBusiestLevel(GLIMMER_DATA_SET_DIR);
        if (!loaded || file.mBytes.empty())
        {
            state.SkipWithError(loaded ? "no level loads" : manager.GetErrorText().ToUTF8().c_str());
            app.mDisplay = nullptr;
            return;
        }
        Material::LoadImageParams();

        Board board(nullptr);
        board.Resize(0, 0, 1024, 768);
        RefPtr<GameLogic> logic(new GameLogic(&board));
        board.SetLogic(logic.Get());
        RefPtr<LevelInstance> level(new LevelInstance(logic.Get()));
        level->LoadFromMemory(file.mBytes.data(), static_cast<int>(file.mBytes.size()), file.mPath);
        logic->SetLevel(level.Get());
        level->SetRandomState(1234, 5678);
        level->StartShot();
        level->ApplyActionInput(1);

        // The software screen: an opaque picture held in its surface.
        std::unique_ptr<SDLImage> screen(new SDLImage(&display));
        std::vector<uint32_t> black(size_t(width) * size_t(height), 0xFF000000u);
        screen->CopyBits(black.data(), width, height, true);
        screen->mPurgeAllowed = false;
        TransformMatrix scale;
        scale.Scale(float(width) / 1024.0f, float(height) / 768.0f);
        for (auto _ : state)
        {
            screen->Lock();
            Graphics g(screen.get());
            if (smallArt)
                g.PushTransform(scale);
            g.SetLinearBlend(smallArt);
            g.SetFastStretch(!smallArt);
            // A full-screen picture under the level, as its scenery lies.
            g.DrawImage(IMAGE_MM_BACKGROUND, 0, 0);
            board.Draw(&g);
            if (smallArt)
                g.PopTransform();
            screen->Unlock();
            benchmark::DoNotOptimize(screen.get());
            // One update between frames, as the game runs them.
            state.PauseTiming();
            if (level->GetPlayState() != LevelInstance::kShotInPlay)
            {
                level->StartShot();
                level->ApplyActionInput(1);
            }
            board.Update();
            state.ResumeTiming();
        }
        // GLIMMER_BENCH_FRAME_DIR keeps the last frame for a look.
        if (const char* folder = std::getenv("GLIMMER_BENCH_FRAME_DIR"))
            ImageLib::WriteMemoryImagePNG(*screen, std::string(folder) + "/frame" + std::to_string(width) + ".png");
        state.counters["objects"] = double(file.mObjects);
        state.SetLabel(file.mPath);
        if (level != nullptr)
            level->Clear();
        board.SetLogic(nullptr);
        manager.DeleteResources("");
        app.ReleaseSharedImages(true);
    }
    app.mDisplay = nullptr;
    gDisplayMode = 1;
    SetImageFolderPrefix("");
}

void BM_SoftwareFrame800(benchmark::State& state)
{
    DrawFrames(state, true);
}
BENCHMARK(BM_SoftwareFrame800)->Unit(benchmark::kMillisecond);

void BM_SoftwareFrame1024(benchmark::State& state)
{
    DrawFrames(state, false);
}
BENCHMARK(BM_SoftwareFrame1024)->Unit(benchmark::kMillisecond);

}
