/*
 * Pure helpers behind the main menu: they turn a profile's progress into mode locks, map button
 * ids to column positions and slide-in delays, pick the due unlock announcement and the
 * locked-mode notice, and answer small developer-only questions.
 */
#include "shell/MainMenuRules.h"

#include <cctype>

namespace Lark
{

MainMenuLocks ComputeMainMenuLocks(bool hasProfile, int levelsReached, bool reachedAll)
{
    MainMenuLocks locks;
    if (hasProfile)
    {
        // Relax and duel open once two levels are reached. With no profile, both locks keep their
        // default of true.
        locks.mRelaxLocked = levelsReached < 2;
        locks.mChallengeLocked = !reachedAll;
    }
    return locks;
}

int GetMainMenuColumnY(int buttonId)
{
    switch (buttonId)
    {
    case 8: return 80;
    case 0: return 140;
    case 1: return 230;
    case 3: return 320;
    case 2: return 410;
    default: return -1;
    }
}

int GetMainMenuSlideDelay(int buttonId)
{
    switch (buttonId)
    {
    case 2: return 0;
    case 3: return 3;
    case 1: return 6;
    case 0: return 9;
    case 8: return 12;
    default: return -1;
    }
}

int SelectMainMenuAnnouncement(int slideCounter, const MainMenuLocks& locks, bool flag9Set, bool flag10Set)
{
    // The announcement waits while the slide-in runs. A counter of 0 (no slide) or of 15 and above
    // lets it through.
    if (slideCounter >= 1 && slideCounter <= 14)
        return 0;
    if (!locks.mRelaxLocked && !flag9Set)
        return 9;
    if (!locks.mChallengeLocked && !flag10Set)
        return 10;
    return 0;
}

int GetLockedNoticeText(int buttonId, const MainMenuLocks& locks)
{
    if ((buttonId == 1 || buttonId == 3) && locks.mRelaxLocked)
        return 229;
    if (buttonId == 2 && locks.mChallengeLocked)
        return 230;
    return 0;
}

bool DuelControlStartsNetDuel(bool controlHeld, bool netDuelEnabled, bool debugMode)
{
    return controlHeld && (netDuelEnabled || debugMode);
}

bool IsDeveloperListMission(const std::string& id)
{
    static const char kPrefix[] = "survival";
    if (id.size() < sizeof kPrefix - 1)
        return false;
    // Compares the eight prefix letters and skips the array's terminator, so "SurvivalX" matches.
    for (size_t i = 0; i + 1 < sizeof kPrefix; ++i)
        if (std::tolower(static_cast<unsigned char>(id[i])) != kPrefix[i])
            return false;
    return true;
}

int GetNetworkTestPort(int defaultPort, int player)
{
    // Player 1 gets the default plus 1, player 2 the default, and player 3 the default minus 1.
    return defaultPort + 1 - (player - 1);
}

}
