/*
 * Builds, lays out and runs the options dialog that also serves as the in-game pause menu. A
 * Context, gathered from the application or handed in directly, decides which controls Build
 * creates for the mode value. Layout places sliders, checkboxes and button rows by that same mode,
 * and FitSize resizes twice to wrap the dialog around what is visible. Clicks arrive in
 * ButtonDepress, where buttons that abandon a running game go through ConfirmLeave and a question
 * dialog; the answer returns through DialogButtonDepress, which replays the held button id.
 * Voice-chat controls reach the chat only through the static sVoice hooks, and Update decays the
 * two level meters that Draw paints beside the voice slider.
 */
#include "dialogs/OptionsDialog.h"

#include "MyApp.h"
#include "common/GameHelpers.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "common/TuningTables.h"
#include "dialogs/ControlDialog.h"
#include "play/Board.h"
#include "play/CurrentPlayerLink.h"
#include "play/GameLogic.h"
#include "play/TutorialDialog.h"
#include "play/TutorialLogic.h"
#include "progress/BulwarkProfile.h"
#include "scenery/BackgroundMgr.h"

#include "app/LarkAppBase.h"
#include "files/SystemUtil.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/SimpleCheckbox.h"
#include "widgets/SimpleLabel.h"
#include "widgets/Slider.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

