#pragma once
#include <string>

namespace Lark
{

class Board;
class LevelInfo;
class MyApp;

// Joins the relax and duel modes to the application: their hooks (the
// players, the level list, the power-up choice flag, music, the developer
// keys' level stepping), and, through the mission mode's set-up, the hint
// dialog and the player's link. Main thread only.
void InstallRelaxModes(MyApp* app);
// The hooks of the relax and duel modes and of the mission mode, without
// the saved-game makers.
void InstallRelaxHooks(MyApp* app);

// Relax play on the level (null: the last relax level of this run, else
// one from the level list), installed on the board and begun.
void StartRelaxGame(Board* board, LevelInfo* level);
// Relax play on a level file by name (empty: one from the level list).
void StartRelaxFile(Board* board, const std::string& name);
// A local duel on the level (null: the last relax level of this run, else
// one from the level list).
void StartDuelGame(Board* board, LevelInfo* level);

}
