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
};

ProgressServices& GetProgressServices();

}
