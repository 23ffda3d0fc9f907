#pragma once
#include "NetAddr.h"

#include "core/RefCount.h"
#include "streams/DataWriter.h"

namespace Lark
{

class DataReader;

// One received or queued message: its bytes and, for datagrams, the sender
// (empty otherwise).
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

private:
    DataWriter mData;
    NetAddr mAddr;
};

}
