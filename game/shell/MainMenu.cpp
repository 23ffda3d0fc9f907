/*
 * Builds and runs the main menu widget: nine buttons whose ids are also the actions chosen in
 * ButtonDepress, lock colours and lock pictures taken from the current profile's levels reached, a
 * slide-in run by a WidgetSlider, and a sibling sparkles widget that can repaint the background's
 * sparkle corner alone. Update drives each frame: it follows profile changes, rebuilds after a
 * properties reload, steps the slide and tells the application when the slide ends, asks for a
 * name when there is no profile, and tries the pending announcement. While sliding, Draw uses the
 * loading screen's background and bar drawing. Debug builds add developer keys in KeyChar and
 * KeyDown.
 */
#include "shell/MainMenu.h"

#include "MyApp.h"
#include "common/GameDrawing.h"
#include "common/GameHelpers.h"
#include "common/GameWidgets.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "common/WidgetSlider.h"
#include "net/DuelModeSelectDialog.h"
#include "play/Board.h"
#include "play/BoardHooks.h"
#include "play/GameLogic.h"
#include "play/MissionLogic.h"
#include "play/TutorialDialog.h"
#include "common/SoundMgr.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "progress/PlayerFileNotices.h"
#include "progress/TrophyMgr.h"
#include "dialogs/TrophyDialog.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "net/NetConnectDialog.h"
#include "net/NetMgr.h"
#include "shell/LoadingScreen.h"

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "debug/StartupTiming.h"
#include "math/Interpolation.h"
#include "NetAddr.h"
#include "NetLibrary.h"
#include "widgets/ComboBox.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/FileDialogSettings.h"
#include "widgets/ListDialog.h"
#include "widgets/ListWidget.h"
#include "widgets/SimpleDialog.h"
#include "widgets/SimpleInputDialog.h"
#include "widgets/SimpleLabelButton.h"
#include "widgets/WidgetManager.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Lark
{

namespace
{
// Indexes into the widget manager's mKeyDown table, read by KeyHeld; kKeyFour equals the character
// code of the digit 4.
constexpr int kKeyShift = 16;
constexpr int kKeyControl = 17;
constexpr int kKeyAlt = 18;
constexpr int kKeyFour = 52;
// The application message after which HandleMessage recomputes the locks.
constexpr int kProgressChangedMessage = 31;
// Width given to the announcement dialog, which TestAnnouncement centres horizontally on the menu.
constexpr int kAnnouncementWidth = 600;

// Three label colours followed by three layer colours, the layout ApplyLabelColors reads;
// RefreshLocks swaps in kLocked for a locked mode.
const Color kUnlocked[6] = {Color(0x29, 0xBB, 0xF7), Color(0x62, 0xF4, 0xA1), Color(0x24, 0x83, 0x49),
                            Color(0x0B, 0x2B, 0x52), Color(0x06, 0x54, 0x20), Color(0x0C, 0x39, 0x1C)};
const Color kLocked[6] = {Color(0x42, 0x65, 0x6F), Color(0x62, 0x85, 0x8F), Color(0x32, 0x45, 0x5F),
                          Color(0x12, 0x30, 0x4C), Color(0x22, 0x40, 0x5C), Color(0x02, 0x20, 0x3C)};

// -1 when no dialog skin exists yet.
int SkinClickSound()
{
    return gDialogSkin ? gDialogSkin->mClickSoundId : -1;
}

// The cast is unchecked, so it may only be given SimpleLabelButtons (ids 0 to 3 here), and colors
// must hold six entries.
void ApplyLabelColors(ButtonWidget* button, const Color* colors)
{
    SimpleLabelButton* label = static_cast<SimpleLabelButton*>(button);
    for (int i = 0; i < 3; ++i)
    {
        label->mLabelColors[i] = colors[i];
        label->mLayerColors[i] = colors[3 + i];
    }
}

// Reads the manager's key table as it is now, so it reports a key held at this moment; false while
// there is no application or manager.
bool KeyHeld(int key)
{
    return gLarkApp != nullptr && gLarkApp->mWidgetManager != nullptr && gLarkApp->mWidgetManager->mKeyDown[key];
}

// The sparkles' two points with their turning speeds, radians per update.
struct SparklePoint
{
    int mX;
    int mY;
    double mSpeed;
};
// DrawSparkles multiplies each speed by the sparkle counter: after 100 counted updates the first
// point's big sparkle has turned 1 radian, the second's -0.8.
const SparklePoint kSparkles[2] = {{261, 153, 0.01}, {431, 310, -0.008}};
}

// A fixed 577 x 591 widget at the origin that takes no mouse input, so clicks reach the menu's
// buttons.
MainMenuSparkles::MainMenuSparkles(MainMenu* menu) : mMenu(menu)
{
    Resize(0, 0, 577, 591);
    mAcceptsMouse = false;
}

MainMenuSparkles::~MainMenuSparkles() = default;

// Skips painting when the menu itself drew during the same update, because MainMenu::Draw already
// painted background and sparkles and set mDrawStamp; otherwise it repaints both with no slide
// offset.
void MainMenuSparkles::Draw(Graphics* g)
{
    if (mDrawStamp == mMenu->mUpdateCount)
        return;
    if (IMAGE_MM_BACKGROUND != nullptr)
        g->DrawImage(IMAGE_MM_BACKGROUND, 0, 0);
    mMenu->DrawSparkles(g, 0);
}

// The sparkles widget exists from construction but joins a manager only in AddedToManager.
MainMenu::MainMenu(MyApp* app) : mApp(app), mSparkles(new MainMenuSparkles(this))
{
    BuildButtons();
}

MainMenu::~MainMenu()
{
    // Runs before mSlider.reset so DeleteButtons can still take each button's moves out of the
    // slider.
    DeleteButtons();
    mSlider.reset();
    // The sparkles widget is taken out of its manager before it is freed.
    if (mSparkles && mSparkles->mManager != nullptr)
        mSparkles->mManager->RemoveWidget(mSparkles.get());
    mSparkles.reset();
    // Frees the buffers of the background's left part and the bar pictures, which the menu draws
    // only during the slide-in.
    for (Image* image : {IMAGE_MM_BACKGROUND_LEFT, IMAGE_LOADING_LOADINGBAR, IMAGE_LOADING_LOADINGBAR_FILL})
        if (image != nullptr)
            image->ReleaseBuffers();
}

void MainMenu::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    // The sparkles become a sibling in the same manager, not a child of the menu, so they can be
    // marked dirty on their own.
    manager->AddWidget(mSparkles.get());
}

