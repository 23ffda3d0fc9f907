#pragma once

namespace Lark
{

class LevelInstance;
class MissionInfo;

// What the in-game display and the mission start transition read of a game
// mode that plays a mission (the mission mode in its three forms, and the
// tutorial, which plays a mission of its own). The mode implements it next
// to GameLogic; the readers find it with dynamic_cast. Main thread only.
class MissionState
{
public:
    virtual ~MissionState() = default;

    // The mission played; null while none is set.
    virtual MissionInfo* GetMission() const = 0;
    // Index of the round being played (already the next one while the
    // transition into it runs).
    virtual int GetCurrentRound() const = 0;
    // Shots counted against the ball allowance (a refund gives one back).
    virtual int GetShotsUsed() const = 0;
    // The rounds completed so far plus the current level's score.
    virtual int GetMissionScore() const = 0;
    // Number of rounds (levels of the mission).
    virtual int GetRoundCount() const = 0;
    // The level of round i, null outside or while not built.
    virtual LevelInstance* GetRoundLevel(int i) const = 0;
};

}
