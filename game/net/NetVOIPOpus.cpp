/*
 * Implements the Opus voice chat. The constructor opens the decoder, the encoder and the capture
 * source, and tears them all down again if any step fails. Each Update, while the chat is active
 * and recording, it reads one packet's worth of microphone PCM and sends it only around speech,
 * numbering packets from 1. Incoming packets pass the sequence check in ReceivePacket and
 * TakeOutOfLine before DecodeFrames plays them. ConcealLostPacket fills a small gap with as many
 * concealed frames as the last packet decoded. An mNextExpected of 0 means there is no expectation
 * yet.
 */
#include "net/NetVOIPOpus.h"

#include "streams/DataReader.h"
#include "net/VoiceCapture.h"

#include <opus.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Lark
{

NetVOIPOpus::NetVOIPOpus(SoundManager* sounds, NetVOIPListener* listener, std::unique_ptr<VoiceCapture> capture)
    : NetVOIP(sounds, listener), mCapture(std::move(capture))
{
    // On failure ShutdownAudio frees whatever InitAudio made before it stopped, and mEnabled stays
    // false.
    if (InitAudio())
        mEnabled = true;
    else
        ShutdownAudio();
}

NetVOIPOpus::~NetVOIPOpus()
{
    ShutdownAudio();
}

bool NetVOIPOpus::InitAudio()
{
    // The base class's playback rate is set to the Opus rate, so the playback stream matches the
    // decoder output.
    mPlaybackRate = kRate;
    mNextExpected = 0;
    // Sending starts at 1, while receiving uses 0 to mean "no expectation".
    mNextSend = 1;
    const int frameMs = std::clamp(sFrameLengthMs, 10, 60);
    mFramesPerPacket = std::clamp(sFramesPerPacket, 1, 5);
    // With the defaults of 60 ms and 5 frames, this gives 12000 / 1000 * 60 = 720 samples per
    // frame, and 720 * 2 bytes * 5 = 7200 PCM bytes per packet.
    mSamplesPerFrame = kRate / 1000 * frameMs;
    mPCMBytesPerPacket = mSamplesPerFrame * 2 * mFramesPerPacket;

    int error = 0;
    mDecoder = opus_decoder_create(kRate, 1, &error);
    if (error < 0 || mDecoder == nullptr)
        return false;
    mEncoder = opus_encoder_create(kRate, 1, OPUS_APPLICATION_VOIP, &error);
    if (error < 0 || mEncoder == nullptr)
        return false;
    // The capture source is opened last. Only a successful Open sets mCaptureOpen, which gates
    // every later capture call.
    if (mCapture == nullptr || !mCapture->Open(kRate))
        return false;
    mCaptureOpen = true;
    return true;
}

void NetVOIPOpus::ShutdownAudio()
{
    mEnabled = false;
    if (mDecoder != nullptr)
        opus_decoder_destroy(mDecoder);
    if (mEncoder != nullptr)
        opus_encoder_destroy(mEncoder);
    mDecoder = nullptr;
    mEncoder = nullptr;
    // Close is called only for a source that opened, and mCaptureOpen is cleared so that a second
    // shutdown (constructor, then destructor) does nothing more.
    if (mCapture != nullptr && mCaptureOpen)
        mCapture->Close();
    mCaptureOpen = false;
}

void NetVOIPOpus::EnableRecording(bool on)
{
    // Clearing the hold stops any trailing packets after the last speech, in both directions of
    // the switch.
    mSpeechHold = 0;
    if (!mCaptureOpen)
        return;
    if (on)
    {
        // The next packet is taken as it comes, without a gap check.
        mNextExpected = 0;
        // A half-built run of far-off packets is forgotten too.
        mRunStart = 0;
        mCapture->SetPaused(false);
        return;
    }
    mCapture->SetPaused(true);
    // Everything captured before the pause is dropped, so that resuming never sends stale sound.
    mCapture->Read(nullptr, mCapture->GetAvailable());
}

void NetVOIPOpus::Update()
{
    if (!mActive)
        return;
    // The hold counts down once per update, so sending continues for at most kSpeechHoldUpdates
    // updates after the last loud packet.
    if (mSpeechHold > 0)
        --mSpeechHold;
    UpdateRecording();
    if (mRecording && mCaptureOpen)
    {
        // The source makes or gathers its sound for this update before CaptureAndSend reads it.
        mCapture->Update();
        CaptureAndSend();
    }
}

void NetVOIPOpus::CaptureAndSend()
{
    const int samples = mPCMBytesPerPacket / 2;
    // The buffers are sized every call because InitAudio can change the packet layout. With the
    // defaults, mPacket holds 4 + 5 * (1 + 100) = 509 bytes.
    mCaptured.resize(size_t(samples));
    mPacket.resize(size_t(GetMaxPacketBytes()));

    int available = mCapture->GetAvailable();
    // Nothing is sent until a full packet of PCM is waiting.
    if (available < mPCMBytesPerPacket)
        return;
    // At most two packets of delay: older sound is dropped.
    if (available >= 2 * mPCMBytesPerPacket)
    {
        // For example, with 16000 bytes waiting and two packets being 14400 bytes, the oldest 1600
        // bytes are dropped.
        mCapture->Read(nullptr, available - 2 * mPCMBytesPerPacket);
        available = 2 * mPCMBytesPerPacket;
    }
    if (mCapture->Read(mCaptured.data(), mPCMBytesPerPacket) < mPCMBytesPerPacket)
        return;
    NoteCaptureLevel(mCaptured.data(), samples);

    // A single sample louder than kSpeechThreshold makes the whole packet count as speech.
    const bool speech = std::any_of(mCaptured.begin(), mCaptured.end(),
                                    [](int16_t s) { return std::abs(int(s)) > kSpeechThreshold; });
    if (speech)
        mSpeechHold = kSpeechHoldUpdates;
    if (mSpeechHold <= 0)
        return;

    const uint32_t sequence = mNextSend;
    int used = 0;
    // The sequence number is written low byte first, in four bytes.
    for (int shift = 0; shift < 32; shift += 8)
        mPacket[size_t(used++)] = uint8_t(sequence >> shift);
    for (int frame = 0; frame < mFramesPerPacket; ++frame)
    {
        uint8_t& length = mPacket[size_t(used++)];
        length = 0;
        // Capping the room at kMaxEncodedFrame keeps each encoded length within its one length
        // byte.
        const int room = std::min(kMaxEncodedFrame, int(mPacket.size()) - used);
        const int encoded = opus_encode(mEncoder, mCaptured.data() + frame * mSamplesPerFrame, mSamplesPerFrame,
                                        mPacket.data() + used, room);
        // A failed encode leaves the length byte at 0, which the receiver skips as an empty frame.
        if (encoded > 0)
        {
            length = uint8_t(encoded);
            used += encoded;
        }
    }
    // The sequence number advances only for packets actually sent. Silent stretches leave no gap
    // for the receiver to conceal.
    ++mNextSend;
    if (mListener != nullptr)
        mListener->OnVoiceData(mPacket.data(), used);
}

void NetVOIPOpus::ReceivePacket(DataReader& reader)
{
    if (GetVolume() <= 0.0f)
    {
        // With the voice volume at 0 nothing is played, and the expectation is reset so that the
        // stream is picked up fresh when volume returns.
        mNextExpected = 0;
        return;
    }
    if (mStream == nullptr || mDecoder == nullptr)
        return;
    if (reader.GetBytesLeft() < 4)
        return;
    const uint32_t sequence = reader.ReadLong();
    // A packet holding only a sequence number is dropped without moving the expectation.
    if (reader.GetBytesLeft() == 0)
        return;
    if (mNextExpected != 0 && sequence != mNextExpected && !TakeOutOfLine(sequence))
        return;
    // The expectation moves only for packets that are played, including ones taken through
    // TakeOutOfLine.
    mNextExpected = sequence + 1;
    DecodeFrames(reader);
}

bool NetVOIPOpus::TakeOutOfLine(uint32_t sequence)
{
    // Sequence numbers wrap: the distance is taken as a signed one.
    const int32_t ahead = static_cast<int32_t>(sequence - mNextExpected);
    if (ahead > 0 && ahead <= kMaxConcealedPackets)
    {
        for (int32_t i = 0; i < ahead; ++i)
            ConcealLostPacket();
        mRunStart = 0;
        return true;
    }
    if (ahead < 0 && ahead >= -kLatePackets)
        return false; // late or repeated
    // Far from the line: a datagram anyone who knows both addresses can
    // forge costs itself only. The sender's own stream moves to a new line
    // only after a long loss, and then several packets in a row confirm it.
    if (mRunStart != 0 && sequence == mRunStart + static_cast<uint32_t>(mRunLength))
        ++mRunLength;
    else
    {
        mRunStart = sequence;
        mRunLength = 1;
    }
    if (mRunLength < kNewLinePackets)
        return false;
    mRunStart = 0;
    return true;
}

void NetVOIPOpus::DecodeFrames(DataReader& reader)
{
    // The count is reset here, so a later gap is concealed with as many frames as this packet
    // decoded.
    mFramesDecoded = 0;
    mFrame.resize(size_t(mSamplesPerFrame));
    // A sender packs a fixed number of frames: more from a peer would only
    // queue seconds of sound per packet.
    int frames = 0;
    while (reader.GetBytesLeft() > 0 && frames < mFramesPerPacket)
    {
        const int length = reader.ReadByte();
        // An empty frame still uses one of the packet's frame slots.
        ++frames;
        if (length == 0)
            continue;
        // A length beyond the packet's end stops decoding. Frames before it have already played.
        if (length > reader.GetBytesLeft())
            break;
        const uint8_t* data = reader.ReadBytesPtr(length);
        const int decoded = opus_decode(mDecoder, data, length, mFrame.data(), mSamplesPerFrame, 0);
        if (decoded > 0)
        {
            PlayPCM(mFrame.data(), decoded);
            ++mFramesDecoded;
        }
    }
}

void NetVOIPOpus::ConcealLostPacket()
{
    mFrame.resize(size_t(mSamplesPerFrame));
    for (int i = 0; i < mFramesDecoded; ++i)
    {
        // Opus's packet-loss concealment is used: decoding with no data makes a frame that
        // continues the previous sound.
        const int decoded = opus_decode(mDecoder, nullptr, 0, mFrame.data(), mSamplesPerFrame, 0);
        if (decoded > 0)
            PlayPCM(mFrame.data(), decoded);
    }
}

}
