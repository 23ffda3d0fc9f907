/*
 * Checks BulwarkProfile's binary body against stored fixtures for every data version, and then its
 * rules for level progress, flags, power-up order, challenge results, best records and record
 * texts. ReadBody and WriteBody wrap SyncData in a DataSync the way a profile file body is laid
 * out: a leading int32 version, then the data. This lets a fixture be read, written back and
 * compared byte for byte. ExpectFixtureValues holds one expected value per field and version.
 * Fields a version lacks are expected at their reset value. The text tests load a string table and
 * clear it at the end so later tests do not see it.
 */
#include "progress/BulwarkProfile.h"

#include "common/LocStrings.h"
#include "core/OakException.h"
#include "levels/MissionInfo.h"
#include "parse/Localizer.h"
#include "profiles/HighScoreList.h"
#include "streams/DataSync.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// A fixture that cannot be opened yields an empty vector instead of an error, which is why the
// version loop asserts the bytes are not empty before reading.
std::vector<uint8_t> ReadFixture(const std::string& name)
{
    const std::string path = std::string(GLIMMER_GAME_TEST_DATA_DIR) + "/profiles/" + name;
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Maps a data version to its fixture name: 7 gives bulwark_v7.dat.
std::vector<uint8_t> ReadFixture(int version)
{
    return ReadFixture("bulwark_v" + std::to_string(version) + ".dat");
}

// Reads a profile file's body (int32 version, data) as Profile::Load does,
// without the trailer; throws OakException on damage.
void ReadBody(BulwarkProfile& profile, const std::vector<uint8_t>& bytes)
{
    // The version must be read and passed to SetVersion before SyncData, so the data is read in
    // that version's layout rather than the current one.
    DataSync sync;
    sync.SetReaderBytes(bytes);
    int version = 0;
    sync.SyncLong(version);
    sync.SetVersion(version);
    profile.SyncData(sync);
    // Extra bytes also count as damage, so a body longer than its version's layout throws just as
    // a short one does.
    if (sync.GetReader()->GetBytesLeft() != 0)
        ThrowOakException("%d bytes left over", sync.GetReader()->GetBytesLeft());
}

// Always writes the current kDataVersion, both as the leading int32 and on the sync, whatever
// version the profile was read from.
std::vector<uint8_t> WriteBody(BulwarkProfile& profile)
{
    DataSync sync;
    sync.SetWriterMemory(1024);
    sync.SetVersion(BulwarkProfile::kDataVersion);
    int version = BulwarkProfile::kDataVersion;
    sync.SyncLong(version);
    profile.SyncData(sync);
    sync.AlignToByte();
    const DataWriter* writer = sync.GetWriter();
    return std::vector<uint8_t>(writer->GetData(), writer->GetData() + writer->GetLength());
}

// The values the fixture script stores (make_profile_fixtures.py).
void ExpectFixtureValues(BulwarkProfile& p, int v)
{
    // The function runs once per version inside a loop, so the trace tags each failure with the
    // version that produced it.
    SCOPED_TRACE("data version " + std::to_string(v));
    ProfileRecord* alpha = p.FindLevelRecord("levels/ALPHA.bin", false);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->mBestShots, 5);
    EXPECT_EQ(alpha->mBestScore, 1000);
    // A field added in a later version reads as its reset value from older fixtures: for v = 5
    // mPerfectCount is 0, for v = 6 it is 2.
    EXPECT_EQ(alpha->mPerfectCount, v >= 6 ? 2 : 0);
    EXPECT_EQ(alpha->mAttempts, v >= 6 ? 7 : 0);
    ProfileRecord* beta = p.FindLevelRecord("beta", false);
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta->mBestShots, 127);
    ProfileRecord* one = p.FindMissionRecord("MissionOne", false);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->mAttempts, v >= 6 ? 255 : 0);
    // A reference back to a record written earlier is that record.
    EXPECT_EQ(p.FindMissionRecord("missiontwo", false), alpha);
    EXPECT_EQ(p.GetLevelsReached(), 137);
    // Below 12 the old flag word gives every hint flag but 33.
    EXPECT_EQ(p.GetFlags().size(), 41u);
    EXPECT_TRUE(p.TestFlag(3));
    EXPECT_TRUE(p.TestFlag(33) == (v >= 12));
    // Flag 4 shows the other side of the old flag word: it is set below 12 and clear in the
    // version 12 and later fixtures.
    EXPECT_EQ(p.TestFlag(4), v < 12);
    EXPECT_FLOAT_EQ(p.GetFloatSetting(), 0.25f);
    EXPECT_EQ(p.GetSpareFlag(), v >= 3);
    EXPECT_EQ(p.GetSpareFlag2(), v >= 3);
    EXPECT_EQ(p.IsRankUpPending(), v < 3); // stored clear; the reset state is set
    EXPECT_EQ(p.GetGoldChallengeLevels(), v >= 3 ? 6 : 0);
    EXPECT_EQ(p.GetPowerupOrder(), v >= 3 ? std::vector<int>({32, 512, 8, 256}) : std::vector<int>());
    // Reset values are not all zero: notice bits and opponent read as -1, and control scheme and
    // level read as 2, when the version does not store them.
    EXPECT_EQ(p.GetNoticeBits(), v >= 4 ? 0x55 : -1);
    EXPECT_EQ(p.GetOrbPops(), v >= 5 ? 12345u : 0u);
    EXPECT_EQ(p.GetPerfectChallengeLevels(), v >= 7 ? 4 : 0);
    EXPECT_EQ(p.GetPowerupGoldCount(512), v >= 7 ? 2 : 0);
    EXPECT_EQ(p.GetBestChallengeScore(), v >= 7 ? 300000 : 0);
    EXPECT_EQ(p.GetBonusBalls(), v >= 8 ? 77u : 0u);
    EXPECT_EQ(p.GetBestChallengeLevel(), v >= 9 ? 12 : 0);
    EXPECT_EQ(p.GetOpponent(), v >= 10 ? 5 : -1);
    EXPECT_EQ(p.GetDuelTotals().mWins, v >= 10 ? 3u : 0u);
    EXPECT_EQ(p.GetDuelTotals().mDraws, v >= 10 ? 2u : 0u);
    EXPECT_EQ(p.GetControlScheme(), v >= 11 ? 7 : 2);
    EXPECT_EQ(p.GetControlLevel(), v >= 11 ? 3 : 2);
    // 0x208 is 512 + 8, two of the values in the power-up order above.
    EXPECT_EQ(p.GetSelectedPowerups(), v >= 13 ? 0x208 : 0);
    EXPECT_TRUE(p.GetCompletionNotice());
}

}

