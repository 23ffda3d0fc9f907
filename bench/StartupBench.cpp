// Start-up's loading: the three resource groups the game loads before its
// menu ("LoadingScreen" on the main thread, "Init" and "LoadingThread" on
// the loading thread), each loaded from the build's data set and bound to
// the game's ids, the way the application does it (goal for the whole start
// to the menu: 1 s). The platform is the neutral one, so pictures are
// decoded into software images; sounds are decoded by the game's sound
// manager on SDL's dummy audio driver, into a user data folder of the
// bench's own (the first pass fills its sound cache, as a first run does).
#include "common/ResourceIds.h"

#include "app/LarkAppBase.h"
#include "resources/ResourceManager.h"
#include "sound/Bass24SoundManager.h"

#include "files/PathUtil.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace Lark;

namespace
{

bool LoadAndBind(ResourceManager& manager, const char* group)
{
    return manager.LoadResources(group) && ExtractResourcesByName(manager, group);
}

void RunGroups(benchmark::State& state, const std::vector<const char*>& groups);
void RemoveFolder(const std::string& folder);

void StartupGroups(benchmark::State& state, const std::vector<const char*>& groups)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char folder[] = "/tmp/StartupBench.XXXXXX";
    if (mkdtemp(folder) == nullptr)
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    SetBaseFolder(std::string(folder) + "/");
    RunGroups(state, groups);
    SetBaseFolder("");
    RemoveFolder(folder);
}

void RunGroups(benchmark::State& state, const std::vector<const char*>& groups)
{
    if (chdir(GLIMMER_BENCH_DATA_DIR) != 0)
    {
        state.SkipWithError("the build's data set is missing (build the dataset target)");
        return;
    }
    LarkAppBase app;
    app.mSoundManager = new Bass24SoundManager();
    ResourceManager& manager = *app.mResourceManager;
    manager.SetParamSubValue("images", "images");
    manager.SetParamSubValue("fonts", "fonts");
    if (!manager.ParseResourcesFile("properties/resources.xml"))
    {
        state.SkipWithError("the manifest does not parse");
        return;
    }
    int32_t resources = 0;
    for (const char* group : groups)
        resources += manager.GetNumResources(group);
    for (auto _ : state)
    {
        for (const char* group : groups)
            if (!LoadAndBind(manager, group))
            {
                state.SkipWithError(manager.GetErrorText().ToUTF8().c_str());
                return;
            }
        state.PauseTiming();
        manager.DeleteResources("");
        app.ReleaseSharedImages(true);
        state.ResumeTiming();
    }
    state.counters["resources"] = double(resources);
}

// The bench's user data folder goes when the run ends.
void RemoveFolder(const std::string& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void BM_LoadingScreenGroup(benchmark::State& state)
{
    StartupGroups(state, {"LoadingScreen"});
}

void BM_InitGroup(benchmark::State& state)
{
    StartupGroups(state, {"Init"});
}

void BM_LoadingThreadGroup(benchmark::State& state)
{
    StartupGroups(state, {"LoadingThread"});
}

void BM_AllThreeStartupGroups(benchmark::State& state)
{
    StartupGroups(state, {"LoadingScreen", "Init", "LoadingThread"});
}

}

BENCHMARK(BM_LoadingScreenGroup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitGroup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadingThreadGroup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllThreeStartupGroups)->Unit(benchmark::kMillisecond);
