#pragma once

#include "files/FileUtil.h"

#include <cstdint>
#include <set>
#include <string>

namespace Lark
{

class Buffer;
class DataSync;
class LarkAppBase;

// The registry of the player's files (profiles, score lists: every file
// kept per user), stored by name in the user data folder. Optionally a
// second folder takes precedence, and files found only in the first folder
// are copied over to it; the names still to be copied ("pending") are kept
// in "userdatamgr.dat" in the user data folder.
//
// The application makes one in its constructor, loads it in Init and saves
// it in its shutdown save. Nothing in this program turns tracking on or sets
// a second folder, so every file lives in the user data folder and
// "userdatamgr.dat" is neither read nor written.
//
// Names are relative to their folder and confined to it: an absolute name
// or one that climbs out with ".." is refused (the operation fails). Every
// write goes to a temporary file that is renamed over the old one, so a
// failed write leaves the previous file whole.
//
// Main thread only.
class UserDataMgr
{
public:
    using NameSet = std::set<std::string, NoCaseLess>;

    static constexpr const char* kFileName = "userdatamgr.dat";
    static constexpr int32_t kVersion = 1;

    // app is not owned and must outlive the registry.
    explicit UserDataMgr(LarkAppBase* app);
    virtual ~UserDataMgr();
    UserDataMgr(const UserDataMgr&) = delete;
    UserDataMgr& operator=(const UserDataMgr&) = delete;

    // Stores the folder with a separator appended; empty turns it off.
    void SetSecondFolder(const std::string& folder);
    // The second folder when set, else the user data folder.
    std::string GetUserDataFolder() const;

    // Whole-file read of a user file into out, of at most
    // kMaxPlayerFileBytes and only from a regular file. fromFirstFolder, when given,
    // tells that the data came from the user data folder while a second
    // folder is set (no copy is then made); without it such a file is
    // copied to the second folder. skipDemo bypasses demo recording and
    // playback.
    bool ReadFile(const std::string& name, Buffer& out, bool* fromFirstFolder = nullptr,
                  bool skipDemo = false);
    // Whole-file write; false when nothing could be written (the old file
    // stays).
    bool WriteFile(const std::string& name, const void* data, uint32_t length, bool skipDemo = false);
    // Whether the file exists (in the second folder when one is set); the
    // caller is about to delete it, so it is no longer pending.
    bool FileExists(const std::string& name);
    void CopyToSecondFolder(const std::string& name);

    bool IsTracked(const std::string& name) const;
    void MarkPending(const std::string& name);
    void ClearPending(const std::string& name);

    // Reads the pending names (tracking only). A damaged file is set aside
    // as "userdatamgr.dat.bad" (the next number, "userdatamgr.dat.bad2",
    // when an earlier copy is kept) and reported, and the set starts empty;
    // a file of a newer version is left untouched and never overwritten.
    void Load();
    // Writes the pending names when they changed; false when that write
    // failed (they stay marked as changed) or was refused.
    bool Save();
    // Version and names; a reader throws OakException on a damaged stream
    // and leaves the set as it was.
    void Sync(DataSync& sync);

    // Switches a future caller would use; off after construction.
    void SetTracking(bool on) { mTracking = on; }
    void SetCopyBack(bool on) { mCopyBack = on; }
    bool IsTracking() const { return mTracking; }
    bool IsChanged() const { return mChanged; }
    const NameSet& GetPendingNames() const { return mPending; }
    // The last problem Load or Save reported ("" when none).
    const std::string& GetLastReport() const { return mLastReport; }

private:
    // folder + name when the name stays inside the folder.
    static bool PathIn(const std::string& folder, const std::string& name, std::string& path);
    static std::string FirstFolder();
    std::string RegistryFilePath() const;
    bool ReadFrom(const std::string& folder, const std::string& name, Buffer& out, bool skipDemo);
    bool WriteTo(const std::string& folder, const std::string& name, const void* data, uint32_t length,
                 bool skipDemo);
    void MirrorPending();
    void SetAside(const std::string& why);
    void Report(const std::string& text);

    LarkAppBase* mApp;
    NameSet mPending;
    bool mTracking = false;
    bool mChanged = false;
    std::string mSecondFolder; // empty, or ends with a separator
    bool mCopyBack = false;    // a write into the second folder also goes to the first
    bool mSaveRefused = false; // the stored file is newer than this program
    std::string mLastReport;
};

}
