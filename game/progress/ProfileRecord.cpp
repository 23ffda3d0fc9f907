/*
 * Holds and compares one level's or one mission's best result, and stores it in a compact form.
 * Update and UpdateRun fold a new play into the record under opposite rules: fewer shots win in
 * Update, a higher count in UpdateRun. The two Better functions pick one of two records. Sync
 * writes the shots as one byte and the score as a long, then flags that say whether the perfect
 * count and the attempts follow.
 */
#include "progress/ProfileRecord.h"

#include "common/LocStrings.h"
#include "streams/DataSync.h"
#include "text/StringFormat.h"

#include <algorithm>

namespace Lark
{

bool ProfileRecord::Update(int shots, int score, bool perfect)
{
    bool changed = false;
    // A fresh record holds -1, which no real count is below: for shots 12, 12 < -1 fails, and only
    // the HasResult test lets the first result in.
    if (shots < mBestShots || !HasResult())
    {
        mBestShots = shots;
        changed = true;
    }
    if (score > mBestScore)
    {
        mBestScore = score;
        changed = true;
    }
    // Every perfect play counts, even when neither best changes.
    if (perfect)
    {
        ++mPerfectCount;
        changed = true;
    }
    return changed;
}

bool ProfileRecord::UpdateRun(int count, int score)
{
    // A best of 4 and 9000 gives way to 4 and 9500 but not to 3 and 20000; an empty record (-1)
    // gives way to any count of 0 or more.
    if (count > mBestShots || (count == mBestShots && score > mBestScore))
    {
        mBestShots = count;
        mBestScore = score;
        return true;
    }
    return false;
}

void ProfileRecord::Clear()
{
    mBestShots = -1;
    mBestScore = 0;
    mAttempts = 0;
    mPerfectCount = 0;
}

void ProfileRecord::CopyFrom(const ProfileRecord& other)
{
    mBestShots = other.mBestShots;
    mBestScore = other.mBestScore;
    mAttempts = other.mAttempts;
    mPerfectCount = other.mPerfectCount;
}

bool ProfileRecord::AddAttempt()
{
    // Held at the cap so that the count still fits the one byte Sync writes.
    if (mAttempts >= kMaxAttempts)
        return false;
    ++mAttempts;
    return true;
}

LarkString ProfileRecord::GetScoreText() const
{
    return FormatGroupedInt(mBestScore);
}

LarkString ProfileRecord::GetShotsText(int textId) const
{
    const LarkString shots = IntToLarkString(mBestShots);
    if (textId >= 0 && HasPerfect())
        return GetLocStringFormatted(textId, shots);
    return shots;
}

ProfileRecord* ProfileRecord::BetterByScore(ProfileRecord* a, ProfileRecord* b)
{
    if (b == nullptr || !b->HasResult())
        return a;
    // On equal scores b wins.
    if (a == nullptr || b->mBestScore >= a->mBestScore)
        return b;
    return a;
}

ProfileRecord* ProfileRecord::BetterByShots(ProfileRecord* a, ProfileRecord* b)
{
    if (b == nullptr || !b->HasResult())
        return a;
    // -1 would otherwise beat every real count.
    if (a == nullptr || !a->HasResult())
        return b;
    // A perfect a at 5 shots stays ahead of a b that is not perfect at 4: fewer shots never
    // displace a perfect result.
    if (b->mBestShots <= a->mBestShots && (!a->HasPerfect() || b->HasPerfect()))
        return b;
    return a;
}

void ProfileRecord::Sync(DataSync& sync)
{
    // One signed byte: counts above 127 would wrap into negative values,
    // which read back as "no result".
    int shots = std::clamp(mBestShots, -1, kMaxStoredShots);
    sync.SyncByte(shots);
    // On reading, any byte below -1 becomes -1, meaning no result.
    mBestShots = shots < -1 ? -1 : shots;
    sync.SyncLong(mBestScore);
    // Older files end the record after the score, so the perfect count and the attempts keep
    // whatever the record held before.
    if (sync.IsReading() && sync.GetVersion() < kCountsVersion)
        return;
    bool hasPerfect = mPerfectCount > 0;
    bool hasAttempts = mAttempts > 0;
    sync.SyncBool(hasPerfect);
    sync.SyncBool(hasAttempts);
    // The two flag bits are padded to a whole byte before the longs that follow.
    sync.AlignToByte();
    if (hasPerfect)
        sync.SyncLong(mPerfectCount);
    if (hasAttempts)
    {
        uint8_t attempts = static_cast<uint8_t>(std::min(mAttempts, kMaxAttempts));
        sync.SyncByte(attempts);
        mAttempts = attempts;
    }
}

}
