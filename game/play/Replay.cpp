#include "play/Replay.h"
#include "core/OakException.h"
#include "levels/LevelInstance.h"
#include "play/GameLogic.h"
#include "streams/DataReader.h"

#include <algorithm>

namespace Lark
{

namespace
{

// The fewest bytes one event takes in a stream: its type and update.
constexpr int64_t kMinEventBytes = 5;
// Vectors longer than this carry the tag "TCEV" after their count.
constexpr uint32_t kUntaggedMax = 50;

}

Replay::Replay(GameLogic* game) : mGame(game)
{
}

Replay::~Replay() = default;

bool Replay::HasSnapshot() const
{
    const DataWriter* writer = mSnapshot.GetWriter();
    return writer != nullptr && writer->GetLength() > 0;
}

void Replay::AddEvent(const ReplayEvent& event)
{
    mEvents.push_back(event);
}

void Replay::InsertEventSorted(ReplayEvent event, int update)
{
    Lark::InsertEventSorted(mEvents, event, update);
}

void Replay::BeginRecording()
{
    mEvents.clear();
    mCursor = 0;
    mLevelPath.clear();
    if (mGame == nullptr)
        return;
    if (LevelInstance* level = mGame->GetLevel())
        mLevelPath = level->GetFilePath();
    mSnapshot.SetWriterMemory(1024);
    mGame->SaveSnapshot(mSnapshot);
}

void Replay::FinishRecording()
{
    if (mGame != nullptr && mSnapshot.IsWriting())
        mGame->AfterSync(mSnapshot);
}

bool Replay::StartPlayback(bool launch)
{
    mCursor = 0;
    gSyncErrorShown = false;
    if (mGame == nullptr || !mGame->RestoreSnapshot(mSnapshot))
        return false;
    LevelInstance* level = mGame->GetLevel();
    if (level != nullptr)
    {
        level->PrepareReplayStart();
        if (launch)
            level->LaunchShot();
    }
    return true;
}

bool Replay::RestoreStart()
{
    return mGame != nullptr && mGame->RestoreSnapshot(mSnapshot);
}

void Replay::ApplyDueEvents()
{
    gSyncCheckValues.clear();
    gSyncCheckIndex = 0;
    if (mGame == nullptr)
        return;
    int now = mGame->GetUpdateCount();
    // Applying an event may add to the list (a sync check while recording
    // does not happen in playback, but the count is taken first anyway).
    size_t count = mEvents.size();
    while (mCursor >= 0 && static_cast<size_t>(mCursor) < count && mEvents[static_cast<size_t>(mCursor)].mUpdate <= now)
    {
        ReplayEvent event = mEvents[static_cast<size_t>(mCursor)];
        event.Apply(mGame);
        ++mCursor;
    }
}

void Replay::SetCursor(int cursor)
{
    mCursor = std::clamp(cursor, 0, static_cast<int>(mEvents.size()));
}

void Replay::SyncEvents(DataSync& sync)
{
    if (sync.IsWriting())
    {
        uint32_t count = static_cast<uint32_t>(mEvents.size());
        sync.SyncLong(count);
        if (count > kUntaggedMax)
            sync.SyncTag("TCEV");
        for (ReplayEvent& event : mEvents)
            event.Sync(sync);
        return;
    }
    mEvents.clear();
    mCursor = 0;
    uint32_t count = 0;
    sync.SyncLong(count);
    if (count > kUntaggedMax && !sync.SyncTag("TCEV"))
        ThrowOakException("DataSync: Invalid stl vector");
    // Checked before anything is allocated: a damaged count must not make
    // us reserve or loop beyond what the bytes left can hold.
    int64_t left = sync.GetReader()->GetBytesLeft();
    if (count > kMaxEvents || static_cast<int64_t>(count) * kMinEventBytes > left)
        ThrowOakException("Replay: %u events cannot follow in %lld bytes", count, static_cast<long long>(left));
    mEvents.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        ReplayEvent event;
        event.Sync(sync);
        mEvents.push_back(event);
    }
}

void Replay::Sync(DataSync& sync)
{
    SyncEvents(sync);
    // SyncSync checks the byte count against what remains before copying.
    sync.SyncSync(mSnapshot);
}

}
