/*
 * Shows one story from the host's story parser, panel by panel, as a full-screen widget that also
 * listens to its own buttons and dialogs. ShowPanel is the single place where story or panel
 * changes: it resets per-panel state, counts panels, places the buttons, and LoadPanel builds one
 * StoryText per element and starts the panel's music. Draw paints the picture, overlays, title and
 * page marks, then defers DrawOverlay for the texts. Button, dialog and debug-key handlers lead to
 * ShowPanel, ChangeStory, StartOrbAttack or Finish, which hands control to the host's map,
 * credits, tutorial or main menu. Once the orb attack has shown all its orbs it calls
 * OpenEndDialog, and that dialog's buttons come back through DialogButtonDepress.
 */
#include "screens/StoryScreen.h"

#include "common/GameHelpers.h"
#include "common/GameWidgets.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "common/ToolTipHelper.h"
#include "dialogs/IconButton.h"
#include "play/TutorialDialog.h"
#include "progress/BulwarkProfile.h"
#include "screens/ScreenHost.h"
#include "screens/StoryScreenOrbAttack.h"
#include "shell/StoryElement.h"
#include "shell/StoryParser.h"

#include "app/LarkAppBase.h"
#include "core/KeyAndBitHelpers.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "parse/Localizer.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

namespace Lark
{

namespace
{

// Ids of localized strings for GetLocString; kTrackWinning is a track number for PlayMusicTrack,
// and kCtrlS is the control character that a Ctrl+S press delivers to KeyChar.
constexpr int kTitleText = 357;
constexpr int kForwardText = 358;
constexpr int kBackText = 359;
constexpr int kLeaveProgressText = 360;
constexpr int kLeaveBrowseText = 361;
constexpr int kIntroFinishText = 362;
constexpr int kIntroBackText = 363;
constexpr int kEndDialogText = 364;
constexpr int kEndDialogHeader = 365;
constexpr int kCreditsText = 366;
constexpr int kTrackWinning = 4;
constexpr int kCtrlS = 19;

}

// Replay and browse both count as browsing: they show the story arrows, and Forward is disabled on
// the last panel instead of finishing.
StoryScreen::StoryScreen(ScreenHost* host, int story, int mode)
    : mHost(host), mMode(mode), mBrowsing(mode == kModeReplay || mode == kModeBrowse)
{
    // A pending rank-up on the current profile is cleared as soon as the screen is built, before
    // any panel shows.
    if (BulwarkProfile* profile = mHost->GetCurrentProfile())
        profile->SetRankUpPending(false);
    mHost->LoadResourceGroup("StoryScreen");
    // Input anywhere on the screen.
    mInsets = BoxMargins{-1000, -1000, -1000, -1000};
    // Fixed 1024 x 768 design size; the button and text layout constants assume it.
    Resize(0, 0, 1024, 768);
    // Buttons must exist before ShowPanel, because UpdateButtons returns early while mForward is
    // null.
    CreateButtons();
    // mStory starts at -1, so this first call always counts as a story change and clears the
    // started-track set.
    ShowPanel(story, 0);
}

StoryScreen::~StoryScreen()
{
    // Children, including a running orb attack, are removed before the host, which this screen
    // owns, is deleted.
    RemoveAllWidgets(true, false);
    delete mHost;
}

void StoryScreen::CreateButtons()
{
    // Forward and Back start with empty labels; UpdateButtons gives them labels and ids for each
    // panel.
    DialogSkin* skin = gDialogSkin.Get();
    mForward = skin->CreateButton(kForwardId, this, LarkString(), nullptr);
    mBack = skin->CreateButton(kBackId, this, LarkString(), nullptr);
    mNextStory = new IconButton(nullptr, kNextStoryId, this, IMAGE_UI_BUTTON_ARROW_RIGHT);
    mPreviousStory = new IconButton(nullptr, kPreviousStoryId, this, IMAGE_UI_BUTTON_ARROW_LEFT);
    mNextStory->SetVisible(mBrowsing);
    mPreviousStory->SetVisible(mBrowsing);
    mLeave = skin->CreateButton(kLeaveId, this,
                                GetLocString(mBrowsing ? kLeaveBrowseText : kLeaveProgressText), nullptr);
    // Leave width is its label plus 50 px, at least 100: a 30 px label gives 100, an 80 px label
    // gives 130.
    mLeave->Resize(mLeave->mX, mLeave->mY, std::max(int(mLeave->GetLabelWidth()) + 50, 100), mLeave->mHeight);
    mCredits = skin->CreateButton(kCreditsId, this, GetLocString(kCreditsText), nullptr);
    for (Widget* child :
         std::initializer_list<Widget*>{mForward, mBack, mNextStory, mPreviousStory, mLeave, mCredits})
        AddWidget(child);
    // At construction mStory is still -1 and mPanelCount 1, so this is a first placement that
    // ShowPanel redoes.
    UpdateButtons();
}

void StoryScreen::DeleteButtons()
{
    // The orb attack goes through RemoveOrbAttack first so that mOrbAttack is nulled before the
    // other children are removed.
    RemoveOrbAttack();
    RemoveAllWidgets(true, false);
    // Null pointers make UpdateButtons and ShowPanel's Back check skip the buttons until
    // CreateButtons runs again.
    mForward = mBack = mLeave = mCredits = nullptr;
    mNextStory = mPreviousStory = nullptr;
}

void StoryScreen::RemoveOrbAttack()
{
    if (mOrbAttack == nullptr)
        return;
    // Detached from the tree first; when an app exists, deletion is handed to SafeDeleteWidget
    // instead of a direct delete.
    RemoveWidget(mOrbAttack);
    if (gLarkApp != nullptr)
        gLarkApp->SafeDeleteWidget(mOrbAttack);
    else
        delete mOrbAttack;
    mOrbAttack = nullptr;
}

void StoryScreen::ShowPanel(int story, int panel)
{
    // Track memory lasts for one story, so moving between its panels does not restart a track
    // already playing unless an element asks.
    if (story != mStory)
        mStartedTracks.clear();
    MarkDirty();
    RemoveOrbAttack();
    mDialogCounter = 0;
    mStory = story;
    mPanel = panel;
    // Cleared before parsing, so a missing story or panel leaves a black screen with no texts and
    // a single panel.
    mPicture = nullptr;
    mPanelCount = 1;
    mTexts.clear();
    // Back shows from panel 1 on; UpdateButtons may still relabel it near the intro's end.
    if (mBack != nullptr)
        mBack->SetVisible(panel > 0);
    const StoryParser* parser = mHost->GetStoryParser();
    if (parser != nullptr && parser->GetPanel(story, panel) != nullptr)
    {
        // Example: with 6 parsed panels, the ending counts 5 outside replay, so Forward on panel 4
        // calls Finish.
        mPanelCount = parser->GetPanelCount(story);
        // The ending's last panel is seen only when replayed from the map.
        if (story == kEndingStory && mMode != kModeReplay)
            --mPanelCount;
        // Long texts keep clear of the buttons: place them for this panel first.
        UpdateButtons();
        // Rebuilds mTexts, may set mPicture and may start music.
        LoadPanel();
    }
    // The second call also covers the path where no panel was found, so the buttons always match
    // the reset state.
    UpdateButtons();
    if (gLarkApp != nullptr)
        gLarkApp->ClearUpdateBacklog(false);
}

void StoryScreen::LoadPanel()
{
    mTexts.clear();
    // Reached only from ShowPanel, after the parser and this panel were found.
    const StoryParser::Panel* panel = mHost->GetStoryParser()->GetPanel(mStory, mPanel);
    if (panel == nullptr || panel->empty())
        return;
    // The panel's first element alone decides the music. Example: if panels 0 and 1 both name
    // track 2, panel 0 starts it fresh and panel 1 lets it play on unless that element sets
    // mMusicRestart.
    const StoryElement* first = (*panel)[0].Get();
    if (first->mMusicType != StoryElement::kMusicNone)
    {
        const int track = first->mMusicType;
        const bool restart = first->mMusicRestart || mStartedTracks.count(track) == 0;
        mStartedTracks.insert(track);
        mHost->PlayMusicTrack(track, restart);
    }
    for (const RefPtr<StoryElement>& element : *panel)
    {
        // The first element with an image supplies the picture; later images in the same panel are
        // not used as the picture.
        if (mPicture == nullptr && !element->mImage.empty())
            mPicture = LoadStoryImage(element->mImage);
        // Every element gets a StoryText, even one without text; drawing filters by kind.
        mTexts.push_back(RefPtr<StoryText>(new StoryText(element.Get(), this)));
    }
}

Image* StoryScreen::LoadStoryImage(const std::string& name)
{
    // Names come from the data file: no folders that climb, no absolute path.
    if (!IsPlainDataName(name) || gLarkApp == nullptr)
        return nullptr;
    // Goes through mImageCache, so the screen holds the loaded picture and callers keep only a raw
    // pointer.
    const std::string path = ImagePath("story/" + name);
    return LoadCachedImage(mImageCache, path, path);
}

void StoryScreen::UpdateButtons()
{
    // No buttons exist before CreateButtons or after DeleteButtons.
    if (mForward == nullptr)
        return;
    // The intro's last four panels swap the roles: Forward becomes Finish and Back steps forward
    // toward the orb attack. Example: 10 panels, so from panel 6 on (6 + 1 >= 7).
    const bool introEnd = mStory == kIntroStory && mPanel + 1 >= mPanelCount - 3;
    mForward->mId = introEnd ? kFinishId : kForwardId;
    mForward->mLabel = GetLocString(introEnd ? kIntroFinishText : kForwardText);
    mBack->mId = introEnd ? kForwardId : kBackId;
    mBack->mLabel = GetLocString(introEnd ? kIntroBackText : kBackText);
    const bool last = mPanel + 1 >= mPanelCount;
    // Browsing stops on the last panel instead of leaving the story; a Finish button stays
    // enabled.
    mForward->SetDisabled(mBrowsing && last && mForward->mId != kFinishId);
    // Forward and Back share one width, the wider visible label plus 60 and at least 50. They are
    // placed right to left from x 999 with a 5 px gap, with their bottoms at y 743.
    const int width = std::max(MaxVisibleButtonWidth(mForward, mBack) + 60, 50);
    const int y = 743 - mForward->mHeight;
    mForward->Resize(999 - width, y, width, mForward->mHeight);
    mBack->Resize(mForward->mX - 5 - width, y, width, mForward->mHeight);
    mLeave->Move(25, y);
    const int creditsWidth = std::max(int(mCredits->GetLabelWidth()) + 50, 100);
    // Credits is centred: a width of 200 gives x 412.
    mCredits->Resize((1024 - creditsWidth) / 2, y, creditsWidth, mCredits->mHeight);
    // Credits shows only for the ending replayed from the map, on its first or last panel.
    mCredits->SetVisible(mStory == kEndingStory && mMode == kModeReplay && (mPanel == 0 || last));
    MarkDirty();
}

void StoryScreen::GetPageMarks(int& count, int& lit) const
{
    count = mPanelCount;
    lit = mPanel;
    // In the intro the last three panels add no marks, and the lit mark stops on the final one.
    // Example: 10 panels give 7 marks, and panel 8 lights mark 6.
    if (mStory == kIntroStory)
    {
        lit = std::min(mPanel, count - 4);
        count -= 3;
    }
    // An intro with fewer than three panels would give a negative count.
    if (count < 0)
        count = 0;
}

void StoryScreen::Draw(Graphics* g)
{
    // With a picture, overlays draw onto it; without one, the whole screen is black. The
    // background image is drawn after either.
    if (mPicture != nullptr)
    {
        g->DrawImage(mPicture, StoryText::kPictureX, StoryText::kPictureY);
        for (const RefPtr<StoryText>& text : mTexts)
            text->DrawOverlayPicture(g);
    }
    else
    {
        g->SetColor(Color(0, 0, 0));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    if (IMAGE_STORY_BACKGROUND != nullptr)
        g->DrawImage(IMAGE_STORY_BACKGROUND, 0, 0);
    Font* titleFont = GetScaledFont(FONT_HUGE_OUTLINE, 36);
    const int middle = mWidth / 2;
    if (titleFont != nullptr)
    {
        titleFont->SetLayerColorInt("outline", 0xFF0B2B52);
        g->SetFont(titleFont);
        g->SetColor(Color(0x29, 0xBB, 0xF7));
        // The title counts stories from 1: story 0 reads as 1.
        const LarkString title = GetLocStringFormatted(kTitleText, LarkString(std::to_string(mStory + 1)));
        g->DrawString(title, middle - g->StringWidth(title) / 2, 75);
    }
    int count = 0;
    int lit = 0;
    GetPageMarks(count, lit);
    if (count > 0 && IMAGE_UI_PAGEPIP_SMALL != nullptr)
    {
        Image* pip = IMAGE_UI_PAGEPIP_SMALL;
        // Marks are 12 px apart and centred: 7 marks give x0 = (1024 - 84 + 12) / 2 = 476, so the
        // centres run from 476 to 548. The lit mark uses cell 1.
        const int x0 = (mWidth - 12 * count + 12) / 2;
        for (int i = 0; i < count; ++i)
            g->DrawImageCell(pip, x0 + 12 * i - pip->GetCellWidth() / 2, 585 - pip->GetCellHeight() / 2,
                             i == lit ? 1 : 0);
    }
    // The arrows are placed once, while the previous arrow is still at x 0. They sit around a
    // title width measured with two wide digits, at least 280, so they do not move between
    // stories.
    if (mBrowsing && mPreviousStory != nullptr && mPreviousStory->mX == 0 && titleFont != nullptr)
    {
        g->SetFont(titleFont);
        const int half =
            std::max(g->StringWidth(GetLocStringFormatted(kTitleText, LarkString("WW"))), 280) / 2;
        mPreviousStory->Move(middle - half - mPreviousStory->mWidth - 10, 41);
        mNextStory->Move(middle + half + 10, 41);
    }
    // DrawOverlay, which draws the texts, runs in a deferred pass.
    DeferOverlay(0);
}

void StoryScreen::DrawOverlay(Graphics* g)
{
    for (const RefPtr<StoryText>& text : mTexts)
        text->DrawText(g);
}

Rect StoryScreen::GetBackButtonRect() const
{
    // An empty rect when the buttons are absent; StoryText's long-text layout measures against
    // this rect.
    if (mBack == nullptr)
        return Rect();
    return Rect(mBack->mX, mBack->mY, mBack->mWidth, mBack->mHeight);
}

int StoryScreen::GetLeaveButtonRight() const
{
    return mLeave != nullptr ? mLeave->mX + mLeave->mWidth : 0;
}

LarkString StoryScreen::GetPlayerName() const
{
    BulwarkProfile* profile = mHost->GetCurrentProfile();
    return profile != nullptr ? profile->mName : LarkString();
}

std::tm StoryScreen::GetLocalTime() const
{
    if (mFixedTimeSet)
        return mFixedTime;
    // Local time for the current moment, used in the "date" substitution.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void StoryScreen::StartOrbAttack(bool debug)
{
    // A running attack is replaced, never stacked.
    RemoveOrbAttack();
    mOrbAttack = new StoryScreenOrbAttack(this, debug);
    AddWidget(mOrbAttack);
}

void StoryScreen::OpenEndDialog()
{
    if (gLarkApp == nullptr)
        return;
    // An older end dialog is killed first, so only one is open.
    gLarkApp->KillDialog(kEndDialogId);
    TutorialDialog* dialog = new TutorialDialog(kEndDialogText, 0, -1);
    dialog->mId = kEndDialogId;
    dialog->mHeaderTextId = kEndDialogHeader;
    dialog->Show();
    // Its buttons report to DialogButtonDepress; the Yes button is renumbered so that handler can
    // tell it apart.
    dialog->mDialogListener = this;
    if (dialog->mYesButton != nullptr)
        dialog->mYesButton->mId = kEndDialogButtonId;
}

void StoryScreen::Finish()
{
    // Browse mode never finishes; its Leave quits to the main menu instead.
    if (mMode == kModeBrowse)
        return;
    if (mMode == kModeReplay)
    {
        mHost->ShowMapScreen(true, true);
        return;
    }
    // After the intro in progress mode, a profile with no level reached goes to the tutorial if
    // StartTutorial accepts; otherwise control falls through to the map.
    if (mStory == kIntroStory)
    {
        BulwarkProfile* profile = mHost->GetCurrentProfile();
        if (profile != nullptr && profile->GetLevelsReached() == 0 && mHost->StartTutorial(0, false))
            return;
    }
    if (mStory == kEndingStory)
    {
        mHost->PlayMusicTrack(kTrackWinning, false);
        mHost->ShowCreditsScreen(false);
        return;
    }
    mHost->ShowMapScreen(false, false);
}

void StoryScreen::ChangeStory(int step)
{
    BulwarkProfile* profile = mHost->GetCurrentProfile();
    // Stories 0 through rank are open and wrap both ways. Example: rank 3 gives 4 stories, so
    // Previous from 0 goes to 3 and Next from 3 goes to 0. Without a profile only story 0 is open.
    const int count = (profile != nullptr ? profile->GetRank() : 0) + 1;
    int story = mStory + step;
    if (story < 0)
        story = count - 1;
    else if (story >= count)
        story = 0;
    ShowPanel(story, 0);
}

void StoryScreen::ButtonDepress(int id)
{
    switch (id)
    {
    case kForwardId:
        // Past the last panel, the intro starts the orb attack and any other story finishes.
        if (mPanel + 1 < mPanelCount)
            ShowPanel(mStory, mPanel + 1);
        else if (mStory == kIntroStory)
            StartOrbAttack(false);
        else
            Finish();
        break;
    case kBackId:
        if (mPanel > 0)
            ShowPanel(mStory, mPanel - 1);
        break;
    case kNextStoryId:
        ChangeStory(1);
        break;
    case kPreviousStoryId:
        ChangeStory(-1);
        break;
    case kResetCounterId:
        // Resets the count DialogButtonDepress keeps for other end-dialog buttons.
        mDialogCounter = 0;
        break;
    case kFinishId:
        Finish();
        break;
    case kLeaveId:
        if (mMode == kModeBrowse)
            mHost->QuitToMainMenu();
        else
            Finish();
        break;
    case kCreditsId:
        mHost->PlayMusicTrack(kTrackWinning, false);
        mHost->ShowCreditsScreen(false);
        break;
    default:
        // Ids 8 to 21 jump to stories 0 to 13.
        if (id >= kFirstStoryId && id <= kFirstStoryId + 13)
            ShowPanel(id - kFirstStoryId, 0);
        break;
    }
}

void StoryScreen::DialogButtonDepress(int dialogId, int buttonId)
{
    (void)dialogId;
    // Any button closes the end dialog first.
    if (gLarkApp != nullptr)
        gLarkApp->KillDialog(kEndDialogId);
    if (buttonId == kEndDialogButtonId)
    {
        if (mMode == kModeReplay)
            mHost->ShowMapScreen(true, true);
        else
            mHost->QuitToMainMenu();
    }
    else if (buttonId == 1000)
        Finish();
    else if (mDialogCounter > 1)
        StartOrbAttack(false);
    else
        ++mDialogCounter;
}

void StoryScreen::KeyChar(uint16_t character)
{
    // The keys below work only in debug mode.
    if (!IsDebugMode())
        return;
    // A positive index from GetNumberKeyIndex jumps to story index - 1, panel 0.
    const int index = GetNumberKeyIndex(character, 20);
    if (index > 0)
    {
        ShowPanel(index - 1, 0);
        return;
    }
    switch (character)
    {
    case kCtrlS:
        ButtonDepress(kLeaveId);
        break;
    case 'm':
        if (mPanel > 0)
            ShowPanel(mStory, mPanel - 1);
        break;
    case 'n':
        if (mPanel + 1 < mPanelCount)
            ShowPanel(mStory, mPanel + 1);
        break;
    case 'o':
        StartOrbAttack(true);
        break;
    case 'q':
        mHost->QuitToMainMenu();
        break;
    default:
        break;
    }
}

void StoryScreen::Update()
{
    Widget::Update();
    // After a properties reload, the buttons are rebuilt and the panel re-laid out, except while
    // the end dialog is on top.
    if (gPropertiesReloaded && !IsTopDialog(kEndDialogId))
    {
        DeleteButtons();
        CreateButtons();
        ShowPanel(mStory, mPanel);
    }
}

void StoryScreen::RefreshAll()
{
    // Rebuilds the current panel from the parser.
    ShowPanel(mStory, mPanel);
}

}
