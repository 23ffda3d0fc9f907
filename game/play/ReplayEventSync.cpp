#include "play/ReplayEvent.h"

#include "streams/DataSync.h"

namespace Lark
{

namespace
{

// Stream versions at which the action numbers entered the stream: presses
// carry theirs from version 14 on, releases from version 16 on. Older
// streams knew only action 1.
constexpr int kLastVersionWithoutPressAction = 13;
constexpr int kFirstVersionWithReleaseAction = 16;

// How many floats follow the update number for a type as it stands in the
// stream (its low 8 bits).
int FloatCount(int wireType, int version)
{
    switch (wireType)
    {
    case ReplayEvent::kRotatePaddle:
    case ReplayEvent::kActionPress:
    case ReplayEvent::kSetSpeed:
    case ReplayEvent::kCue:
    case ReplayEvent::kTargetAngle:
        return 1;
    case ReplayEvent::kActionRelease:
        return version >= kFirstVersionWithReleaseAction ? 1 : 0;
    case ReplayEvent::kSyncCheck:
        return 2;
    default:
        if (wireType >= ReplayEvent::kBallPosition && wireType <= ReplayEvent::kPaddleState)
            return 2;
        return 0;
    }
}

}

int ReplayEvent::StreamSize(int type, int version)
{
    return 5 + 4 * FloatCount(type & 0xFF, version);
}

void ReplayEvent::Sync(DataSync& sync)
{
    // Work on a copy so that a stream ending inside the event leaves this
    // one as it was.
    ReplayEvent event = *this;
    const int version = sync.GetVersion();
    // The type travels as its low 8 bits; the layout follows what travels,
    // so a reader always finds the floats a writer put there.
    uint8_t wireType = static_cast<uint8_t>(event.mType & 0xFF);
    sync.SyncByte(wireType);
    event.mType = wireType;
    sync.SyncLong(event.mUpdate);
    const int floats = FloatCount(wireType, version);
    if (floats >= 1)
        sync.SyncFloat(event.mA);
    if (floats >= 2)
        sync.SyncFloat(event.mB);
    if (wireType == kActionPress && version <= kLastVersionWithoutPressAction)
        event.mA = 1.0f;
    if (wireType == kActionRelease && version < kFirstVersionWithReleaseAction)
        event.mA = 1.0f;
    *this = event;
}

void InsertEventSorted(std::vector<ReplayEvent>& events, ReplayEvent event, int update)
{
    event.mUpdate = update;
    const bool isSyncCheck = event.mType == ReplayEvent::kSyncCheck;
    size_t at = events.size();
    while (at > 0)
    {
        const ReplayEvent& before = events[at - 1];
        const bool later = before.mUpdate > update;
        const bool sameUpdateInput =
            before.mUpdate == update && isSyncCheck && before.mType != ReplayEvent::kSyncCheck;
        if (!later && !sameUpdateInput)
            break;
        --at;
    }
    events.insert(events.begin() + static_cast<std::ptrdiff_t>(at), event);
}

}
