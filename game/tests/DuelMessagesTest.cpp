/*
 * Checks the duel network messages from both ends: the exact bytes each type writes, a level state
 * read back into another level, the send flags set per type, the events an update turns into,
 * reads of truncated messages, and the clamping of a peer's hello. Each message starts with the
 * type byte DataMsg writes, and the readers here skip that byte before calling Read. SendRecorder
 * overrides SendMsg to keep each sent message together with the batching and unreliable flags as
 * they stood at the call. BytesOf copies a writer's bytes and Hex turns them into text, so
 * failures print byte by byte.
 */
#include "net/DuelMessages.h"

#include "LevelPlayBench.h"
#include "core/OakException.h"
#include "net/DataMsg.h"
#include "NetAddr.h"
#include "NetConnection.h"
#include "streams/DataReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

using ByteList = std::vector<uint8_t>;

ByteList BytesOf(const DataWriter& writer)
{
    return ByteList(writer.GetData(), writer.GetData() + writer.GetLength());
}

std::string Hex(const ByteList& bytes)
{
    std::string text;
    // Room for two hex digits, a space and the terminator.
    char part[4];
    for (uint8_t b : bytes)
    {
        snprintf(part, sizeof(part), "%02X ", b);
        text += part;
    }
    return text;
}

// A connection that keeps what it is asked to send, with the two flags as
// they stood at the call.
class SendRecorder : public NetConnection
{
public:
    struct Sent
    {
        ByteList bytes;
        bool batching;
        bool unreliable;
    };
    // The flags are read during the call, so the test sees what SendDuelMsg set for that message.
    void SendMsg(DataWriter& msg, const NetAddr&) override
    {
        mSent.push_back({BytesOf(msg), IsBatching(), IsUnreliable()});
    }
    std::vector<Sent> mSent;
};

}

