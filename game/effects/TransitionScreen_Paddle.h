#pragma once

#include "effects/TransitionScreen.h"

namespace Lark
{

// A two-bladed clock wipe around a turning paddle.
class TransitionScreen_Paddle : public TransitionScreen
{
public:
    TransitionScreen_Paddle(TransitionHost* app, Callback nextScreen, bool soundFlag);
    // The game application and one of its member functions (null: none).
    template <class App>
    TransitionScreen_Paddle(App* app, void (App::*nextScreen)(), bool soundFlag)
        : TransitionScreen_Paddle(nullptr, BindAppCallback(app, nextScreen), soundFlag)
    {
        AdoptHost(std::make_unique<AppTransitionHost<App>>(app));
    }
    void Draw(Graphics* g) override;
};

}
