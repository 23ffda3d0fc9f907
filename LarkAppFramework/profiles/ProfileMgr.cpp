#include "profiles/ProfileMgr.h"

#include "profiles/PlayerFiles.h"
#include "profiles/Profile.h"

#include "app/LarkAppBase.h"
#include "app/UserDataMgr.h"
#include "widgets/Dialog.h"

#include "core/OakException.h"
#include "debug/Trace.h"
#include "files/FileUtil.h"
#include "files/KeptCopies.h"
#include "files/RegularFile.h"
#include "parse/Localizer.h"
#include "streams/Buffer.h"
#include "streams/DataSync.h"
#include "streams/MD5.h"
#include "text/StringFormat.h"
#include "text/StringUtil.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstring>

namespace Lark
{

namespace
{
const char* const kDefaultTexts[ProfileMgr::kTextCount] = {
    "Delete Player?",
    "Are you sure that you want to delete %s1?",
    "Delete",
    "Rename",
    "Enter Name",
    "Enter your name to create a new player profile for storing saved games.",
    "Name Conflict",
    "The name you entered is already being used.",
    "Please enter your name.",
    "Rename Player",
    "New Player",
    "Select Player",
    "Create New Player",
};

LarkString* Texts()
{
    static LarkString texts[ProfileMgr::kTextCount] = {
        kDefaultTexts[0], kDefaultTexts[1], kDefaultTexts[2],  kDefaultTexts[3], kDefaultTexts[4],
        kDefaultTexts[5], kDefaultTexts[6], kDefaultTexts[7],  kDefaultTexts[8], kDefaultTexts[9],
        kDefaultTexts[10], kDefaultTexts[11], kDefaultTexts[12],
    };
    return texts;
}

// A profile's memory is newer than its file while it is dirty: reading the
// file then would throw the player's unsaved progress away.
Profile* LoadUnlessDirty(Profile* profile, bool load)
{
    if (profile != nullptr && load && !profile->mDirty)
        profile->Load();
    return profile;
}

// A name as a player types it: not empty, no control characters.
bool IsNameText(const LarkString& name)
{
    if (name.IsEmpty())
        return false;
    for (int i = 0; i < name.Length(); ++i)
    {
        const uint32_t c = name.CharAt(i);
        if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            return false;
    }
    return true;
}

bool IsProfileId(int32_t id)
{
    return id >= 0 && id <= ProfileMgr::kMaxProfileId;
}

// The settings key under which the names of players wait while the list
// cannot be written: a value per player, named by its id in decimal.
const char* const kKeptNamesKey = "UserProfileNames";
// The value of that key that names the list file the names amend: its
// ListIdentity when they were written.
const char* const kKeptNamesListValue = "List";
// ListIdentity of a list file that is not there, and of one that is there
// but whose bytes were not read.
const char* const kNoListFile = "none";
const char* const kListFileNotRead = "not read";

// Kept copies of damaged lists are read for the names they still hold: the
// newest few, and only those of a size a list of players has (a list of
// ten thousand players with long names stays below it).
constexpr size_t kKeptListCopiesRead = 8;
constexpr uint64_t kMaxListCopyBytes = uint64_t(1) << 20;

// Registry value types as the settings store them.
constexpr uint32_t kSettingString = 1;
constexpr uint32_t kSettingBinary = 3;

// What tells one list file's bytes from another's.
std::string ListIdentity(const void* data, size_t length)
{
    uint8_t digest[kMd5DigestSize];
    Md5Buffer(data, length, digest);
    std::string hex;
    for (uint8_t b : digest)
        hex += FormatString("%02x", unsigned(b));
    return hex;
}

// An id in decimal as this program writes it (no sign, no leading zero,
// within the ids a file name holds).
bool ParseDecimalId(const std::string& digits, int32_t& n)
{
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0'))
        return false;
    int64_t value = 0;
    for (char c : digits)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value > ProfileMgr::kMaxProfileId)
        return false;
    n = int32_t(value);
    return true;
}

// prefix + the decimal id + ".dat", in the form Profile::GetFilePath
// writes it; the id in n.
bool ParseProfileFileName(const std::string& name, const std::string& prefix, int32_t& n)
{
    const std::string suffix = ".dat";
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    return ParseDecimalId(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()), n);
}
}

ProfileMgr::ProfileMgr(LarkAppBase* app, Factory factory) : mApp(app), mFactory(std::move(factory))
{
    Clear();
}

ProfileMgr::~ProfileMgr()
{
    // Dialogs still shown report to the application from now on (unless
    // the application itself is already gone).
    if (mApp == nullptr || gLarkApp != mApp)
        return;
    for (Dialog* dialog : mApp->mDialogList)
        if (dialog->mDialogListener == this)
            dialog->mDialogListener = mApp;
}

std::string ProfileMgr::GetKeyPrefix()
{
    return std::string();
}

