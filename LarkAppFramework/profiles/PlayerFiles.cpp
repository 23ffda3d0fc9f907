/*
 * Keeps the profile folder, the report and save hooks and the last report text in file-scope
 * globals, and turns each player-file problem into a trace line plus, when a hook is set, a
 * UserFileReport. Reads go to the application's user-data manager first; only when it gives
 * nothing does ReadPlayerFile probe the disk to tell a missing file from an empty, oversized or
 * unreadable one. Setting aside and backing up turn a relative name into a path confined to the
 * user data folder, move or copy that file to a kept copy, and hand back the copy's name relative
 * again. While a demo plays back, these functions make, move and copy nothing on disk.
 */
#include "profiles/PlayerFiles.h"

#include "app/LarkAppBase.h"
#include "app/UserDataMgr.h"

#include "debug/Trace.h"
#include "files/FileUtil.h"
#include "files/KeptCopies.h"
#include "files/PathUtil.h"
#include "files/RegularFile.h"

#include <cassert>

namespace Lark
{

const char* const kEmptyPlayerFileWhy = "the file is empty";

namespace
{
std::string gProfileFolder;
std::string gLastReport;
PlayerFileReportHook gReportHook;
PlayerFileSavedHook gSavedHook;

bool PlayingBack()
{
    // With no application yet, this counts as not playing back.
    return gLarkApp != nullptr && gLarkApp->mPlayback;
}

// What follows for play, for the trace line.
std::string ThenText(UserFileReport::Then then)
{
    // Each text starts with a space so it can follow a finished sentence; kNothingMore adds
    // nothing.
    switch (then)
    {
    case UserFileReport::kPlayerNotKept: return " This player starts afresh and is not saved.";
    case UserFileReport::kPlayersFromFiles: return " The players are found from their own files.";
    case UserFileReport::kNothingMore: break;
    }
    return std::string();
}

std::string UserDataFolder()
{
    // Falls back to the app data folder when there is no application or user data manager.
    if (gLarkApp != nullptr && gLarkApp->mUserDataMgr != nullptr)
        return gLarkApp->mUserDataMgr->GetUserDataFolder();
    return GetAppDataDir();
}

// Whether a file of the name lies there, as a save before left it (a demo
// plays back with the files as they are).
bool HasSavedCopy(const std::string& name)
{
    // During playback this is always true, so a failed write is never reported as
    // kNotWrittenNoCopy then; a folder at the path is not a kFile and so counts as no copy.
    return PlayingBack() || GetPathKind(GetUserFileFullPath(name)) == PathKind::kFile;
}
}

void SetProfileFolder(const std::string& path)
{
    gProfileFolder = AppendPathSeparator(path);
    // The folder is stored even during playback, so GetProfileFolder answers; only creating it and
    // clearing temporary files are skipped.
    if (PlayingBack() || gProfileFolder.empty())
        return;
    std::string full;
    // A folder that would leave the user data folder is stored but never created.
    if (!ConfinePath(UserDataFolder(), gProfileFolder, full))
        return;
    MakeDirectoryTree(full);
    // Player files whose save a crash cut short leave their temporary files.
    RemoveStaleTempFiles(full);
}

const std::string& GetProfileFolder()
{
    return gProfileFolder;
}

void ReportPlayerFileProblem(UserFileReport::Problem problem, const std::string& name, const std::string& text,
                             const std::string& aside, UserFileReport::Then then)
{
    // A failed write keeps the copy saved before, where there is one (a
    // folder in its place is none).
    if (problem == UserFileReport::kNotWritten && !HasSavedCopy(name))
        problem = UserFileReport::kNotWrittenNoCopy;
    const std::string line = text + ThenText(then);
    // The trace and the last report happen before the hook check, so they work without a hook.
    TracePlayerFileProblem(line);
    if (!gReportHook)
        return;
    UserFileReport report;
    report.mProblem = problem;
    report.mPath = GetUserFileFullPath(name);
    // A name outside the user data folder has no full path, so the report names it as given.
    if (report.mPath.empty())
        report.mPath = name;
    if (!aside.empty())
        report.mAside = GetUserFileFullPath(aside);
    report.mText = line;
    report.mThen = then;
    gReportHook(report);
}

void TracePlayerFileProblem(const std::string& text)
{
    // Each report replaces the previous one; ClearLastPlayerFileReport empties it.
    gLastReport = text;
    TraceLine(text.c_str());
}

const std::string& GetLastPlayerFileReport()
{
    return gLastReport;
}

void ClearLastPlayerFileReport()
{
    gLastReport.clear();
}

void SetPlayerFileReportHook(PlayerFileReportHook hook)
{
    gReportHook = std::move(hook);
}

bool HasPlayerFileReportHook()
{
    return static_cast<bool>(gReportHook);
}

void ReportPlayerFileSaved(const std::string& name)
{
    if (!gSavedHook)
        return;
    const std::string full = GetUserFileFullPath(name);
    // Uses the same fallback as the reports, so a hook can match a saved path against a reported
    // one.
    gSavedHook(full.empty() ? name : full);
}

void SetPlayerFileSavedHook(PlayerFileSavedHook hook)
{
    gSavedHook = std::move(hook);
}

PlayerFileRead ReadPlayerFile(const std::string& name, Buffer& out, bool* fromFirstFolder)
{
    assert(gLarkApp != nullptr && "player files need the application");
    if (gLarkApp->mUserDataMgr->ReadFile(name, out, fromFirstFolder, false))
        return PlayerFileRead::kRead;
    // A demo's reads come from its record, whatever lies on this disk.
    if (PlayingBack())
        return PlayerFileRead::kMissing;
    // Where the registry looks: the second folder (when one is set), then
    // the user data folder.
    std::string paths[2];
    // An empty path here is treated as missing below.
    ConfinePath(UserDataFolder(), name, paths[0]);
    ConfinePath(GetAppDataDir(), name, paths[1]);
    // An empty file in the first folder is only remembered: the second folder is still probed, and
    // a too-large or unreadable file there wins. For example, nothing in the first folder and a
    // 0-byte file in the second gives kEmpty.
    PlayerFileRead result = PlayerFileRead::kMissing;
    for (const std::string& path : paths)
    {
        uint64_t size = 0;
        switch (path.empty() ? FileReadResult::kMissing : ProbeRegularFile(path, kMaxPlayerFileBytes, &size))
        {
        case FileReadResult::kMissing:
            break;
        case FileReadResult::kRead:
            if (size == 0)
            {
                result = PlayerFileRead::kEmpty;
                break;
            }
            // A regular file with bytes that the manager still could not read counts as
            // unreadable.
            return PlayerFileRead::kUnreadable;
        case FileReadResult::kTooLarge:
            return PlayerFileRead::kTooLarge;
        case FileReadResult::kNotAFile:
        case FileReadResult::kFailed:
            return PlayerFileRead::kUnreadable;
        }
    }
    return result;
}

bool PeekPlayerFile(const std::string& name, Buffer& out)
{
    assert(gLarkApp != nullptr && "player files need the application");
    // The last argument is true here, unlike ReadPlayerFile's false.
    return gLarkApp->mUserDataMgr->ReadFile(name, out, nullptr, true);
}

void ReportUnreadablePlayerFile(const std::string& name, const std::string& what, UserFileReport::Then then)
{
    ReportPlayerFileProblem(UserFileReport::kUnreadable, name,
                            what + " " + name + " cannot be read; it is left as it is and not written.",
                            std::string(), then);
}

bool KeepDamagedPlayerFile(const std::string& name, const std::string& what, const std::string& why,
                           const std::string& afresh, UserFileReport::Problem kept, UserFileReport::Then then)
{
    std::string aside;
    if (SetUserFileAside(name, aside))
    {
        // This report takes the default then; the caller's then is used only when the file stays
        // in place.
        ReportPlayerFileProblem(kept, name,
                                what + " " + name + " is damaged (" + why + "); kept as " + aside + ", " + afresh +
                                    ".",
                                aside);
        return true;
    }
    ReportPlayerFileLeft(name, what, "is damaged (" + why + ") and could not be set aside", then);
    return false;
}

void ReportPlayerFileLeft(const std::string& name, const std::string& what, const std::string& how,
                          UserFileReport::Then then)
{
    ReportPlayerFileProblem(UserFileReport::kDamagedLeft, name,
                            what + " " + name + " " + how + "; it is left as it is and not written.",
                            std::string(), then);
}

void ReportPlayerFileNotWritten(const std::string& name, const std::string& what, UserFileReport::Then then)
{
    // ReportPlayerFileProblem checks again and turns kNotWritten into kNotWrittenNoCopy, so the
    // text and the problem agree.
    const bool copy = HasSavedCopy(name);
    ReportPlayerFileProblem(UserFileReport::kNotWritten, name,
                            what + " " + name + " could not be written; " +
                                (copy ? "the previous file is kept." : "no copy of it was saved before."),
                            std::string(), then);
}

std::string GetUserFileFullPath(const std::string& name)
{
    std::string full;
    if (!ConfinePath(UserDataFolder(), name, full))
        return std::string();
    return full;
}

bool SetUserFileAside(const std::string& name)
{
    std::string aside;
    return SetUserFileAside(name, aside);
}

bool SetUserFileAside(const std::string& name, std::string& aside)
{
    if (PlayingBack())
        return false;
    std::string full = GetUserFileFullPath(name);
    std::string kept;
    if (full.empty() || !MoveToKeptCopy(full, ".bad", kept))
        return false;
    // The kept path minus full's length is the added suffix, so "users/user3.dat" moved to
    // ".../users/user3.dat.bad2" gives aside "users/user3.dat.bad2".
    aside = name + kept.substr(full.size());
    return true;
}

bool BackUpUserFile(const std::string& name, const std::string& suffix, std::string* copy)
{
    // A demo plays back with the files as they are: it copies nothing.
    if (copy != nullptr)
        *copy = name + suffix;
    if (PlayingBack())
        return true;
    std::string full = GetUserFileFullPath(name);
    if (full.empty())
        return false;
    // A file that is not there has nothing to copy, which counts as success.
    if (!FileExists(full))
        return true;
    std::string kept;
    if (!CopyToKeptCopy(full, suffix, kept))
        return false;
    if (copy != nullptr)
        *copy = name + kept.substr(full.size());
    return true;
}

}
