/*
 * Tests FrameTime, a float counter moved by the global time step, and VersionedFrameTime, which
 * reads and writes narrower integer forms in streams older than a given version. A scope guard
 * sets gTimeStep for each test and restores it afterwards. A reader helper sets bytes and a
 * version, and a float helper takes the expected bytes from DataSync's own float encoding.
 */
#include "common/FrameTime.h"
#include "common/VersionedFrameTime.h"

#include "PhysObj.h"
#include "streams/DataSync.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace Lark;

namespace
{
// Sets the global time step for one test and puts it back after.
class TimeStepScope
{
public:
    // The previous step is kept and restored, so other tests see their own time step.
    explicit TimeStepScope(float step) : mSaved(gTimeStep) { gTimeStep = step; }
    ~TimeStepScope() { gTimeStep = mSaved; }

private:
    float mSaved;
};

// A reader over the bytes at the given stream version.
void ReadBytes(DataSync& sync, const std::vector<uint8_t>& bytes, int version)
{
    // The bytes are set before the version, and the version decides which width the read takes.
    sync.SetReaderBytes(bytes);
    sync.SetVersion(version);
}

std::vector<uint8_t> FloatBytes(float value)
{
    DataSync writer;
    writer.SetWriterMemory(16);
    writer.SyncFloat(value);
    std::vector<uint8_t> out(writer.GetWriter()->GetData(),
                             writer.GetWriter()->GetData() + writer.GetWriter()->GetLength());
    return out;
}
}

// With a step of 1, the counter is cut off at 0 and reports done on reaching it: 0.5 gives 0 and
// done, 3 gives 2 and not done, 1 reaches 0 exactly and is done. Starts of 0 or −2 also end at 0,
// done.
TEST(FrameTime, CountDownStopsAtZeroAndSaysWhenItRanOut)
{
    TimeStepScope step(1.0f);
    struct Case
    {
        float start;
        float left;
        bool done;
    };
    const Case cases[] = {
        {0.5f, 0.0f, true}, {3.0f, 2.0f, false}, {1.0f, 0.0f, true}, {0.0f, 0.0f, true}, {-2.0f, 0.0f, true}};
    for (const Case& c : cases)
    {
        FrameTime t(c.start);
        EXPECT_EQ(t.CountDown(), c.done) << c.start;
        EXPECT_EQ(t.Get(), c.left) << c.start;
    }
}

// A step of 0.25 from 2.0 needs 8 calls and finishes only on the eighth; the 100-call cap keeps a
// broken count-down from looping forever.
TEST(FrameTime, SlowMotionStretchesACountDown)
{
    TimeStepScope step(0.25f);
    FrameTime t(2.0f);
    int calls = 0;
    bool done = false;
    while (!done && calls < 100)
    {
        done = t.CountDown();
        ++calls;
    }
    EXPECT_EQ(calls, 8);
    EXPECT_EQ(t.Get(), 0.0f);
}

TEST(FrameTime, AdvanceAndRetreatReturnNewOrOldValue)
{
    TimeStepScope step(0.5f);
    FrameTime t;
    // Advance and Retreat return the new value, and the Post forms return the old one. From 0 with
    // a 0.5 step: 0.5, then 0.5 with 1.0 stored, then 0.5, then 0.5 with 0 stored.
    EXPECT_EQ(t.Advance(), 0.5f);
    EXPECT_EQ(t.PostAdvance(), 0.5f);
    EXPECT_EQ(t.Get(), 1.0f);
    EXPECT_EQ(t.Retreat(), 0.5f);
    EXPECT_EQ(t.PostRetreat(), 0.5f);
    EXPECT_EQ(t.Get(), 0.0f);
    EXPECT_EQ(t.Retreat(), -0.5f) << "retreating does not stop at 0";
    t.Assign(7.25f);
    EXPECT_EQ(t.Get(), 7.25f);
}

