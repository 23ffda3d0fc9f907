#pragma once
// STAND-IN for the main menu until the menus land: the menu background and
// the title, nothing to choose. Escape asks to quit.
#include "widgets/Widget.h"

namespace Lark
{

class MyApp;

class MainMenu : public Widget
{
public:
    explicit MainMenu(MyApp* app);
    void Draw(Graphics* g) override;
    void KeyDown(int32_t key) override;
    void MouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void StartSlideIn() {}

    MyApp* mApp; // not owned
};

}
