#pragma once

#include <cstddef>
#include <cstdint>

namespace AudioLib
{

struct SampleData;

// Decodes a whole WAVE (through SDL) or Ogg Vorbis (through libvorbisfile)
// file held in memory to 16-bit PCM of one or two channels; 8-bit, 32-bit
// and float WAVE data are converted, WAVE files of more channels are mixed
// down to stereo. The kind is told by the file's first bytes. On failure
// the result is false and error holds the reason (kErrorFileForm for
// damaged or unknown data, kErrorFormat for a format the layer does not
// play, kErrorMemory beyond kMaxPcmBytes).
bool DecodeSample(const uint8_t* data, size_t size, SampleData& out, int32_t& error);
bool DecodeWav(const uint8_t* data, size_t size, SampleData& out, int32_t& error);
bool DecodeOgg(const uint8_t* data, size_t size, SampleData& out, int32_t& error);

bool LooksLikeOgg(const uint8_t* data, size_t size);
bool LooksLikeWav(const uint8_t* data, size_t size);

}
