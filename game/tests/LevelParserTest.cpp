/*
 * Exercises LevelParser on level-list XML that ParseText writes into a temporary folder. The
 * helpers build the text from pars, missions and level paths. The tests check error messages and
 * where they point, mission defaults and balance targets, the challenge ball curve, the powerup
 * order, level numbering and lookup, the drawing of challenge missions, and the developer file
 * writers. The random pools are static to LevelParser, so the challenge tests clear them, and some
 * also seed the generator, before drawing.
 */
#include "levels/LevelParser.h"
#include "levels/LevelInfo.h"
#include "levels/MissionInfo.h"

#include "core/OakException.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "math/MersenneTwister.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TraceApp.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// Parses text as a level list file in the test's folder; the error text
// when the parse fails, else "".
std::string ParseText(LevelParser& parser, const TestFolder& folder, const std::string& text)
{
    // Returns "" when the parse succeeds. Otherwise it returns the parser's error text in UTF-8,
    // which the tests compare as a prefix or in full.
    const std::string path = folder.Write("levels.xml", text);
    if (parser.Parse(path, false))
        return "";
    return parser.GetErrorText().ToUTF8();
}

// Pars for levels a0..a8 and boss0..boss2.
std::string ParLines()
{
    std::string text;
    // Level ai gets par i + 2, so a0 has par 2 and a8 has par 10. Every boss level has par 6.
    for (int i = 0; i < 9; ++i)
        text += "<Par path=\"a" + std::to_string(i) + "\" par=\"" + std::to_string(i + 2) + "\"/>\n";
    for (int i = 0; i < 3; ++i)
        text += "<Par path=\"boss" + std::to_string(i) + "\" par=\"6\"/>\n";
    return text;
}

// extra is pasted into the opening tag as it stands, so it must begin with a space. An empty
// levels list gives a mission with no Level element.
std::string MissionText(const std::string& id, const std::vector<std::string>& levels,
                        const std::string& extra = "")
{
    std::string text = "<Mission id=\"" + id + "\"" + extra + ">";
    for (const std::string& level : levels)
        text += "<Level path=\"" + level + "\"/>";
    return text + "</Mission>\n";
}

}

// Each body is wrapped in newlines, so its element stands on the file's second line. The message
// must start the error text, and the text must hold "levels.xml:", which names the file and line.
TEST(LevelParser, ErrorsNameTheirFileAndLine)
{
    struct Case
    {
        const char* body;
        const char* message;
    };
    // The cases show paths reported with .bin added and with case ignored: a clashes with a.bin,
    // and M clashes with m.
    const Case cases[] = {
        {"<Bogus/>", "Unexpected element: Bogus"},
        {"<Par path=\"\" par=\"3\"/>", "Par info requires path."},
        {"<Par path=\"a\" par=\"0\"/>", "Par info requires par value."},
        {"<Par path=\"a\" par=\"256\"/>", "Par value above 255 for: a.bin"},
        {"<Par path=\"a\" par=\"2\"/>\n<Par path=\"a.bin\" par=\"3\"/>", "Par info already defined for: a.bin"},
        {"<Mission><Level path=\"\"/></Mission>", "Missing mission id."},
        {"<Mission id=\"M\"/>\n<Mission id=\"m\"/>", "Duplicate mission id: m"},
        {"<Mission id=\"m\"><Level path=\"nopar\"/></Mission>", "Par value not found for: nopar.bin"},
        {"<Mission id=\"m\"><Tower/></Mission>", "Unexpected element: Tower"},
        {"<DefMission><Level path=\"\"/></DefMission>", "Unexpected element: Level"},
        {"<Adventure><Adventure></Adventure></Adventure>", "Already in Adventure tag."},
        {"<Challenge balls=\"x\"/>", "Expecting val:frame for balls"},
        {"<Challenge balls=\"1:2,3\"/>", "Missing frame for balls"},
        {"<Challenge balls=\"1:0\"/>", "Frame can't be <= 0: balls"},
        {"<PowerupOrder>0 Guide</PowerupOrder>", "Invalid level num: 0 (for Guide)"},
        {"<PowerupOrder>1 Laser</PowerupOrder>", "Unknown powerup: Laser"},
        {"<PowerupOrder>1 Guide, 2 guide</PowerupOrder>", "Duplicate powerup: guide"},
        {"<PowerupOrder></PowerupOrder>", "Expecting element text"},
        {"<MiscVals NumDefBackgrounds=\"0\"/>", "NumDefBackgrounds must be at least 1: 0"},
        {"<MiscVals NumDefBackgroundsOffset=\"-1\"/>", "NumDefBackgroundsOffset must not be negative: -1"},
        {"<NormBalance><x/></NormBalance>", "Expecting end element"},
        {"<Mission id=\"m\" gold=\"z\"></Mission>", "Mission Medal Expression: z (Variable not found: z)"},
    };
    // One folder is shared by all cases, but each case gets a fresh parser, so no earlier case's
    // definitions cause a duplicate error.
    TestFolder folder;
    for (const Case& c : cases)
    {
        LevelParser parser;
        const std::string error = ParseText(parser, folder, std::string("\n") + c.body + "\n");
        // rfind with start 0 finds the message only at offset 0, which makes this a prefix test.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.body << " gave " << error;
        EXPECT_NE(error.find("levels.xml:"), std::string::npos) << error;
    }
}

