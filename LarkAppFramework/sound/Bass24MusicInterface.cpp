/*
 * Opens songs as audio-layer streams, reading from the pack file when it holds the path and from
 * the disk otherwise. Every stream gets an end callback that sets gSongEnded for
 * DefMusicInterface::CheckSongEnded. The interface holds one use of the shared audio device for
 * its lifetime and unloads its songs before giving that use back.
 */
#include "sound/Bass24MusicInterface.h"

#include "files/PFILE.h"
#include "files/PakInterface.h"
#include "sound/AudioDevice.h"
#include "sound/Bass24MusicInfo.h"

#include "AudioLib.h"

namespace Lark
{

namespace
{
// A pack-file handle read by the audio layer, always under the layer's
// lock, so never by two threads at once. The layer closes it.
const AudioLib::FileProcs kPackFileProcs = {
    [](void* user) { PakFClose(static_cast<PFILE*>(user)); },
    [](void* user) {
        const long size = static_cast<PFILE*>(user)->GetSize();
        // A negative size from the pack handle is reported as an empty file.
        return uint64_t(size < 0 ? 0 : size);
    },
    [](void* buffer, uint32_t length, void* user) {
        const long read = static_cast<PFILE*>(user)->Read(buffer, 1, long(length));
        return uint32_t(read < 0 ? 0 : read);
    },
    [](uint64_t offset, void* user) {
        // Offsets that do not fit in a 32-bit long are refused rather than truncated. Seek mode 0
        // counts from the start.
        return offset <= 0x7fffffffu && static_cast<PFILE*>(user)->Seek(long(offset), 0) == 0;
    },
};

// The audio thread's end notice: it only sets the shared flag.
void SongEnded(AudioLib::Handle, AudioLib::Handle, uint32_t, void*)
{
    // One flag serves every stream, so it tells that some song ended, not which one.
    gSongEnded = true;
}

AudioLib::Handle OpenMusicStream(const std::string& path)
{
    AudioLib::Handle stream = 0;
    if (gPakInterface != nullptr)
    {
        if (PFILE* file = gPakInterface->FOpen(path, "rb", true))
            stream = AudioLib::StreamCreateFileUser(0, 0, kPackFileProcs, file);
    }
    // The disk is tried when there is no pack interface, the pack lacks the file, or the stream
    // over the pack handle did not open.
    if (stream == 0)
        stream = AudioLib::StreamCreateFile(false, path.c_str(), 0, 0, 0);
    if (stream != 0)
        AudioLib::ChannelSetSync(stream, AudioLib::kSyncEnd, 0, SongEnded, nullptr);
    return stream;
}
}

Bass24MusicInterface::Bass24MusicInterface()
{
    StartAudioDevice();
}

Bass24MusicInterface::~Bass24MusicInterface()
{
    // Songs are unloaded first, so their streams are freed while the device is still held.
    UnloadAllMusic();
    StopAudioDevice();
}

DefMusicInfo* Bass24MusicInterface::CreateMusicInfo(const std::string& fileName)
{
    const AudioLib::Handle stream = OpenMusicStream(fileName);
    // Null when no stream could be opened from either source.
    return stream != 0 ? new Bass24MusicInfo(stream) : nullptr;
}

void Bass24MusicInterface::SetOutputPaused(bool paused)
{
    SetAudioOutputPaused(paused);
}

void Bass24MusicInterface::UpdateOutput(bool on)
{
    UpdateAudioOutput(on);
}

}
