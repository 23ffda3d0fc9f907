#include "core/Inflate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

using namespace Lark;

namespace
{

using Bytes = std::vector<uint8_t>;

Bytes Deflate(const Bytes& data, int level, int strategy, int memLevel)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, 15, memLevel, strategy), Z_OK);
    Bytes out(deflateBound(&stream, uLong(data.size())) + 16);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Data of one kind: random bytes (stored or Huffman only), a few letters
// (literals with short codes), copies of recent bytes at short distances
// (overlapping matches), long runs, and words over a long span (far matches).
Bytes MakeData(int kind, size_t size, std::mt19937& random)
{
    Bytes data(size);
    for (size_t i = 0; i < size; ++i)
    {
        switch (kind)
        {
        case 0:
            data[i] = uint8_t(random());
            break;
        case 1:
            data[i] = uint8_t("abcde "[random() % 6]);
            break;
        case 2:
            data[i] = (i > 8 && random() % 4 != 0) ? data[i - 1 - random() % 8] : uint8_t(random());
            break;
        case 3:
            data[i] = (i / 300) % 2 != 0 ? 'x' : uint8_t(random() % 3);
            break;
        default:
            data[i] = (i > 40000 && random() % 8 != 0) ? data[i - 32768 + random() % 5] : uint8_t(random() % 40);
            break;
        }
    }
    return data;
}

// zlib's verdict on a stream for an output of outLength bytes, and its bytes.
bool ZlibInflates(const Bytes& stream, size_t outLength, Bytes& out)
{
    out.assign(outLength + 1, 0);
    uLongf length = uLongf(outLength);
    return ::uncompress(out.data(), &length, stream.data(), uLong(stream.size())) == Z_OK && length == outLength;
}

}

// Every level and strategy of zlib's deflate, over data that gives stored,
// fixed and dynamic blocks, short and long matches: the bytes come back.
TEST(Inflate, ReadsWhatDeflateWrites)
{
    std::mt19937 random(1);
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    const size_t sizes[] = {0, 1, 7, 300, 4096, 70000};
    for (int kind = 0; kind < 5; ++kind)
    {
        for (size_t size : sizes)
        {
            if (kind == 4 && size < 70000)
                continue;
            const Bytes data = MakeData(kind, size, random);
            for (int strategy : strategies)
            {
                for (int level : {0, 1, 6, 9})
                {
                    SCOPED_TRACE("kind " + std::to_string(kind) + ", size " + std::to_string(size) + ", strategy " +
                                 std::to_string(strategy) + ", level " + std::to_string(level));
                    const Bytes stream = Deflate(data, level, strategy, 1 + int(random() % 9));
                    Bytes out(size + 1, 0xAA);
                    ASSERT_TRUE(InflateZlib(stream.data(), stream.size(), out.data(), size));
                    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
                    EXPECT_EQ(out[size], 0xAA) << "wrote past the output";
                }
            }
        }
    }
}

// Damaged streams and wrong output sizes: accepted exactly when zlib's
// uncompress accepts them, with the same bytes. (One difference is left
// out: for an empty output zlib accepts a stream that holds one byte.)
TEST(Inflate, RefusesWhatZlibRefuses)
{
    std::mt19937 random(2);
    int accepted = 0;
    int refused = 0;
    for (int round = 0; round < 1500; ++round)
    {
        const size_t size = random() % 3 != 0 ? random() % 6000 : random() % 40;
        const Bytes data = MakeData(int(random() % 4), size, random);
        const int strategies[] = {Z_DEFAULT_STRATEGY, Z_HUFFMAN_ONLY, Z_FIXED, Z_RLE};
        Bytes stream = Deflate(data, int(random() % 10), strategies[random() % 4], 8);
        size_t outLength = size;
        switch (random() % 5)
        {
        case 0:
            stream[random() % stream.size()] ^= uint8_t(1u << (random() % 8));
            break;
        case 1:
            stream.resize(random() % stream.size());
            break;
        case 2:
            outLength = size + random() % 5 - 2;
            if (outLength > size + 2)
                outLength = size + 1;
            break;
        case 3:
            for (int i = 0; i < 4; ++i)
                stream[random() % stream.size()] = uint8_t(random());
            break;
        default:
            stream.push_back(uint8_t(random())); // bytes after the check value
            break;
        }
        Bytes expected;
        const bool zlibAccepts = ZlibInflates(stream, outLength, expected);
        if (outLength == 0 && zlibAccepts)
            continue;
        Bytes out(outLength + 1, 0xAA);
        const bool ours = InflateZlib(stream.data(), stream.size(), out.data(), outLength);
        ASSERT_EQ(ours, zlibAccepts) << "round " << round;
        if (ours)
        {
            ASSERT_TRUE(std::equal(out.begin(), out.begin() + long(outLength), expected.begin())) << "round " << round;
        }
        EXPECT_EQ(out[outLength], 0xAA) << "round " << round;
        (ours ? accepted : refused) += 1;
    }
    EXPECT_GT(accepted, 300);
    EXPECT_GT(refused, 300);
}

