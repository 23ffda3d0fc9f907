/*
 * Tests DataSync, one object that either writes through a DataWriter or reads through a
 * DataReader, so that a single Sync method both stores and loads a value. Each Sync call converts
 * between the stored field width and the variable's type, and tags, versions, vectors, nested
 * streams and reference-counted objects each have their own framing. Objects passed to
 * SyncRefCount get ids in order of first sighting, which lets shared and cyclic links be restored,
 * and the read table holds a reference until ClearRefCounts. Damaged input throws OakException
 * with a message saying what was wrong, which the tests match exactly.
 */
#include "streams/DataSync.h"

#include "text/LarkString.h"
#include "core/OakException.h"

#include "ByteTestHelpers.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// Writes into a small block that grows as needed, then aligns so that pending bits reach the
// returned bytes.
Bytes Write(const std::function<void(DataSync&)>& fill)
{
    DataSync s;
    s.SetWriterMemory(16);
    fill(s);
    s.AlignToByte();
    return Written(s);
}

// Little-endian int32 bytes, for building streams by hand.
Bytes Le32(int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A small polymorphic family: every node holds a value and a link to
// another node, written in the factory form.
class Node : public RefCount
{
public:
    virtual int GetClassType() const = 0;
    // Reading and writing both go through this one method; with MakeNode, SyncRefCount stores a
    // type byte so that the reader can build the right subclass.
    virtual void Sync(DataSync& s)
    {
        s.SyncLong(mValue);
        s.SyncRefCount(mNext, MakeNode);
    }
    // Maps a stored type byte to a new object; any other code gives null, which the reader reports
    // as an unknown factory type.
    static Node* MakeNode(int code);

    int mValue = 0;
    RefPtr<Node> mNext;
};

class Leaf : public Node
{
public:
    int GetClassType() const override { return 1; }
};

class Pair : public Node
{
public:
    int GetClassType() const override { return 2; }
    void Sync(DataSync& s) override
    {
        // The base fields come first, so a Pair's layout is a Leaf's followed by the second link.
        Node::Sync(s);
        s.SyncRefCount(mOther, MakeNode);
    }
    RefPtr<Node> mOther;
};

Node* Node::MakeNode(int code)
{
    if (code == 1)
        return new Leaf();
    if (code == 2)
        return new Pair();
    return nullptr;
}

// A class outside the family, in the plain form.
class Label : public RefCount
{
public:
    // Without a factory no type byte is written.
    void Sync(DataSync& s) { s.SyncString(mText); }
    std::string mText;
};

// A record whose flags and number follow the rule for runs of bits.
struct Flags
{
    bool mA = false;
    bool mB = false;
    int mN = 0;
    void Sync(DataSync& s)
    {
        s.SyncBool(mA);
        s.SyncBool(mB);
        // Aligning after the bools makes the long start on a fresh byte, so writer and reader
        // agree however the earlier bits ended.
        s.AlignToByte();
        s.SyncLong(mN);
    }
};

template<class T>
T ReadAs(const Bytes& bytes, const std::function<void(DataSync&, T&)>& sync)
{
    DataSync s;
    s.SetReaderBytes(bytes);
    // Value-initialised, so a narrow read shows whether the upper bits were filled.
    T v{};
    sync(s, v);
    return v;
}

}

