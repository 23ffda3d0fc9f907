// The power-up selection dialog: construction, layout, buttons and update.
#include "dialogs/PowerupDialog.h"

#include "MyApp.h"
#include "app/LarkAppBase.h"
#include "common/GameDrawing.h"
#include "common/GameHelpers.h"
#include "common/GameWidgets.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "dialogs/PowerupWidget.h"
#include "files/PathUtil.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "play/GamePad.h"
#include "play/MissionLogic.h"
#include "play/RelaxLogic.h"
#include "progress/BulwarkProfile.h"
#include "net/NetMgr.h"
#include "text/StringFormat.h"
#include "widgets/ButtonWidget.h"
#include "widgets/ComboBox.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"

#include <algorithm>

namespace Lark
{

namespace
{
// Shared by every dialog. It starts at -1, so the first dialog made after a reset increments it to
// 0.
int gPowerupDialogCount = -1;

// Localized string ids passed to GetLocString.
constexpr int kOkText = 287;
constexpr int kReadyText = 70;
constexpr int kLevelSelectText = 288;
constexpr int kNextLevelText = 289;
constexpr int kMenuText = 290;
constexpr int kMissionSelectText = 291;
constexpr int kBestShotsText = 117;
constexpr int kBestScoreText = 118;
constexpr int kPerfectShotsText = 119;

}

// ---- Rules

int PowerupDialog::GetHeaderTextId(int mode)
{
    switch (mode)
    {
    case GameLogic::kModeMission:
        return 282;
    case GameLogic::kModeRelax:
        return 283;
    case GameLogic::kModeDuel:
        return 284;
    case GameLogic::kModeChallenge:
        // A challenge gets 0, so the constructor leaves mHeader empty and Layout skips the
        // header's width.
        return 0;
    case GameLogic::kModeMissionRun:
        return 286;
    default:
        return 281;
    }
}

int PowerupDialog::GetExtraButtonId(int mode, int challengeNumber, int levelsReached)
{
    if (mode == GameLogic::kModeChallenge && challengeNumber == 1)
        return kMenuId;
    if (mode == GameLogic::kModeMission && levelsReached >= 11)
        return kMissionSelectId;
    return 0;
}

int PowerupDialog::GetNetHintTextId(int dialogCount)
{
    // Normalises negative counts: -1 gives ((-1 % 3) + 3) % 3 = 2, so the result always lies in 86
    // to 88.
    const int n = ((dialogCount % 3) + 3) % 3;
    return 86 + n;
}

LarkString PowerupDialog::JoinNetHint(const LarkString& leadIn, const LarkString& tip)
{
    LarkString text = leadIn;
    // An empty lead-in counts as ending in a blank, so no blank is put before the tip.
    const uint32_t last = text.IsEmpty() ? ' ' : text.CharAt(text.Length() - 1);
    if (last != ' ' && last != '\n' && !tip.IsEmpty())
        text += " ";
    text += tip;
    return text;
}

void PowerupDialog::ResetPowerupDialogCount()
{
    gPowerupDialogCount = -1;
}

int PowerupDialog::GetPowerupDialogCount()
{
    return gPowerupDialogCount;
}

// ---- Construction

PowerupDialog::PowerupDialog(Board* board)
    : SimpleDialog(kDialogId, true, LarkString(), LarkString(), LarkString(), BUTTONS_NONE),
      mBoard(board),
      mApp(board != nullptr ? board->GetApp() : nullptr),
      mNetMgr(mApp != nullptr ? mApp->mNetMgr : nullptr)
{
    // Counted before anything else, so each dialog built bumps the shared count even if building
    // fails later.
    ++gPowerupDialogCount;
    mMode = board != nullptr ? board->GetGameMode() : 0;
    GameLogic* logic = board != nullptr ? board->GetLogic() : nullptr;
    // Relax logic copies its whole record; mission logic supplies only best shots and score; any
    // other logic leaves mRecord as constructed.
    if (auto* relax = dynamic_cast<RelaxLogic*>(logic))
        mRecord.CopyFrom(relax->GetRecord());
    else if (auto* mission = dynamic_cast<MissionLogic*>(logic))
    {
        mRecord.mBestShots = mission->GetRecordShots();
        mRecord.mBestScore = mission->GetRecordScore();
    }
    const int header = GetHeaderTextId(mMode);
    if (header > 0)
        mHeader = GetLocString(header);
    // A running y position: each Build step places its widgets at the cursor and advances it, so
    // these steps must run in this order.
    mLayoutCursor = 70;
    if (mMode == GameLogic::kModeChallenge)
        BuildThumbnails();
    else
        BuildViewButton();
    BuildSubHeader();
    if (mMode == GameLogic::kModeDuel)
        BuildDuelRows();
    else
        BuildSingleRow();
    if (mMode == GameLogic::kModeRelax || mMode == GameLogic::kModeDuel)
        BuildModeButtons();
    BuildOkButton();
    BuildExtraButton();
    // BuildOkButton and BuildExtraButton share one line without advancing the cursor; this adds
    // that line's height.
    mLayoutCursor += 50;
    // Positions were just assigned from x 0, so no recentring pass is needed.
    Layout(false);
}

PowerupDialog::~PowerupDialog()
{
    // DeleteChild removes each widget from the dialog before deleting it and nulls the holder, so
    // later null checks on these members stay valid.
    for (DialogButton*& button : mModeButtons)
        DeleteChild(button);
    for (ComboBox*& chooser : mChoosers)
        DeleteChild(chooser);
    for (PowerupWidget*& row : mRows)
        DeleteChild(row);
    DeleteChild(mOkButton);
    DeleteChild(mExtraButton);
    DeleteChild(mViewButton);
    for (ButtonWidget*& button : mThumbnailButtons)
        DeleteChild(button);
    mThumbnailButtons.clear();
}

int PowerupDialog::GetChallengeNumber() const
{
    // Without an app the challenge number is 1, which makes GetExtraButtonId treat a challenge as
    // the first one.
    return mApp != nullptr ? mApp->mChallengeNumber : 1;
}

bool PowerupDialog::IsNetConnected() const
{
    return mNetMgr != nullptr && mNetMgr->IsConnected();
}

void PowerupDialog::BuildSubHeader()
{
    BulwarkProfile* player = mApp != nullptr ? mApp->GetCurrentProfile() : nullptr;
    GameLogic* logic = mBoard != nullptr ? mBoard->GetLogic() : nullptr;
    switch (mMode)
    {
    case GameLogic::kModeMission:
        mSubHeader = GetRankTitleText(player != nullptr ? player->GetCurrentLevel() : 0);
        break;
    case GameLogic::kModeRelax:
    {
        LevelInstance* level = logic != nullptr ? logic->GetLevel() : nullptr;
        int number = 0;
        if (level != nullptr && mApp != nullptr && mApp->mLevelParser != nullptr)
        {
            // The found flag is not read; a level missing from the list leaves number as
            // GetLevelNumber returns it.
            bool found = false;
            // The level list holds its levels by file name with extension;
            // without it every relax level would be named as the first one.
            number = mApp->mLevelParser->GetLevelNumber(GetPathFileName(level->GetFilePath(), false), &found);
        }
        mSubHeader = GetRankTitle(number);
        break;
    }
    case GameLogic::kModeMissionRun:
    {
        const MissionInfo* mission = logic != nullptr ? logic->GetCurrentMission() : nullptr;
        mSubHeader = LarkString(mission != nullptr ? mission->GetId() : std::string());
        break;
    }
    default:
        // Modes without a sub-header return before the cursor moves, so mSubHeaderY stays 0 and
        // Draw skips the sub-header and the record.
        return;
    }
    // For example, cursor 70 puts the sub-header at y 100 and moves the cursor to 115; with a
    // record, the record sits at 115 and the cursor moves to 175.
    mSubHeaderY = mLayoutCursor + 30;
    mLayoutCursor += 45;
    if (mRecord.HasResult())
    {
        mRecordY = mLayoutCursor;
        mLayoutCursor += 60;
    }
}

void PowerupDialog::BuildSingleRow()
{
    GameLogic* logic = mBoard != nullptr ? mBoard->GetLogic() : nullptr;
    LevelInstance* level = logic != nullptr ? logic->GetLevel() : nullptr;
    // A level without power-ups leaves mRows[0] null and adds only a 20-pixel gap.
    if (level != nullptr && !level->AllowsPowerups())
    {
        mLayoutCursor += 20;
        return;
    }
    mRows[0] = new PowerupWidget(mApp, nullptr, 0);
    mRows[0]->Move(0, mLayoutCursor);
    AddWidget(mRows[0]);
    // An empty or hidden row stays a child but is hidden and shrunk to zero height, so it adds
    // nothing to the bounds Layout measures.
    if (mRows[0]->mHidden || mRows[0]->mButtons.empty())
    {
        mRows[0]->SetVisible(false);
        mRows[0]->Resize(mRows[0]->mX, mRows[0]->mY, mRows[0]->mWidth, 0);
        mLayoutCursor += 20;
    }
    else
    {
        mLayoutCursor += mRows[0]->mHeight + 20;
    }
}

void PowerupDialog::BuildModeButtons()
{
    if (!gDialogSkin)
        return;
    static const int kIds[3] = {kMenuId, kLevelSelectId, kNextLevelId};
    static const int kTexts[3] = {kMenuText, kLevelSelectText, kNextLevelText};
    for (int i = 0; i < 3; ++i)
    {
        // If creation fails partway, the earlier buttons stay as children, but no sizing is done
        // and the cursor is not advanced.
        mModeButtons[i] = gDialogSkin->CreateButton(kIds[i], this, GetLocString(kTexts[i]), nullptr);
        if (mModeButtons[i] == nullptr)
            return;
        AddWidget(mModeButtons[i]);
    }
    // With no network manager both buttons stay enabled; the menu button is never disabled here.
    const bool mayChoose = mNetMgr == nullptr || mNetMgr->LocalPlayerMayChoose();
    mModeButtons[1]->SetDisabled(!mayChoose);
    mModeButtons[2]->SetDisabled(!mayChoose);
    // All three take the widest visible label plus 50 and stand 10 apart from x 0. For example,
    // width 150 gives x 0, 160 and 320.
    const int width = MaxVisibleButtonWidth(mModeButtons[0], mModeButtons[1], mModeButtons[2]) + 50;
    const int height = mModeButtons[0]->mHeight;
    mModeButtons[0]->Resize(0, mLayoutCursor, width, height);
    mModeButtons[1]->Resize(width + 10, mLayoutCursor, width, height);
    mModeButtons[2]->Resize(2 * (width + 10), mLayoutCursor, width, height);
    mLayoutCursor += 70;
}

void PowerupDialog::BuildOkButton()
{
    if (!gDialogSkin)
        return;
    mOkButton = gDialogSkin->CreateButton(kOkId, this, GetLocString(kOkText), nullptr);
    if (mOkButton == nullptr)
        return;
    // The cursor is not advanced here because BuildExtraButton may put a second button on the same
    // line.
    const int width = std::max(kOkMinWidth, mOkButton->GetLabelWidth() + 50);
    mOkButton->Resize(0, mLayoutCursor, width, mOkButton->mHeight);
    AddWidget(mOkButton);
    UpdateReadyLabel();
}

void PowerupDialog::BuildExtraButton()
{
    BulwarkProfile* player = mApp != nullptr ? mApp->GetCurrentProfile() : nullptr;
    const int id = GetExtraButtonId(mMode, GetChallengeNumber(), player != nullptr ? player->GetLevelsReached() : 0);
    // The extra button is sized and placed relative to OK, so it is skipped when OK could not be
    // made.
    if (id == 0 || !gDialogSkin || mOkButton == nullptr)
        return;
    mExtraButton = gDialogSkin->CreateButton(id, this, GetLocString(id == kMenuId ? kMenuText : kMissionSelectText),
                                             nullptr);
    if (mExtraButton == nullptr)
        return;
    // Both buttons take the same width. For example, OK at 256 and a 180-pixel label give 256
    // each, with the extra button at x 0 and OK at 266.
    const int width = std::max(mOkButton->mWidth, mExtraButton->GetLabelWidth() + 50);
    mExtraButton->Resize(0, mLayoutCursor, width, mOkButton->mHeight);
    mOkButton->Resize(width + 10, mLayoutCursor, width, mOkButton->mHeight);
    AddWidget(mExtraButton);
}

void PowerupDialog::Layout(bool recentre)
{
    Widget* centred[] = {mChoosers[0], mChoosers[1], mRows[0], mRows[1], mModeButtons[0], mModeButtons[1],
                         mModeButtons[2], mOkButton, mExtraButton};
    // Recentring first moves each group, and each single widget, back so it starts at x 0, keeping
    // the spacing inside each group, before the centring below.
    if (recentre)
    {
        // The mode buttons and the OK line move as groups.
        const int modeLeft = mModeButtons[0] != nullptr ? mModeButtons[0]->mX : 0;
        const int okLeft = mExtraButton != nullptr ? mExtraButton->mX : (mOkButton != nullptr ? mOkButton->mX : 0);
        for (Widget* widget : centred)
        {
            if (widget == nullptr)
                continue;
            int shift = widget->mX;
            if (widget == mModeButtons[0] || widget == mModeButtons[1] || widget == mModeButtons[2])
                shift = modeLeft;
            else if (widget == mOkButton || widget == mExtraButton)
                shift = okLeft;
            widget->Move(widget->mX - shift, widget->mY);
        }
    }
    // The bounds start at the origin, so the measured size always includes (0, 0) even if every
    // child lies further right or lower.
    Rect bounds(0, 0, 0, 0);
    for (Widget* child : mChildren)
    {
        const Rect r = child->GetRect();
        const int right = std::max(bounds.mX + bounds.mWidth, r.mX + r.mWidth);
        const int bottom = std::max(bounds.mY + bounds.mHeight, r.mY + r.mHeight);
        bounds.mX = std::min(bounds.mX, r.mX);
        bounds.mY = std::min(bounds.mY, r.mY);
        bounds.mWidth = right - bounds.mX;
        bounds.mHeight = bottom - bounds.mY;
    }
    int width = bounds.mWidth + 40;
    int height = bounds.mHeight + 20;
    int minWidth = mThumbnails.empty() ? kPlainMinWidth : kThumbnailMinWidth;
    EnsureFonts();
    if (!mHeader.IsEmpty() && mHeaderFont != nullptr)
        minWidth = std::max(minWidth, mHeaderFont->StringWidth(mHeader) + 150);
    if (mMode == GameLogic::kModeChallenge)
        minWidth = std::max(minWidth, kChallengeMinWidth);
    if (width < minWidth)
        width += (minWidth - width) / 2 * 2;
    height = std::max(height, kMinHeight);

    for (Widget* widget : {static_cast<Widget*>(mChoosers[0]), static_cast<Widget*>(mChoosers[1]),
                           static_cast<Widget*>(mRows[0]), static_cast<Widget*>(mRows[1])})
        if (widget != nullptr)
            widget->Move((width - widget->mWidth) / 2, widget->mY);
    if (mModeButtons[0] != nullptr && mModeButtons[2] != nullptr)
    {
        const int groupWidth = mModeButtons[2]->mX + mModeButtons[2]->mWidth - mModeButtons[0]->mX;
        // Shifts the whole group so its span is centred. For example, width 600, span 470 and
        // first x 0 give a shift of 65.
        const int shift = (width - groupWidth) / 2 - mModeButtons[0]->mX;
        for (DialogButton* button : mModeButtons)
            button->Move(button->mX + shift, button->mY);
    }
    if (mExtraButton != nullptr && mOkButton != nullptr)
    {
        if (mMode == GameLogic::kModeChallenge)
        {
            // In a challenge the two buttons each take half the width minus 50, 10 apart. For
            // example, width 700 gives 300 each, with OK 310 right of the extra button.
            const int half = width / 2 - 50;
            mExtraButton->Resize(mExtraButton->mX, mExtraButton->mY, half, mExtraButton->mHeight);
            mOkButton->Resize(mExtraButton->mX + half + 10, mExtraButton->mY, half, mExtraButton->mHeight);
        }
        const int groupWidth = mOkButton->mX + mOkButton->mWidth - mExtraButton->mX;
        const int shift = (width - groupWidth) / 2 - mExtraButton->mX;
        mExtraButton->Move(mExtraButton->mX + shift, mExtraButton->mY);
        mOkButton->Move(mOkButton->mX + shift, mOkButton->mY);
    }
    else if (mOkButton != nullptr)
    {
        mOkButton->Move((width - mOkButton->mWidth) / 2, mOkButton->mY);
    }
    // Centres the dialog horizontally in a 1024-wide design space. With mode buttons, the dialog
    // is placed so their row lands at y 512 (mode buttons at 300 put the dialog at 212); otherwise
    // it is centred in a height of 768.
    const int x = (1024 - width) / 2;
    const int y = mModeButtons[0] != nullptr ? 512 - mModeButtons[0]->mY : (768 - height) / 2;
    Resize(x, y, width, height);
}

// ---- Buttons

void PowerupDialog::CloseSelf()
{
    // Falls back to the global app when the dialog has no app of its own.
    if (mApp != nullptr)
        mApp->KillDialogObject(this);
    else if (gLarkApp != nullptr)
        gLarkApp->KillDialogObject(this);
}

void PowerupDialog::UpdateReadyLabel()
{
    if (mOkButton == nullptr || mMode != GameLogic::kModeDuel)
        return;
    // The label shows the ready text only in a connected duel whose local player activity is 0;
    // otherwise it shows OK.
    const bool ready = IsNetConnected() && mNetMgr != nullptr && mNetMgr->GetPlayerActivity(mNetMgr->GetLocalIndex()) == 0;
    mOkButton->mLabel = GetLocString(ready ? kReadyText : kOkText);
    mOkButton->mDirty = true;
}

void PowerupDialog::ButtonDepress(int id)
{
    GameLogic* logic = mBoard != nullptr ? mBoard->GetLogic() : nullptr;
    switch (id)
    {
    case kLevelSelectId:
        if (IsNetConnected() && mNetMgr != nullptr)
        {
            // The status is sent before the dialog is closed, so the other side hears of it first.
            mNetMgr->SendPlayerStatus(false, 1, false);
            UpdateReadyLabel();
        }
        CloseSelf();
        if (mApp != nullptr)
            mApp->ShowLevelScreen(std::string(), GameLogic::kModeRelax);
        break;
    case kNextLevelId:
        if (auto* relax = dynamic_cast<RelaxLogic*>(logic))
        {
            // The counted reference keeps the relax logic alive through CloseSelf and
            // PlayNextLevel.
            RefPtr<RelaxLogic> keep(relax);
            CloseSelf();
            relax->PlayNextLevel();
        }
        break;
    case kMenuId:
        // If the logic handles the menu button itself, the dialog stays open.
        if (logic != nullptr && logic->HandleMenuButton(0))
            break;
        CloseSelf();
        if (mApp != nullptr)
            mApp->QuitToMainMenu();
        break;
    case kMissionSelectId:
        CloseSelf();
        if (mApp != nullptr)
            mApp->ShowLevelScreen(std::string(), GameLogic::kModeMission);
        break;
    case kOkId:
        if (mMode == GameLogic::kModeDuel && IsNetConnected() && mNetMgr != nullptr)
        {
            // In a connected duel, OK sends the opposite of the current ready state and keeps the
            // dialog open; RefreshNetState closes it once both players are ready.
            const bool ready = mNetMgr->GetPlayerActivity(mNetMgr->GetLocalIndex()) == 0;
            mNetMgr->SendPlayerStatus(!ready, 1, true);
            UpdateReadyLabel();
            break;
        }
        SimpleDialog::ButtonDepress(id);
        break;
    default:
        SimpleDialog::ButtonDepress(id);
        break;
    }
}

void PowerupDialog::RefreshNetState()
{
    mDirty = true;
    UpdateReadyLabel();
    if (mNetMgr != nullptr && mNetMgr->AreBothPlayersReady())
        SimpleDialog::ButtonDepress(kOkId);
}

void PowerupDialog::RefreshPlayerPowerups(int player)
{
    // Only players 0 and 1 exist; a player without a row, such as player 1 outside a duel, is
    // ignored.
    if (player < 0 || player > 1 || mRows[player] == nullptr)
        return;
    mRows[player]->ApplySelection();
}

// ---- Update and drawing

void PowerupDialog::Update()
{
    SimpleDialog::Update();
    UpdatePreviewFade();
    if (mOkButton != nullptr)
    {
        // OK is disabled while the hint dialog is on top; SetDisabled is called only when the
        // state differs.
        const bool hint = IsTopDialog(kHintDialogId);
        if (mOkButton->mDisabled != hint)
            mOkButton->SetDisabled(hint);
    }
    UpdateHover();
    UpdateGamePad();
}

void PowerupDialog::UpdateGamePad()
{
    if (mMode != GameLogic::kModeRelax && mMode != GameLogic::kModeDuel)
        return;
    GamePad* pad = mApp != nullptr ? mApp->mGamePad.Get() : nullptr;
    if (pad == nullptr || !pad->mConnected)
        return;
    // At most one pad action per update: OK first, then next level, then menu.
    if (pad->Pressed(kPadOk))
        ButtonDepress(kOkId);
    else if (pad->Pressed(kPadNext))
        ButtonDepress(kNextLevelId);
    else if (pad->Pressed(kPadMenu))
        ButtonDepress(kMenuId);
}

void PowerupDialog::Draw(Graphics* g)
{
    // While animating, only the base dialog is drawn, without the view icon.
    if (IsAnimatingCached())
    {
        SimpleDialog::Draw(g);
        return;
    }
    // The contents are drawn only until the preview fade reaches kFadeSteps; the view icon below
    // is drawn regardless, so it stays visible while the board shows through.
    if (mPreview.GetFade() < PowerupPreview::kFadeSteps)
    {
        SimpleDialog::Draw(g);
        if (mMode == GameLogic::kModeDuel)
            DrawDuel(g);
        else if (mMode == GameLogic::kModeChallenge)
            DrawChallenge(g);
        if (mSubHeaderY > 0 && FONT_ACME_MEDIUM_OUTLINE_PLAIN != nullptr)
        {
            g->SetFont(FONT_ACME_MEDIUM_OUTLINE_PLAIN);
            g->SetColor(Color(255, 255, 255));
            DrawTextCentered(g, mSubHeader, mWidth / 2, mSubHeaderY);
        }
        DrawRecord(g);
    }
    DrawViewIcon(g);
}

void PowerupDialog::DrawRecord(Graphics* g)
{
    // A record y of 0 means BuildSubHeader reserved no space for a record.
    if (mRecordY <= 0 || FONT_ACME_NORMAL_OUTLINE_PLAIN == nullptr)
        return;
    LarkString text;
    if (mMode == GameLogic::kModeMissionRun)
    {
        // In a mission run, best shots is shown as the best level, using unlocalized literal
        // labels.
        text = FormatLarkString("Best Level: %d\n", mRecord.mBestShots);
        text += LarkString("Best Score: ");
        text += FormatGroupedInt(mRecord.mBestScore);
    }
    else
    {
        text = GetLocString(kBestShotsText);
        text += LarkString(" ");
        text += mRecord.GetShotsText(kPerfectShotsText);
        text += LarkString("\n");
        text += GetLocString(kBestScoreText);
        text += LarkString(" ");
        text += mRecord.GetScoreText();
    }
    g->SetFont(FONT_ACME_NORMAL_OUTLINE_PLAIN);
    g->SetColor(Color(255, 255, 255));
    // The text is wrapped across the full dialog width, starting at the reserved y.
    WriteWordWrapped(g, Rect(0, mRecordY, mWidth, 0), text, FONT_ACME_NORMAL_OUTLINE_PLAIN->GetLineSpacing(), 0);
}

}
