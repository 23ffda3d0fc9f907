#pragma once

#include <cstdint>
#include <string>

namespace Lark
{

// The one encoding of power-ups the whole game shares: the level list's
// unlock order, a level's active power-ups, the paddle's and balls' flags
// and the players' selections are all sets of these bits. Streams hold the
// set as a 32-bit int.
using PowerupBits = int32_t;

constexpr PowerupBits kPowerupGuide = 0x1;
constexpr PowerupBits kPowerupBulletTime = 0x2;
constexpr PowerupBits kPowerupStickyPaddle = 0x4;
constexpr PowerupBits kPowerupExplosiveBall = 0x8;
constexpr PowerupBits kPowerupKatamariBall = 0x10;
constexpr PowerupBits kPowerupLaserBall = 0x20;
constexpr PowerupBits kPowerupMultiBall = 0x40;
constexpr PowerupBits kPowerupDoOver = 0x80;
constexpr PowerupBits kPowerupTractorBeam = 0x100;
constexpr PowerupBits kPowerupGrowPaddle = 0x200;
constexpr PowerupBits kPowerupBorder = 0x400;
constexpr PowerupBits kPowerupBoost = 0x800;
constexpr PowerupBits kPowerupBonusBall = 0x1000;
// Special entries of the level list's unlock order, never active on a
// level: anything that counts ordinary power-ups stays below them.
constexpr PowerupBits kPowerupChooseTwo = 0x1000000;
constexpr PowerupBits kPowerupShuffle = 0x2000000;

// The bit of a power-up by the name the level list uses ("Guide",
// "LaserBall", ...), compared without regard to case and whole; 0 for any
// other name.
PowerupBits PowerupBitFromName(const std::string& name);

}
