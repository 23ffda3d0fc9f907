#pragma once
#include "common/PowerupBits.h"

#include <vector>

namespace Lark
{

// The order in which the button power-ups take the two power-up buttons
// (and so the action inputs 1 and 2): GrowPaddle, LaserBall,
// ExplosiveBall, TractorBeam.
const std::vector<int>& DefaultPowerupOrder();

// The number of the button power-ups (ExplosiveBall, LaserBall,
// TractorBeam, GrowPaddle) set in bits: 0 to 4.
int CountActivePowerups(PowerupBits bits);

// The power-up button an active button power-up goes on: 1 the first, 2
// the second, 0 none. By an order list of exactly four entries: 0 when bit
// is not in the list, 2 when another listed power-up that is set in active
// comes before it, else 1. Other list lengths take the default order.
int GetPowerupPrecedence(PowerupBits bit, PowerupBits active, const std::vector<int>& order);

// The same by the default order 512, 32, 8, 256.
int GetDefaultPowerupPrecedence(PowerupBits bit, PowerupBits active);

}
