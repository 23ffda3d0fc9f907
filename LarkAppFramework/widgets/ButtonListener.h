#pragma once

namespace Lark
{

// Told by buttons about what happens to them, under the button's id. Every
// default does nothing (ButtonPressCount forwards to ButtonPress).
class ButtonListener
{
public:
    virtual ~ButtonListener() = default;

    virtual void ButtonPress(int id) { (void)id; }
    // Pressed, or auto-repeating; clickCount is the signed click code.
    virtual void ButtonPressCount(int id, int clickCount)
    {
        (void)clickCount;
        ButtonPress(id);
    }
    // Released over the button: the click.
    virtual void ButtonDepress(int id) { (void)id; }
    // Once per update while held over the button.
    virtual void ButtonDownTick(int id) { (void)id; }
    virtual void ButtonMouseEnter(int id) { (void)id; }
    virtual void ButtonMouseLeave(int id) { (void)id; }
    virtual void ButtonMouseMove(int id, int x, int y)
    {
        (void)id;
        (void)x;
        (void)y;
    }
};

}
