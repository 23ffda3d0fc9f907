#pragma once
// The main menu's rules that do not need a window: which modes are locked,
// where each button goes, which unlock announcement is due.

#include <string>

namespace Lark
{

// Locks of a player: relax and duel below 2 levels reached, challenge
// until all 137; both without a player.
struct MainMenuLocks
{
    bool mRelaxLocked = true;
    bool mChallengeLocked = true;
};
MainMenuLocks ComputeMainMenuLocks(bool hasProfile, int levelsReached, bool reachedAll);

// The y of a right-column button (mode buttons 0 to 3, change-player 8);
// -1 for other ids. Each is centred on kMainMenuColumnX.
constexpr int kMainMenuColumnX = 810;
int GetMainMenuColumnY(int buttonId);
// x of a centred column button of width w (halved towards zero).
inline int GetMainMenuColumnLeft(int width) { return kMainMenuColumnX - width / 2; }

// The bottom row, left to right, and its geometry.
constexpr int kMainMenuBottomIds[4] = {6, 5, 4, 7};
constexpr int kMainMenuBottomX = 10;
constexpr int kMainMenuBottomY = 685;
constexpr int kMainMenuBottomWidth = (1024 - 2 * 10) / 4;

// Slide-in start delays in updates: the column by button id (-1 for
// others), the bottom row by position.
int GetMainMenuSlideDelay(int buttonId);
constexpr int kMainMenuBottomDelays[4] = {0, 3, 6, 9};
constexpr int kMainMenuSlideFrames = 20;

// The announcement due: its profile flag (9 relax and duel open, 10
// challenge open), or 0. Nothing during updates 1 to 14 of the slide-in.
int SelectMainMenuAnnouncement(int slideCounter, const MainMenuLocks& locks, bool flag9Set, bool flag10Set);

// Text of the locked-mode notice for a press of a mode button, or 0 when
// the mode is open (duel and relax share text 229).
int GetLockedNoticeText(int buttonId, const MainMenuLocks& locks);

// Holding Control on the duel button starts a network duel only where
// network duels are switched on or developer keys work.
bool DuelControlStartsNetDuel(bool controlHeld, bool netDuelEnabled, bool debugMode);

// The address port a developer's network test as player N (1 to 3) types:
// one above the default port for player 1, one lower for each further one.
int GetNetworkTestPort(int defaultPort, int player);

// The developer mission list shows the missions whose id begins with
// "survival", case ignored.
bool IsDeveloperListMission(const std::string& id);

}
