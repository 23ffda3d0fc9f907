/*
 * Supplies test input: fixture files read from the build's test data directory, and sine waves
 * either as raw interleaved PCM or encoded to Ogg Vorbis with AudioLib's encoder. MakeOgg builds
 * on MakeSine with a fixed amplitude of 12000, so decoder tests can check the peak against that
 * number.
 */
#include "TestSounds.h"

#include "VorbisEncoder.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace AudioLibTest
{

std::string FixturePath(const std::string& name)
{
    // GLIMMER_TEST_DATA_DIR is a compile-time macro, so fixtures are located without reading any
    // runtime setting.
    return std::string(GLIMMER_TEST_DATA_DIR) + "/fixtures/" + name;
}

std::string ReadFixture(const std::string& name)
{
    std::ifstream in(FixturePath(name), std::ios::binary);
    std::ostringstream bytes;
    // Copies the whole stream buffer, which keeps every byte; opening in binary mode prevents
    // newline translation.
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<int16_t> MakeSine(uint32_t frames, uint32_t channels, uint32_t frequency, double toneHz,
                              double amplitude)
{
    std::vector<int16_t> pcm(size_t(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i)
    {
        // Frame i has the phase 2π·toneHz·i/frequency. At 440 Hz and 22050 Hz, frame 0 is 0, and
        // the wave repeats about every 50 frames.
        const double value = amplitude * std::sin(2.0 * M_PI * toneHz * i / frequency);
        for (uint32_t c = 0; c < channels; ++c)
            pcm[size_t(i) * channels + c] = int16_t(std::lround(value));
    }
    return pcm;
}

std::string MakeOgg(uint32_t frames, uint32_t channels, uint32_t frequency, double toneHz)
{
    std::string out;
    // The 0.3f passed here is the Vorbis quality. The resulting loss is what decoder tests allow
    // for when they compare peaks with a tolerance.
    AudioLib::EncodeOggVorbis(MakeSine(frames, channels, frequency, toneHz, 12000.0), channels, frequency, 0.3f,
                              out);
    return out;
}

}
