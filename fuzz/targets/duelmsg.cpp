// One duel message as the other machine sends it: the type byte, then that
// type's fields, read as the session manager reads them (the level states of
// types 0, 7 and 8 are the level target's stream and are not read here).
// A short or damaged message must end in OakException, never in a crash or
// an allocation sized by the message; fields read must write back to bytes
// that read back the same.
#include "net/DataMsg.h"
#include "net/DuelMessages.h"

#include "core/OakException.h"
#include "streams/DataReader.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace Lark;

namespace
{

template<class Fields>
void ReadWriteRead(DataReader& in, int type)
{
    Fields first;
    first.Read(in);
    first.Clamp(0x1FFF);
    DataMsg msg(type);
    first.Write(msg);
    DataReader again;
    again.OpenMemory(msg.GetData(), msg.GetLength(), false);
    again.ReadByte();
    Fields second;
    second.Read(again);
    if (again.GetBytesLeft() != 0)
        abort();
}

template<class Fields>
void ReadWriteReadPlain(DataReader& in, int type)
{
    Fields first;
    first.Read(in);
    DataMsg msg(type);
    first.Write(msg);
    DataReader again;
    again.OpenMemory(msg.GetData(), msg.GetLength(), false);
    again.ReadByte();
    Fields second;
    second.Read(again);
    if (again.GetBytesLeft() != 0)
        abort();
}

void ReadUpdate(DataReader& in)
{
    DuelUpdate update;
    update.Read(in);
    std::vector<ReplayEvent> events;
    update.ToEvents(events);
    // Balls 0 to 2 give at most two events each, and the paddle one.
    if (events.size() > 7)
        abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > INT_MAX)
        return 0;
    DataReader in;
    in.OpenMemory(data, int(size), false);
    const int type = in.ReadByte();
    try
    {
        switch (type)
        {
        case kDuelMsgChat:
        {
            LarkString text;
            in.ReadLarkString(text);
            break;
        }
        case kDuelMsgTurnParams: ReadWriteReadPlain<DuelTurnParams>(in, type); break;
        case kDuelMsgTurnEnd:
        case kDuelMsgPause: ReadDuelBit(in); break;
        case kDuelMsgUpdate: ReadUpdate(in); break;
        case kDuelMsgHello: ReadWriteRead<DuelHello>(in, type); break;
        case kDuelMsgHelloReply: ReadWriteRead<DuelHelloReply>(in, type); break;
        case kDuelMsgNewLevel: ReadWriteReadPlain<DuelNewLevel>(in, type); break;
        case kDuelMsgPowerupSelection: in.ReadLong(); break;
        case kDuelMsgPlayerStatus: ReadWriteReadPlain<DuelPlayerStatus>(in, type); break;
        case kDuelMsgReplayEvent: ReadDuelReplayEvent(in); break;
        case kDuelMsgRematch: ReadWriteReadPlain<DuelRematch>(in, type); break;
        default: break;
        }
    }
    catch (const OakException&)
    {
    }
    return 0;
}
