/*
 * Drives MixChannels, and the channel and source code it calls, with samples built in memory, so
 * each output value can be worked out by hand. The tests cover volume sums and rounding, clipping,
 * stereo sources, resampling by frequency, interpolation, pan, looping of samples and streams,
 * pause and stop, and end counts. They also cover stalls and the queue limit of push streams, and
 * StepFor's fixed-point rate step.
 */
#include "AudioMixer.h"

#include "AudioChannel.h"
#include "AudioLib.h"
#include "SampleData.h"
#include "StreamSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace AudioLib;

namespace
{
std::shared_ptr<SampleData> MakeSample(std::vector<int16_t> pcm, uint32_t channels, uint32_t frequency)
{
    auto sample = std::make_shared<SampleData>();
    sample->mPcm = std::move(pcm);
    sample->mChannels = channels;
    sample->mFrequency = frequency;
    return sample;
}

std::vector<int16_t> Ramp(uint32_t frames, int16_t start, int16_t step)
{
    // Ramp(3, 1, 1) gives 1, 2, 3, so each output value names the source frame it came from.
    std::vector<int16_t> pcm(frames);
    for (uint32_t i = 0; i < frames; ++i)
        pcm[i] = int16_t(start + int32_t(i) * step);
    return pcm;
}

// Mixes the channels for frames frames at outHz; ends per channel.
std::vector<int16_t> Mix(std::vector<AudioChannel*> channels, uint32_t frames, uint32_t outHz,
                         std::vector<uint32_t>* ends = nullptr)
{
    std::vector<int16_t> out(size_t(frames) * 2);
    std::vector<float> work;
    std::vector<uint32_t> endCounts(channels.size());
    // work is passed empty as scratch for the mixer; endCounts receives one count per channel, in
    // the order of channels.
    MixChannels(channels.data(), uint32_t(channels.size()), out.data(), frames, outHz, work, endCounts.data());
    if (ends != nullptr)
        *ends = endCounts;
    return out;
}
}

TEST(AudioMixer, TwoSamplesAtHalfAndQuarterVolumeAddUp)
{
    struct Case
    {
        int16_t a, b, expected;
    };
    // The channels are summed first and the sum is rounded once: 0.75 gives 1, 24575.25 gives
    // 24575, 1.5 + 0.5 gives 2.
    const Case cases[] = {
        {1000, 2000, 1000},    // 500 + 500
        {-1000, 2000, 0},      // -500 + 500
        {32767, 32767, 24575}, // 16383.5 + 8191.75 = 24575.25
        {-32768, -32768, -24576},
        {3, 2, 2},             // 1.5 + 0.5
        {1, 1, 1},             // 0.5 + 0.25 = 0.75
    };
    for (const Case& c : cases)
    {
        // Two mono frames, so the four expected values cover both sides of both frames.
        AudioChannel first(MakeSample({c.a, c.a}, 1, 44100));
        AudioChannel second(MakeSample({c.b, c.b}, 1, 44100));
        first.SetVolume(0.5f);
        second.SetVolume(0.25f);
        first.Play(true);
        second.Play(true);
        const std::vector<int16_t> out = Mix({&first, &second}, 2, 44100);
        SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
        EXPECT_EQ(out, (std::vector<int16_t>{c.expected, c.expected, c.expected, c.expected}));
    }
}

TEST(AudioMixer, LoudChannelsClipInsteadOfWrapping)
{
    AudioChannel first(MakeSample({30000, -30000}, 1, 8000));
    AudioChannel second(MakeSample({30000, -30000}, 1, 8000));
    first.Play(true);
    second.Play(true);
    // 30000 + 30000 and -30000 + -30000 saturate at the int16 limits.
    EXPECT_EQ(Mix({&first, &second}, 2, 8000), (std::vector<int16_t>{32767, 32767, -32768, -32768}));
}

TEST(AudioMixer, StereoSourceKeepsItsSides)
{
    AudioChannel channel(MakeSample({100, -200, 300, -400}, 2, 8000));
    channel.Play(true);
    // The third output frame lies past the two-frame sample and is silent.
    EXPECT_EQ(Mix({&channel}, 3, 8000), (std::vector<int16_t>{100, -200, 300, -400, 0, 0}));
}

