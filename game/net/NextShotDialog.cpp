/*
 * Runs the dialog shown between the shots of a duel. The constructor takes the shooter's name, the
 * shot flag and whether this machine shoots from the duel logic once; later changes are not
 * reflected. In a network duel, Refresh (after a ready flag changes) and Update re-evaluate the
 * button's enabled state and the wait note through the session manager. Showing or hiding the note
 * resizes the dialog, and the Resize override then lifts the button to make room for the note
 * drawn by Draw.
 */
#include "net/NextShotDialog.h"

#include "common/LocStrings.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "levels/LevelInstance.h"
#include "net/NetDuelLogic.h"
#include "net/NetMgr.h"
#include "play/DuelLogic.h"
#include "widgets/DialogButton.h"

#include <algorithm>

namespace Lark
{

namespace
{

// The opponent's activity value that selects the "watching a replay" text 72.
constexpr int kStatusReplay = 3;

bool ShotFlag(DuelLogic* logic)
{
    return logic != nullptr && logic->GetLevel() != nullptr && logic->GetLevel()->IsRefundGiven();
}

LarkString ShooterName(DuelLogic* logic)
{
    return logic != nullptr ? logic->GetPlayerName(logic->GetCurrentPlayer()) : LarkString();
}

}

NextShotDialog::NextShotDialog(DuelLogic* logic)
    : SimpleDialog(kId, true, LarkString(), LarkString(), LarkString(), BUTTONS_FOOTER), mLogic(logic),
      mNetLogic(dynamic_cast<NetDuelLogic*>(logic)), mNetMgr(mNetLogic != nullptr ? mNetLogic->GetNetMgr() : nullptr)
{
    const bool flag = ShotFlag(logic);
    const LarkString name = ShooterName(logic);
    mHeader = name;
    mShowButton = mNetLogic == nullptr || mNetLogic->IsLocalTurn();
    // The shooter is asked to take the turn; the watching machine has
    // nothing to take and waits for the shooter.
    mLines = GetLocStringFormatted(mShowButton ? (flag ? 42 : 40) : 44, name);
    // The button's label follows the level's shot flag: 43 when it is set, 41 otherwise.
    if (mYesButton != nullptr)
        mYesButton->mLabel = GetLocString(flag ? 43 : 41);
    if (mYesButton != nullptr)
    {
        mYesButton->SetVisible(mShowButton);
        // This gives the same result as UpdateButtonEnabled: outside a network duel the button is
        // always enabled.
        mYesButton->SetDisabled(IsNetDuel() && !mNetMgr->IsTurnOpen() && !mNetMgr->AreBothPlayersReady());
    }
    // The dialog is centred in a 1024-pixel-wide design space: (1024 - 600) / 2 = 212.
    Resize((1024 - kWidth) / 2, kTop, kWidth, GetPreferredHeight(kWidth));
    DecideWaitNote();
}

NextShotDialog::~NextShotDialog() = default;

bool NextShotDialog::IsNetDuel() const
{
    return mNetLogic != nullptr && mNetMgr != nullptr;
}

bool NextShotDialog::IsButtonEnabled() const
{
    return mYesButton != nullptr && mShowButton && !mYesButton->mDisabled;
}

void NextShotDialog::UpdateButtonEnabled()
{
    if (mYesButton == nullptr)
        return;
    // In a network duel the shot may start once the turn is open or both players are ready.
    const bool enabled = !IsNetDuel() || mNetMgr->IsTurnOpen() || mNetMgr->AreBothPlayersReady();
    mYesButton->SetDisabled(!enabled);
}

void NextShotDialog::Refresh()
{
    UpdateButtonEnabled();
    DecideWaitNote();
    MarkDirty();
}

bool NextShotDialog::WantsWaitNote() const
{
    if (!IsNetDuel() || !mNetMgr->IsConnected())
        return false;
    // The note appears only after kWaitNoteDelay updates, while the opponent has not confirmed and
    // no turn is open.
    return !mNetMgr->IsPlayerReady(mNetMgr->GetRemoteIndex()) && mUpdateCount >= kWaitNoteDelay &&
           !mNetMgr->IsTurnOpen();
}

void NextShotDialog::DecideWaitNote()
{
    const bool wanted = WantsWaitNote();
    // The dialog is resized only when the wanted state flips, not on every update.
    if (wanted == mShowWaitNote)
        return;
    // The flag is set before Resize so that the override already knows whether to lift the button.
    mShowWaitNote = wanted;
    // The note adds 80 pixels to the preferred height.
    const int height = GetPreferredHeight(mWidth) + (wanted ? kWaitNoteGrow : 0);
    if (height != mHeight)
        Resize(mX, mY, mWidth, height);
}

LarkString NextShotDialog::GetWaitNoteText() const
{
    if (mNetMgr == nullptr)
        return LarkString();
    const int remote = mNetMgr->GetRemoteIndex();
    const int text = mNetMgr->GetPlayerActivity(remote) == kStatusReplay ? 72 : 71;
    return GetLocStringFormatted(text, mNetMgr->GetPlayerName(remote));
}

void NextShotDialog::Update()
{
    SimpleDialog::Update();
    DecideWaitNote();
}

int32_t NextShotDialog::GetPreferredHeight(int32_t width)
{
    const int32_t height = SimpleDialog::GetPreferredHeight(width);
    // A watcher's dialog has no button, so it is 40 pixels shorter.
    return mShowButton ? height : height - kNoButtonShrink;
}

void NextShotDialog::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    SimpleDialog::Resize(x, y, width, height);
    // When the note is shown, the button is moved up by the note's 80 pixels, leaving the bottom
    // band of the dialog for the note.
    if (mShowWaitNote && mYesButton != nullptr)
        mYesButton->Resize(mYesButton->mX, mYesButton->mY - kWaitNoteGrow, mYesButton->mWidth, mYesButton->mHeight);
}

void NextShotDialog::CacheImage()
{
    const bool visible = mYesButton != nullptr && mYesButton->mVisible;
    // The button is hidden while the base class caches the dialog's image, so that image never
    // includes it. Its visibility is then restored.
    if (mYesButton != nullptr)
        mYesButton->SetVisible(false);
    SimpleDialog::CacheImage();
    if (mYesButton != nullptr)
        mYesButton->SetVisible(visible);
}

void NextShotDialog::Draw(Graphics* g)
{
    SimpleDialog::Draw(g);
    if (!mShowWaitNote)
        return;
    Font* font = mLinesFont != nullptr ? mLinesFont : nullptr;
    if (font == nullptr)
        return;
    const LarkString text = GetWaitNoteText();
    g->SetFont(font);
    g->SetColor(GetColor(1));
    const int textHeight = Graphics::GetWordWrappedHeight(g, mWidth - 40, text);
    // For example, with a height of 300 and a 40-pixel note, the note is placed at max(200, 220) =
    // 220. A 100-pixel note would give max(200, 190) = 200, so the note's top never rises above
    // 100 pixels from the bottom.
    const int y = std::max(mHeight - 100, mHeight - 60 - textHeight / 2);
    g->WriteWordWrapped(Rect(20, y, mWidth - 40, textHeight + font->GetHeight()), text, -1, 0);
}

}