int32_t ProfileMgr::GetDataVersion()
{
    return 1;
}

void ProfileMgr::SyncExtraData(DataSync&) {}

LarkString ProfileMgr::GetText(int index)
{
    if (index < 0 || index >= kTextCount)
        return LarkString();
    return Texts()[index];
}

void ProfileMgr::SetTexts(const Localizer& table, int first, int last)
{
    int count = std::min(kTextCount - 1, last - first);
    for (int i = 0; i <= count; ++i)
        Texts()[i] = table.GetString(first + i);
}

void ProfileMgr::SetText(int index, const LarkString& text)
{
    if (index >= 0 && index < kTextCount)
        Texts()[index] = text;
}

void ProfileMgr::ResetTexts()
{
    for (int i = 0; i < kTextCount; ++i)
        Texts()[i] = kDefaultTexts[i];
}

LarkString ProfileMgr::GetTextOf(ProfileMgr* manager, int index)
{
    if (manager != nullptr)
        return manager->GetText(index);
    if (index < 0 || index >= kTextCount)
        return LarkString();
    return Texts()[index];
}

void ProfileMgr::Clear()
{
    mCurrentProfile = nullptr;
    mTargetProfile = nullptr;
    mLastId = 0;
    mProfiles.clear();
    mListDirty = true;
}

std::string ProfileMgr::GetKeyName(const std::string& name)
{
    return GetKeyPrefix() + name;
}

std::string ProfileMgr::GetListFilePath()
{
    return GetProfileFolder() + GetKeyName("users.dat");
}

Profile* ProfileMgr::MakeProfile()
{
    Profile* profile = mFactory ? mFactory() : new Profile();
    assert(profile != nullptr && "ProfileMgr: the factory made no profile");
    return profile;
}

int32_t ProfileMgr::NextFreeId()
{
    // A new player never takes over a file already in the folder (a list
    // that was lost or set aside, a newer program's players) nor an id
    // the list holds. Ids go up from the last one and, past the highest,
    // on from the lowest: never beyond what a file name holds.
    RefPtr<Profile> probe = MakeProfile();
    auto next = [](int32_t id) { return id >= 0 && id < kMaxProfileId ? id + 1 : 1; };
    int32_t id = next(mLastId);
    const size_t tries = mProfiles.size() + 1000;
    for (size_t i = 0; i < tries; ++i, id = next(id))
    {
        bool listed = std::any_of(mProfiles.begin(), mProfiles.end(),
                                  [id](const RefPtr<Profile>& p) { return p->mId == id; });
        probe->mId = id;
        std::string full = GetUserFileFullPath(probe->GetFilePath());
        if (!listed && (full.empty() || !mApp->FileExists(full, true)))
            return id;
    }
    return id;
}

Profile* ProfileMgr::AddProfile(const LarkString& name, bool failIfExists)
{
    Profile* existing = FindProfile(name, false);
    if (existing != nullptr)
        return failIfExists ? nullptr : existing;
    RefPtr<Profile> profile = MakeProfile();
    profile->mName = name;
    profile->mId = NextFreeId();
    mLastId = profile->mId;
    mProfiles.push_back(profile);
    mListDirty = true;
    // While the list cannot be written, the players are found from their
    // own files: a save of the list that is not written makes this one's.
    if (mSaveOnAdd)
        SaveProfiles();
    else if (mListReadOnly)
        profile->Save();
    return profile.Get();
}

Profile* ProfileMgr::FindProfile(const LarkString& name, bool load)
{
    for (const RefPtr<Profile>& profile : mProfiles)
        if (profile->mName.CompareNoCase(name) == 0)
            return LoadUnlessDirty(profile.Get(), load);
    return nullptr;
}

Profile* ProfileMgr::FindProfileById(int32_t id, bool load)
{
    for (const RefPtr<Profile>& profile : mProfiles)
        if (profile->mId == id)
            return LoadUnlessDirty(profile.Get(), load);
    return nullptr;
}

Profile* ProfileMgr::GetLastProfile()
{
    if (mProfiles.empty())
        return nullptr;
    return LoadUnlessDirty(mProfiles.back().Get(), true);
}

void ProfileMgr::SetCurrentProfile(Profile* profile)
{
    if (mCurrentProfile)
        mCurrentProfile->SaveIfDirty();
    mCurrentProfile = profile;
}

void ProfileMgr::SaveCurrentProfile()
{
    if (mCurrentProfile)
        mCurrentProfile->SaveIfDirty();
}

void ProfileMgr::RemoveProfile(Profile* profile)
{
    auto found = std::find_if(mProfiles.begin(), mProfiles.end(),
                              [profile](const RefPtr<Profile>& p) { return p.Get() == profile; });
    if (found != mProfiles.end())
        mProfiles.erase(found);
}

