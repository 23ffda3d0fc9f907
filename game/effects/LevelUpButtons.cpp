// The board's three game buttons as the level-up award shows them: watch
// the replay at the left, replay the level in the middle, continue at the
// right, sliding up from below the screen.
#include "effects/LevelUpParticle.h"

#include "common/GameHelpers.h"
#include "common/ToolTipHelper.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "widgets/ButtonWidget.h"

namespace Lark
{

namespace
{

// Same width and height as the reference, x at the offset, top aligned.
constexpr int kBesideFlags = 16403;
constexpr int kButtonWidth = 150;
constexpr int kSlideFrames = 20;
constexpr int kBelowScreenY = 788;
enum
{
    kReplayLevel = 0,
    kWatchReplay = 1,
    kContinue = 2
};

// The text id is set only when the widget is a ButtonWidget whose tooltip is a ToolTipHelper;
// anything else is left unchanged.
void SetToolTip(Widget* widget, int textId)
{
    auto* button = dynamic_cast<ButtonWidget*>(widget);
    auto* tip = button != nullptr ? dynamic_cast<ToolTipHelper*>(button->mToolTip.Get()) : nullptr;
    if (tip != nullptr)
        tip->mTextId = textId;
}

}

// With no game or no board the slots keep whatever they held before.
void LevelUpParticle::FindButtons()
{
    Board* board = mGame != nullptr ? mGame->GetBoard() : nullptr;
    if (board == nullptr)
        return;
    mButtons[kReplayLevel] = board->GetGameButton(Board::kRestartButton);
    mButtons[kWatchReplay] = board->GetGameButton(Board::kReplayButton);
    mButtons[kContinue] = board->GetGameButton(Board::kNextLevelButton);
}

void LevelUpParticle::LayoutButtons(bool animated)
{
    Widget* replay = mButtons[kReplayLevel];
    Widget* watch = mButtons[kWatchReplay];
    Widget* next = mButtons[kContinue];
    // All three buttons are needed, because two of them are placed relative to the watch button.
    if (replay == nullptr || watch == nullptr || next == nullptr)
        return;
    const bool refresh = mServices.mDeveloperRefresh && mServices.mDeveloperRefresh();
    // In a developer refresh with the buttons still at or below y 768, the positions are not laid
    // out again; only tooltips, slides and states are redone.
    if (!(refresh && replay->mY >= 768))
    {
        // The award's own places: no margins kept from another layout.
        const int margin = IsTouchInterface() ? -40 : 0;
        for (Widget* button : mButtons)
            button->mInsets = BoxMargins(margin, margin, margin, margin);
        const int height = replay->mHeight > 0 ? replay->mHeight : 40;
        // The watch button sits 12 from the left with its bottom at 764; at the default height of
        // 40 its top is at 724.
        watch->Resize(12, 764 - height, kButtonWidth, height);
        replay->Layout(kBesideFlags, watch, 437, 0, 0, 0);
        // The offsets are taken from the watch button's x, so with the watch button at 12, replay
        // lands at 449 and continue at 874 - 12 + 12 = 874.
        next->Layout(kBesideFlags, watch, 874 - watch->mX, 0, 0, 0);
    }
    SetToolTip(replay, mFacts.mChallenge ? 407 : 406);
    SetToolTip(next, mFacts.mMissionGame ? 409 : 410);
    if (animated)
    {
        // Each button starts at y 788 and slides up to its laid-out y over 20 frames, staggered by
        // slot: replay level at once, watch after 10 frames, continue after 20.
        const int delays[3] = {0, 10, 20};
        for (int i = 0; i < 3; ++i)
        {
            Widget* button = mButtons[i];
            const float targetY = static_cast<float>(button->mY);
            button->Resize(button->mX, kBelowScreenY, button->mWidth, button->mHeight);
            mSlider.AddMoveY(button, targetY, kSlideFrames, delays[i], false);
        }
    }
    RefreshButtonVisibility();
    UpdateNetButtons();
}

void LevelUpParticle::RefreshButtonVisibility()
{
    const bool transition = mGame != nullptr && mGame->HasTransition();
    for (int i = 0; i < 3; ++i)
    {
        if (mButtons[i] == nullptr)
            continue;
        // Every button is hidden during a transition, and the replay-level button is also hidden
        // in a challenge.
        const bool shown = !transition && !(i == kReplayLevel && mFacts.mChallenge);
        if (mButtons[i]->mVisible != shown)
            mButtons[i]->SetVisible(shown);
    }
}

void LevelUpParticle::UpdateNetButtons()
{
    if (!mFacts.mNetDuel)
        return;
    const bool mayChoose = mServices.mLocalPlayerMayChoose && mServices.mLocalPlayerMayChoose();
    const bool ready = mServices.mBothPlayersReady && mServices.mBothPlayersReady();
    // Only the replay-level and continue buttons are gated; they are enabled only when the local
    // player may choose and both players are ready.
    for (int i : {kReplayLevel, kContinue})
        if (mButtons[i] != nullptr)
            mButtons[i]->SetDisabled(!(mayChoose && ready));
}

}
