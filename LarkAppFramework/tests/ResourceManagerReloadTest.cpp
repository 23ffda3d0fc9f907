// Unloading groups, replacing records' objects, reloading the manifest,
// and the listing of the current group.
#include "resources/ResourceManager.h"

#include "graphics/MemoryImage.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/fonts/SysFont.h"
#include "tests/support/ResourceTestSupport.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace Lark;
using ResourceTest::FixturePath;
using ResourceTest::LoadStepCount;
using ResourceTest::ResourceApp;
using ResourceTest::TempFolder;

namespace
{

// A copy of the data set to change files in, with the application and its
// manager working there and both groups loaded.
class LoadedDataSet
{
public:
    LoadedDataSet() : mFolder(true), mWorking(mFolder.Path()), mManager(*mApp.mResourceManager)
    {
        EXPECT_TRUE(mManager.ParseResourcesFile("properties/resources.xml"));
        EXPECT_TRUE(mManager.LoadResources("Init"));
        EXPECT_TRUE(mManager.LoadResources("LoadingThread"));
    }

    // Tests tell which file an image was read from by its width: paddle.png gives 24, blocks.png
    // gives 32, and a placeholder for a missing file gives 10. GetImageThrow throws
    // ResourceManagerException when the id is not loaded.
    int32_t Width(const std::string& id) { return mManager.GetImageThrow(id)->GetWidth(); }
    void CopyOver(const std::string& from, const std::string& to)
    {
        std::filesystem::copy_file(mFolder.Path(from), mFolder.Path(to),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    TempFolder mFolder;
    // The working folder is built before mApp, so the manager the application creates resolves
    // relative paths like "properties/resources.xml" inside the copied data set.
    WorkingFolder mWorking;
    ResourceApp mApp;
    // This binds to the manager owned by mApp. It is declared after mApp, so the application
    // already exists when the constructor's initializer reads it.
    ResourceManager& mManager;
};

}

// Unloading one group must free its images, fonts and sound ids and clear its loaded mark. Records
// of other groups must keep their objects.
TEST(ResourceManagerReload, UnloadedGroupLoadsEveryRecordAgain)
{
    LoadedDataSet data;
    ResourceManager& manager = data.mManager;
    // Read before the unload so the test can check that this exact id is handed back to the sound
    // system.
    const int32_t click = manager.GetSoundThrow("SOUND_CLICK");
    // The name is given in lower case, yet the group "LoadingThread" is unloaded, so group names
    // are matched without regard to case.
    manager.DeleteResources("loadingthread");
    EXPECT_FALSE(manager.IsGroupLoaded("LoadingThread"));
    EXPECT_TRUE(manager.IsGroupLoaded("Init"));
    EXPECT_TRUE(manager.GetImage("IMAGE_PADDLE").IsNull());
    EXPECT_EQ(manager.GetFontNoLoad("FONT_TINY_SHADOW"), nullptr);
    EXPECT_EQ(manager.GetSoundIdNoLoad("SOUND_CLICK"), -1);
    // The released list holds exactly one entry, so the unload released the id once and released
    // nothing else.
    EXPECT_EQ(data.mApp.mSounds->mReleased, std::vector<int32_t>{click});
    EXPECT_NE(manager.GetFontNoLoad("FONT_TINY"), nullptr); // another group's
    // The records stay, so the group loads again, record by record.
    EXPECT_EQ(LoadStepCount(manager, "LoadingThread"), 5);
    // After a full reload no record failed and the paddle has its file's width again.
    EXPECT_FALSE(manager.HadError());
    EXPECT_EQ(data.Width("IMAGE_PADDLE"), 24);

    // An undefined group changes nothing.
    manager.mLoadedGroups.insert("Elsewhere");
    manager.DeleteResources("Elsewhere");
    EXPECT_TRUE(manager.IsGroupLoaded("Elsewhere"));
}

// An empty group name unloads every record, but the loaded marks and the record list itself are
// kept.
TEST(ResourceManagerReload, UnloadingEverythingKeepsTheGroupNames)
{
    LoadedDataSet data;
    ResourceManager& manager = data.mManager;
    manager.DeleteResources("");
    for (const auto& record : manager.mAllResources)
    {
        // Any record that is neither image nor font is checked as a sound, with -1 meaning no id
        // is held.
        if (record->mType == ResourceManager::RES_IMAGE)
            EXPECT_TRUE(manager.GetImage(record->mId).IsNull()) << record->mId;
        else if (record->mType == ResourceManager::RES_FONT)
            EXPECT_EQ(manager.GetFontNoLoad(record->mId), nullptr) << record->mId;
        else
            EXPECT_EQ(manager.GetSoundIdNoLoad(record->mId), -1) << record->mId;
    }
    EXPECT_TRUE(manager.IsGroupLoaded("Init"));
    EXPECT_TRUE(manager.IsGroupLoaded("LoadingThread"));
    // Nine records remain after the unload, so only objects were dropped and no definitions were.
    EXPECT_EQ(manager.mAllResources.size(), 9u);
    // No sound is left loaded in the test sound system after every record is unloaded.
    EXPECT_EQ(data.mApp.mSounds->mLoaded.size(), 0u);
}

// Records with path "!program" get their objects only through Replace*. Records with reload="true"
// are read again on a plain reload, and a forced reload reads every loaded record.
TEST(ResourceManagerReload, ReloadTakesTheMarkedRecordsOrEveryLoadedOneWhenForced)
{
    TempFolder folder(true);
    WorkingFolder working(folder.Path());
    folder.Write("properties/resources.xml",
                 "<ResourceManifest>\n"
                 "<Resources id=\"Init\">\n"
                 "<Image id=\"ORB\" path=\"images/orb.png\" reload=\"true\"/>\n"
                 "<Image id=\"PADDLE\" path=\"images/paddle.png\"/>\n"
                 "<Sound id=\"CLICK\" path=\"sounds/click.wav\" reload=\"true\"/>\n"
                 "<Font id=\"TINY\" path=\"fonts/tiny.txt\"/>\n"
                 "<Image id=\"MADE\" path=\"!program\" reload=\"true\"/>\n"
                 "<Sound id=\"TUNE\" path=\"!program\" reload=\"true\"/>\n"
                 "<Font id=\"DRAWN\" path=\"!program\"/>\n"
                 "</Resources>\n"
                 "<Resources id=\"Later\">\n"
                 "<Image id=\"BLOCKS\" path=\"images/blocks.png\"/>\n"
                 "</Resources>\n"
                 "</ResourceManifest>\n");
    ResourceApp app;
    ResourceManager& manager = *app.mResourceManager;
    ASSERT_TRUE(manager.ParseResourcesFile("properties/resources.xml"));
    ASSERT_TRUE(manager.LoadResources("Init"));
    const int32_t click = manager.GetSoundThrow("CLICK");
    // What the program stored itself no file can make again.
    MemoryImage* made = new MemoryImage();
    made->Create(3, 3);
    ASSERT_TRUE(manager.ReplaceImage("MADE", made));
    ASSERT_TRUE(manager.ReplaceSound("TUNE", 77));
    Font* drawn = new SysFont("Serif", 9);
    ASSERT_TRUE(manager.ReplaceFont("DRAWN", drawn));
    // Overwriting orb.png and paddle.png with blocks.png makes a reread show width 32, while a
    // record not read again keeps its old width.
    std::filesystem::copy_file(folder.Path("images/blocks.png"), folder.Path("images/orb.png"),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(folder.Path("images/blocks.png"), folder.Path("images/paddle.png"),
                               std::filesystem::copy_options::overwrite_existing);

    // Only ORB, CLICK and the program records carry reload="true", so PADDLE is left as it was.
    EXPECT_TRUE(manager.ReloadResources(false));
    EXPECT_FALSE(manager.HadError());
    EXPECT_EQ(manager.GetImageThrow("ORB")->GetWidth(), 32);    // marked: read again
    EXPECT_EQ(manager.GetImageThrow("PADDLE")->GetWidth(), 24); // not marked
    EXPECT_EQ(manager.GetSoundThrow("CLICK"), click);           // into its old id
    // The reloaded sound keeps its id while the old sound data behind that id is released, so the
    // id appears exactly once in the released list.
    EXPECT_EQ(app.mSounds->mReleased, std::vector<int32_t>{click});

    // Forced: PADDLE now reads the overwritten file, and TINY is read again from its .txt file as
    // an ImageFont.
    EXPECT_TRUE(manager.ReloadResources(true));
    EXPECT_EQ(manager.GetImageThrow("PADDLE")->GetWidth(), 32);
    EXPECT_NE(manager.GetFontThrow("TINY"), nullptr);
    EXPECT_NE(dynamic_cast<ImageFont*>(manager.GetFontThrow("TINY")), nullptr);
    // A record that was never loaded stays unloaded.
    EXPECT_TRUE(manager.GetImage("BLOCKS").IsNull());
    // The program's objects stay, their sound id is not released, and
    // nothing failed.
    EXPECT_FALSE(manager.HadError()) << manager.GetErrorText().ToStdString();
    EXPECT_EQ(manager.GetImageThrow("MADE").GetImage(), made);
    EXPECT_EQ(manager.GetSoundThrow("TUNE"), 77);
    EXPECT_EQ(manager.GetFontThrow("DRAWN"), drawn);
    // The program's own sound id is never released by either reload.
    EXPECT_EQ(std::count(app.mSounds->mReleased.begin(), app.mSounds->mReleased.end(), 77), 0);
}

// Each missing file leaves its record with a placeholder instead of no object, so later look-ups
// by id still succeed.
TEST(ResourceManagerReload, FailedReloadsGetPlaceholdersAndAreReported)
{
    LoadedDataSet data;
    ResourceManager& manager = data.mManager;
    std::filesystem::remove(data.mFolder.Path("images/orb.png"));
    std::filesystem::remove(data.mFolder.Path("images/blocks.png"));
    std::filesystem::remove(data.mFolder.Path("fonts/tiny.txt"));
    std::filesystem::remove(data.mFolder.Path("sounds/click.wav"));

    // A forced reload that meets failed records returns false and sets the error.
    EXPECT_FALSE(manager.ReloadResources(true));
    EXPECT_TRUE(manager.HadError());
    // Sounds reload as they are met, images and fonts after the walk.
    EXPECT_EQ(manager.GetErrorText().ToStdString(),
              "Failed to load resources:\r\n\r\nSOUND_CLICK\r\nIMAGE_ORB\r\nIMAGE_BLOCKS\r\nFONT_TINY\r\n");
    // Every id stays valid.
    Image* orb = manager.GetImageThrow("IMAGE_ORB").GetImage();
    // An image whose file is missing gets a 10 by 10 placeholder.
    EXPECT_EQ(orb->GetWidth(), 10);
    EXPECT_EQ(orb->GetHeight(), 10);
    Image* blocks = manager.GetImageThrow("IMAGE_BLOCKS").GetImage();
    // IMAGE_BLOCKS is a grid of 4 columns by 2 rows, so its placeholder is 4 by 2 pixels and keeps
    // the grid.
    EXPECT_EQ(blocks->GetWidth(), 4); // one pixel per cell
    EXPECT_EQ(blocks->GetHeight(), 2);
    EXPECT_EQ(blocks->mCols, 4);
    EXPECT_EQ(blocks->mRows, 2);
    // paddle.png was not removed, so the forced reload reads it again at its normal width.
    EXPECT_EQ(data.Width("IMAGE_PADDLE"), 24);
    // A font that failed to load is replaced by a system font, Arial at 10 points.
    SysFont* tiny = dynamic_cast<SysFont*>(manager.GetFontThrow("FONT_TINY"));
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny->mFaceName, "Arial");
    EXPECT_EQ(tiny->mPointSize, 10);
    // The sound that failed to load holds -2, not -1, so it still counts as loaded.
    EXPECT_EQ(manager.GetSoundThrow("SOUND_CLICK"), -2);
}

// The developer's reload answers whether the manifest could be read again;
// records that failed to load get placeholders and are named in the error.
TEST(ResourceManagerReload, ReloadWithErrorBoxTellsAManifestFailureFromFailedRecords)
{
    LoadedDataSet data;
    ResourceManager& manager = data.mManager;
    std::filesystem::copy_file(data.mFolder.Path("images/blocks.png"), data.mFolder.Path("images/paddle.png"),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(data.mFolder.Path("images/orb.png"));

    // The argument forces a reload of every loaded record. It returns true because the manifest
    // was read, while HadError reports the one missing image.
    EXPECT_TRUE(manager.LoadGroupWithErrorBox(true));
    EXPECT_TRUE(manager.HadError());
    EXPECT_EQ(manager.GetErrorText().ToStdString(), "Failed to load resources:\r\n\r\nIMAGE_ORB\r\n");
    // Forced, so the unmarked paddle reads the overwritten file: 32 instead of 24.
    EXPECT_EQ(data.Width("IMAGE_PADDLE"), 32);
    EXPECT_EQ(data.Width("IMAGE_ORB"), 10);

    // Nothing marked "reload" and nothing forced: nothing changes, no error.
    EXPECT_TRUE(manager.LoadGroupWithErrorBox(false));
    EXPECT_FALSE(manager.HadError());
    EXPECT_EQ(data.Width("IMAGE_ORB"), 10);
}

TEST(ResourceManagerReload, ReplacementsKeepTheIds)
{
    LoadedDataSet data;
    ResourceManager& manager = data.mManager;
    MemoryImage* stranger = new MemoryImage();
    // An undefined id is refused and the image is not taken, so the caller still owns it and
    // deletes it.
    EXPECT_FALSE(manager.ReplaceImage("NOT_DEFINED", stranger));
    delete stranger; // not taken

    MemoryImage* mine = new MemoryImage();
    mine->Create(5, 5);
    ASSERT_TRUE(manager.ReplaceImage("IMAGE_ORB", mine));
    EXPECT_EQ(manager.GetImageThrow("IMAGE_ORB").GetImage(), mine);
    // Deleting a replaced image frees the replacement and leaves the record unloaded, so
    // GetImageThrow throws. LoadImageRef then reads the record's own file.
    manager.DeleteImage("IMAGE_ORB"); // deletes mine
    EXPECT_THROW(manager.GetImageThrow("IMAGE_ORB"), ResourceManagerException);
    EXPECT_FALSE(manager.LoadImageRef("IMAGE_ORB").IsNull()); // and it loads again

    const int32_t click = manager.GetSoundThrow("SOUND_CLICK");
    // Replacing a loaded sound hands its old id to the sound system before storing 77.
    ASSERT_TRUE(manager.ReplaceSound("SOUND_CLICK", 77));
    EXPECT_EQ(manager.GetSoundThrow("SOUND_CLICK"), 77);
    EXPECT_EQ(data.mApp.mSounds->mReleased, std::vector<int32_t>{click});
    manager.DeleteSound("SOUND_CLICK");
    EXPECT_EQ(manager.GetSoundIdNoLoad("SOUND_CLICK"), -1);

    Font* font = new SysFont("Serif", 9);
    ASSERT_TRUE(manager.ReplaceFont("FONT_SYSTEM", font));
    EXPECT_EQ(manager.GetFontThrow("FONT_SYSTEM"), font);
    manager.DeleteFont("FONT_SYSTEM");
    EXPECT_EQ(manager.GetFontNoLoad("FONT_SYSTEM"), nullptr);

    // Neither call unloads the image: IMAGE_BACKGROUND still answers with its width of 32.
    manager.DeleteExtraImageBuffers("");
    manager.ReleaseGroupImageBuffers("Init");
    EXPECT_EQ(data.Width("IMAGE_BACKGROUND"), 32);
}

// "!ref:CLICK" makes ALSO share CLICK's sound id rather than load its own, so unloading the
// referring group must not release that id.
TEST(ResourceManagerReload, ReferencedSoundKeepsItsIdWhenTheReferenceIsUnloaded)
{
    TempFolder folder(true);
    WorkingFolder working(folder.Path());
    ResourceApp app;
    ResourceManager& manager = *app.mResourceManager;
    ASSERT_TRUE(manager.ParseResourcesFile(folder.Write("s.xml", "<ResourceManifest>\n"
                                                                 "<Resources id=\"a\">\n"
                                                                 "<Sound id=\"CLICK\" path=\"sounds/click.wav\"/>\n"
                                                                 "</Resources>\n"
                                                                 "<Resources id=\"b\">\n"
                                                                 "<Sound id=\"ALSO\" path=\"!ref:CLICK\"/>\n"
                                                                 "</Resources>\n"
                                                                 "</ResourceManifest>\n")));
    ASSERT_TRUE(manager.LoadResources("a"));
    ASSERT_TRUE(manager.LoadResources("b"));
    const int32_t click = manager.GetSoundThrow("CLICK");
    EXPECT_EQ(manager.GetSoundThrow("ALSO"), click);
    manager.DeleteResources("b");
    EXPECT_TRUE(app.mSounds->mReleased.empty());
    EXPECT_EQ(manager.GetSoundThrow("CLICK"), click);
}

// The dump shows how far StartLoadResources and later load steps have walked the current group.
TEST(ResourceManagerReload, DumpOfTheCurrentGroup)
{
    LoadedDataSet data;
    ResourceManager& manager = data.mManager;
    const std::string records = "IMAGE_BACKGROUND: images/background\r\n     res is an image\r\n"
                                "IMAGE_ORB: images/orb.png\r\n     res is an image\r\n"
                                "FONT_TINY: fonts/tiny.txt\r\n     res is a font\r\n";
    std::string out;
    // Starting a load only chooses the group and places its iterator. No record is loaded yet, and
    // no iterator line is printed.
    manager.StartLoadResources("Init");
    // The dump replaces the string's contents instead of appending, which is why out is reused
    // unchanged across the calls below.
    manager.DumpCurrentResGroup(out);
    EXPECT_EQ(out, "About to dump 3 elements from current res group name Init\r\n" + records +
                       "Done dumping resources\r\n");
    EXPECT_TRUE(manager.LoadResources("Init"));
    manager.DumpCurrentResGroup(out);
    // After the whole group has loaded, the iterator line follows the last record.
    EXPECT_EQ(out, "About to dump 3 elements from current res group name Init\r\n" + records +
                       "iterator has reached mCurResGroupItr\r\nDone dumping resources\r\n");

    manager.StartLoadResources("LoadingThread");
    manager.DumpCurrentResGroup(out);
    // A "!program" record is printed with its path and marked as coming from the program, and a
    // sound is marked as a sound.
    EXPECT_NE(out.find("IMAGE_LOGO: !program\r\n     res is from program\r\n"), std::string::npos);
    EXPECT_NE(out.find("SOUND_CLICK: sounds/click.wav\r\n     res is a sound\r\n"), std::string::npos);
}
