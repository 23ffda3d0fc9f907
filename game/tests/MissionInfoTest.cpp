/*
 * Tests MissionInfo: target counts taken from the sum of level pars or from attribute formulas,
 * the ball balance, level lookup by file name, the saved-game form written and read through
 * DataSync, rejection of damaged streams, and the stacked thumbnail written to the cache folder.
 * Missions are built with numbered level paths, the saved-game flag is held for a test by a scope
 * object, and the bytes a writer produced are read back by opening a reader over the same sync.
 * The saved form is only produced while gSavedGameSync is set, so the round-trip and
 * damaged-stream tests each hold a SavedGameScope.
 */
#include "levels/MissionInfo.h"
#include "levels/LevelInfo.h"

#include "core/OakException.h"
#include "files/PathUtil.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/ImageLoadParams.h"
#include "imagecodecs/PNGCodec.h"
#include "tests/support/TestFolder.h"
#include "parse/ParserElement.h"
#include "streams/DataSync.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// One level per par, with path prefix + index + ".bin": pars {3, 4} with the default prefix give
// level0.bin at par 3 and level1.bin at par 4.
RefPtr<MissionInfo> MakeMission(const std::vector<int>& pars, const std::string& prefix = "level")
{
    RefPtr<MissionInfo> mission = new MissionInfo();
    for (size_t i = 0; i < pars.size(); ++i)
    {
        RefPtr<LevelInfo> level = new LevelInfo();
        level->SetPath(prefix + std::to_string(i) + ".bin");
        level->SetPar(pars[i]);
        mission->AddLevel(level.Get());
    }
    return mission;
}

// Sets gSavedGameSync for the scope's lifetime; the destructor clears it even when an ASSERT
// leaves the test early.
struct SavedGameScope
{
    SavedGameScope() { gSavedGameSync = true; }
    ~SavedGameScope() { gSavedGameSync = false; }
};

// Opens a reader over what the writer produced and copies every byte out; a zero length skips
// SyncBytes and yields an empty vector.
std::vector<uint8_t> Written(DataSync& sync)
{
    DataSync reader;
    reader.SetReaderFromSync(sync);
    std::vector<uint8_t> bytes;
    const int length = reader.GetReader()->GetLength();
    bytes.resize(length);
    if (length > 0)
        reader.SyncBytes(bytes.data(), length);
    return bytes;
}

}

