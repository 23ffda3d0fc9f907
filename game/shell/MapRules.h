#pragma once
// The adventure map's rules that do not need a window: city states, stage
// switches, the level-up timeline and the choice of hint.
#include <functional>

namespace Lark
{

// Height of a stage's baked picture: its art's, 5 pixels more for stage 10,
// whose paths run below the art.
int GetMapStagePictureHeight(int stage, int artHeight);

// City status as the city buttons take it: -3 mastered, 0..2 the medal
// state below the done count (2 without statistics, medalState < 0), -1
// the open city, -2 locked.
int GetMapCityStatus(int city, int doneCount, bool mastered, int medalState);

// Cities of a stage the player may click: min(level count, done + 1);
// 0 when the done count is below -1.
int GetMapOpenCityCount(int levelCount, int doneCount);

// The stage a switch goes to from stage with rank r = min(rank, 12):
// below 0 wraps to r, above r wraps to 0; wrapped tells which.
int GetMapSwitchTarget(int stage, bool next, int rank, bool& wrapped);
// The slide direction of that switch in degrees.
int GetMapSwitchDirection(int oldStage, int newStage, bool next, bool wrapped);

// One update of the level-up sequence at counter c (from 1): the sound to
// play (a resource id, or -1), whether the counter jumps to 180, whether
// the city is selected or the stage switched (180), whether it ends (200).
struct MapLevelUpStep
{
    int mSound = -1;
    bool mJumpTo180 = false;
    bool mMoveOn = false;
    bool mEnd = false;
};
MapLevelUpStep GetMapLevelUpStep(int counter, int target);

// The hint text the map shows (0 none, kMapHintPowerups for the power-up
// announcements, which fall through to 1056 when none is due). b is levels
// reached; flag tells whether a profile flag is set.
constexpr int kMapHintPowerups = -1;
int SelectMapHint(int levelsReached, bool bossSelected, const std::function<bool(int)>& flag,
                  bool powerupAnnouncementDue);

// The information panel's scale at level-up counter c (0: none runs): it
// shrinks into the old city from 140 and grows out again by 200 while the
// map moves on after the level-up; 1 otherwise.
float GetMapPanelScale(int counter, bool moveAfterLevelUp, int target);

// The level-up stamp at counter c: shown from 30 while below 180 (to the
// end for the last level), scaled from 3 down to 1 over 30 to 50; for the
// last level it fades out over its last 20 updates (alpha 0..255).
bool GetMapStamp(int counter, int target, float& scale, int& alpha);

// What the map answers when the mouse is pressed outside the open hint:
// keep it, let the press reach the power-up row with the hint kept, or
// close it so the press reaches the play button (which then plays on at
// once), the menu button or the city the hint asks for.
enum class MapHintPress
{
    kKeep,
    kPassToPowerups,
    kCloseForPlay,
    kCloseForMenu,
    kCloseForCity
};
// listHint: the hint about the level previews (its step 38). cityAsked: the
// press is on a shown city while the hint asks the player to click one.
MapHintPress GetMapHintPress(bool inPowerups, bool onEnabledPlay, bool onEnabledMenu, bool listHint,
                             bool cityAsked);

// Which of the list and the power-up row take the mouse while a hint is
// open: the list only for its own hint, the row only for the others.
void GetMapHintMouseLocks(bool hintOpen, bool listHint, bool& listTakesMouse, bool& powerupsTakeMouse);

}
