/*
 * Tests a high-score list: how Insert keeps order and capacity, how player ids and names are
 * recorded, merging another list, provisional rows, and the binary file form behind Load, Save,
 * Sync and SaveIfDirty. Make, Describe, Player and Encode build entries, print a list as compact
 * text, create bare profiles and turn a list into the bytes its Sync writes. The file tests run
 * inside a Files fixture from the profile test support. They compare the written bytes with
 * fixture files and check the reports and problems that loading and saving leave behind.
 */
#include "profiles/HighScoreList.h"

#include "tests/support/ProfileTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Lark;
using namespace ProfileTest;

namespace
{
using Entry = HighScoreList::Entry;

// Only score, level and second count are set; flags and player fields keep Entry's defaults, so a
// test sets any others it needs by hand.
Entry Make(int32_t score, int32_t level, int32_t second = 0)
{
    Entry e;
    e.mScore = score;
    e.mLevel = level;
    e.mSecondCount = second;
    return e;
}

// "score/level/second" per entry, a '*' after new ones and '?' after
// provisional ones.
std::string Describe(const HighScoreList& list)
{
    // For example a plain 300/3 followed by a 200/2 that is both new and provisional prints as
    // "300/3/0 200/2/0*?"; comparing whole strings checks order and flags in one step.
    std::string text;
    for (const Entry& e : list.mEntries)
    {
        if (!text.empty())
            text += " ";
        text += std::to_string(e.mScore) + "/" + std::to_string(e.mLevel) + "/" + std::to_string(e.mSecondCount);
        if (e.mNew)
            text += "*";
        if (e.mProvisional)
            text += "?";
    }
    return text;
}

RefPtr<Profile> Player(int32_t id, const char* name)
{
    // Only the id and name are set, which is all that Insert, Merge and RenamePlayers read in
    // these tests.
    RefPtr<Profile> p = new Profile();
    p->mId = id;
    p->mName = name;
    return p;
}

std::string Encode(HighScoreList& list)
{
    // The list writes itself through Sync into an in-memory writer prepared by
    // SetWriterMemory(64).
    DataSync sync;
    sync.SetWriterMemory(64);
    list.Sync(sync);
    // The length comes from the writer rather than a terminating zero, so zero bytes inside the
    // encoding survive and the string can be compared byte for byte with a fixture.
    return std::string(reinterpret_cast<const char*>(sync.GetWriter()->GetData()), size_t(sync.GetWriter()->GetLength()));
}
}

