#pragma once
#include "widgets/DialogListener.h"
#include "text/LarkString.h"

#include <string>

namespace Lark
{

class AppMessage;

// What differs between the game's editions. This program is always edition
// 1, the desktop edition ("PC"): no social-network login, no advertising,
// not a handheld. One object per process, held by sInstance from the
// application's construction to its destruction.
class SkuMgr : public DialogListener
{
public:
    static SkuMgr* sInstance;

    // Builds the object for the edition unless one exists (then nothing).
    static void Create(int edition);
    static void CreateDesktop() { Create(1); }
    static void Destroy();

    ~SkuMgr() override;

    void DialogButtonDepress(int dialogId, int buttonId) override;
    virtual void HandleAppMessage(int kind, AppMessage* message);
    virtual void SetSku(int edition);
    virtual void ReadSettings() {}
    virtual void WriteSettings() {}

    // The string-table conditions of the edition: "nofb" without the social
    // login, "ads" with advertising. Called before the table is read.
    void AddStringDefines();
    // Text 173 of the string table.
    LarkString GetDefaultPlayerName() const;
    std::string GetProfileFolderPrefix() const { return std::string(); }
    bool HandlesCmdLineParam() const { return false; }
    void MainMenuHook() {}

    int mEdition = 0;
    bool mSocialLogin = false;
    bool mAdsShown = false;
    bool mHandheld = false;

private:
    SkuMgr() = default;
};

}
