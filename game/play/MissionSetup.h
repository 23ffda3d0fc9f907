#pragma once

namespace Lark
{

class Board;
class BulwarkProfile;
class MissionInfo;
class MyApp;
class PlayerProfileLink;

// Joins the mission mode to the application: its hooks (the player, the
// level list, music, screens) and the hint dialog where nothing else has
// installed them yet, and the saved-game makers of modes 1, 5 and 6. The
// player's link is the application's (CurrentPlayerLink). Main thread only.
void InstallMissionMode(MyApp* app);
// The hooks of the mission mode alone (without the saved-game makers).
void InstallMissionHooks(MyApp* app);

// Makes the mission game of mode (1 adventure, 5 challenge, 6 one run) for
// mission, installs it on the board and begins its play.
void StartMissionGame(Board* board, MissionInfo* mission, int mode);

// The game-mode view of a game profile: what the modes, the display and the
// hint dialog read and set of the player. The caller owns it; null for a
// null profile.
PlayerProfileLink* MakeBulwarkPlayerLink(BulwarkProfile* profile);

}