namespace Lark
{

OptionsDialog::VoiceChatHooks OptionsDialog::sVoice;
std::function<uint32_t()> OptionsDialog::sClock;
// These are static, so a key close in one dialog also silences Space and Escape in the next
// options dialog opened within kKeyCloseGapMs. sKeyClosed stays false until the first key close,
// so the first press is never swallowed, whatever sLastKeyClose holds.
uint32_t OptionsDialog::sLastKeyClose = 0;
bool OptionsDialog::sKeyClosed = false;

namespace
{

constexpr int kWideText = 135;
constexpr int kHighResText = 136;
constexpr int kContrastText = 137;
constexpr int kVoiceText = 138;
constexpr int kControlsText = 139;
constexpr int kMapText = 140;
constexpr int kReplayText = 141;
constexpr int kPowerupsText = 144;
constexpr int kRestartText = 145;
constexpr int kRestartMissionText = 146;
constexpr int kEndChallengeText = 147;
constexpr int kPowerupsHeaderText = 148;
constexpr int kPowerupsBodyText = 149;
constexpr int kHintsText = 150;
constexpr int kHintsQuestionText = 151;
constexpr int kConfirmOkText = 24;
constexpr int kConfirmBodyText = 25;
constexpr int kConfirmCancelText = 26;
constexpr int kOneButtonText = 0;
constexpr int kDontWarnText = 732;
constexpr int kDontWarnFlag = 33;
constexpr int kMapFlag = 4;
constexpr int kKeySpace = ' ';
constexpr int kKeyEscape = 27;
constexpr float kMeterFall = 0.01f;

// Tests can install sClock to control the key-close gap; otherwise the platform tick count is
// used.
uint32_t Now()
{
    return OptionsDialog::sClock ? OptionsDialog::sClock() : GetTicksMs();
}

void Show(Widget* widget, bool shown)
{
    if (widget != nullptr)
        widget->SetVisible(shown);
}

bool Shown(Widget* widget)
{
    return widget != nullptr && widget->mVisible;
}

// During a game the settings shown are the game mode's local player's (a
// local duel's player at the controls), else the current player's.
BulwarkProfile* ProfileForMode(MyApp* app, Board* board, int modeValue)
{
    // Every break in the chain falls back to the application's current profile: no board, no
    // logic, a local profile that is not a CurrentPlayerLink, or a link without a player. A
    // negative mode value falls back the same way.
    GameLogic* logic = board != nullptr ? board->GetLogic() : nullptr;
    if (modeValue >= 0 && logic != nullptr)
        if (auto* link = dynamic_cast<CurrentPlayerLink*>(logic->GetLocalProfile()))
            if (BulwarkProfile* player = link->Player())
                return player;
    return app->GetCurrentProfile();
}

}

// The immediately invoked lambda fills the Context from app. With a null app the Context keeps its
// defaults: no board or profile, no main menu, high-res windowed allowed and no wide screen.
OptionsDialog::OptionsDialog(MyApp* app, int modeValue) : OptionsDialog(app, modeValue, [app, modeValue] {
    Context context;
    if (app != nullptr)
    {
        context.mBoard = static_cast<Board*>(app->mBoard);
        context.mProfile = ProfileForMode(app, context.mBoard, modeValue);
        context.mMainMenuExists = app->mMainMenu != nullptr;
        context.mDebugMode = IsDebugMode();
        context.mHighResWindowed = app->CanUseHighResWindowed();
        context.mWideScreen = app->IsWideScreenAvailable();
    }
    return context;
}())
{
}

// Build reads mModeValue, so the replay and file override below must run before it. FitSize must
// follow Build because it measures the children Build made.
OptionsDialog::OptionsDialog(MyApp* app, int modeValue, const Context& context)
    : SimpleOptionsDialog(kDialogId, modeValue >= 0), mApp(app), mContext(context), mProfile(context.mProfile),
      mModeValue(modeValue)
{
    mShowOnlyWhenTopmost = true;
    // The application closes the dialog and switches the screen mode.
    mCloseOnOk = false;
    mApplyScreenMode = false;
    if (SOUND_WATERBALLHIT >= 0)
        mTestSound = SOUND_WATERBALLHIT;
    GameLogic* logic = Logic();
    // A replay being played back, or a board loaded from a file, is treated as mode 0. Then no
    // mode-specific buttons are made and Layout uses its default rows. mContext.mBoard is non-null
    // here, because Logic() returns non-null only through it.
    if (logic != nullptr && (logic->IsReplayPlayback() || mContext.mBoard->IsFromFile()))
        mModeValue = 0;
    Build();
    FitSize();
}

OptionsDialog::~OptionsDialog() = default;

GameLogic* OptionsDialog::Logic() const
{
    return mContext.mBoard != nullptr ? mContext.mBoard->GetLogic() : nullptr;
}

void OptionsDialog::MakeButton(DialogButton*& button, int id, int textId)
{
    button = mSkin->CreateButton(id, this, GetLocString(textId), nullptr);
    AddWidget(button);
}

// Buttons that a mode does not use stay null. GetControl, Layout and PlaceRow all read null as
// "not made".
void OptionsDialog::Build()
{
    const int mode = mModeValue;
    GameLogic* logic = Logic();
    mHelpButton->SetVisible(true);
    mCreditsButton->SetVisible(mode < 0 && mContext.mMainMenuExists);

    mContrastSlider = mSkin->CreateSlider(ID_CONTRAST, this);
    mContrastLabel = mSkin->CreateLabel(GetLocString(kContrastText), mSkin->mTextFont);
    mVoiceSlider = mSkin->CreateSlider(ID_VOICE, this);
    mVoiceLabel = mSkin->CreateLabel(GetLocString(kVoiceText), mSkin->mTextFont);
    mWideBox = mSkin->CreateCheckbox(GetLocString(kWideText), ID_WIDESCREEN, this);
    mHighResBox = mSkin->CreateCheckbox(GetLocString(kHighResText), ID_HIGHRES, this);
    for (Widget* child : std::initializer_list<Widget*>{mContrastSlider, mContrastLabel, mVoiceSlider, mVoiceLabel,
                                                        mWideBox, mHighResBox})
        AddWidget(child);
    // The contrast slider is shown only for mode values 1, 5 and 6. Both sliders are always
    // created, so Layout can size and place them whether hidden or not.
    const bool contrast = mode == 1 || mode == 5 || mode == 6;
    Show(mContrastSlider, contrast);
    Show(mContrastLabel, contrast);
    // The voice slider needs the mExists hook installed and reporting a chat. The slider's volume
    // falls back to 0 when no getter is installed.
    const bool voice = sVoice.mExists && sVoice.mExists();
    Show(mVoiceSlider, voice);
    Show(mVoiceLabel, voice);
    mContrastSlider->SetValue(gBackgroundContrast, false);
    mVoiceSlider->SetValue(sVoice.mGetVolume ? sVoice.mGetVolume() : 0.0, false);
    mHighResBox->SetChecked(mApp == nullptr || mApp->IsArtHighRes(), false);
    mHighResBox->SetChecked(true, false);
    mHighResBox->SetVisible(false);

    MakeButton(mControlsButton, ID_CONTROLS, kControlsText);
    // For mode 2, replay and restart are made, with restart labelled by the game-restart text;
    // map, power-ups and end-challenge are not.
    const bool modeButtons = mode == 1 || mode == 2 || mode == 3 || mode == 5 || mode == 6;
    if (modeButtons)
    {
        MakeButton(mReplayButton, ID_REPLAY, kReplayText);
        // Replay stays visible but disabled when there is no logic or it has nothing to replay.
        mReplayButton->SetDisabled(logic == nullptr || !logic->CanShowReplay());
    }
    if (mode == 1 || mode == 2 || mode == 3 || mode == 6)
    {
        MakeButton(mRestartButton, ID_RESTART, mode == 2 || mode == 3 ? kRestartText : kRestartMissionText);
        // Only modes 2 and 3 grey the restart button when the logic refuses. Modes 1 and 6 always
        // leave it enabled.
        if ((mode == 2 || mode == 3) && (logic == nullptr || !logic->CanRestart()))
            mRestartButton->SetDisabled(true);
    }
    if (mode == 1)
    {
        MakeButton(mMapButton, ID_MAP, kMapText);
        // The map opens once profile flag 4 is set or at least two levels are reached. With no
        // profile it stays disabled.
        const bool open = mProfile && (mProfile->TestFlag(kMapFlag) || mProfile->GetLevelsReached() >= 2);
        mMapButton->SetDisabled(!open);
    }
    // Power-ups appear only before the game starts. Once it has started, mode 5 puts the
    // end-challenge button in that slot, and Layout takes whichever of the two exists.
    const bool started = logic != nullptr && logic->HasStarted();
    if ((mode == 5 || mode == 6) && !started)
        MakeButton(mPowerupsButton, ID_POWERUPS, kPowerupsText);
    if (mode == 5 && started)
        MakeButton(mEndChallengeButton, ID_END_CHALLENGE, kEndChallengeText);
    if (mContext.mMainMenuExists)
    {
        MakeButton(mHintsButton, ID_HINTS, kHintsText);
        // The hints button is enabled only when profile flag 5, 6 or 33 is set. A yes to AskHints'
        // question calls ClearOptionFlags and disables it again.
        const bool any = mProfile && (mProfile->TestFlag(5) || mProfile->TestFlag(6) ||
                                      mProfile->TestFlag(kDontWarnFlag));
        mHintsButton->SetDisabled(!any);
    }
    // The tutorial opens the options in a safe state: nothing that leaves
    // or changes the display.
    if (gTutorialOptionsLock)
    {
        // The lock is one-shot: clearing it here restricts only the first options dialog built
        // after it was set.
        gTutorialOptionsLock = false;
        for (Widget* widget : std::initializer_list<Widget*>{mBackButton, mHelpButton, mFullScreenBox, m3DBox,
                                                             mWideBox, mHighResBox})
            widget->SetDisabled(true);
    }
    UpdateWideBox();
}

Widget* OptionsDialog::GetControl(int id) const
{
    switch (id)
    {
    case ID_BACK: return mBackButton;
    case ID_FULL_SCREEN: return mFullScreenBox;
    case ID_3D: return m3DBox;
    case ID_MUSIC: return mMusicSlider;
    case ID_SOUND: return mSoundSlider;
    case ID_HELP: return mHelpButton;
    case ID_CREDITS: return mCreditsButton;
    case ID_CONTRAST: return mContrastSlider;
    case ID_VOICE: return mVoiceSlider;
    case ID_CONTROLS: return mControlsButton;
    case ID_WIDESCREEN: return mWideBox;
    case ID_HIGHRES: return mHighResBox;
    case ID_POWERUPS: return mPowerupsButton;
    case ID_REPLAY: return mReplayButton;
    case ID_MAP: return mMapButton;
    case ID_HINTS: return mHintsButton;
    case ID_END_CHALLENGE: return mEndChallengeButton;
    case ID_RESTART: return mRestartButton;
    case kFirstButtonId: return mYesButton;
    default: return nullptr;
    }
}

bool OptionsDialog::IsControlShown(int id) const
{
    return Shown(GetControl(id));
}

bool OptionsDialog::VoiceVisible() const
{
    return Shown(mVoiceSlider);
}

void OptionsDialog::UpdateWideBox()
{
    // The box is ticked when a wide desktop exists and stretching is off. It is shown only while
    // both full screen and 3D are ticked.
    const bool stretch = gLarkApp != nullptr && gLarkApp->mWidescreenStretch;
    mWideBox->SetChecked(mContext.mWideScreen && !stretch, false);
    mWideBox->SetVisible(mFullScreenBox->IsChecked() && m3DBox->IsChecked());
}

int OptionsDialog::LabelWidth(Widget* widget) const
{
    // Buttons are measured by their label text, in their own font or else the skin's text font, so
    // a button's current width never feeds into its new size. Other widgets report their present
    // width.
    if (auto* button = dynamic_cast<DialogButton*>(widget))
    {
        Font* font = button->mFont != nullptr ? button->mFont : mSkin->mTextFont;
        return font != nullptr ? font->StringWidth(button->mLabel) : 0;
    }
    return widget != nullptr ? widget->mWidth : 0;
}

// Lays a row of one or two buttons left to right from the left inset and returns the y just below
// it. The row must not be empty, because row.front() is read; Layout drops null buttons and skips
// empty rows first.
int OptionsDialog::PlaceRow(const std::vector<DialogButton*>& row, int y)
{
    const int left = mContentInsets.mLeft;
    const int content = mWidth - mContentInsets.mLeft - mContentInsets.mRight;
    int widest = 0;
    for (DialogButton* button : row)
        widest = std::max(widest, LabelWidth(button));
    const bool single = row.size() == 1;
    // A single button spans the content width; a pair splits it with a 10-pixel gap. A long label
    // widens the button to its text plus 50. Example: with content 480 and widest label 120, each
    // button of a pair is 235 wide, and the second starts at left + 245.
    const int width = single ? std::max(content, widest + 50) : std::max(content / 2 - 5, widest + 50);
    int x = left;
    for (DialogButton* button : row)
    {
        if (button == mYesButton)
        {
            // Button 1000 lives in the manager's coordinates.
            button->Resize(mX + x, mY + y, width, button->mHeight);
            mOkPlaced = true;
        }
        else
        {
            button->Resize(x, y, width, button->mHeight);
        }
        x += width + 10;
    }
    return y + row.front()->mHeight;
}

void OptionsDialog::Layout()
{
    // Resize calls Layout, which can happen before Build has created the controls. With no
    // controls button yet, nothing is placed.
    if (mControlsButton == nullptr)
        return;
    const int left = mContentInsets.mLeft;
    const int right = mWidth - mContentInsets.mRight;
    int labelWidth = std::max(mMusicLabel->mWidth, mSoundLabel->mWidth);
    if (Shown(mContrastSlider))
        labelWidth = std::max(labelWidth, mContrastLabel->mWidth);
    if (Shown(mVoiceSlider))
        labelWidth = std::max(labelWidth, mVoiceLabel->mWidth);
    // Sliders line up in one column, 10 pixels right of the widest label of a shown slider.
    const int sliderX = left + 10 + labelWidth;
    const int sliderWidth = right - sliderX;
    const int h = mMusicSlider->mHeight;
    // Sliders stack from y 77, one slider height plus 6 apart. A hidden voice or contrast slider
    // takes the previous y, so it leaves no gap. Example with h 20: music 77, sound 103, voice 129
    // if shown, and contrast 155 or 129.
    mMusicSlider->Resize(sliderX, 77, sliderWidth, h);
    mSoundSlider->Resize(sliderX, mMusicSlider->mY + h + 6, sliderWidth, h);
    const int voiceY = Shown(mVoiceSlider) ? mSoundSlider->mY + h + 6 : mSoundSlider->mY;
    // The voice slider is 64 pixels narrower, leaving room for the meter icons that DrawMeters
    // paints 10 pixels past its right end.
    mVoiceSlider->Resize(sliderX, voiceY, sliderWidth - 64, h);
    const int contrastY = Shown(mContrastSlider) ? voiceY + h + 6 : voiceY;
    mContrastSlider->Resize(sliderX, contrastY, sliderWidth, h);
    const std::pair<SimpleLabel*, Slider*> labels[] = {{mMusicLabel, mMusicSlider},
                                                       {mSoundLabel, mSoundSlider},
                                                       {mVoiceLabel, mVoiceSlider},
                                                       {mContrastLabel, mContrastSlider}};
    // Each label's bottom sits 8 pixels above its slider's bottom edge.
    for (const auto& pair : labels)
        pair.first->Move(left, pair.second->mY + pair.second->mHeight - 8 - pair.first->mHeight);

    int y = contrastY + h + 20;
    const int controlsWidth = std::max(LabelWidth(mControlsButton) + 50, 100);
    // The controls button is centred and at least 100 wide, and it never starts left of the left
    // inset.
    mControlsButton->Resize(std::max((mWidth - controlsWidth) / 2, left), y, controlsWidth,
                            mControlsButton->mHeight);
    y += mControlsButton->mHeight;

    int boxY = y + 10;
    // Every box is moved, but only visible boxes advance the position, so hidden boxes leave no
    // gap.
    for (SimpleCheckbox* box : {m3DBox, mHighResBox, mFullScreenBox, mWideBox})
    {
        box->Move(left, boxY);
        if (box->mVisible)
            boxY = box->mY + box->mHeight + 5;
    }
    // Removes the last box's 5-pixel spacing and adds a 10-pixel gap before the button rows.
    y = boxY - 5 + 10;

    mOkPlaced = false;
    std::vector<std::vector<DialogButton*>> rows;
    switch (mModeValue)
    {
    // Entries Build did not make are null and are dropped below. So mode 6 without power-ups gets
    // no third row, and OK falls to its own row at the end.
    case 1: rows = {{mHelpButton, mReplayButton}, {mMapButton, mRestartButton}, {mBackButton, mYesButton}}; break;
    case 2:
    case 3: rows = {{mHelpButton, mReplayButton}, {mBackButton, mRestartButton}}; break;
    case 5:
        rows = {{mHelpButton, mReplayButton},
                {mBackButton, mPowerupsButton != nullptr ? mPowerupsButton : mEndChallengeButton}};
        break;
    case 6:
        rows = {{mHelpButton, mReplayButton}, {mBackButton, mRestartButton}};
        if (mPowerupsButton != nullptr)
            rows.push_back({mPowerupsButton, mYesButton});
        break;
    default:
        // This branch covers every other mode value, including 0 and negative ones. With credits
        // shown, help pairs with credits and hints gets a row alone; otherwise back pairs with
        // help.
        if (Shown(mCreditsButton))
        {
            rows = {{mHelpButton, mCreditsButton}};
            if (mHintsButton != nullptr)
                rows.push_back({mHintsButton});
        }
        else if (Shown(mHelpButton))
        {
            rows = {{mBackButton, mHelpButton}};
        }
        break;
    }
    for (std::vector<DialogButton*>& row : rows)
    {
        // A pair that loses a button becomes a single full-width button.
        row.erase(std::remove(row.begin(), row.end(), nullptr), row.end());
        if (!row.empty())
            y = PlaceRow(row, y);
    }
    // If no row held mYesButton, OK gets its own full-width row at the bottom.
    if (!mOkPlaced)
        PlaceRow({mYesButton}, y);
}

void OptionsDialog::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    SimpleOptionsDialog::Resize(x, y, width, height);
    Layout();
}

