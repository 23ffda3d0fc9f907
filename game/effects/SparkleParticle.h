#pragma once
#include "SimpleParticle.h"

namespace Lark
{

class Color;

// A general sparkle: a cel of the sparkle strip at a point of the 1024 x 768
// screen. Rainbow sparkles cycle their hue (the colour word holds a hue
// 0..254) and fade out; plain ones show the colour word (0xRRGGBB) at full
// alpha. Spawners change colour, flag, velocity, life and cels after
// construction.
class SparkleParticle : public SimpleParticle
{
public:
    SparkleParticle(float x, float y);

    void DrawParticle(Graphics* g) override;

    // Draws cel `cel` of the sparkle strip centred on (x, y), additive and
    // colorized in color; nothing once the cel is past the strip.
    static void DrawSparkleCel(Graphics* g, float x, float y, int cel, const Color& color);

    bool mRainbow = true;
    int mCelDivisor = 2;   // updates per cel
    int mCelOffset = 0;    // the first cel shown
};

}
