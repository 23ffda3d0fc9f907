/*
 * Checks the power-up row widget against a scene that swaps the global button pictures for blank
 * grids of known cell size. The scene also writes a level list whose power-up order decides which
 * buttons unlock at a given progress, and answers the widget's static hooks from a profile while
 * recording the calls. Each case builds a fresh RowScene and makes the row. It then drives the row
 * by mouse presses, SelectPowerup, ButtonDepress or a stored mask, and checks the layout, the
 * profile's selected mask, the selection order, badges, hints and network messages. The scene must
 * outlive the row, because its destructor drops the row before clearing the hooks and restoring
 * the pictures.
 */
#include "dialogs/PowerupWidget.h"

#include "common/ResourceIds.h"
#include "common/ToolTipHelper.h"
#include "dialogs/IconButton.h"
#include "dialogs/PowerupButton.h"
#include "levels/LevelParser.h"
#include "progress/BulwarkProfile.h"
#include "tests/support/SkinTestApp.h"
#include "tests/support/TestFolder.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
// Makes a blank picture of the given pixel size split into cols x rows cells, so a cell is width /
// cols by height / rows; e.g. 224 x 112 in 4 x 2 gives the 56 x 56 cells that the layout numbers
// below rely on.
std::unique_ptr<MemoryImage> Picture(int width, int height, int cols, int rows)
{
    auto image = std::make_unique<MemoryImage>();
    image->Create(width, height);
    image->mCols = cols;
    image->mRows = rows;
    return image;
}

// A level list of the power-up order given, the power-up pictures (56 x 56
// cells, 4 x 2; Shuffle a 40 x 40 strip of three), a game profile and the
// row's hooks answering from them; hints are recorded.
class RowScene
{
public:
    // A progress of 100 passes every entry of the order, so by default all buttons unlock; cases
    // pass lower values to cut the row short.
    explicit RowScene(const std::string& order, int progress = 100) : mProgress(progress)
    {
        // The order is wrapped in a PowerupOrder element and written as levels.xml in the scene's
        // own folder, then parsed; a parse failure is reported with the parser's error text, but
        // the scene still builds.
        const std::string path = mFolder.Write("levels.xml", "<PowerupOrder>" + order + "</PowerupOrder>\n");
        EXPECT_TRUE(mLevels.Parse(path, false)) << mLevels.GetErrorText().ToUTF8();
        for (Image** slot : {&IMAGE_PW_BUTTON_TARGETSIGHT, &IMAGE_PW_BUTTON_TIMEWARP, &IMAGE_PW_BUTTON_STICKYPADDLE,
                             &IMAGE_PW_BUTTON_BOMBBALL, &IMAGE_PW_BUTTON_GROWBALL, &IMAGE_PW_BUTTON_LASERBALL,
                             &IMAGE_PW_BUTTON_MULTIBALL, &IMAGE_PW_BUTTON_TRACTORBEAM, &IMAGE_PW_BUTTON_GROWPADDLE,
                             &IMAGE_PW_BUTTON_FORCEFIELD, &IMAGE_PW_BUTTON_BOOST,
                             &IMAGE_PW_BUTTON_DOOVER, &IMAGE_PW_BUTTON_BONUSBALL})
        {
            mPictures.push_back(Picture(224, 112, 4, 2));
            // Each slot's previous picture is saved beside its address so the destructor can put
            // it back, leaving the globals as they were for later cases.
            mSaved.emplace_back(slot, *slot);
            *slot = mPictures.back().get();
        }
        // Shuffle gets a 40 x 120 strip in three rows, that is 40 x 40 cells, which is why its
        // button is 40 wide and sits (69 - 40) / 2 = 14 down.
        mPictures.push_back(Picture(40, 120, 1, 3));
        mSaved.emplace_back(&IMAGE_PW_BUTTON_SHUFFLE, IMAGE_PW_BUTTON_SHUFFLE);
        IMAGE_PW_BUTTON_SHUFFLE = mPictures.back().get();
        // The mouse picture has three 32 x 48 cells; the right-click tooltip picks one of them by
        // its x offset.
        mPictures.push_back(Picture(96, 48, 3, 1));
        mSaved.emplace_back(&IMAGE_MOUSE, IMAGE_MOUSE);
        IMAGE_MOUSE = mPictures.back().get();

        // The hooks are a static shared by every row, so each scene installs its own set and the
        // destructor resets it to an empty Hooks.
        PowerupWidget::Hooks hooks;
        hooks.mLevelList = [this] { return &mLevels; };
        // Every progress query is logged with the unlock mode it was asked for, which
        // TheContextPicksTheUnlockMode reads back; the answer is the scene's fixed progress
        // whatever the mode.
        hooks.mMaxProgress = [this](int mode) {
            mModes.push_back(mode);
            return mProgress;
        };
        hooks.mCurrentProfile = [this] { return &mProfile; };
        // Stays -1, meaning no selection dialog is open, unless a case sets mDialogMode.
        hooks.mSelectionDialogMode = [this] { return mDialogMode; };
        hooks.mShowHint = [this](BulwarkProfile* profile, int flag, int textId, const Point*, PowerupWidget*)
        {
            // Only the text id is recorded; because the flag is set on the profile at once, a
            // later press with the same pair finds it set and shows no second hint.
            mHints.push_back(textId);
            profile->SetFlag(flag, true); // as dismissing it does
        };
        PowerupWidget::sHooks = hooks;
    }
    ~RowScene()
    {
        // The row goes first, while its pictures and hooks are still installed; only afterwards
        // are the hooks cleared and the global pictures restored.
        mRow.reset();
        PowerupWidget::sHooks = PowerupWidget::Hooks();
        for (auto& saved : mSaved)
            *saved.first = saved.second;
    }

