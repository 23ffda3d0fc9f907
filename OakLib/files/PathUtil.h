#pragma once
#include <string>

namespace Lark
{

// Folders of the process. They are set at start-up, before other threads
// run; the accessors return copies and are guarded, so reading them from the
// loading thread is safe.

// The user-data folder, always with a trailing '/' once set ("" before).
std::string GetAppDataDir();
// Sets the user-data folder; a trailing '/' is added unless it already ends
// in a separator. The platform calls it at start-up.
void SetBaseFolder(const std::string& path);

// The cache folder. While none was set, it is the user-data folder +
// "cached/" (the folder is not created here).
std::string GetCacheDir();
void SetCacheDir(const std::string& path);

// The folder for temporary files, "temp/" (relative to the working folder)
// until set.
std::string GetTempDir();
void SetTempDir(const std::string& path);

// Path helpers. A separator is '/' or '\\'; the last separator is the later
// of the last '/' and the last '\\'. Paths are 8-bit text (UTF-8 on this
// platform) and are never touched byte by byte beyond the separators.

inline bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// A copy ending in a separator: unchanged when it already ends in '/' or
// '\\', else with '/' ('\\' when backslash is set) appended. "" stays "".
std::string AppendPathSeparator(const std::string& path, bool backslash = false);
// In place: a trailing separator is replaced by '/' (or '\\'), otherwise one
// is appended. "" stays "".
void SetTrailingSeparator(std::string& path, bool backslash = false);
// A copy without one trailing separator.
std::string RemoveTrailingSeparator(const std::string& path);
// In place: removes one trailing separator.
void RemoveTrailingSlash(std::string& path);

// The part after the last separator (the whole path when there is none).
// With dropExtension, the part up to the last '.' of that name, when it has
// one: "dir/file.tar.gz" gives "file.tar".
std::string GetPathFileName(const std::string& path, bool dropExtension = false);
// The part before the last separator, with that separator when
// keepSeparator is set; "" when the path has none.
std::string GetPathDir(const std::string& path, bool keepSeparator = false);
// From the last '.' of the file name to the end, '.' included; "" when the
// file name has no '.' ("dir.d/file" gives "").
std::string GetPathExtension(const std::string& path);
// The path without GetPathExtension's part.
std::string RemovePathExtension(const std::string& path);
// folder: up to and including the last separator ("" when none); extension:
// as GetPathExtension, lower-cased (ASCII) when asked; name: what lies
// between.
void SplitPath(const std::string& path, std::string& folder, std::string& name, std::string& extension,
               bool lowerExtension = false);

// Every '\\' becomes '/' (toSlash) or every '/' becomes '\\'.
void ConvertSlashes(std::string& path, bool toSlash = true);
std::string ConvertSlashesCopy(const std::string& path, bool toSlash = true);

}
