/*
 * Tests Bass24MusicInterface against AudioLib without an output device. Each test writes a
 * generated Ogg song into a temporary folder that serves as the working directory. MixAudio
 * advances the mixer by output frames at 44100 Hz. Lengths and positions are bytes of decoded
 * 16-bit PCM: 4 bytes per stereo frame and 2 per mono frame. The tests cover loading from disk and
 * from a pack, playing to the end or looping, seeking, volume and amplify, pause and stop, and
 * songs that are damaged, cut or missing.
 */
#include "sound/Bass24MusicInterface.h"

#include "files/PakBuilder.h"
#include "files/PakFile.h"
#include "files/PakInterface.h"
#include "sound/Bass24MusicInfo.h"
#include "tests/support/SoundTestFiles.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WorkingFolder.h"

#include "AudioLib.h"

#include <gtest/gtest.h>

#include <string>

using namespace Lark;

namespace
{
// Half a second of stereo at 22050 Hz: 44100 bytes of PCM.
constexpr uint32_t kSongFrames = 11025;

class Bass24MusicInterfaceTest : public testing::Test
{
protected:
    // Every test starts with the half-second stereo song on disk.
    void SetUp() override { mFolder.Write("music/song.ogg", MakeOggFile(kSongFrames, 2, 22050)); }
    // Closes any pack and clears the global pack interface, so the next test loads from disk only.
    void TearDown() override
    {
        ClosePakFile();
        delete gPakInterface;
        gPakInterface = nullptr;
    }

    AudioLib::Handle StreamOf(int32_t id)
    {
        // Reaches the AudioLib stream that the interface keeps for a loaded song id.
        return static_cast<Bass24MusicInfo*>(mMusic->GetMusicInfo(id))->mStream;
    }

    // Members are built in declaration order and destroyed in reverse. mMusic therefore goes
    // first, while the no-output scope and the working folder still stand.
    NoOutputDeviceScope mNoOutput;
    TestFolder mFolder;
    WorkingFolder mWorking{mFolder.Path()};
    std::unique_ptr<Bass24MusicInterface> mMusic = std::make_unique<Bass24MusicInterface>();
};
}

TEST_F(Bass24MusicInterfaceTest, SongFromTheDiskPlaysToItsEndAndTellsIt)
{
    ASSERT_TRUE(mMusic->LoadMusic(0, "music/song.ogg"));
    // 11025 stereo frames × 4 bytes = 44100 bytes.
    EXPECT_EQ(AudioLib::ChannelGetLength(StreamOf(0), 0), int64_t(kSongFrames) * 4);
    mMusic->PlayMusic(0, 0, true);
    EXPECT_TRUE(mMusic->IsPlaying(0));
    EXPECT_FALSE(mMusic->CheckSongEnded());
    // Each song frame takes two output frames, so 22050 + 100 output frames pass the end.
    MixAudio(kSongFrames * 2 + 100); // the 22050 Hz song at 44100 Hz
    EXPECT_FALSE(mMusic->IsPlaying(0));
    EXPECT_TRUE(mMusic->CheckSongEnded());
    // The end is reported once; the second call sees it already consumed.
    EXPECT_FALSE(mMusic->CheckSongEnded());
}

TEST_F(Bass24MusicInterfaceTest, LoopingSongGoesOn)
{
    ASSERT_TRUE(mMusic->LoadMusic(0, "music/song.ogg"));
    mMusic->PlayMusic(0, 0, false);
    // 55125 output frames are 2.5 song lengths; a looping song is still playing.
    MixAudio(kSongFrames * 5);
    EXPECT_TRUE(mMusic->IsPlaying(0));
}

TEST_F(Bass24MusicInterfaceTest, SongInThePackIsReadThroughIt)
{
    std::string error;
    PakBuilder builder;
    const std::string ogg = MakeOggFile(kSongFrames, 1, 22050);
    ASSERT_TRUE(builder.AddFile("music/packed.ogg", std::vector<uint8_t>(ogg.begin(), ogg.end()), 1000, error));
    ASSERT_TRUE(builder.Write(mFolder.Path("data.pak"), error)) << error;
    ASSERT_TRUE(OpenPakFile(mFolder.Path("data.pak"), 0));
    ASSERT_NE(gPakInterface, nullptr);
    ASSERT_TRUE(mMusic->LoadMusic(1, "music/packed.ogg"));
    // The packed song is mono: 11025 × 2 = 22050 bytes.
    EXPECT_EQ(AudioLib::ChannelGetLength(StreamOf(1), 0), int64_t(kSongFrames) * 2);
    mMusic->PlayMusic(1, 0, true);
    MixAudio(4000);
    EXPECT_TRUE(mMusic->IsPlaying(1));
    // A file the pack does not hold comes from the disk.
    ASSERT_TRUE(mMusic->LoadMusic(2, "music/song.ogg"));
    EXPECT_EQ(AudioLib::ChannelGetLength(StreamOf(2), 0), int64_t(kSongFrames) * 4);
}

