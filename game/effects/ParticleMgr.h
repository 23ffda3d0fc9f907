#pragma once
#include "ParticleSystem.h"

namespace Lark
{

// Ids (ParticleBase::mId) of the particles the game finds again in the
// board's manager; every other particle keeps id 0.
constexpr int kParticleIdPowerupHint = 1235; // the power-up mouse hint; the level removes them when it applies power-ups
constexpr int kParticleIdIntroText = 1236;   // a mission title line; faded out when a shot starts
constexpr int kParticleIdRelaxTrail = 1237;  // a trail of the relax background, counted by it
constexpr int kParticleIdLevelUp = 1238;     // the level-up award sequence

// The game's particles draw at priority 0; the result text of a shot at
// this one, over everything else in the manager.
constexpr int kResultTextPriority = 1000;

// The board's particle system: every effect of a game in progress lives in
// it. The board updates it once per game step and draws it with the level.
class ParticleMgr : public ParticleSystem
{
public:
    ParticleMgr();
    ~ParticleMgr() override;
};

}
