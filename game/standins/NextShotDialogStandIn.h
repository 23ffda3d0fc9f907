#pragma once
// STAND-IN for the duel's next-shot dialog until the in-game dialogs land:
// a plain modal dialog 31 naming the player whose shot is next, with one button
// (1000) that confirms it. The real NextShotDialog replaces this file; only
// DuelLogic includes it.
#include "text/LarkString.h"

namespace Lark
{

class Dialog;
class LarkAppBase;

// Registers and shows the dialog under id 31 (replacing one shown before);
// null when the application cannot make one.
Dialog* ShowNextShotDialogStandIn(LarkAppBase* app, const LarkString& playerName);

}