void MainMenu::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    manager->RemoveWidget(mSparkles.get());
}

void MainMenu::DeleteButtons()
{
    // Each owned button is removed, deleted and its slot nulled; empty slots are skipped, so
    // repeated calls do nothing more.
    for (ButtonWidget*& button : mButtons)
    {
        if (button == nullptr)
            continue;
        if (mSlider)
            mSlider->RemoveMoves(button);
        RemoveWidget(button);
        delete button;
        button = nullptr;
    }
}

// Rebuilds all nine buttons, discarding any slider and setting the slide counter to 0, then
// recolours and lays them out.
void MainMenu::BuildButtons()
{
    DeleteButtons();
    mSlider.reset();
    mSlideCounter = 0;
    for (int id = 0; id < 4; ++id)
    {
        // Ids 0 to 3 are the mode buttons; the caption is localized string 212 + id and the width
        // gets 10 pixels of padding.
        SimpleLabelButton* button = new SimpleLabelButton(FONT_HUGE_OUTLINE, GetLocString(212 + id), id, this, false);
        button->Resize(0, 0, button->mWidth + 10, button->mHeight);
        ApplyLabelColors(button, kUnlocked);
        button->mSecondLayerName = "Outline";
        button->mFadeOutSpeed = 0.15;
        button->mFadeInSpeed = 0.2;
        button->mSoundId = SkinClickSound();
        mButtons[id] = button;
    }
    for (int id = 4; id < 8; ++id)
    {
        // Ids 4 to 7 come from CreateGameButton with captions 216 to 219.
        mButtons[id] = CreateGameButton(id, this, GetLocString(212 + id));
        // Without a dialog skin (a screen made before loading ends) the
        // row keeps plain buttons of the same ids.
        if (mButtons[id] == nullptr)
        {
            mButtons[id] = new ButtonWidget(id, this);
            mButtons[id]->Resize(0, 0, kMainMenuBottomWidth, 40);
        }
    }
    // Id 8 is the change-player button, caption 220; RefreshLocks shows it only while a profile
    // exists.
    SimpleLabelButton* change = new SimpleLabelButton(FONT_ACME_NORMAL_SHADOW, GetLocString(220), 8, this, false);
    change->mLabelColors[0] = Color(0x29, 0xBA, 0xF5);
    change->mLabelColors[1] = Color(0x62, 0xF4, 0xA1);
    change->mLabelColors[2] = Color(0x24, 0x83, 0x49);
    change->mFadeOutSpeed = 0.2;
    change->mFadeInSpeed = 0.2;
    change->mSoundId = SkinClickSound();
    // A click on the player caption above the button presses it too.
    change->mInsets.mTop = -50;
    change->Resize(0, 0, change->mWidth + 4, change->mHeight);
    mButtons[8] = change;
    // Every slot is filled at this point, so AddWidget is given no null.
    for (ButtonWidget* button : mButtons)
        AddWidget(button);
    // Position i of the bottom row holds the button whose id is kMainMenuBottomIds[i].
    for (int i = 0; i < 4; ++i)
        mBottomRow[i] = mButtons[kMainMenuBottomIds[i]];
    // RefreshLocks needs the buttons (it recolours ids 1 to 3 and sets id 8's visibility), and
    // LayOut needs their final widths.
    RefreshLocks();
    LayOut();
}

