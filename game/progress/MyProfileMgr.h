#pragma once
#include "profiles/ProfileMgr.h"

namespace Lark
{

class BulwarkProfile;

// The game's profile manager: its profiles are game profiles. The game's
// skinned name and player-list dialogs plug into the factory slots when
// they land; until then the base's dialog flows make none.
class MyProfileMgr : public ProfileMgr
{
public:
    // The longest player name the name dialog takes.
    static constexpr int kMaxNameLength = 30;

    explicit MyProfileMgr(LarkAppBase* app);
    ~MyProfileMgr() override;

    // The list file has no extra data.
    void SyncExtraData(DataSync& sync) override;

    BulwarkProfile* GetCurrentProfile();
    BulwarkProfile* FindProfileById(int32_t id, bool load);
    BulwarkProfile* GetProfile(size_t index) const;
    size_t GetProfileCount() const { return mProfiles.size(); }
};

}
