/*
 * Keeps the duel's remembered opponent addresses on the framework's profile manager, and adds a
 * STUN server text, a use counter and a sort flag to the list file. The counter defines recency:
 * UseAddress and AddAddressProfile stamp a profile with the next counter value, SortProfiles puts
 * larger numbers first, and TrimProfiles keeps only the most recent kMaxProfiles on load and on
 * save. Temporary profiles are dropped at load and whenever another new address is typed. A list
 * written by a newer manager version is detected before loading and then left untouched and
 * read-only.
 */
#include "net/NetProfileMgr.h"

#include "common/LocStrings.h"
#include "net/NetProfile.h"
#include "net/NetProfileDialogs.h"
#include "profiles/PlayerFiles.h"

#include "app/LarkAppBase.h"
#include "app/UserDataMgr.h"
#include "parse/Localizer.h"
#include "streams/Buffer.h"
#include "streams/DataSync.h"
#include "text/StringFormat.h"
#include "text/StringUtil.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Lark
{

NetProfileMgr::NetProfileMgr(LarkAppBase* app) : ProfileMgr(app, [] { return new NetProfile(); })
{
    mAskName = false;
    mSaveOnAdd = false;
    mVersionFirst = true;
    // Network profiles live in the list alone: a damaged list has no files
    // to be made again from.
    mRebuildDamagedList = false;
}

NetProfileMgr::~NetProfileMgr() = default;

std::string NetProfileMgr::GetKeyPrefix()
{
    return "net";
}

int32_t NetProfileMgr::GetDataVersion()
{
    return kManagerVersion;
}

void NetProfileMgr::SyncExtraData(DataSync& sync)
{
    sync.SyncBool(mSortByRecent);
    // The flag is one bit, so the stream is aligned before the counter.
    sync.AlignToByte();
    sync.SyncLong(mCounter);
    // Version 1 lists end after the counter, so reading one leaves the server text at its current
    // value.
    if (sync.GetVersion() > 1)
        sync.SyncString(mStunServer);
}

LarkString NetProfileMgr::GetText(int index)
{
    switch (index)
    {
    case 0: return GetLocString(187);
    case 1: return GetLocString(188);
    case 2: return GetLocString(189);
    case 3: return GetLocString(190);
    case 8: return GetLocString(191);
    case 9: return GetLocString(192);
    case 11: return GetLocString(193);
    default: return ProfileMgr::GetText(index);
    }
}

Dialog* NetProfileMgr::CreateDeleteDialog(Profile* profile)
{
    auto* net = static_cast<NetProfile*>(profile);
    LarkString text = GetLocStringFormatted(188, net->mLabel, net->mName);
    Dialog* dialog = mApp->NewDialog(DIALOG_DELETE, true, GetLocString(187), text, LarkString(), Dialog::BUTTONS_OK_CANCEL);
    // Both buttons are relabelled from the string table, but only where they exist.
    if (dialog->mYesButton != nullptr)
        dialog->mYesButton->mLabel = GetLocString(189);
    if (dialog->mNoButton != nullptr)
        dialog->mNoButton->mLabel = GetLocString(1);
    return dialog;
}

ProfileNameDialogInterface* NetProfileMgr::CreateNameDialog(bool rename)
{
    return new NetProfileNameDialog(rename, this);
}

ProfileUserDialogInterface* NetProfileMgr::CreateUserDialog()
{
    return new NetProfileUserDialog(this, nullptr);
}

bool NetProfileMgr::ListIsOfNewerVersion()
{
    std::string path = GetListFilePath();
    Buffer bytes;
    // A missing file, or one shorter than the two header words, is not treated as newer.
    if (!mApp->mUserDataMgr->ReadFile(path, bytes, nullptr, false) || bytes.GetDataLen() < 8)
        return false;
    const uint8_t* d = bytes.GetDataPtr();
    // Both header words are little-endian int32 values, assembled byte by byte.
    int32_t format = int32_t(uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24);
    int32_t version = int32_t(uint32_t(d[4]) | uint32_t(d[5]) << 8 | uint32_t(d[6]) << 16 | uint32_t(d[7]) << 24);
    // A newer program's list is a small step above our version and reads
    // as ours does up to its players; any other version word is damage,
    // which the list's read keeps aside.
    if (format != kListFormatVersion || !IsNewerVersionStep(version, kManagerVersion) || !ReadListEntries(bytes).mWhole)
        return false;
    ReportPlayerFileProblem(UserFileReport::kNewer, path,
                            FormatString("Network player list %s is of version %d, newer than this program's %d; "
                                         "it is left as it is and not written.",
                                         path.c_str(), int(version), int(kManagerVersion)));
    return true;
}

bool NetProfileMgr::LoadProfiles(const LarkString& defaultName)
{
    if (ListIsOfNewerVersion())
    {
        // The in-memory list is emptied and marked clean and read-only, so nothing writes over the
        // newer file.
        Clear();
        mListDirty = false;
        mListReadOnly = true;
        return true;
    }
    if (!ProfileMgr::LoadProfiles(defaultName))
        return false;
    RemoveTemporaryProfiles();
    // A trimmed list differs from the file, so it is marked dirty to be saved again.
    if (TrimProfiles())
        mListDirty = true;
    if (!mCurrentProfile)
        mCurrentProfile = GetLastProfile();
    return true;
}

void NetProfileMgr::RemoveTemporaryProfiles()
{
    bool removed = false;
    // Walking backwards lets erase run without skipping the entry that slides into the freed
    // place.
    for (size_t i = mProfiles.size(); i-- > 0;)
    {
        auto* net = static_cast<NetProfile*>(mProfiles[i].Get());
        if (!net->mTemporary)
            continue;
        // A removed current profile is cleared rather than left pointing at an entry that is gone.
        if (mCurrentProfile.Get() == net)
            mCurrentProfile = nullptr;
        mProfiles.erase(mProfiles.begin() + long(i));
        removed = true;
    }
    if (removed)
        mListDirty = true;
}

void NetProfileMgr::SortProfiles(std::vector<NetProfile*>& profiles, bool byRecent)
{
    // stable_sort keeps the incoming order for profiles equal on both keys, for example two with
    // the same number and labels that differ only in case.
    std::stable_sort(profiles.begin(), profiles.end(), [byRecent](NetProfile* a, NetProfile* b) {
        if (byRecent && a->mNumber != b->mNumber)
            return a->mNumber > b->mNumber;
        return a->mLabel.CompareNoCase(b->mLabel) < 0;
    });
}

bool NetProfileMgr::TrimProfiles()
{
    if (mProfiles.size() <= size_t(kMaxProfiles))
        return false;
    std::vector<NetProfile*> order;
    for (const RefPtr<Profile>& p : mProfiles)
        order.push_back(static_cast<NetProfile*>(p.Get()));
    SortProfiles(order, true);
    // For example, with 23 profiles the 20 with the largest numbers are kept, now in recency
    // order, and the other 3 are dropped.
    ProfileList kept;
    for (size_t i = 0; i < size_t(kMaxProfiles); ++i)
        kept.push_back(RefPtr<Profile>(order[i]));
    if (mCurrentProfile && std::find(kept.begin(), kept.end(), mCurrentProfile) == kept.end())
        mCurrentProfile = nullptr;
    mProfiles = kept;
    return true;
}

bool NetProfileMgr::SaveProfiles()
{
    if (TrimProfiles())
        mListDirty = true;
    return ProfileMgr::SaveProfiles();
}

NetProfile* NetProfileMgr::UseAddress(const LarkString& address)
{
    LarkString name = address;
    // The default port is stripped first, so "host" and "host:35110" find the same profile.
    NetProfile::StripDefaultPort(name);
    auto* profile = static_cast<NetProfile*>(FindProfile(name, true));
    if (profile == nullptr)
    {
        // Only one temporary profile exists at a time: the previous one is removed before the new
        // one is added.
        RemoveTemporaryProfiles();
        profile = static_cast<NetProfile*>(AddProfile(name, false));
        // A profile that already exists keeps its number here; only a new one is stamped as most
        // recent.
        profile->mNumber = ++mCounter;
        profile->mTemporary = true;
    }
    mListDirty = true;
    mCurrentProfile = profile;
    return profile;
}

NetProfile* NetProfileMgr::AddAddressProfile(const LarkString& address)
{
    LarkString name = address;
    NetProfile::StripDefaultPort(name);
    // Unlike UseAddress, this does not look for an existing profile before calling AddProfile.
    auto* profile = static_cast<NetProfile*>(AddProfile(name, false));
    profile->mNumber = ++mCounter;
    profile->mTemporary = false;
    mCurrentProfile = profile;
    mListDirty = true;
    return profile;
}

void NetProfileMgr::SetStunServer(const std::string& server)
{
    if (server.empty() || server == mStunServer)
        return;
    mStunServer = server;
    mListDirty = true;
}

void NetProfileMgr::CreateDebugProfiles(bool create)
{
    if (create)
    {
        for (int i = 0; i < 20; ++i)
        {
            // Each part ranges from 0 to 254. The names carry the "dbg" prefix that the removal
            // branch below matches.
            int a = std::rand() % 255;
            int b = std::rand() % 255;
            int c = std::rand() % 255;
            int d = std::rand() % 255;
            char name[32];
            std::snprintf(name, sizeof(name), "dbg%d.%d.%d.%d", a, b, c, d);
            auto* profile = static_cast<NetProfile*>(AddProfile(name, false));
            char label[16];
            std::snprintf(label, sizeof(label), "dbg%02d", i);
            profile->mLabel = label;
            // Random numbers from 0 to 9999 give the test entries a mixed recency order.
            profile->mNumber = uint32_t(std::rand() % 10000);
        }
        mListDirty = true;
        return;
    }
    for (size_t i = mProfiles.size(); i-- > 0;)
    {
        Profile* profile = mProfiles[i].Get();
        // Wide names are skipped because the prefix check needs 8-bit text.
        if (profile->mName.IsWide() || !StartsWithNoCase(profile->mName.ToStdString(), "dbg"))
            continue;
        if (mCurrentProfile.Get() == profile)
            mCurrentProfile = nullptr;
        mProfiles.erase(mProfiles.begin() + long(i));
    }
    mListDirty = true;
}

NetProfile* NetProfileMgr::GetNetProfile(size_t index) const
{
    return index < mProfiles.size() ? static_cast<NetProfile*>(mProfiles[index].Get()) : nullptr;
}

NetProfile* NetProfileMgr::GetCurrentNetProfile()
{
    return static_cast<NetProfile*>(mCurrentProfile.Get());
}

}