bool ProfileMgr::LoadProfiles(const LarkString& defaultName)
{
    if (!ReadListFile() && defaultName.IsEmpty())
    {
        TraceOfferedPlayers();
        return false;
    }
    // By id first: the id names the player's own file, while a name may
    // have changed since (a rename this run could not write to the list).
    int id = 0;
    if (mApp->RegistryReadInteger(GetKeyName("UserProfileInt"), id))
        mCurrentProfile = FindProfileById(id, true);
    LarkString name;
    if (!mCurrentProfile && mApp->RegistryReadLarkString(GetKeyName("UserProfile"), name) && !name.IsEmpty())
        mCurrentProfile = FindProfile(name, true);
    if (!mCurrentProfile)
        mCurrentProfile = GetLastProfile();
    if (!mCurrentProfile && !defaultName.IsEmpty())
        mCurrentProfile = AddProfile(defaultName, true);
    TraceOfferedPlayers();
    return true;
}

void ProfileMgr::TraceOfferedPlayers()
{
    std::string line = "Players of " + GetListFilePath() + ":";
    for (const RefPtr<Profile>& profile : mProfiles)
        line += FormatString(" %d ", int(profile->mId)) + profile->mName.ToUTF8() + ";";
    line += " current: " + (mCurrentProfile ? FormatString("%d", int(mCurrentProfile->mId)) : std::string("none"));
    TraceLine(line.c_str());
}

void ProfileMgr::SyncList(DataSync& sync)
{
    int32_t format = kListFormatVersion;
    sync.SyncLong(format);
    if (format < 1 || format > kListFormatVersion)
        ThrowOakException("ProfileMgr: list format %d is none this program reads", int(format));
    int32_t managerVersion = GetDataVersion();
    if (mVersionFirst)
    {
        sync.SyncLong(managerVersion);
        CheckManagerVersion(sync, managerVersion);
        sync.SetVersion(managerVersion);
    }
    sync.SyncLong(mLastId);
    int32_t count = int32_t(mProfiles.size());
    sync.SyncLong(count);
    if (sync.IsReading())
    {
        // An entry takes at least its id and a name length.
        if (count < 0 || count > sync.GetReader()->GetBytesLeft() / 6)
            ThrowOakException("ProfileMgr: %d profiles do not fit in the list file", int(count));
        mProfiles.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            RefPtr<Profile> profile = MakeProfile();
            profile->SyncIdAndName(sync);
            // An id names the player's file: one no file name holds, or
            // one that two players would share, is damage. So is a name
            // another player has (ignoring case): the player is chosen by
            // it, and one of the two could never be.
            if (!IsProfileId(profile->mId) || FindProfileById(profile->mId, false) != nullptr)
                ThrowOakException("ProfileMgr: profile id %d out of place", int(profile->mId));
            if (FindProfile(profile->mName, false) != nullptr)
                ThrowOakException("ProfileMgr: profile %d has the name of another", int(profile->mId));
            mProfiles.push_back(profile);
        }
    }
    else
    {
        for (RefPtr<Profile>& profile : mProfiles)
            profile->SyncIdAndName(sync);
    }
    if (format < 2)
        return;
    if (!mVersionFirst)
    {
        sync.SyncLong(managerVersion);
        CheckManagerVersion(sync, managerVersion);
        sync.SetVersion(managerVersion);
    }
    SyncExtraData(sync);
}

void ProfileMgr::CheckManagerVersion(const DataSync& sync, int32_t managerVersion)
{
    // Read so, a version no program of ours writes would steer the reading
    // of the extra data: damage.
    if (sync.IsReading() &&
        (managerVersion < 1 || (managerVersion > GetDataVersion() && !IsNewerVersionStep(managerVersion, GetDataVersion()))))
        ThrowOakException("ProfileMgr: manager version %d is none this program or a newer one writes",
                          int(managerVersion));
}

