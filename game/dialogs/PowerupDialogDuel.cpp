// The power-up selection dialog in a duel: a profile chooser and a row per
// player, the win/loss texts and, in a network duel, the ready states.
#include "dialogs/PowerupDialog.h"

#include "MyApp.h"
#include "common/GameDrawing.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "dialogs/PowerupWidget.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "levels/LevelInstance.h"
#include "play/Board.h"
#include "play/DuelLogic.h"
#include "profiles/ProfileMgr.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "net/NetMgr.h"
#include "widgets/ComboBox.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

namespace Lark
{

namespace
{
constexpr int kReadyText = 67;
constexpr int kChoosingText = 68;
constexpr int kWatchingText = 69;
constexpr int kNetTipText = 85;

// Returns the duel profile of player 0 or 1. Any other index, or a null app, yields null, so
// callers can pass 1 - player without checking it first.
BulwarkProfile* DuelProfile(MyApp* app, int player)
{
    return app != nullptr && player >= 0 && player <= 1 ? app->mDuelProfiles[player].Get() : nullptr;
}

// Has the same range guard as DuelProfile, but reads the guest profile that a chooser falls back
// to when no named profile is picked.
BulwarkProfile* DefaultDuelProfile(MyApp* app, int player)
{
    return app != nullptr && player >= 0 && player <= 1 ? app->mGuestProfiles[player].Get() : nullptr;
}

}

// The default name comes first, then the remaining names in sorted order, with every entry equal
// to otherName removed so both players cannot hold the same profile. Example: default "Guest",
// names {"Bo","Al","Cy"}, other "Bo", own "Cy" gives {"Guest","Al","Cy"} with selected 2; an own
// name that is absent leaves selected at -1.
std::vector<LarkString> PowerupDialog::MakeChooserLines(const LarkString& defaultName, std::vector<LarkString> names,
                                                        const LarkString& otherName, const LarkString& ownName,
                                                        int& selected)
{
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&otherName](const LarkString& name) { return name == otherName; }),
                names.end());
    std::sort(names.begin(), names.end());
    std::vector<LarkString> lines;
    lines.push_back(defaultName);
    lines.insert(lines.end(), names.begin(), names.end());
    selected = -1;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i] == ownName)
        {
            selected = int(i);
            break;
        }
    }
    return lines;
}

// Creates a chooser and a power-up row for each player and stacks them downward from
// mLayoutCursor. If the skin yields no combo box, building stops before any rows exist.
void PowerupDialog::BuildDuelRows()
{
    const bool connected = IsNetConnected();
    if (connected && mNetMgr != nullptr)
    {
        mNetMgr->SendPlayerStatus(false, 1, true);
        UpdateReadyLabel();
    }
    if (!gDialogSkin)
        return;
    for (int i = 0; i < 2; ++i)
    {
        mChoosers[i] = gDialogSkin->CreateComboBox(i, this);
        if (mChoosers[i] == nullptr)
            return;
        mChoosers[i]->SetMissingCharReplacement('?');
        AddWidget(mChoosers[i]);
    }
    // Both choosers are filled before layout, and each fill leaves out the name the other player
    // holds.
    FillPlayerCombo(0);
    FillPlayerCombo(1);
    GameLogic* logic = mBoard != nullptr ? mBoard->GetLogic() : nullptr;
    LevelInstance* level = logic != nullptr ? logic->GetLevel() : nullptr;
    // A missing level counts as allowing power-ups. When power-ups are not allowed, the rows are
    // still created but are hidden and add no height.
    const bool powerups = level == nullptr || level->AllowsPowerups();
    BulwarkProfile* local = mApp != nullptr ? mApp->GetCurrentProfile() : nullptr;
    int y = mLayoutCursor + 10;
    int lastTop = y;
    int lastBottom = y;
    int rowsBottom = 0;
    for (int i = 0; i < 2; ++i)
    {
        ComboBox* chooser = mChoosers[i];
        // The row sits 10 pixels below its chooser, and the next chooser starts 30 pixels below
        // the row's bottom, or below the row's top when the row is hidden.
        chooser->Resize(0, y, kChooserWidth, chooser->mHeight);
        BulwarkProfile* profile = DuelProfile(mApp, i);
        mRows[i] = new PowerupWidget(mApp, profile, mMode);
        mRows[i]->Move(0, y + chooser->mHeight + 10);
        AddWidget(mRows[i]);
        // Over the network both choosers are locked. Only the row whose profile is the local
        // current profile keeps mouse input.
        if (connected)
        {
            chooser->SetDisabled(true);
            chooser->mAcceptsMouse = false;
            chooser->mMouseChildren = false;
            chooser->SetArrowVisible(false);
            if (profile != local)
            {
                mRows[i]->mAcceptsMouse = false;
                mRows[i]->mMouseChildren = false;
            }
        }
        int bottom = mRows[i]->mY;
        if (powerups)
            bottom += mRows[i]->mHeight;
        else
            mRows[i]->SetVisible(false);
        lastTop = mRows[i]->mY;
        lastBottom = bottom;
        // Tracks the lowest visible element, which is the row's bottom or, with rows hidden, the
        // chooser's bottom. DrawDuel uses it as the top of the network hint.
        rowsBottom = std::max(rowsBottom, powerups ? bottom : chooser->mY + chooser->mHeight);
        y = bottom + 30;
    }
    // Tab and back-tab both move between the two choosers.
    mChoosers[0]->mTabNext = mChoosers[1];
    mChoosers[0]->mTabPrevious = mChoosers[1];
    mChoosers[1]->mTabNext = mChoosers[0];
    mChoosers[1]->mTabPrevious = mChoosers[0];
    mLayoutCursor = y;
    // In a network duel the cursor moves to 100 pixels below the last row (or its top when
    // hidden), leaving room for the hint that DrawDuel centres there.
    if (connected)
    {
        mNetHintY = rowsBottom;
        mLayoutCursor = (powerups ? lastBottom : lastTop) + 100;
    }
}

