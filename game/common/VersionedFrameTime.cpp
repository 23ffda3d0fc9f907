#include "common/VersionedFrameTime.h"

#include "streams/DataSync.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Lark
{

namespace
{
// The value cut toward zero, as the integer forms store it. A value outside
// the int range (or not a number, from a damaged stream read earlier) is
// pinned instead of converted, which would be undefined.
int32_t TruncateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Writes the value through T's wire form or reads it back as a float.
template <class T, class SyncOp> void SyncAsInteger(DataSync& sync, float& value, SyncOp syncOp)
{
    T wire = static_cast<T>(TruncateToInt(value));
    syncOp(sync, wire);
    if (sync.IsReading())
        value = static_cast<float>(wire);
}
}

bool VersionedFrameTime::IsFloatStream(const DataSync& sync) const
{
    return sync.GetVersion() >= mFloatSince;
}

void VersionedFrameTime::Sync(DataSync& sync)
{
    sync.SyncFloat(mValue);
}

void VersionedFrameTime::SyncByteBefore(DataSync& sync)
{
    if (IsFloatStream(sync))
        sync.SyncFloat(mValue);
    else
        SyncAsInteger<uint32_t>(sync, mValue, [](DataSync& s, uint32_t& v) { s.SyncByte(v); });
}

void VersionedFrameTime::SyncShortBefore(DataSync& sync)
{
    if (IsFloatStream(sync))
        sync.SyncFloat(mValue);
    else
        SyncAsInteger<uint32_t>(sync, mValue, [](DataSync& s, uint32_t& v) { s.SyncShort(v); });
}

void VersionedFrameTime::SyncLongBefore(DataSync& sync)
{
    if (IsFloatStream(sync))
        sync.SyncFloat(mValue);
    else
        SyncAsInteger<int32_t>(sync, mValue, [](DataSync& s, int32_t& v) { s.SyncLong(v); });
}

}
