/*
 * Builds, lays out and runs the dialog that ends a challenge run. Layout sets the texts, centres
 * the dialog, makes the menu, new-run and hidden replay buttons, and fits the height. The height
 * depends on the score table, which is drawn once onto a null target to count its rows and to
 * measure the player's own row. Update rebuilds the buttons when the properties are reloaded and
 * shows the replay button. ButtonDepress either hands the choice to the game mode or closes the
 * dialog and moves the application on.
 */
#include "dialogs/EndLevelDialog.h"

#include "MyApp.h"
#include "app/LarkAppBase.h"
#include "common/GameDrawing.h"
#include "common/GameWidgets.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "dialogs/ChallengeTable.h"
#include "core/OakException.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "play/GameLogic.h"
#include "profiles/HighScoreList.h"
#include "progress/BulwarkProfile.h"
#include "net/NetMgr.h"
#include "text/StringFormat.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"

namespace Lark
{

namespace
{
constexpr int kMenuText = 93;
constexpr int kTitleText = 107;
constexpr int kNameHeading = 108;
constexpr int kScoreHeading = 109;
constexpr int kLevelHeading = 110;
constexpr int kLostHeader = 111;
constexpr int kCompletedHeader = 112;
constexpr int kCompletedBody = 113;
constexpr int kNewRunText = 116;
constexpr int kReplayTip = 408;
constexpr int kRankText = 300;
constexpr int kButtonWidth = 256;
constexpr int kReplayButtonWidth = 200;
constexpr int kReplayIconOffsetY = 10;
constexpr uint32_t kRuleColor = 0x05C8FF;
// The table's part of the preferred height: a fixed block, or by its rows
// when a long name of the player's own row needs the room.
constexpr int kTableHeight = 384;
// These three feed the long-name height: rows times kRowHeight plus kRowsBase, used once at least
// kLongNameRows rows were drawn and the own name is at least kLongNameWidth wide.
constexpr int kRowHeight = 25;
constexpr int kRowsBase = 259;
constexpr int kLongNameRows = 6;
constexpr int kLongNameWidth = 200;

// Splits a packed 0xRRGGBB value into its three channels; 0xFFFFFF gives (255, 255, 255).
Color RGB(uint32_t rgb)
{
    return Color(int32_t((rgb >> 16) & 0xFF), int32_t((rgb >> 8) & 0xFF), int32_t(rgb & 0xFF));
}

}

EndLevelDialog::EndLevelDialog(GameLogic* mode, bool completed)
    : SimpleDialog(kDialogId, true, LarkString(), LarkString(), LarkString(), BUTTONS_NONE),
      mMode(mode),
      mApp(mode != nullptr ? mode->GetApp() : nullptr),
      mNetMgr(mApp != nullptr ? mApp->mNetMgr : nullptr),
      mCompleted(completed)
{
    // Without an application the sound is chosen as for level 1.
    const int level = mApp != nullptr ? mApp->mChallengeNumber : 1;
    if (mMode != nullptr)
        mMode->PlaySound(GetClosingSound(completed, level), -1);
    Layout();
}

EndLevelDialog::~EndLevelDialog()
{
    RemoveButtons();
}

bool EndLevelDialog::Open(MyApp* app, GameLogic* mode, bool completed)
{
    if (app == nullptr || mode == nullptr)
        return false;
    // A completed run counts the level it has just passed.
    if (completed)
        ++app->mChallengeNumber;
    // The recording reads the challenge number, so it is raised for a completed run and lowered
    // again straight after. The dialog made below still sees the unchanged number for its closing
    // sound.
    app->RecordChallengeScore(false);
    if (completed)
        --app->mChallengeNumber;
    if (BulwarkProfile* player = app->GetCurrentProfile())
        player->SaveIfDirty();
    EndLevelDialog* dialog = nullptr;
    try
    {
        dialog = new EndLevelDialog(mode, completed);
    }
    catch (const OakException&)
    {
        return false;
    }
    app->AddDialogObject(dialog);
    dialog->SlideInFromTop();
    mode->AddWidget(dialog);
    return true;
}

// The sound is picked by the first rule that holds; for example, a run lost at level 7 fails the
// below-5 test and plays SOUND_PASSROUND.
int EndLevelDialog::GetClosingSound(bool completed, int level)
{
    if (completed)
        return SOUND_FANFARE3;
    if (level < 5)
        return SOUND_LOSE;
    if (level < 10)
        return SOUND_PASSROUND;
    if (level < 15)
        return SOUND_PASSLEVEL;
    return SOUND_HOLEINONE;
}

void EndLevelDialog::Layout()
{
    mWidth = kWidth;
    SetTexts();
    const int height = GetPreferredHeight(kWidth);
    // The dialog is centred on the 1024 x 768 design screen, so its 640 width puts it at x = 192.
    Resize((1024 - kWidth) / 2, (768 - height) / 2, kWidth, height);
    CreateButtons();
    CreateReplayButton();
    FitHeight();
}

void EndLevelDialog::SetTexts()
{
    if (mCompleted)
    {
        mHeader = GetLocString(kCompletedHeader);
        mLines = GetLocString(kCompletedBody);
    }
    else
    {
        mHeader = GetLocString(kLostHeader);
        mLines = LarkString();
    }
    if (gDialogSkin)
        gDialogSkin->FitDialog(this);
}

void EndLevelDialog::CreateButtons()
{
    if (!gDialogSkin)
        return;
    mMenuButton = gDialogSkin->CreateButton(kMenuButtonId, this, GetLocString(kMenuText), nullptr);
    mNewRunButton = gDialogSkin->CreateButton(kNewRunButtonId, this, GetLocString(kNewRunText), nullptr);
    // When the skin makes only one of the two, neither is placed or added.
    if (mMenuButton == nullptr || mNewRunButton == nullptr)
        return;
    // Both buttons take the menu button's height and sit 20 pixels above the bottom edge. Each is
    // 256 wide with a 6-pixel gap on either side of the centre, so on a 640 dialog the menu button
    // spans 58 to 314 and the new-run button 326 to 582.
    const int h = mMenuButton->mHeight;
    const int y = mHeight - h - 20;
    mMenuButton->Resize(mWidth / 2 - 262, y, kButtonWidth, h);
    mNewRunButton->Resize(mWidth / 2 + 6, y, kButtonWidth, h);
    AddWidget(mMenuButton);
    AddWidget(mNewRunButton);
}

void EndLevelDialog::CreateReplayButton()
{
    mReplayButton = CreateGameButton(kReplayButtonId, this, LarkString());
    if (mReplayButton == nullptr)
        return;
    mReplayButton->mIcon = IMAGE_LEVELUP_BUTTON_ICON_WATCHREPLAY;
    mReplayButton->mIconColorize = true;
    // Ten pixels below where the label would stand.
    mReplayButton->mIconOffsetY = kReplayIconOffsetY;
    // Only the width is set here; the position comes from the Move at the end.
    mReplayButton->Resize(mReplayButton->mX, mReplayButton->mY, kReplayButtonWidth, mReplayButton->mHeight);
    AttachToolTip(mReplayButton, kReplayTip);
    AddWidget(mReplayButton);
    // The button starts hidden and is shown by UpdateButtons on the next Update.
    mReplayButton->SetVisible(false);
    // Centred across the width, 100 pixels above the bottom edge; on a 640 dialog its left edge is
    // at 220.
    mReplayButton->Move((mWidth - kReplayButtonWidth) / 2, mHeight - mReplayButton->mHeight - 100);
}

void EndLevelDialog::FitHeight()
{
    // The 80 extra pixels are added only while connected, and the dialog is resized only when the
    // wanted height differs from the current one.
    int wanted = GetPreferredHeight(mWidth);
    if (IsNetConnected())
        wanted += kNetExtraHeight;
    if (wanted != mHeight)
        Resize(mX, mY, mWidth, wanted);
}

bool EndLevelDialog::IsNetConnected() const
{
    return mNetMgr != nullptr && mNetMgr->IsConnected();
}

void EndLevelDialog::RefreshNetState()
{
    FitHeight();
    mDirty = true;
}

int32_t EndLevelDialog::GetPreferredHeight(int32_t width)
{
    // Drawing the table also sets mDrawnRows, mOwnNameWidth and mTableTop as side effects.
    const int base = SimpleDialog::GetPreferredHeight(width);
    // The table is drawn once without a destination to count its rows.
    Graphics count(nullptr);
    DrawChallengeTable(&count);
    // With 8 rows and a wide own name the height is base + 25 * 8 + 259 = base + 459; otherwise it
    // is the fixed base + 384.
    if (mDrawnRows >= kLongNameRows && mOwnNameWidth >= kLongNameWidth)
        return base + kRowHeight * mDrawnRows + kRowsBase;
    return base + kTableHeight;
}

void EndLevelDialog::Draw(Graphics* g)
{
    SimpleDialog::Draw(g);
    // When a cached image exists, the table is not drawn again here.
    if (mCachedImage == nullptr)
        DrawChallengeTable(g);
}

void EndLevelDialog::DrawChallengeTable(Graphics* g)
{
    mDrawnRows = 0;
    mOwnNameWidth = 0;
    Font* titleFont = FONT_ACME_NORMAL_SHADOW;
    Font* rowFont = FONT_MEDIUM;
    if (titleFont == nullptr || rowFont == nullptr)
        return;
    const int w = mWidth;
    // The table starts at y = 100, or 30 pixels under the body text when there is one; the top is
    // kept for GetTableTop.
    int y0 = 100;
    if (!mLines.IsEmpty())
        y0 = mContentBottom + 30;
    mTableTop = y0;

    g->SetFont(titleFont);
    g->SetColor(RGB(0xFFFFFF));
    DrawTextCentered(g, GetLocString(kTitleText), (w - 20) / 2 + 10, y0);
    g->SetColor(RGB(kRuleColor));
    DrawHighlight(g, 20, y0 + 10, w - 40, 0);
    g->SetColor(RGB(0xFFFFFF));
    const int headings = y0 + titleFont->GetAscent() + 14;
    g->DrawString(GetLocString(kNameHeading), 40, headings);
    DrawTextRightAligned(g, GetLocString(kScoreHeading), w - 100, headings);
    DrawTextRightAligned(g, GetLocString(kLevelHeading), w - 20, headings);

    // The first row's baseline sits below the title's full height and a 16-pixel gap. Rows then
    // follow every row-font height plus 4 pixels.
    int y = y0 + titleFont->GetAscent() + titleFont->GetDescent() + 16 + rowFont->GetAscent();
    const int step = rowFont->GetHeight() + 4;
    g->SetFont(rowFont);
    for (const ChallengeTableRow& row : GetChallengeTableRows(mApp))
    {
        // The colour comes from the row's new flag and the update count, so it can change from
        // frame to frame.
        g->SetColor(ChallengeRowColor(row.mNew, mUpdateCount));
        // Ranked rows get a rank label and a name drawn with DrawTextSafe. A row without a
        // positive rank is the player's own best, which has no rank.
        if (row.mRank > 0)
        {
            g->DrawString(GetLocStringFormatted(kRankText, IntToLarkString(row.mRank)), 20, y);
            DrawTextSafe(g, row.mName, 40, y);
        }
        else
        {
            // The player's own best below the list.
            if (mDrawnRows >= 5)
                mOwnNameWidth = rowFont->StringWidth(row.mName);
            g->DrawString(row.mName, 40, y);
        }
        DrawTextRightAligned(g, FormatGroupedInt(row.mScore), w - 100, y);
        DrawTextRightAligned(g, IntToLarkString(row.mLevel), w - 20, y);
        y += step;
        ++mDrawnRows;
    }
}

void EndLevelDialog::UpdateButtons()
{
    // Makes the replay button visible on the first Update after it was created hidden.
    if (mReplayButton != nullptr && !mReplayButton->mVisible)
        mReplayButton->SetVisible(true);
}

void EndLevelDialog::RemoveButtons()
{
    // Each pointer is reset to null after deletion, so a later call, such as the destructor after
    // a reload, skips buttons already removed.
    for (DialogButton** button : {&mMenuButton, &mNewRunButton, &mReplayButton})
    {
        if (*button == nullptr)
            continue;
        RemoveWidget(*button);
        delete *button;
        *button = nullptr;
    }
}

void EndLevelDialog::Update()
{
    // On a properties reload the buttons are rebuilt and the layout is redone. The layout
    // recentres and refits the dialog, so the earlier rectangle is saved and put back to keep its
    // place and size.
    if (gPropertiesReloaded)
    {
        RemoveButtons();
        const Rect rect = GetRect();
        Layout();
        Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
    }
    SimpleDialog::Update();
    UpdateButtons();
}

void EndLevelDialog::ButtonDepress(int id)
{
    // Falls back to the global application when the dialog has no game application.
    LarkAppBase* app = mApp != nullptr ? static_cast<LarkAppBase*>(mApp) : gLarkApp;
    switch (id)
    {
    case kMenuButtonId:
        // When the game mode handles the menu button itself, the dialog is neither closed nor
        // quitting to the menu.
        if (mMode != nullptr && mMode->HandleMenuButton(0))
            return;
        if (app != nullptr)
            app->KillDialogObject(this);
        if (mApp != nullptr)
            mApp->QuitToMainMenu();
        break;
    case kNewRunButtonId:
        if (app != nullptr)
            app->KillDialogObject(this);
        if (mApp != nullptr)
            mApp->StartBoard(true);
        break;
    case kReplayButtonId:
        // Starting the replay leaves the dialog open.
        if (mMode != nullptr)
            mMode->StartReplayPlayback();
        break;
    default:
        SimpleDialog::ButtonDepress(id);
        break;
    }
}

}
