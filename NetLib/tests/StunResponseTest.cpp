/*
 * Tests ParseStunResponse against answers assembled by StunMessage. A table of cases pairs each
 * datagram with the status it should return and, on success, the address text. A second test feeds
 * in every proper prefix of one valid answer. Success shows as status 0 with the address filled,
 * and every failing case must also leave the address without an IP.
 */
#include "StunResponse.h"

#include "NetAddr.h"
#include "NetStatus.h"

#include "StunTestMessages.h"

#include <gtest/gtest.h>

#include <string>

using namespace Lark;

namespace
{
// Transaction ID words. The first is the STUN magic cookie that StunMessage::Address XORs with;
// the rest are arbitrary.
const uint32_t kIds[4] = {0x2112A442u, 0x01020304u, 0xA0B0C0D0u, 0x55667788u};
const uint32_t kIP = 0xC0A80107u; // 192.168.1.7
const uint16_t kPort = 54321;

struct ParseCase
{
    const char* mName;
    std::vector<uint8_t> mBytes;
    // What ParseStunResponse must return; 0 is the success status.
    int mStatus;
    const char* mAddress; // when the status is success
};

// Thirteen bytes is not a multiple of four, so Attribute pads them with three zeros and the next
// attribute starts at body offset 4 + 13 + 3 = 20.
std::vector<uint8_t> Text13()
{
    return std::vector<uint8_t>(13, 'x');
}
}

TEST(StunResponse, ParsesAnswers)
{
    // Differs from kIds only in its last word, so accepting it would mean the last word went
    // unchecked.
    uint32_t otherIds[4] = {kIds[0], kIds[1], kIds[2], kIds[3] + 1};
    // Bytes(-4) shrinks the length field below the 12-byte body, so the address attribute runs
    // past it. Bytes(400) claims far more body than the datagram holds.
    const ParseCase cases[] = {
        {"xor mapped", StunMessage(0x0101, kIds).Attribute(0x0020, StunMessage::Address(kIP, kPort, true)).Bytes(), 0,
         "192.168.1.7:54321"},
        {"mapped", StunMessage(0x0101, kIds).Attribute(0x0001, StunMessage::Address(kIP, kPort, false)).Bytes(), 0,
         "192.168.1.7:54321"},
        {"13-byte attribute first",
         StunMessage(0x0101, kIds).Attribute(0x8022, Text13()).Attribute(0x0020, StunMessage::Address(kIP, kPort, true)).Bytes(),
         0, "192.168.1.7:54321"},
        {"xor wins over an earlier mapped",
         StunMessage(0x0101, kIds)
             .Attribute(0x0001, StunMessage::Address(0x0A000001, 1, false))
             .Attribute(0x0020, StunMessage::Address(kIP, kPort, true))
             .Bytes(),
         0, "192.168.1.7:54321"},
        {"IPv6 family skipped, mapped used",
         StunMessage(0x0101, kIds)
             .Attribute(0x0020, StunMessage::Address(kIP, kPort, true, 2))
             .Attribute(0x0001, StunMessage::Address(0x0A000001, 9, false))
             .Bytes(),
         0, "10.0.0.1:9"},
        {"error answer", StunMessage(0x0111, kIds).Attribute(0x0009, {0, 0, 4, 0}).Bytes(), NetStatus_TryNextServer,
         nullptr},
        {"no address", StunMessage(0x0101, kIds).Attribute(0x8022, Text13()).Bytes(), NetStatus_TryNextServer, nullptr},
        {"address of the wrong length",
         StunMessage(0x0101, kIds).Attribute(0x0020, std::vector<uint8_t>(12, 1)).Bytes(), NetStatus_TryNextServer,
         nullptr},
        {"another transaction",
         StunMessage(0x0101, otherIds).Attribute(0x0020, StunMessage::Address(kIP, kPort, true)).Bytes(),
         NetStatus_None, nullptr},
        {"a request, not an answer",
         StunMessage(0x0001, kIds).Attribute(0x0020, StunMessage::Address(kIP, kPort, true)).Bytes(), NetStatus_None,
         nullptr},
        {"attribute longer than the datagram",
         StunMessage(0x0101, kIds).Attribute(0x0020, StunMessage::Address(kIP, kPort, true)).Bytes(-4),
         NetStatus_TryNextServer, nullptr},
        {"message length past the datagram",
         StunMessage(0x0101, kIds).Attribute(0x0020, StunMessage::Address(kIP, kPort, true)).Bytes(400),
         NetStatus_TryNextServer, nullptr},
        {"header only", StunMessage(0x0101, kIds).Bytes(), NetStatus_TryNextServer, nullptr},
    };
    for (const ParseCase& c : cases)
    {
        NetAddr address;
        EXPECT_EQ(ParseStunResponse(c.mBytes.data(), int(c.mBytes.size()), kIds, address), c.mStatus) << c.mName;
        if (c.mAddress != nullptr)
            EXPECT_EQ(address.GetAddressString(true), c.mAddress) << c.mName;
        else
            EXPECT_FALSE(address.HasIP()) << c.mName;
    }
}

TEST(StunResponse, EveryTruncationIsSafe)
{
    // The header takes 20 bytes, the padded 13-byte attribute 20 and the address attribute 12,
    // which makes 52. So n runs 0 to 51, and each cut leaves the header, or the body its length
    // field claims, incomplete.
    std::vector<uint8_t> whole = StunMessage(0x0101, kIds)
                                     .Attribute(0x8022, Text13())
                                     .Attribute(0x0020, StunMessage::Address(kIP, kPort, true))
                                     .Bytes();
    for (size_t n = 0; n < whole.size(); ++n)
    {
        // A copy of exactly n bytes, so the sanitizer sees any read past it.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(n));
        NetAddr address;
        int status = ParseStunResponse(cut.data(), int(n), kIds, address);
        EXPECT_EQ(status, NetStatus_TryNextServer) << n;
    }
}
