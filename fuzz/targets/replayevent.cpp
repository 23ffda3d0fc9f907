// Replay events as replay files and the network duel carry them: the first
// byte picks the stream version (10 to 17), then events follow until the
// stream ends. Every event read is written back at that version and must
// read back to the same bytes. A stream that ends inside an event ends the
// read with an OakException, as in the replay loader.
#include "play/ReplayEvent.h"

#include "core/OakException.h"
#include "streams/DataReader.h"
#include "streams/DataSync.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > INT_MAX)
        return 0;
    const int version = 10 + data[0] % 8;
    std::vector<ReplayEvent> events;
    int consumed = 0;
    try
    {
        DataSync reader;
        reader.SetReaderMemory(data + 1, int(size - 1), false);
        reader.SetVersion(version);
        while (reader.GetReader()->GetBytesLeft() > 0)
        {
            ReplayEvent event;
            event.Sync(reader);
            events.push_back(event);
            consumed = reader.GetReader()->GetPos();
        }
    }
    catch (const OakException&)
    {
    }
    DataSync writer;
    writer.SetWriterMemory(256);
    writer.SetVersion(version);
    for (ReplayEvent& event : events)
        event.Sync(writer);
    const DataWriter* out = writer.GetWriter();
    // Written back, the events take as many bytes as were read and read
    // back bit for bit (an old press's stored action may differ in the
    // bytes, never in the event).
    if (out->GetLength() != consumed)
        std::abort();
    DataSync again;
    again.SetReaderMemory(out->GetData(), out->GetLength(), false);
    again.SetVersion(version);
    for (const ReplayEvent& expected : events)
    {
        ReplayEvent event;
        event.Sync(again);
        if (std::memcmp(&event, &expected, sizeof event) != 0)
            std::abort();
    }
    return 0;
}
