/*
 * Provides the file helpers for saved games and replays. GetSaveFileSize asks the filesystem for a
 * file's size, and ReadSaveFile uses it to refuse oversized files before reading, either through
 * the app or straight from disk. NextAutosaveName parses the numbers of existing autosave replays,
 * deletes the lowest while too many remain, and names the next file. RotateBackupFiles shifts the
 * numbered backups up one step and copies the file into the first slot.
 */
#include "play/SaveGameFiles.h"
#include "app/LarkAppBase.h"
#include "debug/Trace.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "text/StringFormat.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <utility>
#include <vector>

namespace Lark
{

namespace
{

const char kAutosavePrefix[] = "_replay";
const char kReplayExtension[] = ".replay";
// Numbers beyond this are not ours: the name would not come back from
// "%04d" as the same number.
constexpr size_t kMaxNumberDigits = 9;

// The number of "_replay<digits>.replay", or -1.
int AutosaveNumber(const std::string& name)
{
    // sizeof counts the terminator, so 1 is taken off both lengths.
    size_t prefix = sizeof(kAutosavePrefix) - 1;
    size_t extension = sizeof(kReplayExtension) - 1;
    // For example, "_replay0042.replay" passes these tests, and its digits "0042" give 42.
    if (name.size() <= prefix + extension || name.compare(0, prefix, kAutosavePrefix) != 0 ||
        name.compare(name.size() - extension, extension, kReplayExtension) != 0)
        return -1;
    std::string digits = name.substr(prefix, name.size() - prefix - extension);
    // At most nine digits always fit std::stoi. "_replay.replay" and names with non-digits give
    // -1, while leading zeros are accepted.
    if (digits.empty() || digits.size() > kMaxNumberDigits ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoi(digits);
}

}

uint64_t GetSaveFileSize(const std::string& path)
{
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(path, error);
    // A missing file reports 0, so it passes the size bound and the read itself fails.
    return error ? 0 : static_cast<uint64_t>(size);
}

bool ReadSaveFile(LarkAppBase* app, const std::string& path, Buffer& buffer, bool skipDemo)
{
    if (GetSaveFileSize(path) > kMaxSaveFileBytes)
    {
        TracePrintf("Saved game %s is larger than any saved game\n", path.c_str());
        return false;
    }
    return app != nullptr ? app->ReadBufferFromFile(path, buffer, skipDemo, kMaxSaveFileBytes)
                          : ReadFileToBuffer(path, buffer, kMaxSaveFileBytes);
}

std::string NextAutosaveName()
{
    std::string folder = GetAppDataDir() + "replays/autosave/";
    std::vector<std::string> names;
    ListDirectory(folder, names, false);
    std::vector<std::pair<int, std::string>> numbered;
    for (const std::string& name : names)
    {
        int number = AutosaveNumber(name);
        if (number >= 0)
            numbered.emplace_back(number, name);
    }
    std::sort(numbered.begin(), numbered.end());
    size_t first = 0;
    // For example, with 1001 numbered files the two lowest are deleted. A failed deletion still
    // counts, so the loop always ends.
    while (numbered.size() - first > static_cast<size_t>(kMaxAutosaves))
    {
        if (!RemoveFile(folder + numbered[first].second))
            TracePrintf("Cannot delete the old replay %s\n", numbered[first].second.c_str());
        ++first;
    }
    // The next number follows the largest even after deletions: if 0042 is the largest, the new
    // file is "_replay0043.replay".
    int next = numbered.empty() ? 1 : numbered.back().first + 1;
    return folder + kAutosavePrefix + FormatString("%04d", next) + kReplayExtension;
}

bool RotateBackupFiles(const std::string& path)
{
    if (!FileExists(path))
        return true;
    std::string base = AppendPathSeparator(GetPathDir(path)) + "_backup";
    bool ok = true;
    // Runs from the top down: _backup19 moves to 20, and so on down to _backup1 moving to 2,
    // before the file itself becomes _backup1. Each target is therefore vacated before it is
    // written, and missing numbers are skipped.
    for (int n = kBackupCount - 1; n >= 0; --n)
    {
        std::string source = n == 0 ? path : FormatString("%s%d.bin", base.c_str(), n);
        if (n > 0 && !FileExists(source))
            continue;
        std::string target = FormatString("%s%d.bin", base.c_str(), n + 1);
        if (!CopyFile(source, target, true))
        {
            TracePrintf("Cannot copy the backup %s to %s\n", source.c_str(), target.c_str());
            ok = false;
        }
    }
    // _backup1 is stamped with the current time even if a copy failed.
    SetFileModTime(FormatString("%s1.bin", base.c_str()), static_cast<int64_t>(std::time(nullptr)));
    return ok;
}

}
