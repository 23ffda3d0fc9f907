#pragma once
#include <cstdint>

namespace Lark
{

class NetAddr;

// STUN (RFC 5389) Binding message constants.
constexpr uint16_t kStunBindingRequest = 0x0001;
constexpr uint16_t kStunBindingSuccess = 0x0101;
constexpr uint16_t kStunBindingError = 0x0111;
constexpr uint32_t kStunMagicCookie = 0x2112A442u;
constexpr uint16_t kStunMappedAddress = 0x0001;
constexpr uint16_t kStunXorMappedAddress = 0x0020;
constexpr int kStunHeaderSize = 20;

// Reads one datagram that came from the STUN server. transaction holds the
// magic cookie and the three id words of the request.
//
// NetStatus_None: not an answer to this request (another id, or not a
// Binding response); ignore it. NetStatus_Success: publicAddr holds the
// mapped IPv4 address and port (XOR-MAPPED-ADDRESS preferred over
// MAPPED-ADDRESS). NetStatus_TryNextServer: an error answer, no usable
// address, or a malformed message (a field or attribute running past the
// datagram). Never reads outside data[0, length).
int ParseStunResponse(const uint8_t* data, int length, const uint32_t transaction[4], NetAddr& publicAddr);

}