    PowerupWidget& Make(int mode = 0)
    {
        // Replaces any earlier row; the mode goes straight to the widget and, together with the
        // dialog mode hook, decides which unlock mode is asked.
        mRow = std::make_unique<PowerupWidget>(&mApp, nullptr, mode);
        return *mRow;
    }
    // Presses a button of the row as the mouse does.
    void Click(int index, bool right = false)
    {
        // The press lands at (5, 5), inside the button's cell; right selects the right mouse
        // button, otherwise the left.
        mRow->mButtons[size_t(index)]->MouseDownButton(5, 5, right ? Widget::BUTTON_RIGHT : Widget::BUTTON_LEFT, 1);
    }
    // Reads the selection from the profile, where the row stores it, rather than from the buttons.
    PowerupBits Mask() const { return mProfile.GetSelectedPowerups(); }

    TestFolder mFolder;
    SkinTestApp mApp;
    LevelParser mLevels;
    BulwarkProfile mProfile;
    int mProgress;
    int mDialogMode = -1;
    std::vector<int> mModes;
    std::vector<int> mHints;
    // Owns the replacement pictures; the global image pointers point into it until the destructor
    // restores them.
    std::vector<std::unique_ptr<MemoryImage>> mPictures;
    std::vector<std::pair<Image**, Image*>> mSaved;
    std::unique_ptr<PowerupWidget> mRow;
};

// Entry n unlocks once progress reaches n - 1: progress 0 gives Guide alone, progress 8 adds both
// entries numbered 9, and progress 9 adds Shuffle. Buttons follow this order, so indices run from
// 0 Guide to 8 TractorBeam, with ChooseTwo taking none.
const char* kOrder = "1 Guide, 2 StickyPaddle, 3 MultiBall, 4 BulletTime, 5 LaserBall, 6 GrowPaddle, 7 Border, "
                     "8 ExplosiveBall, 9 ChooseTwo, 9 TractorBeam, 10 Shuffle";
}

