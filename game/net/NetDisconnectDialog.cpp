/*
 * Shows the lost-connection notice and keeps it the topmost dialog. Each Update enables its button
 * at update kEnableUpdate. When another dialog sits above it, Update removes the notice and adds
 * it back under the same id.
 */
#include "net/NetDisconnectDialog.h"

#include "app/LarkAppBase.h"
#include "common/LocStrings.h"
#include "widgets/DialogButton.h"

namespace Lark
{

NetDisconnectDialog::NetDisconnectDialog(LarkAppBase* app, const LarkString& opponentName)
    : SimpleDialog(kDialogId, true, GetLocString(56), GetLocStringFormatted(57, opponentName), GetLocString(0),
                   BUTTONS_FOOTER),
      mApp(app)
{
    mYesButton->SetDisabled(true);
    Resize(212, 100, 600, GetPreferredHeight(600));
}

void NetDisconnectDialog::Update()
{
    SimpleDialog::Update();
    if (mUpdateCount == kEnableUpdate)
        mYesButton->SetDisabled(false);
    // Nothing happens without an app, with an empty list, when this notice is already last in the
    // list, or when dialog 21 is a different object.
    if (mApp == nullptr || mApp->mDialogList.empty() || mApp->mDialogList.back() == this ||
        mApp->GetDialog(kDialogId) != this)
        return;
    // Another dialog came over the notice: the notice goes back on top.
    mApp->KillDialogEx(kDialogId, true, false);
    mApp->AddDialog(kDialogId, this);
}

}
