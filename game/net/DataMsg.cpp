/*
 * Opens a 1024-byte growable block whose first byte is the message type.
 */
#include "net/DataMsg.h"

#include <cassert>

namespace Lark
{

DataMsg::DataMsg(int type) : mType(type)
{
    assert(type >= 0 && type < kDuelMsgTypeCount && "duel message type out of range");
    OpenMemory(kInitialCapacity);
    WriteByte(static_cast<uint8_t>(type));
}

}
