/*
 * Defines the defaults of the player link: one function-local static PlayerProfileLink, and a
 * current-link provider that starts out null.
 */
#include "play/PlayerProfileLink.h"
#include "common/PowerupPrecedence.h"

namespace Lark
{

PlayerLinkProvider gCurrentPlayerLink = nullptr;

int PlayerProfileLink::GetPowerupPrecedence(PowerupBits bit, PowerupBits active) const
{
    // Ranks bit among the active power-ups by the default button order, whatever the profile
    // holds.
    return Lark::GetPowerupPrecedence(bit, active, DefaultPowerupOrder());
}

PlayerProfileLink* GetDefaultPlayerLink()
{
    static PlayerProfileLink sDefaults;
    return &sDefaults;
}

}