TEST(PowerupWidget, BuildsTheUnlockedButtons)
{
    struct Case
    {
        int mProgress;
        int mButtons;
        bool mShuffle;
        bool mChooseTwo;
        int mFirstX;
        int mWidth;
    };
    // Width is 7 + 42 per button + 21, plus 40 with Shuffle. With three buttons that is 7 + 126 +
    // 21 = 154. At progress 9 it is 7 + 40 + 378 + 21 = 446, and the first button moves from x 7
    // to 47 because Shuffle takes the left slot.
    const Case cases[] = {
        {-1, 0, false, false, 0, 28},                      // nothing unlocked: 7 + 21
        {0, 1, false, false, 7, 7 + 42 + 21},              // Guide
        {2, 3, false, false, 7, 7 + 3 * 42 + 21},          // buttons overlap by 14
        {7, 8, false, false, 7, 7 + 8 * 42 + 21},
        {8, 9, false, true, 7, 7 + 9 * 42 + 21},           // ChooseTwo gets no button
        {9, 9, true, true, 47, 7 + 40 + 9 * 42 + 21},      // Shuffle first, 40 wide
    };
    for (const Case& c : cases)
    {
        RowScene scene(kOrder, c.mProgress);
        PowerupWidget& row = scene.Make();
        EXPECT_EQ(int(row.mButtons.size()), c.mButtons) << "progress " << c.mProgress;
        EXPECT_EQ(row.mShuffleButton != nullptr, c.mShuffle) << "progress " << c.mProgress;
        EXPECT_EQ(row.mChooseTwo, c.mChooseTwo) << "progress " << c.mProgress;
        EXPECT_EQ(row.mHeight, 69);
        EXPECT_EQ(row.mWidth, c.mWidth) << "progress " << c.mProgress;
        if (c.mButtons > 0)
        {
            EXPECT_EQ(row.mButtons[0]->mX, c.mFirstX);
            // The 56-high button is centred in the 69-high row: (69 - 56) / 2 = 6 with integer
            // division.
            EXPECT_EQ(row.mButtons[0]->mY, (69 - 56) / 2);
            // Guide leads the order, so it is the first button in every case that has buttons.
            EXPECT_EQ(row.mButtons[0]->mBit, kPowerupGuide);
        }
        if (c.mShuffle)
        {
            EXPECT_EQ(row.mShuffleButton->mId, 1002);
            EXPECT_EQ(row.mShuffleButton->mX, 7);
            EXPECT_EQ(row.mShuffleButton->mY, (69 - 40) / 2);
        }
    }
}

TEST(PowerupWidget, TheContextPicksTheUnlockMode)
{
    struct Case
    {
        int mRowMode;
        int mDialogMode;
        int mAsked;
    };
    // A nonzero row mode is asked as it is; a zero row mode takes the open dialog's mode, or mode
    // 1 when none is open (-1).
    const Case cases[] = {{0, -1, 1}, {0, 3, 3}, {2, 3, 2}, {5, -1, 5}};
    for (const Case& c : cases)
    {
        RowScene scene(kOrder);
        scene.mDialogMode = c.mDialogMode;
        scene.Make(c.mRowMode);
        // Only the latest progress query is compared.
        ASSERT_FALSE(scene.mModes.empty());
        EXPECT_EQ(scene.mModes.back(), c.mAsked);
    }
}

TEST(PowerupWidget, PressesToggleWithinTheLimit)
{
    struct Case
    {
        int mProgress; // 6: limit one; 8 and more: ChooseTwo
        std::vector<int> mClicks; // button indices; negative: right click on -index - 1
        PowerupBits mMask;
        std::vector<int> mOrder;
    };
    // With limit one a new press replaces the selection; with two the oldest entry of
    // mSelectionOrder is dropped, so {0, 1, 2} keeps {1, 2}. In {0, 1, 0, 2} the second press on 0
    // deselects it before 2 is added.
    const Case cases[] = {
        {6, {0}, kPowerupGuide, {0}},
        {6, {0, 1}, kPowerupStickyPaddle, {1}},
        {6, {0, 0}, 0, {}},
        {6, {1, -2}, kPowerupStickyPaddle, {1}},             // a right click keeps it selected
        {8, {0, 1}, kPowerupGuide | kPowerupStickyPaddle, {0, 1}},
        {8, {0, 1, 2}, kPowerupStickyPaddle | kPowerupMultiBall, {1, 2}},
        {8, {0, 1, 0, 2}, kPowerupStickyPaddle | kPowerupMultiBall, {1, 2}},
        {8, {0, 1, -1, 2}, kPowerupStickyPaddle | kPowerupMultiBall, {1, 2}}, // a right click leaves the order
    };
    for (const Case& c : cases)
    {
        RowScene scene(kOrder, c.mProgress);
        PowerupWidget& row = scene.Make();
        for (int click : c.mClicks)
            scene.Click(click >= 0 ? click : -click - 1, click < 0);
        EXPECT_EQ(scene.Mask(), c.mMask) << "case " << &c - cases;
        EXPECT_EQ(std::vector<int>(row.mSelectionOrder.begin(), row.mSelectionOrder.end()), c.mOrder);
        // The disabled look marks exactly the unselected buttons at the limit.
        const bool full = row.CountSelected() >= row.GetLimit();
        for (PowerupButton* button : row.mButtons)
            EXPECT_EQ(button->mDisabledLook, !button->mSelected && full);
    }
}

