#pragma once

#include <string>
#include <vector>

namespace Lark
{

// Tuning values kept as global tables, built from built-in texts by the
// game's tweak-variable step. The float tables are empty until
// LoadTweakVariables has run; the two texts hold their content from the
// start. Written only at start-up and by the developer reload, never while
// a game update runs.

// Game-pad aiming (control scheme 10): deflection breakpoints, and the
// rotation speed at each. Deliberately unread: kept with the tuning values;
// this platform polls no game pad, and the game-pad aiming turns by fixed
// factors of the triggers and sticks.
extern std::vector<float> gAimCurveInput;
extern std::vector<float> gAimCurveSpeed;
// The background-contrast setting's two curves.
extern std::vector<float> gContrastCurveA;
extern std::vector<float> gContrastCurveB;
// Pairs of a colour name and its 0xRRGGBB value, all separated by ','.
// Deliberately fixed: the game's built-in colour names (the tweak-variable
// file that could change them is never read).
extern std::string gColorNameTable;
// Trophy numbers for the trophy check's developer mode. Deliberately fixed.
extern std::string gTrophyDebugList;

// The game's tweak-variable step. The values are built in: neither argument
// is used, the file is never opened, and the tweak-variable store stays
// empty. Always true.
bool LoadTweakVariables(const std::string& path, bool flag);
// Fills the four float tables from their texts, each emptied first.
void BuildTuningTables();
// Makes the names of gColorNameTable the drawing layer's colour names,
// replacing the ones it had.
void ApplyColorNameTable();

}
