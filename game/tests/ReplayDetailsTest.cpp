/*
 * Exercises the replay header: a ReplayDetails filled from a ReplayGameFacts record and a
 * ReplayMgr, then written to and read from a DataSync stream. It is checked against a fixed byte
 * sequence and older stream versions, and it must be refused when damaged. Helpers build a manager
 * of empty replays, round-trip a header through memory, and supply the facts of a finished mode-2
 * game. Further tests cover level-name merging, facts that depend on the mode, the challenge and
 * level name helpers, thumbnail source rectangles, loading from a file, the display name drawn
 * from a parsed level list, and thumbnails being built only once.
 */
#include "play/ReplayDetails.h"

#include "ObjectTestHelpers.h"
#include "common/GameHelpers.h"
#include "common/LocStrings.h"
#include "core/OakException.h"
#include "levels/LevelParser.h"
#include "play/Replay.h"
#include "play/ReplayMgr.h"
#include "streams/DataSync.h"
#include "graphics/MemoryImage.h"
#include "tests/support/DataFolderScope.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Lark;

namespace
{

// A manager holding empty replays of the given level paths, the given one
// current.
void FillManager(ReplayMgr& mgr, const std::vector<std::string>& paths, int current)
{
    // Each path becomes one recorded replay: recording begins, the path is set on the replay just
    // begun, and recording stops. The count therefore grows by one per path, and repeated paths
    // stay separate replays.
    for (const std::string& path : paths)
    {
        mgr.BeginRecording();
        mgr.GetCurrentReplay()->SetLevelPath(path);
        mgr.StopRecording();
    }
    // A negative index leaves whatever selection the recordings left behind. Otherwise the
    // selection happens after all replays exist, so the index may name any of them.
    if (current >= 0)
        mgr.SelectReplay(current);
}

Bytes Write(ReplayDetails& details)
{
    // One Sync method both writes and reads, depending on how the DataSync is set up; here it
    // writes to memory, and Written returns the bytes produced.
    DataSync sync;
    sync.SetWriterMemory(64);
    details.Sync(sync);
    return Written(sync);
}

RefPtr<ReplayDetails> Read(const Bytes& bytes)
{
    // A fresh header reads the bytes, so any field the stream's version lacks keeps the value a
    // new ReplayDetails starts with. The older-version test relies on this.
    RefPtr<ReplayDetails> details(new ReplayDetails());
    DataSync sync;
    sync.SetReaderBytes(bytes);
    details->Sync(sync);
    return details;
}

// The header tests compare their round trips against these numbers: mode 2, finished, level over,
// power-ups 0x21, three shots and 12000 points on the level, and medal rank 0.
ReplayGameFacts RelaxFacts()
{
    ReplayGameFacts facts;
    facts.mMode = 2;
    facts.mFinished = true;
    facts.mLevelOver = true;
    facts.mPlayerName = LarkString("Ann");
    facts.mPowerups = 0x21;
    facts.mHasLevel = true;
    facts.mLevelShots = 3;
    facts.mLevelScore = 12000;
    facts.mMedalRank = 0;
    return facts;
}

// The exact stream these facts produce with two replays of one level, the second one current. Any
// change to the header's layout or field order makes the comparison fail.
const Bytes kRelaxHeader = {0x11, 0x00, 0x00, 0x00, 0x02, 0x02, 0x00, 0x03, 0x00, 0x41, 0x6E, 0x6E,
                            0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x6C, 0x31, 0x01, 0x00, 0x00, 0x00,
                            0x0E, 0x00, 0x03, 0x00, 0xE0, 0x2E, 0x00, 0x00, 0x21, 0x00, 0x00, 0x00};

}