TEST(FrameTime, SyncWritesAFloatAndReadsItBack)
{
    FrameTime out(12.75f);
    DataSync writer;
    writer.SetWriterMemory(16);
    out.Sync(writer);
    // A FrameTime is synced as one 4-byte float.
    EXPECT_EQ(writer.GetWriter()->GetLength(), 4);
    DataSync reader;
    reader.SetReaderFromSync(writer);
    FrameTime in;
    in.Sync(reader);
    EXPECT_EQ(in.Get(), 12.75f);
}

// Each integer form reads the older width below the float-since version and
// a float from it on; Sync reads a float at any version.
TEST(VersionedFrameTime, OlderStreamsHoldTheIntegerWidthOfTheirForm)
{
    using SyncOp = void (VersionedFrameTime::*)(DataSync&);
    struct Case
    {
        const char* name;
        SyncOp op;
        int version;
        std::vector<uint8_t> bytes;
        float expected;
    };
    const std::vector<uint8_t> float23 = FloatBytes(23.5f);
    // Below version 23, a byte or short is read unsigned, so 0xFF gives 255 and 0xFFFF gives
    // 65535. A long is read signed and little-endian, so FE FF FF FF gives −2. From 23 on, each
    // form reads the float.
    const Case cases[] = {
        {"byte at 22", &VersionedFrameTime::SyncByteBefore, 22, {7}, 7.0f},
        {"byte 255 unsigned", &VersionedFrameTime::SyncByteBefore, 22, {0xFF}, 255.0f},
        {"byte at 23", &VersionedFrameTime::SyncByteBefore, 23, float23, 23.5f},
        {"short at 22", &VersionedFrameTime::SyncShortBefore, 22, {0xFF, 0xFF}, 65535.0f},
        {"short at 113", &VersionedFrameTime::SyncShortBefore, 113, float23, 23.5f},
        {"long at 0", &VersionedFrameTime::SyncLongBefore, 0, {0xFE, 0xFF, 0xFF, 0xFF}, -2.0f},
        {"long at 23", &VersionedFrameTime::SyncLongBefore, 23, float23, 23.5f},
        {"plain at 1", &VersionedFrameTime::Sync, 1, float23, 23.5f},
    };
    for (const Case& c : cases)
    {
        DataSync reader;
        ReadBytes(reader, c.bytes, c.version);
        // −1 is a value no case expects, so a pass proves the value came from the stream; 23 is
        // the version from which the float is used.
        VersionedFrameTime t(-1.0f, 23);
        (t.*c.op)(reader);
        EXPECT_EQ(t.Get(), c.expected) << c.name;
        // The position check proves each form consumed exactly its own width and no more.
        EXPECT_EQ(reader.GetReader()->GetPos(), static_cast<int>(c.bytes.size()))
            << c.name << ": bytes consumed";
    }
}

TEST(VersionedFrameTime, IntegerFormsCutTowardZeroWhenWritten)
{
    using SyncOp = void (VersionedFrameTime::*)(DataSync&);
    struct Case
    {
        const char* name;
        SyncOp op;
        float value;
        std::vector<uint8_t> bytes;
    };
    // Values are cut toward zero: 7.9 gives 7, 300.99 gives 300 (2C 01 little-endian), and −2.7
    // gives −2. 1e20 comes out as the largest 32-bit signed integer.
    const Case cases[] = {
        {"byte", &VersionedFrameTime::SyncByteBefore, 7.9f, {7}},
        {"short", &VersionedFrameTime::SyncShortBefore, 300.99f, {0x2C, 0x01}},
        {"long negative", &VersionedFrameTime::SyncLongBefore, -2.7f, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"long huge", &VersionedFrameTime::SyncLongBefore, 1e20f, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases)
    {
        DataSync writer;
        writer.SetWriterMemory(16);
        // Writing at version 22 is below the threshold of 23, so each form writes its integer
        // width.
        writer.SetVersion(22);
        VersionedFrameTime t(c.value, 23);
        (t.*c.op)(writer);
        const uint8_t* data = writer.GetWriter()->GetData();
        EXPECT_EQ(std::vector<uint8_t>(data, data + writer.GetWriter()->GetLength()), c.bytes) << c.name;
    }
}
