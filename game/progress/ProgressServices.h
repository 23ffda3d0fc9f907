#pragma once

namespace Lark
{

class LarkAppBase;
class LeaderboardMgr;
class LevelParser;

// What the player-progress code reaches of the running game: the level
// list, the leaderboard bridge and the application (user files). The game
// application fills it at start-up and clears it at exit; tests fill what
// they need. Each may be null, and the code then does without it. Main
// thread only.
struct ProgressServices
{
    LarkAppBase* mApp = nullptr;          // not owned
    LevelParser* mLevels = nullptr;       // not owned
    LeaderboardMgr* mLeaderboard = nullptr; // not owned
    bool mDebugMode = false;              // the developer build flag and debug setting
};

ProgressServices& GetProgressServices();

// STAND-IN for the game-wide rank helpers (common/GameHelpers), replaced
// when they land: 137 adventure levels, ranks of 11 levels and a last rank
// of 5.
constexpr int kProgressMaxLevelCount = 137;
inline int ProgressLevelsInRank(int rank)
{
    if (rank < 0)
        return 0;
    return rank == 12 ? 5 : (rank < 12 ? 11 : 0);
}

}
