/*
 * Checks the MD5 digest and HMAC-MD5 functions against fixed reference strings, a vector file made
 * by another implementation, piecewise updates and a whole file. Small helpers turn byte vectors
 * into lowercase hex and back, so every digest is compared as a 32-character string. The keyed
 * file digest reads a process-wide key that tests can replace; FileKeyGuard restores the built-in
 * key when its scope ends, so an assertion that returns early cannot leave a replaced key for
 * later tests.
 */
#include "streams/MD5.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

using Bytes = std::vector<uint8_t>;

// Each byte gives two characters, high nibble first, so 0x3f becomes "3f" and a 16-byte digest
// becomes 32 characters.
std::string Hex(const uint8_t* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i)
    {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Reads pairs of hex digits; the vector file writes "-" for an empty input, which yields an empty
// vector, and a lone trailing digit is ignored.
Bytes FromHex(const std::string& s)
{
    Bytes b;
    if (s == "-")
        return b;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        b.push_back(uint8_t(std::stoi(s.substr(i, 2), nullptr, 16)));
    return b;
}

// The terminating zero is not part of the bytes, so "" gives an empty input.
Bytes Text(const char* s)
{
    return Bytes(s, s + std::string(s).size());
}

std::string Md5Hex(const Bytes& data)
{
    uint8_t out[16];
    Md5Buffer(data.data(), data.size(), out);
    return Hex(out, 16);
}

std::string HmacHex(const Bytes& key, const Bytes& data)
{
    uint8_t out[16];
    HmacMd5(key.data(), key.size(), data.data(), data.size(), out);
    return Hex(out, 16);
}

// Takes no key argument; it uses the process-wide key, and the last test shows it equals HmacMd5
// with GetHmacMd5Key().
std::string FileKeyHex(const Bytes& data)
{
    uint8_t out[16];
    HmacMd5BuiltInKey(data.data(), data.size(), out);
    return Hex(out, 16);
}

// Restores the built-in file key however a test ends.
struct FileKeyGuard
{
    ~FileKeyGuard() { ResetHmacMd5Key(); }
};

}

TEST(MD5, ReferenceSuite)
{
    struct Case { const char* text; const char* digest; };
    const Case cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
          "d174ab98d277d9f5a5611c2c9f419d9f" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
          "57edf4a22be3c955ac49da2e2107b67a" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Md5Hex(Text(c.text)), c.digest) << '"' << c.text << '"';
}

