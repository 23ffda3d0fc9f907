#pragma once
#include "core/RefCount.h"
#include "streams/DataWriter.h"

#include <cstdint>

namespace Lark
{

// The 15-byte header that starts every datagram of the reliable stream but
// the unreliable kind; all fields little-endian.
struct RUDPHeader
{
    static constexpr int kSize = 15;

    // Offsets: 0 kind, 1 sequence, 5 ack, 9 ack bits (window in a connect
    // packet), 13 frame id, 14 echoed frame id.
    uint8_t mKind = 0;
    uint32_t mSeq = 0;
    uint32_t mAck = 0;
    uint32_t mAckBits = 0;
    uint8_t mFrameId = 0;
    uint8_t mEchoId = 0;

    // Into the first kSize bytes of out.
    void Write(uint8_t* out) const;
    // From the first kSize bytes of in.
    void Read(const uint8_t* in);
};

// One outgoing or incoming datagram of a reliable-UDP connection: the whole
// datagram with its header (rewritten before every transmission) and the
// bookkeeping of its resending.
class NetConnectionRUDPPacket : public RefCount
{
public:
    // Kinds of the first byte.
    enum Kind : uint8_t
    {
        kConnect = 1,
        kClose = 2,
        kData = 3,
        kAck = 4,
        kUnreliable = 5
    };
    static constexpr int kMaxPayload = 512;
    static constexpr int kCapacity = kMaxPayload + RUDPHeader::kSize;

    // An empty datagram of kCapacity bytes.
    NetConnectionRUDPPacket();

    // An outgoing packet: kCapacity bytes with the header's bytes reserved.
    void StartOutgoing();
    // Payload bytes held (the bytes after the header); 0 for a header-only
    // or empty packet.
    int GetPayloadLength() const;
    int GetFreeSpace() const { return kCapacity - mData.GetLength(); }

    DataWriter mData;
    bool mAcked = false;
    uint32_t mLastSendTime = 0;    // ms on the connection's clock
    int32_t mSendCount = 0;
    uint32_t mSeq = 0;
};

}
