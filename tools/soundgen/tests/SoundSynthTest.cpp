/*
 * Tests the synthesiser against the game's own sound id table. Every effect and each of the four
 * music loops must be audible (effects) or long enough (music), and must survive an Ogg Vorbis
 * encode and decode with its frame count, channel count and rate unchanged. Unknown ids and track
 * numbers must be refused, and repeated calls must give identical samples. Decoding reads the
 * encoded bytes from memory through libvorbisfile callbacks.
 */
#include "SoundSynth.h"

#include "VorbisEncoder.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// Every sound id of the game's id table.
std::vector<std::string> GameSoundIds()
{
    std::vector<std::string> ids;
// Expanding the id list with these macros turns each sound entry into a push_back of its name as a
// string, while image and font entries expand to nothing.
#define GLIMMER_RESOURCE_IMAGE(name)
#define GLIMMER_RESOURCE_FONT(name)
#define GLIMMER_RESOURCE_SOUND(name) ids.push_back(#name);
#include "../../../game/common/ResourceIdList.inc"
#undef GLIMMER_RESOURCE_IMAGE
#undef GLIMMER_RESOURCE_FONT
#undef GLIMMER_RESOURCE_SOUND
    return ids;
}

struct MemoryFile
{
    const std::string* mBytes;
    size_t mPos = 0;
};

// Copies at most size*count bytes and returns the number of whole items copied. For example, with
// 100 bytes left, a request of 1 x 8192 returns 100, and a request at the end returns 0.
size_t ReadMemory(void* into, size_t size, size_t count, void* source)
{
    MemoryFile* file = static_cast<MemoryFile*>(source);
    const size_t want = size * count;
    const size_t left = file->mBytes->size() - file->mPos;
    const size_t n = want < left ? want : left;
    std::memcpy(into, file->mBytes->data() + file->mPos, n);
    file->mPos += n;
    return size == 0 ? 0 : n / size;
}

// Decodes an Ogg Vorbis file in memory through libvorbisfile to the end:
// the frames read, or -1 when it is not a readable file.
long DecodedFrames(const std::string& bytes, int& channels, long& rate)
{
    MemoryFile file{&bytes};
    // Only a read callback is given, so the stream is read as unseekable.
    ov_callbacks callbacks = {ReadMemory, nullptr, nullptr, nullptr};
    OggVorbis_File vf;
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0)
        return -1;
    const vorbis_info* info = ov_info(&vf, -1);
    channels = info->channels;
    rate = info->rate;
    long frames = 0;
    char buffer[8192];
    int section = 0;
    for (;;)
    {
        // Asks for little-endian, 2-byte, signed samples, so 8192 bytes of stereo count as 2048
        // frames.
        const long got = ov_read(&vf, buffer, sizeof(buffer), 0, 2, 1, &section);
        if (got < 0)
        {
            // A decode error makes the whole count -1, which never equals a real length.
            frames = -1;
            break;
        }
        if (got == 0)
            break;
        frames += got / (2 * channels);
    }
    ov_clear(&vf);
    return frames;
}

void ExpectRoundTrip(const SynthSound& sound, const std::string& what)
{
    ASSERT_GT(sound.Frames(), 0u) << what;
    std::string bytes;
    // Quality 0.3 matches what the tool uses for effects.
    ASSERT_TRUE(AudioLib::EncodeOggVorbis(sound.mPcm, sound.mChannels, sound.mRate, 0.3f, bytes)) << what;
    int channels = 0;
    long rate = 0;
    EXPECT_EQ(DecodedFrames(bytes, channels, rate), long(sound.Frames())) << what;
    EXPECT_EQ(channels, sound.mChannels) << what;
    EXPECT_EQ(rate, long(sound.mRate)) << what;
}

}

TEST(SoundSynth, EverySoundIdHasAnEffectThatDecodesToItsLength)
{
    const std::vector<std::string> ids = GameSoundIds();
    // Pins the table size, so adding or removing a sound id fails here until this count changes.
    ASSERT_EQ(ids.size(), 59u);
    EXPECT_EQ(SoundSynth::EffectIds(), ids);
    for (const std::string& id : ids)
    {
        SynthSound sound;
        ASSERT_TRUE(SoundSynth::MakeEffect(id, sound)) << id;
        // Audible, and no longer than a few seconds.
        EXPECT_LT(sound.Frames(), size_t(sound.mRate) * 3) << id;
        int16_t peak = 0;
        for (int16_t s : sound.mPcm)
            peak = std::max<int16_t>(peak, int16_t(s < 0 ? -s : s));
        EXPECT_GT(peak, 10000) << id;
        ExpectRoundTrip(sound, id);
    }
}

TEST(SoundSynth, MusicLoopsDecodeToTheirLength)
{
    for (int track = 1; track <= 4; ++track)
    {
        SynthSound music;
        ASSERT_TRUE(SoundSynth::MakeMusic(track, music));
        EXPECT_EQ(music.mChannels, 2);
        // At least four seconds a loop.
        EXPECT_GE(music.Frames(), size_t(music.mRate) * 4) << "track " << track;
        ExpectRoundTrip(music, "track " + std::to_string(track));
    }
}

TEST(SoundSynth, UnknownNamesAndTracksAreRefused)
{
    SynthSound sound;
    EXPECT_FALSE(SoundSynth::MakeEffect("SOUND_NOTHING", sound));
    // Ids are matched case-sensitively.
    EXPECT_FALSE(SoundSynth::MakeEffect("sound_pop", sound));
    EXPECT_FALSE(SoundSynth::MakeMusic(0, sound));
    EXPECT_FALSE(SoundSynth::MakeMusic(5, sound));
}

TEST(SoundSynth, SameNameGivesTheSameSamplesAndLowerCaseFileNames)
{
    SynthSound a, b;
    ASSERT_TRUE(SoundSynth::MakeEffect("SOUND_CRASH1", a));
    ASSERT_TRUE(SoundSynth::MakeEffect("SOUND_CRASH1", b));
    EXPECT_EQ(a.mPcm, b.mPcm);
    // FileBase strips the prefix and lower-cases the rest, keeping digits and underscores.
    EXPECT_EQ(SoundSynth::FileBase("SOUND_SCREENWIPE_ORB_IN"), "screenwipe_orb_in");
    EXPECT_EQ(SoundSynth::FileBase("SOUND_FANFARE3"), "fanfare3");
}
