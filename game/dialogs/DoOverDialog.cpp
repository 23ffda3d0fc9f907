#include "dialogs/DoOverDialog.h"

#include "app/LarkAppBase.h"
#include "common/LocStrings.h"
#include "core/OakException.h"
#include "dialogs/DoOverButton.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "levels/LevelInstance.h"
#include "play/GameLogic.h"

#include <algorithm>

namespace Lark
{

namespace
{
constexpr int kHeaderText = 349;
constexpr int kBodyText = 350;
constexpr int kKeepText = 351;
constexpr int kTakeBackText = 352;
constexpr int kButtonGap = 10;    // from the dialog's centre line to each button
constexpr int kButtonBottom = 20; // from the dialog's bottom edge
constexpr int kTextGap = 10;      // from the body text to the buttons' tops
constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 768;
}

DoOverDialog::DoOverDialog(LevelInstance* level)
    : DoOverDialog(level, level != nullptr ? level->GetDoOverImage(0) : nullptr,
                   level != nullptr ? level->GetDoOverImage(1) : nullptr)
{
}

DoOverDialog::DoOverDialog(LevelInstance* level, MemoryImage* before, MemoryImage* now)
    : SimpleDialog(kDialogId, true, LarkString(), LarkString(), LarkString(), BUTTONS_NONE), mLevel(level)
{
    // The dimming covers the whole screen, outside the dialog's rectangle.
    mClip = false;
    Resize(mX, mY, kWidth, kHeight);
    mHeader = GetLocString(kHeaderText);
    mLines = GetLocString(kBodyText);
    mButtons[kTakeBackId] = new DoOverButton(kTakeBackId, this, before, kTakeBackText);
    mButtons[kKeepId] = new DoOverButton(kKeepId, this, now, kKeepText);
    DoOverButton* back = mButtons[kTakeBackId];
    DoOverButton* keep = mButtons[kKeepId];
    // The buttons stand below the header and body: a body of more lines
    // than the 300-pixel dialog leaves room for makes the dialog taller
    // rather than letting the pictures cover the text.
    const int height = std::max<int>(kHeight, GetTextBottom(kWidth) + kTextGap + back->mHeight + kButtonBottom);
    Resize(mX, mY, kWidth, height);
    const int y = height - back->mHeight - kButtonBottom;
    back->Resize(kWidth / 2 - back->mWidth - kButtonGap, y, back->mWidth, back->mHeight);
    keep->Resize(kWidth / 2 + kButtonGap, y, keep->mWidth, keep->mHeight);
    AddWidget(back);
    AddWidget(keep);
}

DoOverDialog::~DoOverDialog()
{
    for (DoOverButton*& button : mButtons)
    {
        RemoveWidget(button);
        delete button;
        button = nullptr;
    }
}

bool DoOverDialog::Open(LarkAppBase* app, GameLogic* logic, LevelInstance* level)
{
    if (app == nullptr || level == nullptr)
        return false;
    DoOverDialog* dialog = nullptr;
    try
    {
        dialog = new DoOverDialog(level);
    }
    catch (const OakException&)
    {
        return false;
    }
    dialog->Move(150, 100);
    app->AddDialogObject(dialog);
    dialog->FadeIn();
    if (logic != nullptr)
        logic->AddWidget(dialog);
    return true;
}

void DoOverDialog::ButtonDepress(int id)
{
    if (id != kTakeBackId && id != kKeepId)
    {
        SimpleDialog::ButtonDepress(id);
        return;
    }
    // The level kills this dialog while resolving: keep the level alive
    // through it. Keeping the result declines the do-over.
    RefPtr<LevelInstance> level = mLevel;
    level->CloseDoOverDialog(id == kKeepId);
}

void DoOverDialog::Draw(Graphics* g)
{
    g->PushState();
    g->SetColor(Color(0, 0, 0, kDimAlpha));
    g->FillRect(-mX, -mY, kDesignWidth, kDesignHeight);
    g->PopState();
    SimpleDialog::Draw(g);
}

}