TEST(LevelParser, AdventureMissionsGetDefaultsAndBalance)
{
    TestFolder folder;
    LevelParser parser;
    // The defaults give the background folder bg, two backgrounds and an offset of 1. Mission m1
    // names its own background, and the mission side lies outside the Adventure element.
    const std::string text = ParLines() +
                             "<MiscVals DefBackgroundPath=\"bg\" NumDefBackgrounds=\"2\" NumDefBackgroundsOffset=\"1\"/>\n"
                             "<Adventure>\n" +
                             MissionText("m0", {"a0", "a1", "a2"}) + MissionText("m1", {"a3"}, " background=\"own.xml\"") +
                             MissionText("m2", {"a4"}) + "</Adventure>\n" + MissionText("side", {"a5"});
    ASSERT_EQ(ParseText(parser, folder, text), "");
    // Only the three adventure missions are counted; side is not.
    ASSERT_EQ(parser.GetMissionCount(), 3);
    // Both m0 and m2 lack a background of their own and get the same default. m1 keeps its own.
    EXPECT_EQ(parser.GetMission(0)->GetBackground(), "bg/background2.xml");
    EXPECT_EQ(parser.GetMission(1)->GetBackground(), "own.xml");
    EXPECT_EQ(parser.GetMission(2)->GetBackground(), "bg/background2.xml");
    EXPECT_EQ(parser.GetMission(3), nullptr);
    // Pars 2 + 3 + 4 = 9: gold 6, silver 9, balls max(18, 9 + 3).
    EXPECT_EQ(parser.GetMission(0)->GetTarget(0), 6);
    EXPECT_EQ(parser.GetMission(0)->GetTarget(1), 9);
    EXPECT_EQ(parser.GetMission(0)->GetBalls(), 18);
    // Outside the adventure: found by id, no background, no balance pass.
    MissionInfo* side = parser.GetMissionById("SIDE");
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(side->GetBackground().empty());
    // side holds only a5, whose par is 7, and without a balance pass its balls are 7.
    EXPECT_EQ(side->GetBalls(), 7);
    // Lookup ignores case and accepts the levels/ prefix without .bin, so A4 is found in m2. a5
    // belongs only to side, which is outside the adventure, so it gives -1.
    EXPECT_EQ(parser.FindMissionOfLevel("levels/A4"), 2);
    EXPECT_EQ(parser.FindMissionOfLevel("a5"), -1);
}