TEST(ReplayDetails, RelaxHeaderGoldenBytes)
{
    ReplayMgr mgr(nullptr);
    // Both replays share one level, so they merge into a single name while the replay count stays
    // 2. Replay 1 is current, which gives name index 0.
    FillManager(mgr, {"levels/l1.bin", "levels/l1.bin"}, 1);
    RefPtr<ReplayDetails> details(new ReplayDetails());
    details->FillFromFacts(RelaxFacts(), &mgr, nullptr, false, false, false);
    EXPECT_EQ(Write(*details), kRelaxHeader);

    RefPtr<ReplayDetails> read = Read(kRelaxHeader);
    EXPECT_EQ(read->mMode, 2);
    EXPECT_EQ(read->mReplayCount, 2);
    EXPECT_EQ(read->mPlayerName.ToStdString(), "Ann");
    EXPECT_EQ(read->mLevelNames, (std::vector<std::string>{"l1"}));
    EXPECT_EQ(read->mCurrentReplay, 1);
    EXPECT_EQ(read->mCurrentName, 0);
    EXPECT_TRUE(read->mHasResult && read->mWholeGame && read->mLevelOver);
    EXPECT_FALSE(read->mPerfect);
    EXPECT_EQ(read->mMedalRank, 0);
    EXPECT_EQ(read->mShots, 3);
    EXPECT_EQ(read->mScore, 12000);
    EXPECT_EQ(read->mPowerups, 0x21);
    // Writing what was read must give the same bytes again, so reading drops nothing the writer
    // emits.
    EXPECT_EQ(Write(*read), kRelaxHeader);

    // Every proper prefix, the empty one included, must throw OakException rather than return a
    // partly read header. The failing cut length is printed.
    for (size_t cut = 0; cut < kRelaxHeader.size(); ++cut)
        EXPECT_THROW(Read(Bytes(kRelaxHeader.begin(), kRelaxHeader.begin() + long(cut))), OakException) << cut;
}

