#pragma once
// What the board asks of the application and of the mode's replay manager.
// Stand-in: until the game shell and the replay manager land, these answer
// as an application without screens and a mode without replays; the merge
// replaces their bodies with the calls they name.
#include <string>

namespace Lark
{

class GameLogic;
class MyApp;

// MyApp::QuitToMainMenu.
void BoardQuitToMainMenu(MyApp* app);
// MyApp::StartBoard (fresh).
void BoardStartAgain(MyApp* app);
// MyApp::ShowOptionsDialog.
void BoardShowOptionsDialog(MyApp* app);
// Track 2 again when track 4 plays (MyApp::PlayMusicTrack).
void BoardRestoreGameMusic(MyApp* app);
// The application's zoom-suppress flag for the next power-up dialog.
void BoardSuppressPowerupZoom(MyApp* app);
// MyApp::ShowReplayFileDialog (load mode).
void BoardShowReplayFileDialog(MyApp* app);
// The mode's replay manager: replays held, and dropping them all.
int BoardReplayCount(GameLogic* logic);
void BoardDropReplays(GameLogic* logic);
// The mode's background switches to the relax background.
void BoardUseRelaxBackground(GameLogic* logic);

}