TEST(HighScoreList, InsertKeepsTheOrderAndTheCapacity)
{
    struct Case
    {
        const char* mName;
        int32_t mScore;
        int32_t mLevel;
        bool mMadeIt;
        const char* mAfter;
    };
    // The full list 500/5, 400/5/1, 400/5, 300/3, 200/2 (second count 1
    // sorts after 0 at the same score).
    const Case cases[] = {
        {"equal to the fifth: dropped", 200, 2, false, "500/5/0 400/5/0 400/5/1 300/3/0 200/2/0"},
        {"above all: first, the fifth goes", 900, 1, true, "900/1/0* 500/5/0 400/5/0 400/5/1 300/3/0"},
        {"same score, higher level: before", 300, 4, true, "500/5/0 400/5/0 400/5/1 300/4/0* 300/3/0"},
        {"same score, lower level: after", 300, 2, true, "500/5/0 400/5/0 400/5/1 300/3/0 300/2/0*"},
        {"equal to the third: after it", 400, 5, true, "500/5/0 400/5/0 400/5/0* 400/5/1 300/3/0"},
        {"below all: false", 10, 9, false, "500/5/0 400/5/0 400/5/1 300/3/0 200/2/0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        RefPtr<HighScoreList> list = new HighScoreList();
        // 400/5/1 is deliberately placed before 400/5/0. Every expected result, including the
        // dropped ones, shows 400/5/0 first, so Insert leaves the list sorted even when the new
        // score does not get in.
        list->mEntries = {Make(500, 5), Make(400, 5, 1), Make(400, 5), Make(300, 3), Make(200, 2)};
        // The first entry is marked new beforehand. HasNew then matches mMadeIt in every case, so
        // Insert clears earlier new flags whether or not the new score is kept.
        list->mEntries[0].mNew = true;
        // With no player given, no player is recorded.
        EXPECT_EQ(list->Insert(nullptr, c.mScore, c.mLevel), c.mMadeIt);
        EXPECT_EQ(Describe(*list), c.mAfter);
        EXPECT_EQ(list->mDirty, c.mMadeIt);
        EXPECT_EQ(list->HasNew(), c.mMadeIt);
    }
}

TEST(HighScoreList, RecordingListsTakeThePlayer)
{
    RefPtr<HighScoreList> list = new HighScoreList();
    list->mRecordPlayers = true;
    RefPtr<Profile> ann = Player(3, "Ann");
    // Because mRecordPlayers is set, the entry takes the profile's id and name. Contains matches
    // on id, score and level, so the same score under id -1 is not found.
    ASSERT_TRUE(list->Insert(ann.Get(), 1000, 2));
    EXPECT_EQ(list->mEntries[0].mPlayerId, 3);
    EXPECT_EQ(list->mEntries[0].mPlayerName.ToStdString(), "Ann");
    EXPECT_TRUE(list->Contains(3, 1000, 2));
    EXPECT_FALSE(list->Contains(-1, 1000, 2));

    // With recording off, the next entry stores id -1 and an empty name, even though a profile is
    // passed.
    list->mRecordPlayers = false;
    ASSERT_TRUE(list->Insert(ann.Get(), 500, 1));
    EXPECT_EQ(list->mEntries[1].mPlayerId, -1);

    // Renaming reaches the entries of listed ids only.
    list->mDirty = false;
    // Only entries whose id is in the map get the new name. Id 4 has no entry, and the id -1 entry
    // is left empty; a rename that changes a name sets mDirty.
    list->RenamePlayers({{3, "Anna"}, {4, "Zed"}});
    EXPECT_EQ(list->mEntries[0].mPlayerName.ToStdString(), "Anna");
    EXPECT_TRUE(list->mEntries[1].mPlayerName.IsEmpty());
    EXPECT_TRUE(list->mDirty);
}

// The manager's players lend their names to their entries, but a name made
// up for a player found from its file never replaces the list's own.
TEST(HighScoreList, UpdateNamesKeepsNamesOverMadeUpOnes)
{
    Files files;
    TestProfileMgr manager(&files.mApp);
    manager.mSaveOnAdd = false;
    // Ids 3 and 9 both carry the name "user003" in the manager, and 7 carries "Bo".
    for (auto [id, name] : {std::pair{3, "user003"}, std::pair{7, "Bo"}, std::pair{9, "user003"}})
    {
        RefPtr<Profile> player = Player(id, name);
        manager.mProfiles.push_back(player);
    }
    RefPtr<HighScoreList> list = new HighScoreList();
    list->mRecordPlayers = true;
    for (auto [id, name] : {std::pair{3, "Ann"}, std::pair{7, "Bob"}, std::pair{9, "Cy"}})
        list->Insert(Player(id, name).Get(), 100 * id, 1);
    list->mDirty = false;
    list->UpdateNames(&manager);
    std::vector<std::string> names;
    for (const Entry& e : list->mEntries)
        names.push_back(e.mPlayerName.ToStdString());
    // The entries are sorted by score (900, 700, 300), so they belong to ids 9, 7 and 3. Ids 9 and
    // 7 take the manager's names, while id 3 keeps "Ann".
    EXPECT_EQ(names, (std::vector<std::string>{"user003", "Bo", "Ann"}));
    EXPECT_TRUE(list->mDirty);
}

TEST(HighScoreList, MergeAddsTheOtherListAsThePlayersEntries)
{
    struct Case
    {
        const char* mName;
        std::vector<Entry> mOther;
        bool mMerged;
        const char* mAfter;
    };
    const Case cases[] = {
        {"nothing to merge", {}, false, "600/3/0 100/1/0"},
        {"all there already", {Make(600, 3)}, false, "600/3/0 100/1/0"},
        {"new ones, sorted, no flags left", {Make(600, 3), Make(700, 4), Make(50, 1)}, true,
         "700/4/0 600/3/0 100/1/0 50/1/0"},
        {"beyond the capacity", {Make(1, 1), Make(2, 1), Make(3, 1), Make(4, 1)}, true,
         "600/3/0 100/1/0 4/1/0 3/1/0 2/1/0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        RefPtr<Profile> ann = Player(3, "Ann");
        RefPtr<HighScoreList> list = new HighScoreList();
        list->mRecordPlayers = true;
        // The list starts with Ann's 600/3 (id 3) and an anonymous 100/1. Each case merges a
        // different other list on Ann's behalf.
        list->mEntries = {Make(600, 3), Make(100, 1)};
        list->mEntries[0].mPlayerId = 3;
        list->mEntries[0].mPlayerName = "Ann";
        RefPtr<HighScoreList> other = new HighScoreList();
        other->mEntries = c.mOther;
        // Merge returns true only when at least one entry was added. "beyond the capacity" shows
        // the cap of five: of 1 to 4, only 4, 3 and 2 fit beside the two existing entries.
        EXPECT_EQ(list->Merge(other.Get(), ann.Get()), c.mMerged);
        EXPECT_EQ(Describe(*list), c.mAfter);
        EXPECT_FALSE(list->HasNew());
        EXPECT_EQ(list->mDirty, c.mMerged);
        // A merged entry takes the name of the player given to Merge, as the 700 row shows.
        for (const Entry& e : list->mEntries)
            if (e.mScore == 700)
            {
                EXPECT_EQ(e.mPlayerName.ToStdString(), "Ann");
            }
    }
    // A full list that none of the merged entries reaches.
    RefPtr<HighScoreList> full = new HighScoreList();
    full->mEntries = {Make(9, 1), Make(8, 1), Make(7, 1), Make(6, 1), Make(5, 1)};
    RefPtr<HighScoreList> low = new HighScoreList();
    low->mEntries = {Make(1, 1)};
    // 1/1 is below all five entries, so nothing is added and the list stays clean. A null other
    // list also returns false.
    EXPECT_FALSE(full->Merge(low.Get(), nullptr));
    EXPECT_FALSE(full->mDirty);
    EXPECT_FALSE(full->Merge(nullptr, nullptr));
}

TEST(HighScoreList, ProvisionalRowsGoWithoutASort)
{
    RefPtr<HighScoreList> list = new HighScoreList();
    list->Insert(nullptr, 300, 3);
    list->Insert(nullptr, 200, 2);
    // Only 200/2 is still new, because inserting it cleared 300/3's flag. MarkNewProvisional
    // therefore marks just that row.
    list->MarkNewProvisional();
    EXPECT_EQ(Describe(*list), "300/3/0 200/2/0*?");
    // Out of order on purpose: removing must not sort.
    list->mEntries.insert(list->mEntries.begin(), Make(100, 1));
    // The out-of-order 100/1 stays first, which shows RemoveProvisional only erases rows and does
    // not sort.
    list->RemoveProvisional();
    EXPECT_EQ(Describe(*list), "100/1/0 300/3/0");
    // After this insert the list is sorted again (300, 250, 100). ClearProvisional and
    // ClearNewFlags then remove both marks but keep the row.
    list->Insert(nullptr, 250, 2);
    list->MarkNewProvisional();
    list->ClearProvisional();
    list->ClearNewFlags();
    EXPECT_EQ(Describe(*list), "300/3/0 250/2/0 100/1/0");
    list->Clear();
    EXPECT_TRUE(list->mEntries.empty());
}

TEST(HighScoreList, FilesMatchTheGoldenBytes)
{
    Files files;
    // The fixture holds an entry with a player, a marked entry with a second count, one with a
    // wide-character name and one with a negative score.
    const std::string mixed = Fixture("scores_mixed.dat");
    files.Put("ChallengeScores.dat", mixed);
    RefPtr<HighScoreList> list = new HighScoreList();
    list->mFileName = GetProfileFolder() + "ChallengeScores.dat";
    ASSERT_TRUE(list->Load());
    ASSERT_EQ(list->mEntries.size(), 4u);
    const Entry& ann = list->mEntries[0];
    EXPECT_EQ(ann.mScore, 450000);
    EXPECT_EQ(ann.mLevel, 5);
    EXPECT_EQ(ann.mPlayerId, 3);
    EXPECT_EQ(ann.mPlayerName.ToStdString(), "Ann");
    EXPECT_FALSE(ann.mNew);
    const Entry& marked = list->mEntries[1];
    EXPECT_TRUE(marked.mMarker);
    EXPECT_EQ(marked.mSecondCount, 2);
    EXPECT_EQ(marked.mPlayerId, -1);
    EXPECT_TRUE(list->mEntries[2].mPlayerName.IsWide());
    EXPECT_EQ(list->mEntries[3].mScore, -5);

    // The file is overwritten with other content before saving, so matching the fixture afterwards
    // proves Save rewrites the whole file from the entries.
    files.Put("ChallengeScores.dat", "old");
    ASSERT_TRUE(list->Save());
    EXPECT_EQ(files.Read("ChallengeScores.dat"), mixed);

    // Above 50 entries the count is followed by the tag.
    for (int count : {50, 51})
    {
        RefPtr<HighScoreList> many = new HighScoreList();
        for (int i = 0; i < count; ++i)
            many->mEntries.push_back(Make(1000 - i, 1));
        EXPECT_EQ(Encode(*many), Fixture("scores_" + std::to_string(count) + ".dat")) << count;
    }
}

TEST(HighScoreList, LevelsBeyondAByteAreStoredAs255)
{
    RefPtr<HighScoreList> list = new HighScoreList();
    list->mEntries = {Make(10, 300, 256), Make(5, -4)};
    DataSync sync;
    sync.SetWriterMemory(64);
    list->Sync(sync);
    // Writing leaves the entry in memory untouched. Only the stored bytes are limited: 300 and 256
    // come back as 255, and -4 comes back as 0.
    EXPECT_EQ(list->mEntries[0].mLevel, 300); // writing changes nothing
    DataSync reader;
    // The reader takes the bytes the writer just produced, so this is a round trip through the
    // encoding.
    reader.SetReaderFromSync(sync);
    RefPtr<HighScoreList> back = new HighScoreList();
    back->Sync(reader);
    ASSERT_EQ(back->mEntries.size(), 2u);
    EXPECT_EQ(back->mEntries[0].mLevel, 255);
    EXPECT_EQ(back->mEntries[0].mSecondCount, 255);
    EXPECT_EQ(back->mEntries[1].mLevel, 0);
}

TEST(HighScoreList, ADamagedFileIsKeptAsideAndTheListStartsEmpty)
{
    for (const char* fixture : {"scores_51_untagged.dat", "p_three_bytes.dat", ""})
    {
        SCOPED_TRACE(fixture);
        Files files;
        // The empty fixture name stands for an empty file.
        const std::string damaged = *fixture != 0 ? Fixture(fixture) : std::string();
        files.Put("ChallengeScores.dat", damaged);
        RefPtr<HighScoreList> list = new HighScoreList();
        list->mFileName = "users/ChallengeScores.dat";
        // Each damaged file makes Load fail with an empty list. The file is renamed to .bad with
        // its bytes unchanged, and the report names the new file.
        EXPECT_FALSE(list->Load());
        EXPECT_TRUE(list->mEntries.empty());
        EXPECT_EQ(files.Read("ChallengeScores.dat.bad"), damaged);
        EXPECT_NE(GetLastPlayerFileReport().find("ChallengeScores.dat.bad"), std::string::npos);
        EXPECT_FALSE(files.Exists("ChallengeScores.dat"));
    }
    Files files;
    RefPtr<HighScoreList> missing = new HighScoreList();
    missing->mFileName = "users/ChallengeScores.dat";
    // A file that is simply absent also makes Load return false, but it leaves no report.
    EXPECT_FALSE(missing->Load());
    EXPECT_TRUE(GetLastPlayerFileReport().empty());
}

TEST(HighScoreList, AFileThatCannotBeReadIsNeverWrittenOver)
{
    for (const Unreadable& c : UnreadableCases())
    {
        SCOPED_TRACE(c.mName);
        Files files;
        c.mMake(files.User("ChallengeScores.dat"));
        const std::string before = EntryAt(files.User("ChallengeScores.dat"));
        RefPtr<HighScoreList> list = new HighScoreList();
        list->mFileName = "users/ChallengeScores.dat";
        // An unreadable file makes the list read-only, with exactly one kUnreadable problem
        // recorded.
        EXPECT_FALSE(list->Load());
        EXPECT_TRUE(list->mReadOnly);
        ASSERT_EQ(files.Problems(), std::vector<UserFileReport::Problem>{UserFileReport::kUnreadable});
        // Inserting still works in memory, but SaveIfDirty refuses to write. The file entry is
        // unchanged afterwards, and saving adds no second report.
        ASSERT_TRUE(list->Insert(nullptr, 100, 1));
        EXPECT_FALSE(list->SaveIfDirty());
        EXPECT_EQ(EntryAt(files.User("ChallengeScores.dat")), before);
        EXPECT_EQ(files.mReports.size(), 1u);
    }
}

TEST(HighScoreList, AFailedWriteStaysDirtyAndIsReported)
{
    Files files;
    // A directory with a child in it stands where the file should be, so writing the file fails.
    std::filesystem::create_directories(files.User("ChallengeScores.dat/inside"));
    RefPtr<HighScoreList> list = new HighScoreList();
    list->mFileName = "users/ChallengeScores.dat";
    ASSERT_TRUE(list->Insert(nullptr, 100, 1));
    EXPECT_FALSE(list->SaveIfDirty());
    // The failed save keeps mDirty set, so a later SaveIfDirty tries again. Once the directory is
    // removed, that retry writes the file and clears the flag.
    EXPECT_TRUE(list->mDirty);
    EXPECT_NE(GetLastPlayerFileReport().find("could not be written"), std::string::npos);
    std::filesystem::remove_all(files.User("ChallengeScores.dat"));
    EXPECT_TRUE(list->SaveIfDirty());
    EXPECT_FALSE(list->mDirty);
    EXPECT_TRUE(files.Exists("ChallengeScores.dat"));
}