TEST(PowerupWidget, ApplyingTheStoredMaskCorrectsIt)
{
    struct Case
    {
        int mProgress;
        PowerupBits mStored;
        PowerupBits mApplied;
    };
    // The stored mask is cut to what the row can hold: bits without a button are dropped and,
    // above the limit, the earlier buttons give way, so Guide | StickyPaddle | MultiBall at limit
    // two keeps the last two.
    const Case cases[] = {
        {6, kPowerupGuide | kPowerupMultiBall, kPowerupMultiBall},         // limit one: the later button stays
        {8, kPowerupGuide | kPowerupMultiBall, kPowerupGuide | kPowerupMultiBall},
        {2, kPowerupGuide | kPowerupBoost, kPowerupGuide},                 // no button for Boost
        {8, kPowerupGuide | kPowerupStickyPaddle | kPowerupMultiBall, kPowerupStickyPaddle | kPowerupMultiBall},
    };
    for (const Case& c : cases)
    {
        RowScene scene(kOrder, c.mProgress);
        scene.mProfile.SetSelectedPowerups(c.mStored);
        scene.Make();
        EXPECT_EQ(scene.Mask(), c.mApplied) << "case " << &c - cases;
    }
}

TEST(PowerupWidget, RightClickMovesAnOrderedPowerupLast)
{
    // Progress 9 unlocks ChooseTwo, so both GrowPaddle and LaserBall can stay selected.
    RowScene scene(kOrder, 9);
    PowerupWidget& row = scene.Make();
    // GrowPaddle (index 5) and LaserBall (index 4): by the default order
    // GrowPaddle goes first.
    scene.Click(5);
    scene.Click(4);
    PowerupButton* grow = row.mButtons[5];
    PowerupButton* laser = row.mButtons[4];
    // The badge cell gives each ordered power-up its place after UpdateBadge: 1 for first, 2 for
    // second.
    grow->UpdateBadge();
    laser->UpdateBadge();
    EXPECT_EQ(grow->mBadgeCell, 1);
    EXPECT_EQ(laser->mBadgeCell, 2);
    // A right click on the first one keeps it selected and leaves the mask unchanged, but swaps
    // the two places.
    scene.Click(5, true);
    EXPECT_TRUE(grow->mSelected);
    EXPECT_EQ(scene.Mask(), kPowerupGrowPaddle | kPowerupLaserBall);
    grow->UpdateBadge();
    laser->UpdateBadge();
    EXPECT_EQ(grow->mBadgeCell, 2);
    EXPECT_EQ(laser->mBadgeCell, 1);
    EXPECT_EQ(grow->GetToolTip()->mSecondPicture, IMAGE_MOUSE);
    // The tooltip shows the third mouse cell: 2 x 32 = 64, the cells being 96 / 3 wide.
    EXPECT_EQ(grow->GetToolTip()->mSecondPictureRect.mX, 2 * 32);
    // Others get no badge.
    row.mButtons[0]->UpdateBadge();
    EXPECT_EQ(row.mButtons[0]->mBadgeCell, 0);
}

