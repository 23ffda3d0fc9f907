#pragma once
#include "streams/DataWriter.h"

namespace Lark
{

// The fifteen messages of the networked duel; the first byte of every
// message is its type.
enum DuelMsgType
{
    kDuelMsgGameState = 0,
    kDuelMsgChat = 1,
    kDuelMsgTurnParams = 2,
    kDuelMsgTurnEnd = 3,
    kDuelMsgUpdate = 4,
    kDuelMsgHello = 5,
    kDuelMsgHelloReply = 6,
    kDuelMsgLevelState = 7,
    kDuelMsgNewLevel = 8,
    kDuelMsgPause = 9,
    kDuelMsgPowerupSelection = 10,
    kDuelMsgPlayerStatus = 11,
    kDuelMsgReplayEvent = 12,
    kDuelMsgRematch = 13,
    kDuelMsgVoice = 14,
    kDuelMsgTypeCount = 15
};

// One duel message being written: an owned, growable block that starts with
// the type byte. The whole block is handed to NetConnection::SendMsg as one
// message (the connection keeps message boundaries, so no length is
// written). Lives on the stack of the operation that sends it.
class DataMsg : public DataWriter
{
public:
    static constexpr int kInitialCapacity = 1024;

    explicit DataMsg(int type);

    int GetType() const { return mType; }

private:
    int mType;
};

}
