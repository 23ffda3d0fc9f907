#pragma once

#include <cstdint>

namespace Lark
{

// The audio device that the sound manager and the music interface share:
// the first of them to start it opens it, the last one to stop it closes
// it. Any thread; the use count and flags are guarded.

// Counts one more user; the first opens the device (a 2000 ms stream
// buffer at 44100 Hz). Answers whether the device runs. A device that does
// not open is reported once per run: "Failed to load bass!" to the system
// log and the trace file.
bool StartAudioDevice();
// Counts one user less; the last one closes the device.
void StopAudioDevice();
// Pauses or resumes all output, only when that changes.
void SetAudioOutputPaused(bool paused);
// When the flag changes to true, fills the playback buffers 200 ms ahead.
void UpdateAudioOutput(bool on);

// Which output the next start opens: 1 the system's default output (the
// default), 0 none (the layer mixes only when asked; for tests).
void SetAudioDeviceNumber(int32_t device);

}
