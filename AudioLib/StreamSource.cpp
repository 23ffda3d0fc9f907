/*
 * Implements the three stream sources a channel reads from: one copies frames out of PCM decoded
 * up front, one passes each call straight to an OggReader, and one drains a queue of interleaved
 * samples that the caller fills with Put. Each Read returns the frames it actually wrote. A count
 * short of the request tells the channel that a file source has ended, or that a push source has
 * run out of data for now.
 */
#include "StreamSource.h"

#include "OggReader.h"
#include "SampleData.h"

#include <algorithm>
#include <cstring>

namespace AudioLib
{

PcmStreamSource::PcmStreamSource(std::shared_ptr<const SampleData> data) : mData(std::move(data)) {}

uint32_t PcmStreamSource::Frequency() const { return mData->mFrequency; }
uint32_t PcmStreamSource::Channels() const { return mData->mChannels; }

uint32_t PcmStreamSource::Read(int16_t* dest, uint32_t frames)
{
    const uint64_t total = mData->FrameCount();
    // Clamps to zero when a seek left mFrame at the very end, so Read then copies nothing and
    // returns 0.
    const uint64_t left = mFrame < total ? total - mFrame : 0;
    const uint32_t count = uint32_t(std::min<uint64_t>(frames, left));
    // The offset counts samples (frames times channels); the length counts bytes, at 2 bytes per
    // int16_t sample.
    if (count > 0)
        std::memcpy(dest, mData->mPcm.data() + mFrame * mData->mChannels, size_t(count) * mData->mChannels * 2);
    mFrame += count;
    return count;
}

bool PcmStreamSource::SeekFrame(uint64_t frame)
{
    // Seeking exactly to FrameCount (the end) succeeds; anything past it fails and the position is
    // kept.
    if (frame > mData->FrameCount())
        return false;
    mFrame = frame;
    return true;
}

int64_t PcmStreamSource::TotalFrames() { return mData->FrameCount(); }

OggStreamSource::OggStreamSource(std::unique_ptr<OggReader> reader) : mReader(std::move(reader)) {}
OggStreamSource::~OggStreamSource() = default;
uint32_t OggStreamSource::Frequency() const { return mReader->Frequency(); }
uint32_t OggStreamSource::Channels() const { return mReader->Channels(); }
uint32_t OggStreamSource::Read(int16_t* dest, uint32_t frames) { return mReader->Read(dest, frames); }
bool OggStreamSource::SeekFrame(uint64_t frame) { return mReader->SeekFrame(frame); }
int64_t OggStreamSource::TotalFrames() { return mReader->TotalFrames(); }

PushStreamSource::PushStreamSource(uint32_t frequency, uint32_t channels)
    : mFrequency(frequency), mChannels(channels)
{
}

uint32_t PushStreamSource::Read(int16_t* dest, uint32_t frames)
{
    // QueuedFrames divides by the channel count, so a partial frame never leaves the queue.
    const uint32_t count = std::min(frames, QueuedFrames());
    const size_t values = size_t(count) * mChannels;
    std::copy(mQueue.begin(), mQueue.begin() + values, dest);
    mQueue.erase(mQueue.begin(), mQueue.begin() + values);
    return count;
}

bool PushStreamSource::Put(const int16_t* pcm, uint32_t frames)
{
    // Widened to 64 bits so neither the sum nor the limit can overflow. At 8000 Hz the queue holds
    // at most 80000 frames, and a Put that would go past that is refused whole.
    if (uint64_t(QueuedFrames()) + frames > uint64_t(mFrequency) * kMaxQueuedSeconds)
        return false;
    mQueue.insert(mQueue.end(), pcm, pcm + size_t(frames) * mChannels);
    return true;
}

}
