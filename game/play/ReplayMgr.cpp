/*
 * Keeps recorded shots and plays them back. BeginRecording makes a new current Replay, AddEvent
 * stamps each event with the game's update count, and StopRecording appends the replay to the
 * list. StartPlayback saves the live game into mLiveState, restarts the current replay and sets a
 * hold count; Update counts the hold down, launches the shot when it reaches zero, and then takes
 * rewind snapshots and applies the replay's due events. RewindFrom pops snapshots, SaveList and
 * LoadList stream the list by reference, and mMode, mCurrent and mHoldCount tie all these steps
 * together.
 */
#include "play/ReplayMgr.h"
#include "core/OakException.h"
#include "levels/LevelInstance.h"
#include "play/GameLogic.h"
#include "play/Replay.h"
#include "play/ReplayDetails.h"
#include "streams/DataReader.h"

#include <algorithm>

namespace Lark
{

namespace
{

// Every game mode gets a replay manager once this file is linked in.
ReplayControl* MakeReplayMgr(GameLogic* game)
{
    return new ReplayMgr(game);
}

// Its constructor runs while static objects are built, so the factory is set before any mode asks
// for a ReplayControl.
struct ReplayMgrInstaller
{
    ReplayMgrInstaller() { InstallReplayMgr(); }
} gReplayMgrInstaller;

// Lists longer than this carry a tag after their count; SaveList and ReadList must use the same
// bound.
constexpr uint32_t kUntaggedMax = 50;
// A replay reference takes at least its int32 id.
constexpr int64_t kMinReplayBytes = 4;

}

void InstallReplayMgr()
{
    gReplayControlFactory = &MakeReplayMgr;
}

ReplayMgr::ReplayMgr(GameLogic* game) : mGame(game)
{
    Reset();
}

ReplayMgr::~ReplayMgr() = default;

void ReplayMgr::Reset()
{
    mMode = kIdle;
    mCurrent = nullptr;
    mCurrentIndex = 0;
    mReplays.clear();
    mHoldCount = 0;
}

void ReplayMgr::SetMode(Mode mode)
{
    mMode = mode;
    if (mode != kPlaying)
        mHoldCount = 0;
}

Replay* ReplayMgr::GetReplay(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return mReplays[static_cast<size_t>(index)].Get();
}

int ReplayMgr::FindInList(const Replay* replay) const
{
    for (size_t i = 0; i < mReplays.size(); ++i)
        if (mReplays[i].Get() == replay)
            return static_cast<int>(i);
    // Not found gives one past the end. In StepReplay, with 3 replays, delta 1 then wraps to 0 and
    // delta -1 gives 2, the last.
    return GetCount();
}

void ReplayMgr::BeginRecording()
{
    // This replaces any current replay; one that was never stopped does not join the list.
    mCurrent = new Replay(mGame);
    mCurrent->BeginRecording();
    mMode = kRecording;
    mHoldCount = 0;
}

void ReplayMgr::AddEvent(const ReplayEvent& event)
{
    if (mMode != kRecording || !mCurrent)
        return;
    ReplayEvent stamped = event;
    stamped.mUpdate = mGame->GetUpdateCount();
    mCurrent->AddEvent(stamped);
}

bool ReplayMgr::InsertSyncEvent(const ReplayEvent& event, int update)
{
    if (!mCurrent)
        return false;
    // Unlike AddEvent, this works in any mode as long as there is a current replay.
    mCurrent->InsertEventSorted(event, update);
    return true;
}

void ReplayMgr::CreateDetails()
{
    RefPtr<ReplayDetails> details(new ReplayDetails());
    details->FillFromGame(mGame, false, false, true);
    mDetails = details;
}

void ReplayMgr::ClearDetails()
{
    mDetails = nullptr;
}

bool ReplayMgr::HasDetails() const
{
    return mDetails.Get() != nullptr;
}

void ReplayMgr::SetDetails(ReplayDetails* details)
{
    mDetails = details;
}

void ReplayMgr::StopRecording()
{
    if (mCurrent)
    {
        mCurrent->FinishRecording();
        mReplays.push_back(mCurrent);
        mCurrent = nullptr;
    }
    mMode = kIdle;
    mHoldCount = 0;
}

bool ReplayMgr::StartPlayback()
{
    // Snapshots are cleared on every start, so a rewind never reaches into another replay or an
    // earlier run of this one.
    mSnapshots.clear();
    if (!mCurrent)
    {
        if (mReplays.empty())
            return false;
        SelectReplay(GetCount() - 1);
    }
    // The live game is saved only on entering playback, so stepping or restarting inside playback
    // keeps the original live state to return to.
    if (mMode != kPlaying)
        mGame->SaveSnapshot(mLiveState);
    mMode = kPlaying;
    // On failure the saved live state is discarded, not restored.
    if (!mCurrent->StartPlayback(false))
    {
        mMode = kIdle;
        mHoldCount = 0;
        mLiveState.Reset();
        return false;
    }
    // For example, 30 updates of hold normally, or 9 with the short pre-roll.
    mHoldCount = mShortPreRoll ? kShortPreRoll : kPreRoll;
    mGame->SetReplaySpeed(0);
    return true;
}

void ReplayMgr::StopPlayback()
{
    if (mMode != kPlaying)
        return;
    const DataWriter* live = mLiveState.GetWriter();
    // Only a non-empty save is restored; after LoadList nothing was saved, so nothing is restored
    // here.
    if (live != nullptr && live->GetLength() > 0)
        mGame->RestoreSnapshot(mLiveState);
    mLiveState.Reset();
    mMode = kIdle;
    mHoldCount = 0;
    mCurrent = nullptr;
    mCurrentIndex = 0;
    mSnapshots.clear();
}

void ReplayMgr::SelectReplay(int index)
{
    if (mReplays.empty())
        return;
    // For example, with 3 replays an index of 7 becomes 2 and -1 becomes 0.
    mCurrentIndex = std::clamp(index, 0, GetCount() - 1);
    mCurrent = mReplays[static_cast<size_t>(mCurrentIndex)];
}

void ReplayMgr::StepReplay(int delta)
{
    if (mMode != kPlaying)
        return;
    if (mReplays.empty())
    {
        StartPlayback();
        return;
    }
    int count = GetCount();
    int at = FindInList(mCurrent.Get());
    int target = at + delta;
    if (target >= count)
        target = 0;
    else if (target < 0)
        target = count - 1;
    // With a single replay the target equals the current one, so nothing restarts.
    if (target == at)
        return;
    SelectReplay(target);
    StartPlayback();
}

bool ReplayMgr::Update()
{
    if (!mCurrent || mMode != kPlaying)
        return true;
    // While holding, every update returns false; with a hold of 30, the 30th held update launches
    // the shot.
    if (mHoldCount > 0)
    {
        --mHoldCount;
        if (mHoldCount == 0)
            if (LevelInstance* level = mGame->GetLevel())
                level->LaunchShot();
        return false;
    }
    // The snapshot is taken before this update's events are applied, so its cursor matches its
    // state.
    TakeSnapshot();
    mCurrent->ApplyDueEvents();
    return true;
}

int ReplayMgr::GetPlaybackUpdate() const
{
    if (mMode != kPlaying || mHoldCount >= 1)
        return 0;
    return mGame->GetUpdateCount();
}

void ReplayMgr::TakeSnapshot()
{
    int update = mGame->GetUpdateCount();
    LevelInstance* level = mGame->GetLevel();
    // For example, updates 200 and 400 qualify, but 0 and 450 do not; a snapshot is taken only
    // while a shot is in play.
    if (update == 0 || update % kSnapshotInterval != 0 || level == nullptr ||
        level->GetPlayState() != LevelInstance::kShotInPlay)
        return;
    RefPtr<RewindState> state(new RewindState());
    mGame->SaveSnapshot(state->mState);
    state->mCursor = mCurrent ? mCurrent->GetCursor() : 0;
    state->mUpdate = update;
    AddSnapshot(state);
}

void ReplayMgr::AddSnapshot(RefPtr<RewindState> state)
{
    mSnapshots.push_back(state);
    PruneSnapshots();
}

void ReplayMgr::PruneSnapshots()
{
    // The first snapshot and the last three are never dropped: with 20 snapshots, candidates are
    // 1..16, and each is judged by its gap to the one before. On a tie the earliest candidate
    // goes.
    while (mSnapshots.size() > kMaxSnapshots)
    {
        size_t n = mSnapshots.size();
        size_t victim = 1;
        int smallest = mSnapshots[1]->mUpdate - mSnapshots[0]->mUpdate;
        for (size_t k = 2; k + 4 <= n; ++k)
        {
            int gap = mSnapshots[k]->mUpdate - mSnapshots[k - 1]->mUpdate;
            if (gap < smallest)
            {
                smallest = gap;
                victim = k;
            }
        }
        mSnapshots.erase(mSnapshots.begin() + static_cast<std::ptrdiff_t>(victim));
    }
}

void ReplayMgr::Rewind()
{
    if (mMode != kPlaying || !mCurrent)
        return;
    RewindFrom(mGame->GetUpdateCount());
}

void ReplayMgr::RewindFrom(int now)
{
    if (mMode != kPlaying || !mCurrent)
        return;
    while (!mSnapshots.empty())
    {
        // Snapshots that are too recent are popped as well, and so is the one restored, so
        // repeated rewinds go further back. At update 650 with snapshots at 400 and 600, the one
        // at 600 is dropped (a gap of 50) and 400 is restored.
        RefPtr<RewindState> state = mSnapshots.back();
        mSnapshots.pop_back();
        if (now - state->mUpdate > kRewindGap)
        {
            mGame->RestoreSnapshot(state->mState);
            mCurrent->SetCursor(state->mCursor);
            return;
        }
    }
    // StartPlayback sets the full pre-roll; overriding it with 1 launches the shot on the next
    // Update.
    StartPlayback();
    mHoldCount = 1;
}

bool ReplayMgr::RestoreLastShotStart()
{
    // The newest listed replay is preferred, with the current one used only when the list is
    // empty. mCurrent is cleared whatever the outcome.
    RefPtr<Replay> replay = mReplays.empty() ? mCurrent : mReplays.back();
    mCurrent = nullptr;
    if (!replay || !replay->RestoreStart())
        return false;
    mMode = kIdle;
    mHoldCount = 0;
    return true;
}

bool ReplayMgr::SaveList(DataSync& sync, bool currentOnly)
{
    if (mReplays.empty() || (currentOnly && !mCurrent))
        return false;
    // The index written is mCurrentIndex even when only the current replay follows; LoadList
    // clamps it to the list it reads.
    sync.SyncLong(mCurrentIndex);
    std::vector<RefPtr<Replay>> written;
    if (currentOnly)
        written.push_back(mCurrent);
    else
        written = mReplays;
    uint32_t count = static_cast<uint32_t>(written.size());
    sync.SyncLong(count);
    if (count > kUntaggedMax)
        sync.SyncTag("TCEV");
    for (RefPtr<Replay>& replay : written)
        sync.SyncRefCount(replay);
    return true;
}

void ReplayMgr::ReadList(DataSync& sync, int& index, std::vector<RefPtr<Replay>>& list) const
{
    sync.SyncLong(index);
    uint32_t count = 0;
    sync.SyncLong(count);
    if (count > kUntaggedMax && !sync.SyncTag("TCEV"))
        ThrowOakException("DataSync: Invalid stl vector");
    int64_t left = sync.GetReader()->GetBytesLeft();
    // The count is checked before reserve: 1000 replays need at least 4000 bytes left, and more
    // than 10000 are refused outright.
    if (count > kMaxReplays || static_cast<int64_t>(count) * kMinReplayBytes > left)
        ThrowOakException("ReplayMgr: %u replays cannot follow in %lld bytes", count, static_cast<long long>(left));
    list.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        RefPtr<Replay> replay;
        // Resolves only to a Replay read before in this stream.
        sync.SyncRefCount(replay);
        if (!replay)
            ThrowOakException("ReplayMgr: replay %u of the list is missing", i);
        list.push_back(replay);
    }
}

void ReplayMgr::LoadList(DataSync& sync)
{
    mLiveState.Reset();
    mCurrent = nullptr;
    mReplays.clear();
    mSnapshots.clear();
    mHoldCount = 0;
    mMode = kIdle;
    mCurrentIndex = 0;
    int index = 0;
    std::vector<RefPtr<Replay>> list;
    ReadList(sync, index, list);
    // The list is read into a local vector and swapped in only after every reference has resolved.
    for (RefPtr<Replay>& replay : list)
        replay->SetGame(mGame);
    mReplays.swap(list);
    if (mReplays.empty())
        return;
    SelectReplay(index);
    // Playing is set before StartPlayback, so no live snapshot is saved and StopPlayback later
    // restores nothing.
    mMode = kPlaying;
    StartPlayback();
}

}
