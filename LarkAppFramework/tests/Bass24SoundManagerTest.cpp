/*
 * Tests Bass24SoundManager and its instances against AudioLib, mostly without an output device.
 * The tests check how a channel's volume is composed, that pan is stored but not applied, the
 * semitone pitch, play, pause and resume, and streaming PCM. They also cover the audio device that
 * the sound manager and the music interface share: it starts once and stops with its last user,
 * output pause acts only on a change, and a failed start is logged once. A final test plays
 * through the real SDL device.
 */
#include "sound/Bass24SoundManager.h"

#include "debug/Trace.h"
#include "sound/AudioDevice.h"
#include "sound/Bass24MusicInterface.h"
#include "sound/Bass24SoundInstance.h"
#include "sound/SoundInstance.h"
#include "tests/support/DataFolderScope.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/SoundTestFiles.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WorkingFolder.h"

#include "AudioLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
class Bass24SoundManagerTest : public testing::Test
{
protected:
    // An ASSERT failing in SetUp ends the test before its body runs.
    void SetUp() override
    {
        mFolder.Write("blip.wav", SoundFixture("blip.wav"));
        mManager = std::make_unique<Bass24SoundManager>();
        ASSERT_TRUE(mManager->Initialized());
        ASSERT_TRUE(mManager->LoadSound(0, "blip.wav"));
    }

    Bass24SoundInstance* NewInstance()
    {
        return static_cast<Bass24SoundInstance*>(mManager->GetSoundInstance(0));
    }
    // -99 is left in place when the attribute read fails, so a failure shows up in the comparison.
    static float Attribute(const Bass24SoundInstance* instance, int32_t attribute)
    {
        float value = -99.0f;
        AudioLib::ChannelGetAttribute(instance->mChannel, attribute, value);
        return value;
    }

    NoOutputDeviceScope mNoOutput;
    TestFolder mFolder;
    WorkingFolder mWorking{mFolder.Path()};
    std::unique_ptr<Bass24SoundManager> mManager;
};
}

TEST_F(Bass24SoundManagerTest, ChannelVolumeIsBaseTimesVolumeTimesMaster)
{
    struct Case
    {
        double base, volume, master;
        bool ignoreMaster;
        float expected;
    };
    // The expected value is the product of the three, for example 1.0 × 0.5 × 0.5 = 0.25. Ignoring
    // the master leaves 1.0 × 0.5 = 0.5.
    const Case cases[] = {
        {1.0, 1.0, 1.0, false, 1.0f},  {0.5, 1.0, 1.0, false, 0.5f}, {0.5, 0.5, 1.0, false, 0.25f},
        {1.0, 0.5, 0.5, false, 0.25f}, {1.0, 0.5, 0.5, true, 0.5f},  {0.8, 1.0, 0.0, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.base << " x " << c.volume << " x " << c.master);
        ASSERT_TRUE(mManager->SetBaseVolume(0, c.base));
        Bass24SoundInstance* instance = NewInstance();
        ASSERT_NE(instance, nullptr);
        instance->SetVolume(c.volume);
        instance->SetIgnoreMasterVolume(c.ignoreMaster);
        mManager->SetVolume(c.master);
        EXPECT_NEAR(Attribute(instance, AudioLib::kAttribVolume), c.expected, 1e-6);
        // Release the instance and restore the master, so each case starts from the same state.
        instance->Release();
        mManager->SetVolume(1.0);
    }
}

TEST_F(Bass24SoundManagerTest, PanIsStoredButEverySoundPlaysCentred)
{
    const int32_t pans[][2] = {{0, -10000}, {2500, 2500}, {-5000, 0}, {8000, 8000}};
    for (const auto& p : pans)
    {
        SCOPED_TRACE(testing::Message() << p[0] << " + " << p[1]);
        ASSERT_TRUE(mManager->SetBasePan(0, p[0]));
        Bass24SoundInstance* instance = NewInstance();
        instance->SetPan(p[1]);
        EXPECT_EQ(instance->mBasePan, p[0]);
        EXPECT_EQ(instance->mPan, p[1]);
        // The pan attribute stays 0 whatever base and instance pans are stored.
        EXPECT_EQ(Attribute(instance, AudioLib::kAttribPan), 0.0f);
        instance->Release();
    }
}

