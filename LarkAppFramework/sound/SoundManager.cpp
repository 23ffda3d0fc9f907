/*
 * Supplies the do-nothing bodies of the null sound manager. Initialized, LoadSound, SetBaseVolume
 * and SetBasePan report true, and TakeOverSounds reports false. Both instance getters return null,
 * and the id, count and size queries return 0. The remaining calls do nothing. A derived manager
 * overrides whichever of these it implements.
 */
#include "sound/SoundManager.h"

namespace Lark
{

SoundManager::~SoundManager() = default;

bool SoundManager::Initialized() { return true; }
// The null manager holds no sounds of its own and loads none, so taking over another manager's
// sounds reports false.
bool SoundManager::TakeOverSounds(SoundManager*) { return false; }
bool SoundManager::LoadSound(int32_t, const std::string&) { return true; }
int32_t SoundManager::LoadSoundByName(const std::string&) { return 0; }
void SoundManager::ReleaseSound(int32_t) {}
void SoundManager::SetVolume(double) {}
bool SoundManager::SetBaseVolume(int32_t, double) { return true; }
bool SoundManager::SetBasePan(int32_t, int32_t) { return true; }
// Null means no instance: a caller must check for it before playing, setting volume or releasing.
SoundInstance* SoundManager::GetSoundInstance(int32_t) { return nullptr; }
void SoundManager::ReleaseInstancesOf(int32_t) {}
void SoundManager::PreloadSound(int32_t) {}
// Streams get null here too, whatever frequency, channel count and flags are asked for.
SoundInstance* SoundManager::GetStreamingSoundInstance(int32_t, int32_t, int32_t) { return nullptr; }
void SoundManager::ReleaseSounds() {}
void SoundManager::ReleaseChannels() {}
void SoundManager::BackEndHook() {}
void SoundManager::StopAllSounds() {}
int32_t SoundManager::GetFreeSoundId() { return 0; }
int32_t SoundManager::GetNumSounds() { return 0; }
int32_t SoundManager::GetTotalDataSize() { return 0; }
int32_t SoundManager::GetDataSizeUsedBetween(int32_t, int32_t) { return 0; }
void SoundManager::CollectPurgeableSounds(std::vector<PurgeEntry>&) {}
void SoundManager::BeginSoundLoad() {}
void SoundManager::EndSoundLoad() {}
void SoundManager::SpareSoundHook() {}
void SoundManager::SetOutputPaused(bool) {}

}
