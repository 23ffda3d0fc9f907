#include "files/KeptCopies.h"

#include "files/FileUtil.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Lark
{

namespace
{
std::atomic<bool> gSystemRenameNoReplace{true};

bool IsFree(const std::string& path)
{
    return GetPathKind(path) == PathKind::kMissing;
}

// The highest number of a copy that lies there, 0 when none does.
int HighestKeptCopy(const std::string& path, const std::string& suffix)
{
    for (int number = kMaxKeptCopies; number >= 1; --number)
        if (!IsFree(KeptCopyPath(path, suffix, number)))
            return number;
    return 0;
}

// Moves from to the copy numbered after the highest; a number taken between
// the look and the move is passed over for the next one.
bool PlaceAsKeptCopy(const std::string& from, const std::string& path, const std::string& suffix,
                     std::string& kept)
{
    for (int number = HighestKeptCopy(path, suffix) + 1; number <= kMaxKeptCopies; ++number)
    {
        const std::string candidate = KeptCopyPath(path, suffix, number);
        if (RenameNoReplace(from, candidate))
        {
            kept = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}
}

bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (gSystemRenameNoReplace.load())
    {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
    }
    // The name is ours once created exclusively: the rename then replaces
    // only the empty placeholder.
    const int placeholder = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (placeholder < 0)
        return false;
    ::close(placeholder);
    if (RenameFile(from, to))
        return true;
    const int error = errno;
    ::unlink(to.c_str());
    errno = error;
    return false;
}

void SetSystemRenameNoReplace(bool use)
{
    gSystemRenameNoReplace.store(use);
}

std::string KeptCopyPath(const std::string& path, const std::string& suffix, int number)
{
    return number <= 1 ? path + suffix : path + suffix + std::to_string(number);
}

std::string FreeKeptCopyPath(const std::string& path, const std::string& suffix)
{
    const int highest = HighestKeptCopy(path, suffix);
    return highest >= kMaxKeptCopies ? std::string() : KeptCopyPath(path, suffix, highest + 1);
}

bool MoveToKeptCopy(const std::string& path, const std::string& suffix, std::string& kept)
{
    return PlaceAsKeptCopy(path, path, suffix, kept);
}

bool CopyToKeptCopy(const std::string& path, const std::string& suffix, std::string& kept)
{
    std::string temporary;
    if (FreeKeptCopyPath(path, suffix).empty() || !CopyFileToTempBeside(path, path, temporary))
        return false;
    if (PlaceAsKeptCopy(temporary, path, suffix, kept))
        return true;
    RemoveFile(temporary);
    return false;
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
