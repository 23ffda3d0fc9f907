/*
 * Whole-file helpers over the file layer and the POSIX file system. Reads go through PakFOpen, so
 * pack entries serve as well as disk files. Writes and copies first fill a uniquely named
 * temporary file beside the target, sync it and rename it over the target; leftovers carrying a
 * dead process's pid can be swept with RemoveStaleTempFiles. Path helpers fold "." and "..", keep
 * relative paths under a root and resolve against a base. Case-blind look-ups share one
 * mutex-guarded cache of folder listings.
 */
#include "files/FileUtil.h"

#include "text/AsciiChar.h"
#include "streams/Buffer.h"
#include "streams/DataSync.h"
#include "files/MemFile.h"
#include "files/PFILE.h"
#include "files/PakInterface.h"
#include "files/PathUtil.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Lark
{

namespace
{

bool WriteAll(int fd, const uint8_t* data, size_t length)
{
    // Partial writes are continued from where they stopped, and an interrupted call is retried; an
    // error or a zero-byte write fails the whole call.
    while (length > 0)
    {
        ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// The temporary file of name is "." + name + ".tmp<pid>.<n>".
constexpr char kTempMark[] = ".tmp";

bool AllDigits(const std::string& text, size_t from, size_t to)
{
    // An empty run fails, and so does a run of more than 18 digits, which bounds the number
    // std::stol later reads.
    if (from >= to || to - from > 18)
        return false;
    for (size_t i = from; i < to; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// A process that still runs may be writing its temporary file.
bool IsLiveProcess(long pid)
{
    if (pid <= 0)
        return false;
    // Signal 0 only asks whether the process exists. Any failure other than ESRCH, such as EPERM
    // for another user's process, counts as alive.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// Flushes the finished temporary file to the disk, closes it and renames it
// over the path; removes it on any failure.
bool CommitTemp(int fd, const std::string& tempPath, const std::string& path)
{
    // The data is synced before the rename, so the name never leads to an unsynced file. close
    // runs even after a failed fsync, and its own failure also fails the commit.
    bool ok = ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(tempPath.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(tempPath.c_str());
    return false;
}

void SplitComponents(const std::string& path, std::vector<std::string>& parts)
{
    // Each separator ends a part, so "/a//b" gives "", "a", "" and "b", and a trailing separator
    // gives a final empty part.
    std::string part;
    for (char c : path)
    {
        if (IsPathSeparator(c))
        {
            parts.push_back(part);
            part.clear();
        }
        else
            part += c;
    }
    parts.push_back(part);
}

// Folds "." and ".." of a relative path; false when ".." leaves the start.
bool FoldComponents(const std::string& path, std::vector<std::string>& out)
{
    // Empty parts and "." are dropped. "a/./b/../c" appends a and c; "../x" fails at once. Parts
    // are appended to whatever out already holds.
    std::vector<std::string> parts;
    SplitComponents(path, parts);
    for (const std::string& part : parts)
    {
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
        {
            if (out.empty())
                return false;
            out.pop_back();
        }
        else
            out.push_back(part);
    }
    return true;
}

// The names of one folder by their case-blind form, kept from the first
// case-blind look-up in it: the image loader probes several spellings of
// every picture, and listing a large folder for each probe would cost the
// square of its size. A listing is kept while the folder is the same
// (device, inode) and unchanged (modification time); a folder changed less
// than kSettleSeconds before it was listed may change again within the
// clock's granularity, so its listing serves that one look-up only.
struct FolderNames
{
    dev_t mDevice = 0;
    ino_t mInode = 0;
    timespec mModified{};
    // A freshly created entry is unsettled, so SameFolder fails and the folder is listed.
    bool mSettled = false;
    std::map<std::string, std::string, NoCaseLess> mNames; // the smallest name of each case-blind form
};

constexpr time_t kSettleSeconds = 2;

std::mutex gFolderNamesMutex;
std::map<std::string, FolderNames> gFolderNames;
// Counts each folder listing made for case-blind look-ups; read by GetNoCaseFolderListings.
std::atomic<int64_t> gFolderListings{0};

bool SameFolder(const FolderNames& names, const struct stat& info)
{
    // An unsettled listing never matches, so every look-up in such a folder lists it again.
    return names.mSettled && names.mDevice == info.st_dev && names.mInode == info.st_ino &&
           names.mModified.tv_sec == info.st_mtim.tv_sec && names.mModified.tv_nsec == info.st_mtim.tv_nsec;
}

bool ListFolderNames(const char* path, const struct stat& info, FolderNames& names)
{
    DIR* dir = ::opendir(path);
    if (dir == nullptr)
        return false;
    gFolderListings.fetch_add(1, std::memory_order_relaxed);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    names.mNames.clear();
    names.mDevice = info.st_dev;
    names.mInode = info.st_ino;
    names.mModified = info.st_mtim;
    // A folder modified at second 100 and listed at 102 gives 2, not more than 2, so it stays
    // unsettled; listed at 103 it is settled.
    names.mSettled = now.tv_sec - info.st_mtim.tv_sec > kSettleSeconds;
    while (dirent* entry = ::readdir(dir))
    {
        // The key compares without case. On a clash the strcmp-smaller spelling wins: "Pic.png"
        // beats "pic.png" because 'P' sorts before 'p'.
        auto inserted = names.mNames.emplace(entry->d_name, entry->d_name);
        if (!inserted.second && std::strcmp(entry->d_name, inserted.first->second.c_str()) < 0)
            inserted.first->second = entry->d_name;
    }
    ::closedir(dir);
    return true;
}

// The entry of folder whose name equals name without regard to ASCII case;
// the smallest such name when there are several, so the choice is stable.
bool FindEntryNoCase(const std::string& folder, const std::string& name, std::string& found)
{
    // An empty folder means the current directory.
    const char* path = folder.empty() ? "." : folder.c_str();
    struct stat info;
    if (::stat(path, &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // The lock is held through the listing, so threads looking in the same folder do not list it
    // twice at once.
    std::lock_guard<std::mutex> lock(gFolderNamesMutex);
    // operator[] creates an empty entry for a new folder; a failed listing erases it again so no
    // empty listing is kept.
    FolderNames& names = gFolderNames[path];
    if (!SameFolder(names, info) && !ListFolderNames(path, info, names))
    {
        gFolderNames.erase(path);
        return false;
    }
    auto entry = names.mNames.find(name);
    if (entry == names.mNames.end())
        return false;
    found = entry->second;
    return true;
}

}

bool ReadFileToBuffer(const std::string& path, Buffer& buffer, uint64_t maxBytes)
{
    std::vector<uint8_t> bytes;
    // An empty file counts as failure here, unlike ReadFileToBytes.
    if (!ReadFileToBytes(path, bytes, maxBytes) || bytes.empty())
        return false;
    buffer.Clear();
    buffer.SetDataBytes(bytes.data(), bytes.size());
    return true;
}

bool ReadFileToDataSync(const std::string& path, DataSync& sync, uint64_t maxBytes)
{
    PFILE* file = PakFOpen(path, "rb");
    if (file == nullptr)
        return false;
    MemFile* memFile = file->GetMemFile();
    // A MemFile that owns its block hands it over, provided the size is within maxBytes; otherwise
    // the general path below copies.
    if (memFile != nullptr && memFile->OwnsData() && uint64_t(memFile->GetSize()) <= maxBytes)
    {
        // An inflated pack entry: its block moves to the reader uncopied.
        int length = static_cast<int>(memFile->GetSize());
        uint8_t* data = memFile->ReleaseData();
        PakFClose(file);
        sync.SetReaderMemory(data, length, true);
        return true;
    }
    long size = file->GetSize();
    // Empty files, sizes above INT_MAX (the reader takes an int) or above maxBytes, and a failed
    // rewind all fail before any memory is allocated.
    if (size <= 0 || size > INT_MAX || uint64_t(size) > maxBytes || file->Seek(0, SEEK_SET) != 0)
    {
        PakFClose(file);
        return false;
    }
    uint8_t* data = new uint8_t[static_cast<size_t>(size)];
    // A short read discards the block; the reader is given memory only when the whole file
    // arrived.
    bool complete = file->Read(data, 1, size) == size;
    PakFClose(file);
    if (!complete)
    {
        delete[] data;
        return false;
    }
    sync.SetReaderMemory(data, static_cast<int>(size), true);
    return true;
}

bool ReadFileToBytes(const std::string& path, std::vector<uint8_t>& bytes, uint64_t maxBytes)
{
    PFILE* file = PakFOpen(path, "rb");
    if (file == nullptr)
        return false;
    long size = file->GetSize();
    // A zero size is accepted and yields an empty vector. bytes is swapped in only on success, so
    // a failure leaves it as it was.
    bool ok = size >= 0 && uint64_t(size) <= maxBytes && file->Seek(0, SEEK_SET) == 0;
    std::vector<uint8_t> data;
    if (ok && size > 0)
    {
        data.resize(static_cast<size_t>(size));
        ok = file->Read(data.data(), 1, size) == size;
    }
    PakFClose(file);
    if (ok)
        bytes.swap(data);
    return ok;
}

int CreateTempFileBeside(const std::string& path, std::string& tempPath)
{
    // The atomic counter keeps names unique between threads of one process, and the pid keeps them
    // unique between processes.
    static std::atomic<unsigned> sCounter{0};
    std::string folder = GetPathDir(path, true);
    std::string name = GetPathFileName(path);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char suffix[64];
        // For name data.bin, pid 4242 and counter 7, the file name is ".data.bin.tmp4242.7".
        std::snprintf(suffix, sizeof(suffix), "%s%ld.%u", kTempMark, static_cast<long>(::getpid()), sCounter++);
        tempPath = folder + "." + name + suffix;
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL fails on an existing name; only that case tries the next counter value, up to 100
        // times. Any other error returns -1 at once.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool WriteBytesToFileMakeDirs(const std::string& path, const void* data, long length)
{
    if (path.empty() || length < 0 || (length > 0 && data == nullptr))
        return false;
    std::string folder = GetPathDir(path, false);
    if (!folder.empty())
        MakeDirectoryTree(folder);
    std::string tempPath;
    int fd = CreateTempFileBeside(path, tempPath);
    if (fd < 0)
        return false;
    // On a failed write the temporary file is closed and removed, and the target is left as it
    // was.
    if (!WriteAll(fd, static_cast<const uint8_t*>(data), static_cast<size_t>(length)))
    {
        ::close(fd);
        ::unlink(tempPath.c_str());
        return false;
    }
    // CommitTemp closes fd in every case.
    return CommitTemp(fd, tempPath, path);
}

bool WriteBufferToFile(const std::string& path, const Buffer& buffer)
{
    return WriteBytesToFileMakeDirs(path, buffer.GetDataPtr(), buffer.GetDataLen());
}

bool CopyFileToTempBeside(const std::string& source, const std::string& beside, std::string& tempPath)
{
    FileReadResult kind = FileReadResult::kRead;
    uint64_t size = 0;
    int in = OpenRegularFile(source, kind, size);
    if (in < 0)
        return false;
    int out = CreateTempFileBeside(beside, tempPath);
    bool ok = out >= 0;
    uint8_t block[65536];
    // Each 64 KiB block is written fully before the next read. The loop ends when the file is done
    // or when a read or write fails.
    while (ok)
    {
        ssize_t n = ::read(in, block, sizeof(block));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A zero read is the end of the file; a negative one, other than EINTR, is an error.
            ok = n == 0;
            break;
        }
        ok = WriteAll(out, block, static_cast<size_t>(n));
    }
    ::close(in);
    // The input is already closed; with no temporary file there is nothing to remove.
    if (out < 0)
        return false;
    ok = ok && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    if (!ok)
        ::unlink(tempPath.c_str());
    return ok;
}

bool CopyFile(const std::string& source, const std::string& destination, bool overwrite)
{
    // Without overwrite, an existing destination refuses the copy before any data is read.
    if (!overwrite && FileExists(destination))
        return false;
    std::string tempPath;
    if (!CopyFileToTempBeside(source, destination, tempPath))
        return false;
    // The temporary file lies in the destination's folder, so the rename replaces any existing
    // file in one step.
    if (::rename(tempPath.c_str(), destination.c_str()) == 0)
        return true;
    ::unlink(tempPath.c_str());
    return false;
}

bool IsAtomicWriteTempName(const std::string& name, long& pid)
{
    // "." + a name of at least one character + ".tmp" + digits + "." + digits
    if (name.size() < 2 || name[0] != '.')
        return false;
    // For ".save.dat.tmp4242.7", the last dot is at index 17, ".tmp" is found at 9, the pid digits
    // run from 13 to 17 ("4242") and "7" follows the dot.
    const size_t dot = name.rfind('.');
    if (dot == 0)
        return false;
    const size_t mark = name.rfind(kTempMark, dot - 1);
    // A mark before index 2 leaves no character between the leading dot and ".tmp", so ".tmp1.2"
    // is refused.
    if (mark == std::string::npos || mark < 2)
        return false;
    const size_t pidStart = mark + sizeof(kTempMark) - 1;
    if (!AllDigits(name, pidStart, dot) || !AllDigits(name, dot + 1, name.size()))
        return false;
    pid = std::stol(name.substr(pidStart, dot - pidStart));
    return true;
}

int RemoveStaleTempFiles(const std::string& folder)
{
    std::vector<std::string> names;
    ListDirectory(folder, names, false);
    const std::string prefix = AppendPathSeparator(folder);
    const long self = static_cast<long>(::getpid());
    int removed = 0;
    for (const std::string& name : names)
    {
        long pid = 0;
        // Temporary files of other live processes are skipped. Those carrying this process's own
        // pid are removed as well.
        if (!IsAtomicWriteTempName(name, pid) || (pid != self && IsLiveProcess(pid)))
            continue;
        // A link of that name is removed as a link; nothing is followed.
        struct stat info;
        if (::lstat((prefix + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (::unlink((prefix + name).c_str()) == 0)
            ++removed;
    }
    return removed;
}

bool MakeDirectoryTree(const std::string& path)
{
    std::string dir = path;
    RemoveTrailingSlash(dir);
    if (dir.empty())
        return false;
    // Starting at index 1 keeps a leading "/" from producing an empty mkdir. For "a/b/c" the loop
    // makes "a" and "a/b", ignoring failures for folders that exist.
    for (size_t i = 1; i < dir.size(); ++i)
    {
        if (IsPathSeparator(dir[i]))
            ::mkdir(dir.substr(0, i).c_str(), 0777);
    }
    // Only the last mkdir is reported, so a folder that already existed gives false.
    return ::mkdir(dir.c_str(), 0777) == 0;
}

void ListDirectory(const std::string& folder, std::vector<std::string>& names, bool includeFolders)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    std::string prefix = AppendPathSeparator(folder);
    while (dirent* entry = ::readdir(dir))
    {
        std::string name = entry->d_name;
        struct stat info;
        // stat follows links, and entries it cannot read are left out. Folders are listed only
        // with includeFolders, marked by a trailing "/", and never as "." or "..".
        if (::stat((prefix + name).c_str(), &info) != 0)
            continue;
        if (!S_ISDIR(info.st_mode))
            names.push_back(name);
        else if (includeFolders && name != "." && name != "..")
            names.push_back(name + "/");
    }
    ::closedir(dir);
}

bool DeleteDirectoryTree(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    std::string prefix = AppendPathSeparator(folder);
    std::vector<std::string> files;
    std::vector<std::string> folders;
    while (dirent* entry = ::readdir(dir))
    {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // lstat: a link to a folder is removed as a link, never followed
        // into whatever it points at.
        struct stat info;
        if (::lstat((prefix + name).c_str(), &info) != 0)
            continue;
        (S_ISDIR(info.st_mode) ? folders : files).push_back(prefix + name);
    }
    ::closedir(dir);
    // Files are removed before the subfolders are visited. The result is true once the folder
    // could be opened, whatever each removal did.
    for (const std::string& file : files)
        std::remove(file.c_str());
    for (const std::string& sub : folders)
        DeleteDirectoryTree(sub);
    return true;
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

PathKind GetPathKind(const std::string& path, uint64_t* size)
{
    struct stat info;
    if (::stat(path.c_str(), &info) == 0)
    {
        // Folders and other non-regular entries give kOther and leave size untouched.
        if (!S_ISREG(info.st_mode))
            return PathKind::kOther;
        if (size != nullptr)
            *size = uint64_t(info.st_size);
        return PathKind::kFile;
    }
    // Not to be followed: the entry itself may still be there.
    if (::lstat(path.c_str(), &info) == 0)
        return PathKind::kOther;
    // Only ENOENT and ENOTDIR mean missing; other errors, such as lack of permission, give kOther.
    return errno == ENOENT || errno == ENOTDIR ? PathKind::kMissing : PathKind::kOther;
}

bool RemoveFile(const std::string& path)
{
    return std::remove(path.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool ChangeDirectory(const std::string& path)
{
    return ::chdir(path.c_str()) == 0;
}

uint32_t GetFileSize(const std::string& path)
{
    struct stat info;
    // A path that cannot be read with stat gives 0, the same as an empty file.
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    return static_cast<uint32_t>(info.st_size);
}

int64_t GetFileModTime(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
    {
        std::string found;
        // Only a missing name falls back to the case-blind look-up, which is tried for relative
        // paths alone.
        if (errno != ENOENT || !FindDataPathNoCase(path, found) || ::stat(found.c_str(), &info) != 0)
            return 0;
    }
    // A real time of 0 is reported as 1, so 0 only ever means the file was not found.
    return info.st_mtime == 0 ? 1 : static_cast<int64_t>(info.st_mtime);
}

int64_t GetDataFileModTime(const std::string& path)
{
    return GetFileModTime(path);
}

bool SetFileModTime(const std::string& path, int64_t time)
{
    // A link at the name is not followed: the time is stamped on files this
    // program has just written, and the file a link leads to is not its own.
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(time);
    times[0].tv_nsec = 0;
    // Access and modification times both get the given whole second.
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string ResolveRelativePath(const std::string& path, const std::string& base)
{
    // Without ".." the path is simply joined to the base, or returned as it is when there is no
    // base.
    if (path.find("..") == std::string::npos)
    {
        if (base.empty())
            return path;
        std::string result = base;
        SetTrailingSeparator(result);
        return result + path;
    }
    char sep = '/';
    if (path.find('\\') != std::string::npos || base.find('\\') != std::string::npos)
        sep = '\\';
    std::string folder = base;
    std::string drive;
    // A drive prefix such as "C:" is held apart so that ".." steps never remove it.
    if (folder.size() > 1 && folder[1] == ':')
    {
        drive = folder.substr(0, 2);
        folder.erase(0, 2);
    }
    if (!folder.empty() && !IsPathSeparator(folder.back()))
        folder += sep;
    std::string rest = path;
    // Only leading ".." and "." steps are applied to the folder. The loop stops at the first
    // ordinary part, so "x/../y" keeps "../y" after "x".
    while (!folder.empty())
    {
        size_t cut = rest.find_first_of("/\\");
        if (cut == std::string::npos)
            break;
        std::string part = rest.substr(0, cut);
        rest.erase(0, cut + 1);
        if (part == "..")
        {
            std::string trimmed = folder.substr(0, folder.size() - 1);
            // A folder of just the separator trims to empty; ".." there stays at the root.
            if (trimmed.empty())
                continue; // the parent of the root is the root
            // A folder that already ends in ".." cannot be shortened, so another ".." is added.
            if (GetPathFileName(trimmed) == "..")
                folder += std::string("..") + sep;
            else
                folder = GetPathDir(trimmed, true);
        }
        else if (part == ".")
            continue;
        else if (part.empty())
        {
            // An empty part comes from a leading separator, which makes the rest absolute from the
            // root.
            folder = std::string(1, sep);
            break;
        }
        else
        {
            folder += part + sep;
            break;
        }
    }
    std::string result = drive + folder + rest;
    ConvertSlashes(result, sep == '/');
    return result;
}

std::string GetCurrentDir()
{
    std::vector<char> buffer(1024);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr)
    {
        // The buffer doubles from 1024 bytes; after a failure at 131072 bytes the result is an
        // empty string.
        if (errno != ERANGE || buffer.size() > 65536)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string GetFullPath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    return ResolveRelativePath(path, GetCurrentDir());
}

bool HasParentStep(const std::string& path)
{
    size_t start = 0;
    // Using <= also checks the empty part after a trailing "/". Only a whole component equal to
    // ".." matches, so "a/..b" does not, and only '/' separates here.
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool ConfinePath(const std::string& root, const std::string& relative, std::string& out)
{
    if (relative.empty() || relative.find('\0') != std::string::npos)
        return false;
    // Paths with a leading separator or a drive letter are refused, like embedded null bytes.
    if (IsPathSeparator(relative[0]) || (relative.size() > 1 && relative[1] == ':'))
        return false;
    std::vector<std::string> parts;
    // A path that folds to nothing, such as "." or "a/..", is refused, as is one whose ".." climbs
    // above the start. "a/./b/../c" under "data" gives the root with a separator, followed by
    // "a/c".
    if (!FoldComponents(relative, parts) || parts.empty())
        return false;
    std::string result = AppendPathSeparator(root);
    for (size_t i = 0; i < parts.size(); ++i)
        result += (i == 0 ? "" : "/") + parts[i];
    out = result;
    return true;
}

bool FindDataPathNoCase(const std::string& path, std::string& found)
{
    if (path.empty() || IsPathSeparator(path[0]) || path.find('\0') != std::string::npos)
        return false;
    std::vector<std::string> parts;
    if (!FoldComponents(path, parts) || parts.empty())
        return false;
    std::string current;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        std::string next = current + parts[i];
        struct stat info;
        // The exact spelling is tried first. Only a missing component costs a folder listing; for
        // the first component current is empty, so the listing is of ".".
        if (::lstat(next.c_str(), &info) != 0)
        {
            std::string name;
            if (!FindEntryNoCase(current, parts[i], name))
                return false;
            next = current + name;
        }
        current = next;
        // Components are joined with '/', and no separator follows the last one.
        if (i + 1 < parts.size())
            current += '/';
    }
    found = current;
    return true;
}

int64_t GetNoCaseFolderListings()
{
    return gFolderListings.load(std::memory_order_relaxed);
}

int StrCompareNoCase(const char* a, const char* b)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    for (;; ++p, ++q)
    {
        // Equal bytes, the common case in sorted names, need no folding.
        if (*p == *q)
        {
            if (*p == 0)
                return 0;
            continue;
        }
        // Different bytes are compared after AsciiToLower. "abc" against "ABD" folds equal up to
        // 'c' and 'D', giving 'c' - 'd' = -1. A shorter string compares below a longer one through
        // its terminating 0.
        int x = static_cast<int>(AsciiToLower(static_cast<uint32_t>(*p)));
        int y = static_cast<int>(AsciiToLower(static_cast<uint32_t>(*q)));
        if (x != y)
            return x - y;
    }
}

int NotifyFolderCreated(const std::string&)
{
    // Does nothing and reports 0.
    return 0;
}

int PrepareFileWrite(const std::string&)
{
    // Does nothing and reports 0.
    return 0;
}

}
