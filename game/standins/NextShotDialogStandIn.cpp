/*
 * Opens the next-shot dialog through the application, with the player's name in the header. It
 * returns the dialog, or null when there is no application or when opening the dialog throws an
 * OakException.
 */
#include "standins/NextShotDialogStandIn.h"

#include "app/LarkAppBase.h"
#include "common/LocStrings.h"
#include "core/OakException.h"
#include "widgets/Dialog.h"

namespace Lark
{

namespace
{
constexpr int kNextShotDialogId = 31;
constexpr int kOkText = 0;
}

Dialog* ShowNextShotDialogStandIn(LarkAppBase* app, const LarkString& playerName)
{
    if (app == nullptr)
        return nullptr;
    LarkString header = playerName;
    // A player name "Player" gives the header "Player: your shot".
    header += LarkString(": your shot");
    try
    {
        return app->DoDialog(kNextShotDialogId, true, LarkString("Next Shot"), header, GetLocString(kOkText),
                             Dialog::BUTTONS_FOOTER);
    }
    catch (const OakException&)
    {
        // Only OakException is turned into null; any other exception reaches the caller.
        return nullptr;
    }
}

}