void MainMenu::LayOut()
{
    // Each column button is placed at GetMainMenuColumnLeft of its own width and
    // GetMainMenuColumnY of its id, keeping its size.
    for (int id : {8, 0, 1, 3, 2})
    {
        ButtonWidget* button = mButtons[id];
        button->Resize(GetMainMenuColumnLeft(button->mWidth), GetMainMenuColumnY(id), button->mWidth, button->mHeight);
    }
    // The bottom row is chained: the first gets the fixed position and width, each next starts at
    // the previous right edge with the same size, so with width W the fourth starts at
    // kMainMenuBottomX + 3W.
    ButtonWidget* first = mBottomRow[0];
    first->Resize(kMainMenuBottomX, kMainMenuBottomY, kMainMenuBottomWidth, first->mHeight);
    for (int i = 1; i < 4; ++i)
    {
        const ButtonWidget* before = mBottomRow[i - 1];
        mBottomRow[i]->Resize(before->mX + before->mWidth, before->mY, before->mWidth, before->mHeight);
    }
}

void MainMenu::RefreshLocks()
{
    // Without a profile the change button hides and the locks come from
    // ComputeMainMenuLocks(false, 0, false).
    BulwarkProfile* profile = mApp->GetCurrentProfile();
    mButtons[8]->SetVisible(profile != nullptr);
    // Trophies are checked only when the profile differs from the one last seen, not on every
    // refresh.
    if (profile != mProfile.Get())
    {
        mProfile = profile;
        if (profile != nullptr && mApp->mTrophyMgr != nullptr)
            mApp->mTrophyMgr->CheckTrophies(profile, -1, false);
    }
    mLocks = profile != nullptr
                 ? ComputeMainMenuLocks(true, profile->GetLevelsReached(), profile->HasReachedAllLevels())
                 : ComputeMainMenuLocks(false, 0, false);
    // Button 2 follows mChallengeLocked; buttons 1 and 3 both follow mRelaxLocked.
    ApplyLabelColors(mButtons[2], mLocks.mChallengeLocked ? kLocked : kUnlocked);
    ApplyLabelColors(mButtons[1], mLocks.mRelaxLocked ? kLocked : kUnlocked);
    ApplyLabelColors(mButtons[3], mLocks.mRelaxLocked ? kLocked : kUnlocked);
    MarkDirty();
}

void MainMenu::RefreshAll()
{
    BuildButtons();
}

void MainMenu::HandleMessage(int message, AppMessage* data)
{
    (void)data;
    if (message == kProgressChangedMessage)
        RefreshLocks();
}

// A fresh slider replaces any old one and the counter becomes 1, which Update takes as a running
// slide; column buttons drop from y -100 with per-id delays, the bottom row rises from mHeight +
// 20.
void MainMenu::StartSlideIn()
{
    mSlider.reset(new WidgetSlider());
    mSlideCounter = 1;
    for (int id : {2, 3, 1, 0, 8})
        mSlider->AddMoveFromY(mButtons[id], -100.0f, kMainMenuSlideFrames, GetMainMenuSlideDelay(id));
    for (int i = 0; i < 4; ++i)
        mSlider->AddMoveFromY(mBottomRow[i], static_cast<float>(mHeight + 20), kMainMenuSlideFrames,
                              kMainMenuBottomDelays[i]);
}

