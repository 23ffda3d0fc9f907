/*
 * Creates playing streams from a file on disk, from the caller's file functions, or from PCM the
 * caller pushes. A disk path is wrapped in a DiskFile and sent down the same path as the caller's
 * own file functions. OpenSource reads the first 12 bytes and builds either an Ogg source that
 * decodes as it plays or a WAVE source decoded in full. Once StreamCreateFileUser is entered,
 * every failure closes the file, either directly or through the OggReader that took it over.
 */
#include "AudioLib.h"

#include "AudioChannel.h"
#include "AudioSystem.h"
#include "DiskFileOpen.h"
#include "OggReader.h"
#include "SampleData.h"
#include "SampleDecoder.h"
#include "StreamSource.h"

#include <cstdio>
#include <vector>

namespace AudioLib
{

namespace
{
// A disk file read through the same functions as the caller's files.
struct DiskFile
{
    FILE* mFile = nullptr;
    uint64_t mLength = 0;
};

// Frees the DiskFile allocated in StreamCreateFile, so user is invalid after this call.
void DiskClose(void* user)
{
    DiskFile* file = static_cast<DiskFile*>(user);
    std::fclose(file->mFile);
    delete file;
}

uint64_t DiskLength(void* user)
{
    return static_cast<DiskFile*>(user)->mLength;
}

uint32_t DiskRead(void* buffer, uint32_t length, void* user)
{
    return uint32_t(std::fread(buffer, 1, length, static_cast<DiskFile*>(user)->mFile));
}

bool DiskSeek(uint64_t offset, void* user)
{
    // fseek takes a long, which may be 32 bits, so larger offsets are refused instead of being
    // truncated.
    return offset <= 0x7fffffff && std::fseek(static_cast<DiskFile*>(user)->mFile, long(offset), SEEK_SET) == 0;
}

const FileProcs kDiskProcs = {DiskClose, DiskLength, DiskRead, DiskSeek};

// Reads the whole file through the procs, checking its length first.
bool ReadAll(const FileProcs& procs, void* user, std::vector<uint8_t>& bytes, int32_t& error)
{
    const uint64_t length = procs.mLength(user);
    // The whole file is held in memory, so anything over four times kMaxPcmBytes (1 GB) is refused
    // before allocating; the cap also keeps the uint32_t cast in the read exact.
    if (length > kMaxPcmBytes * 4)
    {
        error = kErrorMemory;
        return false;
    }
    bytes.resize(size_t(length));
    // A short read fails: the caller's read must deliver the whole length in one call.
    if (!procs.mSeek(0, user) || procs.mRead(bytes.data(), uint32_t(length), user) != length)
    {
        error = kErrorFileOpen;
        return false;
    }
    return true;
}

// The source for the file, which it takes over (closing it when done or on
// failure): Ogg Vorbis decodes as it plays, WAVE is decoded whole.
std::unique_ptr<StreamSource> OpenSource(const FileProcs& procs, void* user, int32_t& error)
{
    // Twelve bytes cover both signatures ("WAVE" sits at offset 8); for a shorter file, headBytes
    // tells the checks how much is real.
    uint8_t head[12] = {};
    const uint32_t headBytes = procs.mRead(head, sizeof(head), user);
    // The Ogg branch rewinds so libvorbisfile sees the file from its start; if the rewind fails,
    // the file falls through to the WAVE test and is closed there.
    if (LooksLikeOgg(head, headBytes) && procs.mSeek(0, user))
    {
        auto reader = std::make_unique<OggReader>();
        // The failed reader is destroyed here, and its Source closes the file.
        if (!reader->OpenFile(procs, user, error))
            return nullptr;
        return std::make_unique<OggStreamSource>(std::move(reader));
    }
    std::vector<uint8_t> bytes;
    const bool read = LooksLikeWav(head, headBytes) && ReadAll(procs, user, bytes, error);
    // WAVE is decoded from the copy in bytes, so the file is closed as soon as it has been read,
    // whether or not reading worked.
    if (procs.mClose != nullptr)
        procs.mClose(user);
    if (!read)
    {
        // An unrecognised header leaves error at kErrorOk, so it becomes kErrorFileForm; a code
        // set by ReadAll is kept.
        if (error == kErrorOk)
            error = kErrorFileForm;
        return nullptr;
    }
    auto data = std::make_shared<SampleData>();
    if (!DecodeWav(bytes.data(), bytes.size(), *data, error))
        return nullptr;
    return std::make_unique<PcmStreamSource>(std::move(data));
}

Handle AddStream(std::unique_ptr<StreamSource> source)
{
    AudioSystem& system = AudioSystem::Instance();
    // IsStarted was checked without the lock, so mStarted is checked again here; on failure the
    // source is destroyed, and with it any file it owns.
    std::lock_guard<std::mutex> hold(system.mLock);
    if (!system.mStarted)
        return FailHandle(kErrorInit);
    SetError(kErrorOk);
    return system.AddChannel(std::make_unique<AudioChannel>(std::move(source)), 0);
}
}

Handle StreamCreateFile(bool memory, const char* path, uint64_t, uint64_t, uint32_t)
{
    if (memory || path == nullptr)
        return FailHandle(kErrorIllegalParam);
    if (!IsStarted())
        return FailHandle(kErrorInit);
    uint64_t size = 0;
    FILE* file = OpenDiskFileToRead(path, size);
    if (file == nullptr)
        return FailHandle(kErrorFileOpen);
    // The DiskFile passes to StreamCreateFileUser, which frees it through DiskClose on any
    // failure.
    return StreamCreateFileUser(0, 0, kDiskProcs, new DiskFile{file, size});
}

Handle StreamCreateFileUser(uint32_t, uint32_t, const FileProcs& procs, void* user)
{
    // Close is optional, but the other three are called unconditionally later; the file is still
    // closed, so the caller never has to.
    if (procs.mLength == nullptr || procs.mRead == nullptr || procs.mSeek == nullptr)
    {
        if (procs.mClose != nullptr)
            procs.mClose(user);
        return FailHandle(kErrorIllegalParam);
    }
    if (!IsStarted())
    {
        if (procs.mClose != nullptr)
            procs.mClose(user);
        return FailHandle(kErrorInit);
    }
    int32_t error = kErrorOk;
    std::unique_ptr<StreamSource> source = OpenSource(procs, user, error);
    if (source == nullptr)
        return FailHandle(error);
    return AddStream(std::move(source));
}

Handle StreamCreate(uint32_t frequency, uint32_t channels, uint32_t, intptr_t proc, void*)
{
    if (proc != kStreamProcPush || frequency < 1000 || frequency > kMaxFrequency || channels < 1 || channels > 2)
        return FailHandle(kErrorIllegalParam);
    return AddStream(std::make_unique<PushStreamSource>(frequency, channels));
}

int32_t StreamPutData(Handle stream, const void* buffer, uint32_t length)
{
    AudioSystem& system = AudioSystem::Instance();
    std::lock_guard<std::mutex> hold(system.mLock);
    AudioSystem::ChannelEntry* entry = system.FindChannel(stream);
    StreamSource* source = entry != nullptr ? entry->mChannel->Source() : nullptr;
    if (source == nullptr || !source->IsPush())
    {
        SetError(kErrorHandle);
        return -1;
    }
    PushStreamSource* push = static_cast<PushStreamSource*>(source);
    // length is in bytes; a trailing partial frame is dropped. For stereo, 10 bytes make 2 frames
    // and the last 2 bytes are ignored.
    const uint32_t frames = length / (push->Channels() * 2);
    if (frames > 0 && (buffer == nullptr || !push->Put(static_cast<const int16_t*>(buffer), frames)))
    {
        SetError(buffer == nullptr ? kErrorIllegalParam : kErrorMemory);
        return -1;
    }
    return int32_t(push->QueuedFrames() * push->Channels() * 2);
}

bool StreamFree(Handle stream)
{
    AudioSystem& system = AudioSystem::Instance();
    std::lock_guard<std::mutex> hold(system.mLock);
    AudioSystem::ChannelEntry* entry = system.FindChannel(stream);
    if (entry == nullptr)
        return false;
    // Sample channels share the same handle map, so only streams are freed here.
    if (!entry->mChannel->IsStream())
        return Fail(kErrorHandle);
    system.RemoveChannel(stream);
    return true;
}

}
