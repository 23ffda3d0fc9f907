/*
 * Checks ReplayEvent, a typed, update-stamped record with two float arguments. The tests cover its
 * constructors, its byte form in a DataSync stream at each version, the sizes StreamSize reports,
 * and reading on old versions, short streams, unknown kinds and types wider than a byte. Helpers
 * write one event at a given version, print bytes as hex, read an event back (optionally on top of
 * an existing one), set the update number and compare floats bit for bit. The last test covers
 * InsertEventSorted, which places a new event into an update-ordered list.
 */
#include "play/ReplayEvent.h"

#include "core/OakException.h"
#include "streams/DataSync.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

using Bytes = std::vector<uint8_t>;

// The event is taken by value, so the caller's copy is untouched. The version set on the sync
// decides which layout Sync writes.
Bytes Write(ReplayEvent event, int version)
{
    DataSync sync;
    sync.SetWriterMemory(16);
    sync.SetVersion(version);
    event.Sync(sync);
    const DataWriter* writer = sync.GetWriter();
    return Bytes(writer->GetData(), writer->GetData() + writer->GetLength());
}

// Reading on top of a given event lets tests see which fields a read leaves alone or replaces,
// such as a release that stores no action.
ReplayEvent Read(const Bytes& bytes, int version, const ReplayEvent& start = ReplayEvent())
{
    DataSync sync;
    sync.SetReaderBytes(bytes);
    sync.SetVersion(version);
    ReplayEvent event = start;
    event.Sync(sync);
    return event;
}