void MainMenu::Update()
{
    Widget::Update();
    // The update after the first drawn frame: that frame is on the screen.
    // With GLIMMER_STARTUP_TIMING set (scripts/startup-time.sh sets it) the
    // time is printed and the program ends, so that start-up can be timed.
    if (mFirstFrameDrawn && !mFirstFrameReported)
    {
        mFirstFrameReported = true;
        if (StartupTimingOn())
        {
            StartupMark("main menu's first frame");
            // Not Shutdown from inside this update, which would take the
            // menu down under it: the main loop completes the request.
            mApp->mShutdownFromThread = true;
        }
    }
    // The sparkles turn only while the window has focus and no dialog is open; marking only the
    // sparkles widget dirty repaints that corner.
    if (mApp->mHasFocus && mApp->GetDialogCount() == 0)
    {
        ++mSparkleCounter;
        mSparkles->MarkDirty();
    }
    // Catches a current-profile change made anywhere, without waiting for a message.
    if (mApp->GetCurrentProfile() != mProfile.Get())
    {
        RefreshLocks();
        MarkDirty();
    }
    // A properties reload rebuilds the buttons, which also ends any slide in progress.
    if (gPropertiesReloaded)
        BuildButtons();
    // The counter keeps rising for Draw's fades and offsets; the slide ends when there is no
    // slider or its Update returns false, and then the application is told.
    if (mSlideCounter > 0)
    {
        ++mSlideCounter;
        if (!mSlider || !mSlider->Update())
        {
            mSlider.reset();
            mSlideCounter = 0;
            mApp->OnMainMenuButtonsBuilt();
        }
        MarkDirty();
    }
    else if (mProfile == nullptr && mApp->GetDialogCount() == 0 && mApp->mProfileMgr != nullptr)
    {
        mApp->mProfileMgr->ShowNameDialog(false, GetLocString(173), nullptr);
        if (SimpleDialog* dialog = dynamic_cast<SimpleDialog*>(mApp->GetDialog(1)))
            dialog->ZoomIn();
    }
    // Stays pending until an attempt gets past the slide window and the file-notice check.
    if (mAnnouncementPending)
        TestAnnouncement();
}

// Shows at most one announcement per call, picked by SelectMainMenuAnnouncement from the counter,
// the locks and flags 9 and 10; closing it calls this again through DialogButtonDepress.
void MainMenu::TestAnnouncement()
{
    // Counter values 1 to 14 are the early slide and make it wait; from 15 on, or with no slide
    // (0), it may go on.
    if (mSlideCounter >= 1 && mSlideCounter <= 14)
        return;
    // What went wrong with the player's files is told first: the
    // announcement waits for its answer.
    if (mApp->GetDialog(PlayerFileNotices::kDialogId) != nullptr)
        return;
    // Cleared before the profile check, so without a profile the attempt is dropped rather than
    // retried.
    mAnnouncementPending = false;
    if (mProfile == nullptr)
        return;
    const int flag = SelectMainMenuAnnouncement(mSlideCounter, mLocks, mProfile->TestFlag(9), mProfile->TestFlag(10));
    if (flag == 0)
        return;
    // The chosen flag is set on the profile before the dialog opens.
    mProfile->SetFlag(flag, true);
    // Flag 9 uses title 226 and message 231; any other flag uses 225 and 232.
    const int title = flag == 9 ? 226 : 225;
    const int message = flag == 9 ? 231 : 232;
    Dialog* dialog = mApp->DoDialog(kAnnounceDialogId, true, GetLocString(title), GetLocString(message),
                                    GetLocString(227), 3);
    if (dialog == nullptr)
        return;
    dialog->mDialogListener = this;
    // With a menu 1024 wide the left edge is (1024 - 600) / 2 = 212; the height is the dialog's
    // preferred height at 600.
    dialog->Resize((mWidth - kAnnouncementWidth) / 2, dialog->mY, kAnnouncementWidth,
                   dialog->GetPreferredHeight(kAnnouncementWidth));
    if (SimpleDialog* simple = dynamic_cast<SimpleDialog*>(dialog))
        simple->SlideInFromTop();
}

bool MainMenu::DeveloperOverride() const
{
    // True only in debug mode with Control held at this moment.
    return IsDebugMode() && KeyHeld(kKeyControl);
}

void MainMenu::ShowLockedNotice(int textId)
{
    // No listener is set, so closing this notice calls nothing back here.
    Dialog* dialog = mApp->DoDialog(kLockedDialogId, true, GetLocString(228), GetLocString(textId),
                                    GetLocString(0), 3);
    if (SimpleDialog* simple = dynamic_cast<SimpleDialog*>(dialog))
        simple->SlideInFromTop();
}

void MainMenu::AskQuit()
{
    // No listener result except 1000 shuts down; the yes and no captions are replaced by strings
    // 224 and 1.
    Dialog* dialog = mApp->DoDialog(kQuitDialogId, true, GetLocString(222), GetLocString(223), LarkString(), 1);
    if (dialog == nullptr)
        return;
    dialog->mDialogListener = this;
    if (SimpleDialog* simple = dynamic_cast<SimpleDialog*>(dialog))
    {
        if (simple->mYesButton != nullptr)
            simple->mYesButton->mLabel = GetLocString(224);
        if (simple->mNoButton != nullptr)
            simple->mNoButton->mLabel = GetLocString(1);
        simple->SlideInFromTop();
    }
}