// An empty mission still gets 1 for each medal and 0 balls; pars 3, 3, 4 sum to 10 and give gold
// 7, silver 10, third 13 and balls 10, so balls follow the par sum.
TEST(MissionInfo, TargetsFromTheParSum)
{
    struct Case
    {
        std::vector<int> pars;
        int gold, silver, third, balls;
    };
    const Case cases[] = {
        {{}, 1, 1, 1, 0},
        {{3, 3, 4}, 7, 10, 13, 10},
        {{1}, 1, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        RefPtr<MissionInfo> mission = MakeMission(c.pars);
        mission->ComputeTargets();
        EXPECT_EQ(mission->GetTarget(MissionInfo::kGoldTarget), c.gold);
        EXPECT_EQ(mission->GetTarget(MissionInfo::kSilverTarget), c.silver);
        EXPECT_EQ(mission->GetThirdTarget(), c.third);
        EXPECT_EQ(mission->GetTarget(MissionInfo::kBallsTarget), c.balls);
    }
}

// One level at par 10: "p*200" would be 2000 but gold reads 1000, so gold is capped; "0-3" gives
// -3 and gold is raised to 1; balls "0" stays 0 because balls take no clamp; "p/2+1" is 6 and
// "p*3" is 30.
TEST(MissionInfo, FormulasAreClampedExceptBalls)
{
    struct Case
    {
        const char* gold;
        const char* balls;
        int expectGold, expectBalls;
    };
    const Case cases[] = {
        {"p*200", "", 1000, 10},
        {"0-3", "0", 1, 0},
        {"p/2+1", "p*3", 6, 30},
    };
    for (const Case& c : cases)
    {
        RefPtr<MissionInfo> mission = MakeMission({10});
        ParserElement element;
        element.SetAttribute("gold", c.gold);
        // An empty balls string leaves the attribute unset, so balls fall back to the par sum (10
        // here).
        if (c.balls[0] != 0)
            element.SetAttribute("balls", c.balls);
        mission->ReadAttributes(element);
        mission->ComputeTargets();
        EXPECT_EQ(mission->GetTarget(MissionInfo::kGoldTarget), c.expectGold) << c.gold;
        EXPECT_EQ(mission->GetBalls(), c.expectBalls) << c.balls;
    }
}

// Each formula names an unknown variable q; ComputeTargets must throw, so reaching ADD_FAILURE
// means it returned normally.
TEST(MissionInfo, UnknownVariableFailsNamingTheFormula)
{
    for (const char* attribute : {"gold", "silver", "balls"})
    {
        RefPtr<MissionInfo> mission = MakeMission({5});
        ParserElement element;
        element.SetAttribute(attribute, "q*2");
        mission->ReadAttributes(element);
        try
        {
            mission->ComputeTargets();
            ADD_FAILURE() << attribute;
        }
        catch (const OakException& e)
        {
            // Balls formulas get their own label, while gold and silver share the medal label; the
            // formula text follows the label.
            const std::string label = std::string(attribute) == "balls" ? "Mission Balls Expression: q*2 ("
                                                                           : "Mission Medal Expression: q*2 (";
            const std::string message = e.mMessage.ToUTF8();
            // rfind with position 0 finds the label only at the start, so this is a prefix test.
            EXPECT_EQ(message.rfind(label, 0), 0u) << message;
            EXPECT_NE(message.find("Variable not found: "), std::string::npos) << message;
        }
    }
}

// Gold 8, silver 12 and balls 20 balance to 16, and a second call still gives 16 because it works
// from the kept base value, which GetBaseTarget still reports as 20.
TEST(MissionInfo, BallBalanceWorksFromTheKeptValues)
{
    RefPtr<MissionInfo> mission = new MissionInfo();
    mission->SetTarget(MissionInfo::kGoldTarget, 8);
    mission->SetTarget(MissionInfo::kSilverTarget, 12);
    mission->SetBalls(20);
    mission->ApplyBallBalance();
    EXPECT_EQ(mission->GetBalls(), 16);
    mission->ApplyBallBalance();
    EXPECT_EQ(mission->GetBalls(), 16);
    EXPECT_EQ(mission->GetBaseTarget(MissionInfo::kBallsTarget), 20);
    // Shots up to gold (8) give medal 0, up to silver (12) medal 1, and beyond that medal 2.
    EXPECT_EQ(mission->GetMedalForShots(8), 0);
    EXPECT_EQ(mission->GetMedalForShots(12), 1);
    EXPECT_EQ(mission->GetMedalForShots(13), 2);
}

// Lookup ignores case and any leading folders, and a name without ".bin" still matches; an index
// outside 0..count-1 gives nullptr at either end.
TEST(MissionInfo, FindLevelByFileNameWithoutCase)
{
    RefPtr<MissionInfo> mission = MakeMission({1, 2}, "Tower");
    EXPECT_EQ(mission->FindLevel("Tower1.bin"), 1);
    EXPECT_EQ(mission->FindLevel("levels/sub/TOWER1.bin"), 1);
    EXPECT_EQ(mission->FindLevel("tower0"), 0);
    EXPECT_EQ(mission->FindLevel("tower2"), -1);
    EXPECT_EQ(mission->GetLevel(2), nullptr);
    EXPECT_EQ(mission->GetLevel(-1), nullptr);
}

// gSavedGameSync is not set here, so Sync writes nothing at all.
TEST(MissionInfo, SyncOnlyInsideASavedGame)
{
    RefPtr<MissionInfo> mission = MakeMission({4, 5});
    DataSync writer;
    writer.SetWriterMemory(64);
    mission->Sync(writer);
    EXPECT_TRUE(Written(writer).empty());
}

TEST(MissionInfo, SavedFormRoundTripsWithTheVectorTag)
{
    SavedGameScope scope;
    // 50 and 51 levels fall on either side of the count at which the tag is written.
    for (int count : {50, 51})
    {
        std::vector<int> pars(count, 2);
        RefPtr<MissionInfo> mission = MakeMission(pars);
        mission->SetId("m1");
        mission->SetBackground("bg.xml");
        mission->ComputeTargets();
        DataSync writer;
        writer.SetWriterMemory(256);
        writer.SetVersion(113);
        mission->Sync(writer);
        std::vector<uint8_t> bytes = Written(writer);
        // id (2 + 2), background (2 + 6), count (4), then the tag or the first id.
        const std::string afterCount(bytes.begin() + 16, bytes.begin() + 20);
        // The tag follows the count only for more than 50 levels; at 50 the first level's id comes
        // there instead.
        EXPECT_EQ(afterCount == "TCEV", count > 50) << count;

        RefPtr<MissionInfo> back = new MissionInfo();
        DataSync reader;
        reader.SetReaderBytes(bytes);
        reader.SetVersion(113);
        back->Sync(reader);
        EXPECT_EQ(back->GetId(), "m1");
        EXPECT_EQ(back->GetBackground(), "bg.xml");
        EXPECT_EQ(back->GetLevelCount(), count);
        EXPECT_EQ(back->GetStoredParSum(), 2 * count);
        EXPECT_EQ(back->GetTarget(MissionInfo::kSilverTarget), mission->GetTarget(MissionInfo::kSilverTarget));
        EXPECT_EQ(back->GetLevel(0)->GetPar(), 2);
        // At version 113 the saved form keeps each level's par but not its path.
        EXPECT_TRUE(back->GetLevel(0)->GetPath().empty());
    }
}

// From kLevelPathsVersion on, paths are stored, and the "boss" prefix read back makes the level a
// boss level.
TEST(MissionInfo, NewerSavedFormNamesTheLevels)
{
    SavedGameScope scope;
    RefPtr<MissionInfo> mission = MakeMission({3, 4}, "boss");
    DataSync writer;
    writer.SetWriterMemory(64);
    writer.SetVersion(MissionInfo::kLevelPathsVersion);
    mission->Sync(writer);
    std::vector<uint8_t> bytes = Written(writer);
    RefPtr<MissionInfo> back = new MissionInfo();
    DataSync reader;
    reader.SetReaderBytes(bytes);
    reader.SetVersion(MissionInfo::kLevelPathsVersion);
    back->Sync(reader);
    ASSERT_EQ(back->GetLevelCount(), 2);
    EXPECT_EQ(back->GetLevel(1)->GetPath(), "boss1.bin");
    EXPECT_TRUE(back->GetLevel(1)->IsBoss());
    EXPECT_EQ(back->GetLevel(1)->GetPar(), 4);
}

TEST(MissionInfo, DamagedSavedFormsThrow)
{
    SavedGameScope scope;
    // A count of 51 without the tag, and a level id never defined.
    const std::vector<std::vector<uint8_t>> streams = {
        {0, 0, 0, 0, 51, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0},
        {0, 0, 0, 0, 200, 0, 0, 0},
    };
    // Each stream opens with two empty strings (two zero lengths) and then the count: 51 with no
    // tag, 1 followed by an undefined level id 7, and 200 with nothing after it.
    for (const std::vector<uint8_t>& bytes : streams)
    {
        RefPtr<MissionInfo> mission = new MissionInfo();
        DataSync reader;
        reader.SetReaderBytes(bytes);
        reader.SetVersion(113);
        EXPECT_THROW(mission->Sync(reader), OakException);
    }
}

// Id "../m/1" becomes "..m1.png" under thumbnails/, so the path separators are dropped from the
// file name. With no level thumbnail, CreateThumbnail returns false.
TEST(MissionInfo, ThumbnailStacksTheLevelsLastOnTop)
{
    TestFolder folder;
    const std::string savedCache = GetCacheDir();
    SetCacheDir(folder.Path());
    RefPtr<MissionInfo> mission = MakeMission({1, 2});
    mission->SetId("../m/1");
    EXPECT_FALSE(mission->CreateThumbnail());
    const uint32_t colours[2] = {0xFF102030, 0xFF405060};
    for (int i = 0; i < 2; ++i)
    {
        MemoryImage* image = new MemoryImage();
        // Level i gets a 4-wide image 3 + i rows high in its own colour: 4x3 and 4x4, stacked to
        // 4x7.
        std::vector<uint32_t> pixels(size_t(4) * (3 + i), colours[i]);
        image->CopyBits(pixels.data(), 4, 3 + i, true);
        mission->GetLevel(i)->SetThumbnail(image);
    }
    ASSERT_TRUE(mission->CreateThumbnail());
    const std::string path = mission->GetThumbnailCachePath();
    EXPECT_EQ(path, AppendPathSeparator(folder.Path()) + "thumbnails/..m1.png");
    ImageLoadParams request(path, false);
    std::unique_ptr<ImageLib::Image> png(ImageLib::ReadPNGFile(path, request));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->mWidth, 4);
    EXPECT_EQ(png->mHeight, 7);
    // Pixel 0 has level 1's colour and row 6 (index 4 * 6) has level 0's, so the last level is
    // drawn on top of the stack.
    EXPECT_EQ(png->GetBits()[0], colours[1]);
    EXPECT_EQ(png->GetBits()[4 * 6], colours[0]);
    SetCacheDir(savedCache);
}
