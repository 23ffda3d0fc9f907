#pragma once
#include "SimpleParticle.h"

namespace Lark
{

class MyBall;

// The ghost of a ball that drifts off and fades where the ball was, at
// three quarters of the ball's own fade. Screen units (1024 x 768).
class BallFadeParticle : public SimpleParticle
{
public:
    explicit BallFadeParticle(MyBall* ball);

    void DrawParticle(Graphics* g) override;
};

}
