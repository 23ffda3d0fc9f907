#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Lark
{

// Describes a platform file dialog (open or save, title, start folder,
// filters, options) and names the two settings values under which the last
// folder and file name are remembered. This desktop platform has no file
// dialog behind it: Show chooses nothing, RememberPath stores nothing and
// the remembered path is empty, so callers take their no-file path.
class FileDialogSettings
{
public:
    bool mForSaving;
    bool mChooseDirectories = false;
    bool mOpenOption = false;
    bool mSaveOption = false;
    bool mOpenDefaultOption;
    bool mExtraOption = false;
    std::vector<std::pair<std::string, std::string>> mFilters; // (pattern, description)
    std::vector<std::string> mFileNames;
    std::string mTitle;
    std::string mSecondText;
    std::string mThirdText;
    bool mThirdTextFlag = false;
    std::string mInitialDir;
    bool mInitialDirFlag = false;
    bool mLastOption = true;
    std::string mDirValueName;
    std::string mNameValueName;
    int32_t mReserved = 0;

    explicit FileDialogSettings(bool forSaving);

    // Also appends the filter ("*.*", "Directories"), on or off.
    void SetChooseDirectories(bool on);
    // Only an open dialog takes it.
    void SetOpenOption(bool on);
    // Only a save dialog takes it.
    void SetSaveOption(bool on);
    void SetOpenDefaultOption(bool on);
    void SetOptionFlag(bool on);
    void AddFilter(const std::string& pattern, const std::string& description);
    void SetTitle(const std::string& text);
    void SetSecondText(const std::string& text);
    void SetThirdText(const std::string& text, bool flag);
    void SetInitialDir(const std::string& folder, bool flag);
    void SetValueNames(const std::string& dirValueName, const std::string& nameValueName);
    // base + "_Dir" and base + "_Name".
    void SetRegistryKeys(const std::string& base);
    const std::vector<std::string>& GetFileNames() const;
    // The first chosen file; empty when none.
    std::string GetFileName() const;
    // Whether a file was chosen: never on this platform.
    bool Show();
    void RememberPath();
    // The remembered folder (with a trailing slash) and name; empty here.
    static std::string GetRememberedPath();
    // The folder and name joined: a slash is added unless the folder is
    // empty or already ends in '/' or '\'.
    static std::string JoinPath(const std::string& folder, const std::string& name);
};

}
