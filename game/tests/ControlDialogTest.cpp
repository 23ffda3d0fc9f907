// The control-scheme dialog on a game profile: what each stored scheme and
// level shows and what OK stores back, radio groups that cannot be
// emptied, the hints under the mouse, and a profile left clean by Cancel
// or by OK without a change.
#include "dialogs/ControlDialog.h"

#include "common/LocStrings.h"
#include "parse/Localizer.h"
#include "progress/BulwarkProfile.h"
#include "tests/support/SkinTestApp.h"
#include "widgets/SimpleCheckbox.h"

#include <gtest/gtest.h>

#include <string>

using namespace Lark;

namespace
{

// Each bench has its own profile and loads the string table the dialog's texts come from, clearing
// it again when destroyed.
struct ControlBench
{
    SkinTestApp mApp;
    RefPtr<BulwarkProfile> mProfile = new BulwarkProfile();

    ControlBench() { LoadStringTable(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/strings.xml"); }
    ~ControlBench() { GetStringTable().Clear(); }

    void Stored(int scheme, int level)
    {
        mProfile->SetControlScheme(scheme);
        mProfile->SetControlLevel(level);
        // Cleared so that mDirty afterwards reflects only what the dialog's OK stored.
        mProfile->mDirty = false;
    }
};

// A click on a box: it flips and tells the dialog.
void Click(SimpleCheckbox* box)
{
    box->MouseDownButton(2, 2, 0, 1);
}

}

TEST(ControlDialog, EachSchemeShowsItsChoiceAndOkStoresItsNumber)
{
    // Each stored scheme maps to a shown steering choice and option; for example, 8 shows choice 3
    // with the option, and 3 shows choice 2 without it. Schemes 10, -1 and 99 show choice 0
    // without the option, which OK stores as 5.
    const struct
    {
        int scheme;
        int choice;
        bool option;
        int stored; // after OK with what was shown
    } cases[] = {
        {0, 2, true, 0},  {1, 1, true, 1},  {2, 0, true, 2},  {3, 2, false, 3},  {4, 1, false, 4},
        {5, 0, false, 5}, {6, 3, false, 6}, {7, 4, false, 7}, {8, 3, true, 8},   {9, 4, true, 9},
        {10, 0, false, 5}, {-1, 0, false, 5}, {99, 0, false, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scheme);
        ControlBench bench;
        bench.Stored(c.scheme, 2);
        ControlDialog dialog(bench.mProfile.Get());
        EXPECT_EQ(dialog.GetSteeringChoice(), c.choice);
        EXPECT_EQ(dialog.GetOption(), c.option);
        // 1000 acts as OK here and 1001 as Cancel below.
        dialog.ButtonDepress(1000);
        EXPECT_EQ(bench.mProfile->GetControlScheme(), c.stored);
        // The profile turns dirty only when the stored scheme differs, as for 10, -1 and 99, which
        // become 5.
        EXPECT_EQ(bench.mProfile->mDirty, c.scheme != c.stored) << "OK without a change leaves it clean";
    }
    // With no checked box, the choice is -1, and that maps to scheme 0.
    EXPECT_EQ(ControlDialog::ChoiceToScheme(-1, true), 0) << "no checked box";
}

TEST(ControlDialog, LevelsOutsideZeroToFourShowAndStoreTheMiddle)
{
    for (int level : {0, 1, 2, 3, 4, 5, 7, -1})
    {
        SCOPED_TRACE(level);
        ControlBench bench;
        bench.Stored(5, level);
        ControlDialog dialog(bench.mProfile.Get());
        // Levels 0 to 4 show as they are; 5, 7 and -1 all show 2, and OK then stores 2.
        const int shown = level >= 0 && level <= 4 ? level : 2;
        EXPECT_EQ(dialog.GetLevelChoice(), shown);
        dialog.ButtonDepress(1000);
        EXPECT_EQ(bench.mProfile->GetControlLevel(), shown);
    }
}

TEST(ControlDialog, RadioGroupsMoveTheirCheckAndCannotBeEmptied)
{
    ControlBench bench;
    // Scheme 5 shows steering choice 0 without the option, so box 0 starts checked.
    bench.Stored(5, 2);
    ControlDialog dialog(bench.mProfile.Get());
    Click(dialog.GetSteeringBox(3));
    EXPECT_EQ(dialog.GetSteeringChoice(), 3);
    EXPECT_FALSE(dialog.GetSteeringBox(0)->mChecked);
    // Clicking the checked box again must not leave the group with no check.
    Click(dialog.GetSteeringBox(3));
    EXPECT_TRUE(dialog.GetSteeringBox(3)->mChecked) << "the checked box stays checked";
    Click(dialog.GetLevelBox(4));
    EXPECT_EQ(dialog.GetLevelChoice(), 4);
    EXPECT_EQ(dialog.GetSteeringChoice(), 3) << "the groups are apart";
    Click(dialog.GetOptionBox());
    EXPECT_TRUE(dialog.GetOption());
    Click(dialog.GetOptionBox());
    EXPECT_FALSE(dialog.GetOption()) << "the option is a plain check box";

    // Cancel keeps the profile as it was.
    dialog.ButtonDepress(1001);
    EXPECT_EQ(bench.mProfile->GetControlScheme(), 5);
    EXPECT_EQ(bench.mProfile->GetControlLevel(), 2);
    // Cancel stores nothing, so the profile stays clean.
    EXPECT_FALSE(bench.mProfile->mDirty);
}

TEST(ControlDialog, HintsFollowTheMouseOverSteeringAndOption)
{
    ControlBench bench;
    ControlDialog dialog(bench.mProfile.Get());
    EXPECT_EQ(dialog.mId, 8);
    EXPECT_EQ(dialog.mWidth, 800);
    EXPECT_EQ(dialog.mHeight, 520);
    EXPECT_TRUE(dialog.mShowOnlyWhenTopmost);
    // With nothing hovered there is no hint, shown as -1.
    dialog.Update();
    EXPECT_EQ(dialog.GetHintId(), -1);
    for (int i = 0; i < 5; ++i)
    {
        dialog.GetSteeringBox(i)->mHovered = true;
        dialog.Update();
        // Steering boxes 0 to 4 give hints 167 to 171 in order, and the option box gives 172.
        EXPECT_EQ(dialog.GetHintId(), 167 + i);
        // Unhovered so that only the next box is under the mouse.
        dialog.GetSteeringBox(i)->mHovered = false;
    }
    dialog.GetOptionBox()->mHovered = true;
    dialog.Update();
    EXPECT_EQ(dialog.GetHintId(), 172);
    dialog.GetOptionBox()->mHovered = false;
    dialog.GetLevelBox(0)->mHovered = true;
    dialog.Update();
    EXPECT_EQ(dialog.GetHintId(), -1) << "the levels have no hint";
}
