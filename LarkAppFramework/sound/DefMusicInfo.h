#pragma once

#include <cstdint>
#include <string>

namespace Lark
{

// One song of a DefMusicInterface: its volume with the fade in progress and
// the cap the fade stops at. The device work is the back end's.
class DefMusicInfo
{
public:
    DefMusicInfo() = default;
    virtual ~DefMusicInfo();
    DefMusicInfo(const DefMusicInfo&) = delete;
    DefMusicInfo& operator=(const DefMusicInfo&) = delete;

    virtual void UpdateBuffer(int32_t amount);
    virtual void SetPositionFromEnd(int32_t bytes);
    virtual bool IsPaused();
    virtual bool IsPlaying();
    virtual void Pause();
    // offset in bytes: 0 restarts, more also seeks there, below 0 continues.
    virtual bool Play(int32_t offset, bool noLoop);
    virtual void ApplyVolume();
    virtual void Resume();
    virtual void SetAmplify(double amplify);
    virtual void Stop();

    std::string mFileName;
    float mVolume = 0.0f;
    float mVolumeAdd = 0.0f;   // per update; below 0 while fading out
    float mVolumeCap = 1.0f;
    bool mStopOnFade = false;  // stop when a fade-out reaches 0
    bool mSuspended = false;   // paused by SuspendAll
};

}
