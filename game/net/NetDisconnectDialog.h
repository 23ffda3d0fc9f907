#pragma once
#include "widgets/SimpleDialog.h"

namespace Lark
{

class LarkAppBase;

// The notice that the connection to the opponent was lost (dialog 21). Its
// button can be pressed only from its 50th update on, and it keeps itself
// the top dialog: a dialog opened over it is pushed behind it.
class NetDisconnectDialog : public SimpleDialog
{
public:
    static constexpr int kDialogId = 21;
    static constexpr int kEnableUpdate = 50;

    // app keeps the dialog list (may be null in tests).
    NetDisconnectDialog(LarkAppBase* app, const LarkString& opponentName);

    void Update() override;

private:
    LarkAppBase* mApp;
};

}
