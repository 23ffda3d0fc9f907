#include "files/KeptCopies.h"

#include "files/FileUtil.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace Lark
{

namespace
{
bool IsFree(const std::string& path)
{
    return GetPathKind(path) == PathKind::kMissing;
}

// A rename that fails rather than replace what lies at to (checked by the
// file system where it can, else just before).
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    return IsFree(to) && RenameFile(from, to);
}
}

std::string KeptCopyPath(const std::string& path, const std::string& suffix, int number)
{
    return number <= 1 ? path + suffix : path + suffix + std::to_string(number);
}

std::string FreeKeptCopyPath(const std::string& path, const std::string& suffix)
{
    for (int number = 1; number <= kMaxKeptCopies; ++number)
    {
        std::string candidate = KeptCopyPath(path, suffix, number);
        if (IsFree(candidate))
            return candidate;
    }
    return std::string();
}

bool MoveToKeptCopy(const std::string& path, const std::string& suffix, std::string& kept)
{
    for (int number = 1; number <= kMaxKeptCopies; ++number)
    {
        std::string candidate = KeptCopyPath(path, suffix, number);
        if (!IsFree(candidate))
            continue;
        if (RenameNoReplace(path, candidate))
        {
            kept = candidate;
            return true;
        }
        // Taken meanwhile: the next number.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool CopyToKeptCopy(const std::string& path, const std::string& suffix, std::string& kept)
{
    std::string candidate = FreeKeptCopyPath(path, suffix);
    if (candidate.empty() || !CopyFile(path, candidate, false))
        return false;
    kept = candidate;
    return true;
}

std::vector<std::string> FindKeptCopies(const std::string& path, const std::string& suffix)
{
    std::vector<std::string> found;
    for (int number = kMaxKeptCopies; number >= 1; --number)
    {
        std::string candidate = KeptCopyPath(path, suffix, number);
        if (!IsFree(candidate))
            found.push_back(candidate);
    }
    return found;
}

}
