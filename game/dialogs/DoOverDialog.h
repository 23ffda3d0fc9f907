#pragma once
#include "core/RefPtr.h"
#include "widgets/SimpleDialog.h"

namespace Lark
{

class DoOverButton;
class GameLogic;
class LarkAppBase;
class LevelInstance;
class MemoryImage;

// The choice after a shot of a level with the DoOver power-up: two large
// picture buttons side by side, the level before the shot (button 0, take
// the shot back) and the level now (button 1, keep it). Play waits until
// the player has chosen; the level applies the choice and closes the
// dialog. Dialog id 10, 500 x 300, modal; the whole 1024 x 768 screen is
// dimmed behind it. Design coordinates; main thread only.
class DoOverDialog : public SimpleDialog
{
public:
    static constexpr int kDialogId = 10;
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 300;
    static constexpr int kTakeBackId = 0;
    static constexpr int kKeepId = 1;
    static constexpr int kDimAlpha = 128;

    // level is held counted while the dialog lives; its two do-over
    // pictures (not owned) must outlive the dialog, as the level keeps them.
    explicit DoOverDialog(LevelInstance* level);
    ~DoOverDialog() override;

    // Makes the dialog, places it at (150, 100), registers it with the
    // application, fades it in and hands it to the game mode; false when it
    // cannot be made (no dialog skin).
    static bool Open(LarkAppBase* app, GameLogic* logic, LevelInstance* level);

    void ButtonDepress(int id) override;
    void Draw(Graphics* g) override;

    DoOverButton* mButtons[2] = {nullptr, nullptr}; // children, owned

protected:
    // The pictures before the shot and now (either may be null; not
    // owned) given apart from the level's.
    DoOverDialog(LevelInstance* level, MemoryImage* before, MemoryImage* now);

private:
    RefPtr<LevelInstance> mLevel;
};

}
