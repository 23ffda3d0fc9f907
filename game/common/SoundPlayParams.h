#pragma once

#include <cstdint>

namespace Lark
{

// One request to the game's sound player (SoundMgr).
struct SoundPlayParams
{
    SoundPlayParams() = default;
    SoundPlayParams(int32_t soundId, int32_t repeatGap) : mSoundId(soundId), mRepeatGap(repeatGap) {}

    // The short forms game code plays sounds with.
    static SoundPlayParams Delayed(int32_t soundId, int32_t delay, int32_t repeatGap)
    {
        SoundPlayParams request(soundId, repeatGap);
        request.mDelay = delay;
        return request;
    }
    static SoundPlayParams Pitched(int32_t soundId, float pitch, int32_t repeatGap)
    {
        SoundPlayParams request(soundId, repeatGap);
        request.mPitch = pitch;
        return request;
    }

    // Game steps before it plays; below 1 plays at once.
    int32_t mDelay = 0;
    // The sound manager's id (the value of a SOUND_ resource id).
    int32_t mSoundId = -1;
    // Least distance, in application updates, between two plays of this
    // sound at this pitch; below 1 means no test.
    int32_t mRepeatGap = 1;
    // 0 is the centre, -1 left, 1 right.
    float mPan = 0.0f;
    // 1 is the sound's own volume.
    float mVolume = 1.0f;
    // Semitones; 0 leaves the pitch.
    float mPitch = 0.0f;
    // A queued request with this set also counts down while the game is paused.
    bool mPlaysWhilePaused = false;
};

}
