#include "profiles/PlayerFiles.h"

#include "app/LarkAppBase.h"
#include "app/UserDataMgr.h"

#include "debug/Trace.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"

namespace Lark
{

namespace
{
std::string gProfileFolder;
std::string gLastReport;
PlayerFileReportHook gReportHook;

bool PlayingBack()
{
    return gLarkApp != nullptr && gLarkApp->mPlayback;
}

std::string UserDataFolder()
{
    if (gLarkApp != nullptr && gLarkApp->mUserDataMgr != nullptr)
        return gLarkApp->mUserDataMgr->GetUserDataFolder();
    return GetAppDataDir();
}
}

void SetProfileFolder(const std::string& path)
{
    gProfileFolder = AppendPathSeparator(path);
    if (PlayingBack() || gProfileFolder.empty())
        return;
    std::string full;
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

void ReportPlayerFileProblem(const std::string& text)
{
    gLastReport = text;
    TraceLine(text.c_str());
    if (gReportHook)
        gReportHook(text);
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

std::string GetUserFileFullPath(const std::string& name)
{
    std::string full;
    if (!ConfinePath(UserDataFolder(), name, full))
        return std::string();
    return full;
}

bool SetUserFileAside(const std::string& name)
{
    if (PlayingBack())
        return false;
    std::string full = GetUserFileFullPath(name);
    if (full.empty())
        return false;
    std::string aside = full + ".bad";
    RemoveFile(aside);
    return RenameFile(full, aside);
}

bool BackUpUserFile(const std::string& name, const std::string& suffix)
{
    if (PlayingBack())
        return true;
    std::string full = GetUserFileFullPath(name);
    if (full.empty())
        return false;
    if (!FileExists(full))
        return true;
    return CopyFile(full, full + suffix, true);
}

}
