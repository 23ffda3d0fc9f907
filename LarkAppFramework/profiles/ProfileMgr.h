#pragma once

#include "core/RefCount.h"
#include "core/RefPtr.h"
#include "files/UserFileReport.h"
#include "text/LarkString.h"
#include "widgets/DialogListener.h"

#include <climits>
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
// Player data is never lost: a damaged (or empty) list, or one that names
// two players alike (ignoring case), is kept as "users.dat.bad" (an earlier
// copy stays: the next is "users.dat.bad2"), made again from the profile
// files and reported; a list
// that is missing while profile files are there is made again from them
// and reported, as are the files a list that reads does not name; a list
// of a newer format (a small step above ours whose players read as ours do;
// any other format word is damage), or one that is there but cannot be
// read, is reported and never written over, its players found from their
// own files meanwhile (a new player's file is written at once, so that it
// is found again, and the players' names wait in the settings, for that
// very list file: they rename its players, never another list's). Players
// found from their files are named from what still holds their names (the
// names the settings keep for the list there, the settings' current player,
// a list that reads, a subclass's own sources such as the game's score
// list, names the settings keep for another list, what a damaged list still
// gives), else after their number ("user005"); never one name for two
// players. Ids lie within 0 and
// kMaxProfileId: a list id beyond is damage, a last id beyond is put right
// (a copy kept and reported; when no copy can be kept the list is left as
// it is), and a new player never takes the id of a file that already lies
// in the folder. A failed list write keeps the list dirty, writes the file
// of every player that has none, and is reported.
//
// Main thread only.
class ProfileMgr : public RefCount, public DialogListener
{
public:
    using Factory = std::function<Profile*()>;
    using ProfileList = std::vector<RefPtr<Profile>>;

    static constexpr int kTextCount = 13;
    static constexpr int32_t kListFormatVersion = 2;
    // The highest id a profile file name holds and a new player takes.
    static constexpr int32_t kMaxProfileId = INT32_MAX - 1;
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
    // The settings hold names of players for a list not written.
    bool mNamesKeptInSettings = false;

    // The list file could not be read as ours: of a newer format or
    // unreadable (never written over; its players are found from their
    // files), or damaged (kept aside). Set by the list read.
    bool mListReadOnly = false;
    bool mListWasDamaged = false;
    // Which list file lies there as this manager last read or wrote it: the
    // digest of its bytes, or a word for none and for one not read. The
    // names kept in the settings amend only the list of their identity.
    std::string mListIdentity;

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
    // Reads the list and picks the current player: the setting
    // "UserProfileInt" (an id), "UserProfile" (a name), the last profile, a
    // new one named defaultName. False when the list could not be read and no default
    // name was given.
    virtual bool LoadProfiles(const LarkString& defaultName);
    virtual void CreateDebugProfiles(bool create);
    // The settings, the current profile (if dirty), the list (if dirty).
    // False when a write failed or was refused.
    virtual bool SaveProfiles();

