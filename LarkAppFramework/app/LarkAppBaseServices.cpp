// Services the application offers the game: sound and volumes with counted
// muting, the register of software images, link-open results, and the
// platform's message boxes with the popup handling around them.
#include "app/LarkAppBase.h"

#include "graphics/MemoryImage.h"
#include "platform/Platform.h"
#include "sound/MusicInterface.h"
#include "sound/SoundInstance.h"
#include "sound/SoundManager.h"
#include "widgets/WidgetManager.h"

#include "MutexLock.h"

#include <cstring>

namespace Lark
{

void LarkAppBase::PlaySample(int32_t soundId)
{
    if (mSoundManager == nullptr)
        return;
    SoundInstance* instance = mSoundManager->GetSoundInstance(soundId);
    if (instance != nullptr)
        instance->Play(false, true);
}

void LarkAppBase::PlaySamplePan(int32_t soundId, int32_t pan)
{
    if (mSoundManager == nullptr)
        return;
    SoundInstance* instance = mSoundManager->GetSoundInstance(soundId);
    if (instance == nullptr)
        return;
    instance->SetPan(pan);
    instance->Play(false, true);
}

double LarkAppBase::GetMusicVolume()
{
    return mMusicVolume;
}

double LarkAppBase::GetSfxVolume()
{
    return mSfxVolume;
}

bool LarkAppBase::IsMuted()
{
    return mMuteCount > 0;
}

void LarkAppBase::SetMusicVolume(double volume)
{
    mMusicVolume = volume;
    if (mMusicInterface != nullptr)
        mMusicInterface->SetVolume(IsMuted() ? 0.0 : volume);
}

void LarkAppBase::SetSfxVolume(double volume)
{
    mSfxVolume = volume;
    if (mSoundManager != nullptr)
        mSoundManager->SetVolume(IsMuted() ? 0.0 : volume);
}

void LarkAppBase::Mute(bool automatic)
{
    ++mMuteCount;
    if (automatic)
        ++mAutoMuteCount;
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
    if (mMuteCount == 1 && mPauseMusicOnMute && mMusicInterface != nullptr)
        mMusicInterface->PauseAllMusic();
}

void LarkAppBase::Unmute(bool automatic)
{
    if (mMuteCount <= 0)
        return;
    --mMuteCount;
    if (automatic)
        --mAutoMuteCount;
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
    if (mMuteCount == 0 && mPauseMusicOnMute && mMusicInterface != nullptr)
        mMusicInterface->ResumeAllMusic();
}

void LarkAppBase::AddMemoryImage(MemoryImage* image)
{
    MutexLock lock(mCritSect);
    mImageSet.insert(image);
}

void LarkAppBase::RemoveMemoryImage(MemoryImage* image)
{
    MutexLock lock(mCritSect);
    mImageSet.erase(image);
}

int32_t LarkAppBase::ComputeMemoryUsage()
{
    MutexLock lock(mCritSect);
    int64_t total = mSoundManager != nullptr ? mSoundManager->GetTotalDataSize() : 0;
    for (MemoryImage* image : mImageSet)
        total += image->GetMemSize();
    mMemoryInUse = total > INT32_MAX ? INT32_MAX : int32_t(total);
    mPlatformMemoryInUse = mPlatform->GetMemoryInUse();
    int64_t sum = int64_t(mMemoryInUse) + mPlatformMemoryInUse;
    return sum > INT32_MAX ? INT32_MAX : int32_t(sum);
}

void LarkAppBase::ReleaseQueuedImages()
{
    // Shared images released by their last holder go here once the shared
    // image table exists; until then there is nothing to release.
    MutexLock lock(mCritSect);
    mSharedImagesReleased = false;
}

void LarkAppBase::URLOpenFailed(const std::string&)
{
    mUrlOpenPending = false;
}

void LarkAppBase::URLOpenSucceeded(const std::string&)
{
    mUrlOpenPending = false;
    if (mShutdownAfterUrl)
        Shutdown();
}

void LarkAppBase::BeginPopup()
{
    mPlatform->BeginPopup();
    if (!mWindowedAtCreation)
        mPopupActive = true;
}

void LarkAppBase::EndPopup()
{
    mPlatform->EndPopup();
    mPopupActive = false;
    // The time the box was up is not caught up, and no key or button stays
    // held from before it.
    mLastTimerTick = GetClockMs();
    mTimeAccum = 0;
    std::memset(mWidgetManager->mKeyDown, 0, sizeof(mWidgetManager->mKeyDown));
    mCtrlDown = false;
    mAltDown = false;
    mShiftDown = false;
    if (mWidgetManager->mDownButtons != 0)
    {
        mWidgetManager->CancelMouseDown();
        mPlatform->ResetInputState();
    }
}

int LarkAppBase::MsgBox(const LarkString& text, const LarkString& title, int buttonSet)
{
    if (mScreenSaverMode)
    {
        SuppressedMessage(text);
        return Platform::ANSWER_OK;
    }
    BeginPopup();
    int answer = mPlatform->MsgBox(text, title, buttonSet, 1);
    EndPopup();
    return answer;
}

void LarkAppBase::PopupError(const LarkString& text, bool exitAfter)
{
    if (mScreenSaverMode)
    {
        SuppressedMessage(text);
    }
    else
    {
        BeginPopup();
        if (!mShuttingDown)
            mPlatform->MsgBox(text, GetStringWithDefault("FATAL_ERROR", "FATAL ERROR"), 16, 1);
        EndPopup();
    }
    // A fatal error ends the process in every mode.
    if (exitAfter)
        DoExit(1);
}

}