TEST(DataSync, IntegerConversionRule)
{
    const Bytes ff = {0xFF};
    // On reading, the stored field is sign-extended into signed targets and zero-extended into
    // unsigned ones, then cut to the target's width: 0xFF becomes -1 or 255, and 0xFFFF into
    // int8_t is -1.
    EXPECT_EQ(ReadAs<int16_t>(ff, [](DataSync& s, int16_t& v) { s.SyncByte(v); }), -1);
    EXPECT_EQ(ReadAs<uint16_t>(ff, [](DataSync& s, uint16_t& v) { s.SyncByte(v); }), 255);
    EXPECT_EQ(ReadAs<int32_t>(ff, [](DataSync& s, int32_t& v) { s.SyncByte(v); }), -1);
    EXPECT_EQ(ReadAs<uint32_t>(ff, [](DataSync& s, uint32_t& v) { s.SyncByte(v); }), 255u);
    const Bytes ffff = {0xFF, 0xFF};
    EXPECT_EQ(ReadAs<int32_t>(ffff, [](DataSync& s, int32_t& v) { s.SyncShort(v); }), -1);
    EXPECT_EQ(ReadAs<uint32_t>(ffff, [](DataSync& s, uint32_t& v) { s.SyncShort(v); }), 65535u);
    EXPECT_EQ(ReadAs<int8_t>(ffff, [](DataSync& s, int8_t& v) { s.SyncShort(v); }), -1);
    const Bytes big = {0x34, 0x12, 0x00, 0x80};
    EXPECT_EQ(ReadAs<int32_t>(big, [](DataSync& s, int32_t& v) { s.SyncLong(v); }), int32_t(0x80001234u));
    // Only the low 16 bits of 0x80001234 fit, giving 0x1234.
    EXPECT_EQ(ReadAs<uint16_t>(big, [](DataSync& s, uint16_t& v) { s.SyncLong(v); }), 0x1234);

    int32_t three = 300;
    // Writing keeps the low bits of the value: 300 is 0x12C, so one byte stores 0x2C.
    EXPECT_EQ(Write([&](DataSync& s) { s.SyncByte(three); }), Bytes{0x2C});
    int8_t minus = -2;
    // A narrow signed value widens by its sign, an unsigned one by zeros.
    EXPECT_EQ(Write([&](DataSync& s) { s.SyncLong(minus); }), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
    uint8_t high = 0xFE;
    EXPECT_EQ(Write([&](DataSync& s) { s.SyncLong(high); }), (Bytes{0xFE, 0x00, 0x00, 0x00}));
    int16_t neg = -3;
    EXPECT_EQ(Write([&](DataSync& s) { s.SyncShort(neg); }), (Bytes{0xFD, 0xFF}));
}

TEST(DataSync, PlainValuesRoundTrip)
{
    bool flag = true, inverted = true;
    uint8_t boolByte = 7;
    int bits = 0x2A;
    int64_t big = -5;
    uint64_t ubig = 0x0123456789ABCDEFull;
    float f = -2.5f;
    int count = 70000;
    uint32_t ucount = 254;
    std::string text = "hello";
    LarkString wide;
    wide.AppendChar(uint32_t(0x263A));
    uint8_t raw[3] = {1, 2, 3};
    Flags rec{true, false, 99};

    DataSync w;
    // A 1-byte start makes the writer grow many times.
    w.SetWriterMemory(1);
    w.SyncBool(flag);
    w.SyncBoolInverted(inverted);
    // 7 comes back as 1.
    w.SyncBoolByte(boolByte);
    w.SyncBits(bits, 6);
    w.AlignToByte();
    w.SyncInt64(big);
    w.SyncInt64(ubig);
    w.SyncFloat(f);
    w.SyncVarCount(count);
    w.SyncVarCountUInt(ucount);
    w.SyncString(text);
    w.SyncLarkString(wide);
    w.SyncBytes(raw, 3);
    rec.Sync(w);
    // Bits: T, (not T)=F, T, then 0x2A in 6 bits -> 0b101010_101 -> 55 01
    Bytes bytes = Written(w);
    EXPECT_EQ(bytes[0], 0x55);
    EXPECT_EQ(bytes[1], 0x01);
    // The record ends the stream: bit byte 0x01 for A true and B false, then 99, 0x63, as a long
    // after the alignment.
    EXPECT_EQ(Bytes(bytes.end() - 5, bytes.end()), (Bytes{0x01, 0x63, 0x00, 0x00, 0x00}));

    DataSync r;
    // The reader sees exactly what w wrote; the record's own alignment left no bits pending.
    r.SetReaderFromSync(w);
    bool flag2 = false, inverted2 = false;
    uint8_t boolByte2 = 0;
    int bits2 = 0;
    int64_t big2 = 0;
    uint64_t ubig2 = 0;
    float f2 = 0;
    int count2 = 0;
    uint32_t ucount2 = 0;
    std::string text2;
    LarkString wide2;
    uint8_t raw2[3] = {};
    Flags rec2;
    r.SyncBool(flag2);
    r.SyncBoolInverted(inverted2);
    r.SyncBoolByte(boolByte2);
    r.SyncBits(bits2, 6);
    r.AlignToByte();
    r.SyncInt64(big2);
    r.SyncInt64(ubig2);
    r.SyncFloat(f2);
    r.SyncVarCount(count2);
    r.SyncVarCountUInt(ucount2);
    r.SyncString(text2);
    r.SyncLarkString(wide2);
    r.SyncBytes(raw2, 3);
    rec2.Sync(r);
    EXPECT_TRUE(flag2);
    EXPECT_TRUE(inverted2);
    EXPECT_EQ(boolByte2, 1);
    EXPECT_EQ(bits2, 0x2A);
    EXPECT_EQ(big2, -5);
    EXPECT_EQ(ubig2, ubig);
    EXPECT_EQ(f2, -2.5f);
    EXPECT_EQ(count2, 70000);
    EXPECT_EQ(ucount2, 254u);
    EXPECT_EQ(text2, "hello");
    EXPECT_TRUE(wide2.IsWide());
    EXPECT_EQ(wide2.CharAt(0), 0x263Au);
    EXPECT_EQ(Bytes(raw2, raw2 + 3), (Bytes{1, 2, 3}));
    EXPECT_TRUE(rec2.mA);
    EXPECT_FALSE(rec2.mB);
    EXPECT_EQ(rec2.mN, 99);
    // Nothing left over shows that reading consumed exactly the bytes the write produced.
    EXPECT_EQ(r.GetReader()->GetBytesLeft(), 0);
}

TEST(DataSync, Tags)
{
    struct Case
    {
        const char* tag;
        Bytes bytes;
    };
    // Tags shorter than four characters end with a 0 byte, four-character tags take exactly four
    // bytes, and empty or longer tags are a 0 byte, a length byte and the characters.
    const Case cases[] = {
        {"A", {'A', 0}},
        {"eop", {'e', 'o', 'p', 0}},
        {"TCEV", {0x54, 0x43, 0x45, 0x56}},
        {"MVRF", {'M', 'V', 'R', 'F'}},
        {"abcde", {0, 5, 'a', 'b', 'c', 'd', 'e'}},
        {"sixsix", {0, 6, 's', 'i', 'x', 's', 'i', 'x'}},
        {"", {0, 0}},
    };
    for (const Case& c : cases)
    {
        // Each tag is written and compared with its bytes, then read back, and the reader must end
        // exactly at the end of those bytes.
        EXPECT_EQ(Write([&](DataSync& s) { EXPECT_TRUE(s.SyncTag(c.tag)); }), c.bytes) << c.tag;
        DataSync r;
        r.SetReaderBytes(c.bytes);
        EXPECT_TRUE(r.SyncTag(c.tag)) << c.tag;
        EXPECT_EQ(r.GetReader()->GetBytesLeft(), 0) << c.tag;
    }

    // A mismatch consumes the stored tag all the same.
    const Bytes two = {'e', 'o', 'p', 't', 'X', 0};
    DataSync r;
    r.SetReaderBytes(two);
    EXPECT_FALSE(r.SyncTag("TCEV"));
    EXPECT_FALSE(r.SyncTag("Y"));
    EXPECT_EQ(r.GetReader()->GetBytesLeft(), 0);
}

TEST(DataSync, VersionRanges)
{
    struct Case
    {
        int stored, current, minimum, maximum;
        bool accepted;
    };
    // With minimum and maximum both -1 only the current version passes; with a minimum alone the
    // range runs from it up to current, so for 113, both 114 and 0 fail.
    const Case cases[] = {
        {2, 2, -1, -1, true},    {1, 2, -1, -1, false},  {3, 2, -1, -1, false}, {1, 113, 1, -1, true},
        {113, 113, 1, -1, true}, {114, 113, 1, -1, false}, {0, 113, 1, -1, false}, {-1, 2, 1, 2, false},
    };
    for (const Case& c : cases)
    {
        DataSync r;
        const Bytes bytes = Le32(c.stored);
        r.SetReaderBytes(bytes);
        EXPECT_EQ(r.SyncVersion(c.current, c.minimum, c.maximum), c.accepted) << c.stored << " " << c.current;
        // The stored version is kept even when it is refused.
        EXPECT_EQ(r.GetVersion(), c.stored);
    }
    DataSync w;
    w.SetWriterMemory(4);
    EXPECT_TRUE(w.SyncVersion(113, 1, -1));
    EXPECT_EQ(w.GetVersion(), 113);
    // Writing stores the current version as a 4-byte value.
    EXPECT_EQ(Written(w), Le32(113));
    w.Reset();
    EXPECT_EQ(w.GetVersion(), 0);
}

TEST(DataSync, VectorTagAbove50)
{
    for (int n : {0, 1, 50, 51, 300})
    {
        std::vector<int> v;
        for (int i = 0; i < n; ++i)
            v.push_back(i * 7 - 100);
        Bytes bytes = Write([&](DataSync& s) { s.SyncVector(v); });
        // Vectors store a 4-byte count, and above 50 elements the tag TCEV follows it before the
        // elements.
        Bytes head = Le32(n);
        if (n > 50)
            head.insert(head.end(), {0x54, 0x43, 0x45, 0x56});
        ASSERT_EQ(bytes.size(), head.size() + 4 * size_t(n)) << n;
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + long(head.size())), head) << n;

        // The prefilled 42 must be replaced by the stored contents.
        std::vector<int> back = {42};
        DataSync r;
        r.SetReaderBytes(bytes);
        r.SyncVector(back);
        EXPECT_EQ(back, v) << n;
    }

    std::vector<bool> none;
    EXPECT_EQ(Write([&](DataSync& s) { s.SyncBoolVector(none); }), (Bytes{0, 0, 0, 0}));
    std::vector<bool> bits = {true, false, true, true, false, false, false, false, true};
    Bytes bytes = Write([&](DataSync& s) { s.SyncBoolVector(bits); });
    // Count 9, then the bits packed from the least significant end: 1,0,1,1,0,0,0,0 gives 0x0D and
    // the ninth bit gives 0x01.
    EXPECT_EQ(bytes, (Bytes{9, 0, 0, 0, 0x0D, 0x01}));
    std::vector<bool> back;
    DataSync r;
    r.SetReaderBytes(bytes);
    r.SyncBoolVector(back);
    EXPECT_EQ(back, bits);
}

