/*
 * Reliable messaging over one UDP socket and one peer, driven by Update, which first receives and
 * then sends. Outgoing messages are length-prefixed into packets. Each packet enters a send window
 * with consecutive sequence numbers and is resent until the peer's cumulative ack or its ack bits
 * confirm it. Incoming data packets wait in a receive window and are delivered in order, with
 * messages reassembled across packet boundaries. mOwed counts replies owed to the peer and is
 * spent on data, resends or bare acks. Unreliable messages skip all of this as single tagged
 * datagrams.
 */
#include "NetConnectionRUDP.h"

#include "NetRandom.h"
#include "NetSocket.h"
#include "NetStatus.h"
#include "NetStunProtocol.h"

#include "core/OakException.h"
#include "files/SystemUtil.h"
#include "streams/DataReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Lark
{

namespace
{
using Packet = NetConnectionRUDPPacket;

uint32_t KernelRandomWord()
{
    uint32_t word = 0;
    NetRandomWords(&word, 1);
    return word;
}

// Linux reports a peer port without a socket (an ICMP port unreachable) as
// ECONNREFUSED where other hosts say ECONNRESET; both mean the same here.
bool IsPeerMissing(int status)
{
    return status == ECONNRESET || status == ECONNREFUSED;
}
}

NetConnectionRUDP::NetConnectionRUDP()
    : mStunStatus(NetStatus_None), mClock(GetTicksMs), mSequenceSource(KernelRandomWord)
{
    mHeaderPacket.StartOutgoing();
}

NetConnectionRUDP::~NetConnectionRUDP()
{
    // An owner that drops a live connection still says goodbye, so the peer
    // does not wait for its silence time-out.
    Close();
}

NetSocket* NetConnectionRUDP::GetSocket() const
{
    return mSocket.Get();
}

void NetConnectionRUDP::SetClock(Clock clock)
{
    // An empty function restores the millisecond tick clock, and the same rule applies to the
    // sequence source below.
    mClock = clock ? std::move(clock) : Clock(GetTicksMs);
}

void NetConnectionRUDP::SetSequenceSource(SequenceSource source)
{
    mSequenceSource = source ? std::move(source) : SequenceSource(KernelRandomWord);
}

void NetConnectionRUDP::SetSilenceTimeout(int ms)
{
    // Zero or negative restores the long default.
    mSilenceTimeoutMs = ms > 0 ? ms : kLongSilenceTimeoutMs;
}

void NetConnectionRUDP::SetInitialWindow(int packets)
{
    mInitialWindow = std::clamp(packets, 1, kMaxWindow);
}

void NetConnectionRUDP::SetDebugLag(int lossPercent, int randomDelayMs, int baseDelayMs)
{
    mLossPercent = std::clamp(lossPercent, 0, 100);
    mRandomDelayMs = std::max(randomDelayMs, 0);
    mBaseDelayMs = std::max(baseDelayMs, 0);
}

size_t NetConnectionRUDP::GetUnackedPacketCount() const
{
    bool openHasPayload = mOpenPacket && mOpenPacket->GetPayloadLength() > 0;
    // The open packet counts only once something has been written into it.
    return mSendWindow.size() + (openHasPayload ? 1 : 0);
}

int NetConnectionRUDP::NextRTT(int rtt, int sample)
{
    // Samples are clamped to 50..1000 ms. For example, rtt 200 and sample 30 give 0.9*200 + 0.1*50
    // = 185.
    int counted = std::clamp(sample, 50, 1000);
    // Single precision, truncated: peers agree on the same pacing.
    return int(0.9f * float(rtt) + 0.1f * float(counted));
}

bool NetConnectionRUDP::InWindow(uint32_t s, uint32_t r) const
{
    // The difference is taken as signed 32 bits, so it survives wraparound: with window 8, s = 2
    // and r = 0xFFFFFFFE give d = 4, which is inside the window.
    int32_t d = int32_t(s - r);
    return d >= -mWindow && d <= mWindow;
}

// ---- Life cycle ----

void NetConnectionRUDP::Close()
{
    if (mConnected)
    {
        // A farewell is best effort: never a reason to throw.
        bool inUpdate = mInUpdate;
        // With the flag cleared, a failed send in SocketSend cannot throw from inside Close.
        mInUpdate = false;
        SendClosePacket(true);
        mInUpdate = inUpdate;
    }
    NetConnection::Close();
    ResetAll();
}

void NetConnectionRUDP::ResetAll()
{
    mReassembling = false;
    mRecvMsgData.Clear();
    mRecvMsgMissing = 0;
    mCurRecvPacket = nullptr;
    mOpenPacket = nullptr;
    mOpenPacketBatching = true;
    mOpenPacketTime = 0;
    mHeldPackets.clear();
    mStunAddr = NetAddr();
    mRecvHeader = RUDPHeader();
    mSendAckBits = 0;
    mKeepAliveMs = kKeepAliveMs;
    mLocalAddr = NetAddr();
    mFrameId = 0;
    mLastSentFrameId = 0;
    mEchoId = 0;
    std::memset(mSendTimes, 0, sizeof(mSendTimes));
    mNow = 0;
    mLastRecvTime = 0;
    mLastSendTime = 0;
    mConnectTime = 0;
    mDisconnectTime = 0;
    mOwed = 0;
    mRecvWindow.clear();
    mSendWindow.clear();
    mRTT = kInitialRTT;
    mBatching = true;
    // Dropping the socket also ends the read loop in RecvPackets when Close runs mid-update.
    mSocket = nullptr;
    mState = kStateClosed;
    mStun = nullptr;
    mNextExpected = 0;
    mSendBase = 0;
}

bool NetConnectionRUDP::OpenSocket(int port)
{
    Close();
    RefPtr<NetSocket> socket = new NetSocket(false);
    if (socket->GetDescriptor() < 0)
        return false;
    socket->SetBlocking(false);
    mSocket = socket;
    // The socket is kept even when Bind fails, but the state stays closed.
    if (port >= 0 && !socket->Bind(port))
        return false;
    mState = kStateSocketOpen;
    return true;
}

void NetConnectionRUDP::AttachSocket(NetSocket* socket)
{
    Close();
    mSocket = socket;
    if (socket != nullptr)
        mState = kStateSocketOpen;
}

bool NetConnectionRUDP::Connect(const NetAddr& peer)
{
    if (!mSocket || !peer.HasIP())
        return false;
    mStun = nullptr;
    mPeer = peer;
    if (!mSocket->Connect(peer))
        return false;
    mConnected = true;
    mState = kStateConnecting;
    mSendBase = 0;
    // A zero draw is retried up to ten times and then replaced by 1, so the first sequence number
    // is never zero.
    for (int draw = 0; draw < 10 && mSendBase == 0; ++draw)
        mSendBase = mSequenceSource();
    if (mSendBase == 0)
        mSendBase = 1;
    std::memset(mSendTimes, 0, sizeof(mSendTimes));
    mNow = Now();
    // Backdated so the first connect packet goes out on the next update, without waiting out the
    // RTT interval.
    mLastSendTime = mNow - 100000;
    mLastRecvTime = mNow;
    mConnectTime = mNow;
    mWindow = mInitialWindow;
    return true;
}

void NetConnectionRUDP::Disconnect(int)
{
    if (!mConnected)
    {
        Close();
        return;
    }
    if (mState == kStateClosing)
        return;
    mState = kStateClosing;
    mNow = Now();
    mDisconnectTime = mNow;
    // Backdated so that SendClosePacket's interval check lets the first close packet through at
    // once.
    mLastSendTime = mNow - 100000;
    SendClosePacket(false);
}

void NetConnectionRUDP::Update()
{
    bool inUpdate = mInUpdate;
    mInUpdate = true;
    mNow = Now();
    // The echo collects afresh from what this update receives.
    mEchoId = 0;
    // Frame ids cycle through 1..255 and skip 0, which marks no frame; the new id's old send time
    // is cleared so a stale time cannot be echoed.
    mFrameId = mLastSentFrameId == 255 ? 1 : uint8_t(mLastSentFrameId + 1);
    mSendTimes[mFrameId] = 0;
    try
    {
        RecvPackets();
        SendPackets();
    }
    catch (const OakException& e)
    {
        // The message is copied before Close, because Close empties mError, and written back after
        // it.
        std::string message = e.what();
        mInUpdate = inUpdate;
        Close();
        mError = message;
        return;
    }
    mInUpdate = inUpdate;
}

// ---- STUN ----

void NetConnectionRUDP::StartStun(const std::string& server, bool force)
{
    if (!mSocket || mState != kStateSocketOpen || (mStun && !force))
        return;
    NetAddr address = NetAddr::NetAddrFromString(server.empty() ? kDefaultStunServer : server, 0, true);
    NetStunProtocol::Clock clock = [this]() { return int64_t(mClock()); };
    mStun = new NetStunProtocol(mSocket.Get(), address, clock);
    mStun->Start();
    mStunStatus = NetStatus_None;
}

void NetConnectionRUDP::PollStun()
{
    if (!mStun)
        return;
    int status = mStun->Update();
    if (status == NetStatus_Pending)
        return;
    mStunStatus = status;
    mStunAddr = mStun->GetPublicAddr();
    mStun = nullptr;
}

bool NetConnectionRUDP::GetStunElapsed(int* ms) const
{
    if (!mStun)
        return false;
    if (ms != nullptr)
        *ms = int(mStun->GetElapsed());
    return true;
}

NetAddr NetConnectionRUDP::GetLocalAddr()
{
    if (mLocalAddr.GetPort() == 0)
    {
        mLocalAddr = NetAddr::NetAddrLocalHost();
        mLocalAddr.SetPort(uint16_t(GetLocalPort()));
    }
    return mLocalAddr;
}

int NetConnectionRUDP::GetLocalPort() const
{
    return mSocket ? mSocket->GetLocalPort() : 0;
}

// ---- Receiving ----

void NetConnectionRUDP::RecvPackets()
{
    if (mState == kStateSocketOpen)
    {
        // Before Connect only STUN uses the socket, so no peer datagrams are read.
        PollStun();
        return;
    }
    ReleaseHeldPackets();
    while (mSocket && ReadOneDatagram())
    {
    }
}

// One datagram from the socket, handled or dropped; false when nothing more
// is to be read now.
bool NetConnectionRUDP::ReadOneDatagram()
{
    if (!mCurRecvPacket)
        mCurRecvPacket = new Packet();
    else
        mCurRecvPacket->mData.SetDataLen(0);
    NetAddr from;
    int status = mSocket->RecvFromWriter(mCurRecvPacket->mData, &from);
    if (status == NetStatus_TimedOut)
    {
        // Silence only closes an open connection; for example, with a 10000 ms timeout, 10001 ms
        // without a datagram from the peer closes it.
        if (mState == kStateOpen && mNow - mLastRecvTime > uint32_t(mSilenceTimeoutMs))
            Close();
        return false;
    }
    if (IsPeerMissing(status) && mState == kStateConnecting)
        return false;  // the peer's socket is not there yet
    if (IsPeerMissing(status) && mState == kStateClosing)
    {
        Close();  // the peer's socket is gone: what closing waits for
        return false;
    }
    if (status != NetStatus_Success)
        ThrowOakException("RecvPackets error: %s", GetNetStatusString(status).c_str());
    // Only the peer speaks on this connection; a cut datagram is not what
    // the peer sent.
    if (mSocket->WasTruncated() || !from.SameEndpoint(mPeer))
        return true;
    PacketPtr packet = mCurRecvPacket;
    if (mLossPercent > 0 || mRandomDelayMs > 0 || mBaseDelayMs > 0)
    {
        if (mLossPercent > 0 && int(mLagRandom() % 100) < mLossPercent)
            return true;
        uint32_t delay = uint32_t(mBaseDelayMs) + (mRandomDelayMs > 0 ? mLagRandom() % uint32_t(mRandomDelayMs) : 0);
        if (delay >= 1)
        {
            // Keyed by time since connect plus the delay; ReleaseHeldPackets feeds the packet back
            // once that time has passed, and a fresh buffer is allocated for the next read.
            mHeldPackets.emplace(mNow - mConnectTime + delay, packet);
            mCurRecvPacket = nullptr;
            return true;
        }
    }
    HandleDatagram(packet);
    return true;
}

void NetConnectionRUDP::ReleaseHeldPackets()
{
    while (!mHeldPackets.empty() && mHeldPackets.begin()->first <= mNow - mConnectTime)
    {
        PacketPtr packet = mHeldPackets.begin()->second;
        mHeldPackets.erase(mHeldPackets.begin());
        HandleDatagram(packet);
    }
}

void NetConnectionRUDP::HandleDatagram(PacketPtr packet)
{
    if (!ReadPacketHeader(*packet))
        return;
    if (mRecvHeader.mKind == Packet::kUnreliable)
        HandleUnreliablePacket(*packet);
    else
        HandlePacket(packet);
}

bool NetConnectionRUDP::ReadPacketHeader(const NetConnectionRUDPPacket& packet)
{
    int length = packet.mData.GetLength();
    if (length < 1)
        return false;
    const uint8_t* bytes = packet.mData.GetData();
    // The kind decides how much header there is: an unreliable datagram is
    // the kind byte and one message.
    if (bytes[0] == Packet::kUnreliable)
    {
        if (length < 2)
            return false;
        mRecvHeader = RUDPHeader();
        mRecvHeader.mKind = bytes[0];
        return true;
    }
    // Any kind outside kConnect..kAck, or a datagram shorter than the full header, is dropped.
    if (bytes[0] < Packet::kConnect || bytes[0] > Packet::kAck || length < RUDPHeader::kSize)
        return false;
    mRecvHeader.Read(bytes);
    return true;
}

void NetConnectionRUDP::HandleUnreliablePacket(const NetConnectionRUDPPacket& packet)
{
    if (mState != kStateOpen)
        return;
    // The payload after the kind byte becomes one message, appended behind reliable ones;
    // ReadPacketHeader guaranteed at least one byte of it.
    int length = packet.mData.GetLength() - 1;
    DataWriter bytes;
    bytes.OpenMemory(length);
    bytes.WriteBytes(packet.mData.GetData() + 1, length);
    RefPtr<NetMsg> msg = new NetMsg();
    msg->SetData(bytes);
    msg->SetUnreliable(true);
    mRecvQueue.push_back(msg);
}

void NetConnectionRUDP::HandlePacket(PacketPtr packet)
{
    // Every reliable header may carry an RTT echo, whatever the state.
    UpdateRTT();
    switch (mState)
    {
    case kStateConnecting:
        HandleConnectingPacket(packet);
        break;
    case kStateOpen:
        HandleOpenPacket(packet);
        break;
    case kStateClosing:
        HandleClosePacket();
        break;
    default:
        break;
    }
}

void NetConnectionRUDP::UpdateRTT()
{
    const RUDPHeader& header = mRecvHeader;
    // Only frames whose seq and ack both fall inside the window count.
    if (header.mFrameId == 0 || !InWindow(header.mSeq, mNextExpected) || !InWindow(header.mAck, mSendBase))
        return;
    if (mEchoId == 0 || header.mFrameId < mEchoId)
        mEchoId = header.mFrameId;
    uint32_t sentAt = mSendTimes[header.mEchoId];
    if (header.mEchoId == 0 || sentAt == 0)
        return;
    // The sample weighs the round trip by 1.5; anything above 1000 counts
    // as 1000, so a stale entry cannot overflow the conversion.
    float sample = 1.5f * float(mNow - sentAt);
    mRTT = NextRTT(mRTT, sample >= 1000.0f ? 1000 : int(sample));
}

void NetConnectionRUDP::HandleConnectingPacket(PacketPtr packet)
{
    const RUDPHeader& header = mRecvHeader;
    if (header.mKind == Packet::kConnect)
    {
        ++mOwed;
        // The peer's send base becomes our first expected sequence, and its ack-bits field carries
        // its window; the larger window wins, clamped to 1..kMaxWindow.
        mNextExpected = header.mSeq;
        mWindow = std::clamp(std::max(mWindow, int32_t(header.mAckBits)), 1, kMaxWindow);
        mLastRecvTime = mNow;
    }
    else if (header.mKind == Packet::kClose)
    {
        HandleClosePacket();
        return;
    }
    // The peer has seen our connect packet.
    if (header.mAck == mSendBase)
    {
        mState = kStateOpen;
        HandleOpenPacket(packet);
    }
}

void NetConnectionRUDP::HandleOpenPacket(PacketPtr packet)
{
    const RUDPHeader& header = mRecvHeader;
    int32_t d = int32_t(header.mSeq - mNextExpected);
    if (d < -mWindow || d > mWindow)
        return;
    if (d < 0)
    {
        // A close packet carries the peer's send base, which lags behind
        // while our last acks are on their way: it still means goodbye.
        if (header.mKind == Packet::kClose)
        {
            HandleClosePacket();
            return;
        }
        // An old packet: a data packet means the peer missed our ack.
        if (header.mKind == Packet::kData)
            ++mOwed;
        mLastRecvTime = mNow;
        ProcessAcks();
        return;
    }
    mLastRecvTime = mNow;
    switch (header.mKind)
    {
    case Packet::kConnect:
        ++mOwed;  // the peer still connects and needs a reply
        break;
    case Packet::kClose:
        HandleClosePacket();
        break;
    case Packet::kData:
        // Data at or beyond the window edge cannot be stored.
        if (d >= mWindow)
            return;
        ProcessAcks();
        if (mRecvWindow.size() < size_t(d) + 1)
            mRecvWindow.resize(size_t(d) + 1);
        if (!mRecvWindow[size_t(d)])
        {
            mRecvWindow[size_t(d)] = packet;
            // Detached so the next read does not overwrite a stored packet; a duplicate keeps the
            // first copy.
            if (mCurRecvPacket == packet)
                mCurRecvPacket = nullptr;
        }
        if (d == 0)
            DeliverInOrderPackets();
        // Each data packet, even a duplicate, owes the peer an ack.
        ++mOwed;
        break;
    case Packet::kAck:
        ProcessAcks();
        break;
    default:
        break;
    }
}

void NetConnectionRUDP::HandleClosePacket()
{
    if (mRecvHeader.mKind != Packet::kClose || !InWindow(mRecvHeader.mSeq, mNextExpected))
        return;
    if (mState == kStateClosing)
        Close();
    else
        Disconnect(0);
}

void NetConnectionRUDP::ProcessAcks()
{
    const RUDPHeader& header = mRecvHeader;
    // The ack is the peer's next expected sequence. For example, with send base 100 and ack 103,
    // the three oldest packets are dropped and the send base becomes 103.
    int32_t d = int32_t(header.mAck - mSendBase);
    if (d < 0 || d > mWindow)
        return;
    for (; d > 0 && !mSendWindow.empty(); --d)
    {
        mSendWindow.pop_front();
        ++mSendBase;
    }
    // Only data and ack packets carry acknowledgement bits; a connect
    // packet's field is its window and a late duplicate of one must not mark
    // packets the peer never got.
    if (header.mKind != Packet::kData && header.mKind != Packet::kAck)
        return;
    size_t count = std::min<size_t>(32, mSendWindow.size());
    for (size_t i = 0; i < count; ++i)
    {
        // Bit i refers to mSendWindow[i], the packet numbered send base plus i, which the peer
        // already holds out of order.
        if ((header.mAckBits >> i) & 1u)
            mSendWindow[i]->mAcked = true;
    }
}

void NetConnectionRUDP::BuildAckBits()
{
    mSendAckBits = 0;
    size_t count = std::min<size_t>(32, mRecvWindow.size());
    for (size_t i = 0; i < count; ++i)
    {
        // Slot i is sequence mNextExpected plus i, matching the bit layout ProcessAcks reads on
        // the peer.
        if (mRecvWindow[i])
            mSendAckBits |= 1u << i;
    }
}

void NetConnectionRUDP::DeliverInOrderPackets()
{
    while (!mRecvWindow.empty() && mRecvWindow.front())
    {
        PacketPtr packet = mRecvWindow.front();
        mRecvWindow.pop_front();
        ++mNextExpected;
        ReadCurRecvMsg(*packet);
    }
}

void NetConnectionRUDP::ReadCurRecvMsg(const NetConnectionRUDPPacket& packet)
{
    DataReader reader;
    reader.OpenMemory(packet.mData.GetData() + RUDPHeader::kSize, packet.GetPayloadLength(), false);
    while (reader.GetBytesLeft() > 0)
    {
        if (!mReassembling)
        {
            uint32_t count = 0;
            try
            {
                // Each message starts with its length as a variable count. A message may end
                // mid-packet and the next begin, or run on into later packets; mReassembling
                // carries it across.
                count = reader.ReadVarCount();
            }
            catch (const OakException&)
            {
                ThrowOakException("ReadCurRecvMsg bad packet");
            }
            // Checked before anything is allocated for it.
            if (count > kMaxMessageBytes)
                ThrowOakException("ReadCurRecvMsg message of %u bytes is longer than %u", count, kMaxMessageBytes);
            // At most 65536 bytes are set aside up front, whatever length the prefix declares.
            mRecvMsgData.OpenMemory(int(std::min<uint32_t>(count, 65536)));
            mRecvMsgMissing = count;
            mReassembling = true;
        }
        // For example, a payload holding count 3 with "abc" and then count 5 with "de" queues the
        // first message and leaves the second waiting with 3 bytes missing.
        int n = int(std::min<uint32_t>(mRecvMsgMissing, uint32_t(reader.GetBytesLeft())));
        mRecvMsgData.WriteBytes(reader.ReadBytesPtr(n), n);
        mRecvMsgMissing -= uint32_t(n);
        if (mRecvMsgMissing == 0)
        {
            RefPtr<NetMsg> msg = new NetMsg();
            msg->SetData(mRecvMsgData);
            mRecvQueue.push_back(msg);
            mReassembling = false;
        }
    }
}

// ---- Sending ----

void NetConnectionRUDP::SendMsg(DataWriter& msg, const NetAddr&)
{
    int length = msg.GetLength();
    if (!mConnected || length == 0)
        return;
    if (mUnreliable)
    {
        // One datagram; longer ones would arrive cut, so they are not sent.
        if (length <= kMaxUnreliableBytes && mSocket)
        {
            DataWriter datagram;
            datagram.OpenMemory(length + 1);
            datagram.WriteByte(Packet::kUnreliable);
            datagram.WriteBytes(msg.GetData(), length);
            mSocket->SendStatus(datagram.GetData(), datagram.GetLength());
        }
        msg.Clear();
        return;
    }
    if (!mOpenPacket)
        StartSendPacket();
    else if (!mBatching)
        mOpenPacketBatching = false;  // one message that may not wait sends the packet
    // The length prefix is never split across packets: if it does not fit, the packet goes to the
    // window first.
    if (DataWriter::GetVarCountSize(uint32_t(length)) > mOpenPacket->GetFreeSpace())
        FlushSendPacket(true);
    mOpenPacket->mData.WriteVarCount(uint32_t(length));
    const uint8_t* next = msg.GetData();
    int left = length;
    for (;;)
    {
        int n = std::min(left, mOpenPacket->GetFreeSpace());
        mOpenPacket->mData.WriteBytes(next, n);
        next += n;
        left -= n;
        if (left == 0)
            break;
        // A body longer than the free space continues in fresh packets.
        FlushSendPacket(true);
    }
    msg.Clear();
}

void NetConnectionRUDP::StartSendPacket()
{
    mOpenPacket = new Packet();
    mOpenPacket->StartOutgoing();
    mOpenPacketBatching = mBatching;
    mOpenPacketTime = mNow;
}

void NetConnectionRUDP::FlushSendPacket(bool forceNew)
{
    if (!mOpenPacket)
    {
        if (forceNew)
            StartSendPacket();
        return;
    }
    if (mOpenPacket->GetPayloadLength() == 0)
        return;
    // A batching packet waits up to mSendDelayMs after it was opened, unless a new packet is
    // forced.
    if (mOpenPacketBatching && mSendDelayMs != 0 && !forceNew && mNow - mOpenPacketTime < uint32_t(mSendDelayMs))
        return;
    // Packets are numbered consecutively after those already in the window.
    mOpenPacket->mSeq = mSendBase + uint32_t(mSendWindow.size());
    mSendWindow.push_back(mOpenPacket);
    mOpenPacket = nullptr;
    if (forceNew)
        StartSendPacket();
}

void NetConnectionRUDP::SendPackets()
{
    switch (mState)
    {
    case kStateClosing:
        SendClosePacket(false);
        break;
    case kStateOpen:
        SendDataPackets();
        break;
    case kStateConnecting:
        SendConnectPackets();
        break;
    default:
        break;
    }
}

bool NetConnectionRUDP::SocketSend(NetConnectionRUDPPacket& packet, uint8_t kind, uint32_t seq, uint32_t ackBits)
{
    RUDPHeader header;
    header.mKind = kind;
    header.mSeq = seq;
    header.mAck = mNextExpected;
    header.mAckBits = ackBits;
    header.mFrameId = mFrameId;
    header.mEchoId = mEchoId;
    header.Write(packet.mData.GetData());
    int status = mSocket->SendStatus(packet.mData.GetData(), packet.mData.GetLength());
    if (status == NetStatus_TimedOut)
        return false;
    if (status != NetStatus_Success)
    {
        // While connecting the peer's socket may not be open yet; while
        // closing it may be gone already.
        bool expected = IsPeerMissing(status) && (mState == kStateConnecting || mState == kStateClosing);
        if (mInUpdate && !expected)
            ThrowOakException("SocketSend error: %s", GetNetStatusString(status).c_str());
        return false;
    }
    mLastSendTime = mNow;
    if (mLastSentFrameId != mFrameId)
    {
        mLastSentFrameId = mFrameId;
        mSendTimes[mFrameId] = mNow;
    }
    return true;
}

bool NetConnectionRUDP::SendHeaderOnly(uint8_t kind, uint32_t seq, uint32_t ackBits)
{
    mHeaderPacket.StartOutgoing();
    return SocketSend(mHeaderPacket, kind, seq, ackBits);
}

void NetConnectionRUDP::SendConnectPackets()
{
    if (mOwed <= 0)
    {
        // Connect packets repeat once per RTT until the peer answers, and carry our window in the
        // ack-bits field.
        if (mNow - mLastSendTime < uint32_t(mRTT))
            return;
        mOwed = 1;
    }
    while (mOwed > 0 && SendHeaderOnly(Packet::kConnect, mSendBase, uint32_t(mWindow)))
        --mOwed;
}

void NetConnectionRUDP::SendDataPackets()
{
    FlushSendPacket(false);
    BuildAckBits();
    // Only the first mWindow packets are sent, and any packet already sent waits one RTT before it
    // goes again.
    auto end = mSendWindow.begin() + long(std::min(size_t(mWindow), mSendWindow.size()));
    for (auto it = mSendWindow.begin(); it != end; ++it)
    {
        Packet& packet = **it;
        if (packet.mSendCount > 0 && mNow - packet.mLastSendTime < uint32_t(mRTT))
            continue;
        if (packet.mAcked)
        {
            // A packet confirmed by ack bits is not resent; it adds to the owed replies that
            // SendAckPackets spends first on unconfirmed packets.
            ++mOwed;
            packet.mLastSendTime = mLastSendTime;
            continue;
        }
        if (!SocketSend(packet, Packet::kData, packet.mSeq, mSendAckBits))
            return;
        // A data packet carries acks too, so it pays off one owed reply.
        --mOwed;
        packet.mLastSendTime = mNow;
        ++packet.mSendCount;
    }
    SendAckPackets();
}

void NetConnectionRUDP::SendAckPackets()
{
    if (mOwed <= 0)
    {
        mOwed = 0;
        if (mNow - mLastSendTime < uint32_t(mKeepAliveMs))
            return;
        // After mKeepAliveMs of quiet, one bare ack keeps the peer from timing out.
        mOwed = 1;  // keep-alive
    }
    // The cap bounds how many packets one update may send for owed replies.
    mOwed = std::min(mOwed, kMaxOwedPerUpdate);
    if (!ResendUnackedPackets())
        return;
    // Whatever ResendUnackedPackets left unspent goes out as bare acks.
    while (mOwed > 0 && SendHeaderOnly(Packet::kAck, mSendBase, mSendAckBits))
        --mOwed;
}

// Spends owed replies on packets the peer has not confirmed; false when a
// send failed.
bool NetConnectionRUDP::ResendUnackedPackets()
{
    if (mOpenPacket)
    {
        // Batching is turned off so the open packet enters the window now and can be resent.
        mOpenPacketBatching = false;
        FlushSendPacket(false);
    }
    bool sentAny = true;
    while (sentAny && mOwed > 0)
    {
        // A round that sends nothing, because every packet in the window is confirmed, ends the
        // loop instead of spinning.
        sentAny = false;
        auto end = mSendWindow.begin() + long(std::min(size_t(mWindow), mSendWindow.size()));
        for (auto it = mSendWindow.begin(); it != end; ++it)
        {
            Packet& packet = **it;
            if (packet.mAcked)
                continue;
            if (!SocketSend(packet, Packet::kData, packet.mSeq, mSendAckBits))
                return false;
            ++packet.mSendCount;
            packet.mLastSendTime = mNow;
            sentAny = true;
            if (--mOwed == 0)
                return true;
        }
    }
    return true;
}

void NetConnectionRUDP::SendClosePacket(bool force)
{
    if (!mSocket)
        return;
    if (!force)
    {
        // Without force, closing gives up after kClosingMs and closes locally, and in the meantime
        // repeats the close packet every kClosePacketIntervalMs.
        if (mNow - mDisconnectTime > uint32_t(kClosingMs))
        {
            Close();
            return;
        }
        if (mNow - mLastSendTime < uint32_t(kClosePacketIntervalMs))
            return;
    }
    SendHeaderOnly(Packet::kClose, mSendBase, 0);
}

}
