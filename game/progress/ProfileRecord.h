#pragma once
#include "core/RefCount.h"
#include "text/LarkString.h"

namespace Lark
{

class DataSync;

// The best result of one level or one mission in a player's profile. A
// mission played as one run keeps its level count in the best-shots field.
// Stored inside the profile file as a shared object; the stream's version
// is the profile's data version.
class ProfileRecord : public RefCount
{
public:
    // The stored best shots are one signed byte: larger counts are stored
    // as this (a worse result than any real gold or silver target).
    static constexpr int kMaxStoredShots = 127;
    static constexpr int kMaxAttempts = 255;
    // From this data version on a record carries its perfect count and
    // attempts.
    static constexpr int kCountsVersion = 6;

    ProfileRecord() = default;

    bool HasResult() const { return mBestShots >= 0; }
    bool HasPerfect() const { return mPerfectCount > 0; }

    // Lower shots (or the first result) and a higher score replace the
    // best; a perfect play adds to the perfect count. True on any change or
    // a perfect play.
    bool Update(int shots, int score, bool perfect);
    // A run: a higher count, or an equal count with a higher score, replaces
    // count and score. True when it did.
    bool UpdateRun(int count, int score);
    void Clear();
    void CopyFrom(const ProfileRecord& other);
    // One more attempt; false (unchanged) at 255.
    bool AddAttempt();
    void ClearAttempts() { mAttempts = 0; }

    // The best score with digit groups ("12,345").
    LarkString GetScoreText() const;
    // The best shots as a number; the string-table text textId, filled with
    // that number, instead when textId is not negative and the record has a
    // perfect result.
    LarkString GetShotsText(int textId) const;

    // b when it has a result and a score at least a's, else a.
    static ProfileRecord* BetterByScore(ProfileRecord* a, ProfileRecord* b);
    // b when it has a result, shots at most a's and (a not perfect or b
    // perfect), else a; a record without a result never beats one with.
    static ProfileRecord* BetterByShots(ProfileRecord* a, ProfileRecord* b);

    void Sync(DataSync& sync);

    int mBestShots = -1; // -1: no result yet
    int mBestScore = 0;
    int mAttempts = 0;   // 0 to 255
    int mPerfectCount = 0;
};

}
