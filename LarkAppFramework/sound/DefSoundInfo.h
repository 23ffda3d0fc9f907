#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace Lark
{

// The most bytes a sound file (data set or cache) is read with: far above
// any sound of the game, far below what exhausts the memory.
constexpr uint64_t kMaxSoundFileBytes = uint64_t(64) << 20;

// One entry of a DefSoundManager's table of sounds. An id holds a sound
// while mFileName is not empty; its data is in memory while mLoaded is set,
// and otherwise is loaded again from mLoadedPath on first use. The back end
// holds the data and implements the virtual operations.
class DefSoundInfo
{
public:
    DefSoundInfo() = default;
    virtual ~DefSoundInfo();
    DefSoundInfo(const DefSoundInfo&) = delete;
    DefSoundInfo& operator=(const DefSoundInfo&) = delete;

    // Frees the back end's data (not the names).
    virtual void ReleaseData();
    virtual bool LoadFile(const std::string& path);
    // Bytes of sound data in memory.
    virtual int32_t GetDataSize();
    // The PCM data's length in bytes, channels, rate (Hz) and sample width.
    virtual bool GetFormat(uint32_t& dataLength, uint16_t& channels, uint32_t& sampleRate, uint16_t& bitsPerSample);
    // Writes dataLength bytes of the PCM data to the open file.
    virtual bool WriteData(FILE* file, uint32_t dataLength);

    // Writes the data as a PCM WAVE file dated fileTime (seconds since
    // 1970), through a temporary file created afresh beside the path and
    // renamed over it (WriteBytesToFileMakeDirs), so that a failed write
    // leaves no partial file and whatever stood at a temporary name (a pipe,
    // a link) is never opened. Only a format the cache's header describes
    // exactly is written (IsCacheableWaveFormat: 16-bit and 8-bit integer
    // PCM of whole frames); any other, and no data at all, fails.
    bool WriteWaveFile(const std::string& path, int64_t fileTime);

    int32_t mBasePan = 0;        // -10000 .. 10000
    double mBaseVolume = 1.0;
    std::string mFileName;       // as given to LoadSound; empty = free id
    bool mLoaded = false;
    int32_t mLastUsed = 0;       // update count of the last load or play
    std::string mLoadedPath;     // where the data came from, or will come from
};

}
