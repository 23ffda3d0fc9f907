/*
 * Routes particle draws to an installed generator when one is set, else to a static one built on
 * first use, which alone SeedParticleRandom reseeds.
 */
#include "ParticleRandom.h"

#include "math/MersenneTwister.h"

namespace Lark
{

namespace
{
MersenneTwister& OwnRandom()
{
    static MersenneTwister random;
    return random;
}

MersenneTwister* gParticleRandom = nullptr;
}

MersenneTwister& GetParticleRandom()
{
    return gParticleRandom != nullptr ? *gParticleRandom : OwnRandom();
}

void SetParticleRandom(MersenneTwister* random)
{
    gParticleRandom = random;
}

void SeedParticleRandom(uint32_t seed)
{
    OwnRandom().SetSeed(seed);
}

int32_t ParticleRand15()
{
    return GetParticleRandom().NextInt() % 32768;
}

int32_t ParticleRandBelow(int32_t n)
{
    // Zero and negative n return 0 before the unsigned cast could turn them into a huge bound.
    if (n <= 0)
        return 0;
    return static_cast<int32_t>(GetParticleRandom().NextIntBelow(static_cast<uint32_t>(n)));
}

}
