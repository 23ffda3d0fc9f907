#pragma once
// Test doubles and helpers for the reliable-UDP connection: a datagram
// socket whose traffic the test scripts, a lossy link between two of them
// on a fake clock, and reproducible test messages.
#include "NetAddr.h"
#include "NetConnectionRUDP.h"
#include "NetConnectionRUDPPacket.h"
#include "NetMsg.h"
#include "NetSocket.h"
#include "NetStatus.h"

#include "core/RefPtr.h"
#include "streams/DataWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <vector>

namespace rudptest
{

using Bytes = std::vector<uint8_t>;

// A UDP socket (it has a real descriptor, so Connect works) whose sends are
// recorded or handed on and whose receives come from an inbox.
class ScriptedDatagramSocket : public Lark::NetSocket
{
public:
    struct Datagram
    {
        Bytes mBytes;
        Lark::NetAddr mFrom;
    };

    ScriptedDatagramSocket() : Lark::NetSocket(false) {}

    void Push(const Bytes& bytes, const Lark::NetAddr& from) { mInbox.push_back({bytes, from}); }
    // Everything sent since the last call.
    std::vector<Bytes> TakeSent()
    {
        std::vector<Bytes> sent;
        sent.swap(mSent);
        return sent;
    }

    int SendStatus(const void* bytes, int n) override
    {
        if (mSendStatus != Lark::NetStatus_Success)
            return mSendStatus;
        const uint8_t* begin = static_cast<const uint8_t*>(bytes);
        if (mOnSend)
            mOnSend(Bytes(begin, begin + n));
        else
            mSent.emplace_back(begin, begin + n);
        return Lark::NetStatus_Success;
    }
    int RecvFrom(void* buffer, int n, Lark::NetAddr* from, int* count) override
    {
        if (mRecvStatus != Lark::NetStatus_Success)
            return mRecvStatus;
        if (mInbox.empty())
            return Lark::NetStatus_TimedOut;
        Datagram datagram = std::move(mInbox.front());
        mInbox.pop_front();
        int length = std::min(n, int(datagram.mBytes.size()));
        std::memcpy(buffer, datagram.mBytes.data(), size_t(length));
        if (from != nullptr)
            *from = datagram.mFrom;
        if (count != nullptr)
            *count = length;
        return Lark::NetStatus_Success;
    }

    std::deque<Datagram> mInbox;
    std::vector<Bytes> mSent;
    std::function<void(Bytes)> mOnSend;
    int mSendStatus = Lark::NetStatus_Success;
    int mRecvStatus = Lark::NetStatus_Success;
};

inline Lark::NetAddr TestAddr(uint16_t port)
{
    Lark::NetAddr address;
    address.SetIPAndPort(0x7F000001, port);
    return address;
}

// The header of a sent datagram (kinds 1 to 4).
inline Lark::RUDPHeader HeaderOf(const Bytes& datagram)
{
    Lark::RUDPHeader header;
    if (datagram.size() >= size_t(Lark::RUDPHeader::kSize))
        header.Read(datagram.data());
    return header;
}

inline Bytes Datagram(const Lark::RUDPHeader& header, const Bytes& payload = Bytes())
{
    Bytes bytes(size_t(Lark::RUDPHeader::kSize));
    header.Write(bytes.data());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// Two scripted sockets joined through a link that loses, duplicates and
// delays datagrams (a seeded generator decides), on a fake clock.
class FakeLink
{
public:
    FakeLink(const uint32_t& clock, uint32_t seed) : mClock(clock), mRandom(seed) {}

    void Join(ScriptedDatagramSocket& a, const Lark::NetAddr& addrA, ScriptedDatagramSocket& b,
              const Lark::NetAddr& addrB)
    {
        a.mOnSend = [this, &b, addrA](Bytes bytes) { Carry(std::move(bytes), b, addrA); };
        b.mOnSend = [this, &a, addrB](Bytes bytes) { Carry(std::move(bytes), a, addrB); };
    }
    // Moves every datagram whose time has come into its receiver's inbox.
    void Deliver()
    {
        while (!mInFlight.empty() && mInFlight.begin()->first <= mClock)
        {
            InFlight& flight = mInFlight.begin()->second;
            flight.mTo->Push(flight.mBytes, flight.mFrom);
            mInFlight.erase(mInFlight.begin());
        }
    }

    int mLossPercent = 0;
    int mDuplicatePercent = 0;
    uint32_t mMinDelayMs = 1;
    uint32_t mMaxDelayMs = 1;
    // When set and true for a datagram, that datagram is lost.
    std::function<bool(const Bytes&)> mDropIf;
    int mCarried = 0;

private:
    struct InFlight
    {
        Bytes mBytes;
        ScriptedDatagramSocket* mTo;
        Lark::NetAddr mFrom;
    };

    void Carry(Bytes bytes, ScriptedDatagramSocket& to, const Lark::NetAddr& from)
    {
        ++mCarried;
        if ((mDropIf && mDropIf(bytes)) || Percent() < mLossPercent)
            return;
        int copies = Percent() < mDuplicatePercent ? 2 : 1;
        for (int i = 0; i < copies; ++i)
        {
            uint32_t delay = mMinDelayMs + mRandom() % (mMaxDelayMs - mMinDelayMs + 1);
            mInFlight.emplace(mClock + delay, InFlight{bytes, &to, from});
        }
    }
    int Percent() { return int(mRandom() % 100); }

    const uint32_t& mClock;
    std::mt19937 mRandom;
    std::multimap<uint32_t, InFlight> mInFlight;
};

// Message number index of a test run: its size cycles through sizes and
// its bytes are a slice of one random block that starts at an offset
// depending on the index, so that a lost, repeated or swapped message shows.
class TestMessages
{
public:
    explicit TestMessages(std::vector<int> sizes) : mSizes(std::move(sizes))
    {
        int largest = *std::max_element(mSizes.begin(), mSizes.end());
        mBlock.resize(size_t(largest) + kOffsets);
        std::mt19937 random(99);
        for (uint8_t& byte : mBlock)
            byte = uint8_t(random());
    }
    size_t Size(uint32_t index) const { return size_t(mSizes[index % mSizes.size()]); }
    const uint8_t* Data(uint32_t index) const { return mBlock.data() + (index * 7919u) % kOffsets; }
    Bytes Get(uint32_t index) const { return Bytes(Data(index), Data(index) + Size(index)); }
    bool Matches(uint32_t index, const Lark::NetMsg& msg) const
    {
        return size_t(msg.GetLength()) == Size(index) &&
               std::memcmp(msg.GetData().GetData(), Data(index), Size(index)) == 0;
    }

private:
    static constexpr uint32_t kOffsets = 65521;
    std::vector<int> mSizes;
    Bytes mBlock;
};

inline void Send(Lark::NetConnectionRUDP& connection, const uint8_t* bytes, size_t size)
{
    Lark::DataWriter writer;
    writer.OpenMemory(int(size));
    writer.WriteBytes(bytes, int(size));
    connection.SendMsg(writer, Lark::NetAddr::Empty());
}

inline void Send(Lark::NetConnectionRUDP& connection, const Bytes& bytes)
{
    Send(connection, bytes.data(), bytes.size());
}

inline Bytes BytesOf(const Lark::NetMsg& msg)
{
    const uint8_t* data = msg.GetData().GetData();
    return Bytes(data, data + msg.GetLength());
}

}
