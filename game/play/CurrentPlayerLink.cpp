/*
 * Forwards each player question of the game modes to the application's current game profile,
 * fetched anew on every call through Player(), and answers with the base link's defaults, zero,
 * false or an empty list when there is none. A single process-wide link is installed by pointing
 * gCurrentPlayerLink at an accessor that returns it. Installing rebinds that link to the given
 * app. Removal acts only for the app that is bound, and clears the global pointer only while it
 * still points at this accessor.
 */
#include "play/CurrentPlayerLink.h"
#include "MyApp.h"
#include "progress/BulwarkProfile.h"
#include "progress/ProfileRecord.h"

namespace Lark
{

namespace
{

// Lives as long as the process: a mode that outlives the application still
// reads the defaults through it.
CurrentPlayerLink gInstalledLink(nullptr);

// The function stored in gCurrentPlayerLink; it hands out the one static link, whichever app that
// link is bound to at the time.
PlayerProfileLink* InstalledLink()
{
    return &gInstalledLink;
}

}

BulwarkProfile* CurrentPlayerLink::Player() const
{
    return mApp != nullptr ? mApp->GetCurrentProfile() : nullptr;
}

int CurrentPlayerLink::GetControlScheme() const
{
    BulwarkProfile* player = Player();
    // Without a player the base class's own answer is used rather than a fixed value; aiming
    // radius and powerup precedence fall back the same way.
    return player != nullptr ? player->GetControlScheme() : PlayerProfileLink::GetControlScheme();
}

int CurrentPlayerLink::GetAimingRadius() const
{
    BulwarkProfile* player = Player();
    // The aiming radius is taken from the profile's control level.
    return player != nullptr ? player->GetControlLevel() : PlayerProfileLink::GetAimingRadius();
}

PowerupBits CurrentPlayerLink::GetSelectedPowerups() const
{
    BulwarkProfile* player = Player();
    return player != nullptr ? player->GetSelectedPowerups() : 0;
}

bool CurrentPlayerLink::TestFlag(int flag) const
{
    BulwarkProfile* player = Player();
    return player != nullptr && player->TestFlag(flag);
}

bool CurrentPlayerLink::GetHatOption() const
{
    BulwarkProfile* player = Player();
    // The hat option is read from the profile's spare flag.
    return player != nullptr && player->GetSpareFlag();
}

std::vector<int> CurrentPlayerLink::GetPowerupOrder() const
{
    BulwarkProfile* player = Player();
    return player != nullptr ? player->GetPowerupOrder() : std::vector<int>();
}

void CurrentPlayerLink::SetFlag(int flag, bool value)
{
    if (BulwarkProfile* player = Player())
        player->SetFlag(flag, value);
}

int CurrentPlayerLink::GetLevelsReached() const
{
    BulwarkProfile* player = Player();
    return player != nullptr ? player->GetLevelsReached() : 0;
}

int CurrentPlayerLink::GetCurrentLevel() const
{
    BulwarkProfile* player = Player();
    return player != nullptr ? player->GetCurrentLevel() : 0;
}

int CurrentPlayerLink::GetPowerupPrecedence(PowerupBits bit, PowerupBits active) const
{
    BulwarkProfile* player = Player();
    return player != nullptr ? player->GetPowerupPrecedence(bit, active)
                             : PlayerProfileLink::GetPowerupPrecedence(bit, active);
}

void CurrentPlayerLink::SaveIfChanged()
{
    if (BulwarkProfile* player = Player())
        player->SaveIfDirty();
}

bool CurrentPlayerLink::HasMissionRecord(const std::string& missionId) const
{
    BulwarkProfile* player = Player();
    ProfileRecord* record = player != nullptr ? player->FindMissionRecord(missionId, false) : nullptr;
    // A record that exists but holds no result counts as no record.
    return record != nullptr && record->HasResult();
}

void CurrentPlayerLink::CountOrbPop()
{
    if (BulwarkProfile* player = Player())
        player->AddOrbPop();
}

void CurrentPlayerLink::CountBonusBall()
{
    if (BulwarkProfile* player = Player())
        player->AddBonusBall();
}

void InstallCurrentPlayerLink(MyApp* app)
{
    gInstalledLink.SetApp(app);
    gCurrentPlayerLink = InstalledLink;
}

void RemoveCurrentPlayerLink(MyApp* app)
{
    // A removal by an app other than the bound one leaves the binding and the global pointer
    // untouched.
    if (gInstalledLink.GetApp() != app)
        return;
    gInstalledLink.SetApp(nullptr);
    // A pointer set elsewhere since installation is kept; only this accessor is cleared.
    if (gCurrentPlayerLink == InstalledLink)
        gCurrentPlayerLink = nullptr;
}

}