// Each version gets a fresh profile so nothing read from one fixture leaks into the next, and an
// ASSERT failure stops the loop at the first missing or unreadable fixture.
TEST(BulwarkProfile, ReadsEveryDataVersionFromItsFixture)
{
    for (int version = 1; version <= BulwarkProfile::kDataVersion; ++version)
    {
        RefPtr<BulwarkProfile> profile = new BulwarkProfile();
        std::vector<uint8_t> bytes = ReadFixture(version);
        ASSERT_FALSE(bytes.empty()) << "fixture " << version;
        ASSERT_NO_THROW(ReadBody(*profile, bytes)) << "version " << version;
        ExpectFixtureValues(*profile, version);
    }
}

// The final comparison is between two writes, not against the fixture file, so it proves write,
// read, write is stable even if the fixture's bytes differ from what is written now.
TEST(BulwarkProfile, WrittenDataReadsBackTheSame)
{
    RefPtr<BulwarkProfile> first = new BulwarkProfile();
    ReadBody(*first, ReadFixture(13));
    std::vector<uint8_t> bytes = WriteBody(*first);
    RefPtr<BulwarkProfile> second = new BulwarkProfile();
    ASSERT_NO_THROW(ReadBody(*second, bytes));
    ExpectFixtureValues(*second, 13);
    // Written again, the same bytes: nothing is lost on the way.
    EXPECT_EQ(WriteBody(*second), bytes);
}

// A count below the adventure's first level would leave the map without a
// stage to choose: it reads as none reached.
TEST(BulwarkProfile, ANegativeLevelsReachedReadsAsZero)
{
    RefPtr<BulwarkProfile> profile = new BulwarkProfile();
    ASSERT_NO_THROW(ReadBody(*profile, ReadFixture("bulwark_v13_reached_minus40.dat")));
    EXPECT_EQ(profile->GetLevelsReached(), 0);
    EXPECT_EQ(profile->GetRank(), 0);
    EXPECT_EQ(profile->GetLevelsDoneInRank(0), 0);
    EXPECT_EQ(profile->GetCurrentLevel(), 0);
    // Clamping the value while reading does not mark the profile as changed.
    EXPECT_FALSE(profile->mDirty);
}

