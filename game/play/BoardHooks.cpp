#include "play/BoardHooks.h"
#include "play/GameLogic.h"
#include "play/ReplayControl.h"

namespace Lark
{

void BoardQuitToMainMenu(MyApp* app) { (void)app; }
void BoardStartAgain(MyApp* app) { (void)app; }
void BoardShowOptionsDialog(MyApp* app) { (void)app; }
void BoardRestoreGameMusic(MyApp* app) { (void)app; }
void BoardSuppressPowerupZoom(MyApp* app) { (void)app; }
void BoardShowReplayFileDialog(MyApp* app) { (void)app; }
int BoardReplayCount(GameLogic* logic) { return logic->GetReplayMgr()->GetReplayCount(); }
void BoardDropReplays(GameLogic* logic) { logic->GetReplayMgr()->Clear(); }
void BoardUseRelaxBackground(GameLogic* logic) { (void)logic; }

}
