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
    // The game application and one of its member functions (null: none).
    template <class App>
    TransitionScreen_Paddle2(App* app, void (App::*nextScreen)(), bool soundFlag)
        : TransitionScreen_Paddle2(nullptr, BindAppCallback(app, nextScreen), soundFlag)
    {
        AdoptHost(std::make_unique<AppTransitionHost<App>>(app));
    }
    void Draw(Graphics* g) override;
};

}
