#include "dialogs/DoOverDialog.h"
#include "app/LarkAppBase.h"
#include "core/OakException.h"
#include "levels/LevelInstance.h"
#include "text/LarkString.h"

namespace Lark
{

DoOverDialog::DoOverDialog(LevelInstance* level)
    : SimpleDialog(kDialogId, false, LarkString("Do Over"), LarkString("Play this shot again?"), LarkString(),
                   BUTTONS_YES_NO)
    , mLevel(level)
{
}

DoOverDialog::~DoOverDialog() = default;

bool DoOverDialog::Open(LarkAppBase* app, GameLogic* logic, LevelInstance* level)
{
    (void)logic;
    DoOverDialog* dialog = nullptr;
    try
    {
        dialog = new DoOverDialog(level);
    }
    catch (const OakException&)
    {
        return false;
    }
    // Centred over the 800-unit play field, near its top.
    dialog->Move((800 - dialog->mWidth) / 2, 100);
    app->AddDialogObject(dialog);
    dialog->FadeIn();
    return true;
}

void DoOverDialog::ButtonDepress(int id)
{
    // The level closes this dialog; keep the level alive through it.
    RefPtr<LevelInstance> level = mLevel;
    level->CloseDoOverDialog(id != kFirstButtonId);
}

}
