/*
 * Writes and reads the 15-byte reliable-UDP header field by field, multi-byte fields least
 * significant byte first, and sets up packet buffers. Each packet owns a kCapacity-byte memory
 * buffer; an outgoing one starts at the header's length so payload is appended after it, and the
 * payload length is whatever lies beyond the header.
 */
#include "NetConnectionRUDPPacket.h"

namespace Lark
{

namespace
{
void PutLong(uint8_t* out, uint32_t v)
{
    // For example 0x11223344 is stored as the bytes 44 33 22 11; GetLong reverses this.
    out[0] = uint8_t(v);
    out[1] = uint8_t(v >> 8);
    out[2] = uint8_t(v >> 16);
    out[3] = uint8_t(v >> 24);
}

uint32_t GetLong(const uint8_t* in)
{
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}
}

void RUDPHeader::Write(uint8_t* out) const
{
    out[0] = mKind;
    PutLong(out + 1, mSeq);
    PutLong(out + 5, mAck);
    PutLong(out + 9, mAckBits);
    out[13] = mFrameId;
    out[14] = mEchoId;
}

void RUDPHeader::Read(const uint8_t* in)
{
    mKind = in[0];
    mSeq = GetLong(in + 1);
    mAck = GetLong(in + 5);
    mAckBits = GetLong(in + 9);
    mFrameId = in[13];
    mEchoId = in[14];
}

NetConnectionRUDPPacket::NetConnectionRUDPPacket()
{
    mData.OpenMemory(kCapacity);
}

void NetConnectionRUDPPacket::StartOutgoing()
{
    // Only the length is set here; the header bytes themselves are filled in later by Write.
    mData.SetDataLen(RUDPHeader::kSize);
}

int NetConnectionRUDPPacket::GetPayloadLength() const
{
    // A received datagram shorter than the header gives a negative difference, clamped to 0.
    int length = mData.GetLength() - RUDPHeader::kSize;
    return length > 0 ? length : 0;
}

}
