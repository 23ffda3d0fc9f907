#include "files/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Lark
{

namespace
{

// Why a path that cannot be opened or looked at gives no file: nothing there
// at all, or an entry that leads to none.
FileReadResult WhyNoFile(const std::string& path, int error)
{
    if (error != ENOENT && error != ENOTDIR)
        return FileReadResult::kNotAFile;
    // A link that leads nowhere is there itself.
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0)
        return FileReadResult::kNotAFile;
    return FileReadResult::kMissing;
}

}

int OpenRegularFile(const std::string& path, FileReadResult& result, uint64_t& size)
{
    size = 0;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
    {
        result = WhyNoFile(path, errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode))
    {
        result = FileReadResult::kNotAFile;
        return -1;
    }
    // What stands there may change between the look and the open: the
    // descriptor decides, and O_NONBLOCK keeps a pipe put there meanwhile
    // from holding the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        result = WhyNoFile(path, errno);
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
    {
        ::close(fd);
        result = FileReadResult::kNotAFile;
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    size = uint64_t(info.st_size);
    result = FileReadResult::kRead;
    return fd;
}

FileReadResult ReadRegularFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes)
{
    FileReadResult result = FileReadResult::kRead;
    uint64_t size = 0;
    int fd = OpenRegularFile(path, result, size);
    if (fd < 0)
        return result;
    if (size > maxBytes)
    {
        ::close(fd);
        return FileReadResult::kTooLarge;
    }
    // Read to the end, not to the size taken at the open (the file may grow
    // meanwhile), but never more than one byte past the bound.
    const uint64_t limit = maxBytes == UINT64_MAX ? maxBytes : maxBytes + 1;
    std::vector<uint8_t> data(size_t(std::min<uint64_t>(size + 1, limit)));
    size_t got = 0;
    for (;;)
    {
        if (got == data.size())
        {
            if (got > maxBytes)
                break;
            data.resize(size_t(std::min<uint64_t>(limit, uint64_t(data.size()) * 2 + 1)));
        }
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            result = FileReadResult::kFailed;
            break;
        }
        if (n == 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    if (result == FileReadResult::kRead && got > maxBytes)
        result = FileReadResult::kTooLarge;
    if (result != FileReadResult::kRead)
        return result;
    data.resize(got);
    bytes.swap(data);
    return result;
}

FileReadResult ProbeRegularFile(const std::string& path, uint64_t maxBytes, uint64_t* size)
{
    FileReadResult result = FileReadResult::kRead;
    uint64_t found = 0;
    int fd = OpenRegularFile(path, result, found);
    if (fd < 0)
        return result;
    ::close(fd);
    if (size != nullptr)
        *size = found;
    return found > maxBytes ? FileReadResult::kTooLarge : FileReadResult::kRead;
}

}
