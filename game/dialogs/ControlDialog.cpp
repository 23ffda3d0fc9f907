/*
 * Runs the control-scheme dialog. The constructor lays out two labels, a column of five steering
 * radio buttons with the option box below it, a column of five level buttons and a help button,
 * then loads the profile through ApplyProfile. A stored scheme number from 0 to 9 maps to a
 * steering choice and option through kSchemes, and back through ChoiceToScheme. CheckboxChecked
 * keeps each column at exactly one checked box. The first footer button writes both values back
 * through StoreChoices, and Update picks the hint that Draw shows for the hovered steering box or
 * option.
 */
#include "dialogs/ControlDialog.h"

#include "MyApp.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "dialogs/HelpDialog.h"
#include "progress/BulwarkProfile.h"

#include "app/LarkAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/SimpleCheckbox.h"
#include "widgets/SimpleLabel.h"

#include <algorithm>

namespace Lark
{

namespace
{

constexpr int kHeaderText = 152;
constexpr int kSteeringLabelText = 153;
constexpr int kLevelLabelText = 154;
constexpr int kOptionText = 155;
constexpr int kFirstSteeringText = 156;
constexpr int kFirstLevelText = 161;
constexpr int kHelpText = 166;
constexpr int kFirstSteeringHint = 167;
constexpr int kOptionHint = 172;
constexpr int kFirstLevelBoxId = 5;
constexpr int kLabelColor = 0x74D5FC;
constexpr int kDefaultLevel = 2;

// Scheme number -> (steering choice, option on).
constexpr struct
{
    int choice;
    bool option;
} kSchemes[10] = {{2, true},  {1, true},  {0, true},  {2, false}, {1, false},
                  {0, false}, {3, false}, {4, false}, {3, true},  {4, true}};

}

ControlDialog::ControlDialog(BulwarkProfile* profile)
    : SimpleDialog(kDialogId, true, GetLocString(kHeaderText), LarkString(), LarkString(), BUTTONS_OK_CANCEL),
      mProfile(profile)
{
    mShowOnlyWhenTopmost = true;
    DialogSkin* skin = mSkin.Get();
    Font* labelFont = FONT_ACME_MEDIUM_SHADOW;
    const int labelX[2] = {25, 410};
    for (int i = 0; i < 2; ++i)
    {
        mLabels[i] = skin->CreateLabel(GetLocString(i == 0 ? kSteeringLabelText : kLevelLabelText), labelFont);
        mLabels[i]->mColor = Color::ColorFromInt(kLabelColor);
        mLabels[i]->Move(labelX[i], 80);
        AddWidget(mLabels[i]);
    }
    // Each box left-aligned under the widget above it: 15 below the label,
    // then 5 apart.
    auto column = [this, skin](std::array<SimpleCheckbox*, kChoiceCount>& group, SimpleLabel* label, int firstId,
                               int firstText) {
        Widget* above = label;
        int gap = 15;
        for (int i = 0; i < kChoiceCount; ++i)
        {
            // Ids run on from firstId: steering boxes get 0 to 4 and level boxes 5 to 9. These are
            // the ranges CheckboxChecked tests.
            group[i] = skin->CreateRadioButton(GetLocString(firstText + i), firstId + i, this);
            group[i]->Move(above->mX, above->mY + above->mHeight + gap);
            AddWidget(group[i]);
            above = group[i];
            gap = 5;
        }
    };
    column(mSteering, mLabels[0], 0, kFirstSteeringText);
    mOption = skin->CreateCheckbox(GetLocString(kOptionText), kOptionBoxId, this);
    SimpleCheckbox* last = mSteering[kChoiceCount - 1];
    // The option box goes 30 below the last steering box. Draw places the hint text 40 below it.
    mOption->Move(last->mX, last->mY + last->mHeight + 30);
    AddWidget(mOption);
    column(mLevels, mLabels[1], kFirstLevelBoxId, kFirstLevelText);

    mHelpButton = skin->CreateButton(kHelpButtonId, this, GetLocString(kHelpText), nullptr);
    const Font* buttonFont = mHelpButton->mFont;
    // The help button is at least 250 wide: the label width or 200, whichever is larger, plus 50.
    const int labelWidth = buttonFont != nullptr ? const_cast<Font*>(buttonFont)->StringWidth(mHelpButton->mLabel) : 0;
    SimpleCheckbox* lastLevel = mLevels[kChoiceCount - 1];
    mHelpButton->Resize(390, lastLevel->mY + lastLevel->mHeight + 25, std::max(labelWidth, 200) + 50,
                        mHelpButton->mHeight);
    AddWidget(mHelpButton);

    // ApplyProfile needs every box created, so it runs after the layout.
    Resize(mX, mY, kWidth, kHeight);
    ApplyProfile();
}

ControlDialog::~ControlDialog()
{
    RemoveAllWidgets(true, false);
}

void ControlDialog::SchemeToChoice(int scheme, int& choice, bool& option)
{
    if (scheme < 0 || scheme > 9)
    {
        choice = 0;
        option = false;
        return;
    }
    // kSchemes is the inverse of ChoiceToScheme. For example, scheme 8 gives choice 3 with the
    // option on, and ChoiceToScheme(3, true) returns 8.
    choice = kSchemes[scheme].choice;
    option = kSchemes[scheme].option;
}

int ControlDialog::ChoiceToScheme(int choice, bool option)
{
    // A choice of -1, from an empty group, falls to the default and gives scheme 0. That is the
    // same scheme as choice 2 with the option on.
    switch (choice)
    {
    case 0: return option ? 2 : 5;
    case 1: return option ? 1 : 4;
    case 2: return option ? 0 : 3;
    case 3: return option ? 8 : 6;
    case 4: return option ? 9 : 7;
    default: return 0;
    }
}

void ControlDialog::SelectInGroup(std::array<SimpleCheckbox*, kChoiceCount>& group, int index)
{
    for (int i = 0; i < kChoiceCount; ++i)
    {
        const bool checked = i == index;
        // Only boxes whose state differs are set and marked for redraw.
        if (group[i]->mChecked != checked)
        {
            group[i]->SetChecked(checked, false);
            group[i]->MarkDirty();
        }
    }
}

void ControlDialog::ApplyProfile()
{
    int choice = 0;
    bool option = false;
    // Without a profile, the dialog shows scheme 0 (choice 2, option on) and level 2.
    const int scheme = mProfile ? mProfile->GetControlScheme() : 0;
    SchemeToChoice(scheme, choice, option);
    SelectInGroup(mSteering, choice);
    mOption->SetChecked(option, false);
    const int level = mProfile ? mProfile->GetControlLevel() : kDefaultLevel;
    // A stored level outside 0 to 4 shows as level 2.
    SelectInGroup(mLevels, level >= 0 && level < kChoiceCount ? level : kDefaultLevel);
}

int ControlDialog::FirstChecked(const std::array<SimpleCheckbox*, kChoiceCount>& group)
{
    for (int i = 0; i < kChoiceCount; ++i)
        if (group[i]->mChecked)
            return i;
    return -1;
}

int ControlDialog::GetSteeringChoice() const { return FirstChecked(mSteering); }
int ControlDialog::GetLevelChoice() const { return FirstChecked(mLevels); }
bool ControlDialog::GetOption() const { return mOption->mChecked; }

void ControlDialog::StoreChoices()
{
    if (!mProfile)
        return;
    mProfile->SetControlScheme(ChoiceToScheme(GetSteeringChoice(), GetOption()));
    const int level = GetLevelChoice();
    // If no level box is checked, level 2 is stored.
    mProfile->SetControlLevel(level >= 0 ? level : kDefaultLevel);
}

void ControlDialog::CheckboxChecked(int id, bool checked)
{
    // The option box is a plain toggle, so it needs no group handling.
    if (id == kOptionBoxId)
        return;
    const bool steering = id >= 0 && id < kChoiceCount;
    const bool level = id >= kFirstLevelBoxId && id < kFirstLevelBoxId + kChoiceCount;
    if (!steering && !level)
        return;
    auto& group = steering ? mSteering : mLevels;
    // Example: id 7 falls in the level group at index 2.
    const int index = steering ? id : id - kFirstLevelBoxId;
    // A click on the checked box of a group checks it again: a group is
    // never emptied.
    if (!checked)
    {
        group[index]->SetChecked(true, false);
        group[index]->MarkDirty();
        return;
    }
    SelectInGroup(group, index);
}

void ControlDialog::ButtonDepress(int id)
{
    // Only the first footer button stores. The second goes to the base handler without writing
    // anything.
    if (id == kFirstButtonId)
        StoreChoices();
    if (id == kFirstButtonId || id == kSecondButtonId)
    {
        SimpleDialog::ButtonDepress(id);
        return;
    }
    if (id == kHelpButtonId)
    {
        if (auto* app = dynamic_cast<MyApp*>(gLarkApp))
        {
            // The keyboard page is opened on the help dialog fetched by its id after
            // ShowHelpDialog. If no HelpDialog is found there, only ShowHelpDialog takes effect.
            app->ShowHelpDialog(false);
            if (auto* help = dynamic_cast<HelpDialog*>(app->GetDialog(HelpDialog::kDialogId)))
                help->ShowKeyboardPage();
        }
    }
}

void ControlDialog::Update()
{
    SimpleDialog::Update();
    int hint = -1;
    // The first hovered steering box wins, and the option box counts only when no steering box is
    // hovered. Hovering a level box gives no hint.
    for (int i = 0; i < kChoiceCount && hint < 0; ++i)
        if (mSteering[i]->mHovered)
            hint = kFirstSteeringHint + i;
    if (hint < 0 && mOption->mHovered)
        hint = kOptionHint;
    // The dialog is redrawn only when the hint changes, not on every update.
    if (hint != mHintId)
    {
        mHintId = hint;
        MarkDirty();
    }
}

void ControlDialog::Draw(Graphics* g)
{
    SimpleDialog::Draw(g);
    Font* font = FONT_ACME_NORMAL_SHADOW;
    if (mHintId < 0 || font == nullptr)
        return;
    g->SetFont(font);
    g->SetColor(Color::White);
    // The hint wraps within the area from 40 below the option box down to the dialog's bottom, 20
    // in from each side.
    const int top = mOption->mY + mOption->mHeight + 40;
    g->WriteWordWrapped(Rect(20, top, mWidth - 40, mHeight - top), GetLocString(mHintId), -1, -1);
}

}
