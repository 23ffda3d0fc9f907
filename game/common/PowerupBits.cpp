#include "common/PowerupBits.h"

#include "files/FileUtil.h"

#include <cstring>

namespace Lark
{

namespace
{
struct PowerupName
{
    const char* mName;
    PowerupBits mBit;
};

// Searched in this order; the first match wins.
const PowerupName kPowerupNames[] = {
    {"Border", kPowerupBorder},
    {"Guide", kPowerupGuide},
    {"StickyPaddle", kPowerupStickyPaddle},
    {"KatamariBall", kPowerupKatamariBall},
    {"MultiBall", kPowerupMultiBall},
    {"BulletTime", kPowerupBulletTime},
    {"LaserBall", kPowerupLaserBall},
    {"GrowPaddle", kPowerupGrowPaddle},
    {"DoOver", kPowerupDoOver},
    {"TractorBeam", kPowerupTractorBeam},
    {"ExplosiveBall", kPowerupExplosiveBall},
    {"Boost", kPowerupBoost},
    {"BonusBall", kPowerupBonusBall},
    {"ChooseTwo", kPowerupChooseTwo},
    {"Shuffle", kPowerupShuffle},
};
}

PowerupBits PowerupBitFromName(const std::string& name)
{
    for (const PowerupName& entry : kPowerupNames)
    {
        // The length check keeps a name with a 0 byte inside from matching
        // on the characters before it.
        if (name.size() == std::strlen(entry.mName) && StrCompareNoCase(name.c_str(), entry.mName) == 0)
            return entry.mBit;
    }
    return 0;
}

}
