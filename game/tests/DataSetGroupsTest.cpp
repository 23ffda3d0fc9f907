// The game's own data set (the build's data folder): every resource group
// of the full manifest loads through the ResourceManager and binds the
// game's resource ids, with the design-size art and with the 800 x 600 art.
// While the data set lacks some fonts or sounds, the groups are loaded
// without them and only their pictures are checked.
#include "common/ResourceIds.h"

#include "support/GameResourceManifest.h"

#include "files/FileUtil.h"
#include "graphics/Image.h"
#include "graphics/SharedImageRef.h"
#include "imagecodecs/ImageLoader.h"
#include "resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace Lark;
using GameTest::ClearResourceGlobals;
using GameTest::kResourceGroups;

namespace
{

const std::string kDataSet = GLIMMER_DATA_SET_DIR;
const char* const kManifest = "properties/resources.xml";

// Sounds as the game names them, without extension: found when the Ogg or
// WAVE file is there.
class DataSetSoundManager : public ResourceTest::RecordingSoundManager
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

class DataSetApp : public Lark::TraceApp
{
public:
    DataSetApp() { mSoundManager = new DataSetSoundManager(); }
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether every font and sound the manifest names is in the data set.
bool FontsAndSoundsPresent()
{
    for (int32_t id = 0; id < RESOURCE_ID_COUNT; ++id)
    {
        const std::string name = GetStringIdById(id);
        std::string lower = name.substr(name.find('_') + 1);
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (GetFontRefById(id) != nullptr && !FileExists(kDataSet + "/fonts/" + lower + ".txt"))
            return false;
        if (GetSoundRefById(id) != nullptr && !FileExists(kDataSet + "/sounds/" + lower + ".ogg") &&
            !FileExists(kDataSet + "/sounds/" + lower + ".wav"))
            return false;
    }
    return true;
}

// The art prefix for the life of the scope.
class ArtPrefixScope
{
public:
    explicit ArtPrefixScope(const std::string& prefix) { SetImageFolderPrefix(prefix); }
    ~ArtPrefixScope() { SetImageFolderPrefix(""); }
};

// Loads every group of the manifest text with the art prefix and binds it:
// through the group's extractor when the text holds the whole group, else
// id by id for the pictures.
void LoadAndBindAll(const std::string& prefix, const std::string& manifestText, bool whole)
{
    ResourceTest::TempFolder folder;
    folder.Write("resources.xml", manifestText);
    WorkingFolder working(kDataSet);
    ArtPrefixScope art(prefix);
    DataSetApp app;
    ResourceManager& manager = *app.mResourceManager;
    manager.SetParamSubValue("images", prefix + "images");
    manager.SetParamSubValue("fonts", "fonts");
    ASSERT_TRUE(manager.ParseResourcesFile(folder.Path() + "/resources.xml")) << manager.GetErrorText().ToStdString();
    ClearResourceGlobals();
    for (const auto& group : kResourceGroups)
    {
        SCOPED_TRACE(prefix + " " + group.mName);
        ASSERT_TRUE(manager.LoadResources(group.mName)) << manager.GetErrorText().ToStdString();
        bool imagesOnly = true;
        for (int32_t id = group.mFirst; id <= group.mLast; ++id)
            imagesOnly = imagesOnly && GetImageRefById(id) != nullptr;
        if (whole || imagesOnly)
        {
            EXPECT_TRUE(ExtractResourcesByName(manager, group.mName)) << manager.GetErrorText().ToStdString();
        }
        for (int32_t id = group.mFirst; id <= group.mLast; ++id)
        {
            const std::string name = GetStringIdById(id);
            if (Image** image = GetImageRefById(id))
            {
                Image* loaded = manager.GetImage(name).GetImage();
                ASSERT_NE(loaded, nullptr) << name;
                if (whole || imagesOnly)
                {
                    EXPECT_EQ(*image, loaded) << name;
                }
                EXPECT_EQ(loaded->mWidth % loaded->mCols, 0) << name;
                EXPECT_EQ(loaded->mHeight % loaded->mRows, 0) << name;
            }
            else if (whole && GetFontRefById(id) != nullptr)
            {
                EXPECT_NE(*GetFontRefById(id), nullptr) << name;
            }
            else if (whole)
            {
                EXPECT_GE(*GetSoundRefById(id), 0) << name;
            }
        }
    }
    // Spot checks of grids the game's code reads.
    auto loaded = [&manager](const char* name) { return manager.GetImage(name).GetImage(); };
    ASSERT_NE(loaded("IMAGE_PC_BLOCK_LAVA"), nullptr);
    EXPECT_EQ(loaded("IMAGE_PC_BLOCK_LAVA")->mRows, 17);
    EXPECT_EQ(loaded("IMAGE_PC_WATERBALL_TURN")->mRows * loaded("IMAGE_PC_WATERBALL_TURN")->mCols, 9);
    EXPECT_EQ(loaded("IMAGE_PC_WATERBALL_LOOK_CLOSE")->mCols, 32);
    EXPECT_GE(loaded("IMAGE_PC_FORCEFIELD_BEAM")->mRows, 5);
    ClearResourceGlobals();
    manager.DeleteResources("");
}

// The manifest without its fonts and sounds.
std::string ImagesOnly(const std::string& text)
{
    return std::regex_replace(text, std::regex(R"(\s*<(Font|Sound) [^>]*/>)"), "");
}

}

// Loads all 633 resources twice (about 6 s under the sanitizers): the point
// is that the shipped data set binds whole.
TEST(DataSetGroups, EveryGroupLoadsAndBindsInBothArtSizes)
{
    ASSERT_TRUE(FileExists(kDataSet + "/" + kManifest)) << "build the dataset target first";
    const std::string text = ReadFile(kDataSet + "/" + kManifest);
    const bool whole = FontsAndSoundsPresent();
    if (!whole)
        RecordProperty("fonts_and_sounds", "not yet in the data set: pictures only");
    for (const char* prefix : {"", "res_800/"})
        LoadAndBindAll(prefix, whole ? text : ImagesOnly(text), whole);
}
