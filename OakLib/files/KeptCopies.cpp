#include "files/KeptCopies.h"

#include "files/FileUtil.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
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

// The numbers a new copy may take, in the order it tries them: those after
// the highest that lies there, then (once the highest is taken) the lowest
// from 1. A number is taken only where nothing lies.
std::vector<int> NumbersToTry(const std::string& path, const std::string& suffix)
{
    const int highest = HighestKeptCopy(path, suffix);
    std::vector<int> numbers;
    for (int step = 0; step < kMaxKeptCopies; ++step)
        numbers.push_back((highest + step) % kMaxKeptCopies + 1);
    return numbers;
}

// Moves from to the next copy's name; a number taken between the look and
// the move is passed over for the next one.
bool PlaceAsKeptCopy(const std::string& from, const std::string& path, const std::string& suffix,
                     std::string& kept)
{
    for (int number : NumbersToTry(path, suffix))
    {
        const std::string candidate = KeptCopyPath(path, suffix, number);
        if (!IsFree(candidate))
            continue;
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

// What lies at a copy's name, without opening it; false when nothing does.
bool LookAtKeptCopy(const std::string& candidate, int number, KeptCopy& copy)
{
    struct stat info;
    copy = KeptCopy();
    copy.mPath = candidate;
    copy.mNumber = number;
    if (::stat(candidate.c_str(), &info) == 0)
    {
        copy.mRegular = S_ISREG(info.st_mode);
        if (copy.mRegular)
        {
            copy.mBytes = uint64_t(info.st_size);
            copy.mModifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        }
        return true;
    }
    return !IsFree(candidate);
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
    for (int number : NumbersToTry(path, suffix))
    {
        std::string candidate = KeptCopyPath(path, suffix, number);
        if (IsFree(candidate))
            return candidate;
    }
    return std::string();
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

std::vector<KeptCopy> ListKeptCopies(const std::string& path, const std::string& suffix)
{
    std::vector<KeptCopy> found;
    for (int number = 1; number <= kMaxKeptCopies; ++number)
    {
        KeptCopy copy;
        if (LookAtKeptCopy(KeptCopyPath(path, suffix, number), number, copy))
            found.push_back(copy);
    }
    std::sort(found.begin(), found.end(),
              [](const KeptCopy& a, const KeptCopy& b) {
                  return a.mModifiedNs != b.mModifiedNs ? a.mModifiedNs > b.mModifiedNs
                                                        : a.mNumber > b.mNumber;
              });
    return found;
}

std::vector<std::string> FindKeptCopies(const std::string& path, const std::string& suffix)
{
    std::vector<std::string> found;
    for (const KeptCopy& copy : ListKeptCopies(path, suffix))
        found.push_back(copy.mPath);
    return found;
}
}
