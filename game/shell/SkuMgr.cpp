/*
 * Holds the single edition object and the flags that SetSku derives from the edition number.
 * AddStringDefines turns those flags into string-table conditions, so SetSku has to run before it;
 * Create does both steps in that order.
 */
#include "shell/SkuMgr.h"

#include "common/LocStrings.h"

namespace Lark
{

SkuMgr* SkuMgr::sInstance = nullptr;

void SkuMgr::Create(int edition)
{
    // A second Create keeps the first object and its edition.
    if (sInstance != nullptr)
        return;
    sInstance = new SkuMgr();
    sInstance->SetSku(edition);
}

void SkuMgr::Destroy()
{
    delete sInstance;
    sInstance = nullptr;
}

SkuMgr::~SkuMgr() = default;

void SkuMgr::DialogButtonDepress(int dialogId, int buttonId)
{
    // No dialog of the desktop edition reports here.
    (void)dialogId;
    (void)buttonId;
}

void SkuMgr::HandleAppMessage(int kind, AppMessage* message)
{
    // Only kinds 4 and 27 concern other editions; the desktop program never
    // sends them.
    (void)kind;
    (void)message;
}

void SkuMgr::SetSku(int edition)
{
    mEdition = edition;
    // Editions 2, 4, 6 and 7 show ads; edition 1 gives no ads and not handheld.
    mAdsShown = edition == 2 || edition == 4 || edition == 6 || edition == 7;
    mSocialLogin = false;
    mHandheld = edition >= 2 && edition <= 5;
}

void SkuMgr::AddStringDefines()
{
    // SetSku leaves mSocialLogin false, so after it "nofb" is defined.
    if (!mSocialLogin)
        AddLocDefine("nofb");
    if (mAdsShown)
        AddLocDefine("ads");
}

LarkString SkuMgr::GetDefaultPlayerName() const
{
    return GetLocString(173);
}

}
