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
// ones and dropping late ones.
//
// Voice packet: uint32 sequence (little-endian), then per frame a length
// byte (0: the frame did not encode) and that many bytes of Opus.
class NetVOIPOpus : public NetVOIP
{
public:
    static constexpr int kRate = 12000;
    static constexpr int kMaxEncodedFrame = 100;
    // A gap of more packets than this starts afresh instead of concealing.
    static constexpr int kMaxConcealedPackets = 9;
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

    std::unique_ptr<VoiceCapture> mCapture;
    uint32_t mNextExpected = 0;
    uint32_t mNextSend = 1;
    OpusDecoder* mDecoder = nullptr;
    OpusEncoder* mEncoder = nullptr;
    int mFramesPerPacket = 5;
    int mSamplesPerFrame = 720;
    int mPCMBytesPerPacket = 7200;
    int mFramesDecoded = 0;
    bool mCaptureOpen = false;
    int mSpeechHold = 0;
};

}