TEST(DataSync, StringPointAndRecordVectors)
{
    std::vector<std::string> strings = {"a", "", "bcd"};
    std::vector<std::pair<float, float>> points = {{1.5f, -2.0f}, {0.25f, 8.0f}};
    // 60 records pass the 50-element limit, so this vector carries the tag, and each record's own
    // alignment happens inside it.
    std::vector<Flags> records(60);
    for (int i = 0; i < 60; ++i)
        records[size_t(i)] = Flags{i % 2 == 0, i % 3 == 0, i};

    DataSync w;
    w.SetWriterMemory(64);
    w.SyncStringVector(strings);
    w.SyncPointVector(points);
    w.SyncVector(records);
    DataSync r;
    r.SetReaderFromSync(w);
    std::vector<std::string> strings2;
    std::vector<std::pair<float, float>> points2;
    std::vector<Flags> records2;
    r.SyncStringVector(strings2);
    r.SyncPointVector(points2);
    r.SyncVector(records2);
    EXPECT_EQ(strings2, strings);
    EXPECT_EQ(points2, points);
    ASSERT_EQ(records2.size(), 60u);
    for (int i = 0; i < 60; ++i)
    {
        EXPECT_EQ(records2[size_t(i)].mA, i % 2 == 0);
        EXPECT_EQ(records2[size_t(i)].mB, i % 3 == 0);
        EXPECT_EQ(records2[size_t(i)].mN, i);
    }
}

