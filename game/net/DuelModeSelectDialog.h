#pragma once
#include "core/RefPtr.h"
#include "profiles/ProfileMgrListener.h"
#include "widgets/DialogListener.h"
#include "widgets/SimpleDialog.h"

namespace Lark
{

class BulwarkProfile;
class MyApp;

// The choice between a duel on this machine (button 1) and a duel over the
// network (button 2), with back (1002). Before a network duel the player
// is asked once to rename a profile that still has the default name, and
// is shown the network notice (dialog 12) until it has been confirmed once
// (profile flag 34). The main menu opens it centred at y 100.
class DuelModeSelectDialog : public SimpleDialog, public DialogListener, public ProfileMgrListener
{
public:
    static constexpr int kDialogId = 9;
    static constexpr int kNoticeDialogId = 12;
    static constexpr int kLocalButton = 1;
    static constexpr int kNetworkButton = 2;
    static constexpr int kBackButton = 1002;
    static constexpr int kNoticeSeenFlag = 34;
    static constexpr int kWidth = 600;

    // app may be null (tests), with the profile given instead.
    explicit DuelModeSelectDialog(MyApp* app, BulwarkProfile* profile = nullptr);
    ~DuelModeSelectDialog() override;

    virtual void OnDialogButton(int dialogId, int buttonId);
    virtual void ContinueNetworkDuel();

    void ButtonDepress(int id) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;
    void ProfilesChanged(Profile* profile, bool accepted) override;

    bool HasAskedForName() const { return mAskedForName; }

protected:
    // What the choices lead to; tests record them.
    virtual void StartLocalDuel();
    virtual void StartNetworkDuel();
    virtual void AskForName();
    virtual void ShowNetworkNotice();
    virtual void CloseDialog(int id);

private:
    MyApp* mApp;
    bool mAskedForName = false;
    RefPtr<BulwarkProfile> mProfile;
};

}
