#pragma once

// Sound files and the audio device for the sound and music tests.

#include <cstdint>
#include <string>

namespace Lark
{

// The bytes of a file of fixtures/sound (made by make_sounds.py).
std::string SoundFixture(const std::string& name);
// A sine of frames frames as an Ogg Vorbis file (libvorbisenc).
std::string MakeOggFile(uint32_t frames, uint32_t channels, uint32_t frequency);

// For its lifetime, audio devices start without an output: the audio layer
// mixes only when MixAudio asks, so a test decides when sound plays.
class NoOutputDeviceScope
{
public:
    NoOutputDeviceScope();
    ~NoOutputDeviceScope();
    NoOutputDeviceScope(const NoOutputDeviceScope&) = delete;
    NoOutputDeviceScope& operator=(const NoOutputDeviceScope&) = delete;
};

// Mixes frames frames of output (44100 Hz), as the device would.
void MixAudio(uint32_t frames);

}