// Every type's bytes as the other machine reads them. The level states of
// types 0, 7 and 8 are the level's own stream; their heads are fixed here
// and the stream is read back below.
TEST(DuelMessages, GoldenBytesOfEachType)
{
    struct Case
    {
        int type;
        std::function<void(DataMsg&)> write;
        ByteList expected;
    };
    DuelHello hello;
    hello.mRemoteIndex = true;
    hello.mName = LarkString("Ann");
    hello.mPowerups = 0x41;
    hello.mLevelsReached = 12;
    hello.mTieBreak = 0x01020304;
    DuelHelloReply accepted;
    accepted.mAccepted = true;
    accepted.mName = LarkString("Bo");
    accepted.mPowerups = 0x2;
    accepted.mLevelsReached = 137;
    // The two flags share one byte, then two longs follow low byte first: 0x1234 goes out as 34 12
    // 00 00.
    DuelTurnParams params{true, false, 0x1234, 7};
    DuelUpdate bare;
    bare.mUpdate = 300;
    DuelUpdate full;
    full.mUpdate = 20;
    full.mHasStates = true;
    full.mVelocities = true;
    full.mPaddle = true;
    full.mBalls.push_back({1.0f, 2.0f, -1.0f, 0.5f});
    full.mPaddleAngle = 0.25f;
    full.mPaddleTarget = -2.0f;
    // A one-character string above the single-byte range, to check the other string form.
    LarkString wide;
    wide.AppendChar(0x20ACu);

    // Each case gives the type its message is built with; several types are checked more than once
    // with different field settings.
    const std::vector<Case> cases = {
        {1, [](DataMsg& m) { m.WriteLarkString(LarkString("Hi")); }, {0x01, 0x02, 0x00, 'H', 'i'}},
        {1, [&](DataMsg& m) { m.WriteLarkString(wide); }, {0x01, 0xFF, 0xFF, 0x01, 0x00, 0xAC, 0x20}},
        {2, [&](DataMsg& m) { params.Write(m); }, {0x02, 0x01, 0x34, 0x12, 0, 0, 0x07, 0, 0, 0}},
        {3, [](DataMsg& m) { WriteDuelBit(m, false); }, {0x03, 0x00}},
        {4, [&](DataMsg& m) { bare.Write(m); }, {0x04, 0x2C, 0x01, 0, 0}},
        {4, [&](DataMsg& m) { full.Write(m); },
         {0x04, 0x14, 0, 0, 0, 0x07, 0x01, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x80, 0xBF, 0, 0, 0, 0x3F,
          0, 0, 0x80, 0x3E, 0, 0, 0, 0xC0}},
        {5, [&](DataMsg& m) { hello.Write(m); },
         {0x05, 0x01, 0, 0, 0, 0x71, 0, 0, 0, 0x01, 0x03, 0x00, 'A', 'n', 'n', 0x41, 0, 0, 0, 0x0C, 0, 0, 0,
          0x04, 0x03, 0x02, 0x01}},
        {6, [&](DataMsg& m) { accepted.Write(m); },
         {0x06, 0x01, 0x02, 0x00, 'B', 'o', 0x02, 0, 0, 0, 0x89, 0, 0, 0}},
        {6, [](DataMsg& m) { DuelHelloReply().Write(m); }, {0x06, 0x00}},
        {9, [](DataMsg& m) { WriteDuelBit(m, true); }, {0x09, 0x01}},
        {10, [](DataMsg& m) { m.WriteLong(0x41); }, {0x0A, 0x41, 0, 0, 0}},
        {11, [](DataMsg& m) { DuelPlayerStatus{false, 3}.Write(m); }, {0x0B, 0x00, 0x03}},
        {11, [](DataMsg& m) { DuelPlayerStatus{true, 1}.Write(m); }, {0x0B, 0x01, 0x01}},
        {12, [](DataMsg& m) {
             // An action-press event at update 9, as the other machine receives it.
             ReplayEvent press = ReplayEvent::InitActionPress(1);
             press.mUpdate = 9;
             WriteDuelReplayEvent(m, press);
         },
         {0x0C, 0x01, 0x09, 0, 0, 0, 0, 0, 0x80, 0x3F}},
        {13, [](DataMsg& m) { DuelRematch{true, false}.Write(m); }, {0x0D, 0x01}},
        {13, [](DataMsg& m) { DuelRematch{false, true}.Write(m); }, {0x0D, 0x02}},
        // The marks in the bits after the answer: withdrawn, restarted; the
        // question they belong to in the top four bits.
        {13, [](DataMsg& m) { DuelRematch{false, true, true, false}.Write(m); }, {0x0D, 0x06}},
        {13, [](DataMsg& m) { DuelRematch{false, true, false, true}.Write(m); }, {0x0D, 0x0A}},
        {13, [](DataMsg& m) { DuelRematch{true, false, false, false, 1}.Write(m); }, {0x0D, 0x11}},
        {13, [](DataMsg& m) { DuelRematch{false, true, true, false, 15}.Write(m); }, {0x0D, 0xF6}},
        // The rematch mark after the transition and starter bits, then its
        // question in the next four.
        {8, [](DataMsg& m) { DuelNewLevel{false, true, true}.Write(m); }, {0x08, 0x06}},
        {8, [](DataMsg& m) { DuelNewLevel{true, false, true, 9}.Write(m); }, {0x08, 0x4D}},
        {14, [](DataMsg& m) { m.WriteByte(0xAA), m.WriteByte(0xBB); }, {0x0E, 0xAA, 0xBB}},
    };
    for (const Case& c : cases)
    {
        // DataMsg writes the type byte first, then the case adds its fields.
        DataMsg msg(c.type);
        c.write(msg);
        // Compared as hex text so a mismatch prints both byte lists.
        EXPECT_EQ(Hex(BytesOf(msg)), Hex(c.expected)) << "type " << c.type;
    }

    LevelPlayBench bench;
    bench.AddPaddle();
    bench.AddOrb(300.0f, 200.0f, kMaterialWood);
    // The first write settles the level's object order; the three messages
    // then carry the same stream.
    DataMsg settle(kDuelMsgGameState);
    WriteDuelLevelState(settle, *bench.mLevel);
    // Only this second write is compared; its bytes after the type byte are the stream the other
    // two messages must end with.
    DataMsg state(kDuelMsgGameState);
    WriteDuelLevelState(state, *bench.mLevel);
    DataMsg levelState(kDuelMsgLevelState);
    // The level-state type carries a long before the stream, so head7 is its type byte and 77 low
    // byte first.
    levelState.WriteLong(77);
    WriteDuelLevelState(levelState, *bench.mLevel);
    DataMsg newLevel(kDuelMsgNewLevel);
    // These two set flags write the single byte 0x03 that head8 expects after the type.
    DuelNewLevel{true, true}.Write(newLevel);
    WriteDuelLevelState(newLevel, *bench.mLevel);
    const ByteList stateBytes = BytesOf(state);
    const ByteList stream(stateBytes.begin() + 1, stateBytes.end());
    // More than eight bytes shows a real level was written rather than an empty stream.
    ASSERT_GT(stream.size(), 8u);
    ByteList head7 = {0x07, 77, 0, 0, 0};
    ByteList head8 = {0x08, 0x03};
    EXPECT_EQ(BytesOf(state)[0], 0x00);
    EXPECT_EQ(Hex(BytesOf(levelState)), Hex(head7) + Hex(stream));
    EXPECT_EQ(Hex(BytesOf(newLevel)), Hex(head8) + Hex(stream));
}

