// The mission mode's part of saved games and rewind snapshots. Every field
// read is checked before any is taken: a stream whose round, shot or
// countdown fields cannot belong to its mission is refused as damaged and
// leaves the game it was read into as it was.
#include "play/MissionLogic.h"

#include "core/OakException.h"
#include "levels/LevelInstance.h"
#include "levels/MissionInfo.h"
#include "streams/DataSync.h"

namespace Lark
{

namespace
{

// The adventure has 137 missions.
constexpr int kMaxProfileLevel = 137;
// Streams from this version on carry the perfect flag after the fields.
constexpr int kPerfectFlagVersion = 109;

// Raised for the mission's own record inside a saved game.
class SavedGameScope
{
public:
    // Saves the previous value and sets the flag; the destructor restores it, so nested scopes and
    // exceptions leave the outer value intact.
    SavedGameScope() : mOld(gSavedGameSync) { gSavedGameSync = true; }
    ~SavedGameScope() { gSavedGameSync = mOld; }
    SavedGameScope(const SavedGameScope&) = delete;
    SavedGameScope& operator=(const SavedGameScope&) = delete;

private:
    bool mOld;
};

// Stream-sized copies of the members. They are written from the members, read into, checked and
// only then copied back, so a rejected stream changes nothing.
struct MissionFields
{
    bool mOver = false;
    bool mScoreAdded = false;
    bool mEnded = false;
    // Round, round-start shots and countdown go as unsigned 16-bit values and shots used as
    // signed, so a negative shot count can be read and then refused.
    uint16_t mRound = 0;
    uint16_t mRoundStartShots = 0;
    uint16_t mEndCountdown = 0;
    int32_t mScore = 0;
    int16_t mShotsUsed = 0;
    int32_t mProfileLevel = 0;
};

// Bounds: round in [0, rounds), shots used in [0, allowance], round-start shots at most the
// allowance, countdown at most kEndCountdown, and in saved form a mission index in [0, 137]. With
// 4 rounds and 10 balls, round 4 is refused and 10 shots pass. The counts fall back to 0 first, so
// a null mission throws its own message first.
void CheckFields(const MissionFields& f, const MissionInfo* mission, bool savedForm)
{
    const int rounds = mission != nullptr ? mission->GetLevelCount() : 0;
    const int allowance = mission != nullptr ? mission->GetTarget(MissionInfo::kBallsTarget) : 0;
    if (mission == nullptr)
        ThrowOakException("Mission game: no mission");
    if (f.mRound >= rounds)
        ThrowOakException("Mission game: round %d of %d", int(f.mRound), rounds);
    if (f.mShotsUsed < 0 || f.mShotsUsed > allowance)
        ThrowOakException("Mission game: %d shots of %d", int(f.mShotsUsed), allowance);
    if (f.mRoundStartShots > allowance)
        ThrowOakException("Mission game: round started after %d shots of %d", int(f.mRoundStartShots), allowance);
    if (f.mEndCountdown > MissionLogic::kEndCountdown)
        ThrowOakException("Mission game: end countdown %d", int(f.mEndCountdown));
    if (savedForm && (f.mProfileLevel < 0 || f.mProfileLevel > kMaxProfileLevel))
        ThrowOakException("Mission game: mission index %d", int(f.mProfileLevel));
}

}

void MissionLogic::Sync(DataSync& sync)
{
    GameLogic::Sync(sync);
    // The saved-game form also carries the mission reference and mission index; rewind snapshots
    // carry only the fields and are checked against the mission already set.
    const bool savedForm = gGameFileBody;
    MissionFields f;
    f.mOver = mMissionOver;
    f.mScoreAdded = mRoundScoreAdded;
    f.mEnded = mLevelEnded;
    // Casts to 16 bits on write, so the members must fit those widths to round-trip.
    f.mRound = static_cast<uint16_t>(mCurrentRound);
    f.mRoundStartShots = static_cast<uint16_t>(mRoundStartShots);
    f.mEndCountdown = static_cast<uint16_t>(mEndCountdown);
    f.mScore = mMissionScore;
    f.mShotsUsed = static_cast<int16_t>(mShotsUsed);
    f.mProfileLevel = mProfileLevel;
    // Reading and writing share this sequence, so the order of calls is the stream format.
    sync.SyncBool(f.mOver);
    sync.SyncBool(f.mScoreAdded);
    sync.SyncBool(f.mEnded);
    sync.AlignToByte();
    sync.SyncShort(f.mRound);
    sync.SyncShort(f.mRoundStartShots);
    sync.SyncShort(f.mEndCountdown);
    sync.SyncLong(f.mScore);
    sync.SyncShort(f.mShotsUsed);
    // A local reference: on reading it is cleared and filled from the stream, so mMission is
    // replaced only after CheckFields passes.
    RefPtr<MissionInfo> mission = mMission;
    if (savedForm)
    {
        SavedGameScope scope;
        if (sync.IsReading())
            mission = nullptr;
        sync.SyncRefCount(mission);
        sync.SyncLong(f.mProfileLevel);
    }
    if (!sync.IsReading())
        return;
    CheckFields(f, mission.Get(), savedForm);
    mMissionOver = f.mOver;
    mRoundScoreAdded = f.mScoreAdded;
    mLevelEnded = f.mEnded;
    mCurrentRound = f.mRound;
    mRoundStartShots = f.mRoundStartShots;
    mEndCountdown = f.mEndCountdown;
    mMissionScore = f.mScore;
    mShotsUsed = f.mShotsUsed;
    if (savedForm)
    {
        mMission = mission;
        mProfileLevel = f.mProfileLevel;
        // A newly read mission invalidates built rounds, so every slot is reset to empty, sized by
        // GetRoundCount.
        mRounds.assign(static_cast<size_t>(GetRoundCount()), RefPtr<LevelInstance>());
    }
}

void MissionLogic::AfterSync(DataSync& sync)
{
    // Streams older than this version carry no perfect flag: reading clears it, and writing adds
    // nothing.
    if (sync.GetVersion() < kPerfectFlagVersion)
    {
        if (sync.IsReading())
            mPerfectFlag = false;
        return;
    }
    bool perfect = mPerfectFlag;
    // On write the flag is recomputed and kept: perfect only if IsPerfect holds and the level has
    // reported its end.
    if (sync.IsWriting())
        perfect = mPerfectFlag = IsPerfect() && mLevel && mLevel->IsLevelEndReported();
    sync.SyncBool(perfect);
    sync.AlignToByte();
    if (sync.IsReading())
        mPerfectFlag = perfect;
}

}
