// Voice between two reliable-UDP connections on loopback: the test tone one
// chat captures travels as unreliable duel messages (type 14) and the other
// chat decodes it into its playback stream, where the tone's pitch is found
// again.
#include "net/DataMsg.h"
#include "net/DuelMessages.h"
#include "net/NetVOIPOpus.h"
#include "net/VoiceTestSource.h"

#include "NetConnectionRUDP.h"
#include "NetMsg.h"
#include "sound/SoundManager.h"
#include "streams/DataReader.h"
#include "../../LarkAppFramework/tests/support/SilentSoundInstance.h"
#include "../../NetLib/tests/NetTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Lark;

namespace
{

class PCMStream : public SilentSoundInstance
{
public:
    void PutStreamData(const void* data, int32_t byteCount) override
    {
        const auto* samples = static_cast<const int16_t*>(data);
        mSamples.insert(mSamples.end(), samples, samples + byteCount / 2);
    }
    std::vector<int16_t> mSamples;
};

class PCMSounds : public SoundManager
{
public:
    SoundInstance* GetStreamingSoundInstance(int32_t, int32_t, int32_t) override { return &mStream; }
    PCMStream mStream;
};

// Sends each voice packet as the session manager does.
struct VoiceSender : NetVOIPListener
{
    explicit VoiceSender(NetConnection* connection) : mConnection(connection) {}
    void OnVoiceData(const uint8_t* bytes, int length) override
    {
        DataMsg msg(kDuelMsgVoice);
        msg.WriteBytes(bytes, length);
        SendDuelMsg(mConnection, msg);
        ++mSent;
    }
    NetConnection* mConnection;
    int mSent = 0;
};

// The signal's power at one frequency (Goertzel).
double PowerAt(const std::vector<int16_t>& samples, size_t from, double hz)
{
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / NetVOIPOpus::kRate);
    double s1 = 0.0;
    double s2 = 0.0;
    for (size_t i = from; i < samples.size(); ++i)
    {
        const double s0 = samples[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

}

TEST(NetVoiceLoopback, TheTestToneOfOneIsDecodedOnTheOther)
{
    RefPtr<NetConnectionRUDP> a = new NetConnectionRUDP();
    RefPtr<NetConnectionRUDP> b = new NetConnectionRUDP();
    ASSERT_TRUE(a->OpenSocket(0));
    ASSERT_TRUE(b->OpenSocket(0));
    ASSERT_TRUE(a->Connect(Loopback(uint16_t(b->GetLocalPort()))));
    ASSERT_TRUE(b->Connect(Loopback(uint16_t(a->GetLocalPort()))));
    ASSERT_TRUE(WaitUntil([&] {
        a->Update();
        b->Update();
        return a->IsConnected() && b->IsConnected();
    }));

    NetVOIP::sFrameLengthMs = 60;
    NetVOIP::sFramesPerPacket = 5;
    NetVOIP::SetVolume(1.0f);
    PCMSounds silentSide;
    VoiceSender sender(a.Get());
    NetVOIPOpus speaker(&silentSide, &sender, std::make_unique<VoiceTestSource>(true));
    PCMSounds listenerSide;
    NetVOIPOpus listener(&listenerSide, nullptr, std::make_unique<VoiceTestSource>());
    ASSERT_TRUE(speaker.Start());
    ASSERT_TRUE(listener.Start());

    // Four packets (1.2 s of tone) made at the game's pace of one capture
    // update per loop; each arrives as one unreliable datagram.
    const size_t wanted = 4 * 3600;
    EXPECT_TRUE(WaitUntil([&] {
        if (sender.mSent < 4)
            speaker.Update();
        a->Update();
        b->Update();
        while (RefPtr<NetMsg> msg = b->GetMsg())
        {
            DataReader in;
            msg->OpenReader(in);
            if (in.GetBytesLeft() > 0 && in.ReadByte() == kDuelMsgVoice)
                listener.ReceivePacket(in);
        }
        return listenerSide.mStream.mSamples.size() >= wanted;
    }));
    NetVOIP::SetVolume(0.0f);

    const std::vector<int16_t>& heard = listenerSide.mStream.mSamples;
    ASSERT_GE(heard.size(), wanted);
    // Past the codec's first frame, the tone stands far above its octaves.
    const double tone = PowerAt(heard, 720, VoiceTestSource::kToneHz);
    EXPECT_GT(tone, 20.0 * PowerAt(heard, 720, VoiceTestSource::kToneHz / 2.0));
    EXPECT_GT(tone, 20.0 * PowerAt(heard, 720, VoiceTestSource::kToneHz * 2.0));
    a->Disconnect(0);
    b->Disconnect(0);
}
