#pragma once
#include "NetAddr.h"
#include "NetConnection.h"
#include "NetConnectionRUDPPacket.h"

#include "core/RefPtr.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace Lark
{

class NetSocket;
class NetStunProtocol;

// The networked duel's connection: messages of any length carried reliably
// and in order between two machines over one UDP socket. Packets are
// numbered, acknowledged (cumulatively and by 32 selective bits), resent
// after a time-out derived from the measured round trip, sent within a
// sliding window and delivered in order. Single unreliable datagrams (voice)
// go out with the unreliable flag set. The same socket first serves a STUN
// query that tells the player the public address to give the peer.
//
// Use: OpenSocket; StartStun and Update while the player reads the public
// address; Connect with the peer's address (both sides call it); Update once
// per application update; SendMsg and GetMsg while connected; Disconnect and
// further updates until IsConnected is false. A lost connection clears the
// connected flag; GetError then says why (empty for a silent peer or a
// close by the peer).
//
// Wire format: NetConnectionRUDPPacket.h. Times are milliseconds of the
// connection's clock (GetTicksMs unless a test sets one), compared as
// unsigned 32-bit differences. Main thread only.
class NetConnectionRUDP : public NetConnection
{
public:
    using Clock = std::function<uint32_t()>;
    // Draws the initial sequence number; getrandom unless a test sets one.
    using SequenceSource = std::function<uint32_t()>;

    enum State
    {
        kStateClosed = 0,
        kStateSocketOpen = 1,
        kStateConnecting = 2,
        kStateOpen = 3,
        kStateClosing = 4
    };

    static constexpr int kMaxWindow = 200;
    static constexpr int kDefaultInitialWindow = 32;
    static constexpr int kInitialRTT = 200;
    static constexpr int kKeepAliveMs = 1000;
    static constexpr int kClosePacketIntervalMs = 100;
    // Closing ends once more than this has passed since Disconnect.
    static constexpr int kClosingMs = 1000;
    static constexpr int kDefaultSilenceTimeoutMs = 10000;
    // The silence time-out for a peer that asked for none: long, never off.
    static constexpr int kLongSilenceTimeoutMs = 60000;
    // A received message announced longer than this closes the connection.
    static constexpr uint32_t kMaxMessageBytes = 4u << 20;
    static constexpr int kMaxOwedPerUpdate = 32;
    static constexpr const char* kDefaultStunServer = "stun.l.google.com:19302";

    NetConnectionRUDP();
    ~NetConnectionRUDP() override;

    // Sends one close packet first when connected, then forgets everything
    // but the Set... settings and the last peer's address: state 0, no
    // socket, empty queues, the batching flag back on.
    void Close() override;
    // Connects the socket to peer (which must have its ip) and starts the
    // handshake: state 2. False without a socket (OpenSocket first), for a
    // peer without an address, or when the socket cannot connect.
    bool Connect(const NetAddr& peer) override;
    // Receives, answers, resends and acknowledges; call once per update.
    void Update() override;
    // Queues the writer's bytes as one message (the writer is left empty);
    // with the unreliable flag set it goes out at once as one datagram of at
    // most kMaxUnreliableBytes. Nothing happens when not connected or for
    // an empty message. to is not used: the socket is connected to the peer.
    void SendMsg(DataWriter& msg, const NetAddr& to) override;
    // Starts closing (state 4): close packets every 100 ms until the peer
    // answers with its own or more than 1000 ms have passed, whatever
    // lingerMs says. Not connected: Close at once.
    void Disconnect(int lingerMs) override;
    NetSocket* GetSocket() const override;

    // Close, then a new non-blocking UDP socket bound to port on all
    // interfaces (0: the system chooses; negative: not bound). State 1 on
    // success; a failed bind returns false and leaves state 0.
    bool OpenSocket(int port);
    // As OpenSocket with a datagram socket made elsewhere (a test's
    // scripted socket): Close, then state 1 on it.
    void AttachSocket(NetSocket* socket);

    // Asks a STUN server (text "host" or "host:port"; empty: the built-in
    // default) for this socket's public address. Only in state 1, and only
    // when no query runs unless force is set.
    void StartStun(const std::string& server, bool force);
    // False when no query runs; else the milliseconds since it started.
    bool GetStunElapsed(int* ms) const;
    // The public address of the last finished query; empty when none.
    const NetAddr& GetStunAddr() const { return mStunAddr; }
    // The last finished query's status (NetStatus_None before any).
    int GetStunStatus() const { return mStunStatus; }

    int GetState() const { return mState; }
    // The local host's address with the socket's bound port.
    NetAddr GetLocalAddr();
    // Host order; 0 without a socket.
    int GetLocalPort() const;
    // The address given to the last Connect (kept after a close, for the
    // owner's messages about the lost peer).
    const NetAddr& GetPeerAddr() const { return mPeer; }

    // ms of silence from an open peer before the connection closes.
    // 0 or less asks for "no time-out", which is kLongSilenceTimeoutMs: a
    // vanished peer is always noticed in the end.
    void SetSilenceTimeout(int ms);
    int GetSilenceTimeout() const { return mSilenceTimeoutMs; }
    // How long (ms) a packet of batching messages may wait for more.
    void SetSendDelay(int ms) { mSendDelayMs = ms < 0 ? 0 : ms; }
    // Own window (packets) used by the next Connect; clamped to 1..200.
    void SetInitialWindow(int packets);
    // Debug network simulation of received datagrams: loss percentage, a
    // random extra delay of 0..randomDelayMs-1 and a base delay (ms).
    void SetDebugLag(int lossPercent, int randomDelayMs, int baseDelayMs);

    void SetClock(Clock clock);
    void SetSequenceSource(SequenceSource source);

    // The window in use (max of both sides' windows, 1..200).
    int GetWindow() const { return mWindow; }
    // The round-trip estimate (ms) that paces resending.
    int GetRTT() const { return mRTT; }
    // Outgoing packets not yet cumulatively acknowledged, plus the open one.
    size_t GetUnackedPacketCount() const;

    // The next estimate from rtt and a sample (ms, already 1.5 x the
    // measured time): the sample counts within 50..1000 and weighs 0.1.
    static int NextRTT(int rtt, int sample);

    static constexpr int kMaxUnreliableBytes = NetConnectionRUDPPacket::kCapacity - 1;

private:
    using PacketPtr = RefPtr<NetConnectionRUDPPacket>;

    void ResetAll();
    uint32_t Now() const { return mClock(); }

    // Receiving.
    void RecvPackets();
    bool ReadOneDatagram();
    void HandleDatagram(PacketPtr packet);
    void ReleaseHeldPackets();
    void PollStun();
    bool ReadPacketHeader(const NetConnectionRUDPPacket& packet);
    void HandleUnreliablePacket(const NetConnectionRUDPPacket& packet);
    void HandlePacket(PacketPtr packet);
    void UpdateRTT();
    void HandleConnectingPacket(PacketPtr packet);
    void HandleOpenPacket(PacketPtr packet);
    void HandleClosePacket();
    void ProcessAcks();
    void BuildAckBits();
    void DeliverInOrderPackets();
    void ReadCurRecvMsg(const NetConnectionRUDPPacket& packet);

    // Sending.
    void StartSendPacket();
    void FlushSendPacket(bool forceNew);
    void SendPackets();
    bool SocketSend(NetConnectionRUDPPacket& packet, uint8_t kind, uint32_t seq, uint32_t ackBits);
    bool SendHeaderOnly(uint8_t kind, uint32_t seq, uint32_t ackBits);
    void SendConnectPackets();
    void SendDataPackets();
    void SendAckPackets();
    bool ResendUnackedPackets();
    void SendClosePacket(bool force);

    // Whether s lies within the window of r (signed difference -W..W).
    bool InWindow(uint32_t s, uint32_t r) const;

    int mState = kStateClosed;
    RefPtr<NetSocket> mSocket;
    NetAddr mPeer;
    NetAddr mLocalAddr;

    RefPtr<NetStunProtocol> mStun;
    int mStunStatus;
    NetAddr mStunAddr;

    uint32_t mSendBase = 0;
    uint32_t mNextExpected = 0;
    int mWindow = kDefaultInitialWindow;
    int mInitialWindow = kDefaultInitialWindow;

    std::deque<PacketPtr> mSendWindow;
    std::deque<PacketPtr> mRecvWindow;  // slot i: sequence mNextExpected + i

    PacketPtr mOpenPacket;
    bool mOpenPacketBatching = true;
    uint32_t mOpenPacketTime = 0;
    int mSendDelayMs = 0;

    PacketPtr mCurRecvPacket;
    // The message being reassembled and its bytes still missing.
    bool mReassembling = false;
    DataWriter mRecvMsgData;
    uint32_t mRecvMsgMissing = 0;

    NetConnectionRUDPPacket mHeaderPacket;  // reused for header-only packets
    RUDPHeader mRecvHeader;
    uint32_t mSendAckBits = 0;

    int mOwed = 0;
    int mRTT = kInitialRTT;
    uint8_t mFrameId = 0;
    uint8_t mLastSentFrameId = 0;
    uint8_t mEchoId = 0;
    uint32_t mSendTimes[256] = {};

    uint32_t mNow = 0;
    uint32_t mLastRecvTime = 0;
    uint32_t mLastSendTime = 0;
    uint32_t mConnectTime = 0;
    uint32_t mDisconnectTime = 0;
    int mSilenceTimeoutMs = kDefaultSilenceTimeoutMs;
    int mKeepAliveMs = kKeepAliveMs;
    bool mInUpdate = false;

    int mLossPercent = 0;
    int mRandomDelayMs = 0;
    int mBaseDelayMs = 0;
    std::minstd_rand mLagRandom;
    // Debug-held datagrams by release time (ms since Connect).
    std::multimap<uint32_t, PacketPtr> mHeldPackets;

    Clock mClock;
    SequenceSource mSequenceSource;
};

}
