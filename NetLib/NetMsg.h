#pragma once
#include "NetAddr.h"

#include "core/RefCount.h"
#include "streams/DataWriter.h"

namespace Lark
{

class DataReader;

// One received or queued message: its bytes, for datagrams the sender
// (empty otherwise), and whether it came without delivery guarantee (a
// reliable-UDP connection's unreliable kind): such a datagram needs nothing
// but the peer's address as its sender, so the owner decides which
// messages it takes from it.
class NetMsg : public RefCount
{
public:
    NetMsg() = default;

    const NetAddr& GetAddr() const { return mAddr; }
    void SetAddr(const NetAddr& address) { mAddr = address; }
    // Takes over the source writer's block; the source is left empty.
    void SetData(DataWriter& source) { mData.TakeData(source); }
    // Points the reader at the bytes without copying; the message must
    // outlive the reader.
    void OpenReader(DataReader& reader) const;

    const DataWriter& GetData() const { return mData; }
    int GetLength() const { return mData.GetLength(); }
    bool IsUnreliable() const { return mUnreliable; }
    void SetUnreliable(bool unreliable) { mUnreliable = unreliable; }

private:
    DataWriter mData;
    NetAddr mAddr;
    bool mUnreliable = false;
};

}