TEST(DataSync, NestedStreams)
{
    DataSync inner;
    inner.SetWriterMemory(8);
    int value = 0x01020304;
    std::string text = "in";
    inner.SyncLong(value);
    inner.SyncString(text);

    DataSync outer;
    outer.SetWriterMemory(8);
    int before = 7;
    outer.SyncByte(before);
    outer.SyncSync(inner);
    // SyncSync writes a 4-byte length, 8 here (a 4-byte long plus a 2-byte count and two
    // characters), then the inner bytes.
    EXPECT_EQ(Written(outer), (Bytes{7, 8, 0, 0, 0, 4, 3, 2, 1, 2, 0, 'i', 'n'}));

    DataSync read;
    read.SetReaderFromSync(outer);
    DataSync nested;  // reset into write mode by the read
    int before2 = 0;
    read.SyncByte(before2);
    read.SyncSync(nested);
    EXPECT_EQ(before2, 7);
    ASSERT_TRUE(nested.IsWriting());
    // The nested DataSync now holds the inner bytes as a writer, so it can feed a third reader.
    EXPECT_EQ(Written(nested), Written(inner));

    DataSync third;
    third.SetReaderFromSync(nested);
    int value2 = 0;
    std::string text2;
    third.SyncLong(value2);
    third.SyncString(text2);
    EXPECT_EQ(value2, value);
    EXPECT_EQ(text2, "in");

    // A DataSync without a writer nests as an empty stream.
    DataSync empty;
    EXPECT_EQ(Write([&](DataSync& s) { s.SyncSync(empty); }), Le32(0));
    DataSync fromEmpty;
    fromEmpty.SetReaderFromSync(empty);
    EXPECT_EQ(fromEmpty.GetReader()->GetLength(), 0);
}

