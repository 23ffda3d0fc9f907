// Services the application offers the game: sound and volumes with counted
// muting, opening links with the watch for their result, and the platform's
// message boxes with the popup handling around them.
#include "app/LarkAppBase.h"

#include "platform/Platform.h"
#include "sound/MusicInterface.h"
#include "sound/SoundInstance.h"
#include "sound/SoundManager.h"
#include "widgets/WidgetManager.h"

#include <cstring>

namespace Lark
{

namespace
{
// Before Init has recorded the main thread, the caller counts as it.
bool OnMainThread(LarkAppBase& app)
{
    return app.mMainThreadId == 0 || app.mPlatform->GetCurrentThreadId() == app.mMainThreadId;
}
}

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

bool LarkAppBase::OpenURL(const std::string& url, bool shutdownAfter)
{
    // The focus decides later whether the pending link opened; asking again
    // meanwhile does not open a second browser window.
    if (mUrlOpenPending && mUrlString == url)
        return true;
    mShutdownAfterUrl = shutdownAfter;
    mUrlOpenPending = true;
    mUrlString = url;
    mUrlOpenTime = GetTicksMs();
    if (mPlatform->OpenURL(url))
        return true;
    URLOpenFailed(url);
    return false;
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
    // Boxes are the main thread's: a worker gets the platform's answer
    // (Cancel, nothing shown) without the popup bracket, which resets the
    // main loop's input and timing state.
    if (!OnMainThread(*this))
        return mPlatform->MsgBox(text, title, buttonSet, 1);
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
        const bool mainThread = OnMainThread(*this);
        if (mainThread)
            BeginPopup();
        if (!mShuttingDown)
            mPlatform->MsgBox(text, GetStringWithDefault("FATAL_ERROR", "FATAL ERROR"), 16, 1);
        if (mainThread)
            EndPopup();
    }
    // A fatal error ends the process in every mode.
    if (exitAfter)
        DoExit(1);
}

}
