#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace AudioLibTest
{

// The bytes of a file of tests/fixtures (made by fixtures/make_fixtures.py).
std::string ReadFixture(const std::string& name);
std::string FixturePath(const std::string& name);

// A sine of the amplitude and tone (Hz), interleaved over the channels.
std::vector<int16_t> MakeSine(uint32_t frames, uint32_t channels, uint32_t frequency, double toneHz,
                              double amplitude);
// The sine as an Ogg Vorbis file (libvorbisenc).
std::string MakeOgg(uint32_t frames, uint32_t channels, uint32_t frequency, double toneHz = 440.0);

}
