// The power-up selection dialog on a board without a game application: its
// layout by mode, the duel choosers' lines, the preview's state machine
// stepped update by update, and the challenge's thumbnail column.
#include "dialogs/PowerupDialog.h"

#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "graphics/MemoryImage.h"
#include "levels/LevelInfo.h"
#include "levels/MissionInfo.h"
#include "parse/Localizer.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "play/MissionLogic.h"
#include "widgets/ButtonWidget.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/ModalFlags.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Lark;

namespace
{

// A game mode of any number, with nothing else.
class ModeOnly : public GameLogic
{
public:
    ModeOnly(Board* board, int mode) : GameLogic(board) { mMode = mode; }
};

class PowerupDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        LoadStringTable(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/strings.xml");
        ClearGlobalDialogSkin();
        mBoard = new Board(nullptr);
        SimpleDialog::InstallDefaultSkin();
        // The skin's buttons: three 24-pixel rows.
        mButtonPicture.Create(120, 72);
        gDialogSkin->SetButtonImage(&mButtonPicture, false);
        mView.Create(20, 16);
        IMAGE_VIEW = &mView;
    }
    void TearDown() override
    {
        IMAGE_VIEW = nullptr;
        mBoard->SetLogic(nullptr);
        delete mBoard;
        SimpleDialog::ClearGlobalSkin();
        GetStringTable().Clear();
    }

    std::unique_ptr<PowerupDialog> Make(int mode)
    {
        mBoard->SetLogic(new ModeOnly(mBoard, mode));
        return std::make_unique<PowerupDialog>(mBoard);
    }

    Board* mBoard = nullptr;
    MemoryImage mView;
    MemoryImage mButtonPicture;
};

int IdOf(DialogButton* button)
{
    return button != nullptr ? button->mId : -1;
}

}

TEST_F(PowerupDialogTest, HeaderButtonsAndPlacementFollowTheMode)
{
    struct Case
    {
        int mode;
        int header;          // text id, 0 none
        bool modeButtons;    // ids 2, 0, 1 in a row
        int extra;           // the extra button's id, -1 none
        int minWidth;
    };
    // Without an application the challenge number is 1 and no player has
    // reached 11 levels.
    const Case cases[] = {
        {1, 282, false, -1, 420}, {2, 283, true, -1, 420}, {3, 284, true, -1, 420},
        {5, 0, false, 2, 700},    {6, 286, false, -1, 420}, {0, 281, false, -1, 420},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        auto dialog = Make(c.mode);
        EXPECT_EQ(dialog->mId, 34);
        EXPECT_EQ(dialog->mHeader, c.header > 0 ? GetLocString(c.header) : LarkString());
        if (c.modeButtons)
        {
            EXPECT_EQ(IdOf(dialog->mModeButtons[0]), 2);
            EXPECT_EQ(IdOf(dialog->mModeButtons[1]), 0);
            EXPECT_EQ(IdOf(dialog->mModeButtons[2]), 1);
            // One line, 10 pixels apart, equal sizes.
            EXPECT_EQ(dialog->mModeButtons[1]->mX, dialog->mModeButtons[0]->mX + dialog->mModeButtons[0]->mWidth + 10);
            EXPECT_EQ(dialog->mModeButtons[2]->mY, dialog->mModeButtons[0]->mY);
            EXPECT_EQ(dialog->mModeButtons[2]->mWidth, dialog->mModeButtons[0]->mWidth);
            EXPECT_EQ(dialog->mY, 512 - dialog->mModeButtons[0]->mY);
        }
        else
        {
            EXPECT_EQ(dialog->mModeButtons[0], nullptr);
            EXPECT_EQ(dialog->mY, (768 - dialog->mHeight) / 2);
        }
        EXPECT_EQ(IdOf(dialog->mExtraButton), c.extra);
        ASSERT_NE(dialog->mOkButton, nullptr);
        EXPECT_EQ(dialog->mOkButton->mId, 1000);
        EXPECT_EQ(dialog->mOkButton->mLabel, GetLocString(287));
        EXPECT_GE(dialog->mOkButton->mWidth, 256);
        if (dialog->mExtraButton != nullptr)
        {
            // The OK button stands 10 pixels right of the extra one, both as
            // one centred group.
            EXPECT_EQ(dialog->mOkButton->mX, dialog->mExtraButton->mX + dialog->mExtraButton->mWidth + 10);
            const int left = dialog->mExtraButton->mX;
            const int right = dialog->mOkButton->mX + dialog->mOkButton->mWidth;
            EXPECT_NEAR(left, dialog->mWidth - right, 1);
        }
        else
        {
            EXPECT_NEAR(dialog->mOkButton->mX, dialog->mWidth - dialog->mOkButton->mX - dialog->mOkButton->mWidth, 1);
        }
        EXPECT_GE(dialog->mWidth, c.minWidth);
        EXPECT_GE(dialog->mHeight, 160);
        EXPECT_EQ(dialog->mX, (1024 - dialog->mWidth) / 2);
        // A view icon in every mode but the challenge (which has no level
        // column without a mission).
        EXPECT_EQ(dialog->mViewButton != nullptr, c.mode != 5);
    }
}

