#pragma once

#include "core/RefCount.h"
#include "core/RefPtr.h"
#include "text/LarkString.h"
#include "widgets/DialogListener.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Lark
{

class Buffer;
class DataSync;
class Dialog;
class LarkAppBase;
class Localizer;
class Profile;
class ProfileMgrListener;
class ProfileNameDialogInterface;
class ProfileUserDialogInterface;
class Widget;

// The list of player profiles and the current player. The list and the
// names live in the list file (profile folder + key prefix + "users.dat"),
// the current player in the settings (key prefix + "UserProfile", its name,
// and + "UserProfileInt", its id). The manager also runs the profile
// dialogs: the player list (dialog 0), the name dialog for a new player (1)
// or a rename (2), the delete confirmation (3) and its messages (4); it is
// the dialog listener of all of them, and button 1000 accepts.
//
// List file, little-endian: int32 format version (2; readers take 1 and 2),
// [int32 manager version, when version-first], int32 last id, int32 count N,
// N x (int32 id, LarkString name), [int32 manager version, format 2 and not
// version-first], [extra data of a subclass, format 2].
//
// Player data is never lost: a damaged (or empty) list is kept as
// "users.dat.bad", made again from the profile files that read (under the
// names the damaged list still gives, else "user005" and so on) and
// reported; a list of a newer format, or one that is there but cannot be
// read, is reported and never written over (the manager is then read-only
// for its list and the current-player settings); a failed list write keeps
// the list dirty and is reported; a new player never takes the id of a
// file that already lies in the folder.
//
// Main thread only.
class ProfileMgr : public RefCount, public DialogListener
{
public:
    using Factory = std::function<Profile*()>;
    using ProfileList = std::vector<RefPtr<Profile>>;

    static constexpr int kTextCount = 13;
    static constexpr int32_t kListFormatVersion = 2;
    // Dialog ids.
    enum
    {
        DIALOG_USERS = 0,
        DIALOG_NEW_NAME = 1,
        DIALOG_RENAME = 2,
        DIALOG_DELETE = 3,
        DIALOG_MESSAGE = 4
    };

    LarkAppBase* mApp;                             // not owned
    ProfileMgrListener* mNameListener = nullptr;   // not owned
    RefPtr<Profile> mCurrentProfile;
    RefPtr<Profile> mTargetProfile;                // of the open rename or delete dialog
    bool mListDirty = false;
    int32_t mLastId = 0;                           // the highest id handed out
    ProfileMgrListener* mUserDialogListener = nullptr; // not owned
    Factory mFactory;
    ProfileList mProfiles;                         // in list-file order
    bool mAskName = true;      // deleting the last player asks for a new one
    bool mSaveOnAdd = true;    // AddProfile writes the list at once
    bool mVersionFirst = false; // the manager version stands before the ids
    bool mTopmostOnly = false; // the player list shows only while topmost
    int32_t mDialogTop = 100;  // y of the name dialog
    // A damaged list is made again from the profile files (profiles whose
    // data lives in the list itself have none).
    bool mRebuildDamagedList = true;

    // The list file could not be read as ours: of a newer format or
    // unreadable (never written over), or damaged (kept aside). Set by the
    // list read.
    bool mListReadOnly = false;
    bool mListWasDamaged = false;

    // factory null: plain Profiles. app may be null only where no file,
    // setting or dialog is touched (reading a list from memory).
    ProfileMgr(LarkAppBase* app, Factory factory = nullptr);
    ~ProfileMgr() override;
    ProfileMgr(const ProfileMgr&) = delete;
    ProfileMgr& operator=(const ProfileMgr&) = delete;

    virtual std::string GetKeyPrefix();
    virtual int32_t GetDataVersion();
    // A subclass's data at the end of the list file.
    virtual void SyncExtraData(DataSync& sync);
    // The dialog factory slots. The name and player-list dialogs come from
    // a subclass (the game's skinned ones); this base makes none and the
    // Show operations then do nothing. The delete confirmation is the
    // application's NewDialog.
    virtual Dialog* CreateDeleteDialog(Profile* profile);
    virtual ProfileNameDialogInterface* CreateNameDialog(bool rename);
    virtual ProfileUserDialogInterface* CreateUserDialog();
    void DialogButtonDepress(int dialogId, int buttonId) override;
    // Text by index, "" beyond 12.
    virtual LarkString GetText(int index);
    // Reads the list and picks the current player: the setting "UserProfile"
    // (a name), "UserProfileInt" (an id), the last profile, a new one named
    // defaultName. False when the list could not be read and no default
    // name was given.
    virtual bool LoadProfiles(const LarkString& defaultName);
    virtual void CreateDebugProfiles(bool create);
    // The settings, the current profile (if dirty), the list (if dirty).
    // False when a write failed or was refused.
    virtual bool SaveProfiles();

    void Clear();
    std::string GetKeyName(const std::string& name);
    std::string GetListFilePath();
    // Null when the name exists (ignoring case) and failIfExists is set;
    // the existing profile when it is not set.
    Profile* AddProfile(const LarkString& name, bool failIfExists);
    Profile* FindProfile(const LarkString& name, bool load);
    Profile* FindProfileById(int32_t id, bool load);
    Profile* GetLastProfile();
    Profile* GetCurrentProfile() { return mCurrentProfile.Get(); }
    void SetCurrentProfile(Profile* profile);
    void SaveCurrentProfile();

    // Shared texts: entry first + i of the string table becomes text i.
    static void SetTexts(const Localizer& table, int first, int last);
    static void SetText(int index, const LarkString& text);
    static LarkString GetTextOf(ProfileMgr* manager, int index);
    static void ResetTexts();

    // Dialog flows.
    void ShowUserDialog(ProfileMgrListener* listener);
    void ShowNameDialog(bool rename, const LarkString& name, ProfileMgrListener* listener);
    void ShowRenameDialog(const LarkString& name, ProfileMgrListener* listener);
    void ShowDeleteDialog(const LarkString& name);
    void ShowEnterNameMessage();
    void ShowNameConflictMessage();
    void ShowMessage(const LarkString& title, const LarkString& text);
    void CloseUserDialog(bool accepted);
    void CloseDialog(int id);

    // Developer tools. Recovery rebuilds the list from the files
    // "user<digits>.dat" of the folder (players named user005 and so on),
    // keeping the old list as "users.dat.bak".
    void RecoverProfiles();
    void WriteProfileNames();

    // The dialogs shown now, as the manager sees them; null when not shown.
    ProfileUserDialogInterface* GetUserDialog();
    ProfileNameDialogInterface* GetNameDialog(int id);

protected:
    void NameDialogClosed(bool accepted);
    void RenameDialogClosed(bool accepted);
    void DeleteDialogClosed(bool accepted);
    void PlaceOverPrevious();
    void SaveFocus();
    void RestoreFocus();
    void FocusTopDialog();
    Profile* MakeProfile();
    bool ReadListFile();
    // A list that does not read: kept aside, then made again from the
    // profile files when mRebuildDamagedList is set. True when players were
    // found (the new list is then written).
    bool ListDamaged(const Buffer& bytes, const std::string& why);
    // The names a damaged list still holds, by id: its entries read in
    // order up to the first that does not read.
    std::map<int32_t, LarkString> SalvageNames(const Buffer& bytes);
    // The ids of the profile files of the folder ("user<digits>.dat" as
    // GetFilePath writes them), ascending.
    std::vector<int32_t> FindProfileFileIds();
    // Appends a profile for each profile file (only those that read, when
    // readableOnly), named from names, else after its number ("user005").
    void AddProfilesFromFiles(const std::map<int32_t, LarkString>& names, bool readableOnly);
    void SyncList(DataSync& sync);
    bool WriteListFile();
    void CopyFilesToSecondFolder();
    void RemoveProfile(Profile* profile);
    int32_t NextFreeId();

private:
    // The widget that had the keyboard when the first dialog opened; only
    // compared, never used, until it is found again in the widget tree.
    Widget* mSavedFocus = nullptr;
};

}
