// Voice packets as the other machine sends them (message 14 after its type
// byte): uint32 sequence, then length-prefixed Opus frames. The input is a
// run of packets, each a uint16 little-endian size and that many bytes, fed
// to one receiving voice chat in order so that sequence gaps, concealment
// and decoder state carry over. A hostile packet is skipped: never a crash,
// a read past its end, or more than a packet's frames of sound.
#include "net/NetVOIPOpus.h"

#include "net/VoiceTestSource.h"
#include "sound/SoundManager.h"
#include "streams/DataReader.h"
#include "../../LarkAppFramework/tests/support/SilentSoundInstance.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace Lark;

namespace
{

// Counts the bytes each packet pushes into playback.
class CountingStream : public SilentSoundInstance
{
public:
    void PutStreamData(const void*, int32_t byteCount) override { mBytes += byteCount; }
    int64_t mBytes = 0;
};

class CountingSounds : public SoundManager
{
public:
    SoundInstance* GetStreamingSoundInstance(int32_t, int32_t, int32_t) override { return &mStream; }
    CountingStream mStream;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CountingSounds sounds;
    NetVOIP::sFrameLengthMs = 60;
    NetVOIP::sFramesPerPacket = 5;
    NetVOIP::SetVolume(1.0f);
    NetVOIPOpus voice(&sounds, nullptr, std::make_unique<VoiceTestSource>());
    if (!voice.Start())
        abort();
    // Ten packets concealed plus one decoded, five 60 ms frames each.
    const int64_t mostPerPacket = 10 * 5 * 1440;
    size_t at = 0;
    while (at + 2 <= size)
    {
        const size_t length = size_t(data[at]) | (size_t(data[at + 1]) << 8);
        at += 2;
        const size_t take = length < size - at ? length : size - at;
        DataReader reader;
        reader.OpenMemory(data + at, int(take), false);
        const int64_t before = sounds.mStream.mBytes;
        voice.ReceivePacket(reader);
        if (sounds.mStream.mBytes - before > mostPerPacket)
            abort();
        at += take;
    }
    NetVOIP::SetVolume(0.0f);
    return 0;
}