void PowerupDialog::FillPlayerCombo(int player)
{
    ComboBox* chooser = player >= 0 && player <= 1 ? mChoosers[player] : nullptr;
    if (chooser == nullptr || mApp == nullptr)
        return;
    chooser->Clear();
    BulwarkProfile* own = DuelProfile(mApp, player);
    BulwarkProfile* other = DuelProfile(mApp, 1 - player);
    BulwarkProfile* fallback = DefaultDuelProfile(mApp, player);
    std::vector<LarkString> names;
    // Profile names come from the profile manager, and null entries are skipped.
    if (mApp->mProfileMgr != nullptr)
        for (const RefPtr<Profile>& profile : static_cast<ProfileMgr*>(mApp->mProfileMgr)->mProfiles)
            if (profile)
                names.push_back(profile->mName);
    // The other player's name is excluded only when that profile exists and has a nonnegative id;
    // the fallback's name heads the list.
    int selected = -1;
    // The other player's guest profile is never among the manager's.
    mChooserLines[player] =
        MakeChooserLines(fallback != nullptr ? fallback->mName : LarkString(), names,
                         other != nullptr && other->mId >= 0 ? other->mName : LarkString("\x01"),
                         own != nullptr ? own->mName : LarkString(), selected);
    if (selected < 0 && own != nullptr && IsNetConnected())
    {
        // The network opponent is no profile of this machine: its name
        // stands as its own line and its data stays its duel profile.
        mChooserLines[player].push_back(own->mName);
        selected = int(mChooserLines[player].size()) - 1;
    }
    for (const LarkString& line : mChooserLines[player])
        chooser->AddLine(line, false);
    if (selected < 0)
    {
        selected = 0;
        mApp->SetDuelProfile(player, fallback);
        RefreshDuelPlayers();
    }
    chooser->SetSelection(selected);
}

// Only duel logic has players to refresh; any other logic, or none, is ignored.
void PowerupDialog::RefreshDuelPlayers()
{
    GameLogic* logic = mBoard != nullptr ? mBoard->GetLogic() : nullptr;
    if (auto* duel = dynamic_cast<DuelLogic*>(logic))
        duel->RefreshPlayers();
}

void PowerupDialog::ListClicked(int id, int line, int clickCount)
{
    (void)clickCount;
    if (id < 0 || id > 1)
        return;
    const std::vector<LarkString>& lines = mChooserLines[id];
    LarkString name;
    if (line > 0 && size_t(line) < lines.size())
        name = lines[line];
    SetDuelPlayer(id, name);
}

void PowerupDialog::ListClosed(int id)
{
    (void)id;
    // Hands focus back to the dialog once the drop-down closes.
    if (mManager != nullptr)
        mManager->SetFocus(this);
}

