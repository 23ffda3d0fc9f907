#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Lark
{

// A synthesised sound: interleaved 16-bit PCM.
struct SynthSound
{
    std::vector<int16_t> mPcm;
    uint16_t mChannels = 1;
    uint32_t mRate = 44100;

    size_t Frames() const { return mChannels == 0 ? 0 : mPcm.size() / mChannels; }
};

// The game's sound effects and music loops, made from oscillators, noise and
// envelopes. The same name always gives the same samples (the noise comes
// from a generator seeded by the name).
class SoundSynth
{
public:
    // The effect for a sound resource id ("SOUND_POP"); false for a name
    // that is not one of the game's sounds.
    static bool MakeEffect(const std::string& soundId, SynthSound& out);
    // Music track 1 (menus), 2 (play), 3 (boss) or 4 (a won round), made to
    // loop; false for any other number.
    static bool MakeMusic(int track, SynthSound& out);
    // Every sound id the game names, in resource-id order.
    static std::vector<std::string> EffectIds();
    // "SOUND_POP" -> "pop": the file's base name in the "sounds" folder.
    static std::string FileBase(const std::string& soundId);
};

}