TEST(DataSync, NullAndSharedObjects)
{
    RefPtr<Label> none;
    // A null pointer is stored as -2 with nothing after it.
    EXPECT_EQ(Write([&](DataSync& s) { s.SyncRefCount(none); }), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));

    RefPtr<Label> a(new Label());
    a->mText = "x";
    RefPtr<Label> b = a;
    RefPtr<Label> c(new Label());
    c->mText = "yz";
    Bytes bytes = Write([&](DataSync& s) {
        s.SyncRefCount(a);
        s.SyncRefCount(c);
        s.SyncRefCount(b);
        s.SyncRefCount(none);
    });
    // A first sighting writes -1 and then the fields; a repeat writes the id, given in order of
    // first sighting, so b, the same object as a, is id 0, and c would be 1.
    EXPECT_EQ(bytes, Cat({Le32(-1), {1, 0, 'x'}, Le32(-1), {2, 0, 'y', 'z'}, Le32(0), Le32(-2)}));

    DataSync r;
    r.SetReaderBytes(bytes);
    // n2 starts non-null to show that reading -2 clears it.
    RefPtr<Label> a2, b2, c2, n2(new Label());
    r.SyncRefCount(a2);
    r.SyncRefCount(c2);
    r.SyncRefCount(b2);
    r.SyncRefCount(n2);
    ASSERT_TRUE(a2);
    EXPECT_EQ(a2.Get(), b2.Get());
    EXPECT_EQ(a2->mText, "x");
    EXPECT_EQ(c2->mText, "yz");
    EXPECT_FALSE(n2);
    EXPECT_EQ(a2->GetRefCount(), 3);  // a2, b2 and the read table
    r.ClearRefCounts();
    EXPECT_EQ(a2->GetRefCount(), 2);
}

TEST(DataSync, PolymorphicCycleRoundTrips)
{
    // p -> leaf -> p (a cycle), and p's other link is the leaf again.
    RefPtr<Pair> p(new Pair());
    RefPtr<Leaf> leaf(new Leaf());
    p->mValue = 10;
    leaf->mValue = 20;
    p->mNext = leaf.Get();
    p->mOther = leaf.Get();
    leaf->mNext = p.Get();

    RefPtr<Node> root = p.Get();
    // p gets id 0 before its fields are written, so the leaf's link back to p can already be an
    // id, which closes the cycle.
    Bytes bytes = Write([&](DataSync& s) { s.SyncRefCount(root, Node::MakeNode); });
    EXPECT_EQ(bytes, Cat({Le32(-1), {2}, Le32(10),   // p, type 2
                          Le32(-1), {1}, Le32(20),   // leaf, type 1
                          Le32(0),                   // leaf -> p by id
                          Le32(1)}));                // p's other -> leaf by id

    DataSync r;
    r.SetReaderBytes(bytes);
    RefPtr<Node> back;
    r.SyncRefCount(back, Node::MakeNode);
    // Drops the read table's references before the checks.
    r.ClearRefCounts();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetClassType(), 2);
    EXPECT_EQ(back->mValue, 10);
    Pair* pair = dynamic_cast<Pair*>(back.Get());
    ASSERT_NE(pair, nullptr);
    ASSERT_TRUE(pair->mNext);
    EXPECT_EQ(pair->mNext->GetClassType(), 1);
    EXPECT_EQ(pair->mNext->mValue, 20);
    // p's second link must resolve to the same leaf object, not a second copy.
    EXPECT_EQ(pair->mOther.Get(), pair->mNext.Get());
    // The leaf's link leads back to the root, so the cycle is restored.
    EXPECT_EQ(pair->mNext->mNext.Get(), back.Get());

    // Break both cycles so that the objects are freed.
    pair->mNext->mNext = nullptr;
    leaf->mNext = nullptr;
}

