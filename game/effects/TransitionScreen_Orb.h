#pragma once

#include "effects/TransitionScreen.h"

namespace Lark
{

// Darkens the window while an orb grows from its centre.
class TransitionScreen_Orb : public TransitionScreen
{
public:
    TransitionScreen_Orb(TransitionHost* app, Callback nextScreen, bool soundFlag);
    // The game application and one of its member functions (null: none).
    template <class App>
    TransitionScreen_Orb(App* app, void (App::*nextScreen)(), bool soundFlag)
        : TransitionScreen_Orb(nullptr, BindAppCallback(app, nextScreen), soundFlag)
    {
        AdoptHost(std::make_unique<AppTransitionHost<App>>(app));
    }
    void Draw(Graphics* g) override;
};

}