TEST(DuelMessages, ALevelStateComesBackWholeIntoAnotherLevel)
{
    LevelPlayBench bench;
    bench.AddPaddle();
    bench.AddOrb(300.0f, 200.0f, kMaterialWood);
    bench.AddOrb(500.0f, 250.0f, kMaterialWood);
    DataMsg msg(kDuelMsgNewLevel);
    DuelNewLevel{false, true}.Write(msg);
    WriteDuelLevelState(msg, *bench.mLevel);

    DataReader in;
    in.OpenMemory(msg.GetData(), msg.GetLength(), false);
    // Read back in write order: type byte, head, then the level stream.
    EXPECT_EQ(in.ReadByte(), kDuelMsgNewLevel);
    DuelNewLevel head;
    head.Read(in);
    EXPECT_FALSE(head.mTransition);
    EXPECT_TRUE(head.mStarterIsPlayer1);
    // A new level on the same logic, filled only by the stream.
    RefPtr<LevelInstance> copy(new LevelInstance(bench.mLogic.Get()));
    ReadDuelLevelState(in, *copy);
    EXPECT_EQ(copy->GetObjects().size(), bench.mLevel->GetObjects().size());
    // Nothing left over: the reader took exactly what the writer put.
    EXPECT_EQ(in.GetBytesLeft(), 0);

    // Cut short anywhere in the level stream: the level keeps what it had.
    RefPtr<LevelInstance> untouched(new LevelInstance(bench.mLogic.Get()));
    // Cut at 3, halfway and one byte short; after skipping the type byte and the one-byte head, a
    // cut at 3 leaves a single byte of stream.
    for (int cut : {3, msg.GetLength() / 2, msg.GetLength() - 1})
    {
        DataReader shortIn;
        shortIn.OpenMemory(msg.GetData(), cut, false);
        shortIn.Skip(2);
        EXPECT_THROW(ReadDuelLevelState(shortIn, *untouched), OakException) << "cut at " << cut;
        // The level stays empty, so a failed read applies nothing.
        EXPECT_TRUE(untouched->GetObjects().empty()) << "cut at " << cut;
    }
}

