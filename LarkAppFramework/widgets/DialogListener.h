#pragma once

namespace Lark
{

// Told by dialogs when one of their buttons goes down or is clicked. The
// defaults do nothing.
class DialogListener
{
public:
    virtual ~DialogListener() = default;

    virtual void DialogButtonPress(int dialogId, int buttonId)
    {
        (void)dialogId;
        (void)buttonId;
    }
    virtual void DialogButtonDepress(int dialogId, int buttonId)
    {
        (void)dialogId;
        (void)buttonId;
    }
};

}