// Hand-made streams at the edges of the format.
TEST(Inflate, EdgesOfTheFormat)
{
    struct Case
    {
        const char* what;
        Bytes stream;
        size_t outLength;
        bool accepted;
    };
    // A fixed block holding "a" then its end code; Adler-32 of "a" is 0x00620062.
    const Bytes fixedA = {0x78, 0x9C, 0x4B, 0x04, 0x00, 0x00, 0x62, 0x00, 0x62};
    Bytes badCheck = fixedA;
    badCheck.back() ^= 1;
    Bytes presetDictionary = fixedA;
    presetDictionary[1] = 0xBB; // FDICT set, header check still right
    const Case cases[] = {
        {"fixed block", fixedA, 1, true},
        {"check value wrong", badCheck, 1, false},
        {"output one larger", fixedA, 2, false},
        {"output empty", fixedA, 0, false},
        {"header check wrong", {0x78, 0x9D, 0x4B, 0x04, 0x00, 0x00, 0x62, 0x00, 0x62}, 1, false},
        {"not deflate", {0x79, 0x9C, 0x4B, 0x04, 0x00, 0x00, 0x62, 0x00, 0x62}, 1, false},
        {"window too large", {0x88, 0x98, 0x4B, 0x04, 0x00, 0x00, 0x62, 0x00, 0x62}, 1, false},
        {"preset dictionary", presetDictionary, 1, false},
        {"stored block", {0x78, 0x01, 0x01, 0x01, 0x00, 0xFE, 0xFF, 'a', 0x00, 0x62, 0x00, 0x62}, 1, true},
        {"stored length check wrong", {0x78, 0x01, 0x01, 0x01, 0x00, 0xFE, 0xFE, 'a', 0x00, 0x62, 0x00, 0x62}, 1,
         false},
        {"stored block cut short", {0x78, 0x01, 0x01, 0x05, 0x00, 0xFA, 0xFF, 'a'}, 5, false},
        {"block type 3", {0x78, 0x01, 0x07, 0x00, 0x00, 0x00, 0x01}, 0, false},
        {"empty stream", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}, 0, true},
        {"no check value", {0x78, 0x9C, 0x03, 0x00}, 0, false},
        {"header only", {0x78, 0x9C}, 0, false},
        {"nothing", {}, 0, false},
        // A fixed block whose first symbol copies from a distance of one
        // before any byte was written.
        {"distance too far back", {0x78, 0x9C, 0x03, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01}, 3, false},
    };
    for (const Case& c : cases)
    {
        Bytes out(c.outLength + 1, 0);
        EXPECT_EQ(InflateZlib(c.stream.data(), c.stream.size(), out.data(), c.outLength), c.accepted) << c.what;
        Bytes expected;
        if (!(c.outLength == 0 && c.stream == fixedA))
        {
            EXPECT_EQ(ZlibInflates(c.stream, c.outLength, expected), c.accepted) << c.what << " (zlib)";
        }
    }
}

TEST(Inflate, Adler32MatchesZlib)
{
    std::mt19937 random(3);
    Bytes data(7000);
    for (auto& b : data)
        b = uint8_t(random() % 4 == 0 ? 255 : random());
    for (size_t start : {0, 1, 5})
    {
        for (size_t length = 0; length + start <= data.size(); length += (length < 100 ? 1 : 97))
        {
            const uint32_t zlib = uint32_t(::adler32(1, data.data() + start, uInt(length)));
            ASSERT_EQ(UpdateAdler32(1, data.data() + start, length), zlib) << start << " " << length;
        }
    }
    // Split updates chain, and all 0xFF bytes at the longest block do not overflow.
    Bytes ones(20000, 0xFF);
    uint32_t split = UpdateAdler32(UpdateAdler32(1, ones.data(), 5553), ones.data() + 5553, ones.size() - 5553);
    EXPECT_EQ(split, uint32_t(::adler32(1, ones.data(), uInt(ones.size()))));
}