TEST(DataSync, DamagedStreamsThrow)
{
    const std::string pastEnd = "DataReader: attempt to read past end.";
    const Bytes tcev = {0x54, 0x43, 0x45, 0x56};
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::function<void(DataSync&)> read;
        std::string message;
    };
    auto ints = [](DataSync& s) {
        std::vector<int> v;
        s.SyncVector(v);
    };
    auto strings = [](DataSync& s) {
        std::vector<std::string> v;
        s.SyncStringVector(v);
    };
    auto records = [](DataSync& s) {
        std::vector<Flags> v;
        s.SyncVector(v);
    };
    auto boolVector = [](DataSync& s) {
        std::vector<bool> v;
        s.SyncBoolVector(v);
    };
    auto nested = [](DataSync& s) {
        DataSync other;
        s.SyncSync(other);
    };
    auto node = [](DataSync& s) {
        RefPtr<Node> n;
        s.SyncRefCount(n, Node::MakeNode);
    };
    auto labelThenNode = [](DataSync& s) {
        RefPtr<Label> l;
        s.SyncRefCount(l);
        RefPtr<Node> n;
        s.SyncRefCount(n, Node::MakeNode);
    };
    auto threeLabelsThenId = [](DataSync& s) {
        RefPtr<Label> l;
        for (int i = 0; i < 4; ++i)
            s.SyncRefCount(l);
    };
    auto unsharedTwice = [](DataSync& s) {
        RefPtr<Label> a, b;
        s.SyncRefCountUnshared(a);
        s.SyncRefCountUnshared(b);
    };
    // A Label written fresh with an empty string: -1, then a 2-byte count of 0.
    const Bytes label = Cat({Le32(-1), {0, 0}});
    // Counts up to 50 must come without the tag, so 51 or a negative count without it is refused;
    // with the tag, counts larger than the data fail as reads past the end.
    const Case cases[] = {
        {"truncated int", {1, 2}, [](DataSync& s) { int v = 0; s.SyncLong(v); }, pastEnd},
        {"truncated string", {5, 0, 'a'}, [](DataSync& s) { std::string v; s.SyncString(v); }, pastEnd},
        {"count 51 without tag", Cat({Le32(51), {1, 2, 3, 4}}), ints, "DataSync: Invalid stl vector"},
        {"negative count without tag", Cat({Le32(-1), {1, 2, 3, 4}}), ints, "DataSync: Invalid stl vector"},
        {"huge int count", Cat({Le32(0x7FFFFFFF), tcev, {0, 0, 0, 0}}), ints, pastEnd},
        {"negative int count", Cat({Le32(-1), tcev}), ints, pastEnd},
        {"50 ints in 8 bytes", Cat({Le32(50), Le32(1), Le32(2)}), ints, pastEnd},
        {"huge string count", Cat({Le32(1 << 30), tcev, {0, 0}}), strings, pastEnd},
        {"huge record count", Cat({Le32(0x40000000), tcev, {0, 0, 0, 0, 0}}), records, pastEnd},
        {"huge bool count", Cat({Le32(100000), tcev, {0xFF}}), boolVector, pastEnd},
        {"nested count beyond data", Cat({Le32(1000), {1, 2}}), nested, pastEnd},
        {"nested count huge", Le32(0x7FFFFFFF), nested, pastEnd},
        {"nested count negative", Le32(-5), nested, "DataSync::SyncSync aNumBytes<0"},
        {"id never read", Le32(5), node, "DataSync: GetRefCountForRead id not found - 5"},
        {"id 5 after 3 objects", Cat({label, label, label, Le32(5)}), threeLabelsThenId,
         "DataSync: GetRefCountForRead id not found - 5"},
        {"negative id", Le32(-3), node, "DataSync: GetRefCountForRead id not found - -3"},
        {"id of another class", Cat({label, Le32(0)}), labelThenNode,
         "DataSync: GetRefCountForRead id 0 is of another class"},
        {"unknown factory type", Cat({Le32(-1), {9}}), node, "DataSync: Unknown factory type"},
        {"object cut short", Cat({Le32(-1), {1}, {1, 0}}), node, pastEnd},
        {"missing type byte", Le32(-1), node, pastEnd},
        {"id where nothing is shared", Cat({label, Le32(0)}), unsharedTwice,
         "DataSync: shared object id 0 where none may be shared"},
    };
    for (const Case& c : cases)
    {
        // Ids count the objects read so far, so after three labels only 0 to 2 exist; an id naming
        // an object of another class, a type MakeNode does not know, and any id in the unshared
        // form each have their own message.
        DataSync s;
        s.SetReaderBytes(c.bytes);
        EXPECT_EQ(MessageOf([&] { c.read(s); }), c.message) << c.name;
    }
}

