// A datagram read as the answer to a STUN Binding request: the header, the
// transaction id and every attribute length are checked against the datagram.
#include "NetAddr.h"
#include "StunResponse.h"

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    // The seeds carry this id, so the fuzzer reaches the attributes.
    const uint32_t transaction[4] = {0x2112A442u, 0x01020304u, 0x05060708u, 0x090A0B0Cu};
    Lark::NetAddr publicAddr;
    Lark::ParseStunResponse(data, int(size), transaction, publicAddr);
    return 0;
}
