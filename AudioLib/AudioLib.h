#pragma once

#include <cstdint>

// Our audio layer over SDL2 audio (and libvorbisfile for Ogg Vorbis): one
// output device, samples held in memory as 16-bit PCM and played on sample
// channels, streams decoded while they play (from a file, from the caller's
// file callbacks, or pushed by the caller), end-of-stream callbacks and
// recording from a capture device.
//
// Handles are 32-bit numbers, 0 meaning failure; a failing call sets the
// calling thread's last error (ErrorGetCode). A handle is never reused
// during a run, so a stale handle only fails with kErrorHandle.
//
// Every call may come from any thread; the layer's state, including each
// stream's decoder and its file, is touched only under one lock that the
// audio thread holds while it mixes. Callbacks (end syncs, recording) run on
// the audio thread outside that lock and must not block.
//
// Volumes are 0..1, pans -1 (left) .. 1 (right), frequencies in Hz, lengths
// and positions in bytes of the channel's 16-bit PCM (frames x channels x 2).
namespace AudioLib
{

using Handle = uint32_t;

enum Error : int32_t
{
    kErrorOk = 0,
    kErrorMemory = 1,      // too large to hold
    kErrorFileOpen = 2,    // the file cannot be opened or read
    kErrorDriver = 3,      // the output or capture device did not open
    kErrorHandle = 5,      // not a handle of the right kind
    kErrorFormat = 6,      // a sample format the layer does not play
    kErrorPosition = 7,    // a position beyond the end
    kErrorInit = 8,        // the device has not been started
    kErrorAlready = 14,    // already started
    kErrorNoChannel = 18,  // the sample has no channel left
    kErrorIllegalType = 19,
    kErrorIllegalParam = 20,
    kErrorFileForm = 41,   // the data is not a WAVE or Ogg Vorbis file, or is damaged
    kErrorUnknown = -1
};

enum Config : int32_t
{
    // Milliseconds a stream keeps decoded ahead of playback (default 500).
    kConfigBuffer = 0
};

enum ChannelState : int32_t
{
    kStopped = 0,
    kPlaying = 1,
    kStalled = 2, // a push stream waiting for data
    kPaused = 3
};

enum Attribute : int32_t
{
    kAttribFrequency = 1, // Hz; 0 means the source's own rate
    kAttribVolume = 2,
    kAttribPan = 3,
    kAttribAmplify = 256 // music amplification in percent (100 = unchanged)
};

constexpr uint32_t kFlagLoop = 4;
// Sample info flags (the layer stores 16-bit only, so it sets neither).
constexpr uint32_t kSample8Bits = 0x1;
constexpr uint32_t kSampleFloat = 0x100;

constexpr int32_t kSyncEnd = 2;

// RecordStart flag: the recording starts paused (ChannelPlay resumes it).
constexpr uint32_t kRecordPause = 0x8000;

// Device numbers for Init: 0 opens no output (the layer works and mixes only
// when MixOutput is called), 1 the system's default output device.
constexpr int32_t kNoOutputDevice = 0;
constexpr int32_t kDefaultDevice = 1;

struct SampleInfo
{
    uint32_t mFrequency = 0; // the sample's own rate, Hz
    uint32_t mLength = 0;    // bytes of 16-bit PCM
    uint32_t mFlags = 0;
    uint32_t mChannels = 0;  // 1 or 2
    uint32_t mMax = 0;       // channels the sample may have at once
};

// A stream's file, read through the caller's functions (any thread, under
// the layer's lock). Read returns the bytes read; Seek is from the start.
struct FileProcs
{
    void (*mClose)(void* user);
    uint64_t (*mLength)(void* user);
    uint32_t (*mRead)(void* buffer, uint32_t length, void* user);
    bool (*mSeek)(uint64_t offset, void* user);
};

using SyncProc = void (*)(Handle sync, Handle channel, uint32_t data, void* user);
// Recorded 16-bit PCM; return false to stop recording.
using RecordProc = bool (*)(Handle recording, const void* buffer, uint32_t length, void* user);

// The push-stream marker for StreamCreate's procedure argument.
constexpr intptr_t kStreamProcPush = -1;

bool SetConfig(int32_t option, uint32_t value);
uint32_t GetConfig(int32_t option);

// Starts the output at the frequency (stereo, 16-bit); window is unused on
// this platform. False with kErrorAlready when started, kErrorDriver when
// no device opens.
bool Init(int32_t device, uint32_t frequency, uint32_t flags, void* window, const void* classId);
// Releases everything: channels, streams (closing their files), samples,
// the device.
bool Free();
bool Stop();
// Pause stops all output; Start resumes it.
bool Pause();
bool Start();
// Decodes every playing stream ahead by the milliseconds given.
bool Update(uint32_t milliseconds);
// True while the layer is started.
bool IsStarted();
uint32_t GetOutputFrequency();
// Mixes the next frames of output (interleaved stereo) as the device would.
// For the no-output device (and tests); with a real device it competes with
// the device for the same data.
bool MixOutput(int16_t* out, uint32_t frames);

// A sample from a WAVE or Ogg Vorbis file: from memory (the bytes are
// copied) or from a path (offset and length 0: the whole file).
Handle SampleLoad(bool memory, const void* file, uint64_t offset, uint32_t length, uint32_t max,
                  uint32_t flags);
bool SampleFree(Handle sample);
bool SampleGetInfo(Handle sample, SampleInfo& info);
// Copies the sample's 16-bit PCM (the info's mLength bytes) into buffer.
bool SampleGetData(Handle sample, void* buffer);
// A new stopped channel of the sample, at the sample's rate, volume 1 and
// pan 0; 0 when the sample has mMax channels already.
Handle SampleGetChannel(Handle sample, bool onlyNew);

bool ChannelPlay(Handle channel, bool restart);
bool ChannelPause(Handle channel);
// Stops the channel; a sample channel starts from its beginning next time.
bool ChannelStop(Handle channel);
// Frees a sample channel (streams: StreamFree).
bool ChannelFree(Handle channel);
// Sets the flags in mask to flags; returns the flags now set, or -1.
int32_t ChannelFlags(Handle channel, uint32_t flags, uint32_t mask);
bool ChannelSetAttribute(Handle channel, int32_t attribute, float value);
bool ChannelGetAttribute(Handle channel, int32_t attribute, float& value);
int32_t ChannelIsActive(Handle channel);
// Bytes of the channel's 16-bit PCM (mode 0 only); -1 when unknown.
int64_t ChannelGetLength(Handle channel, int32_t mode);
int64_t ChannelGetPosition(Handle channel, int32_t mode);
bool ChannelSetPosition(Handle channel, uint64_t position, int32_t mode);
// Decodes a stream ahead by the milliseconds given.
bool ChannelUpdate(Handle channel, uint32_t milliseconds);
// Calls proc from the audio thread each time the channel reaches its end
// (a looping one at every loop). The call comes just after the mix that
// reached the end, outside the layer's lock, so user must outlive the
// channel by that much: a static flag is the safe kind.
Handle ChannelSetSync(Handle channel, int32_t type, uint64_t param, SyncProc proc, void* user);
// Recording: takes up to length bytes of recorded PCM; returns the bytes
// taken, or the bytes waiting when buffer is null, or -1.
int32_t ChannelGetData(Handle channel, void* buffer, uint32_t length);

// A stream of a WAVE or Ogg Vorbis file on disk (memory false only).
Handle StreamCreateFile(bool memory, const char* path, uint64_t offset, uint64_t length, uint32_t flags);
// A stream read through the caller's file functions; the layer calls
// mClose when the stream is freed (or fails to open).
Handle StreamCreateFileUser(uint32_t system, uint32_t flags, const FileProcs& procs, void* user);
// A push stream (proc = kStreamProcPush) of 16-bit PCM at the frequency and
// channel count given.
Handle StreamCreate(uint32_t frequency, uint32_t channels, uint32_t flags, intptr_t proc, void* user);
// Queues bytes of 16-bit PCM on a push stream; returns the bytes queued, or
// -1.
int32_t StreamPutData(Handle stream, const void* buffer, uint32_t length);
bool StreamFree(Handle stream);

// The calling thread's last error.
int32_t ErrorGetCode();

// Recording from the system's capture device (device -1 or 0: default).
bool RecordInit(int32_t device);
// Starts recording 16-bit PCM (paused with kRecordPause); proc (optional) gets each block on the audio
// thread, and ChannelGetData takes what was recorded.
Handle RecordStart(uint32_t frequency, uint32_t channels, uint32_t flags, RecordProc proc, void* user);
bool RecordFree();

}