TEST_F(Bass24MusicInterfaceTest, PlayOffsetsRestartSeekOrContinue)
{
    ASSERT_TRUE(mMusic->LoadMusic(0, "music/song.ogg"));
    const AudioLib::Handle stream = StreamOf(0);
    mMusic->PlayMusic(0, 4096, false);
    EXPECT_EQ(AudioLib::ChannelGetPosition(stream, 0), 4096);
    MixAudio(2000); // 1000 frames of the song
    const int64_t standing = AudioLib::ChannelGetPosition(stream, 0);
    // 2000 output frames are 1000 song frames of 4 bytes, so 4096 + 4000 = 8096.
    EXPECT_EQ(standing, 4096 + 1000 * 4);
    // A negative start continues from the standing position; 0 rewinds.
    mMusic->PlayMusic(0, -1, false);
    EXPECT_EQ(AudioLib::ChannelGetPosition(stream, 0), standing);
    mMusic->PlayMusic(0, 0, false);
    EXPECT_EQ(AudioLib::ChannelGetPosition(stream, 0), 0);
    mMusic->SetPositionFromEnd(0, 400);
    // 44100 - 400 = 43700.
    EXPECT_EQ(AudioLib::ChannelGetPosition(stream, 0), int64_t(kSongFrames) * 4 - 400);
}

TEST_F(Bass24MusicInterfaceTest, PauseResumeStopAndVolume)
{
    ASSERT_TRUE(mMusic->LoadMusic(0, "music/song.ogg"));
    const AudioLib::Handle stream = StreamOf(0);
    mMusic->SetVolume(0.5);
    mMusic->PlayMusic(0, 0, false);
    float volume = 0.0f;
    ASSERT_TRUE(AudioLib::ChannelGetAttribute(stream, AudioLib::kAttribVolume, volume));
    EXPECT_FLOAT_EQ(volume, 0.5f);
    mMusic->SetSongVolume(0, 0.5);
    ASSERT_TRUE(AudioLib::ChannelGetAttribute(stream, AudioLib::kAttribVolume, volume));
    // Master 0.5 × song volume 0.5 gives a channel volume of 0.25.
    EXPECT_FLOAT_EQ(volume, 0.25f);
    mMusic->SetMusicAmplify(0, 1.5);
    ASSERT_TRUE(AudioLib::ChannelGetAttribute(stream, AudioLib::kAttribAmplify, volume));
    // AudioLib holds amplify in percent: 1.5 becomes 150.
    EXPECT_FLOAT_EQ(volume, 150.0f);

    mMusic->PauseMusic(0);
    EXPECT_TRUE(mMusic->IsActive(0));
    EXPECT_FALSE(mMusic->IsPlaying(0));
    mMusic->ResumeMusic(0);
    EXPECT_TRUE(mMusic->IsPlaying(0));
    mMusic->StopMusic(0);
    EXPECT_FALSE(mMusic->IsActive(0));
    mMusic->UnloadMusic(0);
    EXPECT_EQ(AudioLib::ChannelIsActive(stream), AudioLib::kStopped);
    // StreamFree fails because UnloadMusic already freed the stream.
    EXPECT_FALSE(AudioLib::StreamFree(stream)); // freed with the song
}

TEST_F(Bass24MusicInterfaceTest, DamagedOrMissingSongFailsToLoad)
{
    const std::string ogg = MakeOggFile(kSongFrames, 2, 22050);
    // 80 bytes keep only the start of the Ogg data.
    mFolder.Write("music/cut.ogg", ogg.substr(0, 80));
    mFolder.Write("music/text.ogg", "not a song");
    EXPECT_FALSE(mMusic->LoadMusic(0, "music/cut.ogg"));
    EXPECT_FALSE(mMusic->LoadMusic(1, "music/text.ogg"));
    EXPECT_FALSE(mMusic->LoadMusic(2, "music/missing.ogg"));
    EXPECT_FALSE(mMusic->IsSongLoaded(0));
}

TEST_F(Bass24MusicInterfaceTest, SongCutInItsAudioEndsEarlyWithoutHarm)
{
    // Eight seconds of which the last pages are missing.
    const std::string ogg = MakeOggFile(kSongFrames * 16, 2, 22050);
    // 176400 frames at 22050 Hz are eight seconds; cutting to three quarters leaves roughly six.
    mFolder.Write("music/short.ogg", ogg.substr(0, ogg.size() * 3 / 4));
    ASSERT_TRUE(mMusic->LoadMusic(0, "music/short.ogg"));
    mMusic->PlayMusic(0, 0, true);
    // 176400 output frames are four seconds at 44100 Hz.
    MixAudio(kSongFrames * 16); // four seconds: still within what is left
    EXPECT_FALSE(mMusic->CheckSongEnded());
    // 88200 more output frames bring the total to six seconds, past what is left of the cut song.
    MixAudio(kSongFrames * 8);
    EXPECT_FALSE(mMusic->IsPlaying(0));
    EXPECT_TRUE(mMusic->CheckSongEnded());
}
