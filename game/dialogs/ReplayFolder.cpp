/*
 * Keeps a base folder and a current folder below it, lists the replays and sub-folders of the
 * current one, moves up and down, and turns a shown name into a file path for renaming, deleting
 * and opening. mCurrent is kept as mBase followed by a slash-ended relative path, which is how
 * GetSubFolder cuts it back out. Each path built from a name passes IsValidName, and IsInsideBase
 * resolves symbolic links so that a path leading outside the base is refused.
 */
#include "dialogs/ReplayFolder.h"

#include "debug/Trace.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "files/SystemUtil.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace Lark
{

namespace
{

std::string WithSlash(const std::string& path)
{
    // "a/b" gives "a/b/", while "" and "a/" stay as they are.
    return !path.empty() && path.back() != '/' ? path + "/" : path;
}

// The path with its symbolic links resolved; a part that does not exist
// yet is kept as written below its nearest existing folder. Empty when
// nothing of it exists.
std::string ResolvePath(const std::string& path)
{
    // Trailing slashes are trimmed so the split on the last slash below never yields an empty
    // leaf; a lone "/" is kept.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    char buffer[PATH_MAX];
    if (::realpath(trimmed.c_str(), buffer) != nullptr)
        return buffer;
    // When realpath fails, the parent is resolved and the leaf appended: "/r/x/new" with "/r/x"
    // existing gives the resolved "/r/x" plus "/new".
    const size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return std::string();
    const std::string leaf = trimmed.substr(slash + 1);
    // A "." or ".." below a folder that does not exist cannot be resolved as text, so the path
    // counts as unresolvable.
    if (leaf == ".." || leaf == ".")
        return std::string();
    const std::string parent = ResolvePath(trimmed.substr(0, slash));
    return parent.empty() ? std::string() : WithSlash(parent) + leaf;
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool LineLess(const ReplayFolder::Line& a, const ReplayFolder::Line& b)
{
    // Folders sort before files.
    if (a.mFolder != b.mFolder)
        return a.mFolder;
    const int order = StrCompareNoCase(a.mText.c_str(), b.mText.c_str());
    // Names equal but for case fall back to byte order, so "A" and "a" always sort the same way.
    return order != 0 ? order < 0 : a.mText < b.mText;
}

}

bool HasReplayExtension(const std::string& fileName)
{
    // The name must be longer than the extension, so the bare extension is not a replay.
    const size_t length = std::strlen(ReplayFolder::kExtension);
    return fileName.size() > length &&
           StrCompareNoCase(fileName.c_str() + fileName.size() - length, ReplayFolder::kExtension) == 0;
}

ReplayFolder::ReplayFolder(const std::string& base) : mBase(WithSlash(base)), mCurrent(mBase) {}

std::string ReplayFolder::GetSubFolder() const
{
    return mCurrent.substr(mBase.size());
}

bool ReplayFolder::SetSubFolder(const std::string& sub)
{
    // Reset first, so a refused sub-folder leaves the browser at the base.
    mCurrent = mBase;
    if (sub.empty())
        return true;
    std::string folder;
    // Each component must be a name the browser itself could have entered.
    std::string rest = WithSlash(sub);
    size_t start = 0;
    // "a/b" becomes "a/b/" and is checked as "a" then "b"; "a//b" fails on the empty component.
    while (start < rest.size())
    {
        const size_t slash = rest.find('/', start);
        if (!IsValidName(rest.substr(start, slash - start)))
            return false;
        start = slash + 1;
    }
    folder = mBase + rest;
    // A valid name can still be a link to a folder outside the base.
    if (!IsFolder(folder) || !IsInsideBase(folder))
        return false;
    mCurrent = folder;
    return true;
}

bool ReplayFolder::IsInsideBase(const std::string& path) const
{
    const std::string base = ResolvePath(mBase);
    const std::string resolved = ResolvePath(path);
    if (base.empty() || resolved.empty())
        return false;
    // Comparing with the slash-ended base keeps "/r/replays2" from passing as inside "/r/replays".
    return resolved == base || resolved.compare(0, WithSlash(base).size(), WithSlash(base)) == 0;
}

std::vector<ReplayFolder::Line> ReplayFolder::List() const
{
    std::vector<std::string> names;
    ListDirectory(mCurrent, names, true);
    std::vector<Line> lines;
    for (const std::string& entry : names)
    {
        Line line;
        // Folder entries come back with a trailing slash, which is how they are told apart here.
        line.mFolder = !entry.empty() && entry.back() == '/';
        std::string name = line.mFolder ? entry.substr(0, entry.size() - 1) : entry;
        if (!line.mFolder)
        {
            if (!HasReplayExtension(name))
                continue;
            // The extension is dropped for display; FileNameOf adds it back.
            name.resize(name.size() - std::strlen(kExtension));
        }
        // Drops entries, such as links, whose target lies outside the base.
        if (!IsValidName(name) || !IsInsideBase(mCurrent + entry))
            continue;
        line.mText = line.mFolder ? name + "/" : name;
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end(), LineLess);
    if (!IsAtBase())
        lines.insert(lines.begin(), Line{kUpLine, true});
    return lines;
}

bool ReplayFolder::Enter(const std::string& line)
{
    if (line == kUpLine)
    {
        if (IsAtBase())
            return false;
        // Searching from before the trailing slash: "base/a/b/" becomes "base/a/".
        const size_t slash = mCurrent.rfind('/', mCurrent.size() - 2);
        mCurrent = mCurrent.substr(0, slash + 1);
        if (mCurrent.size() < mBase.size())
            mCurrent = mBase;
        return true;
    }
    // Only folder lines, a name followed by a slash, can be entered.
    if (line.size() < 2 || line.back() != '/')
        return false;
    const std::string name = line.substr(0, line.size() - 1);
    const std::string folder = mCurrent + line;
    if (!IsValidName(name) || !IsFolder(folder) || !IsInsideBase(folder))
        return false;
    mCurrent = folder;
    return true;
}

bool ReplayFolder::IsValidName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameLength || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    return true;
}

std::string ReplayFolder::FileNameOf(const std::string& name) const
{
    const std::string plain = name + kExtension;
    struct stat info;
    // lstat, so a dangling link still counts as taken.
    if (::lstat((mCurrent + plain).c_str(), &info) == 0)
        return plain;
    std::vector<std::string> entries;
    ListDirectory(mCurrent, entries, false);
    // Otherwise an entry that matches the name and whose extension matches without case is used; a
    // new name gets the plain spelling.
    for (const std::string& entry : entries)
        if (entry.size() == plain.size() && entry.compare(0, name.size(), name) == 0 && HasReplayExtension(entry))
            return entry;
    return plain;
}

bool ReplayFolder::PathFor(const std::string& name, std::string& path) const
{
    if (!IsValidName(name))
        return false;
    const std::string candidate = mCurrent + FileNameOf(name);
    if (!IsInsideBase(candidate))
        return false;
    path = candidate;
    return true;
}

std::string ReplayFolder::BoardName(const std::string& name) const
{
    // Relative to the base, e.g. "sub/" plus the file name.
    return GetSubFolder() + FileNameOf(name);
}

bool ReplayFolder::Exists(const std::string& name) const
{
    std::string path;
    return PathFor(name, path) && FileExists(path);
}

bool ReplayFolder::Rename(const std::string& from, const std::string& to) const
{
    std::string source;
    std::string target;
    if (!PathFor(from, source) || !PathFor(to, target) || IsFolder(source))
        return false;
    if (from == to)
        return FileExists(source);
    // rename() would replace the other replay without a word.
    if (FileExists(target))
        return false;
    if (RenameFile(source, target))
        return true;
    TracePrintf("Renaming %s to %s failed: %s\n", source.c_str(), target.c_str(), std::strerror(errno));
    return false;
}

bool ReplayFolder::Remove(const std::string& name) const
{
    std::string path;
    if (!PathFor(name, path) || IsFolder(path))
        return false;
    if (RemoveFile(path))
        return true;
    TracePrintf("Deleting %s failed: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

bool ReplayFolder::OpenInFileBrowser() const
{
    // Checked again, since the folder may have been removed or replaced after it was entered.
    if (!IsFolder(mCurrent) || !IsInsideBase(mCurrent))
    {
        TracePrintf("Not opening %s: not a folder of the replays\n", mCurrent.c_str());
        return false;
    }
    if (OpenWithOpenerProgram(mCurrent))
        return true;
    TracePrintf("The folder %s could not be opened: the opener %s did not start\n", mCurrent.c_str(),
                GetSystemOpenerProgram().c_str());
    return false;
}

}
