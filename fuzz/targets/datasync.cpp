// A DataSync stream read by a program of reads: the first byte gives the
// count of program bytes that follow (at most 32), the rest is the stream.
// Bad data ends the program with an OakException, as in every loader.
#include "core/OakException.h"
#include "streams/DataSync.h"
#include "text/LarkString.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace Lark;

namespace
{

void RunOp(DataSync& sync, uint8_t op)
{
    // The program byte modulo 20 picks the read, and for SyncBits its higher part sets the width:
    // op 255 gives case 15 and 1 + 12 % 31 = 13 bits.
    switch (op % 20)
    {
    case 0: sync.SyncVersion(3, 1, 5); break;
    case 1: { bool v = false; sync.SyncBool(v); break; }
    case 2: { uint8_t v = 0; sync.SyncByte(v); break; }
    case 3: { int16_t v = 0; sync.SyncShort(v); break; }
    case 4: { int32_t v = 0; sync.SyncLong(v); break; }
    case 5: { int64_t v = 0; sync.SyncInt64(v); break; }
    case 6: { float v = 0; sync.SyncFloat(v); break; }
    case 7: { int v = 0; sync.SyncVarCount(v); break; }
    case 8: { std::string v; sync.SyncString(v); break; }
    case 9: { LarkString v; sync.SyncLarkString(v); break; }
    case 10: sync.SyncTag("TCEV"); break;
    case 11: { std::vector<int> v; sync.SyncVector(v); break; }
    case 12: { std::vector<std::string> v; sync.SyncStringVector(v); break; }
    case 13: { std::vector<bool> v; sync.SyncBoolVector(v); break; }
    case 14: { std::vector<std::pair<float, float>> v; sync.SyncPointVector(v); break; }
    case 15: { int v = 0; sync.SyncBits(v, 1 + op / 20 % 31); break; }
    case 16: sync.AlignToByte(); break;
    // The buffer is a fixed 16 bytes, so the length asked for never depends on the stream.
    case 17: { uint8_t v[16]; sync.SyncBytes(v, int(sizeof v)); break; }
    case 18: { uint32_t v = 0; sync.SyncVarCountUInt(v); break; }
    // For case 19, a sync nested in the stream is read out, and a second stream opened over it
    // reads one string.
    default:
    {
        DataSync nested;
        sync.SyncSync(nested);
        DataSync inner;
        inner.SetReaderFromSync(nested);
        std::string v;
        inner.SyncString(v);
        break;
    }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no count byte, and size - 1 below would wrap around.
    if (size == 0)
        return 0;
    // With 5 bytes and data[0] = 40, count = min(40 % 33, 4) = 4, and the stream after the program
    // is empty.
    const size_t count = std::min<size_t>(data[0] % 33, size - 1);
    const uint8_t* program = data + 1;
    std::vector<uint8_t> stream(data + 1 + count, data + size);
    DataSync sync;
    sync.SetReaderBytes(stream);
    try
    {
        // The first OakException ends the program, and the remaining ops are skipped.
        for (size_t i = 0; i < count; ++i)
            RunOp(sync, program[i]);
    }
    catch (const OakException&)
    {
    }
    return 0;
}