// Every prefix from 4 bytes, which is just the version, up to one byte short of the whole fixture
// must throw.
TEST(BulwarkProfile, DamagedDataThrows)
{
    const std::vector<uint8_t> whole = ReadFixture(13);
    for (size_t length = 4; length < whole.size(); ++length)
    {
        RefPtr<BulwarkProfile> profile = new BulwarkProfile();
        // The cast is needed because the iterator offset must be signed.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
        EXPECT_THROW(ReadBody(*profile, cut), OakException) << "cut at " << length;
    }
    // A record reference to an id never written, and a huge count.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"unknown record id", {13, 0, 0, 0, 1, 0, 0, 0, 1, 0, 'a', 7, 0, 0, 0}},
        {"count beyond the data", {13, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0}},
    };
    // Each case gets a fresh profile, so state left by a failed read cannot affect the next case.
    for (const Case& c : cases)
    {
        RefPtr<BulwarkProfile> profile = new BulwarkProfile();
        EXPECT_THROW(ReadBody(*profile, c.bytes), OakException) << c.name;
    }
}

// Values beyond a stored field's range are written at that field's limit. Here 300 shots comes
// back as 127, scheme 400 as 255, and the score list's level 300 as 255.
TEST(BulwarkProfile, StoredBytesHoldTheirLimits)
{
    RefPtr<BulwarkProfile> profile = new BulwarkProfile();
    profile->RecordLevelResult("levels/long.bin", 300, 5, false);
    profile->SetControlScheme(400);
    profile->AddChallengeScore(1000, 300, false);
    RefPtr<BulwarkProfile> back = new BulwarkProfile();
    ReadBody(*back, WriteBody(*profile));
    EXPECT_EQ(back->GetOwnScoreList()->mEntries[0].mLevel, 255);
    EXPECT_EQ(back->GetBestChallengeLevel(), 300); // an int32 of its own
    // Not wrapped into "no result" or a small scheme.
    EXPECT_EQ(back->FindLevelRecord("long", false)->mBestShots, 127);
    EXPECT_EQ(back->GetControlScheme(), 255);
}

TEST(BulwarkProfile, AdvanceLevelReportsRanks)
{
    struct Case
    {
        int reached, current;
        int rank;          // the result with report
        int pending;       // pending rank afterwards
        bool completion;
    };
    // Case 2 shows a rank change is reported only at some levels. Case 4 shows a replay with
    // current below reached still returns the rank but leaves nothing pending.
    const Case cases[] = {
        {10, 10, 1, 1, false},    // a new level at the end of rank 0
        {11, 11, -1, -1, false},  // 12
        {136, 136, 13, 13, true}, // the last level
        {20, 10, 1, -1, false},   // replayed: no new level, no pending rank
    };
    for (const Case& c : cases)
    {
        RefPtr<BulwarkProfile> p = new BulwarkProfile();
        p->SetLevelsReached(c.reached);
        p->SetCurrentLevel(c.current);
        // Fresh profiles start with a rank-up pending, so it is cleared here to measure only what
        // AdvanceLevel sets.
        p->SetRankUpPending(false);
        EXPECT_EQ(p->AdvanceLevel(true), c.rank) << c.current;
        EXPECT_EQ(p->mPendingRank, c.pending) << c.current;
        EXPECT_EQ(p->IsRankUpPending(), c.pending != -1) << c.current;
        EXPECT_EQ(p->GetCompletionNotice(), c.completion) << c.current;
        EXPECT_EQ(p->GetCurrentLevel(), c.current + 1);
        EXPECT_EQ(p->GetLevelsReached(), std::max(c.reached, c.current + 1));
    }
    // Without reporting, AdvanceLevel still returns 1, and the pending rank read afterwards is 0.
    // TakePendingRankUp hands it out once and then returns -1.
    RefPtr<BulwarkProfile> p = new BulwarkProfile();
    EXPECT_EQ(p->AdvanceLevel(false), 1);
    EXPECT_EQ(p->TakePendingRankUp(), 0);
    EXPECT_EQ(p->TakePendingRankUp(), -1);
}

