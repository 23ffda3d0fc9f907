#pragma once

#include "common/FrameTime.h"

namespace Lark
{

// A FrameTime whose older streams held it as an integer. mFloatSince is the
// first stream version (DataSync::GetVersion) that stores it as a float;
// the owner picks it to match its own format history (23 for most game
// object counters). The Sync...Before forms read and write the integer
// width of the older streams; the value is cut toward zero when written as
// an integer.
class VersionedFrameTime : public FrameTime
{
public:
    VersionedFrameTime(float value, int floatSince) : FrameTime(value), mFloatSince(floatSince) {}

    int GetFloatSince() const { return mFloatSince; }

    // Always a float, whatever the version.
    void Sync(DataSync& sync);
    // Before mFloatSince: one unsigned byte (0..255).
    void SyncByteBefore(DataSync& sync);
    // Before mFloatSince: an unsigned 16-bit value (0..65535).
    void SyncShortBefore(DataSync& sync);
    // Before mFloatSince: a signed 32-bit value.
    void SyncLongBefore(DataSync& sync);

private:
    bool IsFloatStream(const DataSync& sync) const;

    int mFloatSince;
};

}
