#pragma once

#include "effects/TransitionScreen.h"

namespace Lark
{

// A two-bladed clock wipe around a turning paddle.
class TransitionScreen_Paddle : public TransitionScreen
{
public:
    TransitionScreen_Paddle(TransitionHost* app, Callback nextScreen, bool soundFlag);
    void Draw(Graphics* g) override;
};

}
