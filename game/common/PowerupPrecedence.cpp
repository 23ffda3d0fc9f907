/*
 * Decides which of the two power-up buttons each button power-up takes. An order list is walked
 * from its start: a power-up gets button 2 if an active one stands before it, and button 1
 * otherwise.
 */
#include "common/PowerupPrecedence.h"

#include <algorithm>

namespace Lark
{

const std::vector<int>& DefaultPowerupOrder()
{
    static const std::vector<int> order = {kPowerupGrowPaddle, kPowerupLaserBall, kPowerupExplosiveBall,
                                           kPowerupTractorBeam};
    return order;
}

int CountActivePowerups(PowerupBits bits)
{
    int count = 0;
    for (PowerupBits bit : {kPowerupExplosiveBall, kPowerupLaserBall, kPowerupTractorBeam, kPowerupGrowPaddle})
    {
        if ((bits & bit) != 0)
            ++count;
    }
    return count;
}

int GetPowerupPrecedence(PowerupBits bit, PowerupBits active, const std::vector<int>& order)
{
    // Lists of any other length, empty ones too, fall back to the fixed default.
    if (order.size() != 4)
        return GetDefaultPowerupPrecedence(bit, active);
    const auto found = std::find(order.begin(), order.end(), bit);
    if (found == order.end())
        return 0;
    for (auto entry = order.begin(); entry != found; ++entry)
    {
        // Example with the default order and active = GrowPaddle|ExplosiveBall: for ExplosiveBall,
        // GrowPaddle stands earlier and is set, so 2; for GrowPaddle nothing stands earlier, so 1.
        if ((active & *entry) != 0)
            return 2;
    }
    return 1;
}

int GetDefaultPowerupPrecedence(PowerupBits bit, PowerupBits active)
{
    switch (bit)
    {
    case kPowerupGrowPaddle:
        return 1;
    case kPowerupLaserBall:
        return (active & kPowerupGrowPaddle) != 0 ? 2 : 1;
    case kPowerupExplosiveBall:
        return (active & (kPowerupGrowPaddle | kPowerupLaserBall)) != 0 ? 2 : 1;
    case kPowerupTractorBeam:
        return (active & (kPowerupGrowPaddle | kPowerupLaserBall | kPowerupExplosiveBall)) != 0 ? 2 : 1;
    default:
        return 0;
    }
}

}