void MainMenu::StartDuelFromMenu()
{
    // Profiles are prepared first, then the Control shortcut, then the lock check, so the Control
    // path bypasses the duel lock.
    mApp->PrepareDuelProfiles();
    // Control alone opens the network listener only where network duels are
    // switched on (or developer keys work): never behind a disabled feature.
    if (DuelControlStartsNetDuel(KeyHeld(kKeyControl), mApp->mNetDuelEnabled, IsDebugMode()))
    {
        mApp->StartNetDuel();
        return;
    }
    if (const int text = GetLockedNoticeText(3, mLocks))
    {
        ShowLockedNotice(text);
        return;
    }
    if (mApp->mNetDuelEnabled)
    {
        // This machine or the network: the duel-mode choice.
        auto* dialog = new DuelModeSelectDialog(mApp);
        // Placed for a 1024-wide screen at y 100, not from the menu's own size.
        dialog->Resize((1024 - DuelModeSelectDialog::kWidth) / 2, 100, DuelModeSelectDialog::kWidth,
                       dialog->GetPreferredHeight(DuelModeSelectDialog::kWidth));
        mApp->AddDialog(DuelModeSelectDialog::kDialogId, dialog);
        return;
    }
    mApp->StartDuel(nullptr);
}

void MainMenu::ButtonDepress(int id)
{
    // Presses are ignored without a profile and for every positive slide counter.
    if (mProfile == nullptr || mSlideCounter >= 1)
        return;
    switch (id)
    {
    case 0:
        // In debug mode with Control, clears a pending rank-up and opens the map screen instead of
        // starting the adventure.
        if (DeveloperOverride())
        {
            mProfile->SetRankUpPending(false);
            mApp->ShowMapScreen(true, true);
        }
        else
            mApp->StartAdventure();
        break;
    case 1:
        // The developer path opens the level screen even while relax is locked.
        if (DeveloperOverride())
            mApp->ShowLevelScreen(std::string(), 2);
        else if (const int text = GetLockedNoticeText(1, mLocks))
            ShowLockedNotice(text);
        else
            mApp->StartRelax(nullptr);
        break;
    case 2:
        if (const int text = GetLockedNoticeText(2, mLocks))
            ShowLockedNotice(text);
        else
            mApp->StartBoard(true);
        break;
    case 3:
        StartDuelFromMenu();
        break;
    case 4:
        mApp->ShowTrophyScreen();
        break;
    case 5:
        BoardShowReplayFileDialog(false);
        break;
    case 6:
        BoardShowOptionsDialog();
        break;
    case 7:
        AskQuit();
        break;
    case 8:
        // Opens the profile manager's user dialog; profile changes from it are picked up by
        // Update.
        if (mApp->mProfileMgr != nullptr)
            mApp->mProfileMgr->ShowUserDialog(nullptr);
        break;
    default:
        break;
    }
}

void MainMenu::DialogButtonDepress(int dialogId, int result)
{
    if (dialogId == kQuitDialogId)
    {
        // Each dialog is killed before its result is acted on.
        mApp->KillDialog(kQuitDialogId);
        if (result == 1000)
            mApp->Shutdown();
    }
    else if (dialogId == kAnnounceDialogId)
    {
        mApp->KillDialog(kAnnounceDialogId);
        TestAnnouncement();
    }
    else if (dialogId == kMissionListDialogId)
    {
        std::string id;
        // The selection is read before KillDialog, while the list dialog is still there.
        if (auto* list = dynamic_cast<ListDialog*>(mApp->GetDialog(kMissionListDialogId)))
            id = list->GetSelectedText().ToStdString();
        mApp->KillDialog(kMissionListDialogId);
        // Only result 1000 with a non-empty selection and a level parser goes on.
        if (result != 1000 || id.empty() || mApp->mLevelParser == nullptr)
            return;
        // An id that has gone since the list was made is ignored.
        if (MissionInfo* mission = mApp->mLevelParser->GetMissionById(id))
            mApp->StartMissionRun(mission);
    }
}