TEST_F(Bass24SoundManagerTest, PitchMovesTheFrequencyBySemitones)
{
    struct Case
    {
        double semitones;
        float expected; // Hz, of the 22050 Hz blip
    };
    // The frequency is 22050 × 2^(semitones/12). For 7 semitones, 22050 × 1.4983 ≈ 33037.7, within
    // the 2 Hz tolerance.
    const Case cases[] = {{0, 22050.0f}, {12, 44100.0f}, {-12, 11025.0f}, {7, 33037.0f}};
    for (const Case& c : cases)
    {
        Bass24SoundInstance* instance = NewInstance();
        instance->AdjustPitch(c.semitones);
        EXPECT_NEAR(Attribute(instance, AudioLib::kAttribFrequency), c.expected, 2.0f) << c.semitones;
        instance->Release();
    }
}

TEST_F(Bass24SoundManagerTest, PlayPauseResumeAndEnd)
{
    Bass24SoundInstance* instance = NewInstance();
    instance->Play(false, false);
    EXPECT_TRUE(instance->IsPlaying());
    MixAudio(1000);
    instance->Stop(false); // pause
    EXPECT_FALSE(instance->IsPlaying());
    // Stop(false) pauses rather than stops, so the channel reports paused.
    EXPECT_EQ(AudioLib::ChannelIsActive(instance->mChannel), AudioLib::kPaused);
    const int64_t position = AudioLib::ChannelGetPosition(instance->mChannel, 0);
    // Play on a paused instance resumes it; the position is unchanged.
    instance->Play(false, false); // resumes where it stood
    EXPECT_EQ(AudioLib::ChannelGetPosition(instance->mChannel, 0), position);
    MixAudio(5000);
    // The test relies on the blip ending within these 5000 frames.
    EXPECT_FALSE(instance->IsPlaying());
    // Play after the end restarts from the beginning; looping keeps it alive through 20000 frames.
    instance->Play(true, false); // restarts, looping
    MixAudio(20000);
    EXPECT_TRUE(instance->IsPlaying());
}

TEST_F(Bass24SoundManagerTest, StreamingInstancePlaysPushedPcm)
{
    SoundInstance* stream = mManager->GetStreamingSoundInstance(44100, 1, 0);
    ASSERT_NE(stream, nullptr);
    const std::vector<int16_t> pcm(441, 1000);
    // 441 mono 16-bit samples are 882 bytes, 10 ms at 44100 Hz.
    stream->PutStreamData(pcm.data(), int32_t(pcm.size() * 2));
    stream->Play(false, false);
    EXPECT_TRUE(stream->IsPlaying());
    MixAudio(1000);
    // Once the pushed data runs out the stream is stalled, not stopped.
    EXPECT_EQ(AudioLib::ChannelIsActive(static_cast<Bass24SoundInstance*>(stream)->mChannel), AudioLib::kStalled);
    // Zero channels gives no stream.
    EXPECT_EQ(mManager->GetStreamingSoundInstance(44100, 0, 0), nullptr);
}

TEST(AudioDevice, StartsOnceForBothUsersAndStopsWithTheLast)
{
    NoOutputDeviceScope noOutput;
    auto sounds = std::make_unique<Bass24SoundManager>();
    auto music = std::make_unique<Bass24MusicInterface>();
    // The device starts once for both users and stays up until the last of them is destroyed.
    EXPECT_TRUE(AudioLib::IsStarted());
    sounds.reset();
    EXPECT_TRUE(AudioLib::IsStarted());
    music.reset();
    EXPECT_FALSE(AudioLib::IsStarted());
}

