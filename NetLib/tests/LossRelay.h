#pragma once
// A UDP relay for tests that loses, duplicates, reorders and delays the
// datagrams between two parties on loopback, on a clock the test advances.
#include "NetSocket.h"
#include "NetStatus.h"
#include "NetTestHelpers.h"
#include "RUDPTestSupport.h"

#include <sys/socket.h>

#include <cstdint>
#include <map>
#include <random>

namespace rudptest
{
using namespace Lark;

// Large enough that the kernel never drops a burst of a whole window, so
// every loss is the relay's own (seeded) decision.
inline void RaiseReceiveBuffer(NetSocket& socket)
{
    int bytes = 4 << 20;
    setsockopt(socket.GetDescriptor(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes));
}

// Sits between connection 0 and connection 1: each talks to its own end of
// the relay, which forwards to the other connection after a random delay of
// 10..30 ms, losing 20% and sending 5% twice. Datagrams from anyone but the
// connection an end faces are dropped.
class LossRelay
{
public:
    LossRelay(const uint32_t& clock, uint32_t seed) : mClock(clock), mRandom(seed)
    {
        for (RefPtr<NetSocket>& end : mEnds)
        {
            end = BoundUDP();
            end->SetBlocking(false);
            RaiseReceiveBuffer(*end);
        }
    }

    NetAddr EndFor(int side) const { return Loopback(mEnds[side]->GetLocalPort()); }
    void SetConnection(int side, const NetAddr& address) { mConnections[side] = address; }

    // Takes in everything waiting at both ends, then sends what is due.
    void Pump()
    {
        for (int side = 0; side < 2; ++side)
            ReadEnd(side);
        while (!mInFlight.empty() && mInFlight.begin()->first <= mClock)
        {
            const Flight& flight = mInFlight.begin()->second;
            mEnds[flight.mToSide]->SendTo(flight.mBytes.data(), int(flight.mBytes.size()),
                                          mConnections[flight.mToSide]);
            mInFlight.erase(mInFlight.begin());
        }
    }
    // Sends bytes at once to a connection from its end of the relay.
    void Inject(int toSide, const Bytes& bytes)
    {
        mEnds[toSide]->SendTo(bytes.data(), int(bytes.size()), mConnections[toSide]);
    }

    int mLossPercent = 20;
    int mDuplicatePercent = 5;
    uint32_t mMinDelayMs = 10;
    uint32_t mMaxDelayMs = 30;
    int mForwarded = 0;

private:
    struct Flight
    {
        Bytes mBytes;
        int mToSide;
    };

    void ReadEnd(int side)
    {
        uint8_t buffer[2048];
        NetAddr from;
        int count = 0;
        while (mEnds[side]->RecvFrom(buffer, int(sizeof(buffer)), &from, &count) == NetStatus_Success)
        {
            if (!from.SameEndpoint(mConnections[side]))
                continue;
            ++mForwarded;
            if (Percent() < mLossPercent)
                continue;
            int copies = Percent() < mDuplicatePercent ? 2 : 1;
            for (int i = 0; i < copies; ++i)
            {
                uint32_t delay = mMinDelayMs + mRandom() % (mMaxDelayMs - mMinDelayMs + 1);
                mInFlight.emplace(mClock + delay, Flight{Bytes(buffer, buffer + count), 1 - side});
            }
        }
    }
    int Percent() { return int(mRandom() % 100); }

    const uint32_t& mClock;
    std::mt19937 mRandom;
    RefPtr<NetSocket> mEnds[2];
    NetAddr mConnections[2];
    std::multimap<uint32_t, Flight> mInFlight;
};

}
