#pragma once

#include "graphics/Point.h"

#include <cstdint>

namespace Lark
{

// The kit that trophy pictures are composed of: part ids 0..122, each an
// image of the resource group "Trophy" (several parts share one image) and
// the offset, in pixels, at which it is drawn from its anchor. Any other
// part id is the round base at (0, 0).
constexpr int kTrophyPartCount = 123;

int32_t GetTrophyPartImageId(int part);
Point GetTrophyPartOffset(int part);

}
