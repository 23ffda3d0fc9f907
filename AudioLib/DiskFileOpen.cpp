/*
 * Opens the path without blocking and checks that it is a regular file. It then turns blocking
 * back on, so reads through the FILE wait for data as usual.
 */
#include "DiskFileOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AudioLib
{

FILE* OpenDiskFileToRead(const char* path, uint64_t& size)
{
    size = 0;
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        ::close(fd);
        return nullptr;
    }
    // On success the FILE owns the descriptor; it is closed by hand only on failure.
    FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr)
    {
        ::close(fd);
        return nullptr;
    }
    size = uint64_t(info.st_size);
    return file;
}

}