void OptionsDialog::FitSize()
{
    // The 100 x 100 resize lays controls out at their minimum widths, so the measured extents
    // reflect content rather than the previous size.
    Resize(mX, mY, 100, 100);
    int right = 0;
    int bottom = 0;
    for (Widget* child : mChildren)
    {
        if (!child->mVisible)
            continue;
        right = std::max(right, child->mX + child->mWidth);
        bottom = std::max(bottom, child->mY + child->mHeight);
    }
    // mYesButton is in manager coordinates, so it is converted back to dialog coordinates and
    // counted even when hidden.
    right = std::max(right, mYesButton->mX - mX + mYesButton->mWidth);
    bottom = std::max(bottom, mYesButton->mY - mY + mYesButton->mHeight);
    // Example: if the rightmost child ends at 430 and the right inset is 20, the width of 450 is
    // raised to kMinWidth, 512. The second resize re-runs Layout at the final width.
    const int width = std::max(kMinWidth, right + mContentInsets.mRight);
    Resize(mX, mY, width, bottom + mContentInsets.mBottom);
}

bool OptionsDialog::ConfirmLeave(int id)
{
    // A held confirmation means the question was answered yes and DialogButtonDepress is replaying
    // the click, so it goes through.
    if (mPendingConfirm >= 0)
        return true;
    GameLogic* logic = Logic();
    if (logic == nullptr)
        return true;
    // When the game mode takes the button itself, the dialog does nothing more.
    if (logic->HandleMenuButton(id))
        return false;
    // No question is asked when warnings are off (flag 33), no game is in progress, or the board
    // came from a file.
    if ((mProfile && mProfile->TestFlag(kDontWarnFlag)) || !logic->IsInProgress() || mContext.mBoard->IsFromFile())
        return true;
    mPendingConfirm = id;
    auto* label = dynamic_cast<DialogButton*>(GetControl(id));
    // The question names the pressed button through its label as a substitution and offers a
    // don't-warn checkbox tied to flag 33. This dialog receives the answer.
    auto* question = new TutorialDialog(kConfirmBodyText, kConfirmOkText, kConfirmCancelText);
    question->mId = kConfirmDialogId;
    question->SetSubstitutions({label != nullptr ? label->mLabel : LarkString()});
    question->mHintFlag = kDontWarnFlag;
    question->AddCheckbox(kDontWarnText);
    question->mNoPopup = true;
    question->Layout();
    question->mDialogListener = this;
    if (gLarkApp != nullptr)
        gLarkApp->AddDialog(kConfirmDialogId, question);
    else
        delete question;
    return false;
}

