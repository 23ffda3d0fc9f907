#pragma once

#include "app/LarkAppBase.h"

namespace Lark
{

// Glimmerfall's application: its names, its settings key and its 1024 x 768
// logical screen. The game's screens and parts join it as they are built.
class MyApp : public LarkAppBase
{
public:
    MyApp();
    ~MyApp() override;
};

}
