#pragma once

#include "effects/TransitionScreen.h"

namespace Lark
{

// Darkens the window while an orb grows from its centre.
class TransitionScreen_Orb : public TransitionScreen
{
public:
    TransitionScreen_Orb(TransitionHost* app, Callback nextScreen, bool soundFlag);
    void Draw(Graphics* g) override;
};

}
