/*
 * Builds the options dialog on top of a SimpleDialog. The constructor creates nine children
 * through the dialog skin, seeds them from the global app and lays them out with Resize, which
 * places everything relative to the Ok button. Slider and checkbox callbacks act on the app at
 * once. The sound slider arms a countdown that Update turns into a test sample once the left mouse
 * button is up. Ok applies the screen mode and closes the dialog unless mCloseOnOk is cleared, and
 * other buttons go to the dialog listener. Every caption and message comes from the shared static
 * text table, which LoadTexts overwrites.
 */
#include "widgets/SimpleOptionsDialog.h"

#include "app/LarkAppBase.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/SimpleCheckbox.h"
#include "widgets/SimpleLabel.h"
#include "widgets/Slider.h"
#include "widgets/WidgetManager.h"

#include "parse/Localizer.h"

#include <algorithm>

namespace Lark
{

// Index 0 is the title, 1 to 3 are the button captions, 4 and 5 the check boxes, and 6 and 7 the
// slider labels. 8 to 13 are header and body pairs passed to ShowMessage: 8/9 for windowed mode,
// 10/11 for unsupported 3D and 12/13 for the 3D warning.
LarkString SimpleOptionsDialog::sTexts[kTextCount] = {
    "Options",
    "Back to Main Menu",
    "Help",
    "Credits",
    "Full Screen",
    "3D Acceleration",
    "Music Volume",
    "Sound Effects",
    "No Windowed Mode",
    "Windowed mode is only available if your desktop is running in either 16 bit or 32 bit color mode and if the "
    "desktop resolution allows the whole window to fit on screen.",
    "Not Supported",
    "Hardware Acceleration cannot be enabled on this computer.\nYour video card does not meet the minimum "
    "requirements for this game.",
    "Warning",
    "Your video card may not fully support this feature.\nIf you experience slower performance, please disable "
    "Hardware Acceleration.",
};

// The base dialog gets the title from sTexts[0], empty body lines and a single "Ok" footer button,
// which becomes mYesButton.
SimpleOptionsDialog::SimpleOptionsDialog(int32_t id, bool showBackButton)
    : SimpleDialog(id, true, sTexts[0], LarkString(), "Ok", BUTTONS_FOOTER)
{
    // Recorded so that ApplyScreenMode can tell whether the alternate display state changed while
    // the dialog was open.
    mAltDisplayAtStart = IsAltDisplayActive();
    DialogSkin* skin = mSkin.Get();
    mBackButton = skin->CreateButton(ID_BACK, this, sTexts[1], nullptr);
    mHelpButton = skin->CreateButton(ID_HELP, this, sTexts[2], nullptr);
    mCreditsButton = skin->CreateButton(ID_CREDITS, this, sTexts[3], nullptr);
    mFullScreenBox = skin->CreateCheckbox(sTexts[4], ID_FULL_SCREEN, this);
    m3DBox = skin->CreateCheckbox(sTexts[5], ID_3D, this);
    mMusicSlider = skin->CreateSlider(ID_MUSIC, this);
    mSoundSlider = skin->CreateSlider(ID_SOUND, this);
    mMusicLabel = skin->CreateLabel(sTexts[6], skin->mTextFont);
    mSoundLabel = skin->CreateLabel(sTexts[7], skin->mTextFont);
    for (Widget* child : std::initializer_list<Widget*>{mBackButton, mHelpButton, mCreditsButton, mFullScreenBox,
                                                        m3DBox, mMusicSlider, mSoundSlider, mMusicLabel, mSoundLabel})
        AddWidget(child);

    // Without an app the controls keep their defaults. For the sliders, the false argument skips
    // the listener call, so seeding neither sets volumes nor arms the test sound.
    if (gLarkApp != nullptr)
    {
        mMusicSlider->SetValue(gLarkApp->GetMusicVolume(), false);
        mSoundSlider->SetValue(gLarkApp->GetSfxVolume(), false);
        mFullScreenBox->SetChecked(!gLarkApp->mWindowed, false);
        m3DBox->SetChecked(gLarkApp->Is3DAccelerated(), false);
    }
    // The default size is 400 by 240 when the base left it at zero. A hidden back button gives up
    // its row, which is the Ok height plus a 10 pixel gap; with Ok 30 high, the height drops from
    // 240 to 200.
    int32_t width = mWidth == 0 ? 400 : mWidth;
    int32_t height = mHeight == 0 ? 240 : mHeight;
    if (!showBackButton)
    {
        mBackButton->SetVisible(false);
        height -= mYesButton->mHeight + 10;
    }
    // Help and credits start hidden here, but Resize still positions them so that a caller can
    // show them later.
    mHelpButton->SetVisible(false);
    mCreditsButton->SetVisible(false);
    Resize(mX, mY, width, height);
}

SimpleOptionsDialog::~SimpleOptionsDialog()
{
    RemoveAllWidgets(true, false);
}

void SimpleOptionsDialog::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The base Resize runs first so that mYesButton has its final place. The null check skips the
    // child layout while the back button does not exist yet.
    SimpleDialog::Resize(x, y, width, height);
    if (mBackButton == nullptr)
        return;
    // Button 1000 lives in manager coordinates.
    const int32_t okX = mYesButton->mX - x;
    const int32_t okY = mYesButton->mY - y;
    const int32_t backHeight = mYesButton->mHeight;
    // The back button sits 10 pixels above Ok with the same size. Help and credits share the row
    // above it, or back's own row when back is hidden, each half of back's width less 5. A back
    // width of 200 gives two 95 pixel buttons, the second at back.mX + 105.
    mBackButton->Resize(okX, okY - 10 - backHeight, mYesButton->mWidth, backHeight);
    const Rect back = mBackButton->GetRect();
    const int32_t helpWidth = back.mWidth / 2 - 5;
    const int32_t helpY = mBackButton->mVisible ? back.mY - 10 - mHelpButton->mHeight : back.mY;
    mHelpButton->Resize(back.mX, helpY, helpWidth, mHelpButton->mHeight);
    mCreditsButton->Resize(back.mX + helpWidth + 10, helpY, helpWidth, mHelpButton->mHeight);

