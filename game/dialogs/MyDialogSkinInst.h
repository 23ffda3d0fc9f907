#pragma once

#include "widgets/DialogSkinInst.h"

namespace Lark
{

class SimpleDialog;

// The game skin's decoration of one dialog: the dialog's frame, and on a
// dialog of at least 215 x 165 the four corner ornaments, drawn before the
// dialog's texts.
class MyDialogSkinInst : public DialogSkinInst
{
public:
    explicit MyDialogSkinInst(SimpleDialog* dialog);
    ~MyDialogSkinInst() override;

    void DrawBefore(Graphics* g) override;

private:
    SimpleDialog* mDialog; // not owned: the dialog holds this instance
};

}
