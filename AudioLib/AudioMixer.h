#pragma once

#include <cstdint>
#include <vector>

namespace AudioLib
{

class AudioChannel;

// Mixes 16-bit PCM. Plain functions without a device, so that they are
// tested and measured directly.

// Adds the frames of a span of interleaved PCM (srcChannels 1 or 2) at the
// 32.32 fixed-point position, advancing by step per output frame, into acc
// (interleaved stereo floats), times the left and right gains. A step of
// exactly 1.0 copies; others interpolate linearly (the last frame is held).
// Stops at outFrames or when the position reaches srcFrames; returns the
// frames mixed and leaves position after them.
uint32_t MixSpan(const int16_t* src, uint32_t srcFrames, uint32_t srcChannels, uint64_t& position, uint64_t step,
                 float gainLeft, float gainRight, float* acc, uint32_t outFrames);

// Converts accumulated stereo floats to 16-bit, rounding half away from
// zero and clipping.
void ConvertToPcm16(const float* acc, int16_t* out, uint32_t values);

// One whole mix: every playing channel into out (frames of interleaved
// stereo). work is scratch space the caller keeps between calls. ends gets,
// per channel, how often it reached its end in this mix.
void MixChannels(AudioChannel* const* channels, uint32_t count, int16_t* out, uint32_t frames,
                 uint32_t outFrequency, std::vector<float>& work, uint32_t* ends);

// The 32.32 step for playing sourceHz at outHz.
uint64_t StepFor(double sourceHz, uint32_t outHz);

}
