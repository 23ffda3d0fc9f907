#pragma once
#include "SimpleParticle.h"

namespace Lark
{

class SoundMgr;

// A firework rocket that rises from a start point of the 1024 x 768 screen
// towards a target point and bursts; kind -1 picks one at random. The sound
// player is not owned.
class Firework : public SimpleParticle
{
public:
    Firework(int startX, int startY, int targetX, int targetY, SoundMgr* sounds, int kind)
        : mStartX(startX), mStartY(startY), mTargetX(targetX), mTargetY(targetY), mSounds(sounds), mKind(kind)
    {
    }

    int mStartX;
    int mStartY;
    int mTargetX;
    int mTargetY;
    SoundMgr* mSounds;
    int mKind;
};

}
