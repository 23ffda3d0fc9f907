#include "net/NetVOIPOpus.h"

#include "dialogs/OptionsDialog.h"
#include "net/VoiceTestSource.h"
#include "sound/SoundManager.h"
#include "streams/DataReader.h"
#include "../../LarkAppFramework/tests/support/SilentSoundInstance.h"

#include <gtest/gtest.h>
#include <opus.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace Lark
{
namespace
{

// The playback stream: keeps every byte pushed into it.
class RecordingStream : public SilentSoundInstance
{
public:
    void PutStreamData(const void* data, int32_t byteCount) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        mBytes.insert(mBytes.end(), bytes, bytes + byteCount);
    }
    std::vector<uint8_t> mBytes;
};

class StreamSounds : public SoundManager
{
public:
    SoundInstance* GetStreamingSoundInstance(int32_t frequency, int32_t channels, int32_t) override
    {
        mFrequency = frequency;
        mChannels = channels;
        return &mStream;
    }
    RecordingStream mStream;
    int32_t mFrequency = 0;
    int32_t mChannels = 0;
};

struct PacketLog : NetVOIPListener
{
    void OnVoiceData(const uint8_t* bytes, int length) override { mPackets.emplace_back(bytes, bytes + length); }
    std::vector<std::vector<uint8_t>> mPackets;
};

constexpr int kFrameBytes = 1440;  // one decoded 60 ms frame
constexpr int kPacketPCM = 7200;   // PCM bytes of one packet

// One chat on a test source, started, at a given voice volume.
struct Chat
{
    explicit Chat(float volume = 0.5f, bool opens = true)
    {
        NetVOIP::sFrameLengthMs = 60;
        NetVOIP::sFramesPerPacket = 5;
        NetVOIP::SetVolume(volume);
        auto capture = std::make_unique<VoiceTestSource>(false, opens);
        mSource = capture.get();
        mVoice = std::make_unique<NetVOIPOpus>(&mSounds, &mLog, std::move(capture));
        mStarted = mVoice->Start();
    }
    ~Chat() { NetVOIP::SetVolume(0.0f); }

    // A tone loud enough to count as speech (peak 3000).
    void FeedLoud(int samples)
    {
        for (int i = 0; i < samples; ++i)
            mSource->Feed(int16_t((i % 24 < 12) ? 3000 : -3000), 1);
    }
    void Receive(const std::vector<uint8_t>& bytes)
    {
        DataReader reader;
        reader.OpenMemory(bytes.data(), int(bytes.size()), false);
        mVoice->ReceivePacket(reader);
    }

    StreamSounds mSounds;
    PacketLog mLog;
    VoiceTestSource* mSource = nullptr;
    std::unique_ptr<NetVOIPOpus> mVoice;
    bool mStarted = false;
};

// A real packet of sequence number s from a sender chat.
std::vector<uint8_t> MakePacket(uint32_t sequence)
{
    static std::vector<uint8_t> model;
    if (model.empty())
    {
        const float volume = NetVOIP::GetVolume();
        std::unique_ptr<Chat> sender = std::make_unique<Chat>();
        sender->FeedLoud(kPacketPCM / 2);
        sender->mVoice->Update();
        model = sender->mLog.mPackets.at(0);
        sender.reset();
        NetVOIP::SetVolume(volume);
    }
    std::vector<uint8_t> packet = model;
    for (int i = 0; i < 4; ++i)
        packet[size_t(i)] = uint8_t(sequence >> (8 * i));
    return packet;
}

TEST(NetVOIP, StartMakesAQuietStreamAtTheVoiceRateAndTurnsTheMicrophoneOn)
{
    Chat chat;
    ASSERT_TRUE(chat.mStarted);
    EXPECT_TRUE(chat.mVoice->IsEnabled());
    EXPECT_TRUE(chat.mVoice->IsActive());
    EXPECT_TRUE(chat.mVoice->IsRecording());
    EXPECT_FALSE(chat.mSource->IsPaused());
    EXPECT_EQ(chat.mSounds.mFrequency, 12000);
    EXPECT_EQ(chat.mSounds.mChannels, 1);
}

TEST(NetVOIP, WithoutACaptureDeviceTheChatDoesNotStart)
{
    Chat chat(0.5f, false);
    EXPECT_FALSE(chat.mVoice->IsEnabled());
    EXPECT_FALSE(chat.mStarted);
}

TEST(NetVOIP, APacketCarriesItsSequenceAndFiveSixtyMillisecondOpusFrames)
{
    Chat chat;
    chat.FeedLoud(2 * kPacketPCM / 2);
    chat.mVoice->Update();
    chat.mVoice->Update();
    ASSERT_EQ(chat.mLog.mPackets.size(), 2u);
    for (uint32_t n = 0; n < 2; ++n)
    {
        const std::vector<uint8_t>& packet = chat.mLog.mPackets[n];
        ASSERT_LE(packet.size(), 509u);
        EXPECT_EQ(packet[0], n + 1);
        EXPECT_EQ(packet[1], 0);
        EXPECT_EQ(packet[2], 0);
        EXPECT_EQ(packet[3], 0);
        size_t at = 4;
        for (int frame = 0; frame < 5; ++frame)
        {
            ASSERT_LT(at, packet.size());
            const int length = packet[at++];
            ASSERT_GT(length, 0);
            ASSERT_LE(length, 100);
            ASSERT_LE(at + size_t(length), packet.size());
            EXPECT_EQ(opus_packet_get_nb_samples(&packet[at], length, 12000), 720) << "frame " << frame;
            at += size_t(length);
        }
        EXPECT_EQ(at, packet.size());
    }
}

TEST(NetVOIP, TheBacklogIsCutToTwoPackets)
{
    struct Case
    {
        int quietBytes; // captured first (silent), then loud bytes
        int loudBytes;
        int left;       // bytes still captured after one update
        bool sent;
    };
    const Case cases[] = {
        {0, 7198, 7198, false},     // less than a packet: wait
        {0, 7200, 0, true},
        {7200, 7198, 7198, false},  // 14398: no cut, the quiet packet goes first
        {5600, 14400, 7200, true},  // 20000: the 5600 quiet bytes are dropped
        {0, 20000, 7200, true},
    };
    for (const Case& c : cases)
    {
        Chat chat;
        chat.mSource->Feed(0, c.quietBytes / 2);
        chat.FeedLoud(c.loudBytes / 2);
        chat.mVoice->Update();
        EXPECT_EQ(chat.mSource->GetAvailable(), c.left) << c.quietBytes << "+" << c.loudBytes;
        EXPECT_EQ(chat.mLog.mPackets.size(), c.sent ? 1u : 0u) << c.quietBytes << "+" << c.loudBytes;
    }
}

TEST(NetVOIP, SpeechKeepsPacketsFlowingForFiftyUpdates)
{
    // A silent microphone sends nothing; 500 is not yet speech.
    {
        Chat chat;
        chat.mSource->Feed(500, kPacketPCM / 2);
        chat.mVoice->Update();
        EXPECT_TRUE(chat.mLog.mPackets.empty());
    }
    // One sample of 501, then silence whose packet is ready at update n.
    for (int n : {2, 50, 51})
    {
        Chat chat;
        chat.mSource->Feed(0, kPacketPCM / 2 - 1);
        chat.mSource->Feed(-501, 1);
        chat.mVoice->Update();
        ASSERT_EQ(chat.mLog.mPackets.size(), 1u);
        for (int update = 2; update < n; ++update)
            chat.mVoice->Update();
        chat.mSource->Feed(0, kPacketPCM / 2);
        chat.mVoice->Update();
        EXPECT_EQ(chat.mLog.mPackets.size(), n <= 50 ? 2u : 1u) << "silence at update " << n;
    }
}

TEST(NetVOIP, SequenceGapsAreConcealedOrDropped)
{
    struct Case
    {
        uint32_t second;
        size_t bytesAfter; // bytes in the stream after the second packet
        uint32_t expected; // next expected after it
    };
    const size_t onePacket = 5 * kFrameBytes;
    const Case cases[] = {
        {6, 2 * onePacket, 7},
        {7, 3 * onePacket, 8},    // one lost packet concealed (five frames)
        {15, 11 * onePacket, 16}, // nine concealed
        {16, onePacket, 6},       // ten lost: dropped, the line stays
        {20, onePacket, 6},
        {5, onePacket, 6},        // repeated
        {4, onePacket, 6},        // late
    };
    for (const Case& c : cases)
    {
        Chat chat;
        chat.Receive(MakePacket(5));
        ASSERT_EQ(chat.mSounds.mStream.mBytes.size(), onePacket);
        chat.Receive(MakePacket(c.second));
        EXPECT_EQ(chat.mSounds.mStream.mBytes.size(), c.bytesAfter) << "5 then " << c.second;
        EXPECT_EQ(chat.mVoice->GetNextExpected(), c.expected) << "5 then " << c.second;
    }
    // After a long loss the sender's stream is taken again once three
    // packets in a row confirm its new line.
    Chat chat;
    chat.Receive(MakePacket(5));
    chat.Receive(MakePacket(20));
    chat.Receive(MakePacket(21));
    EXPECT_EQ(chat.mSounds.mStream.mBytes.size(), onePacket);
    chat.Receive(MakePacket(22));
    EXPECT_EQ(chat.mSounds.mStream.mBytes.size(), 2 * onePacket);
    EXPECT_EQ(chat.mVoice->GetNextExpected(), 23u);
}

// Anyone who knows both addresses can send voice datagrams: each forged
// packet far from the stream costs itself only, two in a row included, and
// the opponent's next packet plays.
TEST(NetVOIP, ForgedPacketsCostOnlyThemselves)
{
    const size_t onePacket = 5 * kFrameBytes;
    const std::vector<std::vector<uint32_t>> forgeries = {
        {0xF0000000u, 0xF0000001u}, // far ahead, in a row
        {0x7FFFFFFFu, 3000u},       // far ahead, apart
        {0xFFFFFF00u, 0xFFFFFF01u}, // far behind (the numbers wrap)
        {0u, 1u},
    };
    for (const std::vector<uint32_t>& forged : forgeries)
    {
        Chat chat;
        chat.Receive(MakePacket(5));
        for (uint32_t sequence : forged)
            chat.Receive(MakePacket(sequence));
        EXPECT_EQ(chat.mSounds.mStream.mBytes.size(), onePacket) << forged[0];
        chat.Receive(MakePacket(6));
        chat.Receive(MakePacket(7));
        EXPECT_EQ(chat.mSounds.mStream.mBytes.size(), 3 * onePacket) << forged[0];
        EXPECT_EQ(chat.mVoice->GetNextExpected(), 8u) << forged[0];
    }
}

TEST(NetVOIP, VolumeZeroStopsBothWays)
{
    Chat chat;
    NetVOIP::SetVolume(0.0f);
    chat.mVoice->Update();
    EXPECT_FALSE(chat.mVoice->IsRecording());
    EXPECT_TRUE(chat.mSource->IsPaused());
    chat.FeedLoud(kPacketPCM / 2);
    chat.mVoice->Update();
    EXPECT_TRUE(chat.mLog.mPackets.empty());
    chat.Receive(MakePacket(3));
    EXPECT_TRUE(chat.mSounds.mStream.mBytes.empty());
    EXPECT_EQ(chat.mVoice->GetNextExpected(), 0u);

    NetVOIP::SetVolume(0.25f);
    chat.mVoice->Update();
    EXPECT_TRUE(chat.mVoice->IsRecording());
    EXPECT_FALSE(chat.mSource->IsPaused());
    chat.FeedLoud(kPacketPCM / 2);
    chat.mVoice->Update();
    EXPECT_EQ(chat.mLog.mPackets.size(), 1u);
}

TEST(NetVOIP, TheOptionsDialogSeesTheRunningChat)
{
    NetVOIP::InstallOptionsHooks();
    const OptionsDialog::VoiceChatHooks& hooks = OptionsDialog::sVoice;
    EXPECT_FALSE(hooks.mExists());
    const std::vector<uint8_t> packet = MakePacket(1);
    {
        Chat chat;
        EXPECT_TRUE(hooks.mExists());
        hooks.mSetVolume(0.4f);
        EXPECT_FLOAT_EQ(hooks.mGetVolume(), 0.4f);
        chat.FeedLoud(kPacketPCM / 2);
        chat.mVoice->Update();
        EXPECT_NEAR(hooks.mLevel(1), 3000.0f / 32768.0f, 1e-6);
        EXPECT_EQ(hooks.mLevel(0), 0.0f);
        chat.Receive(packet);
        EXPECT_GT(hooks.mLevel(0), 0.0f);
        hooks.mSetMonitoring(true);
        EXPECT_TRUE(chat.mVoice->IsMonitoring());
        hooks.mPlayTestSound(0.5f); // no application: nothing to play
    }
    EXPECT_FALSE(hooks.mExists());
    OptionsDialog::sVoice = OptionsDialog::VoiceChatHooks();
}

TEST(NetVOIP, HostilePacketsAreSkippedWithoutHarm)
{
    const std::vector<std::vector<uint8_t>> packets = {
        {},
        {1},
        {1, 0, 0},
        {1, 0, 0, 0},               // sequence only: nothing changes
        {2, 0, 0, 0, 200, 1, 2, 3}, // a length past the end
        {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {4, 0, 0, 0, 255, 0xFF, 0xFF},
    };
    Chat chat;
    for (const std::vector<uint8_t>& packet : packets)
        chat.Receive(packet);
    EXPECT_TRUE(chat.mSounds.mStream.mBytes.empty());

    // Many tiny frames in one packet play no more than a packet's frames.
    std::vector<uint8_t> many = {9, 0, 0, 0};
    const std::vector<uint8_t> good = MakePacket(1);
    for (int i = 0; i < 40; ++i)
    {
        many.push_back(good[4]);
        many.insert(many.end(), good.begin() + 5, good.begin() + 5 + good[4]);
    }
    chat.Receive(many);
    EXPECT_LE(chat.mSounds.mStream.mBytes.size(), size_t(5 * kFrameBytes));

    std::mt19937 random(59);
    for (int round = 0; round < 500; ++round)
    {
        chat.mSounds.mStream.mBytes.clear();
        std::vector<uint8_t> noise(random() % 520);
        for (uint8_t& byte : noise)
            byte = uint8_t(random());
        chat.Receive(noise);
    }
    SUCCEED();
}

}
}