TEST(PowerupWidget, SelectPowerupTable)
{
    struct Case
    {
        bool mChooseTwo;
        PowerupBits mBefore;
        PowerupBits mChosen;
        PowerupBits mAfter;
    };
    const PowerupBits bt = kPowerupBulletTime, eb = kPowerupExplosiveBall, lb = kPowerupLaserBall,
                      border = kPowerupBorder, guide = kPowerupGuide, sticky = kPowerupStickyPaddle,
                      grow = kPowerupGrowPaddle, tractor = kPowerupTractorBeam;
    // With one allowed, the chosen bit replaces the mask. With two, BulletTime next to
    // ExplosiveBall or LaserBall becomes Border, and a full mask drops the first of the order.
    // GrowPaddle and TractorBeam do not stay together, and ChooseTwo or Shuffle change nothing.
    const Case cases[] = {
        {false, bt, eb, eb},
        {true, bt, eb, border | eb},
        {true, bt, lb, border | lb},
        {false, guide, sticky, sticky},
        {true, guide, sticky, guide | sticky},
        {true, guide | sticky, bt, sticky | bt},          // the first of the order goes
        {true, grow, tractor, tractor},                   // one ordered replaces another
        {true, grow | guide, tractor, guide | tractor},
        {true, 0, guide, guide},
        {true, guide, kPowerupChooseTwo, guide},          // ignored
        {true, guide, kPowerupShuffle, guide},
    };
    for (const Case& c : cases)
    {
        // Progress 9 unlocks ChooseTwo and so a limit of two; progress 7 stays at one.
        RowScene scene(kOrder, c.mChooseTwo ? 9 : 7);
        scene.mProfile.SetSelectedPowerups(c.mBefore);
        PowerupWidget& row = scene.Make();
        // The stored mask must survive building untouched, or the case would exercise the
        // correction instead of SelectPowerup.
        ASSERT_EQ(scene.Mask(), c.mBefore);
        row.SelectPowerup(c.mChosen);
        EXPECT_EQ(scene.Mask(), c.mAfter) << "case " << &c - cases;
        // SelectPowerup asks for no hint in these cases, even for pairs that hint when clicked.
        EXPECT_TRUE(scene.mHints.empty());
    }
}

TEST(PowerupWidget, ShuffleChangesTheSelectionOrGivesUp)
{
    {
        // One power-up, already selected: the only outcome stays.
        RowScene scene("1 Guide, 1 Shuffle", 0);
        // With both order entries numbered 1, progress 0 unlocks Guide and the shuffle button,
        // leaving Guide as the only possible selection.
        scene.mProfile.SetSelectedPowerups(kPowerupGuide);
        PowerupWidget& row = scene.Make();
        ASSERT_NE(row.mShuffleButton, nullptr);
        row.ButtonDepress(PowerupWidget::kShuffleId);
        EXPECT_EQ(scene.Mask(), kPowerupGuide);
    }
    {
        RowScene scene(kOrder, 9);
        scene.mProfile.SetSelectedPowerups(kPowerupGuide | kPowerupStickyPaddle);
        PowerupWidget& row = scene.Make();
        // A fixed seed makes the shuffles repeatable; each of the 20 presses must give a different
        // mask yet keep two selected.
        std::srand(7);
        for (int i = 0; i < 20; ++i)
        {
            const PowerupBits before = scene.Mask();
            row.ButtonDepress(PowerupWidget::kShuffleId);
            EXPECT_NE(scene.Mask(), before);
            EXPECT_EQ(row.CountSelected(), 2);
        }
    }
}

TEST(PowerupWidget, HintsOncePerFlagAndNoneInADuel)
{
    struct Case
    {
        int mMode;
        std::vector<int> mClicks;
        std::vector<int> mHints;
    };
    // Indices: 3 BulletTime, 4 LaserBall, 5 GrowPaddle, 7 ExplosiveBall, 8 TractorBeam.
    const Case cases[] = {
        {0, {4, 5}, {1048}},
        {0, {4, 5, 5, 5}, {1048}},        // the flag is set after the first
        {0, {3, 4}, {1055}},
        {0, {3, 7}, {1054}},
        {3, {4, 5, 3}, {}},               // a duel row offers none
        {0, {3, 4, 4, 7}, {1055, 1054}},
    };
    // Each text id is recorded once per flag: the hook sets the flag, so a repeated pair shows
    // nothing, while a different pair (3 and 7 after 3 and 4) adds its own id.
    for (const Case& c : cases)
    {
        RowScene scene(kOrder, 9);
        scene.Make(c.mMode);
        for (int click : c.mClicks)
            scene.Click(click);
        EXPECT_EQ(scene.mHints, c.mHints) << "case " << &c - cases;
    }
    // In an open duel selection dialog the context is the duel.
    RowScene scene(kOrder, 9);
    // Dialog mode 3 turns a row of mode 0 into the duel context, which shows no hints, just as row
    // mode 3 does.
    scene.mDialogMode = 3;
    scene.Make();
    scene.Click(4);
    scene.Click(5);
    EXPECT_TRUE(scene.mHints.empty());
}

