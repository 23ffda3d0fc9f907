#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace AudioLib
{

// Encodes 16-bit PCM (one or two channels, interleaved) as an Ogg Vorbis
// file in memory (libvorbisenc, variable bit rate at the quality given,
// -0.1..1). For the data-set tools and the tests; the game only decodes.
bool EncodeOggVorbis(const std::vector<int16_t>& pcm, uint32_t channels, uint32_t frequency, float quality,
                     std::string& out);

}
