#pragma once

#include "effects/TransitionScreen.h"

namespace Lark
{

// A band comes down from the top led by the paddle, then the paddle sweeps
// the lower half; the same backwards after the midpoint.
class TransitionScreen_Paddle2 : public TransitionScreen
{
public:
    TransitionScreen_Paddle2(TransitionHost* app, Callback nextScreen, bool soundFlag);
    void Draw(Graphics* g) override;
};

}