void OptionsDialog::ButtonDepress(int id)
{
    switch (id)
    {
    case ID_BACK:
        if (ConfirmLeave(id))
            SimpleOptionsDialog::ButtonDepress(id);
        return;
    case ID_HELP:
        if (mApp != nullptr)
            mApp->ShowHelpDialog(false);
        return;
    case ID_CREDITS:
        // The credits screen replaces the dialog, so the dialog is closed first.
        if (gLarkApp != nullptr)
            gLarkApp->KillDialog(mId);
        if (mApp != nullptr)
            mApp->ShowCreditsScreen(false);
        return;
    case ID_CONTROLS: OpenControlDialog(); return;
    case ID_POWERUPS:
    {
        GameLogic* logic = Logic();
        if (gLarkApp != nullptr)
            gLarkApp->KillDialog(mId);
        if (logic == nullptr)
            return;
        // Once the game has started, a one-button message is shown instead of the power-up dialog.
        if (logic->HasStarted())
        {
            if (gLarkApp != nullptr)
                gLarkApp->DoDialog(kMessageDialogId, true, GetLocString(kPowerupsHeaderText),
                                   GetLocString(kPowerupsBodyText), GetLocString(kOneButtonText), BUTTONS_FOOTER);
        }
        else
        {
            logic->ShowPowerupDialog(false);
        }
        return;
    }
    case ID_REPLAY:
    {
        GameLogic* logic = Logic();
        if (logic != nullptr && logic->CanShowReplay())
        {
            if (gLarkApp != nullptr)
                gLarkApp->KillDialog(mId);
            logic->StartReplayPlayback();
        }
        return;
    }
    case ID_MAP:
        if (!ConfirmLeave(id))
            return;
        if (gLarkApp != nullptr)
            gLarkApp->KillDialog(mId);
        if (mApp != nullptr)
        {
            // A rank of 0 or more waiting in the profile shows the story screen. A result of -1,
            // or no profile, goes to the map with music track 1.
            const int rank = mProfile ? mProfile->TakePendingRankUp() : -1;
            if (rank >= 0)
            {
                mApp->ShowStoryScreen(rank, 0);
            }
            else
            {
                mApp->ShowMapScreen(true, true);
                mApp->PlayMusicTrack(1, false);
            }
        }
        return;
    case ID_HINTS: AskHints(); return;
    case ID_END_CHALLENGE:
        if (mContext.mBoard != nullptr)
            mContext.mBoard->ShowChallengeRestartDialog(true);
        return;
    case ID_RESTART:
        if (!ConfirmLeave(id))
            return;
        // After closing every dialog and restarting the board, the id still passes to the base
        // class.
        if (mApp != nullptr)
            mApp->KillAllDialogs();
        if (mContext.mBoard != nullptr)
            mContext.mBoard->RestartGame();
        SimpleOptionsDialog::ButtonDepress(id);
        return;
    default: SimpleOptionsDialog::ButtonDepress(id); return;
    }
}

