#pragma once

#include "sound/SoundManager.h"

#include <string>
#include <vector>

namespace Lark
{

class DefSoundInfo;

// The table of sounds by id (0 .. mNumSounds - 1) and the channels they
// play on (at most mNumChannels instances at once). Sounds are loaded by
// file name; a sound that is not a WAVE file is decoded once and kept as a
// PCM WAVE file under the cache folder, dated like its source, which later
// loads read instead. The device work belongs to a back end, which creates
// the tables (MakeTables) once its device has started.
//
// Runs on the main thread, except LoadSoundByName, which the loading thread
// calls too and which holds the application's critical section.
class DefSoundManager : public SoundManager
{
public:
    static constexpr int32_t kNumSounds = 256;
    static constexpr int32_t kNumChannels = 32;
    // Finished instances are swept at most this often (ms).
    static constexpr uint32_t kSweepIntervalMs = 1000;

    DefSoundManager() = default;
    ~DefSoundManager() override;

    bool Initialized() override;
    bool TakeOverSounds(SoundManager* other) override;
    bool LoadSound(int32_t id, const std::string& fileName) override;
    int32_t LoadSoundByName(const std::string& fileName) override;
    void ReleaseSound(int32_t id) override;
    void SetVolume(double volume) override;
    bool SetBaseVolume(int32_t id, double volume) override;
    bool SetBasePan(int32_t id, int32_t pan) override;
    SoundInstance* GetSoundInstance(int32_t id) override;
    void ReleaseInstancesOf(int32_t id) override;
    void PreloadSound(int32_t id) override;
    SoundInstance* GetStreamingSoundInstance(int32_t frequency, int32_t channels, int32_t flags) override;
    void ReleaseSounds() override;
    void ReleaseChannels() override;
    void StopAllSounds() override;
    int32_t GetFreeSoundId() override;
    int32_t GetNumSounds() override;
    int32_t GetTotalDataSize() override;
    int32_t GetDataSizeUsedBetween(int32_t from, int32_t to) override;
    void CollectPurgeableSounds(std::vector<PurgeEntry>& entries) override;

    // Finds the file (an extension-less name takes ".ogg", else ".wav"),
    // goes through the decoded-sound cache for non-WAVE files, and loads the
    // data, or with defer (and mAllowDeferredLoad) only notes the path.
    virtual bool LoadSoundFile(const std::string& fileName, DefSoundInfo* entry, bool defer);
    // The back end's: a new instance that plays the entry, or null.
    virtual SoundInstance* CreateInstanceForSound(DefSoundInfo* entry);
    virtual DefSoundInfo* CreateSoundInfo();
    virtual SoundInstance* CreateStreamingSound(int32_t frequency, int32_t channels, int32_t flags);

    // The entry of an id, or null outside the table.
    DefSoundInfo* GetSoundInfo(int32_t id);

    bool mAllowDeferredLoad = true;
    bool mCacheDecodedSounds = true;
    bool mInitialized = false;
    int32_t mNumSounds = kNumSounds;
    int32_t mNumChannels = kNumChannels;
    std::vector<DefSoundInfo*> mSounds;     // owned; one entry per id
    std::vector<SoundInstance*> mChannels;  // owned; null = free channel
    double mMasterVolume = 1.0;
    int32_t mLastReleaseSweep = 0;          // ms

protected:
    // Makes the tables: every entry from CreateSoundInfo, empty channels.
    void MakeTables();
    // Deletes the instances, releases and deletes the entries.
    void FreeTables();
    // The clock of the sweep (ms) and the application's update count, so
    // that tests can drive them.
    virtual uint32_t GetTimeMs();
    virtual int32_t GetUpdateCount();
    bool LoadData(DefSoundInfo* entry, const std::string& path);

private:
    bool HoldsSound(int32_t id);
    int32_t FindFreeChannel();
    void SweepReleasedInstances();
    bool FileExists(const std::string& path);
    int64_t SourceFileTime(const std::string& path);
    // Loads the sound's cached WAVE file when it is a regular file of the
    // source's time and whole, as the cache writes it; false (with a trace
    // for anything but a missing or stale entry) sends the caller to decode
    // the source again, which writes the entry anew.
    bool LoadCachedSound(const std::string& cachePath, int64_t sourceTime, DefSoundInfo* entry, bool defer);
    // What is wrong with the cache entry at the path (its header read, its
    // size taken from the open file); empty when it is whole.
    static std::string FindCacheEntryDamage(const std::string& cachePath);
    // Whether a path lies in the cache folder.
    static bool IsCacheEntry(const std::string& path);
};

}
