/*
 * Opens pack entries as files. FOpen looks the path up in the table: a read-only open of an
 * in-pack entry becomes a window onto the pack's shared descriptor, or for a compressed entry a
 * memory file holding the whole inflated entry. Every other open goes to the disk unless packOnly
 * is set. Entry offsets count from the data region, so mDataBase is added before any read.
 */
#include "files/LarkFileTablePak.h"

#include "files/FileUtil.h"
#include "files/LarkFileTable.h"
#include "files/PFILE.h"
#include "files/PakWindowFile.h"
#include "files/StdioFile.h"
#include "debug/Trace.h"

#include <cstring>
#include <vector>

#include <libdeflate.h>

namespace Lark
{

LarkFileTablePak::LarkFileTablePak(LarkFileTable* table, const std::string& packPath, int64_t dataBase)
    : mTable(table), mDataBase(dataBase), mPackPath(packPath),
      mPack(std::make_shared<const PakDescriptor>(packPath.c_str()))
{
}

LarkFileTablePak::~LarkFileTablePak() = default;

const LarkFileTableInfo* LarkFileTablePak::FindInPack(const std::string& path) const
{
    const LarkFileTableInfo* entry = mTable != nullptr ? mTable->FindEntry(path) : nullptr;
    // An entry whose data lies on the disk counts as not found here.
    return (entry != nullptr && entry->mInPack != 0) ? entry : nullptr;
}

PFILE* LarkFileTablePak::FOpen(const std::string& path, const char* mode, bool packOnly)
{
    // Only read modes can be served from the pack; other modes go to the disk, or fail when
    // packOnly is set.
    if (!IsReadOnlyMode(mode))
        return packOnly ? nullptr : StdioFile::Open(path, mode);
    if (const LarkFileTableInfo* entry = FindInPack(path))
    {
        if (entry->IsCompressed())
            return OpenCompressedEntry(*entry, mode);
        return OpenStoredEntry(*entry, mode);
    }
    return packOnly ? nullptr : OpenDiskDataFile(path, mode);
}

PFILE* LarkFileTablePak::OpenStoredEntry(const LarkFileTableInfo& entry, const char* mode)
{
    const int64_t offset = mDataBase + entry.mOffset;
    // Without an open descriptor, the stored piece is opened from the pack path by offset and
    // length instead.
    if (!mPack->IsOpen())
        return OpenFilePiece(mPackPath, static_cast<long>(offset), static_cast<long>(entry.mLength), mode);
    const bool binary = std::strchr(mode, 'b') != nullptr || std::strchr(mode, 'B') != nullptr;
    // The last argument is true when the mode holds neither 'b' nor 'B'.
    return new PakWindowFile(mPack, offset, static_cast<long>(entry.mLength), !binary);
}

namespace
{
// One libdeflate decompressor per thread: it inflates a whole entry from
// memory to memory in one call, about twice as fast as zlib's streaming
// inflate, and checks the stream's Adler-32 as zlib does.
class ThreadInflater
{
public:
    ThreadInflater() : mDecompressor(libdeflate_alloc_decompressor()) {}
    ~ThreadInflater()
    {
        if (mDecompressor != nullptr)
            libdeflate_free_decompressor(mDecompressor);
    }
    ThreadInflater(const ThreadInflater&) = delete;
    ThreadInflater& operator=(const ThreadInflater&) = delete;

    // True when the zlib stream inflates to exactly `size` bytes.
    bool Inflate(const uint8_t* in, size_t inLength, uint8_t* out, size_t size)
    {
        // When the allocation failed there is no decompressor, and every inflate on this thread
        // fails.
        if (mDecompressor == nullptr)
            return false;
        size_t got = 0;
        const libdeflate_result result = libdeflate_zlib_decompress(mDecompressor, in, inLength, out, size, &got);
        // A stream that inflates to fewer bytes, or needs more room, fails too, so the memory file
        // always holds exactly mUnpackedSize bytes.
        return result == LIBDEFLATE_SUCCESS && got == size;
    }

private:
    libdeflate_decompressor* mDecompressor;
};

bool InflateEntry(const uint8_t* in, size_t inLength, uint8_t* out, size_t size)
{
    static thread_local ThreadInflater inflater;
    return inflater.Inflate(in, inLength, out, size);
}
} // namespace

PFILE* LarkFileTablePak::OpenCompressedEntry(const LarkFileTableInfo& entry, const char* mode)
{
    // Unlike stored entries, a compressed entry has no fallback: without the open descriptor it
    // cannot be opened.
    if (!mPack->IsOpen())
        return nullptr;
    // The stored bytes of small entries go through one buffer per thread;
    // larger ones get their own, so that no thread holds megabytes after.
    const size_t kKeptBufferSize = 1u << 20;
    static thread_local std::vector<uint8_t> kept;
    std::vector<uint8_t> own;
    std::vector<uint8_t>& stored = entry.mLength <= kKeptBufferSize ? kept : own;
    // The kept buffer only grows, and never past 1 MiB, since larger entries use their own.
    if (stored.size() < entry.mLength)
        stored.resize(entry.mLength);
    if (mPack->ReadAt(mDataBase + entry.mOffset, stored.data(), entry.mLength) != entry.mLength)
    {
        LogPrintf("Pack file %s: an entry at offset %u reads short.", mPackPath.c_str(), entry.mOffset);
        return nullptr;
    }
    // IsCompressed guarantees a nonzero size; tables read by LoadFromFile cap it at
    // kMaxUnpackedSize, which also keeps the int cast below in range.
    uint8_t* unpacked = new uint8_t[entry.mUnpackedSize];
    if (!InflateEntry(stored.data(), entry.mLength, unpacked, entry.mUnpackedSize))
    {
        delete[] unpacked;
        LogPrintf("Pack file %s: the entry at offset %u does not inflate to %u bytes.", mPackPath.c_str(),
                  entry.mOffset, entry.mUnpackedSize);
        return nullptr;
    }
    // On success the block is passed to CreateMemFile and is not freed here.
    return CreateMemFile(unpacked, static_cast<int>(entry.mUnpackedSize), mode, true);
}

int64_t LarkFileTablePak::GetFileTime(const std::string& path)
{
    if (const LarkFileTableInfo* entry = FindInPack(path))
        return entry->mFileTime == 0 ? 1 : static_cast<int64_t>(entry->mFileTime);
    return GetFileModTime(path);
}

int64_t LarkFileTablePak::QueryInt64(int)
{
    // Answers 0 for every query.
    return 0;
}

bool LarkFileTablePak::GetFileLocation(const std::string& path, std::string& filePath, int64_t& offset,
                                       int64_t& length)
{
    const LarkFileTableInfo* entry = FindInPack(path);
    if (entry == nullptr)
        return false;
    filePath = mPackPath;
    // The offset counts from the start of the pack file, and the length is the stored bytes, which
    // for a compressed entry is the compressed size.
    offset = mDataBase + entry->mOffset;
    length = entry->mLength;
    return true;
}

}
