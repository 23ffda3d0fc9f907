#pragma once

#include "profiles/ProfileMgr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lark
{

class NetProfile;

// The duel's remembered opponents (NetProfiles) and its STUN server text,
// kept in the profile folder as "netusers.dat" with the settings
// "netUserProfile" and "netUserProfileInt". The list file is the profile
// list's layout with the manager version first: int32 format 2, int32
// manager version 2, last id, count, the profiles, then the sort flag
// (bit 0), the counter (uint32) and the STUN server text (u16 length and
// bytes; absent in version 1). At most kMaxProfiles are saved, the most
// recent ones. A damaged list is kept aside as "netusers.dat.bad" and the
// list starts empty; a list of a newer format or manager version (a small
// step above ours on a list whose players read as ours do; any other
// version word is damage), or one that is there but cannot be read, is
// left as it is and never written over. Main thread only.
class NetProfileMgr : public ProfileMgr
{
public:
    static constexpr int kMaxProfiles = 20;
    static constexpr int32_t kManagerVersion = 2;
    static constexpr const char* kDefaultStunServer = "stun.l.google.com:19302";

    std::string mStunServer = kDefaultStunServer;
    uint32_t mCounter = 0;
    bool mSortByRecent = true;

    explicit NetProfileMgr(LarkAppBase* app);
    ~NetProfileMgr() override;

    std::string GetKeyPrefix() override;
    int32_t GetDataVersion() override;
    void SyncExtraData(DataSync& sync) override;
    Dialog* CreateDeleteDialog(Profile* profile) override;
    ProfileNameDialogInterface* CreateNameDialog(bool rename) override;
    ProfileUserDialogInterface* CreateUserDialog() override;
    // Texts 0, 1, 2, 3, 8, 9 and 11 are the string table's 187 to 193.
    LarkString GetText(int index) override;
    // The base's load, then temporary profiles go, the list is trimmed and
    // the last profile becomes current when none is.
    bool LoadProfiles(const LarkString& defaultName) override;
    void CreateDebugProfiles(bool create) override;
    bool SaveProfiles() override;

    // The address typed before connecting: its profile (existing, or a new
    // temporary one replacing the previous temporary one) becomes current.
    NetProfile* UseAddress(const LarkString& address);
    // A duel with the address starts: its profile becomes permanent, most
    // recent and current.
    NetProfile* AddAddressProfile(const LarkString& address);
    void SetStunServer(const std::string& server);
    void RemoveTemporaryProfiles();
    // Keeps the kMaxProfiles most recent; true when some were dropped.
    bool TrimProfiles();
    NetProfile* GetNetProfile(size_t index) const;
    NetProfile* GetCurrentNetProfile();

    // Most recent first (equal numbers by label ignoring case), else by
    // label ignoring case.
    static void SortProfiles(std::vector<NetProfile*>& profiles, bool byRecent);

private:
    // The list file's manager version when it is newer than ours: the list
    // is then left alone.
    bool ListIsOfNewerVersion();
};

}
