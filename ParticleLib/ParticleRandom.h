#pragma once
#include <cstdint>

namespace Lark
{

class MersenneTwister;

// The generator every random draw of the particle library comes from: the
// looks of effects (spread, wander, colours) only. It is the library's own,
// so drawing effects never moves the game simulation's generators, and the
// simulation never draws from it. Main thread only.

// The generator in use: the library's own unless a test installed another.
MersenneTwister& GetParticleRandom();
// Installs a generator (not owned) for the draws; null goes back to the
// library's own.
void SetParticleRandom(MersenneTwister* random);
// Reseeds the library's own generator.
void SeedParticleRandom(uint32_t seed);

// 0 .. 32767: the draw behind every random value of the curves, particles
// and emitters.
int32_t ParticleRand15();
// 0 .. n - 1; 0 when n is not above 0.
int32_t ParticleRandBelow(int32_t n);

}