bool ProfileMgr::ReadListFile()
{
    std::string path = GetListFilePath();
    mListReadOnly = false;
    mListWasDamaged = false;
    Buffer bytes;
    bool fromFirstFolder = false;
    const PlayerFileRead read = ReadPlayerFile(path, bytes, &fromFirstFolder);
    Clear();
    mListIdentity = read == PlayerFileRead::kRead || read == PlayerFileRead::kEmpty
                        ? ListIdentity(bytes.GetDataPtr(), size_t(bytes.GetDataLen()))
                    : read == PlayerFileRead::kMissing ? kNoListFile
                                                       : kListFileNotRead;
    std::map<int32_t, LarkString> kept = ReadNamesKeptInSettings(mKeptNamesForThisList);
    mKeptNames = mKeptNamesForThisList ? kept : std::map<int32_t, LarkString>();
    mStaleKeptNames = mKeptNamesForThisList ? std::map<int32_t, LarkString>() : kept;
    switch (read)
    {
    case PlayerFileRead::kMissing:
        return ListMissing();
    case PlayerFileRead::kUnreadable:
        // Which players it names is unknown, and nothing is written over
        // it for a run that can read it.
        return ListKept(UserFileReport::kUnreadable, ListEntries(),
                        "Player list " + path + " cannot be read; it is left as it is and not written.");
    case PlayerFileRead::kEmpty:
        return ListDamaged(bytes, kEmptyPlayerFileWhy);
    case PlayerFileRead::kTooLarge:
        return ListDamaged(bytes, kTooLargePlayerFileWhy);
    case PlayerFileRead::kRead:
        break;
    }
    int32_t format = 0;
    if (StoredVersion(bytes, format) && IsNewerVersionStep(format, kListFormatVersion))
    {
        // A newer program's list reads as ours up to its players; any
        // other word above our format is damage.
        ListEntries entries = ReadListEntries(bytes);
        if (!entries.mWhole)
            return ListDamaged(bytes, FormatString("format %d, but not a list of players", int(format)));
        DropNamesKeptForNoList();
        return ListKept(UserFileReport::kNewer, entries,
                        FormatString("Player list %s is of format %d, newer than this program's %d; "
                                     "it is left as it is and not written.",
                                     path.c_str(), int(format), int(kListFormatVersion)));
    }
    DataSync sync;
    sync.SetReaderBuffer(bytes);
    try
    {
        SyncList(sync);
    }
    catch (const OakException& e)
    {
        return ListDamaged(bytes, e.what());
    }
    mListDirty = false;
    DropNamesKeptForNoList();
    if (!IsProfileId(mLastId))
        RepairLastId();
    AmendListedNames();
    if (mRebuildDamagedList && !mApp->mPlayback)
        AddUnlistedPlayers();
    if (fromFirstFolder)
        CopyFilesToSecondFolder();
    return true;
}

void ProfileMgr::AddUnlistedPlayers()
{
    // This program removes a player's file with the player: a file the
    // list does not name is a player the list lost.
    const size_t listed = mProfiles.size();
    AddProfilesFromFiles(ListEntries());
    if (mProfiles.size() == listed)
        return;
    mListDirty = true;
    const std::string path = GetListFilePath();
    ReportPlayerFileProblem(UserFileReport::kPlayersAdded, path,
                            FormatString("Player list %s did not name %d player files; they are added to it.",
                                         path.c_str(), int(mProfiles.size() - listed)));
}

void ProfileMgr::RepairLastId()
{
    const int32_t stored = mLastId;
    mLastId = 0;
    for (const RefPtr<Profile>& profile : mProfiles)
        mLastId = std::max(mLastId, profile->mId);
    const std::string path = GetListFilePath();
    const std::string repair = FormatString("last id %d, read as %d", int(stored), int(mLastId));
    std::string copy;
    if (!BackUpUserFile(path, ".bad", &copy))
    {
        // Written as put right, the list as it was would be gone: it is left
        // as it is, as a damaged list that cannot be set aside is.
        mListReadOnly = true;
        ReportPlayerFileLeft(path, "Player list", "held " + repair + " and no copy of it could be kept",
                             mRebuildDamagedList ? UserFileReport::kPlayersFromFiles
                                                 : UserFileReport::kNothingMore);
        return;
    }
    // Written as put right at the next save.
    mListDirty = true;
    ReportPlayerFileProblem(UserFileReport::kRepaired, path,
                            "Player list " + path + " held " + repair + "; a copy is kept as " + copy + ".", copy);
}

bool ProfileMgr::ListMissing()
{
    // A first start, or a list lost while the players' files stayed: they
    // make it again (not from a demo's record, which read no list).
    if (!mRebuildDamagedList || mApp->mPlayback)
        return false;
    AddProfilesFromFiles(ReadKeptListCopies());
    if (mProfiles.empty())
        return false;
    const std::string path = GetListFilePath();
    ReportPlayerFileProblem(UserFileReport::kListMissing, path,
                            FormatString("Player list %s is missing; it is made again from %d player files.",
                                         path.c_str(), int(mProfiles.size())));
    mListDirty = true;
    SaveProfiles();
    return true;
}

bool ProfileMgr::ListKept(UserFileReport::Problem problem, const ListEntries& entries, const std::string& text)
{
    mListReadOnly = true;
    // The players this program can read play on from their own files; a
    // new one takes an id above every one the kept list holds.
    if (mRebuildDamagedList)
        AddProfilesFromFiles(entries);
    mLastId = std::max(mLastId, entries.mLastId);
    mListDirty = false;
    ReportPlayerFileProblem(problem, GetListFilePath(), text, std::string(),
                            mRebuildDamagedList ? UserFileReport::kPlayersFromFiles : UserFileReport::kNothingMore);
    // A newer list counts as read, like an empty one of ours.
    return problem == UserFileReport::kNewer || !mProfiles.empty();
}

