/*
 * Manages a fixed table of sound entries and a fixed set of channel slots for live instances, with
 * the device work left to the back end's CreateSoundInfo, CreateInstanceForSound and
 * CreateStreamingSound. LoadSoundFile resolves a name to a file. For a non-WAVE file it reads a
 * decoded WAVE copy in the cache folder dated like its source, or decodes the source and writes
 * that copy. GetSoundInstance reloads purged data on demand, then places the new instance in a
 * slot from FindFreeChannel, which sweeps released instances at most once per kSweepIntervalMs.
 * CollectPurgeableSounds offers idle loaded sounds to the purger, whose PurgeSoundData frees the
 * data but keeps mLoadedPath for that reload.
 */
#include "sound/DefSoundManager.h"

#include "app/LarkAppBase.h"
#include "core/PurgeEntry.h"
#include "debug/Trace.h"
#include "files/FileUtil.h"
#include "files/PakInterface.h"
#include "files/PathUtil.h"
#include "files/RegularFile.h"
#include "resources/SoundCachePath.h"
#include "sound/DefSoundInfo.h"
#include "sound/DefSoundInstance.h"
#include "sound/WaveCacheHeader.h"
#include "threads/MutexLock.h"

#include <SDL_timer.h>

#include <cerrno>
#include <unistd.h>