TEST(ReplayDetails, VersionTable)
{
    struct Case
    {
        int version;
        const char* error;   // null: accepted
    };
    const Case cases[] = {{9, "Invalid Replay Version 9"}, {18, "Invalid Replay Version 18"},
                          {-1, "Invalid Replay Version -1"}, {10, nullptr}, {17, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        // The version comes first, as four little-endian bytes; -1 becomes four 0xFF bytes.
        Bytes bytes = {uint8_t(c.version), uint8_t(c.version >> 8), uint8_t(c.version >> 16), uint8_t(c.version >> 24)};
        // Cases at 11 and above, and again at 15 and above, get extra bytes so an accepted version
        // has its later fields to read. A rejected version must fail with a message naming that
        // version, whatever follows it.
        if (c.version >= 11)
            bytes.insert(bytes.end(), {2, 0, 0, 0, 0, 0, 0, 0, 0});
        if (c.version >= 15)
            bytes.insert(bytes.end(), {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        if (c.error == nullptr)
        {
            EXPECT_NO_THROW(Read(bytes));
            continue;
        }
        try
        {
            Read(bytes);
            ADD_FAILURE() << "accepted";
        }
        catch (const OakException& e)
        {
            // The message must match exactly, including the number, negative or not.
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    ReplayDetails fresh;
    Bytes written = Write(fresh);
    // A header written from defaults starts with 17, the highest version the table accepts.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 4), (Bytes{17, 0, 0, 0}));
}

TEST(ReplayDetails, OlderVersionsReadWhatTheyHold)
{
    // Version 11: mode, count, player and names, no indexes nor results.
    Bytes v11 = {11, 0, 0, 0, 2, 2, 0, 1, 0, 'B', 1, 0, 0, 0, 1, 0, 'x'};
    // At version 11 the stream ends after the level names. The current indexes stay -1, no result
    // is set, and score and power-ups keep -1.
    RefPtr<ReplayDetails> read = Read(v11);
    EXPECT_EQ(read->mReplayCount, 2);
    EXPECT_EQ(read->mPlayerName.ToStdString(), "B");
    EXPECT_EQ(read->mCurrentReplay, -1);
    EXPECT_EQ(read->mCurrentName, -1);
    EXPECT_FALSE(read->mHasResult);
    EXPECT_EQ(read->mScore, -1);
    EXPECT_EQ(read->mPowerups, -1);
    // Version 10 is the version alone.
    EXPECT_EQ(Read(Bytes{10, 0, 0, 0})->mMode, 0);
}

TEST(ReplayDetails, DamagedNameListsAreRefusedBeforeTheyAreRead)
{
    struct Case
    {
        const char* name;
        Bytes names;
    };
    // Each case is the name list that follows the same version-17 head, and every one must throw
    // OakException. The cap case is padded with two zero bytes for each of 10001 names, so the
    // stream is long enough and only the count limit can refuse it.
    const Case cases[] = {
        {"51 names without TCEV", {51, 0, 0, 0, 0, 0}},
        {"more names than bytes", {0xFF, 0xFF, 0xFF, 0x7F, 'T', 'C', 'E', 'V', 0, 0, 0, 0}},
        {"more than the cap", {0x11, 0x27, 0, 0, 'T', 'C', 'E', 'V'}},
        {"a name longer than the file", {1, 0, 0, 0, 0xFF, 0x7F, 'a'}},
    };
    for (const Case& c : cases)
    {
        const Bytes head = {17, 0, 0, 0, 2, 1, 0, 0, 0};
        Bytes bytes(head.size() + c.names.size());
        // The inner copy writes the head and returns the position after it, where the outer copy
        // places the case's name bytes.
        std::copy(c.names.begin(), c.names.end(), std::copy(head.begin(), head.end(), bytes.begin()));
        if (std::string(c.name) == "more than the cap")
            bytes.resize(bytes.size() + 2 * 10001, 0);
        EXPECT_THROW(Read(bytes), OakException) << c.name;
    }
}

TEST(ReplayDetails, StoredIndexesAreBoundedByTheCounts)
{
    struct Case
    {
        uint16_t replay, name;
        int expectReplay, expectName;
    };
    // Two replays of one level name.
    const Case cases[] = {{1, 0, 1, 0}, {0xFFFF, 0xFFFF, -1, -1}, {2, 1, -1, -1}, {7, 0, -1, 0}};
    for (const Case& c : cases)
    {
        // The stream stops just where the two 16-bit little-endian indexes belong, and the case
        // appends them.
        Bytes bytes = {12, 0, 0, 0, 2, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 'x'};
        bytes.insert(bytes.end(), {uint8_t(c.replay), uint8_t(c.replay >> 8), uint8_t(c.name), uint8_t(c.name >> 8)});
        RefPtr<ReplayDetails> read = Read(bytes);
        EXPECT_EQ(read->mCurrentReplay, c.expectReplay) << c.replay;
        EXPECT_EQ(read->mCurrentName, c.expectName) << c.name;
    }
}

TEST(ReplayDetails, LevelNamesMergeRepeats)
{
    ReplayMgr mgr(nullptr);
    // Only neighbouring repeats merge: A, A, B, A gives three names, and replay 3, the last A,
    // belongs to name 2.
    FillManager(mgr, {"levels/A.bin", "levels/A.bin", "levels/B.bin", "levels/A.bin"}, 3);
    ReplayDetails details;
    details.FillFromFacts(RelaxFacts(), &mgr, nullptr, false, false, false);
    EXPECT_EQ(details.mLevelNames, (std::vector<std::string>{"A", "B", "A"}));
    EXPECT_EQ(details.mCurrentName, 2);
    EXPECT_EQ(details.mCurrentReplay, 3);
    EXPECT_EQ(details.mReplayCount, 4);
    mgr.SelectReplay(1);
    // After selecting replay 1, the second A, the refill places it in the first merged name, index
    // 0.
    details.FillFromFacts(RelaxFacts(), &mgr, nullptr, false, false, false);
    EXPECT_EQ(details.mCurrentName, 0);
}

TEST(ReplayDetails, CurrentOnlyHeader)
{
    ReplayMgr mgr(nullptr);
    FillManager(mgr, {"levels/A.bin", "levels/B.bin"}, 1);
    ReplayDetails details;
    // With the fifth argument true, the header covers only the current replay. The count becomes
    // 1, only that replay's level name is kept, and no whole-game result or current replay index
    // is stored.
    details.FillFromFacts(RelaxFacts(), &mgr, nullptr, false, true, false);
    EXPECT_EQ(details.mReplayCount, 1);
    EXPECT_FALSE(details.mWholeGame);
    EXPECT_FALSE(details.mHasResult);
    EXPECT_EQ(details.mLevelNames, (std::vector<std::string>{"B"}));
    EXPECT_EQ(details.mCurrentReplay, -1);
    Bytes bytes = Write(details);
    // -1 goes out as 65535 and comes back as -1.
    RefPtr<ReplayDetails> read = Read(bytes);
    EXPECT_EQ(read->mCurrentReplay, -1);
    EXPECT_EQ(read->mCurrentName, -1);
}

TEST(ReplayDetails, FactsOfModes)
{
    // A boss level records no power-ups for either player.
    ReplayGameFacts boss = RelaxFacts();
    boss.mMode = 3;
    boss.mDuel = true;
    boss.mDuelNames[0] = LarkString("P1");
    boss.mDuelNames[1] = LarkString("P2");
    boss.mDuelPowerups[0] = 8;
    boss.mDuelPowerups[1] = 32;
    boss.mBossLevel = true;
    ReplayDetails details;
    // A boss level sets both players' power-ups to -1 but still keeps the second player's name.
    details.FillFromFacts(boss, nullptr, nullptr, false, false, true);
    EXPECT_EQ(details.mPowerups, -1);
    EXPECT_EQ(details.mSecondPowerups, -1);
    EXPECT_EQ(details.mSecondPlayerName.ToStdString(), "P2");
    boss.mBossLevel = false;
    // Without the boss flag the second player's power-ups, 32, are kept and survive a round trip
    // along with the name.
    details.FillFromFacts(boss, nullptr, nullptr, false, false, true);
    EXPECT_EQ(details.mSecondPowerups, 32);
    RefPtr<ReplayDetails> duel = Read(Write(details));
    EXPECT_EQ(duel->mSecondPlayerName.ToStdString(), "P2");
    EXPECT_EQ(duel->mSecondPowerups, 32);

    // A challenge records its number and total, not the mission's score.
    ReplayGameFacts challenge;
    challenge.mMode = 5;
    challenge.mFinished = true;
    challenge.mMission = true;
    challenge.mMissionShots = 7;
    challenge.mMissionMedalRank = 1;
    challenge.mMissionScore = 99;
    challenge.mChallengeNumber = 4;
    challenge.mChallengeTotal = 25000;
    details.FillFromFacts(challenge, nullptr, nullptr, false, false, false);
    EXPECT_EQ(details.mShots, 7);
    EXPECT_EQ(details.mMedalRank, 1);
    EXPECT_EQ(details.mScore, -1);
    RefPtr<ReplayDetails> read = Read(Write(details));
    EXPECT_EQ(read->mChallengeNumber, 4);
    EXPECT_EQ(read->mChallengeTotal, 25000);

    // A mission stores its index.
    challenge.mMode = 1;
    challenge.mMissionIndex = 12;
    // Mode 1 keeps the mission's score, 99, unlike the challenge above, and writes the mission
    // index, which a round trip returns.
    details.FillFromFacts(challenge, nullptr, nullptr, false, false, false);
    EXPECT_EQ(Read(Write(details))->mMissionIndex, 12);
    EXPECT_EQ(details.mScore, 99);
}

TEST(ReplayDetails, ChallengeMissionIds)
{
    // Challenge numbers are held to 1 through 20 and printed with two digits: 0 and 1 both give
    // challenge01, and 25 gives challenge20.
    EXPECT_EQ(ChallengeMissionId(0), "challenge01");
    EXPECT_EQ(ChallengeMissionId(1), "challenge01");
    EXPECT_EQ(ChallengeMissionId(7), "challenge07");
    EXPECT_EQ(ChallengeMissionId(25), "challenge20");
    // The folder is dropped at either slash kind, and only the last extension goes, so a\b.c.bin
    // keeps b.c.
    EXPECT_EQ(ReplayLevelName("levels/stone_garden.bin"), "stone_garden");
    EXPECT_EQ(ReplayLevelName("a\\b.c.bin"), "b.c");
}

TEST(ReplayDetails, ThumbnailSourceRows)
{
    // A 200-wide picture of three 150-high frames: the first level at the
    // bottom, the last at the top, unknown levels on the last row.
    struct Case
    {
        int lastRow, index;
        Rect expected;
    };
    // The expected rectangles place index i at row lastRow minus i, held between 0 and lastRow,
    // 150 pixels per row. Index 0 with last row 2 starts at y 300, index 7 falls to row 0, and -1
    // goes to the last row. With last row 4 the row would start at 600, past the 450-high picture,
    // so the expected rectangle is empty.
    const Case cases[] = {{2, 0, Rect(0, 300, 200, 150)}, {2, 2, Rect(0, 0, 200, 150)},
                          {2, -1, Rect(0, 300, 200, 150)}, {2, 7, Rect(0, 0, 200, 150)},
                          {0, 0, Rect(0, 0, 200, 150)}, {4, 0, Rect(0, 0, 0, 0)}};
    for (const Case& c : cases)
    {
        Rect r = ThumbnailSourceRect(200, 450, c.lastRow, c.index);
        EXPECT_EQ(r, c.expected) << c.lastRow << " " << c.index << ": " << r.mX << "," << r.mY << " " << r.mWidth
                                 << "x" << r.mHeight;
    }
    // Clipped to the picture.
    EXPECT_EQ(ThumbnailSourceRect(200, 400, 2, 0), Rect(0, 300, 200, 100));
}

TEST(ReplayDetails, LoadHeaderFromAFile)
{
    TestFolder folder;
    Bytes file = kRelaxHeader;
    file.insert(file.end(), {1, 2, 3});   // the rest of a saved game is not read
    std::string path = folder.Write("a.replay", std::string(file.begin(), file.end()));
    // Only the header is read: the trailing bytes are ignored, the file's time is recorded, and no
    // thumbnails are built.
    RefPtr<ReplayDetails> details = LoadReplayDetails(path);
    ASSERT_TRUE(details);
    EXPECT_GT(details->mFileTime, 0);
    EXPECT_EQ(details->mScore, 12000);
    EXPECT_TRUE(details->mThumbnails.empty());

    // The header starts with a version the reader refuses, so LoadHeader returns false and the
    // mode stays at its default 0. A missing file makes LoadReplayDetails return null.
    std::string bad = folder.Write("b.replay", std::string("\x12\0\0\0", 4));
    ReplayDetails refused;
    EXPECT_FALSE(refused.LoadHeader(bad));
    EXPECT_EQ(refused.mMode, 0);
    EXPECT_FALSE(LoadReplayDetails(folder / "none.replay"));
}

TEST(ReplayDetails, DisplayNameIsTheRankTitleOfARelaxLevel)
{
    LoadStringTable(std::string(GLIMMER_DATA_SET_DIR) + "/properties/strings.xml");
    LevelParser levels;
    ASSERT_TRUE(levels.Parse(std::string(GLIMMER_DATA_SET_DIR) + "/levels/levels.xml", false))
        << levels.GetErrorText().ToStdString();
    // MakeDisplayName finds levels through this global. It is set before the cases and cleared at
    // the end, because the parser it points to goes out of scope.
    gReplayLevelList = &levels;
    struct Case
    {
        int mode;
        const char* level;
        bool named;
    };
    // Only modes 2 and 3 with a level the list knows are named, with rank title 1. Modes 1, 4 and
    // 5, or an unknown level, give an empty string.
    const Case cases[] = {{2, "twin_falls", true}, {3, "twin_falls", true}, {2, "nowhere", false},
                          {1, "twin_falls", false}, {5, "twin_falls", false}, {4, "twin_falls", false}};
    for (const Case& c : cases)
    {
        ReplayDetails details;
        details.mMode = c.mode;
        details.mLevelNames = {c.level};
        LarkString name = details.MakeDisplayName();
        if (c.named)
            EXPECT_EQ(name.ToStdString(), GetRankTitle(1).ToStdString()) << c.mode;
        else
            EXPECT_TRUE(name.IsEmpty()) << c.mode << " " << c.level;
    }
    gReplayLevelList = nullptr;
}

TEST(ReplayDetails, ThumbnailsAreBuiltOnce)
{
    TestFolder folder;
    // User data goes to the temporary folder, and game data is read from the data set folder.
    DataFolderScope userData(folder.Path());
    WorkingFolder data(GLIMMER_DATA_SET_DIR);
    ReplayDetails details;
    details.mMode = 2;
    details.mLevelNames = {"first_light", "twin_falls"};
    // One thumbnail per level name; the first one comes out 136 pixels wide.
    details.BuildThumbnails();
    ASSERT_EQ(details.mThumbnails.size(), 2u);
    WrappedImage* first = details.mThumbnails[0].Get();
    EXPECT_EQ(first->Get()->mWidth, 136);
    // A second call keeps the existing images: the count stays the same and the first image is the
    // very same object, so nothing is rebuilt.
    details.BuildThumbnails();
    ASSERT_EQ(details.mThumbnails.size(), 2u);
    EXPECT_EQ(details.mThumbnails[0].Get(), first);
}
