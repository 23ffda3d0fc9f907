/*
 * Implements one mixer voice that plays either a shared in-memory sample or a stream read from a
 * StreamSource, adding it into a float stereo accumulator. MixInto does the work. For streams it
 * first drops frames already played and fills mBuffer far enough ahead. It then hands the data to
 * MixSpan, which advances mPosition by a 32.32 step derived from the channel and output
 * frequencies. When the data runs out, a push stream waits, a pull stream reads more, and an ended
 * source loops or stops through HandleEnd. For streams mPosition counts from mBuffer's first
 * frame, which is source frame mBufferBase.
 */
#include "AudioChannel.h"

#include "AudioLib.h"
#include "AudioMixer.h"
#include "SampleData.h"
#include "StreamSource.h"

#include <algorithm>

namespace AudioLib
{

namespace
{
// A stream reads its source in blocks of at least this many frames.
constexpr uint32_t kMinStreamRead = 4096;
// Played frames are dropped from a stream's buffer once this many gather.
constexpr uint64_t kDropAfterFrames = 8192;
// Upper bound for SetFrequency; larger requests are clamped to it.
constexpr float kMaxChannelFrequency = 2000000.0f;
}

AudioChannel::AudioChannel(std::shared_ptr<const SampleData> sample) : mSample(std::move(sample)) {}

AudioChannel::AudioChannel(std::unique_ptr<StreamSource> source) : mSource(std::move(source)) {}

AudioChannel::~AudioChannel() = default;

uint32_t AudioChannel::SourceFrequency() const
{
    return IsStream() ? mSource->Frequency() : mSample->mFrequency;
}

uint32_t AudioChannel::SourceChannels() const
{
    return IsStream() ? mSource->Channels() : mSample->mChannels;
}

float AudioChannel::Frequency() const
{
    // A stored 0 means the source's own rate, so a 44100 Hz sample with no override reports 44100.
    return mFrequency > 0.0f ? mFrequency : float(SourceFrequency());
}

void AudioChannel::SetFrequency(float hz)
{
    // Zero, negative and NaN requests all store 0 (use the source rate), because NaN fails hz > 0;
    // e.g. 3000000 becomes 2000000.
    mFrequency = hz > 0.0f ? std::min(hz, kMaxChannelFrequency) : 0.0f;
}

void AudioChannel::SetPan(float pan)
{
    mPan = std::max(-1.0f, std::min(1.0f, pan));
}

void AudioChannel::Play(bool restart)
{
    // A sample channel whose position reached FrameCount rewinds even without restart, so Play
    // after a natural end replays it; streams are never rewound here unless restart is set.
    const bool atEnd = !IsStream() && (mPosition >> 32) >= mSample->FrameCount();
    if (restart || atEnd)
        SetPositionBytes(0);
    mState = kPlaying;
}

void AudioChannel::Pause()
{
    if (mState == kPlaying)
        mState = kPaused;
}

void AudioChannel::Stop()
{
    mState = kStopped;
}

int32_t AudioChannel::State() const
{
    // kStalled is only reported while playing: MixInto sets mStarved when a push stream runs dry,
    // and FillStream clears it once frames arrive.
    if (mState == kPlaying && mStarved)
        return kStalled;
    return mState;
}

int64_t AudioChannel::LengthBytes()
{
    const int64_t bytesPerFrame = int64_t(SourceChannels()) * 2;
    if (!IsStream())
        return int64_t(mSample->ByteLength());
    // A negative frame total from the source means unknown length and maps to -1; e.g. 1000 stereo
    // frames give 4000 bytes.
    const int64_t frames = mSource->TotalFrames();
    return frames < 0 ? -1 : frames * bytesPerFrame;
}

int64_t AudioChannel::PositionBytes() const
{
    // Stream positions add mBufferBase because mPosition is relative to the buffer; e.g. base
    // 8192, frame 100, stereo gives 8292 x 4 = 33168 bytes.
    const uint64_t frame = (IsStream() ? mBufferBase : 0) + (mPosition >> 32);
    return int64_t(frame * SourceChannels() * 2);
}

bool AudioChannel::SetPositionBytes(uint64_t position)
{
    // Bytes round down to whole frames, e.g. 4003 bytes of stereo is frame 1000; for samples, a
    // frame equal to FrameCount (the end) is accepted.
    const uint64_t frame = position / (uint64_t(SourceChannels()) * 2);
    if (!IsStream())
    {
        if (frame > mSample->FrameCount())
            return false;
        mPosition = frame << 32;
        return true;
    }
    // A push stream cannot seek: only 0 succeeds, and nothing changes.
    if (mSource->IsPush())
        return position == 0;
    if (!mSource->SeekFrame(frame))
        return false;
    // Decoded data belongs to the old place, so it is discarded; mSourceEnded is reset so reading
    // resumes after a seek back from the end.
    mBuffer.clear();
    mBufferBase = frame;
    mPosition = 0;
    mSourceEnded = false;
    return true;
}

void AudioChannel::GetGains(float& left, float& right) const
{
    const float volume = mVolume * mAmplify;
    // Pan only attenuates the opposite side: volume 0.8, amplify 1, pan 0.5 give left 0.4, right
    // 0.8.
    left = volume * (mPan > 0.0f ? 1.0f - mPan : 1.0f);
    right = volume * (mPan < 0.0f ? 1.0f + mPan : 1.0f);
}

void AudioChannel::DecodeAhead(uint32_t frames)
{
    if (!IsStream())
        return;
    // Dropping first makes the target below relative to the buffer's current start.
    DropPlayedStreamFrames();
    FillStream((mPosition >> 32) + frames);
}

void AudioChannel::DropPlayedStreamFrames()
{
    const uint64_t played = mPosition >> 32;
    // Erasing the front of the vector costs a move of everything after it, so it waits until 8192
    // frames have been played.
    if (played < kDropAfterFrames)
        return;
    const size_t channels = SourceChannels();
    // Never drops more than is buffered; only whole frames are subtracted, so the fractional part
    // of mPosition is kept.
    const size_t drop = std::min<size_t>(size_t(played), mBuffer.size() / channels);
    mBuffer.erase(mBuffer.begin(), mBuffer.begin() + drop * channels);
    mBufferBase += drop;
    mPosition -= uint64_t(drop) << 32;
}

bool AudioChannel::FillStream(uint64_t framesWanted)
{
    const uint32_t channels = SourceChannels();
    const uint64_t buffered = mBuffer.size() / channels;
    if (buffered >= framesWanted || mSourceEnded)
        return false;
    // Reads at least 4096 frames; e.g. 5000 wanted with 3000 buffered reads max(2000, 4096) =
    // 4096.
    const uint32_t toRead = uint32_t(std::max<uint64_t>(framesWanted - buffered, kMinStreamRead));
    mBuffer.resize(size_t(buffered + toRead) * channels);
    const uint32_t got = mSource->Read(mBuffer.data() + buffered * channels, toRead);
    // Shrinks back to what the source delivered, so mBuffer only holds real frames.
    mBuffer.resize(size_t(buffered + got) * channels);
    // Push streams never end; a pull source that returns fewer frames than asked is taken as
    // ended.
    if (mSource->IsPush())
    {
        if (got > 0)
            mStarved = false;
    }
    else if (got < toRead)
    {
        mSourceEnded = true;
    }
    return got > 0;
}

// At the end of the source: a looping channel goes back to its start and
// the answer is true (mix on); another one stops.
bool AudioChannel::HandleEnd()
{
    if (!mLoop)
    {
        mState = kStopped;
        return false;
    }
    if (!IsStream())
    {
        // Subtracting the length keeps the overshoot: 1000 frames and position 1003.25 continue at
        // 3.25.
        mPosition -= uint64_t(mSample->FrameCount()) << 32;
        return true;
    }
    // The overshoot past the buffered end is taken before SetPositionBytes clears the buffer; only
    // its fraction survives, e.g. 2.5 frames resumes at 0.5.
    const uint64_t overshoot = mPosition - ((mBuffer.size() / SourceChannels()) << 32);
    if (!SetPositionBytes(0))
    {
        mState = kStopped;
        return false;
    }
    mPosition = overshoot & 0xffffffffu;
    return true;
}

uint32_t AudioChannel::MixInto(float* acc, uint32_t frames, uint32_t outFrequency)
{
    if (mState != kPlaying)
        return 0;
    // A zero step would never advance the position, so nothing is mixed.
    const uint64_t step = StepFor(Frequency(), outFrequency);
    if (step == 0)
        return 0;
    float left = 0.0f;
    float right = 0.0f;
    GetGains(left, right);
    const uint32_t channels = SourceChannels();
    uint32_t ends = 0;
    uint32_t done = 0;
    bool emptyLoop = false;
    while (done < frames)
    {
        const int16_t* data = nullptr;
        uint32_t available = 0;
        if (IsStream())
        {
            DropPlayedStreamFrames();
            const uint64_t remaining = frames - done;
            // Asks for enough frames to cover the remaining output at this step, plus two frames
            // of margin.
            FillStream(((mPosition + remaining * step) >> 32) + 2);
            data = mBuffer.data();
            available = uint32_t(mBuffer.size() / channels);
        }
        else
        {
            data = mSample->mPcm.data();
            available = mSample->FrameCount();
        }
        const uint32_t mixed = MixSpan(data, available, channels, mPosition, step, left, right,
                                       acc + size_t(done) * 2, frames - done);
        done += mixed;
        // Normal exit: the output is full and the position is still inside the data.
        if (done >= frames && (mPosition >> 32) < available)
            break;
        // A dry push stream stays playing but starved, and the rest of the output is left unmixed.
        if (IsStream() && mSource->IsPush())
        {
            mStarved = true; // waits, playing, for more data
            break;
        }
        // A pull stream not yet ended just goes round again to read more.
        if (IsStream() && !mSourceEnded)
            continue;
        // The count goes back to the caller, which fires end syncs once per end.
        ++ends;
        // A source without frames would loop for ever.
        if ((mixed == 0 && emptyLoop) || !HandleEnd())
        {
            mState = kStopped;
            break;
        }
        emptyLoop = mixed == 0;
    }
    return ends;
}

}
