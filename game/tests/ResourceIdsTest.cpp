// The game's resource ids: names, look-ups, binding by group from a
// manifest written for the test, loading and replacing by id, rebinding.
#include "common/ResourceIds.h"

#include "support/GameResourceManifest.h"

#include "graphics/MemoryImage.h"
#include "graphics/SharedImageRef.h"
#include "resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Lark;
using GameTest::GameResourceSet;
using GameTest::kResourceGroups;

namespace
{

// What every global holds, as numbers, to see what a call changed.
std::vector<intptr_t> SnapshotGlobals()
{
    // One entry per id, in id order, so two snapshots compare element by element. Each id's kind
    // is taken from whichever reference accessor answers first: image, then font, else sound.
    // Pointers are stored as intptr_t so image pointers, font pointers and sound ids fit in one
    // vector.
    std::vector<intptr_t> out;
    for (int32_t id = 0; id < RESOURCE_ID_COUNT; ++id)
    {
        if (Image** image = GetImageRefById(id))
            out.push_back(reinterpret_cast<intptr_t>(*image));
        else if (Font** font = GetFontRefById(id))
            out.push_back(reinterpret_cast<intptr_t>(*font));
        else
            out.push_back(*GetSoundRefById(id));
    }
    return out;
}

// Whether the id's global holds what the manager holds under its name.
bool IsBound(ResourceManager& manager, int32_t id)
{
    // An id counts as bound only if its global is non-null (or, for a sound, non-negative) and
    // equal to what the manager holds under the id's name. A null global never counts, even when
    // the manager's look-up also gives null.
    const std::string name = GetStringIdById(id);
    if (Image** image = GetImageRefById(id))
        return *image != nullptr && *image == manager.GetImage(name).GetImage();
    if (Font** font = GetFontRefById(id))
        return *font != nullptr && *font == manager.GetFontNoLoad(name);
    return *GetSoundRefById(id) == manager.GetSoundIdNoLoad(name) && *GetSoundRefById(id) >= 0;
}

}

