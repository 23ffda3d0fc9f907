/*
 * Mixes 16-bit PCM channels into a stereo float accumulator and converts the sum to 16-bit once.
 * Positions and steps are 32.32 fixed point: the top 32 bits are the source frame and the low 32
 * bits the fraction, so a step of kOne plays at the source rate. MixChannels zeroes the work
 * buffer and lets each channel add into it. It then rounds and clips the total, so channels never
 * clip one another.
 */
#include "AudioMixer.h"

#include "AudioChannel.h"
#include "AudioLib.h"

#include <algorithm>
#include <cmath>

namespace AudioLib
{

namespace
{
// kOne is 1.0 in 32.32; kFraction masks the fraction bits, and kFractionScale maps them to [0, 1).
constexpr uint64_t kOne = uint64_t(1) << 32;
constexpr uint64_t kFraction = kOne - 1;
constexpr float kFractionScale = 1.0f / 4294967296.0f;

// Output frames until the position reaches end, rounded up.
uint64_t FramesUntil(uint64_t position, uint64_t end, uint64_t step)
{
    // Ceiling division counts the positions below end: from 0 to 10.0 at step 1.5 it gives 7, for
    // 0, 1.5, ..., 9.
    return position >= end ? 0 : (end - position + step - 1) / step;
}

template <uint32_t C>
void CopyFrames(const int16_t* src, float gainLeft, float gainRight, float* acc, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k)
    {
        // Index k*C + C-1 is the same sample for mono, so mono plays on both sides, and the right
        // sample for stereo.
        acc[2 * k] += float(src[k * C]) * gainLeft;
        acc[2 * k + 1] += float(src[k * C + C - 1]) * gainRight;
    }
}

template <uint32_t C>
uint64_t InterpolateFrames(const int16_t* src, uint64_t position, uint64_t step, float gainLeft, float gainRight,
                           float* acc, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k)
    {
        // Reads this frame and the next; callers keep the integer part below srcFrames - 1, so the
        // second read stays in range.
        const int16_t* frame = src + (position >> 32) * C;
        const float f = float(uint32_t(position & kFraction)) * kFractionScale;
        const float l0 = frame[0];
        const float r0 = frame[C - 1];
        const float l = l0 + (float(frame[C]) - l0) * f;
        const float r = r0 + (float(frame[C + C - 1]) - r0) * f;
        acc[2 * k] += l * gainLeft;
        acc[2 * k + 1] += r * gainRight;
        position += step;
    }
    return position;
}

template <uint32_t C>
uint32_t MixSpanOf(const int16_t* src, uint32_t srcFrames, uint64_t& position, uint64_t step, float gainLeft,
                   float gainRight, float* acc, uint32_t outFrames)
{
    const uint64_t end = uint64_t(srcFrames) << 32;
    const uint32_t count = uint32_t(std::min<uint64_t>(FramesUntil(position, end, step), outFrames));
    if (count == 0)
        return 0;
    if (step == kOne && (position & kFraction) == 0)
    {
        CopyFrames<C>(src + (position >> 32) * C, gainLeft, gainRight, acc, count);
        position += uint64_t(count) << 32;
        return count;
    }
    // Frames whose following frame exists interpolate; the rest hold the
    // last frame.
    const uint64_t lastFrame = uint64_t(srcFrames - 1) << 32;
    // Positions below the last frame have a following frame to blend with; positions from the last
    // frame up to end hold its value, which is exact when a position lands on it.
    const uint32_t paired = uint32_t(std::min<uint64_t>(FramesUntil(position, lastFrame, step), count));
    position = InterpolateFrames<C>(src, position, step, gainLeft, gainRight, acc, paired);
    const int16_t* last = src + uint64_t(srcFrames - 1) * C;
    for (uint32_t k = paired; k < count; ++k)
    {
        acc[2 * k] += float(last[0]) * gainLeft;
        acc[2 * k + 1] += float(last[C - 1]) * gainRight;
        position += step;
    }
    return count;
}
}

uint32_t MixSpan(const int16_t* src, uint32_t srcFrames, uint32_t srcChannels, uint64_t& position, uint64_t step,
                 float gainLeft, float gainRight, float* acc, uint32_t outFrames)
{
    // A zero step never advances and would divide by zero in FramesUntil; with no frames,
    // srcFrames - 1 would wrap.
    if (step == 0 || srcFrames == 0)
        return 0;
    if (srcChannels == 1)
        return MixSpanOf<1>(src, srcFrames, position, step, gainLeft, gainRight, acc, outFrames);
    return MixSpanOf<2>(src, srcFrames, position, step, gainLeft, gainRight, acc, outFrames);
}

void ConvertToPcm16(const float* acc, int16_t* out, uint32_t values)
{
    for (uint32_t k = 0; k < values; ++k)
    {
        const float v = acc[k];
        // With the cast truncating, halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        const float rounded = v >= 0.0f ? v + 0.5f : v - 0.5f;
        // Clipping precedes the cast because converting a float outside int16_t's range is
        // undefined.
        const float clipped = std::min(32767.0f, std::max(-32768.0f, rounded));
        out[k] = int16_t(clipped);
    }
}

void MixChannels(AudioChannel* const* channels, uint32_t count, int16_t* out, uint32_t frames,
                 uint32_t outFrequency, std::vector<float>& work, uint32_t* ends)
{
    // Holds frames times two floats, zeroed each call; assign reuses the vector's capacity across
    // mixes.
    work.assign(size_t(frames) * 2, 0.0f);
    for (uint32_t i = 0; i < count; ++i)
        ends[i] = channels[i]->MixInto(work.data(), frames, outFrequency);
    ConvertToPcm16(work.data(), out, frames * 2);
}

uint64_t StepFor(double sourceHz, uint32_t outHz)
{
    if (sourceHz <= 0.0 || outHz == 0)
        return 0;
    // Rounds to the nearest step: 22050 Hz played at 44100 Hz gives 0.5, which is 2147483648. Tiny
    // ratios are raised to 1, so a valid rate never yields a zero step.
    const double step = std::floor(sourceHz / double(outHz) * 4294967296.0 + 0.5);
    return step < 1.0 ? 1 : uint64_t(step);
}

}
