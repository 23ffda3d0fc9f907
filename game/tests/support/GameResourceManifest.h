#pragma once

// A resource manifest with the game's ids over a few tiny files of the
// framework's small data set, written into the test's folder, and an
// application whose manager reads it. The images of one file share one
// picture, so every image id of a group binds to one of three pictures.

#include "common/ResourceIds.h"

#include "resources/ResourceManager.h"
#include "tests/support/ResourceTestSupport.h"
#include "tests/support/WorkingFolder.h"

#include <filesystem>
#include <set>
#include <string>

namespace GameTest
{

struct ResourceGroup
{
    const char* mName;
    int32_t mFirst;
    int32_t mLast;
};

inline const ResourceGroup kResourceGroups[] = {
    {"LoadingScreen", 0, 4}, {"Init", 5, 11},     {"LoadingThread", 12, 417},
    {"PowerupWidget", 418, 429}, {"StoryScreen", 430, 433}, {"MapScreen", 434, 519},
    {"Fame", 520, 535},      {"Trophy", 536, 606}, {"Touch", 607, 630},
    {"PowerupWidget", 631, 632},
};

// Every id's global back to zero, as at start.
inline void ClearResourceGlobals()
{
    for (int32_t id = 0; id < Lark::RESOURCE_ID_COUNT; ++id)
    {
        if (Lark::Image** image = Lark::GetImageRefById(id))
            *image = nullptr;
        else if (Lark::Font** font = Lark::GetFontRefById(id))
            *font = nullptr;
        else if (int32_t* sound = Lark::GetSoundRefById(id))
            *sound = 0;
    }
}

// The manifest text with every id except those in leftOut; images take
// their files in turn from three, so neighbours differ.
inline std::string MakeGameManifest(const std::set<std::string>& leftOut = {})
{
    static const char* const kImages[] = {"images/orb.png", "images/paddle.png", "images/background.png"};
    std::string text = "<ResourceManifest>\n";
    for (const ResourceGroup& group : kResourceGroups)
    {
        text += std::string("<Resources id=\"") + group.mName + "\">\n";
        for (int32_t id = group.mFirst; id <= group.mLast; ++id)
        {
            const std::string name = Lark::GetStringIdById(id);
            if (leftOut.count(name) != 0)
                continue;
            if (name.rfind("IMAGE_", 0) == 0)
                text += "<Image id=\"" + name + "\" path=\"" + kImages[id % 3] + "\"/>\n";
            else if (name.rfind("SOUND_", 0) == 0)
                text += "<Sound id=\"" + name + "\" path=\"sounds/click.wav\"/>\n";
            else
                text += "<Font id=\"" + name + "\" path=\"fonts/tiny.txt\"/>\n";
        }
        text += "</Resources>\n";
    }
    return text + "</ResourceManifest>\n";
}

// A copy of the framework's small data set with the game's manifest, the
// application and its manager working there, the manifest read.
class GameResourceSet
{
public:
    explicit GameResourceSet(const std::set<std::string>& leftOut = {})
        : mWorking(CopyDataSet(mFolder)), mManager(*mApp.mResourceManager)
    {
        ClearResourceGlobals();
        mFolder.Write("properties/resources.xml", MakeGameManifest(leftOut));
        EXPECT_TRUE(mManager.ParseResourcesFile("properties/resources.xml"))
            << mManager.GetErrorText().ToStdString();
    }
    ~GameResourceSet() { ClearResourceGlobals(); }

    bool LoadAll()
    {
        for (const ResourceGroup& group : kResourceGroups)
        {
            if (!mManager.LoadResources(group.mName))
                return false;
        }
        return true;
    }

    static std::string CopyDataSet(const TestFolder& folder)
    {
        std::filesystem::copy(std::string(GLIMMER_TEST_DATA_DIR) +
                                  "/../../LarkAppFramework/tests/fixtures/resources/dataset",
                              folder.Path(), std::filesystem::copy_options::recursive);
        return folder.Path();
    }

    ResourceTest::TempFolder mFolder;
    WorkingFolder mWorking;
    ResourceTest::ResourceApp mApp;
    Lark::ResourceManager& mManager;
};

}
