/*
 * Sound-test helpers: the bytes of a sound fixture, a generated Ogg Vorbis sine, a scope that
 * selects the audio layer's no-output device, and a manual mix that drives output in its place.
 */
#include "tests/support/SoundTestFiles.h"

#include "sound/AudioDevice.h"

#include "AudioLib.h"
#include "VorbisEncoder.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace Lark
{

std::string SoundFixture(const std::string& name)
{
    std::ifstream in(std::string(GLIMMER_TEST_DATA_DIR) + "/fixtures/sound/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string MakeOggFile(uint32_t frames, uint32_t channels, uint32_t frequency)
{
    std::vector<int16_t> pcm(size_t(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c)
            pcm[size_t(i) * channels + c] = int16_t(std::lround(9000.0 * std::sin(2.0 * M_PI * 440.0 * i / frequency)));
    std::string out;
    AudioLib::EncodeOggVorbis(pcm, channels, frequency, 0.2f, out);
    return out;
}

NoOutputDeviceScope::NoOutputDeviceScope()
{
    SetAudioDeviceNumber(AudioLib::kNoOutputDevice);
}

NoOutputDeviceScope::~NoOutputDeviceScope()
{
    // Puts back the default device, not whatever was set before the scope.
    SetAudioDeviceNumber(AudioLib::kDefaultDevice);
}

void MixAudio(uint32_t frames)
{
    // Two samples per frame for stereo output; the mixed samples are discarded.
    std::vector<int16_t> out(size_t(frames) * 2);
    AudioLib::MixOutput(out.data(), frames);
}

}