void MainMenu::DrawSparkles(Graphics* g, int offsetX)
{
    // Nothing is drawn, not even the level readout, unless both sparkle pictures exist.
    if (IMAGE_MM_SPARKLE_BIG == nullptr || IMAGE_MM_SPARKLE_SMALL == nullptr)
        return;
    g->PushState();
    if (mSlideCounter > 0)
    {
        // During the slide the sparkles fade in with alpha = InterpolateInt(counter, 0, 255, 20);
        // colourizing stays on while alpha is 254 or less.
        const int alpha = InterpolateInt(mSlideCounter, 0, 255, 20);
        g->SetColor(Color(255, 255, 255, alpha));
        g->SetColorizeImages(alpha <= 254);
    }
    for (const SparklePoint& point : kSparkles)
    {
        // The small sparkle turns 1.3 times as fast in the opposite direction.
        const double angle = mSparkleCounter * point.mSpeed;
        const int x = point.mX + offsetX;
        g->DrawImageRotated(IMAGE_MM_SPARKLE_BIG, x - IMAGE_MM_SPARKLE_BIG->GetWidth() / 2,
                            point.mY - IMAGE_MM_SPARKLE_BIG->GetHeight() / 2, angle);
        g->DrawImageRotated(IMAGE_MM_SPARKLE_SMALL, x - IMAGE_MM_SPARKLE_SMALL->GetWidth() / 2,
                            point.mY - IMAGE_MM_SPARKLE_SMALL->GetHeight() / 2, angle * -1.3);
    }
    g->PopState();
    // The developer readout, toggled by the L key and switched on by SkipLevels.
    if (mLevelReadout && mProfile != nullptr && FONT_SMALL != nullptr)
    {
        const int reached = mProfile->GetLevelsReached();
        char text[48];
        if (mProfile->HasReachedAllLevels())
            std::snprintf(text, sizeof text, "Level: Finished");
        else
            std::snprintf(text, sizeof text, "Level: %d-%d", reached / 11 + 1, reached % 11 + 1);
        g->SetFont(FONT_SMALL);
        g->SetColor(Color(0xAB, 0x4D, 0x0F));
        g->DrawString(LarkString(text), 10, 20);
    }
}

void MainMenu::Draw(Graphics* g)
{
    mFirstFrameDrawn = true;
    // The stamp tells the sparkles widget that this update's frame already holds them.
    mSparkles->mDrawStamp = mUpdateCount;
    if (mSlideCounter == 0)
    {
        if (IMAGE_MM_BACKGROUND != nullptr)
            g->DrawImage(IMAGE_MM_BACKGROUND, 0, 0);
        DrawSparkles(g, 0);
    }
    else
    {
        // The background goes from x 200 to 0 as the counter nears 20, the same 200 as
        // LoadingScreen's kBackgroundOffset; sparkles move with it.
        const int x = InterpolateInt(mSlideCounter, 200, 0, 20);
        LoadingScreen::DrawBackground(g, x);
        // The bar is drawn in its not-loading form, t being the slide counter.
        LoadingScreen::DrawLoadingBar(g, mSlideCounter, false);
        DrawSparkles(g, x);
    }
    ButtonWidget* change = mButtons[8];
    // The player's name (string 221 formatted with it) is centred above the change button, with a
    // highlight line beneath.
    if (mProfile != nullptr && FONT_ACME_LARGE != nullptr)
    {
        g->SetFont(FONT_ACME_LARGE);
        g->SetColor(Color(0x62, 0xF4, 0xA1));
        const int descent = FONT_ACME_LARGE->GetDescent();
        DrawTextCentered(g, GetLocStringFormatted(221, mProfile->GetPrintableName()), change->mX + change->mWidth / 2,
                         change->mY - descent - 10);
        g->SetColor(Color(0x19, 0x7C, 0xA5));
        DrawHighlight(g, change->mX, change->mY - descent + 5, change->mWidth, 0);
    }
    if (IMAGE_MM_LOCK != nullptr)
    {
        Image* lock = IMAGE_MM_LOCK;
        auto drawLock = [&](const ButtonWidget* b) {
            // A lock ends 5 pixels inside the button's left edge, vertically centred and shifted 5
            // down.
            g->DrawImage(lock, b->mX + 5 - lock->GetWidth(), b->mY + (b->mHeight - lock->GetHeight()) / 2 + 5);
        };
        if (mLocks.mRelaxLocked)
        {
            drawLock(mButtons[1]);
            drawLock(mButtons[3]);
        }
        if (mLocks.mChallengeLocked)
            drawLock(mButtons[2]);
    }
}

// Adds step to the levels reached and clamps to 0 through GetMaxLevelCount(): 3 reached with step
// -11 gives 0. The current level follows, locks are recomputed and a pending rank-up is cleared.
void MainMenu::SkipLevels(int step)
{
    if (mProfile == nullptr)
        return;
    mLevelReadout = true;
    int count = mProfile->GetLevelsReached() + step;
    count = count < 0 ? 0 : (count > GetMaxLevelCount() ? GetMaxLevelCount() : count);
    mProfile->SetLevelsReached(count);
    mProfile->SetCurrentLevel(count);
    RefreshLocks();
    mProfile->SetRankUpPending(false);
    MarkDirty();
}

void MainMenu::QuickStartFirstMission()
{
    if (mProfile == nullptr)
        return;
    // Mission 0 starts without its transition; only if the board's logic is a mission logic are
    // its transitions finished and the sound played.
    mProfile->SetCurrentLevel(0);
    mApp->mNoTransitionOnce = true;
    mApp->StartMission(0);
    Board* board = static_cast<Board*>(mApp->mBoard);
    if (board != nullptr && dynamic_cast<MissionLogic*>(board->GetLogic()) != nullptr)
    {
        board->GetLogic()->FinishTransitions();
        board->GetSoundMgr()->PlaySoundId(SOUND_BONUSBALL_FLY_ID);
    }
}

