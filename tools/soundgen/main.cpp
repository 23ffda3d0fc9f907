// soundgen: synthesises the game's sounds and music and writes them into
// the data set: WAVE files through the sound manager's own writer, Ogg
// Vorbis files through libvorbisenc.
//
//   soundgen <data folder>
//
// Writes, below the folder (made when missing): one sounds/<name>.ogg for
// each of the game's sound ids (SOUND_POP -> sounds/pop.ogg), the four music
// loops music/interface.ogg, game.ogg, boss.ogg and winning_b.ogg, and the
// first start-up's sounds/click.wav, sounds/bounce.wav, sounds/chime.ogg
// and music/theme.ogg. Exits 1 when a file cannot be written. The same
// input always gives the same files.

#include "sound/DefSoundInfo.h"

#include "files/FileUtil.h"
#include "files/PathUtil.h"

#include "VorbisEncoder.h"
#include "SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

const double kPi = 3.14159265358979323846;

// Mono or stereo 16-bit PCM, written as a WAVE file by DefSoundInfo.
class PcmSound : public DefSoundInfo
{
public:
    PcmSound(std::vector<int16_t> pcm, uint16_t channels, uint32_t rate)
        : mPcm(std::move(pcm)), mChannels(channels), mRate(rate)
    {
    }
    bool GetFormat(uint32_t& length, uint16_t& channels, uint32_t& rate, uint16_t& bits) override
    {
        length = uint32_t(mPcm.size() * 2);
        channels = mChannels;
        rate = mRate;
        bits = 16;
        return true;
    }
    bool WriteData(FILE* file, uint32_t length) override
    {
        return std::fwrite(mPcm.data(), 1, length, file) == length;
    }

private:
    std::vector<int16_t> mPcm;
    uint16_t mChannels;
    uint32_t mRate;
};

int16_t ToPcm(double value)
{
    value = std::max(-1.0, std::min(1.0, value));
    return int16_t(std::lround(value * 32000.0));
}

// A short tick: a 2.4 kHz tone that dies within 40 ms.
std::vector<int16_t> MakeClick(uint32_t rate)
{
    std::vector<int16_t> pcm(rate * 40 / 1000);
    for (size_t i = 0; i < pcm.size(); ++i)
    {
        const double t = double(i) / rate;
        pcm[i] = ToPcm(0.6 * std::exp(-t * 120.0) * std::sin(2.0 * kPi * 2400.0 * t));
    }
    return pcm;
}

// A ball's bounce: a thump sliding from 180 Hz down to 70 Hz over 150 ms.
std::vector<int16_t> MakeBounce(uint32_t rate)
{
    std::vector<int16_t> pcm(rate * 150 / 1000);
    double phase = 0.0;
    for (size_t i = 0; i < pcm.size(); ++i)
    {
        const double t = double(i) / rate;
        phase += 2.0 * kPi * (70.0 + 110.0 * std::exp(-t * 25.0)) / rate;
        pcm[i] = ToPcm(0.8 * std::exp(-t * 22.0) * std::sin(phase));
    }
    return pcm;
}

// A bell: three partials of 880 Hz fading over 0.7 s.
std::vector<int16_t> MakeChime(uint32_t rate)
{
    std::vector<int16_t> pcm(rate * 700 / 1000);
    for (size_t i = 0; i < pcm.size(); ++i)
    {
        const double t = double(i) / rate;
        const double v = 0.5 * std::sin(2.0 * kPi * 880.0 * t) * std::exp(-t * 5.0) +
                         0.25 * std::sin(2.0 * kPi * 1320.0 * t) * std::exp(-t * 8.0) +
                         0.15 * std::sin(2.0 * kPi * 2217.0 * t) * std::exp(-t * 12.0);
        pcm[i] = ToPcm(v * std::min(1.0, t * 400.0));
    }
    return pcm;
}

// Eight seconds that loop: four chords, each a bar of arpeggio over a soft
// bass, the arpeggio to the left and the bass to the right of centre.
std::vector<int16_t> MakeTheme(uint32_t rate)
{
    // Semitones above A2 (110 Hz): Am, F, C, G.
    const int chords[4][3] = {{12, 15, 19}, {8, 12, 15}, {15, 19, 22}, {10, 14, 17}};
    const double bar = 2.0;
    const double step = bar / 8.0;
    const size_t frames = size_t(rate * bar * 4);
    std::vector<int16_t> pcm(frames * 2);
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = double(i) / rate;
        const int chord = int(t / bar) % 4;
        const int note = int(t / step) % 8;
        const double inNote = std::fmod(t, step);
        const int pitch = chords[chord][note % 3] + (note >= 6 ? 12 : 0);
        const double arp = 0.22 * std::sin(2.0 * kPi * 110.0 * std::pow(2.0, pitch / 12.0) * t) *
                           std::exp(-inNote * 6.0) * std::min(1.0, inNote * 200.0);
        const double bassHz = 55.0 * std::pow(2.0, chords[chord][0] / 12.0);
        const double bass = 0.25 * std::sin(2.0 * kPi * bassHz * t);
        pcm[2 * i] = ToPcm(arp * 0.8 + bass * 0.5);
        pcm[2 * i + 1] = ToPcm(arp * 0.4 + bass * 0.8);
    }
    return pcm;
}

bool WriteWave(const std::string& path, std::vector<int16_t> pcm, uint16_t channels, uint32_t rate)
{
    PcmSound sound(std::move(pcm), channels, rate);
    // Dated as now: a cache of an older build's file never matches it.
    return sound.WriteWaveFile(path, int64_t(std::time(nullptr)));
}

bool WriteOgg(const std::string& path, const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate,
              float quality)
{
    std::string bytes;
    if (!AudioLib::EncodeOggVorbis(pcm, channels, rate, quality, bytes))
        return false;
    return WriteBytesToFileMakeDirs(path, bytes.data(), long(bytes.size()));
}

}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: soundgen <data folder>\n");
        return 1;
    }
    const std::string folder = AppendPathSeparator(argv[1]);
    MakeDirectoryTree(folder + "sounds");
    MakeDirectoryTree(folder + "music");
    bool ok = WriteWave(folder + "sounds/click.wav", MakeClick(22050), 1, 22050);
    ok = WriteWave(folder + "sounds/bounce.wav", MakeBounce(22050), 1, 22050) && ok;
    ok = WriteOgg(folder + "sounds/chime.ogg", MakeChime(44100), 1, 44100, 0.4f) && ok;
    ok = WriteOgg(folder + "music/theme.ogg", MakeTheme(44100), 2, 44100, 0.2f) && ok;
    for (const std::string& id : SoundSynth::EffectIds())
    {
        SynthSound sound;
        ok = SoundSynth::MakeEffect(id, sound) &&
             WriteOgg(folder + "sounds/" + SoundSynth::FileBase(id) + ".ogg", sound.mPcm, sound.mChannels,
                      sound.mRate, 0.3f) &&
             ok;
    }
    const char* const tracks[4] = {"interface", "game", "boss", "winning_b"};
    for (int track = 1; track <= 4; ++track)
    {
        SynthSound music;
        ok = SoundSynth::MakeMusic(track, music) &&
             WriteOgg(folder + "music/" + tracks[track - 1] + ".ogg", music.mPcm, music.mChannels, music.mRate,
                      0.1f) &&
             ok;
    }
    if (!ok)
    {
        std::fprintf(stderr, "soundgen: could not write the sounds into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
