#pragma once

#include <string>

namespace Lark
{

class Graphics;

// One part of the trophy kit (group "Trophy"), drawn in gold into the box
// (x, y, w, h): the name says what it is (cup bodies, bases, mid pieces,
// lids, drums, handles, wheat, stars, eagles, medals) and, for pairs,
// which side ("left" parts reach out to the left edge, "right" parts to the
// right edge, so that a pair framing a body mirrors about it). Bases come
// in dark stone: the game never tints them.
void DrawTrophyPart(Graphics& g, int x, int y, int w, int h, const std::string& name);

}
