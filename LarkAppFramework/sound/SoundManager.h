#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Lark
{

class SoundInstance;
struct PurgeEntry;

// The sound effects by id. The bodies here form the null manager, which the
// application uses when sound is off or the back end does not start: every
// call succeeds and nothing is heard. Real managers derive from it.
class SoundManager
{
public:
    SoundManager() = default;
    virtual ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    virtual bool Initialized();
    // Loads every sound of other into the same ids here.
    virtual bool TakeOverSounds(SoundManager* other);
    virtual bool LoadSound(int32_t id, const std::string& fileName);
    // The id of the loaded sound, -1 on failure.
    virtual int32_t LoadSoundByName(const std::string& fileName);
    virtual void ReleaseSound(int32_t id);
    // Master volume 0..1.
    virtual void SetVolume(double volume);
    virtual bool SetBaseVolume(int32_t id, double volume);
    virtual bool SetBasePan(int32_t id, int32_t pan);
    // An instance owned by the manager, or null (nothing to play).
    virtual SoundInstance* GetSoundInstance(int32_t id);
    virtual void ReleaseInstancesOf(int32_t id);
    virtual void PreloadSound(int32_t id);
    virtual SoundInstance* GetStreamingSoundInstance(int32_t frequency, int32_t channels, int32_t flags);
    virtual void ReleaseSounds();
    virtual void ReleaseChannels();
    virtual void BackEndHook();
    virtual void StopAllSounds();
    virtual int32_t GetFreeSoundId();
    virtual int32_t GetNumSounds();
    // Bytes of sound data held.
    virtual int32_t GetTotalDataSize();
    // Bytes of the sounds last used between the two update counts.
    virtual int32_t GetDataSizeUsedBetween(int32_t from, int32_t to);
    virtual void CollectPurgeableSounds(std::vector<PurgeEntry>& entries);
    // Bracket every load of the resource manager.
    virtual void BeginSoundLoad();
    virtual void EndSoundLoad();
    virtual void SpareSoundHook();
    // Pauses or resumes all output (the application is paused).
    virtual void SetOutputPaused(bool paused);
};

}
