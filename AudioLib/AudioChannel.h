#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace AudioLib
{

struct SampleData;
class StreamSource;

// One voice of the mixer: a sample's PCM (shared with the sample) or a
// stream's source, with its play state, volume, pan, frequency and loop
// flag. Positions are 32.32 fixed point in frames of the source.
//
// Not thread-safe: the layer calls it under its lock; tests call it
// directly.
class AudioChannel
{
public:
    explicit AudioChannel(std::shared_ptr<const SampleData> sample);
    explicit AudioChannel(std::unique_ptr<StreamSource> source);
    ~AudioChannel();
    AudioChannel(const AudioChannel&) = delete;
    AudioChannel& operator=(const AudioChannel&) = delete;

    bool IsStream() const { return mSource != nullptr; }
    StreamSource* Source() { return mSource.get(); }

    // restart: from the beginning; else it resumes where it stands.
    void Play(bool restart);
    void Pause();
    // Stops; a sample channel starts from its beginning next time.
    void Stop();
    // kStopped, kPlaying, kStalled (a push stream without data) or kPaused.
    int32_t State() const;

    void SetVolume(float volume) { mVolume = volume; }
    void SetPan(float pan);
    // Hz; 0 or less takes the source's own rate.
    void SetFrequency(float hz);
    void SetAmplify(float percent) { mAmplify = percent / 100.0f; }
    void SetLoop(bool loop) { mLoop = loop; }
    float Volume() const { return mVolume; }
    float Pan() const { return mPan; }
    float Frequency() const;
    float Amplify() const { return mAmplify * 100.0f; }
    bool Loop() const { return mLoop; }
    uint32_t SourceFrequency() const;
    uint32_t SourceChannels() const;

    // Bytes of 16-bit PCM of the whole source, -1 when unknown.
    int64_t LengthBytes();
    int64_t PositionBytes() const;
    bool SetPositionBytes(uint64_t position);

    // Decodes a stream ahead so that at least frames frames wait.
    void DecodeAhead(uint32_t frames);

    // Adds frames frames of this channel, at outFrequency, to acc
    // (interleaved stereo, in 16-bit sample units). Returns how often the
    // channel reached its end (a looping channel goes on from its start;
    // another one stops there).
    uint32_t MixInto(float* acc, uint32_t frames, uint32_t outFrequency);

private:
    bool FillStream(uint64_t framesWanted);
    void DropPlayedStreamFrames();
    bool HandleEnd();
    void GetGains(float& left, float& right) const;

    std::shared_ptr<const SampleData> mSample;
    std::unique_ptr<StreamSource> mSource;
    std::vector<int16_t> mBuffer;  // streams: decoded frames from mBufferBase on
    uint64_t mBufferBase = 0;      // streams: source frame of mBuffer's first frame
    bool mSourceEnded = false;
    bool mStarved = false;
    uint64_t mPosition = 0;        // 32.32, in mBuffer (streams) or the sample
    int32_t mState = 0;
    float mVolume = 1.0f;
    float mPan = 0.0f;
    float mFrequency = 0.0f;       // 0: the source's own
    float mAmplify = 1.0f;
    bool mLoop = false;
};

}
