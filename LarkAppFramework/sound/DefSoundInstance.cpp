/*
 * Keeps an instance's play state in plain flags and leaves the device work to ApplyVolume and
 * ApplyPan, which each volume or pan setter calls right after storing its value. Play, Stop and
 * IsPlaying only move mPaused, mHasPlayed and mAutoRelease. IsReleased reads those flags so that
 * an auto-release instance which has played and ended releases itself the first time it is asked.
 */
#include "sound/DefSoundInstance.h"

namespace Lark
{

void DefSoundInstance::Release()
{
    Stop(true);
    mReleased = true;
}

void DefSoundInstance::SetBaseVolume(double volume)
{
    mBaseVolume = volume;
    ApplyVolume();
}

void DefSoundInstance::SetBasePan(int32_t pan)
{
    mBasePan = pan;
    ApplyPan();
}

void DefSoundInstance::SetVolume(double volume)
{
    mVolume = volume;
    ApplyVolume();
}

void DefSoundInstance::SetPan(int32_t pan)
{
    mPan = pan;
    ApplyPan();
}

bool DefSoundInstance::Play(bool, bool autoRelease)
{
    if (mPaused)
        mPaused = false;
    else
        Stop(true);
    mAutoRelease = autoRelease;
    mHasPlayed = true;
    return true;
}

bool DefSoundInstance::PlayOnce(bool, bool autoRelease)
{
    return Play(false, autoRelease);
}

void DefSoundInstance::Stop(bool stop)
{
    // Stop(false) pauses, so a later Play resumes instead of stopping first. Either form drops
    // auto-release.
    mPaused = !stop;
    mAutoRelease = false;
}

bool DefSoundInstance::IsPlaying()
{
    return mHasPlayed && !mPaused;
}

bool DefSoundInstance::IsReleased()
{
    // Release sets mReleased, so this self-release happens at most once.
    if (!mReleased && mAutoRelease && mHasPlayed && !IsPlaying())
        Release();
    return mReleased;
}

double DefSoundInstance::GetVolume() { return mVolume; }
void DefSoundInstance::SetAutoRelease(bool autoRelease) { mAutoRelease = autoRelease; }
bool DefSoundInstance::IsAutoRelease() { return mAutoRelease; }
void DefSoundInstance::PutStreamData(const void*, int32_t) {}

void DefSoundInstance::SetIgnoreMasterVolume(bool ignore)
{
    // An unchanged flag returns early, so the device volume is not reapplied.
    if (ignore == mIgnoreMasterVolume)
        return;
    mIgnoreMasterVolume = ignore;
    ApplyVolume();
}

}
