#pragma once

#include "widgets/DialogButton.h"

namespace Lark
{

// The large thumbnail button of the do-over dialog: the dialog-button
// frame (three equal rows: normal, over, pressed), the thumbnail 5 pixels
// from the top and a label from the string table below it.
class DoOverButton : public DialogButton
{
public:
    static constexpr int kPlainWidth = 220;
    static constexpr int kPlainHeight = 190;

    Image* mThumbnail; // may be null; not owned

    DoOverButton(int32_t id, ButtonListener* listener, Image* thumbnail, int labelTextId);
    ~DoOverButton() override;

    void Draw(Graphics* g) override;
};

}