TEST(DataSync, ObjectsNestedTooDeeplyAreRefused)
{
    // A chain of leaves, each first written inside the one before it.
    auto chain = [](int length) {
        RefPtr<Node> head(new Leaf());
        Node* tail = head.Get();
        for (int i = 1; i < length; ++i)
        {
            tail->mNext = new Leaf();
            tail = tail->mNext.Get();
        }
        DataSync w;
        w.SetWriterMemory(1024);
        w.SyncRefCount(head, Node::MakeNode);
        return Written(w);
    };
    auto read = [](const Bytes& bytes) {
        DataSync r;
        r.SetReaderBytes(bytes);
        RefPtr<Node> back;
        r.SyncRefCount(back, Node::MakeNode);
        int length = 0;
        for (Node* n = back.Get(); n != nullptr; n = n->mNext.Get())
            ++length;
        return length;
    };
    // kMaxReadNesting leaves still read back; one more is refused.
    EXPECT_EQ(read(chain(DataSync::kMaxReadNesting)), DataSync::kMaxReadNesting);
    Bytes tooDeep = chain(DataSync::kMaxReadNesting + 1);
    EXPECT_EQ(MessageOf([&] { read(tooDeep); }), "DataSync: shared objects nested too deeply");
}

TEST(DataSync, FactoryOfAnotherClassIsRefused)
{
    auto makeLabel = [](int) { return new Label(); };
    // A fresh object with factory type 1 and no fields.
    const Bytes bytes = Cat({Le32(-1), {1}});
    DataSync r;
    r.SetReaderBytes(bytes);
    RefPtr<Node> n;
    EXPECT_EQ(MessageOf([&] { r.SyncRefCount(n, makeLabel); }),
              "DataSync: factory type 1 made an object of another class");
    // The refused object is never stored in n.
    EXPECT_FALSE(n);
}

TEST(DataSync, ResetsStartTheStreamOver)
{
    RefPtr<Label> a(new Label());
    DataSync w;
    w.SetWriterMemory(4);
    w.SyncRefCount(a);
    bool bit = true;
    w.SyncBool(bit);
    w.ResetWriter();  // length 0, no pending bits, empty tables
    w.SyncRefCount(a);
    // After the reset a is a first sighting again, so it is written in full as -1 and an empty
    // string.
    EXPECT_EQ(Written(w), Cat({Le32(-1), {0, 0}}));

    DataSync r;
    r.SetReaderFromSync(w);
    RefPtr<Label> x, y;
    r.SyncRefCount(x);
    r.ResetReader();
    r.SyncRefCount(y);
    EXPECT_NE(x.Get(), y.Get());  // read afresh, not resolved as id 0

    DataReader mine;
    const uint8_t data[] = {5};
    mine.OpenMemory(data, 1, false);
    r.SetReader(&mine);
    int v = 0;
    r.SyncByte(v);
    EXPECT_EQ(v, 5);
    r.Reset();  // neither deletes nor clears the caller's reader
    EXPECT_EQ(mine.GetLength(), 1);
    EXPECT_FALSE(r.IsReading());
}
