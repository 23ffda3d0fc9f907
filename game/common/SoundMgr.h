#pragma once

#include "common/SoundPlayParams.h"

#include <cstdint>
#include <list>
#include <map>
#include <utility>

namespace Lark
{

// The game's front to the application's SoundManager. Game objects and
// game modes hand it play requests; it plays each at once or after a delay
// of game steps, and drops a request when the same sound at the same pitch
// played fewer than the request's repeat gap updates ago, so that a burst of
// equal events gives one sound.
//
// Time is the application's update count (gLarkApp->mUpdateCount); several
// game steps inside one update (fast-forward) share it. Sounds play through
// gLarkApp->mSoundManager; without an application or a sound manager
// nothing plays and nothing is recorded.
//
// Each Board owns one and steps it with the game; main thread only.
class SoundMgr
{
public:
    SoundMgr();
    virtual ~SoundMgr();
    SoundMgr(const SoundMgr&) = delete;
    SoundMgr& operator=(const SoundMgr&) = delete;

    // Plays now when the delay is below 1, else queues a copy.
    void Play(const SoundPlayParams& params);
    void PlaySoundId(int32_t soundId, int32_t repeatGap = 1);
    void PlaySoundIdDelayed(int32_t soundId, int32_t delay, int32_t repeatGap = 1);
    // Plays at once, unless the repeat gap blocks it.
    void PlayNow(const SoundPlayParams& params);

    // One game step: every queued request counts down, and those due play
    // in queue order. A request queued with delay d plays in the d-th Update.
    void Update();
    // One paused game step: only the requests that play while paused count
    // down.
    void UpdatePaused();

    // True when the gap is above 0 and the sound at pitch 0 played fewer
    // than gap updates ago.
    bool IsRepeatBlocked(int32_t soundId, int32_t repeatGap) const;
    // Records now as the last play of the sound at pitch 0, without playing.
    void MarkPlayed(int32_t soundId);
    // Drops every queued request; the record of last plays stays.
    void ClearQueue();

    int GetQueueSize() const { return static_cast<int>(mQueue.size()); }

private:
    // Sound id, then pitch in semitones.
    using PlayKey = std::pair<int32_t, float>;

    void StepQueue(bool paused);

    std::list<SoundPlayParams> mQueue;      // in the order queued
    std::map<PlayKey, int32_t> mLastPlayed; // the update count of the last play
};

}