void OptionsDialog::OpenControlDialog()
{
    if (gLarkApp == nullptr || !mProfile)
        return;
    auto* controls = new ControlDialog(mProfile.Get());
    controls->mDialogListener = this;
    // Centres the control dialog over this one, 20 below its top and at least 20 from the screen's
    // top and left. It is then shifted so its right edge is at most x 1004 and its bottom at most
    // y 748. Example: with mX 600, width 512 and a 600-wide control dialog, x 556 would end at
    // 1156, so it moves to 404.
    int x = std::max(mX + (mWidth - controls->mWidth) / 2, 20);
    int y = std::max(mY + 20, 20);
    x -= std::max(0, x + controls->mWidth - 1004);
    y -= std::max(0, y + controls->mHeight - 748);
    controls->Move(x, y);
    gLarkApp->AddDialogObject(controls);
}

void OptionsDialog::AskHints()
{
    if (gLarkApp == nullptr || mHintsButton == nullptr)
        return;
    Dialog* question = gLarkApp->DoDialog(kHintsDialogId, true, GetLocString(kHintsText),
                                          GetLocString(kHintsQuestionText), LarkString(), BUTTONS_YES_NO);
    if (question == nullptr)
        return;
    // The question's bottom edge meets the top of the hints button, in manager coordinates.
    question->Move(question->mX, mY + mHintsButton->mY - question->mHeight);
    question->mDialogListener = this;
}