    void Clear();
    std::string GetKeyName(const std::string& name);
    // The name of a player found from its file whose name nothing held:
    // "user005" for id 5.
    static LarkString MadeUpName(int32_t id);
    // The name made up for that id, or one FreeMadeUpName gives past it
    // ("user005-2"), in those very letters.
    static bool IsMadeUpName(int32_t id, const LarkString& name);
    // MadeUpName, or "user005-2" and on when a player of the list has it.
    LarkString FreeMadeUpName(int32_t id);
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
    // What the players of a list file are, read with this format's layout
    // as far as they go (also in a file of a newer format or a damaged one).
    struct ListEntries
    {
        std::map<int32_t, LarkString> mNames; // by id, up to the first entry that does not read
        int32_t mLastId = 0;                  // the highest id of the file within bounds
        // Every entry read, with a bounded id of its own and a name of
        // text, after a last id within bounds and a format (and a manager
        // version, when it comes first) of ours or a few steps newer.
        bool mWhole = false;
    };
    ListEntries ReadListEntries(const Buffer& bytes);
    // The same of a list that did not read (or was kept aside so): never
    // whole, so that its names come last.
    ListEntries ReadDamagedListEntries(const Buffer& bytes);
    // What the copies of damaged lists kept aside give, the newest first:
    // only the newest few, and only copies of a size a list has.
    ListEntries ReadKeptListCopies();
    // Names of players by id from a subclass's own sources (none here), for
    // players found from their files; names already there stay.
    virtual void AddKnownNames(std::map<int32_t, LarkString>& names);
    // The names of players found from their files, by id: the names the
    // settings keep for this list, the settings' current player, a list
    // that read whole, AddKnownNames, names the settings keep for another
    // list, then what a damaged list still gives.
    std::map<int32_t, LarkString> FindPlayerNames(const ListEntries& list);
    // While the list cannot be written (kept as it is, or its write failed)
    // the names of all players wait in the settings (key prefix +
    // "UserProfileNames", a string value per player named by its id in
    // decimal), where the next start finds them for the players it finds
    // from their files; they go once a list is written again.
    // The key's value "List" holds the mListIdentity of the list file they
    // amend (forThisList: the one read now); names kept for another list
    // (or none) are stale: they never rename a listed player and name a
    // player found from its file only where nothing else does. Read as none:
    // a value that is no name a player types (not a string, empty, the name
    // made up for that very id), an id not in decimal, a name under two ids.
    std::map<int32_t, LarkString> ReadNamesKeptInSettings(bool& forThisList);
    void KeepNamesInSettings();
    // A names key kept beside no list, or a list not read, goes once a list
    // reads whole: it told the names the player saw while there was none,
    // and would rename that list's players whenever it is missing or
    // unreadable again. Its names still name this read's players found from
    // their files, below every other source.
    void DropNamesKeptForNoList();
    // A name setting as RegistryWriteLarkString writes it, of a name the
    // player of that id could have typed; false for anything else.
    bool ReadNameSetting(const std::string& name, int32_t id, LarkString& value);
    // The names kept for this list rename its players (one name, one
    // player); the list is then written with them.
    void AmendListedNames();
    static bool HasNameOfAnother(const std::map<int32_t, LarkString>& names, int32_t id,
                                 const LarkString& name);
    // Writes the file of every player that has none (the list is not
    // written, and the players are found from their files); false when one
    // could not be written (that failure is reported).
    bool SaveFilelessPlayers();
    static void AddNamesOnce(std::map<int32_t, LarkString>& names, const std::map<int32_t, LarkString>& more);
    // The profile files a list that read does not name are added to it
    // (and the player told).
    void AddUnlistedPlayers();
    bool ReadListFile();
    // A list that does not read: kept aside, then made again from the
    // profile files when mRebuildDamagedList is set. True when players were
    // found (the new list is then written, unless the damaged one could not
    // be moved).
    bool ListDamaged(const Buffer& bytes, const std::string& why);
    // A list that is not there: made again from the profile files (and
    // written) when there are any and mRebuildDamagedList is set.
    bool ListMissing();
    // A list left as it is (unreadable, newer): reported, never written,
    // its players found from their files when mRebuildDamagedList is set.
    bool ListKept(UserFileReport::Problem problem, const ListEntries& entries, const std::string& text);
    // A last id beyond the bounds becomes the highest id of the list; a
    // copy of the file is kept and the player told.
    void RepairLastId();
    // The ids of the profile files of the folder ("user<digits>.dat" as
    // GetFilePath writes them), ascending.
    std::vector<int32_t> FindProfileFileIds();
    // A profile file this program can offer: it gives bytes and is no
    // newer program's.
    bool IsOfferableFile(int32_t id);
    // Appends a profile for each profile file whose id the list does not
    // hold: when offerableOnly, those it can offer, named by
    // FindPlayerNames; else every one, named after its number ("user005").
    void AddProfilesFromFiles(const ListEntries& list, bool offerableOnly = true);
    // The trace's line of the players offered and the current one.
    void TraceOfferedPlayers();
    void SyncList(DataSync& sync);
    // A manager version read from a list that no program of ours writes
    // (below 1, or beyond a small step above ours) throws.
    void CheckManagerVersion(const DataSync& sync, int32_t managerVersion);
    bool WriteListFile();
    void CopyFilesToSecondFolder();
    void RemoveProfile(Profile* profile);
    int32_t NextFreeId();

private:
    // The names the settings keep (ReadNamesKeptInSettings) for the list
    // read, and for another.
    std::map<int32_t, LarkString> mKeptNames;
    std::map<int32_t, LarkString> mStaleKeptNames;
    bool mKeptNamesForThisList = false;
    // The list identity the names key names ("" for none).
    std::string mKeptNamesFor;
    // The widget that had the keyboard when the first dialog opened; only
    // compared, never used, until it is found again in the widget tree.
    Widget* mSavedFocus = nullptr;
};

}