TEST(AudioMixer, ChannelAtTwiceTheFrequencyPlaysHalfAsLong)
{
    struct Case
    {
        float frequency;
        uint32_t sourceFrames;
        uint32_t expectedFrames;
    };
    // Output at 22050 Hz; the sample's own rate is 22050 Hz.
    const Case cases[] = {{22050.0f, 1000, 1000}, {44100.0f, 1000, 500}, {11025.0f, 1000, 2000},
                          {44100.0f, 999, 500}};
    // At 44100 Hz, 999 frames still sound for 500 output frames: the step of 2 reads source frames
    // 0, 2, ... 998.
    for (const Case& c : cases)
    {
        AudioChannel channel(MakeSample(std::vector<int16_t>(c.sourceFrames, 1000), 1, 22050));
        channel.SetFrequency(c.frequency);
        channel.Play(true);
        std::vector<uint32_t> ends;
        const std::vector<int16_t> out = Mix({&channel}, 4000, 22050, &ends);
        uint32_t sounding = 0;
        // Every source value is 1000, so only the silence after the end stops the count.
        while (sounding < 4000 && out[sounding * 2] != 0)
            ++sounding;
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz, " << c.sourceFrames << " frames");
        EXPECT_EQ(sounding, c.expectedFrames);
        EXPECT_EQ(ends[0], 1u);
        EXPECT_EQ(channel.State(), kStopped);
    }
}

TEST(AudioMixer, HalfSpeedInterpolatesBetweenFrames)
{
    AudioChannel channel(MakeSample({0, 1000, 2000}, 1, 8000));
    channel.SetFrequency(4000.0f);
    channel.Play(true);
    const std::vector<int16_t> out = Mix({&channel}, 6, 8000);
    // At half speed each output frame moves half a source frame, so odd frames are midpoints (500
    // lies between 0 and 1000). Frame 5, at position 2.5, has no next frame and stays at 2000.
    const int16_t expected[] = {0, 500, 1000, 1500, 2000, 2000};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i * 2], expected[i]) << "frame " << i;
}

TEST(AudioMixer, PanMovesEnergyBetweenTheSides)
{
    struct Case
    {
        float pan;
        int16_t left, right;
    };
    // Pan 0.5 halves the left side, -0.25 takes a quarter off the right, and -3 acts as -1.
    const Case cases[] = {{0.0f, 1000, 1000}, {-1.0f, 1000, 0}, {1.0f, 0, 1000},
                          {0.5f, 500, 1000},  {-0.25f, 1000, 750}, {-3.0f, 1000, 0}};
    for (const Case& c : cases)
    {
        AudioChannel channel(MakeSample({1000}, 1, 8000));
        channel.SetPan(c.pan);
        channel.Play(true);
        const std::vector<int16_t> out = Mix({&channel}, 1, 8000);
        SCOPED_TRACE(testing::Message() << "pan " << c.pan);
        EXPECT_EQ(out[0], c.left);
        EXPECT_EQ(out[1], c.right);
    }
}

TEST(AudioMixer, LoopedChannelWrapsToItsStart)
{
    AudioChannel channel(MakeSample(Ramp(100, 1, 1), 1, 8000));
    channel.SetLoop(true);
    channel.Play(true);
    std::vector<uint32_t> ends;
    const std::vector<int16_t> out = Mix({&channel}, 250, 8000, &ends);
    // 250 frames of a 100-frame loop read 1..100, 1..100, then 1..50.
    for (uint32_t i = 0; i < 250; ++i)
        ASSERT_EQ(out[i * 2], int16_t(i % 100 + 1)) << "frame " << i;
    // Each wrap counts as an end, two in 250 frames; the channel keeps playing at frame 50, which
    // is 100 bytes of mono.
    EXPECT_EQ(ends[0], 2u);
    EXPECT_EQ(channel.State(), kPlaying);
    EXPECT_EQ(channel.PositionBytes(), 50 * 2);
}

TEST(AudioMixer, EmptyLoopedSampleStopsInsteadOfSpinning)
{
    AudioChannel channel(MakeSample({}, 1, 8000));
    channel.SetLoop(true);
    channel.Play(true);
    // An empty sample cannot advance, so looping it would wrap forever; the channel stops instead.
    Mix({&channel}, 10, 8000);
    EXPECT_EQ(channel.State(), kStopped);
}