void OptionsDialog::DialogButtonDepress(int dialogId, int buttonId)
{
    if (gLarkApp == nullptr)
        return;
    switch (dialogId)
    {
    case ControlDialog::kDialogId: gLarkApp->KillDialog(dialogId); return;
    case kHintsDialogId:
        gLarkApp->KillDialog(dialogId);
        if (buttonId == kFirstButtonId && mProfile)
        {
            mProfile->ClearOptionFlags();
            if (mHintsButton != nullptr)
                mHintsButton->SetDisabled(true);
        }
        return;
    case kConfirmDialogId:
        gLarkApp->KillDialog(dialogId);
        // A yes replays the held id through ButtonDepress. mPendingConfirm is still set during
        // that call, so ConfirmLeave lets the click through; it is cleared afterwards on either
        // answer.
        if (buttonId == kFirstButtonId && mPendingConfirm >= 0)
            ButtonDepress(mPendingConfirm);
        mPendingConfirm = -1;
        return;
    default: SimpleOptionsDialog::DialogButtonDepress(dialogId, buttonId); return;
    }
}

void OptionsDialog::CheckboxChecked(int id, bool checked)
{
    SimpleOptionsDialog::CheckboxChecked(id, checked);
    // The forced full screen is undone only by the very next box change, and only if that change
    // unticks high-res. Any other change keeps full screen and ends the override.
    if (mFullScreenForced)
    {
        mFullScreenForced = false;
        if (id == ID_HIGHRES && !checked)
            mFullScreenBox->SetChecked(false, false);
    }
    // Where high-res art cannot run windowed, ticking high-res also ticks full screen, and
    // unticking full screen unticks high-res. Example: in a window, tick high-res and full screen
    // is forced; untick high-res next and the dialog is back to windowed.
    if ((id == ID_HIGHRES || id == ID_FULL_SCREEN) && mHighResBox->IsChecked() && !mFullScreenBox->IsChecked() &&
        !mContext.mHighResWindowed)
    {
        if (id == ID_HIGHRES)
        {
            mFullScreenBox->SetChecked(true, false);
            mFullScreenForced = true;
        }
        else
        {
            mHighResBox->SetChecked(false, false);
        }
    }
    // The wide box only toggles stretching; it returns before UpdateWideBox, FitSize and
    // MarkDirty.
    if (id == ID_WIDESCREEN)
    {
        if (gLarkApp != nullptr)
            gLarkApp->mWidescreenStretch = !checked;
        return;
    }
    // The wide-screen box comes and goes with full screen and 3D: the
    // dialog grows or shrinks with it, so its buttons stay inside.
    UpdateWideBox();
    FitSize();
    MarkDirty();
}

