/*
 * Holds the voice chat's playback stream, recording state and level meters. The volume is static
 * and shared by every instance, and sCurrent points at the newest instance for the options
 * dialog's hooks. Start opens a mono streaming sound at the playback rate when voice chat is
 * enabled. Recording is on only while active with a volume above zero, and turning it off frees
 * the packet and frame buffers. Played and captured samples set meters 0 and 1 to their peak.
 */
#include "net/NetVOIP.h"

#include "app/LarkAppBase.h"
#include "common/ResourceIds.h"
#include "dialogs/OptionsDialog.h"
#include "sound/SoundInstance.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Lark
{

int NetVOIP::sFrameLengthMs = 60;
int NetVOIP::sFramesPerPacket = 5;
float NetVOIP::sVolume = 0.0f;
NetVOIP* NetVOIP::sCurrent = nullptr;

namespace
{

float Peak(const int16_t* samples, int count)
{
    int peak = 0;
    for (int i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    // For example, a peak of -32768 gives 1.0 and a peak of 16384 gives 0.5.
    return float(peak) / 32768.0f;
}

}

NetVOIP::NetVOIP(SoundManager* sounds, NetVOIPListener* listener) : mSounds(sounds), mListener(listener)
{
    // The newest instance replaces any earlier one here, and the destructor clears sCurrent only
    // if it still points at this instance.
    sCurrent = this;
}

NetVOIP::~NetVOIP()
{
    if (mStream != nullptr)
        mStream->Release();
    mStream = nullptr;
    FreeBuffers();
    if (sCurrent == this)
        sCurrent = nullptr;
}

void NetVOIP::EnableRecording(bool) {}

void NetVOIP::ReceivePacket(DataReader&) {}

void NetVOIP::Update() {}

bool NetVOIP::Start()
{
    if (!mEnabled)
        return false;
    if (mStream == nullptr && mSounds != nullptr)
    {
        mStream = mSounds->GetStreamingSoundInstance(mPlaybackRate, 1, 0);
        if (mStream != nullptr)
        {
            mStream->SetIgnoreMasterVolume(true);
            mStream->SetVolume(sVolume);
            mStream->Play(false, false);
        }
    }
    // Without a stream, Start still reports success but the instance stays inactive.
    if (mStream == nullptr)
        return true;
    mActive = true;
    UpdateRecording();
    return true;
}

void NetVOIP::Stop()
{
    mActive = false;
    UpdateRecording();
}

void NetVOIP::UpdateRecording()
{
    // A volume of zero keeps recording off even while active, and EnableRecording is called only
    // when the wanted state changes.
    const bool wanted = mActive && sVolume > 0.0f;
    if (wanted == mRecording)
        return;
    mRecording = wanted;
    EnableRecording(wanted);
    if (!wanted)
        FreeBuffers();
}

float NetVOIP::GetLevel(int meter) const
{
    return meter == 0 || meter == 1 ? mLevels[meter] : 0.0f;
}

void NetVOIP::SetVolume(float volume)
{
    // Non-finite input such as NaN becomes 0; anything else is clamped to the range 0 to 1.
    sVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (sCurrent != nullptr && sCurrent->mStream != nullptr)
        sCurrent->mStream->SetVolume(sVolume);
}

void NetVOIP::ReadVolumeSetting(LarkAppBase* app)
{
    int value = 0;
    if (app != nullptr && app->RegistryReadInteger(kVolumeSetting, value))
        SetVolume(float(std::clamp(value / kVolumeScale, 0.0, 1.0)));
}

void NetVOIP::WriteVolumeSetting(LarkAppBase* app)
{
    if (app != nullptr)
        app->RegistryWriteInteger(kVolumeSetting, int(std::trunc(double(sVolume) * kVolumeScale)));
}

void NetVOIP::InstallOptionsHooks()
{
    OptionsDialog::VoiceChatHooks& hooks = OptionsDialog::sVoice;
    hooks.mExists = [] { return sCurrent != nullptr; };
    hooks.mGetVolume = [] { return sVolume; };
    hooks.mSetVolume = [](float volume) { SetVolume(volume); };
    hooks.mLevel = [](int meter) { return sCurrent != nullptr ? sCurrent->GetLevel(meter) : 0.0f; };
    hooks.mSetMonitoring = [](bool on) {
        if (sCurrent != nullptr)
            sCurrent->SetMonitoring(on);
    };
    hooks.mPlayTestSound = [](float volume) {
        // The application's sound manager at the time (it outlives no run).
        SoundManager* sounds = gLarkApp != nullptr ? gLarkApp->mSoundManager : nullptr;
        SoundInstance* sound = sounds != nullptr ? sounds->GetSoundInstance(SOUND_NETCHAT) : nullptr;
        if (sound == nullptr)
            return;
        sound->SetIgnoreMasterVolume(true);
        sound->SetVolume(volume);
        sound->Play(false, true);
    };
}

void NetVOIP::FreeBuffers()
{
    // Swapping with empty vectors releases their memory, which clear() would keep.
    std::vector<uint8_t>().swap(mPacket);
    std::vector<int16_t>().swap(mFrame);
    std::vector<int16_t>().swap(mCaptured);
}

void NetVOIP::PlayPCM(const int16_t* samples, int count)
{
    if (mStream == nullptr || count <= 0)
        return;
    // The byte count is two per 16-bit sample.
    mStream->PutStreamData(samples, count * 2);
    mLevels[0] = Peak(samples, count);
}

void NetVOIP::NoteCaptureLevel(const int16_t* samples, int count)
{
    mLevels[1] = Peak(samples, count);
}

}
