/*
 * Adapts a C FILE to the PFILE interface, each method forwarding to the matching C library call
 * and answering a fixed failure value once the FILE is gone. Open sends write modes straight to
 * fopen and read modes through OpenRegularFile, turning its reason into errno.
 */
#include "files/StdioFile.h"

#include "files/PakInterface.h"
#include "files/RegularFile.h"

#include <cerrno>
#include <unistd.h>

namespace Lark
{

StdioFile::StdioFile(FILE* file, bool ownsFile) : mFile(file), mOwnsFile(ownsFile)
{
}

StdioFile::~StdioFile()
{
    Close();
}

StdioFile* StdioFile::Open(const std::string& path, const char* mode)
{
    if (!IsReadOnlyMode(mode))
    {
        FILE* file = std::fopen(path.c_str(), mode);
        return file != nullptr ? new StdioFile(file, true) : nullptr;
    }
    // Only a regular file is read, and the open never waits: a folder, a
    // pipe or a device in a file's place is refused (errno ENOENT only when
    // nothing is there).
    FileReadResult why = FileReadResult::kRead;
    uint64_t size = 0;
    int fd = OpenRegularFile(path, why, size);
    if (fd < 0)
    {
        // Any reason other than kMissing is reported as EACCES.
        errno = why == FileReadResult::kMissing ? ENOENT : EACCES;
        return nullptr;
    }
    FILE* file = ::fdopen(fd, mode);
    if (file == nullptr)
    {
        ::close(fd);
        return nullptr;
    }
    return new StdioFile(file, true);
}

int StdioFile::Seek(long offset, int whence)
{
    return mFile ? std::fseek(mFile, offset, whence) : -1;
}

long StdioFile::Tell()
{
    return mFile ? std::ftell(mFile) : -1;
}

long StdioFile::Read(void* dest, long itemSize, long itemCount)
{
    // Non-positive sizes return 0 before the casts, where a negative long would become a huge
    // size_t.
    if (mFile == nullptr || itemSize <= 0 || itemCount <= 0)
        return 0;
    return static_cast<long>(
        std::fread(dest, static_cast<size_t>(itemSize), static_cast<size_t>(itemCount), mFile));
}

int StdioFile::GetC()
{
    return mFile ? std::fgetc(mFile) : -1;
}

long StdioFile::ReadChars(uint8_t* dest, long count)
{
    if (mFile == nullptr || count <= 0)
        return 0;
    return static_cast<long>(std::fread(dest, 1, static_cast<size_t>(count), mFile));
}

int StdioFile::UnGetC(int c)
{
    return mFile ? std::ungetc(c, mFile) : -1;
}

char* StdioFile::GetS(char* dest, int size)
{
    if (mFile == nullptr || dest == nullptr || size <= 0)
        return nullptr;
    return std::fgets(dest, size, mFile);
}

int StdioFile::IsEOF()
{
    // A closed handle reports end of file.
    return mFile ? std::feof(mFile) : 1;
}

int StdioFile::Close()
{
    if (mFile == nullptr)
        return -1;
    FILE* file = mFile;
    // mFile is cleared first, so a second Close, such as the destructor's, returns -1 without
    // touching the FILE; an unowned FILE is only detached.
    mFile = nullptr;
    if (mOwnsFile)
        return std::fclose(file) == 0 ? 0 : -1;
    return 0;
}

}