// Reliable types go out at once; replay events may share a packet; voice
// is one unreliable datagram and leaves the flags as they were.
TEST(DuelMessages, SendingSetsBatchingAndReliabilityByType)
{
    RefPtr<SendRecorder> connection(new SendRecorder());
    // Batching on and unreliable off before the loop; the expected flags then show that each send
    // sets its own.
    connection->SetBatching(true);
    connection->SetUnreliable(false);
    for (int type = 0; type < kDuelMsgTypeCount; ++type)
    {
        DataMsg msg(type);
        SendDuelMsg(connection.Get(), msg);
        const SendRecorder::Sent& sent = connection->mSent.back();
        // An empty message is just its type byte.
        EXPECT_EQ(sent.bytes, ByteList{static_cast<uint8_t>(type)});
        EXPECT_EQ(sent.unreliable, type == kDuelMsgVoice) << "type " << type;
        // Voice's batching is not checked here; it is tested below with batching set.
        if (type != kDuelMsgVoice)
        {
            EXPECT_EQ(sent.batching, type == kDuelMsgReplayEvent) << "type " << type;
        }
        // Unreliable is off again after every send, voice included, so voice turns back off the
        // flag it set.
        EXPECT_FALSE(connection->IsUnreliable()) << "type " << type;
    }
    // Voice leaves the batching flag as it found it.
    connection->SetBatching(true);
    DataMsg voice(kDuelMsgVoice);
    SendDuelMsg(connection.Get(), voice);
    EXPECT_TRUE(connection->mSent.back().batching);
    EXPECT_TRUE(connection->IsBatching());
    DataMsg dropped(kDuelMsgChat);
    // A null connection: the call must return without sending, and there is nothing to check.
    SendDuelMsg(nullptr, dropped);
}

// Ball states: positions and velocities of balls 0 to 2 become events,
// further balls are read past; the paddle is event 106.
TEST(DuelMessages, UpdateWithFiveBallsGivesEventsForTheFirstThree)
{
    // Ball i carries i, 10 + i, 20 + i and 30 + i, so each event's values show which ball and
    // field it came from.
    DuelUpdate sent;
    sent.mUpdate = 40;
    sent.mHasStates = true;
    sent.mVelocities = true;
    sent.mPaddle = true;
    for (int i = 0; i < 5; ++i)
        sent.mBalls.push_back({float(i), float(10 + i), float(20 + i), float(30 + i)});
    sent.mPaddleAngle = 1.5f;
    sent.mPaddleTarget = 2.5f;
    DataMsg msg(kDuelMsgUpdate);
    sent.Write(msg);

    DataReader in;
    in.OpenMemory(msg.GetData(), msg.GetLength(), false);
    in.ReadByte();
    DuelUpdate read;
    read.Read(in);
    // All five balls were read, though only three become events.
    EXPECT_EQ(in.GetBytesLeft(), 0);
    std::vector<ReplayEvent> events;
    read.ToEvents(events);
    // Each ball gives a position event 100 + i with its first two values and a velocity event 103
    // + i with the other two; ball 1 gives 101 (1, 11) and 104 (21, 31). Balls 3 and 4 give none,
    // and the paddle event 106 comes last with angle and target.
    const std::vector<std::vector<float>> expected = {
        {100, 0, 10}, {103, 20, 30}, {101, 1, 11}, {104, 21, 31}, {102, 2, 12}, {105, 22, 32}, {106, 1.5f, 2.5f}};
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ(events[i].mType, int(expected[i][0]));
        EXPECT_EQ(events[i].mA, expected[i][1]);
        EXPECT_EQ(events[i].mB, expected[i][2]);
        EXPECT_EQ(events[i].mUpdate, 40);
    }

    // Positions only: no velocity or paddle events; nothing after the update
    // number: no events at all.
    DuelUpdate positions;
    // Two balls without velocities or paddle give just their two position events.
    positions.mHasStates = true;
    positions.mBalls.resize(2);
    events.clear();
    positions.ToEvents(events);
    EXPECT_EQ(events.size(), 2u);
    DataMsg bare(kDuelMsgUpdate);
    bare.WriteLong(5);
    in.OpenMemory(bare.GetData(), bare.GetLength(), false);
    in.ReadByte();
    read.Read(in);
    // A message holding only the update number reads as one with no states.
    EXPECT_EQ(read.mUpdate, 5);
    EXPECT_FALSE(read.mHasStates);
}