    // The sliders start 10 pixels right of the wider label and end at back's right edge. Music is
    // at y 50 and sound one slider height plus 10 below it. Each label's bottom sits 8 pixels
    // above its slider's bottom, and the check boxes go 20 pixels below the sound slider, with 3D
    // at half width.
    const int32_t sliderX = back.mX + std::max(mMusicLabel->mWidth, mSoundLabel->mWidth) + 10;
    const int32_t sliderWidth = back.mX + back.mWidth - sliderX;
    mMusicSlider->Resize(sliderX, 50, sliderWidth, mMusicSlider->mHeight);
    mSoundSlider->Resize(sliderX, 50 + mMusicSlider->mHeight + 10, sliderWidth, mMusicSlider->mHeight);
    mMusicLabel->Move(back.mX, mMusicSlider->mY + mMusicSlider->mHeight - 8 - mMusicLabel->mHeight);
    mSoundLabel->Move(back.mX, mSoundSlider->mY + mSoundSlider->mHeight - 8 - mSoundLabel->mHeight);
    const int32_t boxY = mSoundSlider->mY + mSoundSlider->mHeight + 20;
    mFullScreenBox->Move(back.mX, boxY);
    m3DBox->Move(back.mX + back.mWidth / 2, boxY);
}

// The width argument is ignored; the preferred height is simply the current height.
int32_t SimpleOptionsDialog::GetPreferredHeight(int32_t) { return mHeight; }

void SimpleOptionsDialog::Update()
{
    SimpleDialog::Update();
    const bool leftHeld = mManager != nullptr && mManager->IsLeftButtonDown();
    // The countdown only runs while the left button is up. Dragging the sound slider therefore
    // plays nothing until release, and then plays the sample once on the next update, since
    // SliderVal sets the count to 1.
    if (mTestSoundCountdown > 0 && !leftHeld)
    {
        if (--mTestSoundCountdown == 0 && gLarkApp != nullptr)
            gLarkApp->PlaySample(mTestSound);
    }
}

void SimpleOptionsDialog::Draw(Graphics* g) { SimpleDialog::Draw(g); }