bool ProfileMgr::ListDamaged(const Buffer& bytes, const std::string& why)
{
    const std::string path = GetListFilePath();
    Clear();
    mListWasDamaged = true;
    // The players' own files are intact: they make the list again, under
    // the names the damaged list still gives them.
    if (mRebuildDamagedList)
        AddProfilesFromFiles(ReadDamagedListEntries(bytes));
    const bool rebuilt = !mProfiles.empty();
    const std::string afresh =
        rebuilt ? FormatString("the list is made again from %d player files", int(mProfiles.size()))
                : std::string("the list starts empty");
    if (!KeepDamagedPlayerFile(path, "Player list", why, afresh,
                               rebuilt ? UserFileReport::kListRebuilt : UserFileReport::kDamaged,
                               mRebuildDamagedList ? UserFileReport::kPlayersFromFiles : UserFileReport::kNothingMore))
    {
        // Left where it is: the players found play on from their files.
        mListDirty = false;
        mListReadOnly = true;
        return rebuilt;
    }
    mListIdentity = kNoListFile;
    if (!rebuilt)
        return false;
    // Written at once: a list missing at the next start would not be made
    // again.
    mListDirty = true;
    SaveProfiles();
    return true;
}

ProfileMgr::ListEntries ProfileMgr::ReadListEntries(const Buffer& bytes)
{
    ListEntries entries;
    DataSync sync;
    sync.SetReaderBuffer(bytes);
    try
    {
        int32_t format = 0;
        sync.SyncLong(format);
        if (format < 1 || format > kListFormatVersion + kNewerVersionSteps)
            return entries;
        if (mVersionFirst)
        {
            int32_t managerVersion = 0;
            sync.SyncLong(managerVersion);
            CheckManagerVersion(sync, managerVersion);
        }
        int32_t lastId = 0;
        sync.SyncLong(lastId);
        int32_t count = 0;
        sync.SyncLong(count);
        if (IsProfileId(lastId))
            entries.mLastId = lastId;
        // A count too large for the file ends at the first entry that
        // does not read.
        for (int32_t i = 0; i < count; ++i)
        {
            RefPtr<Profile> profile = MakeProfile();
            profile->SyncIdAndName(sync);
            if (!IsProfileId(profile->mId) || !IsNameText(profile->mName) ||
                !entries.mNames.emplace(profile->mId, profile->mName).second)
                return entries;
            entries.mLastId = std::max(entries.mLastId, profile->mId);
        }
        entries.mWhole = IsProfileId(lastId) && count >= 0;
    }
    catch (const OakException&)
    {
    }
    return entries;
}

ProfileMgr::ListEntries ProfileMgr::ReadKeptListCopies()
{
    // The newest copy names a player before an older one.
    const std::string path = GetListFilePath();
    const std::string full = GetUserFileFullPath(path);
    ListEntries entries;
    if (full.empty())
        return entries;
    // Sizes first: copies larger than a list (the game keeps an oversized
    // list aside at its size) must not stand for the newest, hiding older
    // ones that hold names.
    std::vector<std::string> kept;
    for (const KeptCopy& copy : ListKeptCopies(full, ".bad"))
        if (copy.mRegular && copy.mBytes <= kMaxListCopyBytes && kept.size() < kKeptListCopiesRead)
            kept.push_back(copy.mPath);
    for (const std::string& copyPath : kept)
    {
        Buffer aside;
        if (ProbeRegularFile(copyPath, kMaxListCopyBytes) != FileReadResult::kRead ||
            !PeekPlayerFile(path + copyPath.substr(full.size()), aside))
            continue;
        ListEntries copy = ReadDamagedListEntries(aside);
        AddNamesOnce(entries.mNames, copy.mNames);
        entries.mLastId = std::max(entries.mLastId, copy.mLastId);
    }
    return entries;
}

ProfileMgr::ListEntries ProfileMgr::ReadDamagedListEntries(const Buffer& bytes)
{
    // Its entries may read whole and still be damaged (an id or a name
    // changed): every other source names a player before them.
    ListEntries entries = ReadListEntries(bytes);
    entries.mWhole = false;
    return entries;
}

void ProfileMgr::AddKnownNames(std::map<int32_t, LarkString>&) {}

std::map<int32_t, LarkString> ProfileMgr::FindPlayerNames(const ListEntries& list)
{
    // The names the settings keep amend the very list there (never
    // another); the settings name the current player by both, as the
    // player last saw it; a list that read whole gives the rest; a damaged
    // list's entries, which may be damaged too, come last.
    std::map<int32_t, LarkString> names;
    AddNamesOnce(names, mKeptNames);
    LarkString name;
    int id = 0;
    if (mApp->RegistryReadInteger(GetKeyName("UserProfileInt"), id) &&
        ReadNameSetting(GetKeyName("UserProfile"), int32_t(id), name))
        AddNamesOnce(names, {{int32_t(id), name}});
    if (list.mWhole)
        AddNamesOnce(names, list.mNames);
    std::map<int32_t, LarkString> known;
    AddKnownNames(known);
    AddNamesOnce(names, known);
    // Kept for another list (one written since, or none that reads): they
    // name only players that nothing above names.
    AddNamesOnce(names, mStaleKeptNames);
    AddNamesOnce(names, list.mNames);
    return names;
}

