/*
 * Writes go to a temporary file created beside the target and reach the target's name only by
 * rename, either at Commit or, for OpenInPlace, at once. MayReplace is checked before the
 * temporary file is made and again before the rename in Commit.
 */
#include "files/ReplacingFile.h"

#include "files/FileUtil.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Lark
{

ReplacingFile::~ReplacingFile()
{
    Abandon();
}

bool ReplacingFile::MayReplace(const std::string& path)
{
    struct stat info;
    // lstat does not follow a link, so a link is judged itself; an absent name may be taken, but
    // any other failure to look refuses.
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode);
}

bool ReplacingFile::Open(const std::string& path, const char* mode)
{
    // A pending temporary file from an earlier Open is removed first, so it is not left behind.
    Abandon();
    if (path.empty() || !MayReplace(path))
        return false;
    const int fd = CreateTempFileBeside(path, mTempPath);
    if (fd < 0)
        return false;
    mFile = ::fdopen(fd, mode);
    if (mFile == nullptr)
    {
        ::close(fd);
        ::unlink(mTempPath.c_str());
        mTempPath.clear();
        return false;
    }
    mPath = path;
    return true;
}

bool ReplacingFile::Commit()
{
    if (mFile == nullptr)
        return false;
    FILE* file = mFile;
    mFile = nullptr;
    bool ok = std::fflush(file) == 0 && std::ferror(file) == 0 && ::fsync(::fileno(file)) == 0;
    // fclose is called first so that the file is closed even when the flush or fsync has already
    // failed.
    ok = std::fclose(file) == 0 && ok;
    // What stands at the name may have changed since the open: a folder
    // made there meanwhile refuses the rename, a pipe is left as well.
    ok = ok && MayReplace(mPath) && ::rename(mTempPath.c_str(), mPath.c_str()) == 0;
    if (!ok)
        ::unlink(mTempPath.c_str());
    mTempPath.clear();
    return ok;
}

void ReplacingFile::Abandon()
{
    if (mFile == nullptr)
        return;
    std::fclose(mFile);
    mFile = nullptr;
    ::unlink(mTempPath.c_str());
    mTempPath.clear();
}

FILE* ReplacingFile::OpenInPlace(const std::string& path, const char* mode)
{
    if (path.empty() || !MayReplace(path))
        return nullptr;
    std::string tempPath;
    const int fd = CreateTempFileBeside(path, tempPath);
    if (fd < 0)
        return nullptr;
    FILE* file = ::fdopen(fd, mode);
    if (file != nullptr && ::rename(tempPath.c_str(), path.c_str()) == 0)
        return file;
    if (file != nullptr)
        std::fclose(file);
    else
        ::close(fd);
    ::unlink(tempPath.c_str());
    return nullptr;
}

}