TEST(LevelParser, BalanceRampsJumpsAndIgnoresTheAbsentValue)
{
    // Four one-level missions of par 10; the gold factor is set at mission 0
    // and mission 3, by a ramp or a jump.
    struct Case
    {
        const char* second;
        int gold[4];
    };
    // At par 10, the factor 0.1 gives gold 1 at m0 and 0.3 gives gold 3 at m3. With jump set, m1
    // and m2 keep gold 1. A huge negative factor still leaves gold at 1 rather than below.
    const Case cases[] = {
        {"<NormBalance GoldParMult=\"0.3\"/>", {1, 2, 2, 3}},
        {"<NormBalance jump=\"1\" GoldParMult=\"0.3\"/>", {1, 1, 1, 3}},
        {"<NormBalance GoldParMult=\"-100000\"/>", {1, 1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        TestFolder folder;
        LevelParser parser;
        // The first balance element, placed before the adventure, applies from m0. Each case's
        // second element is inserted just before m3.
        std::string text = "<Par path=\"x\" par=\"10\"/>\n<NormBalance GoldParMult=\"0.1\"/>\n<Adventure>\n";
        for (int i = 0; i < 3; ++i)
            text += MissionText("m" + std::to_string(i), {"x"});
        text += std::string(c.second) + "\n" + MissionText("m3", {"x"}) + "</Adventure>\n";
        ASSERT_EQ(ParseText(parser, folder, text), "");
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(parser.GetMission(i)->GetTarget(0), c.gold[i]) << c.second << " mission " << i;
    }
}

TEST(LevelParser, MidRuleAndBallLimits)
{
    TestFolder folder;
    LevelParser parser;
    // Par 10: gold 7, silver 10, balls 20 capped by MaxBalls 12; mid 9 lies
    // between gold and silver and becomes silver.
    const std::string text = "<Par path=\"x\" par=\"10\"/>\n<NormBalance MaxBalls=\"12\"/>\n<Adventure>" +
                             MissionText("m", {"x"}) + "</Adventure>";
    ASSERT_EQ(ParseText(parser, folder, text), "");
    MissionInfo* mission = parser.GetMission(0);
    EXPECT_EQ(mission->GetTarget(0), 7);
    EXPECT_EQ(mission->GetBalls(), 12);
    EXPECT_EQ(mission->GetTarget(1), 9);
}

TEST(LevelParser, ChallengeBallsAreAValueFrameList)
{
    TestFolder folder;
    LevelParser parser;
    // Values 0.5 and 0.8 with frame 10 span inputs 0 to 9. Before 0 and at 0 the curve gives 0.5,
    // at 9 and after it gives 0.8. Input 3 gives 0.5 + 0.3 × 3 / 9 = 0.6.
    ASSERT_EQ(ParseText(parser, folder, "<Challenge balls=\"0.5,0.8:10\"/>"), "");
    const GraphVal& curve = parser.GetChallengeBallCurve();
    EXPECT_FLOAT_EQ(curve.GetValue(-1), 0.5f);
    EXPECT_FLOAT_EQ(curve.GetValue(0), 0.5f);
    EXPECT_NEAR(curve.GetValue(9), 0.8f, 1e-6);
    EXPECT_NEAR(curve.GetValue(3), 0.5f + 0.3f * 3 / 9, 1e-6);
    EXPECT_NEAR(curve.GetValue(50), 0.8f, 1e-6);
}

TEST(LevelParser, PowerupOrder)
{
    TestFolder folder;
    LevelParser parser;
    ASSERT_EQ(ParseText(parser, folder,
                        "<PowerupOrder>1 Guide, 1 StickyPaddle, 3 MultiBall</PowerupOrder>\n"
                        "<PowerupOrder>2 ChooseTwo 0x3 Guide</PowerupOrder>"),
              "");
    std::vector<PowerupBits> out;
    // The text counts levels from 1 and the query from 0, so query 0 returns the two powerups
    // listed at 1.
    parser.GetPowerupsUnlockedAt(0, out);
    EXPECT_EQ(out, (std::vector<PowerupBits>{kPowerupGuide, kPowerupStickyPaddle}));
    // out is refilled rather than appended to, since only the two new entries remain.
    parser.GetPowerupsUnlockedAt(2, out);
    EXPECT_EQ(out, (std::vector<PowerupBits>{kPowerupMultiBall, kPowerupGuide}));
    bool chooseTwo = false, shuffle = true;
    // The query sets chooseTwo to true and shuffle to false. A later query at 0 sets chooseTwo
    // back to false and accepts a null shuffle pointer.
    EXPECT_EQ(parser.CountPowerupsUnlocked(1, &chooseTwo, &shuffle), 2);
    EXPECT_TRUE(chooseTwo);
    EXPECT_FALSE(shuffle);
    EXPECT_EQ(parser.CountPowerupsUnlocked(0, &chooseTwo, nullptr), 2);
    EXPECT_FALSE(chooseTwo);
    // MultiBall is listed at 3 and so maps to index 2. A powerup that is never listed gives -1.
    EXPECT_EQ(parser.GetPowerupMission(kPowerupMultiBall), 2);
    EXPECT_EQ(parser.GetPowerupMission(kPowerupBorder), -1);
    EXPECT_FALSE(parser.HasPowerupUnlocked(-1));
    EXPECT_TRUE(parser.HasPowerupUnlocked(0));
}

TEST(LevelParser, LevelNumbersAndMissionIndexes)
{
    TestFolder folder;
    LevelParser parser;
    std::string text = ParLines() + "<Adventure>";
    // Mission m holds am and am+4. The level a4 is therefore listed in both m0 and m4.
    for (int m = 0; m < 5; ++m)
        text += MissionText("m" + std::to_string(m), {"a" + std::to_string(m), "a" + std::to_string(m + 4)});
    text += "</Adventure>";
    ASSERT_EQ(ParseText(parser, folder, text), "");
    bool found = false;
    EXPECT_EQ(parser.GetLevelNumber("a8.bin", &found), 13);
    EXPECT_TRUE(found);
    // Lookup ignores case. a4 stands in m0 and m4, and the first mission, m0, is reported.
    EXPECT_EQ(parser.GetMissionIndexOfLevel("A4.BIN", &found), 0);
    EXPECT_TRUE(found);
    // boss0 stands in no mission, so found is cleared and 0 is returned.
    EXPECT_EQ(parser.GetLevelNumber("boss0.bin", &found), 0);
    EXPECT_FALSE(found);
}

TEST(LevelParser, ChallengeMissions)
{
    TestFolder folder;
    LevelParser parser;
    // The pools are static, so they are cleared and the generator seeded before parsing, which
    // makes the draws the same on every run.
    LevelParser::ClearRandomPools();
    SeedRandom(7);
    std::string text = ParLines() + "<Adventure>" + MissionText("m0", {"a0", "a1", "a2", "a3"}) +
                       MissionText("b0", {"boss0", "boss1", "boss2"}) + "</Adventure>";
    ASSERT_EQ(ParseText(parser, folder, text), "");

    // Round 20 is a boss round, built from the three boss levels.
    RefPtr<MissionInfo> boss = parser.MakeChallengeMission(20, false);
    EXPECT_EQ(boss->GetId(), "boss");
    ASSERT_EQ(boss->GetLevelCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(boss->GetLevel(i)->IsBoss());
    // Three boss levels at par 6 give a par sum of 18. The targets are tied to the ball count:
    // gold equals it and silver is one more.
    EXPECT_EQ(boss->GetStoredParSum(), 18);
    EXPECT_EQ(boss->GetTarget(0), boss->GetBalls());
    EXPECT_EQ(boss->GetTarget(1), boss->GetBalls() + 1);
    EXPECT_EQ(boss->GetBackground(), "challenge/background_challenge20.xml");

    // Round 21 is plain. Its three levels come from a0 to a3, never from the boss levels.
    RefPtr<MissionInfo> plain = parser.MakeChallengeMission(21, false);
    EXPECT_FALSE(plain->IsBoss());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(plain->GetLevel(i)->IsBoss()) << plain->GetLevel(i)->GetPath();
    EXPECT_EQ(plain->GetBackground(), LevelParser::GetChallengeBackground(1));
    for (int shots = 0; shots < 30; shots += 3)
    {
        for (int n : {1, 7, 21})
            EXPECT_EQ(parser.GetChallengeScore(*plain, shots, n), 5000) << shots << " " << n;
    }
}

TEST(LevelParser, ChallengeWithoutLevelsRefuses)
{
    TestFolder folder;
    LevelParser parser;
    LevelParser::ClearRandomPools();
    // The only level listed is boss0, so no plain round can be drawn.
    ASSERT_EQ(ParseText(parser, folder, ParLines() + "<Adventure>" + MissionText("m", {"boss0"}) + "</Adventure>"),
              "");
    try
    {
        parser.MakeChallengeMission(3, false);
        // Reached only if no exception was thrown, and then it records a failure.
        ADD_FAILURE();
    }
    catch (const OakException& e)
    {
        EXPECT_EQ(e.mMessage.ToUTF8(), "no levels available");
    }
}

// A list may parse and hold no level for a mode: it is read as it stands,
// and only that mode finds nothing to play (a mission that names no level
// file, a challenge round that cannot be drawn); the others play.
TEST(LevelParser, AListLackingAModeParsesAndOnlyThatModeHasNoLevels)
{
    const std::string bosses = MissionText("b", {"boss0", "boss1", "boss2"});
    struct Case
    {
        const char* name;
        std::string list;
        int missions;
        const char* missionWithoutFile; // id, or null when every mission names one
        bool plainRound;
        bool bossRound;
    };
    // A mission outside the adventure is not counted, and its levels are never drawn. The case m
    // names a0 twice, so only two distinct plain levels exist, too few for a three-level round.
    const Case cases[] = {
        {"empty file", "", 0, nullptr, false, false},
        {"missions outside the adventure", ParLines() + MissionText("m", {"a0", "a1", "a2"}) + bosses, 0, nullptr,
         false, false},
        {"a mission without a level",
         ParLines() + "<Adventure>" + MissionText("m", {"a0", "a1", "a2"}) + MissionText("none", {}) + bosses +
             "</Adventure>",
         3, "none", true, true},
        {"a mission of empty paths", ParLines() + "<Adventure>" + MissionText("blank", {"", ""}) + "</Adventure>", 1,
         "blank", false, false},
        {"two plain levels", ParLines() + "<Adventure>" + MissionText("m", {"a0", "a1", "a0"}) + bosses + "</Adventure>",
         2, nullptr, false, true},
        {"two boss levels",
         ParLines() + "<Adventure>" + MissionText("m", {"a0", "a1", "a2"}) + MissionText("b", {"boss0", "boss1"}) +
             "</Adventure>",
         2, nullptr, true, false},
        {"every mode", ParLines() + "<Adventure>" + MissionText("m", {"a0", "a1", "a2"}) + bosses + "</Adventure>", 2,
         nullptr, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        LevelParser parser;
        ASSERT_EQ(ParseText(parser, folder, c.list), "") << "the file itself is sound";
        ASSERT_EQ(parser.GetMissionCount(), c.missions);
        for (int i = 0; i < parser.GetMissionCount(); ++i)
        {
            MissionInfo* mission = parser.GetMission(i);
            // Only the mission named in the case should lack a level file; every other mission
            // must have one.
            const bool named = c.missionWithoutFile != nullptr && mission->GetId() == c.missionWithoutFile;
            EXPECT_EQ(mission->HasLevelFile(), !named) << mission->GetId();
        }
        for (bool boss : {false, true})
        {
            const bool makes = boss ? c.bossRound : c.plainRound;
            std::string error;
            // Every round of a run, once the pools run dry (round 20 is
            // always a boss round).
            LevelParser::ClearRandomPools();
            // The loop stops at the first error, so at most one message is recorded per mode.
            // Plain rounds skip round 20.
            for (int n = 1; n <= 21 && error.empty(); ++n)
            {
                if (!boss && n == 20)
                    continue;
                try
                {
                    EXPECT_EQ(parser.MakeChallengeMission(n, boss)->GetLevelCount(), 3) << n;
                }
                catch (const OakException& e)
                {
                    error = e.mMessage.ToUTF8();
                }
            }
            // A mode that can be played must never throw. A mode that cannot must fail with the
            // parser's no-levels text.
            EXPECT_EQ(error, makes ? "" : LevelParser::kNoLevelsText) << (boss ? "boss" : "plain");
        }
    }
}

TEST(LevelParser, RandomPoolsWalkOneShuffledPass)
{
    TestFolder folder;
    LevelParser parser;
    LevelParser::ClearRandomPools();
    SeedRandom(3);
    ASSERT_EQ(ParseText(parser, folder,
                        ParLines() + "<Adventure>" + MissionText("m0", {"a0", "a1"}) + MissionText("m1", {"a2", "a3"}) +
                            "</Adventure>"),
              "");
    // Compared without case, so the same level drawn in a different case still counts as a repeat.
    std::set<std::string, NoCaseLess> seen;
    for (int i = 0; i < 4; ++i)
    {
        // Four draws over four levels must all differ, and each must start with levels/.
        std::string level = parser.GetRandomLevel(1, nullptr, 0);
        EXPECT_EQ(level.rfind("levels/", 0), 0u);
        EXPECT_TRUE(seen.insert(level).second) << level;
    }
    std::set<std::string, NoCaseLess> used{"a0.bin", "a1.bin", "a2.bin", "a3.bin"};
    // With every level marked as used, nothing is left to draw and "" is returned.
    EXPECT_EQ(parser.GetRandomLevel(1, &used, 0), "");
    // Progress limits the missions drawn from.
    parser.mProgressHook = [](int) { return 0; };
    for (int i = 0; i < 6; ++i)
    {
        std::string level = parser.GetRandomLevel(1, nullptr, 0);
        EXPECT_TRUE(level == "levels/a0.bin" || level == "levels/a1.bin") << level;
    }
}

TEST(LevelParser, DeveloperWritersNeedTheSwitch)
{
    TestFolder folder;
    LevelParser parser;
    ASSERT_EQ(ParseText(parser, folder, ParLines()), "");
    // Here no app with debug keys set exists, so both writers refuse and return false.
    EXPECT_FALSE(parser.WriteParFile());
    EXPECT_FALSE(parser.WriteUnusedLevels());
}

// What a player left at the developer files' names (a pipe where the
// temporary file goes, a link where the file goes) is neither waited for nor
// written through: the file is written anew beside it.
TEST(LevelParser, DeveloperWritersNeitherWaitOnNorWriteThroughWhatStandsThere)
{
    TestFolder folder;
    LevelParser parser;
    ASSERT_EQ(ParseText(parser, folder, ParLines()), "");
    // An app with debug keys set enables the writers, which the previous test showed refusing
    // without it.
    TraceApp app;
    app.mDebugKeys = true;
    const std::string oldData = GetAppDataDir();
    SetBaseFolder(folder.Path("user"));
    ASSERT_EQ(MakeDirectoryTree(folder.Path("user/levels/")), true);
    // A FIFO at the temporary name would block a writer that opened it until a reader appeared.
    // Returning at all shows the writer did not write into the FIFO.
    ASSERT_EQ(mkfifo(folder.Path("user/levels/par.xml.tmp").c_str(), 0600), 0);
    const std::string outside = folder.Write("outside.txt", "kept");
    // A link at the output name points at a file outside the folder. Afterwards that file must
    // still read "kept".
    ASSERT_EQ(symlink(outside.c_str(), folder.Path("user/levels/_unused.txt").c_str()), 0);
    EXPECT_TRUE(parser.WriteParFile());
    EXPECT_TRUE(parser.WriteUnusedLevels());
    // The base folder is restored before the checks of what was written, whose ASSERTs may return
    // early.
    SetBaseFolder(oldData);
    std::vector<uint8_t> outsideBytes;
    ASSERT_TRUE(ReadFileToBytes(outside, outsideBytes));
    EXPECT_EQ(std::string(outsideBytes.begin(), outsideBytes.end()), "kept");
    struct stat info = {};
    // lstat does not follow links, so a regular file here shows the link was replaced rather than
    // written through.
    ASSERT_EQ(lstat(folder.Path("user/levels/_unused.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    ASSERT_EQ(lstat(folder.Path("user/levels/par.xml").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}