namespace Lark
{

namespace
{
// The purge function of a sound: its data goes, its path stays, so the
// next use loads it again.
int32_t PurgeSoundData(void* object)
{
    // The size is read before ReleaseData frees what it counts, and it is returned to the purger
    // as the bytes freed. Only mLoaded is cleared, so mLoadedPath still leads GetSoundInstance
    // back to the data.
    DefSoundInfo* entry = static_cast<DefSoundInfo*>(object);
    const int32_t size = entry->GetDataSize();
    entry->ReleaseData();
    entry->mLoaded = false;
    return size;
}

bool IsWaveExtension(const std::string& extension)
{
    // Only ASCII letters are lowered, so ".WAV" and ".Wav" match but no other spelling does.
    std::string lower = extension;
    for (char& c : lower)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == ".wav";
}
}

DefSoundManager::~DefSoundManager() = default;

bool DefSoundManager::Initialized() { return mInitialized; }

uint32_t DefSoundManager::GetTimeMs()
{
    return SDL_GetTicks();
}

int32_t DefSoundManager::GetUpdateCount()
{
    // Without an application every use is stamped 0.
    return gLarkApp != nullptr ? gLarkApp->mUpdateCount.load() : 0;
}

void DefSoundManager::MakeTables()
{
    // The loops below dereference every entry without a null check, so CreateSoundInfo must return
    // an entry for each id.
    mSounds.resize(size_t(mNumSounds));
    for (DefSoundInfo*& entry : mSounds)
        entry = CreateSoundInfo();
    mChannels.assign(size_t(mNumChannels), nullptr);
    mMasterVolume = 1.0;
}

void DefSoundManager::FreeTables()
{
    // Channels are emptied before the entries are released and deleted, so no instance outlives
    // the entry it was made for.
    ReleaseChannels();
    ReleaseSounds();
    for (DefSoundInfo* entry : mSounds)
        delete entry;
    mSounds.clear();
    mChannels.clear();
}

DefSoundInfo* DefSoundManager::GetSoundInfo(int32_t id)
{
    // With 256 entries, ids -1 and 256 both give null.
    if (id < 0 || size_t(id) >= mSounds.size())
        return nullptr;
    return mSounds[size_t(id)];
}

bool DefSoundManager::HoldsSound(int32_t id)
{
    DefSoundInfo* entry = GetSoundInfo(id);
    return entry != nullptr && !entry->mFileName.empty();
}

bool DefSoundManager::LoadSound(int32_t id, const std::string& fileName)
{
    DefSoundInfo* entry = GetSoundInfo(id);
    if (!mInitialized || entry == nullptr)
        return false;
    // Releasing first clears any previous sound in this id, including its path and its base volume
    // and pan.
    ReleaseSound(id);
    entry->mFileName = fileName;
    entry->mLastUsed = GetUpdateCount();
    // The application loads sounds at once (its deferred loading is off).
    if (LoadSoundFile(fileName, entry, false))
        return true;
    // A sound that did not load does not keep the id, so that a later load
    // of the same name tries again instead of answering with a silent id.
    ReleaseSound(id);
    return false;
}

int32_t DefSoundManager::LoadSoundByName(const std::string& fileName)
{
    // The lock covers the whole search and load because the loading thread calls this too; without
    // an application no lock is taken.
    Mutex* lock = gLarkApp != nullptr ? &gLarkApp->mCritSect : nullptr;
    if (lock != nullptr)
        lock->Lock();
    int32_t result = -1;
    int32_t freeId = -1;
    // The loop stops at the first entry with the same name; an empty name never matches, so it
    // always loads into a free id. With ids 3 and 7 free and no match, freeId ends at 7.
    for (int32_t id = 0; id < int32_t(mSounds.size()) && result < 0; ++id)
    {
        if (mSounds[size_t(id)]->mFileName == fileName && !fileName.empty())
            result = id;
        else if (mSounds[size_t(id)]->mFileName.empty())
            freeId = id; // the highest free id wins
    }
    if (result < 0 && freeId >= 0)
        result = LoadSound(freeId, fileName) ? freeId : -1;
    if (lock != nullptr)
        lock->Unlock();
    return result;
}

void DefSoundManager::ReleaseSound(int32_t id)
{
    // Free ids and ids outside the table are ignored.
    if (!HoldsSound(id))
        return;
    DefSoundInfo* entry = mSounds[size_t(id)];
    entry->ReleaseData();
    entry->mLoaded = false;
    entry->mBaseVolume = 1.0;
    entry->mBasePan = 0;
    entry->mLastUsed = 0;
    entry->mFileName.clear();
    entry->mLoadedPath.clear();
}

void DefSoundManager::ReleaseSounds()
{
    for (int32_t id = 0; id < int32_t(mSounds.size()); ++id)
        ReleaseSound(id);
}

void DefSoundManager::ReleaseChannels()
{
    for (SoundInstance*& instance : mChannels)
    {
        delete instance;
        instance = nullptr;
    }
}

void DefSoundManager::SetVolume(double volume)
{
    mMasterVolume = volume;
    // Each live instance gets ApplyVolume so the new master value reaches sounds already playing.
    for (SoundInstance* instance : mChannels)
        if (instance != nullptr)
            instance->ApplyVolume();
}

bool DefSoundManager::SetBaseVolume(int32_t id, double volume)
{
    DefSoundInfo* entry = GetSoundInfo(id);
    if (entry == nullptr)
        return false;
    // Only the entry changes; existing instances keep the base volume GetSoundInstance copied into
    // them at creation.
    entry->mBaseVolume = volume;
    return true;
}

bool DefSoundManager::SetBasePan(int32_t id, int32_t pan)
{
    DefSoundInfo* entry = GetSoundInfo(id);
    if (entry == nullptr)
        return false;
    entry->mBasePan = pan;
    return true;
}

void DefSoundManager::SweepReleasedInstances()
{
    for (SoundInstance*& instance : mChannels)
    {
        // A DefSoundInstance's IsReleased also releases a finished auto-release instance, so this
        // sweep frees those slots too.
        if (instance != nullptr && instance->IsReleased())
        {
            delete instance;
            instance = nullptr;
        }
    }
}

int32_t DefSoundManager::FindFreeChannel()
{
    const uint32_t now = GetTimeMs();
    // Unsigned subtraction survives the millisecond clock wrapping: now 5 and a last sweep stored
    // as 4294967290 give 11, which is not yet due.
    if (now - uint32_t(mLastReleaseSweep) > kSweepIntervalMs)
    {
        SweepReleasedInstances();
        mLastReleaseSweep = int32_t(now);
    }
    for (size_t i = 0; i < mChannels.size(); ++i)
        if (mChannels[i] == nullptr)
            return int32_t(i);
    // With no empty slot, the first released instance is deleted and its slot handed out; if every
    // slot is busy the result is -1.
    for (size_t i = 0; i < mChannels.size(); ++i)
    {
        if (mChannels[i]->IsReleased())
        {
            delete mChannels[i];
            mChannels[i] = nullptr;
            return int32_t(i);
        }
    }
    return -1;
}

SoundInstance* DefSoundManager::GetSoundInstance(int32_t id)
{
    // The channel is sought before HoldsSound is checked, so a free id still costs a sweep and may
    // delete a released instance.
    if (GetSoundInfo(id) == nullptr)
        return nullptr;
    const int32_t channel = FindFreeChannel();
    if (channel < 0 || !HoldsSound(id))
        return nullptr;
    DefSoundInfo* entry = mSounds[size_t(id)];
    entry->mLastUsed = GetUpdateCount();
    if (!entry->mLoaded)
    {
        // Without a path there is nothing to load the data from again.
        if (entry->mLoadedPath.empty())
            return nullptr;
        // A sound whose data came from its cache entry is loaded again by
        // its own name, so that the entry is checked as at the first load
        // and decoded again from the source when it is no longer whole.
        const std::string path = IsCacheEntry(entry->mLoadedPath) ? entry->mFileName : entry->mLoadedPath;
        LoadSoundFile(path, entry, false);
        if (!entry->mLoaded)
            return nullptr;
    }
    // The slot is filled only after creation succeeds, so a failure leaves the channel free.
    SoundInstance* instance = CreateInstanceForSound(entry);
    if (instance == nullptr)
        return nullptr;
    // An instance of another class keeps no sound id, so ReleaseInstancesOf never matches it.
    if (DefSoundInstance* state = dynamic_cast<DefSoundInstance*>(instance))
        state->mSoundId = id;
    instance->SetBasePan(entry->mBasePan);
    instance->SetBaseVolume(entry->mBaseVolume);
    mChannels[size_t(channel)] = instance;
    return instance;
}

SoundInstance* DefSoundManager::GetStreamingSoundInstance(int32_t frequency, int32_t channels, int32_t flags)
{
    // A stream has no entry behind it, so it gets id -1 and neutral base pan and volume.
    const int32_t channel = FindFreeChannel();
    if (channel < 0)
        return nullptr;
    SoundInstance* instance = CreateStreamingSound(frequency, channels, flags);
    if (instance == nullptr)
        return nullptr;
    if (DefSoundInstance* state = dynamic_cast<DefSoundInstance*>(instance))
        state->mSoundId = -1;
    instance->SetBasePan(0);
    instance->SetBaseVolume(1.0);
    mChannels[size_t(channel)] = instance;
    return instance;
}

void DefSoundManager::ReleaseInstancesOf(int32_t id)
{
    for (SoundInstance*& instance : mChannels)
    {
        DefSoundInstance* state = dynamic_cast<DefSoundInstance*>(instance);
        // Only auto-release instances of the id are freed; others stay in their channels. Id -1
        // matches streams.
        if (state != nullptr && state->mSoundId == id && state->IsAutoRelease())
        {
            state->Release();
            delete instance;
            instance = nullptr;
        }
    }
}

void DefSoundManager::PreloadSound(int32_t id)
{
    // Making an instance forces the data to load and stamps mLastUsed; the instance is released at
    // once and its slot is left for the channel search to reclaim.
    if (SoundInstance* instance = GetSoundInstance(id))
        instance->Release();
}

void DefSoundManager::StopAllSounds()
{
    for (SoundInstance* instance : mChannels)
    {
        if (instance == nullptr)
            continue;
        // DefSoundInstance::Stop clears auto-release, so the flag is saved and restored and the
        // instance keeps its setting.
        const bool autoRelease = instance->IsAutoRelease();
        instance->Stop(true);
        instance->SetAutoRelease(autoRelease);
    }
}

int32_t DefSoundManager::GetFreeSoundId()
{
    for (int32_t id = 0; id < int32_t(mSounds.size()); ++id)
        if (mSounds[size_t(id)]->mFileName.empty())
            return id;
    return -1;
}

int32_t DefSoundManager::GetNumSounds()
{
    int32_t count = 0;
    for (DefSoundInfo* entry : mSounds)
        count += entry->mFileName.empty() ? 0 : 1;
    return count;
}

int32_t DefSoundManager::GetTotalDataSize()
{
    int64_t total = 0;
    for (DefSoundInfo* entry : mSounds)
        total += entry->GetDataSize();
    // Summed in 64 bits and clamped: two entries of 2^30 bytes give INT32_MAX instead of a
    // negative total.
    return total > INT32_MAX ? INT32_MAX : int32_t(total);
}

int32_t DefSoundManager::GetDataSizeUsedBetween(int32_t from, int32_t to)
{
    // When the range reaches the current update, a sound still playing counts even if stamped
    // earlier. With from 100, to 200 and update 150, a playing sound last stamped 40 counts.
    const bool includePlaying = to >= GetUpdateCount();
    int64_t total = 0;
    for (DefSoundInfo* entry : mSounds)
    {
        // The range is half-open: a stamp equal to to is outside it.
        bool counted = entry->mLastUsed >= from && entry->mLastUsed < to;
        if (!counted && includePlaying)
        {
            for (SoundInstance* instance : mChannels)
                counted = counted || (instance != nullptr && instance->IsForSound(entry) && instance->IsPlaying());
        }
        if (counted)
            total += entry->GetDataSize();
    }
    return total > INT32_MAX ? INT32_MAX : int32_t(total);
}

void DefSoundManager::CollectPurgeableSounds(std::vector<PurgeEntry>& entries)
{
    if (!mAllowDeferredLoad)
        return;
    // Sweeping first drops finished instances, so their sounds no longer count as playing.
    SweepReleasedInstances();
    for (DefSoundInfo* entry : mSounds)
    {
        if (!entry->mLoaded || entry->GetDataSize() <= 0)
            continue;
        bool playing = false;
        for (SoundInstance* instance : mChannels)
            playing = playing || (instance != nullptr && instance->IsForSound(entry) && instance->IsPlaying());
        // The last-use stamp orders the purge; a sound playing on any channel is skipped.
        if (!playing)
            entries.emplace_back(entry->mLastUsed, entry, PurgeSoundData);
    }
}

bool DefSoundManager::TakeOverSounds(SoundManager* other)
{
    DefSoundManager* from = dynamic_cast<DefSoundManager*>(other);
    if (!mInitialized || from == nullptr)
        return false;
    // Each held id is loaded by name into the same id here, replacing what this manager held
    // there. The result is true even when some loads fail.
    for (int32_t id = 0; id < int32_t(from->mSounds.size()); ++id)
        if (from->HoldsSound(id))
            LoadSound(id, from->mSounds[size_t(id)]->mFileName);
    return true;
}

bool DefSoundManager::FileExists(const std::string& path)
{
    // A file counts as present exactly when its time is nonzero.
    return SourceFileTime(path) != 0;
}

int64_t DefSoundManager::SourceFileTime(const std::string& path)
{
    // With a pak interface the time comes from it, otherwise from the file system.
    return gPakInterface != nullptr ? gPakInterface->GetFileTime(path) : GetFileModTime(path);
}

bool DefSoundManager::LoadData(DefSoundInfo* entry, const std::string& path)
{
    // Old data goes first, so a failed load leaves the entry unloaded but with its previous
    // mLoadedPath.
    entry->ReleaseData();
    entry->mLoaded = false;
    if (!entry->LoadFile(path))
        return false;
    entry->mLoaded = true;
    entry->mLoadedPath = path;
    return true;
}

bool DefSoundManager::LoadCachedSound(const std::string& cachePath, int64_t sourceTime, DefSoundInfo* entry,
                                      bool defer)
{
    // The cache lies in the player's folder: whatever stands there is looked
    // at without opening it, and only a regular file within the bound is
    // read. Anything else is skipped (and decoded afresh) with a trace.
    std::string why;
    switch (ProbeRegularFile(cachePath, kMaxSoundFileBytes))
    {
    case FileReadResult::kMissing:
        return false;
    case FileReadResult::kRead:
        // An entry dated unlike its source is stale; it is decoded again without a trace.
        if (GetFileModTime(cachePath) != sourceTime)
            return false;
        // The game wrote the entry whole: one that is cut or whose header
        // disagrees with it is damage, never a sound to play as far as it
        // goes (the audio layer would take a cut data chunk as it is).
        why = FindCacheEntryDamage(cachePath);
        // Any damage found skips the load, so a cut entry is never played as far as it goes.
        if (why.empty() && LoadSoundFile(cachePath, entry, defer))
            return true;
        if (why.empty())
            why = "is no sound that loads";
        break;
    case FileReadResult::kTooLarge:
        why = "is larger than any sound";
        break;
    case FileReadResult::kNotAFile:
    case FileReadResult::kFailed:
        why = "is not a regular file that can be read";
        break;
    }
    TracePrintf("Sound cache entry %s %s: the sound is decoded again\n", cachePath.c_str(), why.c_str());
    return false;
}

std::string DefSoundManager::FindCacheEntryDamage(const std::string& cachePath)
{
    FileReadResult result = FileReadResult::kFailed;
    uint64_t size = 0;
    // The size comes from the same open file the header is read from, so both describe one file.
    const int file = OpenRegularFile(cachePath, result, size);
    if (file < 0)
        return "is not a regular file that can be read";
    uint8_t header[kWaveCacheHeaderBytes];
    size_t got = 0;
    // Short reads are continued and EINTR retried; end of file or an error leaves got short, which
    // FindWaveCacheDamage judges.
    while (got < sizeof(header))
    {
        const ssize_t read = ::pread(file, header + got, sizeof(header) - got, off_t(got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        got += size_t(read);
    }
    ::close(file);
    return FindWaveCacheDamage(header, got, size);
}

bool DefSoundManager::IsCacheEntry(const std::string& path)
{
    const std::string cacheDir = AppendPathSeparator(GetCacheDir());
    // A cache folder of one character or less matches nothing, so then no path counts as a cache
    // entry.
    return cacheDir.size() > 1 && path.compare(0, cacheDir.size(), cacheDir) == 0;
}

bool DefSoundManager::LoadSoundFile(const std::string& fileName, DefSoundInfo* entry, bool defer)
{
    // Deferral needs both the caller's request and mAllowDeferredLoad.
    defer = defer && mAllowDeferredLoad;
    std::string folder, base, extension;
    SplitPath(fileName, folder, base, extension);
    // A name without an extension tries ".ogg" then ".wav" and fails when neither exists.
    if (extension.empty())
    {
        if (FileExists(folder + base + ".ogg"))
            extension = ".ogg";
        else if (FileExists(folder + base + ".wav"))
            extension = ".wav";
        else
            return false;
    }
    const std::string path = folder + base + extension;

    // WAVE files skip the cache. For others a cache hit may still be deferred, but a miss decodes
    // at once.
    if (mCacheDecodedSounds && !IsWaveExtension(extension))
    {
        // The cache path keeps the sound's folders but never leaves the
        // cache folder, whatever the name holds.
        const std::string cachePath = MakeSoundCachePath(GetCacheDir(), path);
        const int64_t sourceTime = SourceFileTime(path);
        // A source with no time is taken as missing.
        if (sourceTime == 0)
            return false;
        if (LoadCachedSound(cachePath, sourceTime, entry, defer))
            return true;
        if (!LoadData(entry, path))
            return false;
        // After a good write mLoadedPath points at the cache entry, so a later reload goes through
        // the name again. After a failed write it stays on the source, and the sound still counts
        // as loaded.
        if (entry->WriteWaveFile(cachePath, sourceTime))
            entry->mLoadedPath = cachePath;
        else
            TracePrintf("Sound cache entry %s is not written: %s is decoded at each load\n",
                        cachePath.c_str(), path.c_str());
        return true;
    }
    // Only the path is noted and mLoaded stays false, so GetSoundInstance loads the data on first
    // use.
    if (defer)
    {
        if (!FileExists(path))
            return false;
        entry->mLoadedPath = path;
        return true;
    }
    return LoadData(entry, path);
}

// The base versions make no instances or streams, so GetSoundInstance and
// GetStreamingSoundInstance return null until a back end overrides them.
SoundInstance* DefSoundManager::CreateInstanceForSound(DefSoundInfo*) { return nullptr; }
DefSoundInfo* DefSoundManager::CreateSoundInfo() { return new DefSoundInfo(); }
SoundInstance* DefSoundManager::CreateStreamingSound(int32_t, int32_t, int32_t) { return nullptr; }

}
