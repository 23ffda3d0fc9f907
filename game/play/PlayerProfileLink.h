#pragma once
#include "common/PowerupBits.h"

#include <string>
#include <vector>

namespace Lark
{

// What a game mode reads and sets of the active player. The player-progress
// code implements it over the player's profile and installs the provider of
// the current one; until then, and for a mode without a player, the
// defaults below answer: control scheme 6, aiming radius 2, no power-ups,
// no flags, no progress. Not owned by the game mode.
class PlayerProfileLink
{
public:
    // What a game answers before a player profile is known.
    static constexpr int kDefaultControlScheme = 6;
    static constexpr int kDefaultAimingRadius = 2;

    virtual ~PlayerProfileLink() = default;

    // 0..10; 0, 1, 2 and 10 are keyboard and game-pad schemes.
    virtual int GetControlScheme() const { return kDefaultControlScheme; }
    // 0..4: the aiming band of schemes 8 and 9 and the mouse sensitivity.
    virtual int GetAimingRadius() const { return kDefaultAimingRadius; }
    virtual PowerupBits GetSelectedPowerups() const { return 0; }
    virtual bool TestFlag(int flag) const { (void)flag; return false; }
    // The player's hat option (switched in the credits): minions wear hats.
    virtual bool GetHatOption() const { return false; }
    // The player's order of the button power-ups (empty or four bits).
    virtual std::vector<int> GetPowerupOrder() const { return {}; }
    virtual void SetFlag(int flag, bool value) { (void)flag; (void)value; }
    virtual int GetLevelsReached() const { return 0; }
    virtual int GetCurrentLevel() const { return 0; }
    // 1 or 2: the power-up button of bit among the active ones; 0 none.
    virtual int GetPowerupPrecedence(PowerupBits bit, PowerupBits active) const;
    // The player has a record of the mission.
    virtual bool HasMissionRecord(const std::string& missionId) const { (void)missionId; return false; }
    // The player's statistics: one more popped orb, one more bonus ball
    // (a refunded shot).
    virtual void CountOrbPop() {}
    virtual void CountBonusBall() {}
    // Stores the player's profile when it changed, so that what was just
    // set outlives a crash; the defaults keep nothing.
    virtual void SaveIfChanged() {}
};

// The link of a game without a player: the defaults.
PlayerProfileLink* GetDefaultPlayerLink();

// Answers the current player's link (null: the defaults); the player-
// progress code installs it at start-up.
using PlayerLinkProvider = PlayerProfileLink* (*)();
extern PlayerLinkProvider gCurrentPlayerLink;

}