TEST(BulwarkProfile, FlagsOrderAndCounters)
{
    RefPtr<BulwarkProfile> p = new BulwarkProfile();
    EXPECT_FALSE(p->mDirty);
    // Flag 41 is out of range: it is ignored, the flag vector does not grow and nothing is marked
    // dirty.
    p->SetFlag(41, true);
    EXPECT_TRUE(p->GetFlags().empty());
    EXPECT_FALSE(p->mDirty);
    // Setting flag 20 grows the vector to 21 entries; setting it again to the same value leaves
    // mDirty clear.
    p->SetFlag(20, true);
    EXPECT_EQ(p->GetFlags().size(), 21u);
    EXPECT_TRUE(p->mDirty);
    p->mDirty = false;
    p->SetFlag(20, true);
    EXPECT_FALSE(p->mDirty);

    p->MovePowerupLast(8);
    EXPECT_EQ(p->GetPowerupOrder(), std::vector<int>({512, 32, 256, 8}));

    p->SetNoticeBits(2);
    p->mDirty = false;
    // Setting 3 after 2 leaves the value at 2, and the unchanged value does not mark the profile
    // dirty.
    p->SetNoticeBits(3);
    EXPECT_EQ(p->GetNoticeBits(), 2);
    EXPECT_FALSE(p->mDirty);

    ProfileRecord record;
    // Attempts stop at 255, and AddAttempt returns false once the counter is at its limit.
    for (int i = 0; i < 300; ++i)
        record.AddAttempt();
    EXPECT_EQ(record.mAttempts, 255);
    EXPECT_FALSE(record.AddAttempt());

    // Hint flags: 9 and 10 survive a clear, 33 keeps its value when all
    // are set.
    p->SetFlag(9, true);
    p->SetFlag(33, true);
    p->ClearHintFlags();
    EXPECT_TRUE(p->TestFlag(9));
    EXPECT_FALSE(p->TestFlag(20));
    EXPECT_FALSE(p->TestFlag(33));
    p->SetAllHintFlags();
    EXPECT_FALSE(p->TestFlag(33));
    EXPECT_TRUE(p->TestFlag(40));
}

TEST(BulwarkProfile, ChallengeGoldCountsEverySelectedBit)
{
    RefPtr<BulwarkProfile> p = new BulwarkProfile();
    // Bit 31 set makes the selection negative.
    p->SetSelectedPowerups(static_cast<PowerupBits>(0x80000008u));
    // The third argument is the level and the fourth marks a perfect run: this call is what makes
    // the perfect count and the first best level.
    EXPECT_EQ(p->RecordChallengeLevel(nullptr, 3, 4, true), 2); // no mission: no medal
    RefPtr<MissionInfo> mission = new MissionInfo();
    mission->SetTarget(MissionInfo::kGoldTarget, 5);
    mission->SetTarget(MissionInfo::kSilverTarget, 8);
    // Shots equal to the gold target give result 0, so meeting the target exactly earns gold.
    EXPECT_EQ(p->RecordChallengeLevel(mission.Get(), 5, 6, false), 0);
    EXPECT_EQ(p->GetGoldChallengeLevels(), 1);
    // The gold is counted once for each selected bit, including bit 31, even though the selection
    // is negative.
    EXPECT_EQ(p->GetPowerupGoldCount(8), 1);
    EXPECT_EQ(p->GetPowerupGoldCount(static_cast<PowerupBits>(0x80000000u)), 1);
    EXPECT_EQ(p->GetPerfectChallengeLevels(), 1);
    EXPECT_EQ(p->GetBestChallengeLevel(), 6);
}

TEST(BulwarkProfile, ProvisionalChallengeScoresShowTheRunOnce)
{
    RefPtr<BulwarkProfile> p = new BulwarkProfile();
    // A provisional score replaces the previous provisional one, so two provisional adds leave one
    // entry.
    EXPECT_TRUE(p->AddChallengeScore(1000, 1, true));
    EXPECT_TRUE(p->AddChallengeScore(2500, 2, true));
    ASSERT_EQ(p->GetOwnScoreList()->mEntries.size(), 1u);
    // The final score takes the provisional run's place, and the lower final 500 is still added as
    // its own entry.
    EXPECT_TRUE(p->AddChallengeScore(2600, 3, false));
    EXPECT_TRUE(p->AddChallengeScore(500, 1, false));
    ASSERT_EQ(p->GetOwnScoreList()->mEntries.size(), 2u);
    EXPECT_EQ(p->GetBestChallengeScore(), 2600);
    EXPECT_EQ(p->GetBestChallengeLevel(), 3);
}