std::map<int32_t, LarkString> ProfileMgr::ReadNamesKeptInSettings(bool& forThisList)
{
    std::map<int32_t, LarkString> names;
    std::vector<std::string> values;
    const std::string key = GetKeyName(kKeptNamesKey);
    // Whatever it holds, it goes once a list is written.
    mNamesKeptInSettings = mApp->RegistryGetValueNames(key, values) && !values.empty();
    mKeptNamesFor.clear();
    if (mNamesKeptInSettings && !mApp->RegistryReadString(key + "\\" + kKeptNamesListValue, mKeptNamesFor))
        mKeptNamesFor.clear();
    forThisList = mNamesKeptInSettings && !mKeptNamesFor.empty() && mKeptNamesFor == mListIdentity;
    for (const std::string& value : values)
    {
        int32_t id = 0;
        LarkString name;
        if (ParseDecimalId(value, id) && ReadNameSetting(key + "\\" + value, id, name))
            names.emplace(id, name);
    }
    // A name under two ids names neither.
    std::map<int32_t, LarkString> once;
    for (const auto& entry : names)
        if (!HasNameOfAnother(names, entry.first, entry.second))
            once.insert(entry);
    return once;
}

void ProfileMgr::DropNamesKeptForNoList()
{
    if (!mNamesKeptInSettings || mApp->mPlayback ||
        (mKeptNamesFor != kNoListFile && mKeptNamesFor != kListFileNotRead))
        return;
    mApp->RegistryEraseKey(LarkString(GetKeyName(kKeptNamesKey)));
    mNamesKeptInSettings = false;
    mKeptNamesFor.clear();
}

bool ProfileMgr::ReadNameSetting(const std::string& name, int32_t id, LarkString& value)
{
    // Only what RegistryWriteLarkString writes for a name (a string, or a
    // wide one's UTF-16 units), and only a name a player could have typed:
    // not the name made up for this very player (any other player may have
    // typed one of that form, "User042").
    uint8_t buffer[512];
    uint32_t length = sizeof(buffer);
    uint32_t type = 0;
    if (!mApp->RegistryRead(name, &type, buffer, &length))
        return false;
    const char* bytes = reinterpret_cast<const char*>(buffer);
    if (type == kSettingString && length > 0 && strnlen(bytes, length) + 1 == length)
        value = LarkString(std::string(bytes, length - 1));
    else if (type == kSettingBinary && length % 2 == 0)
        value = LarkString(bytes, int(length), true);
    else
        return false;
    return IsNameText(value) && !IsMadeUpName(id, value);
}

void ProfileMgr::AmendListedNames()
{
    // Renames made while this very list could not be written. A name that
    // another player of the list would still have is not taken (two
    // players of one name would make the list damaged): that player keeps
    // the list's name. Kept for this list, the key goes once it is written,
    // also where it holds no name to take.
    if (!mKeptNamesForThisList)
        return;
    std::map<int32_t, LarkString> names;
    for (const RefPtr<Profile>& profile : mProfiles)
        names[profile->mId] = profile->mName;
    std::map<int32_t, LarkString> renamed;
    for (const auto& kept : mKeptNames)
        if (names.count(kept.first) != 0)
            renamed.insert(kept);
    for (const auto& kept : renamed)
        names[kept.first] = kept.second;
    // A name given back may be one another rename took: until none is left.
    for (bool given = true; given;)
    {
        given = false;
        for (auto it = renamed.begin(); it != renamed.end();)
        {
            if (!HasNameOfAnother(names, it->first, it->second))
            {
                ++it;
                continue;
            }
            names[it->first] = FindProfileById(it->first, false)->mName;
            it = renamed.erase(it);
            given = true;
        }
    }
    for (const RefPtr<Profile>& profile : mProfiles)
        profile->mName = names[profile->mId];
    // Written with them, the list holds the names, and the settings need
    // not any more.
    mListDirty = true;
}

bool ProfileMgr::HasNameOfAnother(const std::map<int32_t, LarkString>& names, int32_t id,
                                  const LarkString& name)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const auto& other)
                       { return other.first != id && other.second.CompareNoCase(name) == 0; });
}

