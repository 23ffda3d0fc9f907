#pragma once
#include "NetAddr.h"
#include "NetSocket.h"
#include "NetStatus.h"
#include "core/RefPtr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

// Waits for a condition that another thread or the kernel makes true. The
// bound only keeps a broken build from hanging; a passing run never gets
// near it.
inline bool WaitUntil(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The loopback address (127.0.0.1) at the port given; the tests' only peer.
inline Lark::NetAddr Loopback(uint16_t port)
{
    Lark::NetAddr address;
    address.SetIPAndPort(0x7F000001, port);
    return address;
}

// A UDP socket bound to a free loopback port.
inline Lark::RefPtr<Lark::NetSocket> BoundUDP()
{
    Lark::RefPtr<Lark::NetSocket> socket = new Lark::NetSocket(false);
    EXPECT_TRUE(socket->BindAddr(Loopback(0)));
    return socket;
}

// True once the socket has something to read (bounded at 10 s).
inline bool WaitReadable(Lark::NetSocket& socket)
{
    bool read = true;
    bool write = false;
    bool error = false;
    return socket.Select(10000, &read, &write, &error) == Lark::NetStatus_Success && read;
}
