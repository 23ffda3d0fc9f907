// Reliable-UDP throughput over loopback: two connections on real sockets
// and the real clock, one streaming messages of the given size to the
// other, both updated in a tight loop as the game's update would. Reports
// bytes per second of delivered messages.
#include "NetAddr.h"
#include "NetConnectionRUDP.h"
#include "NetMsg.h"

#include "streams/DataWriter.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Lark;

namespace
{
NetAddr Loopback(int port)
{
    NetAddr address;
    address.SetIPAndPort(0x7F000001, uint16_t(port));
    return address;
}

void BM_RUDPLoopbackThroughput(benchmark::State& state)
{
    const int size = int(state.range(0));
    std::vector<uint8_t> message(size_t(size), 0x5A);
    RefPtr<NetConnectionRUDP> sender = new NetConnectionRUDP();
    RefPtr<NetConnectionRUDP> receiver = new NetConnectionRUDP();
    for (NetConnectionRUDP* side : {sender.Get(), receiver.Get()})
    {
        side->SetSendDelay(200);
        side->SetInitialWindow(100);
        if (!side->OpenSocket(0))
        {
            state.SkipWithError("no UDP socket");
            return;
        }
        // Every message leaves at the next update instead of waiting up to
        // 200 ms for company: this measures the stream, not the batching.
        side->SetBatching(false);
    }
    sender->Connect(Loopback(receiver->GetLocalPort()));
    receiver->Connect(Loopback(sender->GetLocalPort()));
    while (sender->GetState() != NetConnectionRUDP::kStateOpen || receiver->GetState() != NetConnectionRUDP::kStateOpen)
    {
        sender->Update();
        receiver->Update();
    }
    const int kBatch = 64;  // messages per timed round
    int64_t delivered = 0;
    for (auto _ : state)
    {
        int sent = 0;
        int got = 0;
        while (got < kBatch)
        {
            while (sent < kBatch && sender->GetUnackedPacketCount() < 200)
            {
                DataWriter writer;
                writer.OpenMemory(size);
                writer.WriteBytes(message.data(), size);
                sender->SendMsg(writer, NetAddr::Empty());
                ++sent;
            }
            sender->Update();
            receiver->Update();
            while (RefPtr<NetMsg> msg = receiver->GetMsg())
            {
                delivered += msg->GetLength();
                ++got;
            }
            if (!sender->IsConnected() || !receiver->IsConnected())
            {
                state.SkipWithError("connection lost");
                return;
            }
        }
    }
    state.SetBytesProcessed(delivered);
    sender->Disconnect(0);
    receiver->Disconnect(0);
}
}

BENCHMARK(BM_RUDPLoopbackThroughput)->Arg(100)->Arg(1000)->Arg(65534)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
