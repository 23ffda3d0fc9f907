/*
 * Stores a caller's choices for a file dialog in plain fields. Each setter only assigns or
 * appends, and the open and save options are taken only by the matching kind of dialog. The result
 * accessors read mFileNames, which nothing here fills, and Show, RememberPath and
 * GetRememberedPath have no platform work behind them.
 */
#include "widgets/FileDialogSettings.h"

namespace Lark
{

// An open dialog starts with the default-open option on and a save dialog starts with it off.
FileDialogSettings::FileDialogSettings(bool forSaving) : mForSaving(forSaving), mOpenDefaultOption(!forSaving) {}

void FileDialogSettings::SetChooseDirectories(bool on)
{
    mChooseDirectories = on;
    AddFilter("*.*", "Directories");
}

void FileDialogSettings::SetOpenOption(bool on)
{
    if (!mForSaving)
        mOpenOption = on;
}

void FileDialogSettings::SetSaveOption(bool on)
{
    if (mForSaving)
        mSaveOption = on;
}

void FileDialogSettings::SetOpenDefaultOption(bool on) { mOpenDefaultOption = on; }

void FileDialogSettings::SetOptionFlag(bool on) { mExtraOption = on; }

void FileDialogSettings::AddFilter(const std::string& pattern, const std::string& description)
{
    mFilters.emplace_back(pattern, description);
}

void FileDialogSettings::SetTitle(const std::string& text) { mTitle = text; }

void FileDialogSettings::SetSecondText(const std::string& text) { mSecondText = text; }

void FileDialogSettings::SetThirdText(const std::string& text, bool flag)
{
    mThirdText = text;
    mThirdTextFlag = flag;
}

void FileDialogSettings::SetInitialDir(const std::string& folder, bool flag)
{
    mInitialDir = folder;
    mInitialDirFlag = flag;
}

void FileDialogSettings::SetValueNames(const std::string& dirValueName, const std::string& nameValueName)
{
    mDirValueName = dirValueName;
    mNameValueName = nameValueName;
}

void FileDialogSettings::SetRegistryKeys(const std::string& base) { SetValueNames(base + "_Dir", base + "_Name"); }

const std::vector<std::string>& FileDialogSettings::GetFileNames() const { return mFileNames; }

std::string FileDialogSettings::GetFileName() const { return mFileNames.empty() ? std::string() : mFileNames[0]; }

bool FileDialogSettings::Show() { return false; }

void FileDialogSettings::RememberPath() {}

// Two empty strings take JoinPath's empty-folder branch and return the empty name, so the result
// is an empty string.
std::string FileDialogSettings::GetRememberedPath() { return JoinPath(std::string(), std::string()); }

std::string FileDialogSettings::JoinPath(const std::string& folder, const std::string& name)
{
    // For example "saves" and "a.dat" give "saves/a.dat", while "saves/" and "a.dat" also give
    // "saves/a.dat" with no doubled slash.
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\')
        return folder + name;
    return folder + "/" + name;
}

}
