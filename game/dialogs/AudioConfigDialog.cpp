/*
 * Builds and runs the audio set-up dialog. The constructor creates two test buttons and two check
 * boxes as children, turns off their own click sound and lays them out through Resize. ButtonPress
 * and CheckboxChecked then play the click themselves, and the two check boxes act as a pair in
 * which exactly one stays checked. Update advances a countdown that Draw shows as a large number,
 * and swaps in a fresh dialog after a properties reload.
 */
#include "dialogs/AudioConfigDialog.h"

#include "MyApp.h"

#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "common/ToolTipHelper.h"

#include "app/LarkAppBase.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/SimpleCheckbox.h"

namespace Lark
{

namespace
{
constexpr int kHeaderText = 1259;
constexpr int kLinesText = 1260;
constexpr int kFirstChoiceText = 1261;
constexpr int kSecondChoiceText = 1262;
}

AudioConfigDialog::AudioConfigDialog()
    : SimpleDialog(kDialogId, true, GetLocString(kHeaderText), GetLocString(kLinesText), GetLocString(0),
                   BUTTONS_FOOTER)
{
    // The first size comes from the text height at width 700, plus 70 for the controls. The
    // children don't exist yet, so the overriding Resize stops right after the base layout.
    Resize(0, 0, 700, GetPreferredHeight(700) + 70);
    DialogSkin* skin = gDialogSkin.Get();
    mTestDefault = skin->CreateButton(kTestDefaultId, this, LarkString("Test Default"), nullptr);
    mTestAlternate = skin->CreateButton(kTestAlternateId, this, LarkString("Test Alternate"), nullptr);
    mFirstChoice = skin->CreateCheckbox(GetLocString(kFirstChoiceText), kFirstChoiceId, this);
    mSecondChoice = skin->CreateCheckbox(GetLocString(kSecondChoiceText), kSecondChoiceId, this);
    // The dialog plays the click itself when a button goes down.
    for (ButtonWidget* button :
         {static_cast<ButtonWidget*>(mTestDefault), static_cast<ButtonWidget*>(mTestAlternate),
          static_cast<ButtonWidget*>(mYesButton), static_cast<ButtonWidget*>(mNoButton)})
        if (button != nullptr)
            button->mSoundId = -1;
    mFirstChoice->mSoundId = -1;
    mSecondChoice->mSoundId = -1;
    AddWidget(mTestDefault);
    AddWidget(mTestAlternate);
    AddWidget(mFirstChoice);
    AddWidget(mSecondChoice);
    // Resizes to the same rectangle now that the children exist, so Resize places them.
    Resize(mX, mY, mWidth, mHeight);
}

AudioConfigDialog::~AudioConfigDialog()
{
    // Each child is taken out of the dialog before it is deleted, so no deleted widget stays among
    // its children.
    for (Widget* child :
         std::initializer_list<Widget*>{mTestDefault, mTestAlternate, mFirstChoice, mSecondChoice})
    {
        RemoveWidget(child);
        delete child;
    }
}

void AudioConfigDialog::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    SimpleDialog::Resize(x, y, width, height);
    if (mTestDefault == nullptr || mYesButton == nullptr)
        return;
    const int l = mContentInsets.mLeft;
    const int r = mContentInsets.mRight;
    // Two equal columns with a 10-pixel gap. For example, width 700 with insets of 40 and 40 gives
    // w = (700 - 80) / 2 - 10 = 300.
    const int w = (mWidth - l - r) / 2 - 10;
    const int h = mTestDefault->mHeight;
    // The close button is placed in screen coordinates, the controls in the dialog's.
    const int top = (mYesButton->mY - mY) - h - mFirstChoice->mHeight - 60;
    mTestDefault->Resize(l, top, w, h);
    mTestAlternate->Resize(l + w + 10, top, w, h);
    // Each check box is centred under its test button, 30 below the button row.
    mFirstChoice->Move(mTestDefault->mX + (w - mFirstChoice->mWidth) / 2, top + h + 30);
    mSecondChoice->Move(mTestAlternate->mX + (w - mSecondChoice->mWidth) / 2, top + h + 30);
}

void AudioConfigDialog::ButtonPress(int id)
{
    // The test buttons and the base dialog's two button ids get the click here, since the
    // constructor set their own sound id to -1.
    if ((id == kTestDefaultId || id == kTestAlternateId || id == kFirstButtonId || id == kSecondButtonId) &&
        gLarkApp != nullptr)
        gLarkApp->PlaySample(SOUND_BUTTON_CLICK);
    SimpleDialog::ButtonPress(id);
}

void AudioConfigDialog::CheckboxChecked(int id, bool checked)
{
    // Any change of choice stops the countdown.
    mCountdown = 0;
    if (gLarkApp != nullptr)
        gLarkApp->PlaySample(SOUND_BUTTON_CLICK);
    // Any id other than kFirstChoiceId is treated as the second box.
    SimpleCheckbox* self = id == kFirstChoiceId ? mFirstChoice : mSecondChoice;
    SimpleCheckbox* other = id == kFirstChoiceId ? mSecondChoice : mFirstChoice;
    if (checked)
    {
        other->mChecked = false;
        other->MarkDirty();
    }
    else
    {
        // Exactly one of the two stays checked.
        self->mChecked = true;
        self->MarkDirty();
    }
}

void AudioConfigDialog::Update()
{
    SimpleDialog::Update();
    // A running countdown rises by one each update and clicks at 100, 200, 300 and 400. On passing
    // 498 it resets to 0, which switches it off.
    if (mCountdown > 0)
    {
        ++mCountdown;
        if (mCountdown > 498)
            mCountdown = 0;
        else if (mCountdown % 100 == 0 && gLarkApp != nullptr)
            gLarkApp->PlaySample(SOUND_BUTTON_CLICK);
        MarkDirty();
    }
    // After a properties reload the first dialog builds itself again from
    // the new texts: a fresh one takes its place (this one is killed, so
    // nothing of it is touched afterwards).
    MyApp* app = dynamic_cast<MyApp*>(gLarkApp);
    // Rebuilds only if this dialog is first in the application's list and has updated more than
    // once.
    if (gPropertiesReloaded && app != nullptr && !app->mDialogList.empty() && app->mDialogList.front() == this &&
        mUpdateCount > 1)
        app->ShowAudioConfigDialog();
}

void AudioConfigDialog::Draw(Graphics* g)
{
    SimpleDialog::Draw(g);
    if (mCountdown <= 0 || FONT_ACME_LARGE_OUTLINE_PLAIN == nullptr)
        return;
    // Example: mCountdown 250 draws "3", so the display runs from 1 up to 5. The number is centred
    // 10 pixels left of the middle and 50 below the test buttons.
    const LarkString number(std::to_string(mCountdown / 100 + 1));
    g->SetFont(FONT_ACME_LARGE_OUTLINE_PLAIN);
    g->SetColor(Color(255, 255, 255));
    g->DrawString(number, mWidth / 2 - 10 - g->StringWidth(number) / 2,
                  mTestDefault->mY + mTestDefault->mHeight + 50);
}

}