void ProfileMgr::KeepNamesInSettings()
{
    // Rewritten whole: a player deleted meanwhile leaves no name behind.
    const std::string key = GetKeyName(kKeptNamesKey);
    mApp->RegistryEraseKey(LarkString(key));
    mApp->RegistryWriteString(key + "\\" + kKeptNamesListValue, mListIdentity);
    for (const RefPtr<Profile>& profile : mProfiles)
        if (!IsMadeUpName(profile->mId, profile->mName))
            mApp->RegistryWriteLarkString(key + "\\" + FormatString("%d", int(profile->mId)), profile->mName);
    mNamesKeptInSettings = true;
    mKeptNamesFor = mListIdentity;
}

void ProfileMgr::AddNamesOnce(std::map<int32_t, LarkString>& names, const std::map<int32_t, LarkString>& more)
{
    // A source trusted less names no player that one trusted more named,
    // nor gives a name that one gave another player. A made-up name (the
    // settings keep one of a current player found so) is no name.
    for (const auto& entry : more)
    {
        if (!IsNameText(entry.second) || IsMadeUpName(entry.first, entry.second))
            continue;
        const bool taken = std::any_of(names.begin(), names.end(), [&](const auto& named) {
            return named.first == entry.first || named.second.CompareNoCase(entry.second) == 0;
        });
        if (!taken)
            names.insert(entry);
    }
}

LarkString ProfileMgr::MadeUpName(int32_t id)
{
    return FormatLarkString("user%03d", int(id));
}

bool ProfileMgr::IsMadeUpName(int32_t id, const LarkString& name)
{
    // MadeUpName, or one FreeMadeUpName gives past it ("user005-2"), as
    // written: the same letters in other case are a name a player typed.
    if (name.IsWide())
        return false;
    const std::string text = name.ToStdString();
    const std::string made = MadeUpName(id).ToStdString();
    if (text.compare(0, made.size(), made) != 0)
        return false;
    if (text.size() == made.size())
        return true;
    int32_t other = 0;
    return text[made.size()] == '-' && ParseDecimalId(text.substr(made.size() + 1), other) && other >= 2;
}

LarkString ProfileMgr::FreeMadeUpName(int32_t id)
{
    // A player may have typed "user005" as the name of another: two
    // players of one name would make the list damaged.
    LarkString name = MadeUpName(id);
    for (int other = 2; FindProfile(name, false) != nullptr; ++other)
        name = FormatLarkString("user%03d-%d", int(id), other);
    return name;
}

