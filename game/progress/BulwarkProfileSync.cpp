#include "progress/BulwarkProfile.h"

#include "progress/ProgressServices.h"

#include "common/GameHelpers.h"

#include "core/OakException.h"
#include "profiles/HighScoreList.h"
#include "streams/DataSync.h"

#include <algorithm>
#include <string>

// The profile file's data, version 13, and the reading of versions 1 to 12:
// each item stands in the stream from the version that introduced it on.

namespace Lark
{

namespace
{

// Data versions that introduced the items after the first six.
constexpr int kReservedStringsVersion = 2;
constexpr int kBitsBlockVersion = 3;
constexpr int kNoticeBitsVersion = 4;
constexpr int kOrbPopsVersion = 5;
constexpr int kChallengeVersion = 7;
constexpr int kBonusBallsVersion = 8;
constexpr int kBestChallengeVersion = 9;
constexpr int kDuelVersion = 10;
constexpr int kControlsVersion = 11;
constexpr int kFlagsVectorVersion = 12;
constexpr int kSelectedPowerupsVersion = 13;

// A count read from the stream, refused unless that many entries of at
// least minBytes each can follow.
uint32_t SyncCount(DataSync& sync, uint32_t count, int minBytes)
{
    sync.SyncLong(count);
    if (sync.IsReading())
    {
        const int64_t left = sync.GetReader()->GetBytesLeft();
        if (static_cast<int64_t>(count) * minBytes > left)
            ThrowOakException("BulwarkProfile: count %u beyond the end of the data", count);
    }
    return count;
}

// One unsigned byte holding a small setting.
void SyncSmallSetting(DataSync& sync, int& value)
{
    uint8_t byte = static_cast<uint8_t>(std::clamp(value, 0, 255));
    sync.SyncByte(byte);
    value = byte;
}

}

void BulwarkProfile::SyncRecords(DataSync& sync, RecordMap& map)
{
    // A key (2 bytes at least) and a record reference (4 bytes) each.
    uint32_t count = SyncCount(sync, static_cast<uint32_t>(map.size()), 6);
    if (sync.IsWriting())
    {
        for (auto& entry : map)
        {
            std::string key = entry.first;
            sync.SyncString(key);
            sync.SyncRefCount(entry.second);
        }
        return;
    }
    map.clear();
    for (uint32_t i = 0; i < count; ++i)
    {
        std::string key;
        RefPtr<ProfileRecord> record;
        sync.SyncString(key);
        sync.SyncRefCount(record);
        // "No record" keeps no entry: a missing key is looked up the same.
        if (record)
            map[key] = record;
    }
}

void BulwarkProfile::SyncGoldCounts(DataSync& sync)
{
    uint32_t count = SyncCount(sync, static_cast<uint32_t>(mPowerupGoldCounts.size()), 8);
    if (sync.IsWriting())
    {
        for (auto& entry : mPowerupGoldCounts)
        {
            int bit = entry.first;
            sync.SyncLong(bit);
            sync.SyncLong(entry.second);
        }
        return;
    }
    mPowerupGoldCounts.clear();
    for (uint32_t i = 0; i < count; ++i)
    {
        int bit = 0;
        int gold = 0;
        sync.SyncLong(bit);
        sync.SyncLong(gold);
        mPowerupGoldCounts[bit] = gold;
    }
}

void BulwarkProfile::SyncV3Block(DataSync& sync)
{
    bool hasGold = mGoldChallengeLevels > 0;
    bool hasOrder = !mPowerupOrder.empty();
    sync.SyncBool(mRankUpPending);
    sync.SyncBool(mSpareFlag1);
    sync.SyncBool(hasGold);
    sync.SyncBool(mSpareFlag2);
    sync.SyncBool(hasOrder);
    sync.AlignToByte();
    if (hasGold)
        sync.SyncLong(mGoldChallengeLevels);
    if (hasOrder)
        sync.SyncVector(mPowerupOrder);
}

void BulwarkProfile::SyncLaterItems(DataSync& sync, int version)
{
    if (version >= kNoticeBitsVersion)
        sync.SyncLong(mMapNoticeBits);
    if (version >= kOrbPopsVersion)
        sync.SyncLong(mOrbPops);
    if (version >= kChallengeVersion)
    {
        sync.SyncLong(mPerfectChallengeLevels);
        SyncGoldCounts(sync);
        sync.SyncRefCount(mOwnScores);
    }
    if (version >= kBonusBallsVersion)
        sync.SyncLong(mBonusBalls);
    if (version >= kBestChallengeVersion)
        sync.SyncLong(mBestChallengeLevel);
    if (version >= kDuelVersion)
    {
        sync.SyncLong(mOpponentId);
        sync.SyncLong(mDuelTotals.mLosses);
        sync.SyncLong(mDuelTotals.mDraws);
        sync.SyncLong(mDuelTotals.mWins);
        mCurrentOpponent = nullptr;
    }
    if (version >= kControlsVersion)
    {
        SyncSmallSetting(sync, mControlScheme);
        SyncSmallSetting(sync, mControlLevel);
    }
    if (version >= kSelectedPowerupsVersion)
        sync.SyncLong(mSelectedPowerups);
}

void BulwarkProfile::SyncData(DataSync& sync)
{
    const int version = sync.IsReading() ? sync.GetVersion() : kDataVersion;
    if (sync.IsReading())
    {
        mCompletionNotice = true;
        mGoldChallengeLevels = 0;
    }
    SyncRecords(sync, mLevelRecords);
    SyncRecords(sync, mMissionRecords);
    sync.SyncLong(mLevelsReached);
    // Only a damaged or edited file holds a count outside the adventure;
    // one below 0 would leave the map without a stage to choose.
    if (mLevelsReached < 0)
        NoteRepair("levels reached " + std::to_string(mLevelsReached) + ", read as 0");
    mLevelsReached = std::clamp(mLevelsReached, 0, kMaxLevelCount);
    if (version >= kFlagsVectorVersion)
    {
        sync.SyncBoolVector(mFlags);
    }
    else
    {
        int oldFlags = 0;
        sync.SyncLong(oldFlags);
        SetAllHintFlags();
    }
    sync.SyncFloat(mFloatSetting);
    float reserved = 0.0f;
    sync.SyncFloat(reserved);
    if (version >= kReservedStringsVersion)
    {
        std::string unused1;
        std::string unused2;
        sync.SyncString(unused1);
        sync.SyncString(unused2);
    }
    if (version >= kBitsBlockVersion)
        SyncV3Block(sync);
    SyncLaterItems(sync, version);
}

}