void OptionsDialog::ApplyContrast()
{
    GameLogic* logic = Logic();
    if (logic != nullptr && logic->GetBackground() != nullptr)
        logic->GetBackground()->ApplyContrast();
}

void OptionsDialog::SliderVal(int id, double value)
{
    SimpleOptionsDialog::SliderVal(id, value);
    if (id == ID_CONTRAST)
    {
        // The value is clamped to 0..1 before it becomes the global contrast.
        gBackgroundContrast = float(std::clamp(value, 0.0, 1.0));
        ApplyContrast();
    }
    else if (id == ID_VOICE)
    {
        if (sVoice.mSetVolume)
            sVoice.mSetVolume(float(value));
        // No test sound plays while the left mouse button is held, as during a drag.
        const bool held = mManager != nullptr && mManager->IsLeftButtonDown();
        if (!held && sVoice.mPlayTestSound)
            sVoice.mPlayTestSound(float(value));
    }
}

void OptionsDialog::CloseByKey()
{
    const uint32_t now = Now();
    // Ignored presses don't move sLastKeyClose. Example: after a close at 5000 ms, Space at 5800
    // is ignored and Space at 6100 closes. Unsigned subtraction keeps the gap test correct across
    // a counter wrap.
    if (sKeyClosed && now - sLastKeyClose <= kKeyCloseGapMs)
        return;
    sKeyClosed = true;
    sLastKeyClose = now;
    // Closing by key does what pressing kSecondButtonId does.
    ButtonDepress(kSecondButtonId);
    if (mManager != nullptr)
        mManager->RefreshMouseOver();
}

