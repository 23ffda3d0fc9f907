#pragma once
#include "streams/DataSync.h"
#include "streams/DataWriter.h"

#include <cstdint>
#include <vector>

// Byte strings for the tests of the byte streams and the serialiser.

using Bytes = std::vector<uint8_t>;

// What the writer holds so far (bits still pending are not included).
inline Bytes Written(const Lark::DataWriter& writer)
{
    return Bytes(writer.GetData(), writer.GetData() + writer.GetLength());
}

inline Bytes Written(const Lark::DataSync& sync)
{
    return Written(*sync.GetWriter());
}
