#pragma once
#include "net/NetVOIP.h"

#include <memory>

struct OpusDecoder;
struct OpusEncoder;

namespace Lark
{

class VoiceCapture;

// Voice chat with Opus at 12000 Hz mono: it captures the microphone, sends
// only while the player speaks (and a while after), packs five 60 ms frames
// into one packet and plays the opponent's packets, concealing a few lost
// ones and dropping late ones. Voice travels in datagrams that anyone who
// knows both addresses can forge, so a packet far from the expected
// sequence number is dropped without moving the expectation; the stream
// moves to a new line only when kNewLinePackets packets in a row confirm it
// (the sender's own stream after a long loss). A forged packet costs itself
// only.
//
// Voice packet: uint32 sequence (little-endian), then per frame a length
// byte (0: the frame did not encode) and that many bytes of Opus.
class NetVOIPOpus : public NetVOIP
{
public:
    static constexpr int kRate = 12000;
    static constexpr int kMaxEncodedFrame = 100;
    // A gap of up to this many packets is concealed.
    static constexpr int kMaxConcealedPackets = 9;
    // Packets up to this many behind the expected one are late or repeated.
    static constexpr int kLatePackets = 32;
    // Packets in a row that move the stream to a new line.
    static constexpr int kNewLinePackets = 3;
    // Any sample above this counts as speech.
    static constexpr int kSpeechThreshold = 500;
    // Updates that packets keep flowing after the last speech.
    static constexpr int kSpeechHoldUpdates = 50;

    // capture is owned; audio set-up runs here (IsEnabled tells its result).
    NetVOIPOpus(SoundManager* sounds, NetVOIPListener* listener, std::unique_ptr<VoiceCapture> capture);
    ~NetVOIPOpus() override;

    void EnableRecording(bool on) override;
    void ReceivePacket(DataReader& reader) override;
    void Update() override;

    int GetSamplesPerFrame() const { return mSamplesPerFrame; }
    int GetPCMBytesPerPacket() const { return mPCMBytesPerPacket; }
    int GetMaxPacketBytes() const { return 4 + mFramesPerPacket * (1 + kMaxEncodedFrame); }
    uint32_t GetNextExpected() const { return mNextExpected; }
    uint32_t GetNextSend() const { return mNextSend; }
    int GetSpeechHold() const { return mSpeechHold; }
    int GetFramesDecoded() const { return mFramesDecoded; }
    VoiceCapture* GetCapture() const { return mCapture.get(); }

private:
    bool InitAudio();
    void ShutdownAudio();
    void CaptureAndSend();
    void DecodeFrames(DataReader& reader);
    void ConcealLostPacket();
    // Whether a packet other than the expected one is played: a small gap
    // is concealed first; a late one is not; one far from the line only
    // when it completes a run of kNewLinePackets in a row.
    bool TakeOutOfLine(uint32_t sequence);

    std::unique_ptr<VoiceCapture> mCapture;
    uint32_t mNextExpected = 0;
    uint32_t mNextSend = 1;
    OpusDecoder* mDecoder = nullptr;
    OpusEncoder* mEncoder = nullptr;
    int mFramesPerPacket = 5;
    int mSamplesPerFrame = 720;
    int mPCMBytesPerPacket = 7200;
    int mFramesDecoded = 0;
    // The run of packets far from the line: its first sequence number (0
    // when none) and its length so far.
    uint32_t mRunStart = 0;
    int mRunLength = 0;
    bool mCaptureOpen = false;
    int mSpeechHold = 0;
};

}
