#pragma once
#include "play/PlayerProfileLink.h"

namespace Lark
{

class BulwarkProfile;
class MyApp;

// The game modes' view of the application's current player: every call
// reads the current game profile anew, so a mode that keeps the link never
// holds a player who has gone, and without a current player the defaults
// answer. Main thread only.
class CurrentPlayerLink : public PlayerProfileLink
{
public:
    explicit CurrentPlayerLink(MyApp* app) : mApp(app) {}

    int GetControlScheme() const override;
    int GetAimingRadius() const override;
    PowerupBits GetSelectedPowerups() const override;
    bool TestFlag(int flag) const override;
    bool GetHatOption() const override;
    std::vector<int> GetPowerupOrder() const override;
    void SetFlag(int flag, bool value) override;
    int GetLevelsReached() const override;
    int GetCurrentLevel() const override;
    int GetPowerupPrecedence(PowerupBits bit, PowerupBits active) const override;
    bool HasMissionRecord(const std::string& missionId) const override;
    void CountOrbPop() override;
    void CountBonusBall() override;
    void SaveIfChanged() override;

    // The current player; null when none is chosen. A link over one given
    // profile answers that profile instead.
    virtual BulwarkProfile* Player() const;
    MyApp* GetApp() const { return mApp; }
    void SetApp(MyApp* app) { mApp = app; }

private:
    MyApp* mApp; // not owned
};

// Installs the current player's link as the game modes' player
// (gCurrentPlayerLink) for the life of app; the application calls it at
// start-up and the removal at its end.
void InstallCurrentPlayerLink(MyApp* app);
void RemoveCurrentPlayerLink(MyApp* app);

}
