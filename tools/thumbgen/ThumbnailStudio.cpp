#include "ThumbnailStudio.h"

#include "app/LarkAppBase.h"
#include "common/DisplayMode.h"
#include "common/ResourceIds.h"
#include "core/OakException.h"
#include "files/PathUtil.h"
#include "graphics/Image.h"
#include "imagecodecs/ImageLoader.h"
#include "levels/MissionInfo.h"
#include "objects/Material.h"
#include "resources/ResourceManager.h"
#include "text/StringFormat.h"

#include <cstdlib>
#include <unistd.h>

using namespace Lark;

namespace
{

// The start-up groups: every picture a level and its scenery draw with.
const char* const kArtGroups[] = {"LoadingScreen", "Init", "LoadingThread"};
constexpr int kChallengeRounds = 20;

// The manifest's pictures only: a preview plays no sound and writes no text.
class PictureResources : public ResourceManager
{
public:
    explicit PictureResources(LarkAppBase* app) : ResourceManager(app) {}
    bool DoLoadFont(FontRes&) override { return true; }
    bool DoLoadSound(SoundRes&, int32_t) override { return true; }
};

void UnbindImages()
{
    for (int32_t id = 0; id < RESOURCE_ID_COUNT; ++id)
        if (Image** image = GetImageRefById(id))
            *image = nullptr;
}

}

ThumbnailStudio::ThumbnailStudio() = default;

ThumbnailStudio::~ThumbnailStudio()
{
    UnbindImages();
    if (mApp)
    {
        mApp->mResourceManager->DeleteResources("");
        mApp->ReleaseSharedImages(true);
    }
}

bool ThumbnailStudio::Open(const std::string& dataFolder, const std::string& workFolder)
{
    if (chdir(dataFolder.c_str()) != 0)
    {
        mError = "cannot enter the data folder " + dataFolder;
        return false;
    }
    // The player's folder of this run, for the trace; the cache lies beside
    // it, outside it, so the game's thumbnail tool keeps its pictures in
    // memory and writes no PNG copies of its own.
    SetBaseFolder(workFolder + "/user");
    SetCacheDir(workFolder + "/cache/");
    // No window is opened: the pictures are drawn in software.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    gDisplayMode = 1;
    SetImageFolderPrefix("");
    mApp.reset(new LarkAppBase());
    delete mApp->mResourceManager;
    mApp->mResourceManager = new PictureResources(mApp.get());
    if (!BindArt())
        return false;
    Material::LoadImageParams();
    if (!mLevels.Parse("levels/levels.xml", false))
    {
        mError = "levels/levels.xml: " + mLevels.GetErrorText().ToUTF8();
        return false;
    }
    return true;
}

bool ThumbnailStudio::BindArt()
{
    ResourceManager& manager = *mApp->mResourceManager;
    manager.SetParamSubValue("images", "images");
    manager.SetParamSubValue("fonts", "fonts");
    if (!manager.ParseResourcesFile("properties/resources.xml"))
    {
        mError = "properties/resources.xml: " + manager.GetErrorText().ToUTF8();
        return false;
    }
    for (const char* group : kArtGroups)
    {
        if (!manager.LoadResources(group))
        {
            mError = std::string("resource group ") + group + ": " + manager.GetErrorText().ToUTF8();
            return false;
        }
    }
    for (int32_t id = 0; id < RESOURCE_ID_COUNT; ++id)
        if (Image** image = GetImageRefById(id))
            *image = manager.GetImage(GetStringIdById(id)).GetImage();
    return true;
}

std::vector<RefPtr<MissionInfo>> ThumbnailStudio::GetAdventure()
{
    std::vector<RefPtr<MissionInfo>> missions;
    for (int i = 0; i < mLevels.GetMissionCount(); ++i)
        missions.push_back(RefPtr<MissionInfo>(mLevels.GetMission(i)));
    return missions;
}

std::vector<RefPtr<MissionInfo>> ThumbnailStudio::GetChallengeRounds()
{
    std::vector<RefPtr<MissionInfo>> missions;
    for (int n = 1; n <= kChallengeRounds; ++n)
    {
        try
        {
            RefPtr<MissionInfo> round = mLevels.MakeChallengeMission(n, false);
            round->SetId(FormatString("challenge%02d", n));
            missions.push_back(round);
        }
        catch (const OakException&)
        {
            // No level qualifies: the list has no challenge rounds.
            break;
        }
    }
    return missions;
}
