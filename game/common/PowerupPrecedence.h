#pragma once
#include "common/PowerupBits.h"

#include <vector>

namespace Lark
{

// The order in which the power-ups that take an action input claim it:
// GrowPaddle, LaserBall, ExplosiveBall, TractorBeam.
const std::vector<int>& DefaultPowerupOrder();

// The number of the action-taking power-ups (ExplosiveBall, LaserBall,
// TractorBeam, GrowPaddle) set in bits.
int CountActivePowerups(PowerupBits bits);

// 1 when bit comes first among the active power-ups by the order, 2 when
// another active one comes first, 0 when bit is not in the order. The
// action input that triggers a power-up is this number.
int GetPowerupPrecedence(PowerupBits bit, PowerupBits active, const std::vector<int>& order);

}
