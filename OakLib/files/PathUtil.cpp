/*
 * Keeps the process's user-data, cache and temporary folders in one lazily built record guarded by
 * a mutex, and splits or rewrites path strings without touching the disk. Each folder accessor
 * locks, reads or writes its string and returns a copy, so callers never hold a reference into the
 * shared record. The path helpers all find the last separator and, through ExtensionDot, the
 * extension's dot, so the file name, folder, extension and SplitPath agree on where each part
 * begins.
 */
#include "files/PathUtil.h"

#include "text/AsciiChar.h"

#include <mutex>

namespace Lark
{

namespace
{

// The process-wide folders. Function-local so that they exist before any
// static initialiser elsewhere asks for them.
struct Folders
{
    std::mutex mLock;
    std::string mAppData;
    std::string mCache;
    std::string mTemp = "temp/";
};

Folders& GetFolders()
{
    static Folders folders;
    return folders;
}

bool EndsWithSeparator(const std::string& path) { return !path.empty() && IsPathSeparator(path.back()); }

// Index of the last '/' or '\\', or npos.
size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// Index of the '.' that starts the extension, or npos when the file name
// part has none.
size_t ExtensionDot(const std::string& path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return dot;
    // A dot before the last separator belongs to a folder name: for "dir.d/file" the dot is at 3
    // and the separator at 5, so there is no extension, while "dir/.cfg" keeps ".cfg" as its
    // extension.
    size_t sep = LastSeparator(path);
    if (sep != std::string::npos && sep > dot)
        return std::string::npos;
    return dot;
}

}

std::string GetAppDataDir()
{
    Folders& f = GetFolders();
    std::lock_guard<std::mutex> hold(f.mLock);
    return f.mAppData;
}

void SetBaseFolder(const std::string& path)
{
    Folders& f = GetFolders();
    std::lock_guard<std::mutex> hold(f.mLock);
    f.mAppData = AppendPathSeparator(path);
}

std::string GetCacheDir()
{
    Folders& f = GetFolders();
    std::lock_guard<std::mutex> hold(f.mLock);
    // The default is derived on the first request and then stored, so a later SetBaseFolder no
    // longer changes it; asked before any base folder is set, it becomes "cached/".
    if (f.mCache.empty())
        f.mCache = f.mAppData + "cached/";
    return f.mCache;
}

void SetCacheDir(const std::string& path)
{
    Folders& f = GetFolders();
    std::lock_guard<std::mutex> hold(f.mLock);
    f.mCache = AppendPathSeparator(path);
}

std::string GetTempDir()
{
    Folders& f = GetFolders();
    std::lock_guard<std::mutex> hold(f.mLock);
    return f.mTemp;
}

void SetTempDir(const std::string& path)
{
    Folders& f = GetFolders();
    std::lock_guard<std::mutex> hold(f.mLock);
    // An empty path stays empty (the working folder) rather than becoming
    // "/", so temporary files never land in the root folder.
    f.mTemp = AppendPathSeparator(path);
}

std::string AppendPathSeparator(const std::string& path, bool backslash)
{
    if (path.empty() || EndsWithSeparator(path))
        return path;
    return path + (backslash ? '\\' : '/');
}

void SetTrailingSeparator(std::string& path, bool backslash)
{
    if (path.empty())
        return;
    char sep = backslash ? '\\' : '/';
    // An existing separator is swapped for the chosen kind: "a\\" with backslash unset becomes
    // "a/".
    if (IsPathSeparator(path.back()))
        path.back() = sep;
    else
        path += sep;
}

std::string RemoveTrailingSeparator(const std::string& path)
{
    // Only one separator goes: "a//" gives "a/".
    if (EndsWithSeparator(path))
        return path.substr(0, path.size() - 1);
    return path;
}

void RemoveTrailingSlash(std::string& path)
{
    if (EndsWithSeparator(path))
        path.pop_back();
}

std::string GetPathFileName(const std::string& path, bool dropExtension)
{
    size_t sep = LastSeparator(path);
    size_t start = (sep == std::string::npos) ? 0 : sep + 1;
    size_t end = path.size();
    if (dropExtension)
    {
        // ExtensionDot never returns a dot before start, so end - start cannot wrap: "a\\b.txt"
        // gives start 2, dot 3 and the name "b".
        size_t dot = ExtensionDot(path);
        if (dot != std::string::npos)
            end = dot;
    }
    return path.substr(start, end - start);
}

std::string GetPathDir(const std::string& path, bool keepSeparator)
{
    size_t sep = LastSeparator(path);
    if (sep == std::string::npos)
        return std::string();
    // keepSeparator only decides whether index sep is included: "a/b" gives "a/" or "a".
    return path.substr(0, keepSeparator ? sep + 1 : sep);
}

std::string GetPathExtension(const std::string& path)
{
    size_t dot = ExtensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string RemovePathExtension(const std::string& path)
{
    size_t dot = ExtensionDot(path);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

void SplitPath(const std::string& path, std::string& folder, std::string& name, std::string& extension,
               bool lowerExtension)
{
    size_t sep = LastSeparator(path);
    size_t nameStart = (sep == std::string::npos) ? 0 : sep + 1;
    size_t dot = ExtensionDot(path);
    // Example: "Dir/Pic.PNG" gives folder "Dir/", name "Pic" and extension ".PNG", or ".png" with
    // lowerExtension.
    size_t nameEnd = (dot == std::string::npos) ? path.size() : dot;

    folder = path.substr(0, nameStart);
    name = path.substr(nameStart, nameEnd - nameStart);
    extension = path.substr(nameEnd);
    if (lowerExtension)
    {
        for (char& c : extension)
            c = AsciiToLower(c);
    }
}

void ConvertSlashes(std::string& path, bool toSlash)
{
    char from = toSlash ? '\\' : '/';
    char to = toSlash ? '/' : '\\';
    for (char& c : path)
    {
        if (c == from)
            c = to;
    }
}

std::string ConvertSlashesCopy(const std::string& path, bool toSlash)
{
    std::string copy = path;
    ConvertSlashes(copy, toSlash);
    return copy;
}

}