void MainMenu::KeyChar(uint16_t character)
{
    // Space opens the options in every build; all other keys work only in debug mode.
    if (character == ' ')
    {
        BoardShowOptionsDialog();
        return;
    }
    if (!IsDebugMode())
        return;
    const bool control = KeyHeld(kKeyControl);
    const bool shift = KeyHeld(kKeyShift);
    // Control letters arrive as their control codes (1 to 26).
    if (control && character >= 1 && character <= 26)
        character = static_cast<uint16_t>('a' + character - 1);
    // Letters are folded to lower case for the switches; the original character still tells p from
    // P.
    const int key = character < 128 ? std::tolower(character) : character;
    // With Control held every key ends in this switch; the plain switch below is not reached.
    if (control)
    {
        switch (key)
        {
        case 'c': TestAnnouncement(); break;
        case 'e': mApp->StartRelaxDirect(std::string()); break;
        case 'l': LoadLevelFile(shift); break;
        case 's': ShowMissionList(); break;
        case 'q': QuickStartFirstMission(); break;
        case 'r':
            if (mProfile != nullptr)
            {
                mProfile->Reset();
                RefreshLocks();
            }
            break;
        case 't':
            if (mProfile != nullptr)
                mProfile->ClearHintFlags();
            break;
        case 'u':
            if (mProfile != nullptr)
            {
                mProfile->UnlockAllLevels();
                RefreshLocks();
            }
            break;
        default: break;
        }
        return;
    }
    switch (key)
    {
    case '*': ShowTutorialDialogPreview(0); break;
    case '%': WriteRecords(); break;
    case '!': mApp->ProcessAllLevelFiles(); break;
    case '1':
    case '2':
    // Keys 1 to 3 pass player numbers 1 to 3.
    case '3': NetworkTest(key - '0'); break;
    case '@':
    case '^':
    case '~':
        if (mApp->mLevelParser != nullptr)
            mApp->mLevelParser->CreateThumbnails(key == '@' ? 4 : (key == '^' ? 5 : 3));
        break;
    case 'a': StartSlideIn(); break;
    case 'b': mApp->MenuKeyHook(); break;
    case 'c': mApp->ShowCreditsScreen(false); break;
    case 'd': WatchReplay(); break;
    case 'h': mApp->ShowHelpDialog(false); break;
    case 'l':
        if (shift)
            mApp->ShowLevelScreen(std::string(), 2);
        else
        {
            mLevelReadout = !mLevelReadout;
            MarkDirty();
        }
        break;
    // M goes back and N forward one level, or 11 with Shift.
    case 'm': SkipLevels(shift ? -11 : -1); break;
    case 'n': SkipLevels(shift ? 11 : 1); break;
    case 's': mApp->ShowStoryScreen(0, shift ? 0 : 2); break;
    case 't': mApp->StartTutorial(0, true); break;
    case 'p':
        if (mProfile != nullptr)
        {
            // Lower case switches the file's checksum trailer on, upper case off.
            mProfile->mChecksummed = character == 'p';
            mProfile->Save();
        }
        break;
    case 'y': ShowTrophies(); break;
    default: break;
    }
}

void MainMenu::KeyDown(int32_t key)
{
    Widget::KeyDown(key);
    // Shift+4 in debug mode; Alt held too also sets gold challenge levels to 99.
    if (IsDebugMode() && key == kKeyFour && KeyHeld(kKeyShift))
        AwardTrophies(KeyHeld(kKeyAlt));
}

void MainMenu::LoadLevelFile(bool askForFile)
{
    std::string name;
    if (askForFile)
    {
        FileDialogSettings settings(false);
        settings.SetRegistryKeys("FileDialog");
        // The dialog's remembered path becomes the level name.
        name = FileDialogSettings::GetRememberedPath();
    }
    // No transition: the board must stand before the level is loaded into
    // it; and no power-up choice in front of the level.
    const bool noTransition = mApp->mNoTransitionOnce;
    const bool skipChoice = mApp->mSkipPowerupChoice;
    // Both flags are saved and restored around StartRelax so they hold for this start only.
    mApp->mNoTransitionOnce = true;
    mApp->mSkipPowerupChoice = true;
    mApp->StartRelax(nullptr);
    mApp->mNoTransitionOnce = noTransition;
    mApp->mSkipPowerupChoice = skipChoice;
    // An empty name makes the board ask with its own dialog.
    if (Board* board = static_cast<Board*>(mApp->mBoard))
        board->LoadLevel(name, true);
}

