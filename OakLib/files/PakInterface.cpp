/*
 * Implements the file layer's global entry points and the helpers that make handles. PakFOpen
 * routes to the installed interface or straight to the disk, and PakFClose closes and deletes. A
 * 'b' anywhere in the mode picks a binary handle, otherwise a text one. Disk opens of missing
 * read-only files retry with a case-blind lookup.
 */
#include "files/PakInterface.h"

#include "files/FileUtil.h"
#include "files/MemFileAscii.h"
#include "files/RegularFile.h"
#include "files/StdioFilePieceAscii.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

PakInterface* gPakInterface = nullptr;

PakInterface::~PakInterface() = default;

PFILE* PakFOpen(const std::string& path, const char* mode)
{
    if (gPakInterface != nullptr)
        return gPakInterface->FOpen(path, mode, false);
    return Lark::OpenDiskDataFile(path, mode);
}

int PakFClose(PFILE* file)
{
    if (file == nullptr)
        return -1;
    // The handle is deleted even when Close fails, so it must not be used afterwards.
    int result = file->Close();
    delete file;
    return result;
}

namespace Lark
{

namespace
{

// A null mode counts as text.
bool IsBinaryMode(const char* mode)
{
    return mode != nullptr && (std::strchr(mode, 'b') != nullptr || std::strchr(mode, 'B') != nullptr);
}

}

bool IsReadOnlyMode(const char* mode)
{
    if (mode == nullptr)
        return false;
    // "rb" and "R" are read-only; "r+" and "w" are not.
    bool read = std::strchr(mode, 'r') != nullptr || std::strchr(mode, 'R') != nullptr;
    return read && std::strchr(mode, '+') == nullptr;
}

PFILE* CreateMemFile(const uint8_t* data, int length, const char* mode, bool ownsData)
{
    if (IsBinaryMode(mode))
        return new MemFile(data, length, ownsData);
    return new MemFileAscii(data, length, ownsData);
}

PFILE* CreateFilePiece(FILE* file, long offset, long length, const char* mode)
{
    if (file == nullptr)
        return nullptr;
    // The FILE is moved to the window's start. On any failure it is closed here, so the caller
    // never closes it after this call.
    if (offset < 0 || length < 0 || std::fseek(file, offset, SEEK_SET) != 0)
    {
        std::fclose(file);
        return nullptr;
    }
    if (IsBinaryMode(mode))
        return new StdioFilePiece(file, true, offset, length);
    return new StdioFilePieceAscii(file, true, offset, length);
}

PFILE* OpenFilePiece(const std::string& path, long offset, long length, const char* mode)
{
    // Only a regular file, opened without waiting (OpenRegularFile).
    Lark::FileReadResult why = Lark::FileReadResult::kRead;
    uint64_t size = 0;
    const int fd = Lark::OpenRegularFile(path, why, size);
    // Once fdopen succeeds the FILE owns the descriptor; if it fails, the descriptor is closed
    // here instead.
    FILE* file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (file == nullptr)
    {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    return CreateFilePiece(file, offset, length, mode);
}

PFILE* OpenDiskDataFile(const std::string& path, const char* mode)
{
    PFILE* file = StdioFile::Open(path, mode);
    // The case-blind retry happens only when the first open failed because the path did not exist
    // (ENOENT) and the mode is read-only; other failures return null at once.
    if (file != nullptr || errno != ENOENT || !IsReadOnlyMode(mode))
        return file;
    std::string found;
    if (!FindDataPathNoCase(path, found))
        return nullptr;
    return StdioFile::Open(found, mode);
}

}