// Prints two uppercase hex digits per byte, separated by spaces, and removes the trailing space.
// The 4-character buffer holds the two digits, the space and the terminator.
std::string Hex(const Bytes& bytes)
{
    std::string text;
    char digits[4];
    for (uint8_t byte : bytes)
    {
        std::snprintf(digits, sizeof digits, "%02X ", byte);
        text += digits;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

ReplayEvent At(ReplayEvent event, int update)
{
    event.mUpdate = update;
    return event;
}

// Bit-exact float comparison: the stream must carry the very value.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}

TEST(ReplayEvent, DefaultIsAllZero)
{
    const ReplayEvent event;
    EXPECT_EQ(event.mA, 0.0f);
    EXPECT_EQ(event.mB, 0.0f);
    EXPECT_EQ(event.mUpdate, 0);
    EXPECT_EQ(event.mType, 0);
}

TEST(ReplayEvent, ConstructorsSetTypeAndArguments)
{
    struct Case
    {
        ReplayEvent event;
        int type;
        float a, b;
    };
    // Each helper sets the type and only the first float, storing integer arguments as floats, so
    // InitActionPress(2) has mA 2.0. Init with kBallVelocity plus 2 gives type 105, so
    // kBallVelocity is 103.
    const Case cases[] = {
        {ReplayEvent::InitRotatePaddle(-0.25f), 0, -0.25f, 0.0f},
        {ReplayEvent::InitActionPress(2), 1, 2.0f, 0.0f},
        {ReplayEvent::InitActionRelease(1), 2, 1.0f, 0.0f},
        {ReplayEvent::InitSpeed(4), 3, 4.0f, 0.0f},
        {ReplayEvent::InitCue(2), 5, 2.0f, 0.0f},
        {ReplayEvent::InitTargetAngle(1.5f), 6, 1.5f, 0.0f},
        {ReplayEvent::InitNone(), 7, 0.0f, 0.0f},
        {ReplayEvent::Init(ReplayEvent::kBallVelocity + 2, 3.0f, -4.0f), 105, 3.0f, -4.0f},
    };
    for (const Case& k : cases)
    {
        EXPECT_EQ(k.event.mType, k.type);
        EXPECT_EQ(k.event.mA, k.a) << k.type;
        EXPECT_EQ(k.event.mB, k.b) << k.type;
        EXPECT_EQ(k.event.mUpdate, 0) << k.type;
    }
}

// Every kind's stream form, written and read back, at the versions where
// its form changes.
TEST(ReplayEvent, StreamBytesPerKindAndVersion)
{
    struct Case
    {
        ReplayEvent event;
        int version;
        const char* bytes;
    };
    // Every string is a type byte and a four-byte update, followed by the kind's floats. A release
    // before version 16 has no float, and unknown kinds never carry any.
    const Case cases[] = {
        {At(ReplayEvent::InitActionPress(1), 0), 17, "01 00 00 00 00 00 00 80 3F"},
        {At(ReplayEvent::InitActionPress(3), 2), 14, "01 02 00 00 00 00 00 40 40"},
        {At(ReplayEvent::InitTargetAngle(0.5f), 12), 17, "06 0C 00 00 00 00 00 00 3F"},
        {At(ReplayEvent::InitNone(), 7), 17, "07 07 00 00 00"},
        {At(ReplayEvent::InitRotatePaddle(-2.0f), 300), 10, "00 2C 01 00 00 00 00 00 C0"},
        {At(ReplayEvent::InitSpeed(4), 1), 17, "03 01 00 00 00 00 00 80 40"},
        {At(ReplayEvent::InitCue(2), -1), 17, "05 FF FF FF FF 00 00 00 40"},
        {At(ReplayEvent::InitActionRelease(2), 9), 15, "02 09 00 00 00"},
        {At(ReplayEvent::InitActionRelease(2), 9), 16, "02 09 00 00 00 00 00 00 40"},
        {At(ReplayEvent::Init(ReplayEvent::kSyncCheck, 1.0f, -1.0f), 5), 17,
         "04 05 00 00 00 00 00 80 3F 00 00 80 BF"},
        {At(ReplayEvent::Init(ReplayEvent::kBallPosition, 2.0f, 0.5f), 4), 17,
         "64 04 00 00 00 00 00 00 40 00 00 00 3F"},
        {At(ReplayEvent::Init(ReplayEvent::kBallPosition + 2, 2.0f, 0.5f), 4), 12,
         "66 04 00 00 00 00 00 00 40 00 00 00 3F"},
        {At(ReplayEvent::Init(ReplayEvent::kBallVelocity + 1, -2.0f, 1.0f), 6), 17,
         "68 06 00 00 00 00 00 00 C0 00 00 80 3F"},
        {At(ReplayEvent::Init(ReplayEvent::kPaddleState, 0.5f, 1.0f), 8), 17,
         "6A 08 00 00 00 00 00 00 3F 00 00 80 3F"},
        // Kinds this game does not know carry only type and update.
        {At(ReplayEvent::Init(50, 1.0f, 2.0f), 3), 17, "32 03 00 00 00"},
        {At(ReplayEvent::Init(107, 1.0f, 2.0f), 3), 17, "6B 03 00 00 00"},
        {At(ReplayEvent::Init(99, 1.0f, 2.0f), 3), 17, "63 03 00 00 00"},
    };
    for (const Case& k : cases)
    {
        const Bytes bytes = Write(k.event, k.version);
        EXPECT_EQ(Hex(bytes), k.bytes) << "type " << k.event.mType << " version " << k.version;
        // StreamSize must equal the written length for the same type and version.
        EXPECT_EQ(static_cast<int>(bytes.size()), ReplayEvent::StreamSize(k.event.mType, k.version));

        const ReplayEvent back = Read(bytes, k.version);
        EXPECT_EQ(back.mType, k.event.mType);
        EXPECT_EQ(back.mUpdate, k.event.mUpdate);
        // Five bytes hold the type and the update, and each further four bytes is one float, so
        // only floats that were actually written are compared.
        const int floats = (static_cast<int>(bytes.size()) - 5) / 4;
        if (floats >= 1)
        {
            EXPECT_TRUE(SameBits(back.mA, k.event.mA)) << "type " << k.event.mType;
        }
        if (floats >= 2)
        {
            EXPECT_TRUE(SameBits(back.mB, k.event.mB)) << "type " << k.event.mType;
        }
    }
}

TEST(ReplayEvent, StreamSizes)
{
    struct Case
    {
        int type, version, size;
    };
    // Sizes are 5, 9 or 13. Type 4 and types 100 through 106 take 13 and single-float kinds take
    // 9. Type 7, unknown types and negative types take 5. A release grows from 5 to 9 at version
    // 16.
    const Case cases[] = {
        {0, 17, 9},  {1, 10, 9},  {2, 15, 5},  {2, 16, 9},  {2, 17, 9},   {3, 17, 9},   {4, 17, 13},
        {5, 17, 9},  {6, 17, 9},  {7, 17, 5},  {100, 17, 13}, {101, 17, 13}, {102, 17, 13}, {103, 17, 13},
        {104, 17, 13}, {105, 17, 13}, {106, 17, 13}, {8, 17, 5}, {255, 17, 5}, {-1, 17, 5},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ReplayEvent::StreamSize(k.type, k.version), k.size) << k.type << " v" << k.version;
}

// Old streams knew only action 1: a press read at version 13 or lower is
// action 1 whatever was stored, and so is a release before version 16,
// which stores none.
TEST(ReplayEvent, OldStreamsCarryActionOne)
{
    const Bytes pressOfTwo = {0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40};
    struct Case
    {
        int version;
        float action;
    };
    // Version 14 is the first that keeps the stored action of a press.
    const Case presses[] = {{10, 1.0f}, {13, 1.0f}, {14, 2.0f}, {17, 2.0f}};
    for (const Case& k : presses)
    {
        const ReplayEvent event = Read(pressOfTwo, k.version);
        EXPECT_EQ(event.mType, ReplayEvent::kActionPress);
        EXPECT_EQ(event.mUpdate, 5);
        EXPECT_EQ(event.mA, k.action) << "version " << k.version;
    }

    // A release without its action, read into an event that held another.
    const Bytes release = {0x02, 0x05, 0x00, 0x00, 0x00};
    // The stale 3.0 shows that the read sets mA to 1 rather than leaving what was there.
    const ReplayEvent stale = ReplayEvent::Init(ReplayEvent::kActionRelease, 3.0f, 0.0f);
    for (int version : {10, 15})
        EXPECT_EQ(Read(release, version, stale).mA, 1.0f) << "version " << version;

    // Writing an old version keeps what a reader of that version gets.
    ReplayEvent press = ReplayEvent::InitActionPress(2);
    EXPECT_EQ(Hex(Write(press, 13)), "01 00 00 00 00 00 00 00 40");
}

// A stream that ends inside an event throws and leaves the event as it was.
TEST(ReplayEvent, TruncatedStreamThrowsAndChangesNothing)
{
    const ReplayEvent full[] = {
        At(ReplayEvent::InitActionPress(1), 0),
        At(ReplayEvent::InitTargetAngle(0.5f), 12),
        At(ReplayEvent::InitNone(), 7),
        At(ReplayEvent::Init(ReplayEvent::kSyncCheck, 1.0f, 2.0f), 5),
        At(ReplayEvent::Init(ReplayEvent::kPaddleState, 0.5f, 1.0f), 8),
    };
    // A sentinel of another kind, update and arguments, so any field a partial read touched would
    // show.
    const ReplayEvent sentinel = At(ReplayEvent::Init(ReplayEvent::kCue, 9.0f, 8.0f), 77);
    for (const ReplayEvent& event : full)
    {
        const Bytes bytes = Write(event, 17);
        // Every length short of the whole event, zero included, must throw.
        for (size_t length = 0; length < bytes.size(); ++length)
        {
            const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
            ReplayEvent target = sentinel;
            // The sync is built here instead of calling Read, so target survives the throw and can
            // be inspected.
            DataSync sync;
            sync.SetReaderBytes(cut);
            sync.SetVersion(17);
            EXPECT_THROW(target.Sync(sync), OakException) << "type " << event.mType << " length " << length;
            EXPECT_EQ(target.mType, sentinel.mType);
            EXPECT_EQ(target.mUpdate, sentinel.mUpdate);
            EXPECT_EQ(target.mA, sentinel.mA);
            EXPECT_EQ(target.mB, sentinel.mB);
        }
    }
}

// Events follow each other in one stream, each read where the last ended.
TEST(ReplayEvent, ListOfEventsReadsBackInOrder)
{
    std::vector<ReplayEvent> events = {
        At(ReplayEvent::InitRotatePaddle(0.125f), 1), At(ReplayEvent::InitActionRelease(1), 2),
        At(ReplayEvent::InitNone(), 3), At(ReplayEvent::Init(ReplayEvent::kBallVelocity, 1.0f, 2.0f), 4),
        At(ReplayEvent::InitActionPress(2), 5)};
    // Rotate 9, release 5 or 9, none 5, velocity 13 and press 9 bytes add up to 41 at version 15
    // and 45 at version 17.
    for (int version : {15, 17})
    {
        DataSync writer;
        writer.SetWriterMemory(64);
        writer.SetVersion(version);
        for (ReplayEvent event : events)
            event.Sync(writer);
        const Bytes bytes(writer.GetWriter()->GetData(), writer.GetWriter()->GetData() + writer.GetWriter()->GetLength());
        EXPECT_EQ(bytes.size(), version == 15 ? 41u : 45u);
        DataSync reader;
        reader.SetReaderBytes(bytes);
        reader.SetVersion(version);
        for (const ReplayEvent& expected : events)
        {
            ReplayEvent event;
            event.Sync(reader);
            EXPECT_EQ(event.mType, expected.mType);
            EXPECT_EQ(event.mUpdate, expected.mUpdate);
            EXPECT_EQ(event.mA, expected.mA) << "type " << expected.mType << " version " << version;
        }
        // The reader must stop exactly at the end, proving that no event consumed too few or too
        // many bytes.
        EXPECT_EQ(reader.GetReader()->GetPos(), reader.GetReader()->GetLength());
    }
}

// A type beyond one byte travels as its low 8 bits, with the floats of the
// kind a reader takes it for, so the stream stays readable.
TEST(ReplayEvent, TypeTravelsAsItsLowByte)
{
    // Type 256 plus the sync-check kind has the sync-check kind as its low byte. It is written
    // with two floats and reads back as a plain sync check.
    ReplayEvent event = At(ReplayEvent::Init(256 + ReplayEvent::kSyncCheck, 1.0f, 2.0f), 3);
    const Bytes bytes = Write(event, 17);
    EXPECT_EQ(Hex(bytes), "04 03 00 00 00 00 00 80 3F 00 00 00 40");
    const ReplayEvent back = Read(bytes, 17);
    EXPECT_EQ(back.mType, ReplayEvent::kSyncCheck);
    EXPECT_EQ(back.mB, 2.0f);
}

TEST(InsertEventSorted, KeepsUpdateOrderAndSyncChecksFirst)
{
    using Pairs = std::vector<std::pair<int, int>>;  // (update, type)
    auto make = [](const Pairs& pairs) {
        std::vector<ReplayEvent> events;
        for (const auto& p : pairs)
            events.push_back(At(ReplayEvent::Init(p.second, 0.0f, 0.0f), p.first));
        return events;
    };
    struct Case
    {
        Pairs list;
        int update, type;
        Pairs expected;
        size_t newAt;
    };
    const Pairs common = {{49, 0}, {50, 4}, {50, 6}, {50, 0}};
    // Type 4 goes after earlier updates and after any type 4 already at its update, but before the
    // other kinds there. Any other type goes after every event with its update. An empty list
    // takes the event at 0, and negative updates order as plain numbers.
    const Case cases[] = {
        {common, 50, 4, {{49, 0}, {50, 4}, {50, 4}, {50, 6}, {50, 0}}, 2},
        {common, 50, 6, {{49, 0}, {50, 4}, {50, 6}, {50, 0}, {50, 6}}, 4},
        {{{49, 0}, {50, 4}}, 49, 4, {{49, 4}, {49, 0}, {50, 4}}, 0},
        {{}, 3, 4, {{3, 4}}, 0},
        {common, 51, 0, {{49, 0}, {50, 4}, {50, 6}, {50, 0}, {51, 0}}, 4},
        {common, 10, 6, {{10, 6}, {49, 0}, {50, 4}, {50, 6}, {50, 0}}, 0},
        // Signed update numbers.
        {{{-2, 0}, {5, 0}}, -1, 4, {{-2, 0}, {-1, 4}, {5, 0}}, 1},
    };
    for (const Case& k : cases)
    {
        std::vector<ReplayEvent> events = make(k.list);
        ReplayEvent added = ReplayEvent::Init(k.type, 7.0f, 8.0f);
        added.mUpdate = 12345;  // the given update number wins
        InsertEventSorted(events, added, k.update);
        ASSERT_EQ(events.size(), k.expected.size());
        for (size_t i = 0; i < events.size(); ++i)
        {
            EXPECT_EQ(events[i].mUpdate, k.expected[i].first) << i;
            EXPECT_EQ(events[i].mType, k.expected[i].second) << i;
        }
        // Update and type can match neighbours, so the arguments 7 and 8 identify the inserted
        // event.
        EXPECT_EQ(events[k.newAt].mA, 7.0f) << "the new event lands at " << k.newAt;
    }
}
