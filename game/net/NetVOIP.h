#pragma once
#include <cstdint>
#include <vector>

namespace Lark
{

class DataReader;
class LarkAppBase;
class SoundInstance;
class SoundManager;

// Receives each voice packet the chat makes (the session manager sends it
// as an unreliable duel message).
class NetVOIPListener
{
public:
    virtual ~NetVOIPListener() = default;
    virtual void OnVoiceData(const uint8_t* bytes, int length) = 0;
};

// Voice chat of the networked duel, independent of the codec: the playback
// stream of the opponent's voice, the process-wide voice volume and its
// setting, and switching the microphone on and off. The one live chat is
// reachable through GetCurrent (the options dialog's slider and meters).
// Main thread only.
class NetVOIP
{
public:
    // Setting that keeps the voice volume, x 100000.
    static constexpr const char* kVolumeSetting = "VoiceChatVolume";
    static constexpr double kVolumeScale = 100000.0;

    // Codec frame length (ms) and frames per packet; the session manager
    // sets them before it makes a chat.
    static int sFrameLengthMs;
    static int sFramesPerPacket;

    // sounds makes the playback stream (not owned, may be null: no stream).
    NetVOIP(SoundManager* sounds, NetVOIPListener* listener);
    virtual ~NetVOIP();
    NetVOIP(const NetVOIP&) = delete;
    NetVOIP& operator=(const NetVOIP&) = delete;

    virtual void EnableRecording(bool on);
    // reader stands after the message's type byte.
    virtual void ReceivePacket(DataReader& reader);
    virtual void Update();

    // False when the audio set-up failed (the caller deletes the chat).
    // True without a playback stream too, the chat then staying inactive.
    bool Start();
    void Stop();
    void UpdateRecording();

    bool IsEnabled() const { return mEnabled; }
    bool IsActive() const { return mActive; }
    bool IsRecording() const { return mRecording; }
    bool HasStream() const { return mStream != nullptr; }
    int GetPlaybackRate() const { return mPlaybackRate; }

    // The level meters: 0 playback, 1 recording; the peak of the last PCM
    // played or captured, 0..1.
    float GetLevel(int meter) const;
    void SetMonitoring(bool on) { mMonitoring = on; }
    bool IsMonitoring() const { return mMonitoring; }

    // The voice volume, 0..1; 0 switches voice off both ways.
    static void SetVolume(float volume);
    static float GetVolume() { return sVolume; }
    static void ReadVolumeSetting(LarkAppBase* app);
    static void WriteVolumeSetting(LarkAppBase* app);
    static NetVOIP* GetCurrent() { return sCurrent; }
    // Gives the options dialog its voice slider, meters and test sound
    // (shown while a chat exists); the application's sound manager plays
    // the test sound.
    static void InstallOptionsHooks();

protected:
    // Frees the three buffers (the microphone went off).
    void FreeBuffers();
    // Hands PCM to the playback stream and notes its peak.
    void PlayPCM(const int16_t* samples, int count);
    void NoteCaptureLevel(const int16_t* samples, int count);

    SoundManager* mSounds;
    bool mEnabled = false;
    NetVOIPListener* mListener;
    int mPlaybackRate = 8000;
    SoundInstance* mStream = nullptr; // owned by mSounds; released here
    std::vector<uint8_t> mPacket;
    std::vector<int16_t> mFrame;
    std::vector<int16_t> mCaptured;
    bool mActive = false;
    bool mRecording = false;
    bool mMonitoring = false;
    float mLevels[2] = {0.0f, 0.0f};

private:
    static float sVolume;
    static NetVOIP* sCurrent;
};

}