TEST(AudioMixer, PausedAndStoppedChannelsAreSilentAndKeepTheirPlace)
{
    AudioChannel channel(MakeSample(Ramp(10, 1, 1), 1, 8000));
    channel.Play(true);
    Mix({&channel}, 4, 8000);
    channel.Pause();
    // After 4 frames have played, a paused mix is silence and the channel stays at frame 4.
    EXPECT_EQ(Mix({&channel}, 2, 8000), std::vector<int16_t>(4, 0));
    EXPECT_EQ(channel.State(), kPaused);
    channel.Play(false);
    // Play(false) resumes at frame 4, whose value is 5.
    EXPECT_EQ(Mix({&channel}, 1, 8000)[0], 5);
    channel.Stop();
    // Stop then Play(true) starts again at frame 0, whose value is 1.
    channel.Play(true);
    EXPECT_EQ(Mix({&channel}, 1, 8000)[0], 1);
}

TEST(AudioMixer, StreamReachesItsEndOnce)
{
    const uint32_t frames = 10000; // more than one read of the stream
    auto data = MakeSample(Ramp(frames, -5000, 1), 1, 8000);
    AudioChannel channel(std::make_unique<PcmStreamSource>(data));
    channel.Play(true);
    uint32_t totalEnds = 0;
    std::vector<int16_t> heard;
    for (int block = 0; block < 20; ++block)
    {
        std::vector<uint32_t> ends;
        const std::vector<int16_t> out = Mix({&channel}, 1024, 8000, &ends);
        totalEnds += ends[0];
        for (size_t i = 0; i < out.size(); i += 2)
            heard.push_back(out[i]);
    }
    EXPECT_EQ(totalEnds, 1u);
    EXPECT_EQ(channel.State(), kStopped);
    // heard[frames] is the first frame after the end, and it must be silent.
    ASSERT_GE(heard.size(), frames + 1);
    for (uint32_t i = 0; i < frames; ++i)
        ASSERT_EQ(heard[i], int16_t(-5000 + int32_t(i))) << "frame " << i;
    EXPECT_EQ(heard[frames], 0);
}

TEST(AudioMixer, LoopedStreamStartsAgain)
{
    auto data = MakeSample(Ramp(300, 1, 1), 1, 8000);
    AudioChannel channel(std::make_unique<PcmStreamSource>(data));
    channel.SetLoop(true);
    channel.Play(true);
    std::vector<uint32_t> ends;
    // 700 frames wrap twice around the 300-frame stream, so two ends are counted.
    const std::vector<int16_t> out = Mix({&channel}, 700, 8000, &ends);
    for (uint32_t i = 0; i < 700; ++i)
        ASSERT_EQ(out[i * 2], int16_t(i % 300 + 1)) << "frame " << i;
    EXPECT_EQ(ends[0], 2u);
}

TEST(AudioMixer, PushStreamStallsWithoutDataAndGoesOn)
{
    auto source = std::make_unique<PushStreamSource>(8000, 1);
    PushStreamSource* push = source.get();
    AudioChannel channel(std::move(source));
    channel.Play(true);
    const int16_t first[] = {10, 20, 30};
    ASSERT_TRUE(push->Put(first, 3));
    std::vector<uint32_t> ends;
    // Three queued frames then two with no data: the channel stalls, and a stall does not count as
    // an end.
    std::vector<int16_t> out = Mix({&channel}, 5, 8000, &ends);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[4], 30);
    EXPECT_EQ(ends[0], 0u);
    EXPECT_EQ(channel.State(), kStalled);
    const int16_t second[] = {40};
    ASSERT_TRUE(push->Put(second, 1));
    out = Mix({&channel}, 1, 8000);
    // New data plays on from where the stream stalled.
    EXPECT_EQ(out[0], 40);
}

TEST(AudioMixer, PushStreamRefusesMoreThanItHolds)
{
    PushStreamSource push(8000, 1);
    // 8000 frames is one second at 8000 Hz, so ten Puts fill the 80000-frame limit exactly and one
    // more frame is refused.
    std::vector<int16_t> second(8000, 1);
    for (uint32_t i = 0; i < PushStreamSource::kMaxQueuedSeconds; ++i)
        ASSERT_TRUE(push.Put(second.data(), 8000));
    EXPECT_FALSE(push.Put(second.data(), 1));
}

TEST(AudioMixer, StepForRates)
{
    // The step is the source rate over the output rate in 32.32 fixed point: equal rates give
    // 1<<32, double gives 2<<32, half gives 1<<31, and a source rate of 0 gives 0.
    EXPECT_EQ(StepFor(44100, 44100), uint64_t(1) << 32);
    EXPECT_EQ(StepFor(88200, 44100), uint64_t(2) << 32);
    EXPECT_EQ(StepFor(22050, 44100), uint64_t(1) << 31);
    EXPECT_EQ(StepFor(0, 44100), 0u);
}
