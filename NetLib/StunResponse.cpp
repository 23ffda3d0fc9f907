/*
 * Parses a STUN Binding response datagram and pulls out the public IPv4 address and port the
 * server saw. Two small big-endian readers decode the header and each attribute, and
 * ReadAddressValue fills a MappedAddress from one address attribute. ParseStunResponse first
 * matches the four transaction words and the message type. It then walks the attributes within the
 * declared length, keeping the first XOR-MAPPED-ADDRESS and the first MAPPED-ADDRESS. It prefers
 * the XOR form when both are present.
 */
#include "StunResponse.h"

#include "NetAddr.h"
#include "NetStatus.h"

namespace Lark
{

namespace
{
uint16_t Read16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

struct MappedAddress
{
    bool mFound = false;
    uint32_t mIP = 0;   // host order
    uint16_t mPort = 0; // host order
};

// An IPv4 address value: reserved byte, family 0x01, port, address.
bool ReadAddressValue(const uint8_t* value, int length, bool xored, MappedAddress& out)
{
    // Only the 8-byte IPv4 form is accepted; the length test comes first, so value[1] is never
    // read from a shorter attribute.
    if (length != 8 || value[1] != 0x01)
        return false;
    out.mPort = Read16(value + 2);
    out.mIP = Read32(value + 4);
    if (xored)
    {
        // Only the port's 16 bits are XORed with the top half of the cookie (0x2112); the address
        // takes the whole 32-bit cookie.
        out.mPort ^= uint16_t(kStunMagicCookie >> 16);
        out.mIP ^= kStunMagicCookie;
    }
    out.mFound = true;
    return true;
}
}

int ParseStunResponse(const uint8_t* data, int length, const uint32_t transaction[4], NetAddr& publicAddr)
{
    if (data == nullptr || length < kStunHeaderSize)
        return NetStatus_TryNextServer;
    // Words at offsets 4, 8, 12 and 16 are compared: the cookie and then the three id words, which
    // is how transaction is laid out.
    for (int i = 0; i < 4; ++i)
    {
        if (Read32(data + 4 + 4 * i) != transaction[i])
            return NetStatus_None;
    }
    uint16_t type = Read16(data);
    if (type == kStunBindingError)
        return NetStatus_TryNextServer;
    if (type != kStunBindingSuccess)
        return NetStatus_None;
    // The header's length field counts attribute bytes only, so end is 20 plus that field and must
    // fit inside what was received.
    int end = kStunHeaderSize + Read16(data + 2);
    if (end > length)
        return NetStatus_TryNextServer;

    MappedAddress mapped;
    MappedAddress xorMapped;
    int pos = kStunHeaderSize;
    while (pos + 4 <= end)
    {
        uint16_t attribute = Read16(data + pos);
        int attributeLength = Read16(data + pos + 2);
        const uint8_t* value = data + pos + 4;
        // An attribute whose value runs past end makes the whole message malformed, not just that
        // attribute.
        if (pos + 4 + attributeLength > end)
            return NetStatus_TryNextServer;
        if (attribute == kStunXorMappedAddress && !xorMapped.mFound)
            ReadAddressValue(value, attributeLength, true, xorMapped);
        else if (attribute == kStunMappedAddress && !mapped.mFound)
            ReadAddressValue(value, attributeLength, false, mapped);
        // Values are padded to a multiple of 4: a length of 5 gives (4 - 1) % 4 = 3 bytes of
        // padding, so pos moves 4 + 5 + 3 = 12; a length of 8 gives 0.
        pos += 4 + attributeLength + (4 - attributeLength % 4) % 4;
    }
    const MappedAddress& chosen = xorMapped.mFound ? xorMapped : mapped;
    if (!chosen.mFound)
        return NetStatus_TryNextServer;
    publicAddr.SetIPAndPort(chosen.mIP, chosen.mPort);
    return NetStatus_Success;
}

}
