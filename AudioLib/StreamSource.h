#pragma once

#include <cstdint>
#include <deque>
#include <memory>

namespace AudioLib
{

class OggReader;
struct SampleData;

// What a stream channel plays: 16-bit PCM produced on demand. The channel
// calls it under the layer's lock only, so an implementation need not lock.
class StreamSource
{
public:
    virtual ~StreamSource() = default;

    virtual uint32_t Frequency() const = 0;
    virtual uint32_t Channels() const = 0;
    // Fills up to frames frames; fewer means the end for a file source, or
    // no more data for now for a push source.
    virtual uint32_t Read(int16_t* dest, uint32_t frames) = 0;
    virtual bool SeekFrame(uint64_t frame) = 0;
    // Frames of the whole source, -1 when unknown.
    virtual int64_t TotalFrames() = 0;
    // A push source never ends; it waits for more data.
    virtual bool IsPush() const { return false; }
};

// A whole file decoded up front (WAVE streams).
class PcmStreamSource : public StreamSource
{
public:
    explicit PcmStreamSource(std::shared_ptr<const SampleData> data);
    uint32_t Frequency() const override;
    uint32_t Channels() const override;
    uint32_t Read(int16_t* dest, uint32_t frames) override;
    bool SeekFrame(uint64_t frame) override;
    int64_t TotalFrames() override;

private:
    std::shared_ptr<const SampleData> mData;
    uint64_t mFrame = 0;
};

// An Ogg Vorbis file decoded as it plays.
class OggStreamSource : public StreamSource
{
public:
    explicit OggStreamSource(std::unique_ptr<OggReader> reader);
    ~OggStreamSource() override;
    uint32_t Frequency() const override;
    uint32_t Channels() const override;
    uint32_t Read(int16_t* dest, uint32_t frames) override;
    bool SeekFrame(uint64_t frame) override;
    int64_t TotalFrames() override;

private:
    std::unique_ptr<OggReader> mReader;
};

// PCM the caller pushes (voice playback). Holds at most kMaxQueuedFrames;
// more is refused.
class PushStreamSource : public StreamSource
{
public:
    static constexpr uint32_t kMaxQueuedSeconds = 10;

    PushStreamSource(uint32_t frequency, uint32_t channels);
    uint32_t Frequency() const override { return mFrequency; }
    uint32_t Channels() const override { return mChannels; }
    uint32_t Read(int16_t* dest, uint32_t frames) override;
    bool SeekFrame(uint64_t) override { return false; }
    int64_t TotalFrames() override { return -1; }
    bool IsPush() const override { return true; }
    // Queues whole frames of the bytes; returns false when they do not fit.
    bool Put(const int16_t* pcm, uint32_t frames);
    uint32_t QueuedFrames() const { return uint32_t(mQueue.size() / mChannels); }

private:
    uint32_t mFrequency;
    uint32_t mChannels;
    std::deque<int16_t> mQueue;
};

}
