/*
 * Plays game sounds through the application's sound manager, either at once or from a queue
 * counted down by game steps. It keeps, per sound and pitch, the update count of the last play, so
 * a repeat gap can drop a request. Play splits requests by delay. StepQueue, through Update or
 * UpdatePaused, moves due requests to PlayNow. PlayNow fetches an instance, applies volume, pitch
 * and pan, checks the gap, and then either releases the instance or starts it.
 */
#include "common/SoundMgr.h"

#include "app/LarkAppBase.h"
#include "sound/SoundInstance.h"
#include "sound/SoundManager.h"

namespace Lark
{

namespace
{
SoundManager* AppSoundManager()
{
    return gLarkApp != nullptr ? gLarkApp->mSoundManager : nullptr;
}

int32_t Now()
{
    return gLarkApp != nullptr ? gLarkApp->mUpdateCount.load() : 0;
}
}

SoundMgr::SoundMgr() = default;

// Sounds already playing go on: they release themselves when done.
SoundMgr::~SoundMgr() = default;

void SoundMgr::Play(const SoundPlayParams& params)
{
    if (params.mDelay < 1)
        PlayNow(params);
    else
        mQueue.push_back(params);
}

void SoundMgr::PlaySoundId(int32_t soundId, int32_t repeatGap)
{
    Play(SoundPlayParams(soundId, repeatGap));
}

void SoundMgr::PlaySoundIdDelayed(int32_t soundId, int32_t delay, int32_t repeatGap)
{
    SoundPlayParams params(soundId, repeatGap);
    params.mDelay = delay;
    Play(params);
}

void SoundMgr::PlayNow(const SoundPlayParams& params)
{
    SoundManager* manager = AppSoundManager();
    SoundInstance* instance = manager != nullptr ? manager->GetSoundInstance(params.mSoundId) : nullptr;
    if (instance == nullptr)
        return;
    if (params.mVolume != 1.0f)
        instance->SetVolume(params.mVolume);
    if (params.mPitch != 0.0f)
        instance->AdjustPitch(params.mPitch);
    if (params.mPan != 0.0f)
        instance->SetPan(static_cast<int32_t>(params.mPan * 10000.0f));

    const int32_t now = Now();
    const PlayKey key(params.mSoundId, params.mPitch);
    if (params.mRepeatGap >= 1)
    {
        auto found = mLastPlayed.find(key);
        // Example: gap 3 with the last play at update 10 drops requests at updates 10, 11 and 12;
        // a request at update 13 plays.
        if (found != mLastPlayed.end() && now - found->second < params.mRepeatGap)
        {
            // The instance was already fetched and adjusted, so it is released here because it
            // will not play.
            instance->Release();
            return;
        }
    }
    // The play is recorded even when the gap is below 1, so a later request that has a gap still
    // sees this play.
    mLastPlayed[key] = now;
    instance->Play(false, true);
}

void SoundMgr::StepQueue(bool paused)
{
    for (auto it = mQueue.begin(); it != mQueue.end();)
    {
        if (paused && !it->mPlaysWhilePaused)
        {
            ++it;
            continue;
        }
        const int32_t delay = it->mDelay;
        // The count goes down first and the old value is tested. A request queued with delay 2 is
        // left at 1 by the first step and plays in the second.
        it->mDelay = delay - 1;
        if (delay > 1)
        {
            ++it;
            continue;
        }
        // Copied out before the erase, because PlayNow takes a reference and erase frees the list
        // node.
        const SoundPlayParams due = *it;
        it = mQueue.erase(it);
        PlayNow(due);
    }
}

void SoundMgr::Update()
{
    StepQueue(false);
}

void SoundMgr::UpdatePaused()
{
    StepQueue(true);
}

bool SoundMgr::IsRepeatBlocked(int32_t soundId, int32_t repeatGap) const
{
    if (repeatGap < 1)
        return false;
    // Only pitch 0 is looked up, so a pitched play of the same sound is a different key and never
    // blocks here.
    auto found = mLastPlayed.find(PlayKey(soundId, 0.0f));
    return found != mLastPlayed.end() && Now() - found->second < repeatGap;
}

void SoundMgr::MarkPlayed(int32_t soundId)
{
    mLastPlayed[PlayKey(soundId, 0.0f)] = Now();
}

void SoundMgr::ClearQueue()
{
    mQueue.clear();
}

}