TEST(BulwarkProfile, RecordsKeepTheBest)
{
    RefPtr<BulwarkProfile> p = new BulwarkProfile();
    // An empty name is refused.
    EXPECT_FALSE(p->RecordLevelResult("", 3, 100, false));
    // The arguments are name, shots, score and perfect. Every later name reaches the same record,
    // because matching ignores directory, extension and case.
    EXPECT_TRUE(p->RecordLevelResult("levels/a/One.bin", 9, 100, false));
    EXPECT_TRUE(p->RecordLevelResult("ONE", 7, 50, false));
    // 8 shots and 90 points beat neither the best shots (7) nor the best score (100), so nothing
    // changes.
    EXPECT_FALSE(p->RecordLevelResult("one.bin", 8, 90, false));
    // The same result marked perfect counts as an improvement and raises the perfect count.
    EXPECT_TRUE(p->RecordLevelResult("one", 8, 90, true));
    ProfileRecord* one = p->FindLevelRecord("One", false);
    EXPECT_EQ(one->mBestShots, 7);
    EXPECT_EQ(one->mBestScore, 100);
    EXPECT_EQ(one->mPerfectCount, 1);

    ProfileRecord none;
    ProfileRecord a;
    a.Update(5, 10, false);
    ProfileRecord b;
    b.Update(5, 10, true);
    // With equal shots, the perfect record wins in either argument order, and an empty record
    // loses to any result.
    EXPECT_EQ(ProfileRecord::BetterByShots(&a, &b), &b);
    EXPECT_EQ(ProfileRecord::BetterByShots(&b, &a), &b); // a perfect result is not beaten by one without
    EXPECT_EQ(ProfileRecord::BetterByShots(&none, &a), &a);
    EXPECT_EQ(ProfileRecord::BetterByScore(&a, &none), &a);
    EXPECT_EQ(ProfileRecord::BetterByScore(&a, &b), &b);
}

// The record line of the award and the power-up dialog (text 119) and the
// level button's (380) with the game's own texts: a perfect record's text is
// filled in with its count like a plain one, never shown with its "%s1".
TEST(ProfileRecord, ShotsTextOfAPerfectRecordIsFilledIn)
{
    LoadStringTable(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/strings.xml");
    ProfileRecord plain;
    plain.Update(7, 10, false);
    ProfileRecord perfect;
    perfect.Update(3, 10, true);
    for (int textId : {119, 380})
    {
        const std::string text = perfect.GetShotsText(textId).ToUTF8();
        EXPECT_EQ(text.find('%'), std::string::npos) << textId << ": " << text;
        EXPECT_FALSE(text.empty()) << textId;
        EXPECT_EQ(plain.GetShotsText(textId).ToUTF8(), "7") << textId;
    }
    EXPECT_NE(perfect.GetShotsText(119).ToUTF8().find('3'), std::string::npos) << "the award names the count";
    // Text id -1 gives the bare shot count without any table text.
    EXPECT_EQ(perfect.GetShotsText(-1).ToUTF8(), "3");
    GetStringTable().Clear();
}

TEST(WinLossRecord, TextsByDraws)
{
    FileTestFolder dir;
    std::string table = "<Group id=\"T\">\n";
    // Only strings 295 and 296 hold formats; the others are filler so those ids exist.
    for (int i = 0; i < 297; ++i)
    {
        std::string text = i == 295 ? "%s1 won, %s2 lost" : (i == 296 ? "%s1 won, %s2 lost, %s3 drawn" : "x");
        table += "<String id=\"S" + std::to_string(i) + "\">" + text + "</String>\n";
    }
    LoadStringTable(dir.Write("strings.xml", table + "</Group>\n"));
    WinLossRecord record;
    // Judging by the expected texts, Add(1) counts a win, Add(-3) a loss and Add(0) a draw.
    record.Add(1);
    record.Add(1);
    record.Add(-3);
    EXPECT_EQ(record.GetText(0).ToUTF8(), "2 won, 1 lost");
    record.Add(0);
    record.Add(0);
    // Once draws exist, GetText switches to the three-part format.
    EXPECT_EQ(record.GetText(0).ToUTF8(), "2 won, 1 lost, 2 drawn");
    GetStringTable().Clear();
}