TEST_F(PowerupDialogTest, ExtraButtonByModeChallengeAndProgress)
{
    struct Case
    {
        int mode, challenge, levels, id;
    };
    const Case cases[] = {
        {5, 1, 0, 2}, {5, 2, 137, 0}, {1, 1, 10, 0}, {1, 1, 11, 3}, {1, 5, 137, 3}, {2, 1, 137, 0}, {6, 1, 137, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PowerupDialog::GetExtraButtonId(c.mode, c.challenge, c.levels), c.id)
            << c.mode << " " << c.challenge << " " << c.levels;
}

TEST(PowerupDialogRules, ChooserListsTheDefaultFirstThenTheOthersSortedWithoutTheOtherPlayer)
{
    struct Case
    {
        std::vector<LarkString> names;
        LarkString other;
        LarkString own;
        std::vector<LarkString> lines;
        int selected;
    };
    const Case cases[] = {
        {{"Zoe", "Amy", "Bob"}, "Bob", "Zoe", {"Guest 1", "Amy", "Zoe"}, 2},
        // The player's own profile is the default one.
        {{"Zoe", "Amy"}, "", "Guest 1", {"Guest 1", "Amy", "Zoe"}, 0},
        // A name that is not listed (deleted, or the other player's): none.
        {{"Amy"}, "Amy", "Amy", {"Guest 1"}, -1},
        {{}, "", "Nobody", {"Guest 1"}, -1},
    };
    for (const Case& c : cases)
    {
        int selected = 99;
        EXPECT_EQ(PowerupDialog::MakeChooserLines("Guest 1", c.names, c.other, c.own, selected), c.lines);
        EXPECT_EQ(selected, c.selected);
    }
}

TEST(PowerupDialogRules, NetworkHintsCycleFromTheFirstDialogAfterAReset)
{
    PowerupDialog::ResetPowerupDialogCount();
    EXPECT_EQ(PowerupDialog::GetPowerupDialogCount(), -1);
    const int expected[] = {86, 87, 88, 86};
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(PowerupDialog::GetNetHintTextId(n), expected[n]);
    // A count below 0 still names one of the three.
    EXPECT_EQ(PowerupDialog::GetNetHintTextId(-1), 88);
}

TEST(PowerupPreview, HoverFadesOutOverTwentyUpdatesAndLeavingFadesBackIn)
{
    PowerupPreview preview;
    bool dirty = false;
    // Outside the challenge: turning on waits for the fade.
    EXPECT_EQ(preview.Set(true, false), PowerupPreview::kNothing);
    for (int update = 1; update <= 20; ++update)
    {
        const PowerupPreview::Result result = preview.Step(false, dirty);
        EXPECT_EQ(preview.GetFade(), update);
        // The controls go only at the end of the fade.
        EXPECT_EQ(result, update == 20 ? PowerupPreview::kApplyControls : PowerupPreview::kNothing) << update;
    }
    EXPECT_FLOAT_EQ(preview.GetOpacity(), 0.0f);
    // Leaving brings the controls back at once and fades in over 20.
    EXPECT_EQ(preview.Set(false, false), PowerupPreview::kApplyControls);
    EXPECT_EQ(preview.GetFade(), 20);
    EXPECT_EQ(preview.GetTimer(), 0);
    for (int update = 1; update <= 20; ++update)
    {
        preview.Step(false, dirty);
        EXPECT_EQ(preview.GetFade(), 20 - update);
    }
    EXPECT_FLOAT_EQ(preview.GetOpacity(), 1.0f);
}

TEST(PowerupPreview, InTheChallengeASecondHoverWithinFiveHundredUpdatesHidesAtOnce)
{
    PowerupPreview preview;
    bool dirty = false;
    preview.Set(true, true);
    for (int update = 0; update < 20; ++update)
        preview.Step(true, dirty);
    ASSERT_EQ(preview.GetFade(), 20);
    // Leaving: the dialog is back at once and the quick window opens.
    EXPECT_EQ(preview.Set(false, true), PowerupPreview::kApplyControls);
    EXPECT_EQ(preview.GetFade(), 0);
    EXPECT_EQ(preview.GetTimer(), 500);
    for (int update = 0; update < 499; ++update)
        preview.Step(true, dirty);
    EXPECT_EQ(preview.GetTimer(), 1);
    EXPECT_EQ(preview.Set(true, true), PowerupPreview::kApplyControls);
    EXPECT_EQ(preview.GetFade(), 20);
    // After the window a hover fades again.
    preview.Set(false, true);
    for (int update = 0; update < 500; ++update)
        preview.Step(true, dirty);
    EXPECT_EQ(preview.Set(true, true), PowerupPreview::kNothing);
    EXPECT_EQ(preview.GetFade(), 0);
}

TEST_F(PowerupDialogTest, TheViewIconHidesTheControlsAtTheEndOfTheFadeAndLeavingShowsThem)
{
    auto dialog = Make(2);
    ASSERT_NE(dialog->mViewButton, nullptr);
    EXPECT_EQ(dialog->mViewButton->mId, 4);
    // In the frame's top left corner.
    EXPECT_EQ(dialog->mViewButton->mX, 10);
    EXPECT_EQ(dialog->mViewButton->mY, 5);
    EXPECT_EQ(dialog->mViewButton->mInsets.mLeft, -10);
    DialogButton* ok = dialog->mOkButton;
    dialog->mViewButton->SetIsOver(true);
    dialog->ButtonMouseEnter(4);
    for (int update = 1; update <= 20; ++update)
    {
        EXPECT_EQ((ok->mFlagsRemove & FlagDraw) != 0, false) << update;
        dialog->Update();
        EXPECT_EQ(dialog->mPreview.GetFade(), update);
    }
    EXPECT_NE(ok->mFlagsRemove & FlagDraw, 0);
    EXPECT_NE(dialog->mModeButtons[0]->mFlagsRemove & FlagDraw, 0);
    // Ids outside 4..6 are not view icons.
    dialog->ButtonMouseEnter(7);
    dialog->mViewButton->SetIsOver(false);
    dialog->Update();
    EXPECT_EQ(ok->mFlagsRemove & FlagDraw, 0);
    EXPECT_EQ(dialog->mPreview.GetFade(), 20);
    dialog->Update();
    EXPECT_EQ(dialog->mPreview.GetFade(), 19);
}

TEST_F(PowerupDialogTest, AChallengeOfThreeLevelsStacksItsThumbnailsFirstLowest)
{
    RefPtr<MissionInfo> mission(new MissionInfo());
    for (int i = 0; i < 3; ++i)
    {
        RefPtr<LevelInfo> level(new LevelInfo());
        auto* picture = new MemoryImage();
        picture->Create(147, 110);
        level->SetThumbnail(picture);
        mission->AddLevel(level.Get());
    }
    mBoard->SetLogic(new MissionLogic(mBoard, GameLogic::kModeChallenge, mission.Get()));
    PowerupDialog dialog(mBoard);
    ASSERT_EQ(dialog.mThumbnails.size(), 3u);
    const int ys[] = {255, 145, 35};
    for (int i = 0; i < 3; ++i)
    {
        const PowerupDialog::ThumbnailInfo& thumb = dialog.mThumbnails[i];
        EXPECT_EQ(thumb.mThumbRect, Rect(64, ys[i], 147, 110));
        // The view icon 5 pixels left of the picture, centred on its height.
        EXPECT_EQ(thumb.mViewRect, Rect(64 - 20 - 5, ys[i] + (110 - 16) / 2, 20, 16));
        // The level gave its picture to the dialog.
        EXPECT_EQ(mission->GetLevel(i)->GetThumbnail(), nullptr);
    }
    EXPECT_EQ(dialog.mViewButton, nullptr);
    EXPECT_GE(dialog.mWidth, 700);
    // The cursor went 20 below the lowest picture (385), then 20 past the
    // empty row of a player without power-ups, to the OK line.
    EXPECT_EQ(dialog.mOkButton->mY, 385 + 20);
    // Nothing is shown until a view icon is hovered; a hover takes effect
    // on the next update.
    dialog.ButtonMouseEnter(5);
    EXPECT_EQ(dialog.mPendingThumbnail, 1);
    EXPECT_EQ(dialog.mShownThumbnail, -1);
}