std::vector<int32_t> ProfileMgr::FindProfileFileIds()
{
    std::vector<std::string> names;
    ListDirectory(GetUserFileFullPath(GetProfileFolder()), names, false);
    RefPtr<Profile> probe = MakeProfile();
    std::vector<int32_t> ids;
    for (const std::string& name : names)
    {
        int32_t n = 0;
        if (ParseProfileFileName(name, probe->GetFilePrefix(), n))
            ids.push_back(n);
    }
    // The folder's listing order is the file system's: by number, the
    // result is the same on every machine.
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool ProfileMgr::IsOfferableFile(int32_t id)
{
    // A look only, outside any demo: the profile's Load reads it when the
    // player is chosen. A file that gives no bytes, and a newer program's
    // player, are none this program can offer; a damaged one is, and is
    // kept aside when it is read.
    RefPtr<Profile> probe = MakeProfile();
    probe->mId = id;
    Buffer bytes;
    std::string why;
    return PeekPlayerFile(probe->GetFilePath(), bytes) && probe->ReadFrom(bytes, why) != Profile::FileContents::kNewer;
}

void ProfileMgr::AddProfilesFromFiles(const ListEntries& list, bool offerableOnly)
{
    std::vector<int32_t> ids;
    for (int32_t n : FindProfileFileIds())
        if (FindProfileById(n, false) == nullptr && (!offerableOnly || IsOfferableFile(n)))
            ids.push_back(n);
    if (ids.empty())
        return;
    const std::map<int32_t, LarkString> names = offerableOnly ? FindPlayerNames(list) : list.mNames;
    for (int32_t n : ids)
    {
        RefPtr<Profile> profile = MakeProfile();
        profile->mId = n;
        auto named = names.find(n);
        if (named != names.end() && FindProfile(named->second, false) == nullptr)
            profile->mName = named->second;
        else
            profile->mName = FreeMadeUpName(n);
        profile->mDirty = false;
        // As adding gives last id + 1, then the file's id passes it.
        mLastId = std::min(kMaxProfileId, std::max(mLastId + 1, n + 1));
        mProfiles.push_back(profile);
    }
}

void ProfileMgr::CopyFilesToSecondFolder()
{
    mListDirty = true;
    SaveProfiles();
    for (const RefPtr<Profile>& profile : mProfiles)
        mApp->mUserDataMgr->CopyToSecondFolder(profile->GetFilePath());
}

bool ProfileMgr::WriteListFile()
{
    DataSync sync;
    sync.SetWriterMemory(1024);
    try
    {
        SyncList(sync);
        sync.AlignToByte();
    }
    catch (const OakException& e)
    {
        ReportPlayerFileProblem(UserFileReport::kNotWritten, GetListFilePath(),
                                "Player list " + GetListFilePath() + " not written: " + e.what());
        return false;
    }
    const DataWriter* writer = sync.GetWriter();
    if (!mApp->WriteUserFile(GetListFilePath(), writer->GetData(), uint32_t(writer->GetLength()), false))
        return false;
    ReportPlayerFileSaved(GetListFilePath());
    mListIdentity = ListIdentity(writer->GetData(), size_t(writer->GetLength()));
    return true;
}

bool ProfileMgr::SaveFilelessPlayers()
{
    // Found from their files at the next start, the players must have
    // them: a new player's is made here, or its failure told.
    bool all = true;
    for (const RefPtr<Profile>& profile : mProfiles)
    {
        const std::string full = GetUserFileFullPath(profile->GetFilePath());
        if (profile->mFileKept || (!full.empty() && mApp->FileExists(full, true)))
            continue;
        if (!profile->Save())
            all = false;
    }
    return all;
}

bool ProfileMgr::SaveProfiles()
{
    if (GetProfileFolder().empty())
        return true;
    bool saved = true;
    if (mCurrentProfile)
    {
        // Also while the list there is kept as it is: its players play on
        // from their files, and the settings keep the current one's name.
        mApp->RegistryWriteInteger(GetKeyName("UserProfileInt"), mCurrentProfile->mId);
        mApp->RegistryWriteLarkString(GetKeyName("UserProfile"), mCurrentProfile->mName);
        saved = mCurrentProfile->SaveIfDirty();
    }
    if (!mListDirty)
        return saved;
    if (mListReadOnly)
    {
        // The player was told when the list was read. The players play on
        // from their own files, and their names wait in the settings.
        if (mRebuildDamagedList)
        {
            SaveFilelessPlayers();
            KeepNamesInSettings();
        }
        TracePlayerFileProblem("Player list " + GetListFilePath() +
                               " is not written: the file there is kept.");
        return false;
    }
    mListDirty = false;
    if (WriteListFile())
    {
        // The list holds every name now, also those kept for another list.
        if (mNamesKeptInSettings)
        {
            mApp->RegistryEraseKey(LarkString(GetKeyName(kKeptNamesKey)));
            mNamesKeptInSettings = false;
            mKeptNames.clear();
            mStaleKeptNames.clear();
            mKeptNamesForThisList = false;
            mKeptNamesFor.clear();
        }
        return saved;
    }
    mListDirty = true;
    // What they play is kept in their files only where each has one.
    bool fromFiles = false;
    if (mRebuildDamagedList)
    {
        fromFiles = SaveFilelessPlayers();
        KeepNamesInSettings();
    }
    ReportPlayerFileNotWritten(GetListFilePath(), "Player list",
                               fromFiles ? UserFileReport::kPlayersFromFiles : UserFileReport::kNothingMore);
    return false;
}

void ProfileMgr::CreateDebugProfiles(bool create)
{
    if (create)
    {
        for (int i = 0; i < 20; ++i)
            AddProfile(FormatLarkString("DebugProfile%02d", i), true);
        return;
    }
    ProfileList doomed;
    for (const RefPtr<Profile>& profile : mProfiles)
        if (!profile->mName.IsWide() && StartsWithNoCase(profile->mName.ToStdString(), "DebugProfile"))
            doomed.push_back(profile);
    for (const RefPtr<Profile>& profile : doomed)
    {
        if (mCurrentProfile == profile)
            mCurrentProfile = nullptr;
        profile->DeleteFile();
        RemoveProfile(profile.Get());
    }
    mListDirty = true;
}

void ProfileMgr::RecoverProfiles()
{
    std::string listPath = GetListFilePath();
    // The old list is copied aside before anything is written.
    if (!BackUpUserFile(listPath, ".bak"))
    {
        TracePlayerFileProblem("Player list " + listPath + " could not be copied to " + listPath +
                                ".bak; the players are not recovered.");
        return;
    }
    mListReadOnly = false;
    mProfiles.clear();
    AddProfilesFromFiles(ListEntries(), false);
    mListDirty = true;
    SaveProfiles();
    LoadProfiles(LarkString());
}

void ProfileMgr::WriteProfileNames()
{
    std::string text;
    for (const RefPtr<Profile>& profile : mProfiles)
    {
        std::string name = profile->mName.IsWide() ? profile->mName.ToUTF8() : profile->mName.ToStdString();
        text += FormatString("%d ", int(profile->mId)) + name + "\n";
    }
    std::string path = GetProfileFolder() + "_ProfileNames.txt";
    if (!mApp->WriteUserFile(path, text.data(), uint32_t(text.size()), true))
        TracePlayerFileProblem("Player names could not be written to " + path + ".");
}

}
