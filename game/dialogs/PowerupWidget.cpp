/*
 * Shows a horizontal row of power-up toggle buttons for one profile, built from the level list's
 * power-up order and the number unlocked at the maximum progress, with an optional shuffle button
 * in front. Clicks go through ToggleButton, which keeps the picks in selection order and drops the
 * oldest when the limit is full. The resulting mask is written to the profile, sent over the
 * network, and may raise a one-time hint. ApplySelection rebuilds the button states from the
 * profile's stored mask. Every outside service comes through the static sHooks function pointers,
 * each checked before it is called.
 */
#include "dialogs/PowerupWidget.h"

#include "common/PowerupPrecedence.h"
#include "common/ResourceIds.h"
#include "dialogs/IconButton.h"
#include "dialogs/PowerupButton.h"
#include "levels/LevelParser.h"
#include "progress/BulwarkProfile.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>

namespace Lark
{

// Shared by every widget; any hook left unset is skipped by its callers.
PowerupWidget::Hooks PowerupWidget::sHooks;

namespace
{
int CountBits(PowerupBits mask)
{
    // Counts the set bits in the mask's low 32 bits.
    return int(std::bitset<32>(uint32_t(mask)).count());
}
}

// A null profile falls back to the current-profile hook. If resource loading fails, the widget is
// marked unusable and builds no buttons, and Refresh then does nothing.
PowerupWidget::PowerupWidget(LarkAppBase* app, BulwarkProfile* profile, int mode)
    : mApp(app), mMode(mode), mProfile(profile)
{
    if (mProfile == nullptr && sHooks.mCurrentProfile)
        mProfile = sHooks.mCurrentProfile();
    if (sHooks.mLoadResources && !sHooks.mLoadResources())
    {
        mUsable = false;
        if (sHooks.mResourceError)
            sHooks.mResourceError();
        return;
    }
    BuildButtons();
    ApplySelection();
}

PowerupWidget::~PowerupWidget()
{
    RemoveButtons();
}

void PowerupWidget::RemoveButtons()
{
    mButtons.clear();
    mShuffleButton = nullptr;
    mSelectionOrder.clear();
    RemoveAllWidgets(true, false);
}

void PowerupWidget::Refresh()
{
    if (!mUsable)
        return;
    BuildButtons();
    ApplySelection();
}

// Mode 0 is resolved from context: 1 when the map screen exists, otherwise the selection dialog's
// mode, or 1 when that hook reports -1 or is unset.
int PowerupWidget::GetEffectiveMode() const
{
    if (mMode != 0)
        return mMode;
    if (sHooks.mMapScreenExists && sHooks.mMapScreenExists())
        return 1;
    int dialogMode = sHooks.mSelectionDialogMode ? sHooks.mSelectionDialogMode() : -1;
    return dialogMode >= 0 ? dialogMode : 1;
}

void PowerupWidget::BuildButtons()
{
    RemoveButtons();
    const LevelParser* levels = sHooks.mLevelList ? sHooks.mLevelList() : nullptr;
    std::vector<PowerupBits> order;
    int unlocked = 0;
    bool shuffle = false;
    mChooseTwo = false;
    if (levels != nullptr)
    {
        levels->GetPowerupOrder(order);
        int progress = sHooks.mMaxProgress ? sHooks.mMaxProgress(GetEffectiveMode()) : 0;
        // The unlocked count is clamped to the order's size, so order[i] stays in range below.
        // This call also sets mChooseTwo and whether a shuffle button appears.
        unlocked = std::min<int>(levels->CountPowerupsUnlocked(progress, &mChooseTwo, &shuffle), int(order.size()));
    }
    mButtons.assign(size_t(unlocked), nullptr);
    // Buttons run left to right, each overlapping the previous one by kOverlap, and all share the
    // first button's vertical offset. The widget ends kEndSpace past the last button.
    int x = kFirstX;
    if (shuffle)
    {
        mShuffleButton = new IconButton(IMAGE_PW_BUTTON_SHUFFLE, kShuffleId, this, IMAGE_PW_BUTTON_SHUFFLE);
        mShuffleButton->SetToolTip(246, 247);
        mShuffleButton->mSoundId = SOUND_SHUFFLE;
        mShuffleButton->mOffsetDownImage = true;
        mShuffleButton->Resize(kFirstX, (kHeight - mShuffleButton->mHeight) / 2, mShuffleButton->mWidth,
                               mShuffleButton->mHeight);
        AddWidget(mShuffleButton);
        x = kFirstX + mShuffleButton->mWidth;
    }
    int y = 0;
    for (int i = 0; i < unlocked; ++i)
    {
        auto* button = new PowerupButton(i, this, order[size_t(i)]);
        if (i == 0)
            y = (kHeight - button->mHeight) / 2;
        button->Resize(x, y, button->mWidth, button->mHeight);
        AddWidget(button);
        mButtons[size_t(i)] = button;
        x += button->mWidth - kOverlap;
    }
    Resize(mX, mY, x + kEndSpace, kHeight);
}

void PowerupWidget::ResetButtons()
{
    // Empties the selection order and returns every button to unselected and enabled.
    mSelectionOrder.clear();
    for (PowerupButton* button : mButtons)
    {
        if (button->mSelected && button->mHovered)
            button->mSuppressHighlight = true;
        button->mSelected = false;
        button->MarkDirty();
        button->SetDisabled(false);
    }
}

void PowerupWidget::ApplySelection()
{
    ResetButtons();
    // Buttons whose bit is in the stored mask are toggled in row order without storing. The mask
    // that results is then written back, so bits with no unlocked button drop out of the profile.
    PowerupBits mask = mProfile != nullptr ? mProfile->GetSelectedPowerups() : 0;
    for (size_t i = 0; i < mButtons.size(); ++i)
        if ((mButtons[i]->mBit & mask) != 0)
            ToggleButton(int(i), false);
    StoreMask(GetSelectedMask());
}

PowerupBits PowerupWidget::GetSelectedMask() const
{
    PowerupBits mask = 0;
    for (PowerupButton* button : mButtons)
        if (button->mSelected)
            mask |= button->mBit;
    return mask;
}

void PowerupWidget::StoreMask(PowerupBits mask)
{
    // Writes only when the mask differs.
    if (mProfile != nullptr && mProfile->GetSelectedPowerups() != mask)
        mProfile->SetSelectedPowerups(mask);
}

// Keeps mSelectionOrder in step with the buttons: a pick is appended and a drop is removed, so the
// front always holds the oldest pick.
void PowerupWidget::SetButtonSelected(int index, bool selected)
{
    PowerupButton* button = mButtons[size_t(index)];
    if (button->mSelected == selected)
        return;
    button->mSelected = selected;
    if (button->mHovered)
        button->mSuppressHighlight = true;
    button->MarkDirty();
    if (selected)
        mSelectionOrder.push_back(index);
    else
        mSelectionOrder.remove(index);
}

void PowerupWidget::UpdateDisabledLooks()
{
    // Once the selected count reaches the limit, every unselected button is shown disabled.
    const bool full = CountSelected() >= GetLimit();
    for (PowerupButton* button : mButtons)
        button->SetDisabled(!button->mSelected && full);
}

void PowerupWidget::ToggleButton(int index, bool store)
{
    if (!IsIndex(index))
        return;
    MarkDirty();
    PowerupButton* button = mButtons[size_t(index)];
    // A right click always selects, while a left click toggles. For a target shown disabled, the
    // oldest picks are dropped until it is not. Example: at limit 2 with A then B picked, clicking
    // C drops A and picks C.
    const bool rightClick = button->mLastButton == BUTTON_RIGHT;
    const bool select = rightClick || !button->mSelected;
    while (select && button->mDisabledLook && !mSelectionOrder.empty())
    {
        SetButtonSelected(mSelectionOrder.front(), false);
        UpdateDisabledLooks();
    }
    SetButtonSelected(index, select);
    UpdateDisabledLooks();
    if (!store)
        return;
    PowerupBits mask = GetSelectedMask();
    StoreMask(mask);
    // A right click on a power-up with positive precedence moves it last in the profile's order.
    if (rightClick && mProfile != nullptr && mProfile->GetPowerupPrecedence(button->mBit, mask) > 0)
        mProfile->MovePowerupLast(button->mBit);
    NotifyNetwork();
    OfferHints(mask);
}

void PowerupWidget::NotifyNetwork()
{
    if (!sHooks.mNetConnected || !sHooks.mNetConnected())
        return;
    if (sHooks.mSendPowerupSelection)
        sHooks.mSendPowerupSelection(GetSelectedMask());
    if (sHooks.mSelectionDialogMode && sHooks.mSelectionDialogMode() >= 0)
    {
        if (sHooks.mSendNotReady)
            sHooks.mSendNotReady();
        if (sHooks.mRefreshDialogNetState)
            sHooks.mRefreshDialogNetState();
    }
}

void PowerupWidget::OfferHints(PowerupBits mask)
{
    // Only the first matching hint is offered, checked in this order; two ordered power-ups take
    // priority over the pairs.
    if (CountBits(mask & kOrderedPowerups) == 2)
        ShowSelectionHint(25, 1048);
    else if (mask == (kPowerupBulletTime | kPowerupLaserBall))
        ShowSelectionHint(28, 1055);
    else if (mask == (kPowerupBulletTime | kPowerupExplosiveBall))
        ShowSelectionHint(27, 1054);
}

void PowerupWidget::ShowSelectionHint(int flag, int textId)
{
    // Each hint shows once per profile through its flag. Mode 0 inside an open dialog without the
    // map takes the dialog's mode, mode 3 shows no hint, and the hint is placed at the dialog's
    // centre when one is reported.
    if (mProfile == nullptr || mProfile->TestFlag(flag) || !sHooks.mShowHint)
        return;
    int mode = mMode;
    const bool mapExists = sHooks.mMapScreenExists && sHooks.mMapScreenExists();
    const int dialogMode = sHooks.mSelectionDialogMode ? sHooks.mSelectionDialogMode() : -1;
    if (mode == 0 && dialogMode >= 0 && !mapExists)
        mode = dialogMode;
    if (mode == 3)
        return;
    Point centre;
    const bool atDialog = dialogMode >= 0 && sHooks.mSelectionDialogCentre && sHooks.mSelectionDialogCentre(centre);
    sHooks.mShowHint(mProfile, flag, textId, atDialog ? &centre : nullptr, this);
}

void PowerupWidget::SelectPowerup(PowerupBits bit)
{
    // Without choose-two the selection becomes just this bit. With choose-two, the other bits are
    // kept after trimming, and the counts use the profile's original mask.
    if (bit == kPowerupChooseTwo || bit == kPowerupShuffle || mProfile == nullptr)
        return;
    const PowerupBits read = mProfile->GetSelectedPowerups();
    PowerupBits m = read;
    if ((m & kPowerupBulletTime) != 0 && (bit == kPowerupLaserBall || bit == kPowerupExplosiveBall))
        m = (m & ~(kPowerupBulletTime | kPowerupBorder)) | kPowerupBorder;
    PowerupBits mask = bit;
    if (mChooseTwo)
    {
        if (CountBits(read & kOrderedPowerups) == 1 && (bit & kOrderedPowerups) != 0)
        {
            m &= ~kOrderedPowerups;
        }
        else if (CountBits(read) >= 2)
        {
            // Drops the first selected power-up in row order to make room.
            for (PowerupButton* button : mButtons)
            {
                if ((m & button->mBit) != 0)
                {
                    m &= ~button->mBit;
                    break;
                }
            }
        }
        mask = bit | m;
    }
    mProfile->SetSelectedPowerups(mask);
    ApplySelection();
}

void PowerupWidget::ClearSelection()
{
    if (mProfile != nullptr)
        mProfile->SetSelectedPowerups(0);
    ApplySelection();
}

bool PowerupWidget::FindFreeButton(int& index)
{
    for (size_t i = 0; i < mButtons.size(); ++i)
    {
        // Returns the first unselected, not disabled button in row order; index is untouched when
        // there is none.
        if (!mButtons[i]->mSelected && !mButtons[i]->mDisabledLook)
        {
            index = int(i);
            return true;
        }
    }
    return false;
}

Point PowerupWidget::GetButtonAnchor(PowerupBits bit)
{
    // The anchor is the top centre of the last button carrying the bit, the shuffle button for the
    // shuffle bit, or the widget itself when nothing matches.
    Widget* target = this;
    if (bit == kPowerupShuffle)
    {
        if (mShuffleButton != nullptr)
            target = mShuffleButton;
    }
    else
    {
        for (PowerupButton* button : mButtons)
            if (button->mBit == bit)
                target = button;
    }
    Point p = target->GetAbsPos();
    return Point(p.mX + target->mWidth / 2, p.mY);
}

int PowerupWidget::CountSelected() const
{
    return int(std::count_if(mButtons.begin(), mButtons.end(), [](PowerupButton* b) { return b->mSelected; }));
}

void PowerupWidget::SetHidden(bool hidden)
{
    mHidden = hidden;
    SetVisible(!hidden);
}

// One attempt after another fills the row in a random order up to the
// limit, until the selection differs from what it was (at most 50).
void PowerupWidget::Shuffle()
{
    const int n = int(mButtons.size());
    if (n == 0)
        return;
    std::vector<int> indices(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        indices[size_t(i)] = i;
    const PowerupBits before = mProfile != nullptr ? mProfile->GetSelectedPowerups() : GetSelectedMask();
    for (int attempt = 0; attempt < kShuffleAttempts; ++attempt)
    {
        ResetButtons();
        // Each attempt reshuffles the indices, toggles the first one unconditionally, and toggles
        // the rest only while they are not shown disabled. Each toggle stores the mask and
        // notifies the network.
        for (int p = 1; p < n; ++p)
            std::swap(indices[size_t(p)], indices[size_t(std::rand() % (p + 1))]);
        ToggleButton(indices[0], true);
        for (int p = 1; p < n; ++p)
            if (!mButtons[size_t(indices[size_t(p)])]->mDisabledLook)
                ToggleButton(indices[size_t(p)], true);
        const PowerupBits now = mProfile != nullptr ? mProfile->GetSelectedPowerups() : GetSelectedMask();
        if (now != before)
            break;
    }
}

void PowerupWidget::ButtonPress(int id)
{
    // Power-up buttons act on press; the shuffle button acts on release in ButtonDepress.
    if (IsIndex(id))
        ToggleButton(id, true);
}

void PowerupWidget::ButtonDepress(int id)
{
    if (id == kShuffleId)
        Shuffle();
}

void PowerupWidget::Draw(Graphics*) {}

void PowerupWidget::KeyChar(uint16_t) {}

void PowerupWidget::Update()
{
    Widget::Update();
    // Rebuilds the row on every update in which the developer-reload hook returns true.
    if (sHooks.mDeveloperReload && sHooks.mDeveloperReload())
        Refresh();
}

}