TEST(AudioDevice, OutputPauseActsOnlyOnAChange)
{
    NoOutputDeviceScope noOutput;
    Bass24SoundManager sounds;
    Bass24MusicInterface music;
    sounds.SetOutputPaused(true);
    // Starting AudioLib directly resumes output without the shared pause state knowing.
    ASSERT_TRUE(AudioLib::Start()); // behind the device state's back
    music.SetOutputPaused(true);    // unchanged: no second pause
    std::vector<int16_t> out(2);
    TestFolder folder;
    WorkingFolder working(folder.Path());
    folder.Write("blip.wav", SoundFixture("blip.wav"));
    ASSERT_TRUE(sounds.LoadSound(0, "blip.wav"));
    sounds.GetSoundInstance(0)->Play(true, false);
    MixAudio(100);
    AudioLib::MixOutput(out.data(), 1);
    // The music interface's pause request matched the state already recorded, so it did not pause
    // again and the loop still sounds.
    EXPECT_NE(out[0], 0); // still sounding
    // Resume through the manager so the shared state ends unpaused.
    sounds.SetOutputPaused(false);
}

TEST(AudioDevice, NoDeviceLeavesTheManagerUninitializedAndSaysSoOnce)
{
    EnvironmentScope environment;
    // An unknown SDL driver makes the device start fail.
    environment.Set("SDL_AUDIODRIVER", "no-such-driver");
    TestFolder folder;
    CloseTraceFile();
    // The trace file is written into the test folder, so it can be read back below.
    DataFolderScope dataFolder(folder.Path("")); // the trace file goes here
    std::vector<std::string> log;
    SetSystemLogHook([&log](const std::string& text) { log.push_back(text); });
    {
        Bass24SoundManager sounds;
        Bass24MusicInterface music;
        EXPECT_FALSE(sounds.Initialized());
        EXPECT_FALSE(music.LoadMusic(0, "anything.ogg"));
    }
    Bass24SoundManager again;
    EXPECT_FALSE(again.Initialized());
    SetSystemLogHook(nullptr);
    CloseTraceFile();
    // Told once per run, by whichever test tried first.
    ASSERT_LE(log.size(), 1u);
    std::ifstream traceFile(folder.Path("trace1.txt"));
    const std::string trace((std::istreambuf_iterator<char>(traceFile)), std::istreambuf_iterator<char>());
    if (log.size() == 1)
    {
        EXPECT_EQ(log[0], "Failed to load bass!\n");
        EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1) << trace;
        EXPECT_EQ(trace.rfind("Failed to load bass!", 0), 0u) << trace;
    }
}

// The real SDL device (the dummy driver in CI): a sound and a song play
// while the application's updates run.
TEST(AudioDevice, SoundAndMusicPlayOnTheRealDevice)
{
    TestFolder folder;
    WorkingFolder working(folder.Path());
    folder.Write("hum.wav", SoundFixture("hum.wav"));
    folder.Write("song.ogg", MakeOggFile(44100, 2, 44100));
    Bass24SoundManager sounds;
    if (!sounds.Initialized())
        GTEST_SKIP() << "no audio device";
    Bass24MusicInterface music;
    ASSERT_TRUE(sounds.LoadSound(3, "hum.wav"));
    ASSERT_TRUE(music.LoadMusic(1, "song.ogg"));
    SoundInstance* hum = sounds.GetSoundInstance(3);
    ASSERT_NE(hum, nullptr);
    EXPECT_TRUE(hum->Play(true, false));
    music.PlayMusic(1, 0, false);
    // 300 updates, alternating the UpdateOutput flag; both the looping sound and the song must
    // keep playing throughout.
    for (int update = 0; update < 300; ++update)
    {
        music.Update();
        music.UpdateOutput(update % 2 == 0);
        EXPECT_TRUE(music.IsPlaying(1));
        EXPECT_TRUE(hum->IsPlaying());
    }
}