TEST(MD5, KeyedReferenceCases)
{
    struct Case { Bytes key; Bytes data; const char* digest; };
    // key25 holds the bytes 1 through 25 in order.
    Bytes key25;
    for (uint8_t i = 1; i <= 25; ++i)
        key25.push_back(i);
    const Case cases[] = {
        { Bytes(16, 0x0b), Text("Hi There"), "9294727a3638bb1c13f48ef8158bfc9d" },
        { Text("Jefe"), Text("what do ya want for nothing?"), "750c783e6ab0b503eaa86e310a5db738" },
        { Bytes(16, 0xaa), Bytes(50, 0xdd), "56be34521d144c88dbb8c733f0e8b3f6" },
        { key25, Bytes(50, 0xcd), "697eaf0aca3a3aea3a75164746ffaa79" },
        { Bytes(16, 0x0c), Text("Test With Truncation"), "56461ef2342edc00f9bab995690efd4c" },
        // Keys longer than a block are hashed first.
        { Bytes(80, 0xaa), Text("Test Using Larger Than Block-Size Key - Hash Key First"),
          "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd" },
        { Bytes(80, 0xaa),
          Text("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
          "6f630fad67cda0ee1fb1f562db3aa53e" },
    };
    // Failure messages number the cases from 1.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(HmacHex(cases[i].key, cases[i].data), cases[i].digest) << "case " << i + 1;
}

// Vectors from an independent implementation (tests/data/make_digest_vectors.py),
// around the padding boundaries and the 64-byte key size.
TEST(MD5, MatchesIndependentVectors)
{
    // GLIMMER_TEST_DATA_DIR comes from the build; a missing file stops the test instead of letting
    // it pass with no lines read.
    const std::string path = std::string(GLIMMER_TEST_DATA_DIR) + "/data/digest_vectors.txt";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path << " is missing";
    int checked = 0;
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::string kind, a, b, c;
        // Each line is a kind followed by hex fields: md5 and filekey give input and digest, hmac
        // gives key, data and digest, so it needs the extra field c.
        fields >> kind >> a >> b;
        if (kind == "md5")
            EXPECT_EQ(Md5Hex(FromHex(a)), b) << line;
        else if (kind == "filekey")
            EXPECT_EQ(FileKeyHex(FromHex(a)), b) << line;
        else if (kind == "hmac" && (fields >> c))
            EXPECT_EQ(HmacHex(FromHex(a), FromHex(b)), c) << line;
        else
            ADD_FAILURE() << "bad line: " << line;
        // Bad lines are counted too; the count only guards against an empty file.
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(MD5, PiecewiseUpdatesEqualOneCall)
{
    Bytes data(300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + 3);
    uint8_t whole[16], keyedWhole[16];
    Md5Buffer(data.data(), data.size(), whole);
    HmacMd5BuiltInKey(data.data(), data.size(), keyedWhole);

    // The piece sizes meet the edges of the 64-byte block at different offsets, so both buffered
    // partial blocks and single updates that span two blocks are exercised.
    const size_t pieceSizes[] = { 1, 3, 55, 63, 64, 65, 129 };
    for (size_t piece : pieceSizes)
    {
        Md5Context ctx;
        Md5Init(ctx);
        HmacMd5Context hctx;
        // Uses the same key the built-in keyed digest reads, so the piecewise result must equal
        // keyedWhole.
        std::vector<uint8_t> key = GetHmacMd5Key();
        HmacMd5Init(hctx, key.data(), key.size());
        for (size_t pos = 0; pos < data.size(); pos += piece)
        {
            // The last piece is shorter when 300 is not a multiple of the piece size, e.g. 300 = 4
            // × 65 + 40.
            size_t n = std::min(piece, data.size() - pos);
            Md5Update(ctx, data.data() + pos, n);
            Md5Update(ctx, data.data(), 0);  // empty updates change nothing
            HmacMd5Update(hctx, data.data() + pos, n);
        }
        uint8_t out[16], keyed[16];
        Md5Final(ctx, out);
        HmacMd5Final(hctx, keyed);
        EXPECT_EQ(Hex(out, 16), Hex(whole, 16)) << "pieces of " << piece;
        EXPECT_EQ(Hex(keyed, 16), Hex(keyedWhole, 16)) << "pieces of " << piece;
    }
}

TEST(MD5, FileDigest)
{
    FileTestFolder dir;
    const std::string path = dir / "data.bin";

    // Bigger than one 1024-byte read piece, and not a multiple of it.
    Bytes data(2500);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i ^ (i >> 8));
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
    std::fclose(f);

    uint8_t out[16];
    // Md5File returns 0 on success.
    EXPECT_EQ(Md5File(path.c_str(), out), 0);
    EXPECT_EQ(Hex(out, 16), Md5Hex(data));

    uint8_t untouched[16];
    // A missing file returns 1 and must leave the output alone, so the 0xEE fill reads back as 32
    // 'e' characters.
    std::fill(untouched, untouched + 16, 0xEE);
    EXPECT_EQ(Md5File((dir / "missing.bin").c_str(), untouched), 1);
    EXPECT_EQ(Hex(untouched, 16), std::string(32, 'e'));
}

TEST(MD5, FileKeyIsASettingWithBuiltInDefault)
{
    // The guard restores the built-in key even if an ASSERT below returns early.
    FileKeyGuard guard;
    const Bytes data = Text("profile data");
    const std::vector<uint8_t> builtIn = GetHmacMd5Key();
    ASSERT_EQ(builtIn.size(), 64u);
    EXPECT_EQ(FileKeyHex(data), HmacHex(builtIn, data));

    const Bytes other = Text("another key");
    // An 11-byte key replaces the 64-byte built-in one for both the getter and the keyed digest.
    SetHmacMd5Key(other.data(), other.size());
    EXPECT_EQ(GetHmacMd5Key(), other);
    EXPECT_EQ(FileKeyHex(data), HmacHex(other, data));
    EXPECT_NE(FileKeyHex(data), HmacHex(builtIn, data));

    ResetHmacMd5Key();
    EXPECT_EQ(GetHmacMd5Key(), builtIn);
}
