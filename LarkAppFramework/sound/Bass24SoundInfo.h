#pragma once

#include "sound/DefSoundInfo.h"

#include "AudioLib.h"

namespace Lark
{

// A sound of the table held as an audio-layer sample (16-bit PCM).
class Bass24SoundInfo : public DefSoundInfo
{
public:
    ~Bass24SoundInfo() override;

    void ReleaseData() override;
    // Reads the file through the pack file when it holds it, else from the
    // disk, and decodes it into a sample.
    bool LoadFile(const std::string& path) override;
    int32_t GetDataSize() override;
    bool GetFormat(uint32_t& dataLength, uint16_t& channels, uint32_t& sampleRate, uint16_t& bitsPerSample) override;
    bool WriteData(FILE* file, uint32_t dataLength) override;

    AudioLib::Handle mSample = 0;
};

}