// A changed profile is stored, the duel logic is refreshed, the two profiles are linked as
// opponents, the other chooser is refilled so its exclusion follows the new name, and this row
// takes the profile.
void PowerupDialog::SetDuelPlayer(int player, const LarkString& name)
{
    if (mApp == nullptr || player < 0 || player > 1)
        return;
    // This value is captured before the change so a shift in maximum progress, which decides how
    // many power-ups are unlocked, can be noticed afterwards.
    const int progress = mApp->GetMaxProfileProgress(mMode, false);
    BulwarkProfile* profile = nullptr;
    if (!name.IsEmpty() && mApp->mProfileMgr != nullptr)
        profile = dynamic_cast<BulwarkProfile*>(static_cast<ProfileMgr*>(mApp->mProfileMgr)->FindProfile(name, true));
    // An empty or unknown name resets the chooser to its first line and uses the guest profile.
    if (profile == nullptr)
    {
        if (mChoosers[player] != nullptr)
            mChoosers[player]->SetSelection(0);
        profile = DefaultDuelProfile(mApp, player);
    }
    // Stopping here keeps a repeated pick from refilling the other chooser or rebuilding rows.
    if (profile == DuelProfile(mApp, player))
        return;
    mApp->SetDuelProfile(player, profile);
    RefreshDuelPlayers();
    BulwarkProfile* first = DuelProfile(mApp, 0);
    BulwarkProfile* second = DuelProfile(mApp, 1);
    if (first != nullptr && second != nullptr)
    {
        first->SetOpponent(second->mId);
        second->SetOpponent(first->mId);
    }
    FillPlayerCombo(1 - player);
    if (mRows[player] != nullptr)
    {
        mRows[player]->mProfile = profile;
        mRows[player]->ApplySelection();
    }
    // With a new unlock level, every row rebuilds its buttons and reapplies its profile's
    // selection, then the dialog lays itself out again.
    if (mApp->GetMaxProfileProgress(mMode, false) != progress)
    {
        for (PowerupWidget* row : mRows)
        {
            if (row == nullptr)
                continue;
            row->BuildButtons();
            row->ApplySelection();
        }
        Layout(true);
    }
}

// A profile picked outside the choosers goes to player 1 when player 0's chooser shows anything
// but the default line, otherwise to player 0. That player's chooser is then refilled to show it.
void PowerupDialog::ProfileSelected(Profile* profile)
{
    if (profile == nullptr)
        return;
    const int player = mChoosers[0] != nullptr && mChoosers[0]->mSelectedIndex != 0 ? 1 : 0;
    SetDuelPlayer(player, profile->mName);
    FillPlayerCombo(player);
}

void PowerupDialog::DrawDuel(Graphics* g)
{
    Font* font = FONT_MEDIUM;
    if (font == nullptr)
        return;
    g->SetFont(font);
    g->SetColor(Color(255, 255, 255));
    const bool connected = IsNetConnected() && mNetMgr != nullptr;
    for (int i = 0; i < 2; ++i)
    {
        ComboBox* chooser = mChoosers[i];
        BulwarkProfile* profile = DuelProfile(mApp, i);
        if (chooser == nullptr)
            continue;
        // The win/loss text is right-aligned 10 pixels left of the chooser, on a baseline 10
        // pixels above its bottom.
        const int baseline = chooser->mY + chooser->mHeight - 10;
        if (profile != nullptr)
            DrawTextRightAligned(g, profile->GetCurrentWinLossRecord().GetText(0), chooser->mX - 10, baseline);
        if (!connected)
            continue;
        // Activity 0 shows kReadyText with a checkmark. Otherwise the local player shows
        // kChoosingText, a remote player with activity 2 shows kWatchingText, and any other remote
        // activity draws nothing.
        const int activity = mNetMgr->GetPlayerActivity(i);
        LarkString text;
        if (activity == 0)
            text = GetLocString(kReadyText);
        else if (i == mNetMgr->GetLocalIndex())
            text = GetLocString(kChoosingText);
        else if (activity == 2)
            text = GetLocString(kWatchingText);
        if (text.IsEmpty())
            continue;
        const int left = chooser->mX + chooser->mWidth + 10;
        Rect box(left, chooser->mY, mWidth - 10 - left, 0);
        const int measured = GetWordWrappedHeight(g, box.mWidth, text, 18);
        // Text under 27 pixels high (under one and a half 18-pixel lines) moves down 5 pixels, and
        // taller text moves up 5. Example: one line of 18 gives 36 < 54, so it moves down.
        box.mY += measured * 2 < 18 * 3 ? 5 : -5;
        WriteWordWrapped(g, box, text, 18, -1);
        if (activity == 0 && IMAGE_CHECKMARK != nullptr)
            g->DrawImage(IMAGE_CHECKMARK, left + font->StringWidth(text) + 5, box.mY);
    }
    // The hint is drawn only after BuildDuelRows stored a positive mNetHintY for a network duel.
    if (mNetHintY <= 0)
        return;
    EnsureFonts();
    if (mLinesFont == nullptr)
        return;
    const LarkString hint = JoinNetHint(GetLocString(kNetTipText), GetLocString(GetNetHintTextId(GetPowerupDialogCount())));
    g->SetFont(mLinesFont);
    g->SetColor(Color(255, 255, 255));
    const int spacing = mLinesFont->GetLineSpacing() - 3;
    const int bottom = mModeButtons[0] != nullptr ? mModeButtons[0]->mY : mHeight;
    const int width = mWidth - 40;
    const int height = GetWordWrappedHeight(g, width, hint, spacing);
    // The hint is centred between mNetHintY and the first mode button's top, or the dialog's
    // bottom. Example: 300, 400 and height 40 put it at y 330.
    WriteWordWrapped(g, Rect(20, mNetHintY + (bottom - mNetHintY - height) / 2, width, 0), hint, spacing, 0);
}

}