// A message that ends early throws and leaves the record as it was.
TEST(DuelMessages, TruncatedFieldsThrowAndChangeNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(DataWriter&)> write;
        std::function<void(DataReader&)> read;
    };
    DuelHello hello;
    hello.mName = LarkString("Ann");
    DuelUpdate update;
    update.mHasStates = true;
    // Three balls, so the one-byte cut falls inside the last ball's data.
    update.mBalls.resize(3);
    const std::vector<Case> cases = {
        {"hello", [&](DataWriter& w) { hello.Write(w); },
         [](DataReader& r) {
             DuelHello h;
             // A marker set before reading must survive the throw, showing Read filled nothing.
             h.mTieBreak = 99;
             EXPECT_THROW(h.Read(r), OakException);
             EXPECT_EQ(h.mTieBreak, 99);
         }},
        {"update", [&](DataWriter& w) { update.Write(w); },
         [](DataReader& r) {
             DuelUpdate u;
             // Same marker check; the ball list must also stay empty.
             u.mUpdate = 99;
             EXPECT_THROW(u.Read(r), OakException);
             EXPECT_EQ(u.mUpdate, 99);
             EXPECT_TRUE(u.mBalls.empty());
         }},
        {"turn parameters", [](DataWriter& w) { DuelTurnParams{true, true, 5, 6}.Write(w); },
         [](DataReader& r) {
             DuelTurnParams p;
             EXPECT_THROW(p.Read(r), OakException);
             EXPECT_FALSE(p.mLevelEnded);
         }},
        {"replay event", [](DataWriter& w) { WriteDuelReplayEvent(w, ReplayEvent::InitCue(2)); },
         [](DataReader& r) { EXPECT_THROW(ReadDuelReplayEvent(r), OakException); }},
    };
    for (const Case& c : cases)
    {
        DataWriter whole;
        whole.OpenMemory(64);
        c.write(whole);
        DataReader in;
        // Every record is read with its last byte missing.
        in.OpenMemory(whole.GetData(), whole.GetLength() - 1, false);
        SCOPED_TRACE(c.name);
        c.read(in);
    }
}

// What a peer claims is brought into the game's ranges.
TEST(DuelMessages, HelloFieldsAreClamped)
{
    struct Case
    {
        const char* name;
        std::string sentName;
        int32_t levels;
        PowerupBits mask;
        std::string name_;
        int32_t levels_;
        PowerupBits mask_;
    };
    // 65534 characters still fit a two-byte length, so the name arrives whole and Clamp must cut
    // it.
    const std::string longName(65534, 'x');
    // Expected after Clamp: names cut to 30 characters and stripped of control characters, levels
    // brought into 0 to 137, and powerups masked to the bits Clamp is given.
    const std::vector<Case> cases = {
        {"plain", "Ann", 12, 0x41, "Ann", 12, 0x41},
        {"64 KB name", longName, 0, 0, std::string(30, 'x'), 0, 0},
        {"control characters", "A\x01n\x1Bn\n", 0, 0, "Ann", 0, 0},
        {"levels above the list", "A", 1000, 0, "A", 137, 0},
        {"negative levels", "A", -5, 0, "A", 0, 0},
        {"every bit", "A", 0, int32_t(0xFFFFFFFF), "A", 0, 0x1FFF},
    };
    for (const Case& c : cases)
    {
        DuelHello hello;
        hello.mName = LarkString(c.sentName);
        hello.mLevelsReached = c.levels;
        hello.mPowerups = c.mask;
        DataMsg msg(kDuelMsgHello);
        hello.Write(msg);
        DataReader in;
        in.OpenMemory(msg.GetData(), msg.GetLength(), false);
        in.ReadByte();
        DuelHello read;
        read.Read(in);
        // Clamp runs after Read; with 0x1FFF as the allowed mask, all 32 bits sent come back as
        // 0x1FFF.
        read.Clamp(0x1FFF);
        EXPECT_EQ(read.mName.ToStdString(), c.name_) << c.name;
        EXPECT_EQ(read.mLevelsReached, c.levels_) << c.name;
        EXPECT_EQ(read.mPowerups, c.mask_) << c.name;
    }
}