void OptionsDialog::KeyChar(uint16_t character)
{
    if (character == kKeySpace)
    {
        CloseByKey();
        return;
    }
    // Digits and 'v' are debug-only keys.
    if (!mContext.mDebugMode)
        return;
    if (character >= '0' && character <= '9')
    {
        // '0' gives 0.25, and '1'..'9' give (digit-1)/(points-1), capped at 1. Example with 5
        // curve points: '3' gives 0.5 and '9' gives 1.0. With fewer than 2 points every digit
        // gives 0.25.
        const size_t points = gContrastCurveA.size();
        double value = 0.25;
        if (character != '0' && points >= 2)
            value = std::min(1.0, double(character - '1') / double(points - 1));
        mContrastSlider->SetValue(value, true);
        SliderVal(ID_CONTRAST, value);
    }
    else if (character == 'v')
    {
        // Sets the recording meter to full; UpdateMeters then lowers it to zero over 100 updates.
        mMeters[1] = 1.0f;
    }
}

void OptionsDialog::KeyDown(int32_t key)
{
    if (key == kKeyEscape)
        CloseByKey();
    else
        SimpleOptionsDialog::KeyDown(key);
}

void OptionsDialog::AddedToManager(WidgetManager* manager)
{
    SimpleOptionsDialog::AddedToManager(manager);
    // Level monitoring is on only while a dialog showing the voice slider is in the manager.
    if (VoiceVisible() && sVoice.mSetMonitoring)
        sVoice.mSetMonitoring(true);
}

void OptionsDialog::RemovedFromManager(WidgetManager* manager)
{
    SimpleOptionsDialog::RemovedFromManager(manager);
    // During application shutdown monitoring is not switched off.
    const bool shuttingDown = gLarkApp != nullptr && gLarkApp->mShuttingDown.load();
    if (VoiceVisible() && sVoice.mSetMonitoring && !shuttingDown)
        sVoice.mSetMonitoring(false);
}

void OptionsDialog::Update()
{
    SimpleOptionsDialog::Update();
    // While gPropertiesReloaded is set, the contrast is reapplied on every update.
    if (gPropertiesReloaded)
        ApplyContrast();
    UpdateMeters();
}

void OptionsDialog::UpdateMeters()
{
    for (int meter = 0; meter < 2; ++meter)
    {
        // Each meter holds its peak, since a reading replaces it only when higher. Every update
        // then lowers it by kMeterFall, so 1.0 reaches zero in 100 updates. The dialog redraws
        // while any meter is above zero.
        if (VoiceVisible() && sVoice.mLevel)
            mMeters[meter] = std::max(mMeters[meter], sVoice.mLevel(meter));
        mMeters[meter] = std::max(0.0f, mMeters[meter] - kMeterFall);
        if (mMeters[meter] > 0.0f)
            MarkDirty();
    }
}

uint32_t OptionsDialog::MeterColor(float level, bool volumeZero)
{
    if (volumeZero)
        return 0x808080;
    // The hue runs from 100 at level 0 down to 0 at level 1; below 0 it wraps to 255 minus the
    // excess. The second argument grows from 200 to 255. Example: level 0.5 gives hue 50 and 227,
    // and level 1.2 gives d = -20 and hue 235.
    const int d = int(100.0f - level * 100.0f);
    int hue = 0;
    if (d >= 0)
        hue = d % 255;
    else
        hue = (-d % 255) == 0 ? 0 : 255 - (-d % 255);
    return LarkAppBase::HSLToRGB(hue, int(level * 55.0f) + 200, 128);
}

void OptionsDialog::Draw(Graphics* g)
{
    SimpleOptionsDialog::Draw(g);
    if (VoiceVisible())
        DrawMeters(g);
}

void OptionsDialog::DrawMeters(Graphics* g)
{
    // With the voice volume at zero, both meters are grey.
    const bool zero = mVoiceSlider->mValue <= 0.0;
    int x = mVoiceSlider->mX + mVoiceSlider->mWidth + 10;
    Image* images[2] = {IMAGE_SPEAKER, IMAGE_MICROPHONE};
    g->PushState();
    g->SetColorizeImages(true);
    for (int meter = 0; meter < 2; ++meter)
    {
        Image* image = images[meter];
        if (image == nullptr)
            continue;
        g->SetColor(Color::ColorFromInt(MeterColor(mMeters[meter], zero)));
        // The speaker icon, then the microphone icon, are centred vertically on the voice slider,
        // 5 pixels apart. A missing image is skipped and takes no space.
        const int y = mVoiceSlider->mY + (mVoiceSlider->mHeight - image->mHeight) / 2;
        g->DrawImage(image, x, y);
        x += image->mWidth + 5;
    }
    g->PopState();
}

}
