#pragma once
#include "files/RegularFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lark
{

class Buffer;
class DataSync;

// Whole files, folders, paths and names. Reading goes through the file layer
// (PakFOpen), so it sees the pack file; writing, listing and file times go
// to the disk. Nothing here throws: failures are reported by the results.

// Reads the whole file into the buffer (cleared first). False when it cannot
// be opened, is empty, holds more than maxBytes, or fewer bytes arrive than
// its size; the buffer is then unchanged. On the disk only a regular file is
// opened, never waiting (RegularFile.h).
bool ReadFileToBuffer(const std::string& path, Buffer& buffer, uint64_t maxBytes = kMaxWholeFileBytes);
// Makes the DataSync read the whole file. An inflated pack entry hands its
// block over without a copy. False when the file cannot be opened, is empty,
// holds more than maxBytes or reads short.
bool ReadFileToDataSync(const std::string& path, DataSync& sync, uint64_t maxBytes = kMaxWholeFileBytes);
// Reads the whole file into bytes; false as ReadFileToBuffer, except that an
// empty file gives true and no bytes.
bool ReadFileToBytes(const std::string& path, std::vector<uint8_t>& bytes,
                     uint64_t maxBytes = kMaxWholeFileBytes);

// Writes the bytes as the whole file, creating its folders. The bytes go to
// a temporary file in the same folder, which is flushed to the disk and then
// renamed over the path; on any failure the old file stays as it was and the
// result is false. A length of 0 writes an empty file.
bool WriteBytesToFileMakeDirs(const std::string& path, const void* data, long length);
bool WriteBufferToFile(const std::string& path, const Buffer& buffer);
// Copies a regular file the same way (temporary file, then rename); nothing
// else is opened. Without overwrite an existing destination is left alone
// and the result is false.
bool CopyFile(const std::string& source, const std::string& destination, bool overwrite);
// The first half of CopyFile: the copy of a regular file in a new temporary
// file beside the path beside, flushed to the disk and closed; its name in
// tempPath. False on any failure, and then nothing is left.
bool CopyFileToTempBeside(const std::string& source, const std::string& beside, std::string& tempPath);

// A new temporary file beside path for the writers here and ReplacingFile,
// named as IsAtomicWriteTempName tells and created exclusively (so two
// writers never share one, and nothing that stood at its name is opened)
// with mode 0666 less the umask: its descriptor (close-on-exec, write only)
// and its name in tempPath; -1 when it cannot be made.
int CreateTempFileBeside(const std::string& path, std::string& tempPath);

// Whether a file name is the temporary file of the writers above:
// "." + the file's name + ".tmp" + the writer's process id + "." + a count;
// pid is then the writer's process id.
bool IsAtomicWriteTempName(const std::string& name, long& pid);
// Removes the folder's temporary files that writers killed during a write
// left behind: regular files named as above whose process no longer runs
// (or is this one, which has not yet written there). Other files, links and
// sub-folders stay. Call it before this process writes in the folder.
// Returns how many were removed.
int RemoveStaleTempFiles(const std::string& folder);

// Creates the folder and every missing folder above it (mode 0777 less the
// umask). True only when the last folder was made now: false when it already
// existed.
bool MakeDirectoryTree(const std::string& path);
// Appends to names the folder's entries in readdir order: files by name,
// sub-folders (when includeFolders is set) by name followed by "/"; "." and
// ".." never. Nothing happens when the folder cannot be opened.
void ListDirectory(const std::string& folder, std::vector<std::string>& names, bool includeFolders);
// Removes every file below the folder; the folders themselves stay, emptied.
// False when the folder cannot be opened.
bool DeleteDirectoryTree(const std::string& folder);

bool FileExists(const std::string& path);
// What lies at the path, links followed: nothing (no such entry, or a
// folder on the way that is a file), a regular file (its size in bytes in
// size when given), or anything else that is there but holds no file to
// read: a folder, a device, a link that leads nowhere or round in a circle,
// an entry behind a folder this process may not search.
enum class PathKind
{
    kMissing,
    kFile,
    kOther
};
PathKind GetPathKind(const std::string& path, uint64_t* size = nullptr);
bool RemoveFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
bool ChangeDirectory(const std::string& path);
// The size in bytes (low 32 bits); 0 when the file is missing.
uint32_t GetFileSize(const std::string& path);
// Modification time in seconds since 1970: 0 when the file is missing, 1
// for a file dated 0, so an existing file never reports 0. This is the
// existence test of data files, so a relative path missing as written is
// looked up again without regard to case (FindDataPathNoCase).
int64_t GetFileModTime(const std::string& path);
// The same, under the name callers of data files use.
int64_t GetDataFileModTime(const std::string& path);
// Sets the access and modification times; true on success. A link at the
// path gets them itself: the file it leads to is left as it was.
bool SetFileModTime(const std::string& path, int64_t time);

// The path resolved against a base folder: with no ".." the base (with a
// trailing '/') and the path; otherwise the path's leading "..", "." and
// folder components are folded into the base. The separator of the result
// is '\\' when the path, or else the base, holds one; otherwise '/'. A drive
// prefix "X:" of the base is kept.
std::string ResolveRelativePath(const std::string& path, const std::string& base);
// The working folder, and a path resolved against it.
std::string GetCurrentDir();
std::string GetFullPath(const std::string& path);

// Confines a relative path that comes from user data (a replay name, a
// shared level) to a root folder: empty, absolute ("/x", "\\x", "C:x") and
// NUL-holding paths are refused, "." and empty components are dropped, ".."
// folds into the folder before it and is refused when it would leave the
// root. On success out is root (with a trailing '/' when not empty) + the
// cleaned path with '/' separators.
bool ConfinePath(const std::string& root, const std::string& relative, std::string& out);

// True when a '/'-separated path holds a ".." component anywhere (for names
// from user data that must not step out of their folder at all).
bool HasParentStep(const std::string& path);

// For a relative data path that does not exist as written (backslashes taken
// as separators): the existing path whose components match it without regard
// to ASCII case, searched from the working folder. False when the path is
// absolute, climbs above the working folder with "..", or matches nothing.
// Each folder is listed once and its names kept while it stays unchanged.
bool FindDataPathNoCase(const std::string& path, std::string& found);
// How many folder listings the case-blind look-ups have made in this run.
int64_t GetNoCaseFolderListings();

// Compares two 8-bit names byte by byte after ASCII lower-casing: the
// difference of the first differing lowered bytes, 0 when equal.
int StrCompareNoCase(const char* a, const char* b);

// Ordering of case-blind name maps and sets.
struct NoCaseLess
{
    bool operator()(const std::string& a, const std::string& b) const
    {
        return StrCompareNoCase(a.c_str(), b.c_str()) < 0;
    }
};

// Hooks kept for hosts that need to know of new folders and files; they do
// nothing here and return 0.
int NotifyFolderCreated(const std::string& folder);
int PrepareFileWrite(const std::string& path);

}
