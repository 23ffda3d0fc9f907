// The mixer's speed: 32 channels of 44.1 kHz stereo into a 44.1 kHz stereo
// output, in blocks of a device callback. The counter "realtime_x" says how
// many times faster than real time one core mixes.
#include "AudioChannel.h"
#include "AudioLib.h"
#include "AudioMixer.h"
#include "SampleData.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace AudioLib;

namespace
{
constexpr uint32_t kOutputHz = 44100;
constexpr uint32_t kBlockFrames = 1024;
constexpr int kChannels = 32;

std::shared_ptr<SampleData> MakeStereoSample(uint32_t frames, uint32_t frequency)
{
    auto sample = std::make_shared<SampleData>();
    sample->mChannels = 2;
    sample->mFrequency = frequency;
    sample->mPcm.resize(size_t(frames) * 2);
    for (uint32_t i = 0; i < frames; ++i)
    {
        sample->mPcm[2 * i] = int16_t(8000 * std::sin(i * 0.031));
        sample->mPcm[2 * i + 1] = int16_t(8000 * std::sin(i * 0.047));
    }
    return sample;
}

// playbackHz: the channels' frequency; 44100 plays each sample as it is,
// other rates resample.
void MixChannelsBench(benchmark::State& state, float playbackHz)
{
    auto sample = MakeStereoSample(kOutputHz * 2, kOutputHz);
    std::vector<std::unique_ptr<AudioChannel>> channels;
    std::vector<AudioChannel*> pointers;
    for (int i = 0; i < kChannels; ++i)
    {
        channels.push_back(std::make_unique<AudioChannel>(sample));
        AudioChannel& channel = *channels.back();
        channel.SetLoop(true);
        channel.SetVolume(0.03f);
        channel.SetPan(float(i - 16) / 16.0f);
        channel.SetFrequency(playbackHz);
        channel.SetPositionBytes(uint64_t(i) * 4 * 997);
        channel.Play(false);
        pointers.push_back(&channel);
    }
    std::vector<int16_t> out(kBlockFrames * 2);
    std::vector<float> work;
    std::vector<uint32_t> ends(kChannels);
    for (auto _ : state)
    {
        MixChannels(pointers.data(), kChannels, out.data(), kBlockFrames, kOutputHz, work, ends.data());
        benchmark::DoNotOptimize(out.data());
    }
    const double audioSeconds = double(state.iterations()) * kBlockFrames / kOutputHz;
    state.counters["realtime_x"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlockFrames * kChannels);
}
}

BENCHMARK_CAPTURE(MixChannelsBench, same_rate, 44100.0f);
BENCHMARK_CAPTURE(MixChannelsBench, resampled_pitch_up, 52000.0f);
BENCHMARK_CAPTURE(MixChannelsBench, resampled_22k, 22050.0f);
