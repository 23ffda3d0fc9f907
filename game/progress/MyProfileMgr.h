#pragma once
#include "profiles/ProfileMgr.h"

namespace Lark
{

class BulwarkProfile;

// The game's profile manager: its profiles are game profiles and its
// dialogs the game's (a wider name dialog that refuses names too wide for
// the large font, and the game's player list).
class MyProfileMgr : public ProfileMgr
{
public:
    // The longest player name the name dialog takes.
    static constexpr int kMaxNameLength = 30;
    // A name must fit this many pixels in FONT_ACME_LARGE.
    static constexpr int kMaxNamePixels = 320;
    static constexpr int kNameDialogWidth = 500;
    // String-table entry of the name dialog's text line while a duel asks
    // a player with the default name to rename.
    static constexpr int kDuelRenameText = 39;

    explicit MyProfileMgr(LarkAppBase* app);
    ~MyProfileMgr() override;

    // The list file has no extra data.
    void SyncExtraData(DataSync& sync) override;
    // The shared challenge list's players (a look at its file, before the
    // game loads it).
    void AddKnownNames(std::map<int32_t, LarkString>& names) override;
    ProfileNameDialogInterface* CreateNameDialog(bool rename) override;
    ProfileUserDialogInterface* CreateUserDialog() override;

    // Set by the duel mode dialog while it opens the rename dialog; the
    // caller puts the old value back.
    static void SetDuelRename(bool on);
    static bool IsDuelRename();

    BulwarkProfile* GetCurrentProfile();
    BulwarkProfile* FindProfileById(int32_t id, bool load);
    BulwarkProfile* GetProfile(size_t index) const;
    size_t GetProfileCount() const { return mProfiles.size(); }
};

}