// Each case is checked both ways, name from id and id from name.
TEST(ResourceIds, SpotIdsHaveTheirNames)
{
    struct Case
    {
        int32_t mId;
        const char* mName;
    };
    // The cases come in adjacent pairs, such as 11 and 12 or 44 and 45, so a table shifted by one
    // id fails on at least one side of each pair.
    const Case cases[] = {
        {0, "IMAGE_LOADING_MORVI_MORVI"},     {4, "SOUND_MORVI_WHOOSH"},
        {5, "FONT_HUGE"},                     {11, "IMAGE_MM_BACKGROUND_LEFT"},
        {12, "FONT_ACME_TINY"},               {44, "FONT_LABEL_OUTLINE_PLAIN"},
        {45, "SOUND_ANGRYBOSS"},              {101, "SOUND_SPAWN_ORBSHELL"},
        {102, "IMAGE_UI_DIALOG_BACK"},        {209, "IMAGE_BALL"},
        {417, "IMAGE_THUMBNAIL_SMALL_RELAX_BG"}, {418, "IMAGE_PW_BUTTON_BOMBBALL"},
        {429, "IMAGE_PW_BUTTON_SHUFFLE"},     {430, "IMAGE_STORY_BACKGROUND"},
        {433, "IMAGE_STORY_SPEECHPOINT_LONG"}, {434, "IMAGE_MAP_WORLD_BACKGROUND"},
        {519, "IMAGE_MAP_STAGE_STAGE13_INFECTED"}, {520, "IMAGE_FAME_BACKGROUND"},
        {535, "IMAGE_FAME_TROPHY7_CUTOUT"},   {536, "IMAGE_TROPHY_BIGTROPHY"},
        {606, "IMAGE_TROPHY_WINEGLASS_HANDLES__DRUMFLAIR_TYPE2_RIGHT"},
        {607, "FONT_TOUCH_LABEL_BIG"},        {630, "IMAGE_TOUCH_WHEEL_TOP"},
        {631, "IMAGE_PW_BUTTON_DOOVER"},      {632, "IMAGE_PW_BUTTON_BONUSBALL"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(GetStringIdById(c.mId), c.mName) << c.mId;
        EXPECT_EQ(GetIdByStringId(c.mName), c.mId) << c.mName;
    }
    // Related ids keep their distances: the second art set 19 after the
    // first, the thumbnail size classes 20 and 40 after the thumbnails.
    EXPECT_EQ(IMAGE_PC2_BLOCK_WOOD_ID, IMAGE_PC_BLOCK_WOOD_ID + 19);
    EXPECT_EQ(IMAGE_PC2_FORCEFIELD_EMITTER_ID, IMAGE_PC_FORCEFIELD_EMITTER_ID + 19);
    EXPECT_EQ(IMAGE_THUMBNAIL_BIG_WATERBALL_IDLE_ID, IMAGE_THUMBNAIL_WATERBALL_IDLE_ID + 20);
    EXPECT_EQ(IMAGE_THUMBNAIL_SMALL_RELAX_BG_ID, IMAGE_THUMBNAIL_RELAX_BG_ID + 40);
    EXPECT_EQ(IMAGE_THUMBNAIL_SMALL_PADDLE_ID, IMAGE_THUMBNAIL_PADDLE_ID + 40);
}

TEST(ResourceIds, NamesAreUniqueAndKindsCountAsTheManifestHasThem)
{
    // Each accessor is counted on its own. The three totals add up to 633, the number of named
    // ids, 0 through 632.
    int images = 0, sounds = 0, fonts = 0;
    for (int32_t id = 0; id < RESOURCE_ID_COUNT; ++id)
    {
        EXPECT_EQ(GetIdByStringId(GetStringIdById(id)), id); // unique: each name finds its own id
        images += GetImageRefById(id) != nullptr;
        sounds += GetSoundRefById(id) != nullptr;
        fonts += GetFontRefById(id) != nullptr;
    }
    EXPECT_EQ(images, 536);
    EXPECT_EQ(sounds, 59);
    EXPECT_EQ(fonts, 38);
    // The loading thread's group runs fonts, sounds, images.
    for (int32_t id = 12; id <= 417; ++id)
    {
        // Ids 12 to 44 must be fonts, 45 to 101 sounds, and 102 to 417 neither of the two.
        const bool expectFont = id <= 44, expectSound = id >= 45 && id <= 101;
        EXPECT_EQ(GetFontRefById(id) != nullptr, expectFont) << id;
        EXPECT_EQ(GetSoundRefById(id) != nullptr, expectSound) << id;
    }
}

TEST(ResourceIds, LookupsOfUnknownNamesAndIds)
{
    // Name look-up is exact. Other case, an empty name and a trailing space all give
    // RESOURCE_ID_COUNT as "not found".
    EXPECT_EQ(GetIdByStringId("image_ball"), RESOURCE_ID_COUNT);
    EXPECT_EQ(GetIdByStringId(""), RESOURCE_ID_COUNT);
    EXPECT_EQ(GetIdByStringId("IMAGE_BALL "), RESOURCE_ID_COUNT);
    // Out-of-range ids give an empty name rather than null, on both sides of the table.
    EXPECT_STREQ(GetStringIdById(633), "");
    EXPECT_STREQ(GetStringIdById(-1), "");
    // GetIdBySound matches the global's address, not its value. A local int is not found whatever
    // it holds.
    int32_t notAGlobal = 0;
    EXPECT_EQ(GetIdBySound(&notAGlobal), RESOURCE_ID_COUNT);
    EXPECT_EQ(GetIdBySound(&SOUND_POP), SOUND_POP_ID);
    EXPECT_EQ(GetIdByFont(&FONT_HUGE), FONT_HUGE_ID);
}

TEST(ResourceIds, AccessorsRefuseIdsOutsideTheTableAndOtherKinds)
{
    // Ids below the table, just past it and far past it. Every getter answers null, or 0 for a
    // sound.
    for (int32_t id : {-1, 633, 100000})
    {
        EXPECT_EQ(GetImageById(id), nullptr);
        EXPECT_EQ(GetFontById(id), nullptr);
        EXPECT_EQ(GetSoundById(id), 0);
        EXPECT_EQ(GetImageRefById(id), nullptr);
        EXPECT_EQ(GetFontRefById(id), nullptr);
        EXPECT_EQ(GetSoundRefById(id), nullptr);
    }
    // A sound's global is no image.
    EXPECT_EQ(GetImageRefById(SOUND_POP_ID), nullptr);
    // The reference accessors return the address of the global itself.
    EXPECT_EQ(GetImageRefById(IMAGE_BALL_ID), &IMAGE_BALL);
    EXPECT_EQ(GetSoundRefById(SOUND_POP_ID), &SOUND_POP);
}

TEST(ResourceIds, EveryGroupBindsFromACompleteManifest)
{
    // The manifest must load whole before any group can be extracted.
    GameResourceSet set;
    ASSERT_TRUE(set.LoadAll()) << set.mManager.GetErrorText().ToStdString();
    for (const GameTest::ResourceGroup& group : kResourceGroups)
    {
        // ASSERT ends the test at the first failing group, so later groups are never checked
        // against partly bound globals.
        ASSERT_TRUE(ExtractResourcesByName(set.mManager, group.mName)) << group.mName;
        for (int32_t id = group.mFirst; id <= group.mLast; ++id)
            EXPECT_TRUE(IsBound(set.mManager, id)) << GetStringIdById(id);
    }
    EXPECT_EQ(IMAGE_BALL, set.mManager.GetImageThrow("IMAGE_BALL").GetImage());
    EXPECT_EQ(GetImageById(IMAGE_BALL_ID), IMAGE_BALL);
    EXPECT_EQ(SOUND_POP, set.mManager.GetSoundThrow("SOUND_POP"));
    EXPECT_EQ(FONT_HUGE, set.mManager.GetFontThrow("FONT_HUGE"));
    EXPECT_EQ(GetFontById(FONT_HUGE_ID), FONT_HUGE);
    EXPECT_EQ(GetSoundById(SOUND_POP_ID), SOUND_POP);
    // The location look-up follows extractions.
    EXPECT_EQ(GetIdByImage(&IMAGE_BALL), IMAGE_BALL_ID);
    // Extracting a further group after all the others leaves the address look-up of IMAGE_BALL
    // unchanged.
    ASSERT_TRUE(ExtractMapScreenResources(set.mManager));
    EXPECT_EQ(GetIdByImage(&IMAGE_BALL), IMAGE_BALL_ID);
    EXPECT_EQ(GetIdByImage(&IMAGE_TOUCH_WHEEL_TOP), IMAGE_TOUCH_WHEEL_TOP_ID);
}

TEST(ResourceIds, UnknownGroupNamesBindNothing)
{
    GameResourceSet set;
    ASSERT_TRUE(set.LoadAll());
    const std::vector<intptr_t> before = SnapshotGlobals();
    // Wrong case, a trailing space, an empty name and a lower-case name all miss. A miss returns
    // false without binding anything and without recording a manager error.
    for (const char* name : {"fame", "", "Loading", "LoadingScreen "})
        EXPECT_FALSE(ExtractResourcesByName(set.mManager, name)) << name;
    EXPECT_EQ(SnapshotGlobals(), before);
    EXPECT_FALSE(set.mManager.HadError());
}

TEST(ResourceIds, AMissingEntryStopsItsGroupAtItsName)
{
    // The set is built without the IMAGE_FAME_INFOBORDER entry, so its group fails at that name.
    GameResourceSet set({"IMAGE_FAME_INFOBORDER"});
    ASSERT_TRUE(set.LoadAll());
    EXPECT_FALSE(ExtractFameResources(set.mManager));
    EXPECT_EQ(set.mManager.GetErrorText().ToStdString(), "Image resource not found: IMAGE_FAME_INFOBORDER");
    // Exactly the names that sort before it were bound.
    for (int32_t id = IMAGE_FAME_BACKGROUND_ID; id <= IMAGE_FAME_TROPHY7_CUTOUT_ID; ++id)
    {
        // std::string compares byte by byte. IMAGE_FAME_BORDER_TOP sorts before
        // IMAGE_FAME_INFOBORDER ('B' < 'I'), so it is bound. IMAGE_FAME_TITLE_FLAIR sorts after it
        // ('T' > 'I'), so it stays null.
        const bool before = std::string(GetStringIdById(id)) < "IMAGE_FAME_INFOBORDER";
        EXPECT_EQ(IsBound(set.mManager, id), before) << GetStringIdById(id);
    }
    EXPECT_NE(IMAGE_FAME_BORDER_TOP, nullptr);
    EXPECT_EQ(IMAGE_FAME_TITLE_FLAIR, nullptr);
}

TEST(ResourceIds, GroupNotLoadedFailsWithTheManagersText)
{
    GameResourceSet set;
    // Only the Init group is loaded. The loading-screen and loading-thread groups then fail, each
    // replacing the error text with its own.
    ASSERT_TRUE(set.mManager.LoadResources("Init"));
    EXPECT_TRUE(ExtractInitResources(set.mManager));
    EXPECT_FALSE(ExtractLoadingScreenResources(set.mManager));
    // The first name in byte order is the one reported.
    EXPECT_EQ(set.mManager.GetErrorText().ToStdString(), "Image resource not found: IMAGE_LOADING_MORVI_GAMES");
    EXPECT_FALSE(ExtractLoadingThreadResources(set.mManager));
    EXPECT_EQ(set.mManager.GetErrorText().ToStdString(), "Font resource not found: FONT_ACME_HUGE_NUMBER");
}

TEST(ResourceIds, LoadAndReplaceById)
{
    // The manifest lacks IMAGE_TROPHY_BOWL.
    GameResourceSet set({"IMAGE_TROPHY_BOWL"});
    // Loads what its group never loaded.
    Image* base = LoadImageById(set.mManager, IMAGE_TROPHY_BASE_ROUND_ID);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(IMAGE_TROPHY_BASE_ROUND, base);
    EXPECT_EQ(IMAGE_TROPHY_BIGTROPHY, nullptr);
    // No entry: null bound.
    IMAGE_TROPHY_BOWL = base;
    EXPECT_EQ(LoadImageById(set.mManager, IMAGE_TROPHY_BOWL_ID), nullptr);
    EXPECT_EQ(IMAGE_TROPHY_BOWL, nullptr);

    // Replacing: the entry owns the new image.
    MemoryImage* mine = new MemoryImage();
    mine->Create(3, 2);
    EXPECT_TRUE(ReplaceImageById(set.mManager, IMAGE_TROPHY_BASE_ROUND_ID, mine));
    EXPECT_EQ(IMAGE_TROPHY_BASE_ROUND, mine);
    EXPECT_EQ(set.mManager.GetImageThrow("IMAGE_TROPHY_BASE_ROUND").GetImage(), mine);
    // Without an entry the global still takes it; the caller keeps it.
    MemoryImage stray;
    EXPECT_FALSE(ReplaceImageById(set.mManager, IMAGE_TROPHY_BOWL_ID, &stray));
    EXPECT_EQ(IMAGE_TROPHY_BOWL, &stray);
    IMAGE_TROPHY_BOWL = nullptr;

    // Ids outside the table, or of another kind, change nothing.
    const std::vector<intptr_t> before = SnapshotGlobals();
    // Ids below and past the table, and an id of another kind (a sound). None may change a global.
    for (int32_t id : {-1, 633, int32_t(SOUND_POP_ID)})
    {
        EXPECT_EQ(LoadImageById(set.mManager, id), nullptr) << id;
        EXPECT_FALSE(ReplaceImageById(set.mManager, id, &stray)) << id;
    }
    EXPECT_EQ(SnapshotGlobals(), before);
}

TEST(ResourceIds, RebindingTakesTheReloadedObjects)
{
    GameResourceSet set;
    ASSERT_TRUE(set.LoadAll());
    ASSERT_TRUE(ExtractLoadingThreadResources(set.mManager));
    // Taken after extraction, so a rebind that binds nothing new leaves this snapshot unchanged.
    const std::vector<intptr_t> before = SnapshotGlobals();

    // Nothing marked "reload": nothing changes and nothing is shown.
    EXPECT_TRUE(RebindResourceIds(set.mManager, false));
    EXPECT_EQ(SnapshotGlobals(), before);
    // mBoxes records each message box the test platform was asked to show. An empty list means no
    // failure was reported.
    EXPECT_TRUE(set.mApp.GetTestPlatform().mBoxes.empty());

    // Everything: each id of the manifest takes its entry's new object,
    // also the ids of groups never extracted.
    EXPECT_TRUE(RebindResourceIds(set.mManager, true));
    EXPECT_EQ(IMAGE_BALL, set.mManager.GetImageThrow("IMAGE_BALL").GetImage());
    EXPECT_EQ(FONT_ACME_TINY, set.mManager.GetFontThrow("FONT_ACME_TINY"));
    EXPECT_EQ(SOUND_POP, set.mManager.GetSoundThrow("SOUND_POP"));
    EXPECT_EQ(IMAGE_TOUCH_WHEEL_TOP, set.mManager.GetImageThrow("IMAGE_TOUCH_WHEEL_TOP").GetImage());
    EXPECT_TRUE(set.mApp.GetTestPlatform().mBoxes.empty());

    // A file gone (the ball's): its placeholder is bound and the failure shown.
    std::filesystem::remove(set.mFolder.Path("images/background.png"));
    EXPECT_FALSE(RebindResourceIds(set.mManager, true));
    EXPECT_EQ(IMAGE_BALL, set.mManager.GetImageThrow("IMAGE_BALL").GetImage());
    ASSERT_NE(IMAGE_BALL, nullptr);
    EXPECT_EQ(IMAGE_BALL->GetWidth(), 10);
    ASSERT_EQ(set.mApp.GetTestPlatform().mBoxes.size(), 1u);
    // The shown text names the failed entry, followed by CRLF.
    EXPECT_NE(set.mApp.GetTestPlatform().mBoxes[0].mText.ToStdString().find("IMAGE_BALL\r\n"), std::string::npos);
}

namespace
{

// A manager whose manifest cannot be read again.
class UnreadableManifestManager : public ResourceManager
{
public:
    using ResourceManager::ResourceManager;
    // Always fails with a fixed error text, whatever the argument, so RebindResourceIds takes its
    // failed-reload path.
    bool LoadGroupWithErrorBox(bool) override
    {
        SetResourceError("Cannot read properties/resources.xml");
        return false;
    }
};

}

TEST(ResourceIds, AFailedManifestReloadIsShownAndKeepsTheBindings)
{
    ResourceTest::ResourceApp app;
    UnreadableManifestManager manager(&app);
    // Globals are cleared so the snapshot starts from a known state. The ball image and sound
    // value below are set so a rebind that wrongly cleared or replaced them would show up.
    GameTest::ClearResourceGlobals();
    MemoryImage ball;
    IMAGE_BALL = &ball;
    SOUND_POP = 7;
    const std::vector<intptr_t> before = SnapshotGlobals();
    // The failure is reported in one box holding the manager's error text word for word, and no
    // global changes.
    EXPECT_FALSE(RebindResourceIds(manager, true));
    EXPECT_EQ(SnapshotGlobals(), before);
    ASSERT_EQ(app.GetTestPlatform().mBoxes.size(), 1u);
    EXPECT_EQ(app.GetTestPlatform().mBoxes[0].mText.ToStdString(), "Cannot read properties/resources.xml");
    // Cleared again so IMAGE_BALL does not keep the address of the stack image after the test.
    GameTest::ClearResourceGlobals();
}