TEST(PowerupWidget, AnchorsAndFreeButtons)
{
    RowScene scene(kOrder, 9);
    PowerupWidget& row = scene.Make();
    // The row is placed at (100, 600), so anchors come out in those coordinates: Shuffle's centre
    // is 100 + 7 + 20 across with its top 600 + 14 down, and Guide's centre is 100 + 47 + 28.
    row.Resize(100, 600, row.mWidth, row.mHeight);
    scene.mApp.mWidgetManager->AddWidget(&row);
    Point shuffle = row.GetButtonAnchor(kPowerupShuffle);
    EXPECT_EQ(shuffle.mX, 100 + 7 + 20);
    EXPECT_EQ(shuffle.mY, 600 + 14);
    Point guide = row.GetButtonAnchor(kPowerupGuide);
    EXPECT_EQ(guide.mX, 100 + 47 + 28);
    // A bit with no button falls back to the row's horizontal centre.
    Point none = row.GetButtonAnchor(kPowerupBoost);
    EXPECT_EQ(none.mX, 100 + row.mWidth / 2);
    int index = -1;
    scene.Click(0);
    // With one of two chosen, the free button found is the first unselected one, index 1; once
    // both are chosen, none is free.
    ASSERT_TRUE(row.FindFreeButton(index));
    EXPECT_EQ(index, 1);
    scene.Click(1);
    EXPECT_FALSE(row.FindFreeButton(index));
    // Clearing empties both the profile's mask and the buttons' selected count.
    row.ClearSelection();
    EXPECT_EQ(scene.Mask(), 0);
    EXPECT_EQ(row.CountSelected(), 0);
    row.SetHidden(true);
    EXPECT_FALSE(row.mVisible);
    scene.mApp.mWidgetManager->RemoveWidget(&row);
}

TEST(PowerupWidget, EveryToggleTellsAConnectedPeer)
{
    struct Case
    {
        bool mConnected;
        int mDialogMode;
        std::vector<std::string> mSent;
    };
    // Each press sends the new mask as 10:mask, here 1 then 0 for Guide on and off; with dialog
    // mode 3 each is followed by the not-ready message 11. Nothing is sent while unconnected, and
    // SelectPowerup adds nothing.
    const Case cases[] = {
        {false, -1, {}},
        {true, -1, {"10:1", "10:0"}},
        {true, 3, {"10:1", "11", "10:0", "11"}},
    };
    for (const Case& c : cases)
    {
        RowScene scene(kOrder, 6);
        std::vector<std::string> sent;
        // Added after the scene's constructor filled the static hooks, so they join that set and
        // the scene's destructor clears them too.
        PowerupWidget::sHooks.mNetConnected = [&c] { return c.mConnected; };
        PowerupWidget::sHooks.mSendPowerupSelection = [&sent](PowerupBits mask) {
            sent.push_back("10:" + std::to_string(mask));
        };
        PowerupWidget::sHooks.mSendNotReady = [&sent] { sent.push_back("11"); };
        scene.mDialogMode = c.mDialogMode;
        PowerupWidget& row = scene.Make();
        EXPECT_TRUE(sent.empty()) << "building and applying send nothing";
        scene.Click(0);
        scene.Click(0);
        row.SelectPowerup(kPowerupMultiBall);
        EXPECT_EQ(sent, c.mSent) << "case " << &c - cases;
    }
}

// A button draws its picture on the screen's pixels, never smoothed: its
// drawing sets the picture's screen-align bit and clears its smoothing bit.
TEST(PowerupWidget, ButtonsDrawTheirPictureCrisp)
{
    RowScene scene(kOrder, 0);
    PowerupWidget& row = scene.Make();
    ASSERT_EQ(row.mButtons.size(), 1u);
    // The button's normal image is the scene's Guide picture, a MemoryImage, so its flags can be
    // set and read back.
    auto* picture = dynamic_cast<MemoryImage*>(row.mButtons[0]->mNormalImage);
    ASSERT_NE(picture, nullptr);
    // The flags are preset to a known value so that the change made by Draw shows.
    picture->mTextureFlags = 0x10008;
    MemoryImage screen;
    screen.Create(100, 100);
    Graphics g(&screen);
    row.mButtons[0]->Draw(&g);
    EXPECT_EQ(picture->mTextureFlags, 0x20008u);
}