void SimpleOptionsDialog::SliderVal(int id, double value)
{
    if (gLarkApp == nullptr)
        return;
    if (id == ID_MUSIC)
    {
        // Values arrive in 0..1 and take effect immediately; each sound change rearms the
        // test-sample countdown.
        gLarkApp->SetMusicVolume(value);
    }
    else if (id == ID_SOUND)
    {
        gLarkApp->SetSfxVolume(value);
        mTestSoundCountdown = 1;
    }
}

void SimpleOptionsDialog::CheckboxChecked(int id, bool checked)
{
    if (gLarkApp == nullptr)
        return;
    // Checking 3D on hardware that cannot do it unchecks the box again and shows pair 10/11.
    // Supported but not recommended hardware keeps the box checked and only shows the 12/13
    // warning. Unchecking full screen after windowed mode failed shows 8/9 and re-checks it. If
    // these SetChecked calls report back here, the new state matches none of these branches.
    if (id == ID_3D && checked)
    {
        if (!gLarkApp->Is3DSupported())
        {
            m3DBox->SetChecked(false, true);
            ShowMessage(10, 11);
        }
        else if (!gLarkApp->Is3DRecommended())
        {
            ShowMessage(12, 13);
        }
    }
    else if (id == ID_FULL_SCREEN && !checked && gLarkApp->mWindowedFailed)
    {
        ShowMessage(8, 9);
        mFullScreenBox->SetChecked(true, true);
    }
}

void SimpleOptionsDialog::ShowMessage(int32_t headerText, int32_t linesText)
{
    // The message is opened through the app with this dialog as its listener, so any press on it
    // reaches DialogButtonDepress, which kills it. Both callers return early when gLarkApp is
    // null.
    Dialog* message = gLarkApp->DoDialog(kFirstButtonId, true, sTexts[headerText], sTexts[linesText], "Ok",
                                         BUTTONS_FOOTER);
    if (message != nullptr)
        message->mDialogListener = this;
}

void SimpleOptionsDialog::DialogButtonDepress(int dialogId, int)
{
    if (gLarkApp != nullptr)
        gLarkApp->KillDialog(dialogId);
}

void SimpleOptionsDialog::ButtonDepress(int id)
{
    // Ok applies the screen mode without forcing and then kills this dialog. When mCloseOnOk is
    // false, Ok, like every other button, is passed to mDialogListener under this dialog's id.
    if (id == kFirstButtonId)
    {
        if (mApplyScreenMode)
            ApplyScreenMode(false);
        if (mCloseOnOk)
        {
            if (gLarkApp != nullptr)
                gLarkApp->KillDialog(mId);
            return;
        }
    }
    if (mDialogListener != nullptr)
        mDialogListener->DialogButtonDepress(mId, id);
}

bool SimpleOptionsDialog::IsFullScreenChecked() { return mFullScreenBox->IsChecked(); }

bool SimpleOptionsDialog::Is3DChecked() { return m3DBox->IsChecked(); }

void SimpleOptionsDialog::ApplyScreenMode(bool force)
{
    if (gLarkApp == nullptr)
        return;
    const bool fullScreen = IsFullScreenChecked();
    const bool is3D = Is3DChecked();
    const bool altChanged = IsAltDisplayActive() != mAltDisplayAtStart;
    // The first argument asks for windowed mode when full screen is unchecked. The switch is
    // forced when the caller asks, or when the alternate display changed while full screen 3D is
    // chosen.
    gLarkApp->SwitchScreenModeEx(!fullScreen, is3D, force || (altChanged && fullScreen && is3D));
}

bool SimpleOptionsDialog::IsAltDisplayActive()
{
    // The alternate display counts only when its flag is set and its value lies in 1..255.
    return gLarkApp != nullptr && gLarkApp->mAltDisplay && gLarkApp->mAltDisplayValue >= 1 &&
           gLarkApp->mAltDisplayValue <= 255;
}

void SimpleOptionsDialog::LoadTexts(const Localizer& table, int32_t first, int32_t last)
{
    // The count is clamped to kTextCount, so a longer range ignores the extra entries and last <
    // first copies nothing. For example, 121..134 gives 14 entries, filling sTexts[0] to
    // sTexts[13].
    const int32_t count = std::min(last - first + 1, kTextCount);
    for (int32_t i = 0; i < count; ++i)
        sTexts[i] = table.GetString(first + i);
}

}
