/*
 * Assembles STUN datagrams byte by byte in big-endian order for tests. Attribute appends
 * type-length-value records to a body, and Address builds an IPv4 address value for one. Bytes
 * puts the 20-byte header of type, length and four transaction words before the body.
 */
#pragma once
#include <cstdint>
#include <vector>

// Builds STUN messages byte by byte, independently of the library's code.
class StunMessage
{
public:
    StunMessage(uint16_t type, const uint32_t transaction[4]) : mType(type)
    {
        for (int i = 0; i < 4; ++i)
            mWords[i] = transaction[i];
    }

    // The length field holds the unpadded value size. With pad, zeros follow up to a 4-byte
    // boundary, so a 13-byte value takes 4 + 13 + 3 = 20 bytes.
    StunMessage& Attribute(uint16_t type, const std::vector<uint8_t>& value, bool pad = true)
    {
        Put16(mBody, type);
        Put16(mBody, uint16_t(value.size()));
        mBody.insert(mBody.end(), value.begin(), value.end());
        while (pad && mBody.size() % 4 != 0)
            mBody.push_back(0);
        return *this;
    }

    // An IPv4 address value for a.b.c.d:port, XORed for XOR-MAPPED-ADDRESS.
    static std::vector<uint8_t> Address(uint32_t ip, uint16_t port, bool xored, uint8_t family = 1)
    {
        if (xored)
        {
            ip ^= 0x2112A442u;
            port ^= 0x2112;
        }
        std::vector<uint8_t> value = {0, family};
        Put16(value, port);
        Put32(value, ip);
        return value;
    }

    std::vector<uint8_t> Bytes(int lengthAdjust = 0) const
    {
        std::vector<uint8_t> bytes;
        Put16(bytes, mType);
        // lengthAdjust lets a test make the length field disagree with the body actually appended.
        Put16(bytes, uint16_t(int(mBody.size()) + lengthAdjust));
        for (uint32_t word : mWords)
            Put32(bytes, word);
        bytes.insert(bytes.end(), mBody.begin(), mBody.end());
        return bytes;
    }

    static void Put16(std::vector<uint8_t>& out, uint16_t v)
    {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    }
    static void Put32(std::vector<uint8_t>& out, uint32_t v)
    {
        Put16(out, uint16_t(v >> 16));
        Put16(out, uint16_t(v));
    }

private:
    uint16_t mType;
    uint32_t mWords[4];
    std::vector<uint8_t> mBody;
};