void MainMenu::ShowMissionList()
{
    // Levels are loaded on demand; if the parser is still missing, nothing is shown.
    if (mApp->mLevelParser == nullptr)
        mApp->LoadLevels();
    if (mApp->mLevelParser == nullptr)
        return;
    auto* dialog = new ListDialog(kMissionListDialogId, true, LarkString("Select Mission"), LarkString(),
                                  LarkString(), 2);
    for (const auto& entry : mApp->mLevelParser->GetMissionTable())
    {
        // Only missions IsDeveloperListMission accepts are listed, and the list gets keyboard
        // focus.
        if (IsDeveloperListMission(entry.first))
            dialog->mList->AddLine(LarkString(entry.first), false);
    }
    dialog->Resize((mWidth - 500) / 2, 100, 500, 400);
    dialog->mDialogListener = this;
    mApp->AddDialog(kMissionListDialogId, dialog);
    if (mManager != nullptr)
        mManager->SetFocus(dialog->mList);
}

void MainMenu::NetworkTest(int player)
{
    // Sets the debug player, starts a network duel, fills the address dialog and presses its
    // button 1000 itself.
    gNetDebugPlayer = player;
    // Player N plays as the profile "player N" when there is one.
    if (mApp->mProfileMgr != nullptr)
    {
        char name[32];
        std::snprintf(name, sizeof name, "player %d", player);
        if (Profile* profile = mApp->mProfileMgr->FindProfile(LarkString(name), true))
            mApp->mProfileMgr->SetCurrentProfile(profile);
    }
    mApp->PrepareDuelProfiles();
    mApp->StartNetDuel();
    auto* connect = dynamic_cast<SimpleInputDialog*>(mApp->GetDialog(NetMgr::kDialogAddress));
    if (connect == nullptr)
        return;
    // Copies of the game on this machine find each other on the duel ports
    // in the order they were started.
    NetAddr address = NetAddr::NetAddrLocalHost();
    // Falls back to the loopback address when the local-host address has no IP.
    if (!address.HasIP())
        address = NetAddr::NetAddrFromString("127.0.0.1", 0, false);
    // The port comes from GetNetworkTestPort of the default port and the player number.
    address.SetPort(static_cast<uint16_t>(GetNetworkTestPort(NetMgr::GetDefaultPort(), player)));
    const LarkString typed(address.GetAddressString(true));
    // The connection dialog takes the address in its box of remembered ones.
    if (auto* connectDialog = dynamic_cast<NetConnectDialog*>(connect))
        connectDialog->GetCombo()->SetText(typed);
    else
        connect->SetEditText(typed);
    connect->ButtonDepress(1000);
}

void MainMenu::WatchReplay()
{
    // Opens a relax board without transition and closes every dialog before switching it to replay
    // viewing.
    mApp->mNoTransitionOnce = true;
    mApp->StartRelax(nullptr);
    mApp->mNoTransitionOnce = false;
    mApp->KillAllDialogs();
    Board* board = static_cast<Board*>(mApp->mBoard);
    if (board == nullptr || board->GetLogic() == nullptr)
        return;
    // A board that views replays: its demo keys come first.
    board->SetFromFile(true);
    board->GetLogic()->ShowReplayDialog();
    board->KeyChar('d');
}

void MainMenu::ShowTrophies()
{
    TrophyMgr* trophies = mApp->mTrophyMgr;
    if (mProfile == nullptr || trophies == nullptr)
        return;
    // Trophies are checked with the last argument true before the dialog opens, centred on the
    // menu and focused.
    trophies->CheckTrophies(mProfile.Get(), -1, true);
    auto* dialog = new TrophyDialog(trophies);
    dialog->Resize((mWidth - dialog->mWidth) / 2, (mHeight - dialog->mHeight) / 2, dialog->mWidth, dialog->mHeight);
    mApp->AddDialog(TrophyDialog::kDialogId, dialog);
    if (mManager != nullptr)
        mManager->SetFocus(dialog);
}

void MainMenu::AwardTrophies(bool alt)
{
    // Only answer 1 to the box goes on; then the profile gets test data, flag 37 is cleared and
    // locks are recomputed.
    if (mProfile == nullptr ||
        mApp->MsgBox(LarkString("Are you sure you want to mess with this profile?"), LarkString("Award Trophies"), 1) != 1)
        return;
    mProfile->FillForTesting();
    if (alt)
        mProfile->SetGoldChallengeLevels(99);
    mProfile->SetFlag(37, false);
    RefreshLocks();
}

void MainMenu::WriteRecords()
{
    // Writes the records file only with a profile and answer 1.
    if (mProfile != nullptr &&
        mApp->MsgBox(LarkString("Do want to write out profile records?"), LarkString("Write Records"), 1) == 1)
        mProfile->WriteRecordsFile();
}

}
