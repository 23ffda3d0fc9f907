#include "play/BoardHooks.h"

namespace Lark
{

void BoardQuitToMainMenu(MyApp* app) { (void)app; }
void BoardStartAgain(MyApp* app) { (void)app; }
void BoardShowOptionsDialog(MyApp* app) { (void)app; }
void BoardRestoreGameMusic(MyApp* app) { (void)app; }
void BoardSuppressPowerupZoom(MyApp* app) { (void)app; }
void BoardShowReplayFileDialog(MyApp* app) { (void)app; }
int BoardReplayCount(GameLogic* logic) { (void)logic; return 0; }
void BoardDropReplays(GameLogic* logic) { (void)logic; }
void BoardUseRelaxBackground(GameLogic* logic) { (void)logic; }

}
