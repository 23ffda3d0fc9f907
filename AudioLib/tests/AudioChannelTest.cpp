/*
 * Checks AudioChannel's byte-based length and position for 16-bit stereo PCM, both held as a
 * sample and read through a stream source. Also checks that the frequency defaults to the source
 * rate and that a finished channel starts again from the beginning.
 */
#include "AudioChannel.h"

#include "AudioLib.h"
#include "SampleData.h"
#include "StreamSource.h"

#include <gtest/gtest.h>

using namespace AudioLib;

namespace
{
std::shared_ptr<SampleData> StereoSample(uint32_t frames)
{
    auto sample = std::make_shared<SampleData>();
    // 1000 stereo frames are 2000 values, or 4000 bytes; every value is 7, so the data is not
    // silent.
    sample->mPcm.assign(size_t(frames) * 2, 7);
    sample->mChannels = 2;
    sample->mFrequency = 22050;
    return sample;
}
}

TEST(AudioChannel, LengthAndPositionInBytesOf16BitPcm)
{
    AudioChannel channel(StereoSample(1000));
    EXPECT_EQ(channel.LengthBytes(), 4000);
    EXPECT_TRUE(channel.SetPositionBytes(2002)); // rounds down to a frame
    EXPECT_EQ(channel.PositionBytes(), 2000);
    EXPECT_TRUE(channel.SetPositionBytes(4000));
    // 4004 is past the 4000-byte end, and the failed set leaves the position at 4000.
    EXPECT_FALSE(channel.SetPositionBytes(4004));
    EXPECT_EQ(channel.PositionBytes(), 4000);
}

TEST(AudioChannel, StreamSeeksThroughItsSource)
{
    AudioChannel channel(std::make_unique<PcmStreamSource>(StereoSample(1000)));
    EXPECT_EQ(channel.LengthBytes(), 4000);
    EXPECT_TRUE(channel.SetPositionBytes(400));
    EXPECT_EQ(channel.PositionBytes(), 400);
    // 8000 bytes is twice the stream's length, so the seek is refused.
    EXPECT_FALSE(channel.SetPositionBytes(8000));
}

TEST(AudioChannel, FrequencyDefaultsToTheSourceRate)
{
    AudioChannel channel(StereoSample(10));
    EXPECT_FLOAT_EQ(channel.Frequency(), 22050.0f);
    channel.SetFrequency(44100.0f);
    EXPECT_FLOAT_EQ(channel.Frequency(), 44100.0f);
    // A frequency of zero brings back the sample's own 22050 Hz.
    channel.SetFrequency(0.0f);
    EXPECT_FLOAT_EQ(channel.Frequency(), 22050.0f);
}

TEST(AudioChannel, FinishedSampleChannelPlaysFromItsStartAgain)
{
    AudioChannel channel(StereoSample(4));
    channel.Play(true);
    std::vector<float> acc(16, 0.0f);
    // Eight output frames outrun the four-frame sample, so the mix reports one end and the channel
    // stops.
    EXPECT_EQ(channel.MixInto(acc.data(), 8, 22050), 1u);
    EXPECT_EQ(channel.State(), kStopped);
    channel.Play(false);
    EXPECT_EQ(channel.PositionBytes(), 0);
    EXPECT_EQ(channel.State(), kPlaying);
}
