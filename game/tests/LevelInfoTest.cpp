/*
 * Tests for LevelInfo: shot targets from par and the boss flag, the medal for a shot count, path
 * and par read from a parser element, the stored byte form at two versions, thumbnail file names,
 * and writing a thumbnail into a cache folder. The last test sets the global cache folder and
 * thumbnail mode, then puts both back at its end.
 */
#include "levels/LevelInfo.h"

#include "ObjectTestHelpers.h"
#include "core/OakException.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "graphics/MemoryImage.h"
#include "parse/ParserElement.h"
#include "streams/DataSync.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Lark;

TEST(LevelInfo, TargetsInSinglePrecision)
{
    struct Case
    {
        int par;
        bool boss;
        int gold;
        int silver;
        int limit;
    };
    // Each row is one par and boss setting with the gold, silver and limit it must give; the 2000
    // rows cover large pars.
    const Case cases[] = {
        {0, false, 1, 1, 5},       {0, true, 1, 3, 7},      {3, false, 2, 3, 8},       {3, true, 2, 4, 10},
        {10, false, 7, 10, 20},    {10, true, 9, 11, 25},   {2000, false, 1000, 1000, 4000},
        {2000, true, 1000, 1002, 5000},
    };
    for (const Case& c : cases)
    {
        LevelInfo info;
        info.SetPar(c.par);
        info.SetBoss(c.boss);
        SCOPED_TRACE(testing::Message() << "par " << c.par << (c.boss ? " boss" : ""));
        EXPECT_EQ(info.GetTarget(LevelInfo::kGoldTarget), c.gold);
        EXPECT_EQ(info.GetTarget(LevelInfo::kSilverTarget), c.silver);
        EXPECT_EQ(info.GetTarget(LevelInfo::kShotLimit), c.limit);
        // Index 7 is not a named target, and it is expected to give the shot limit.
        EXPECT_EQ(info.GetTarget(7), c.limit);
    }
}

TEST(LevelInfo, MedalForShots)
{
    LevelInfo info;
    info.SetPar(3);
    EXPECT_EQ(info.GetMedalForShots(2), 0);
    EXPECT_EQ(info.GetMedalForShots(3), 1);
    EXPECT_EQ(info.GetMedalForShots(9), 2);
}

TEST(LevelInfo, PathFromElementAndBossFlag)
{
    struct Case
    {
        const char* path;
        const char* stored;
        bool boss;
    };
    // A path with no extension gains ".bin". Boss is set only when the path begins with "boss" in
    // any letter case, so "xboss" and "level.boss" stay false.
    const Case cases[] = {
        {"Boss1", "Boss1.bin", true},
        {"xboss", "xboss.bin", false},
        {"bos", "bos.bin", false},
        {"level.boss", "level.boss", false},
        {"BOSS_final.dat", "BOSS_final.dat", true},
    };
    for (const Case& c : cases)
    {
        ParserElement element;
        element.AddAttribute("path", c.path);
        element.AddAttribute("par", "6");
        LevelInfo info;
        info.ReadElement(element);
        EXPECT_EQ(info.GetPath(), c.stored);
        EXPECT_EQ(info.IsBoss(), c.boss) << c.path;
        EXPECT_EQ(info.GetPar(), 6);
        EXPECT_EQ(info.GetFilePath(), std::string("levels/") + c.stored);
    }
    LevelInfo info;
    info.SetPar(5);
    // An empty element changes no field, and no path leaves the file path empty.
    info.ReadElement(ParserElement());
    EXPECT_EQ(info.GetPar(), 5) << "an absent attribute keeps the field";
    EXPECT_EQ(info.GetFilePath(), "");
    info.SetPath("bos");
    EXPECT_FALSE(info.IsBoss());
}

TEST(LevelInfo, StoredForm)
{
    LevelInfo info;
    info.SetPar(200);
    info.SetBoss(true);
    // At 113 the par and the boss bit take one byte each; at 105 only the par is written.
    EXPECT_EQ(WriteAt(113, [&](DataSync& s) { info.Sync(s); }), (Bytes{200, 1}));
    EXPECT_EQ(WriteAt(105, [&](DataSync& s) { info.Sync(s); }), (Bytes{200}));
    LevelInfo read;
    read.SetBoss(true);
    EXPECT_TRUE(ReadAt(105, Bytes{7}, [&](DataSync& s) { read.Sync(s); }));
    EXPECT_EQ(read.GetPar(), 7);
    EXPECT_TRUE(read.IsBoss()) << "a stream without the bit keeps the flag";
    EXPECT_TRUE(ReadAt(113, Bytes{255, 0}, [&](DataSync& s) { read.Sync(s); }));
    EXPECT_EQ(read.GetPar(), 255);
    EXPECT_FALSE(read.IsBoss());
    // A par the byte cannot hold is refused, never cut to its low byte.
    info.SetPar(300);
    // The write throws OakException and leaves the par at 300.
    EXPECT_THROW(WriteAt(113, [&](DataSync& s) { info.Sync(s); }), OakException);
    EXPECT_EQ(info.GetPar(), 300);
}

TEST(LevelInfo, ThumbnailNamesKeepSafeCharacters)
{
    // Slashes, spaces and colons are dropped, while dots, underscores and hyphens stay.
    EXPECT_EQ(LevelInfo::SafeFileName("../a b/c:d_e-1.x"), "..abcd_e-1.x");
    LevelInfo info;
    info.SetPath("sub/../Level 7.bin");
    info.NeedsThumbnail("m/../../x");
    std::string path = info.GetThumbnailCachePath();
    std::string name = path.substr(path.rfind('/') + 1);
    // The mission part "m/../../x" becomes "m....x". The level part keeps only its last path
    // component, "Level 7.bin", without extension or space, and an underscore joins the two.
    EXPECT_EQ(name, "m....x_Level7.png");
    EXPECT_NE(path.find("thumbnails/"), std::string::npos);
    // The relax variant leaves out the mission part and uses its own cache and art folders.
    info.SetRelaxVariant(true);
    EXPECT_NE(info.GetThumbnailCachePath().find("thumbnails_relax/Level7.png"), std::string::npos);
    EXPECT_NE(info.GetThumbnailArtPath().find("images/thumbnails/relax/Level7.jpg"), std::string::npos);
}

// A thumbnail that cannot be written is reported; one that can is there.
TEST(LevelInfo, ThumbnailWriteReportsFailure)
{
    TestFolder folder;
    std::string oldCache = GetCacheDir();
    SetCacheDir(folder.Path() + "/cached/");
    int oldMode = gThumbnailMode;
    // The old mode is kept so it can be restored at the end.
    gThumbnailMode = 1;

    LevelInfo info;
    info.SetPath("one.bin");
    MemoryImage* image = new MemoryImage();
    image->Create(8, 6);
    info.SetThumbnail(image);
    info.NeedsThumbnail("m1");
    std::string path = info.GetThumbnailCachePath();
    EXPECT_TRUE(info.WriteThumbnailPNG()) << path;
    EXPECT_TRUE(FileExists(path));
    // After a successful write, the same mission no longer needs a thumbnail.
    EXPECT_FALSE(info.NeedsThumbnail("m1"));

    // A file where the folder should be.
    std::string dir = path.substr(0, path.rfind('/'));
    // The folder is removed and a plain file is written in its place, so the next write cannot
    // create its file there.
    std::filesystem::remove_all(dir);
    folder.Write(dir.substr(folder.Path().size() + 1), std::string("x"));
    EXPECT_FALSE(info.WriteThumbnailPNG());

    gThumbnailMode = oldMode;
    SetCacheDir(oldCache);
}
