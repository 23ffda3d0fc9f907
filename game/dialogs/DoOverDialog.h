#pragma once
#include "core/RefPtr.h"
#include "widgets/SimpleDialog.h"

namespace Lark
{

class GameLogic;
class LarkAppBase;
class LevelInstance;

// The question after a failed shot whether to play it again. Its two
// answers close it through the level, which resolves the do-over.
class DoOverDialog : public SimpleDialog
{
public:
    static constexpr int kDialogId = 10;

    // level is held counted while the dialog lives.
    explicit DoOverDialog(LevelInstance* level);
    ~DoOverDialog() override;

    // Makes the dialog, places it over the play field, registers it with
    // the application and fades it in; false when it cannot be made (no
    // dialog skin).
    static bool Open(LarkAppBase* app, GameLogic* logic, LevelInstance* level);

    void ButtonDepress(int id) override;

private:
    RefPtr<LevelInstance> mLevel;
};

}
