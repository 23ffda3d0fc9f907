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
    if (std::find(order.begin(), order.end(), bit) == order.end())
        return 0;
    for (int entry : order)
    {
        if ((active & entry) != 0)
            return entry == bit ? 1 : 2;
    }
    return 2;
}

}
