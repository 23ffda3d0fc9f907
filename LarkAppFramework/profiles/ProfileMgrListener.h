#pragma once

namespace Lark
{

class Profile;

// Told by the profile manager when one of its dialogs closes. The defaults
// do nothing.
class ProfileMgrListener
{
public:
    virtual ~ProfileMgrListener() = default;

    // The name dialog for a new player closed: the new profile, or null when
    // it was cancelled.
    virtual void ProfileSelected(Profile* profile) { (void)profile; }
    // The player list closed through ProfileMgr::CloseUserDialog.
    virtual void UserDialogClosed(bool accepted) { (void)accepted; }
    // The rename dialog closed; the profile that was (or would have been)
    // renamed.
    virtual void ProfilesChanged(Profile* profile, bool accepted)
    {
        (void)profile;
        (void)accepted;
    }
};

}
