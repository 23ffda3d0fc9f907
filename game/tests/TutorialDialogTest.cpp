// The hint dialog's layout from its string entry (width, buttons, place on
// screen, further paragraphs, medal targets, power-up texts, the profile
// flag) and the speech bubble's life (delay, grow, hide) and size.
#include "play/TutorialDialog.h"
#include "EffectsTestSupport.h"
#include "StringTableScope.h"
#include "common/ResourceIds.h"
#include "graphics/MemoryImage.h"
#include "graphics/TextDrawnObserver.h"
#include "levels/LevelInfo.h"
#include "levels/MissionInfo.h"
#include "play/BubbleText.h"
#include "play/GameLogic.h"
#include "play/PlayerProfileLink.h"
#include "tests/support/SkinTestApp.h"
#include "widgets/DialogButton.h"
#include "widgets/SimpleCheckbox.h"
#include "widgets/SimpleLabelButton.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// Size handed to StringTableScope; every test id, up to 1026, falls below it.
constexpr int kTableSize = 1100;

// Test texts: 500 plain, 501 with a width, 502 with a position, 503 with
// three paragraphs of which two are further pages, 504 the medal targets,
// 505 and 506 long button labels, 507 low on the screen, 508 twenty lines.
std::map<int, StringTableScope::Entry> TestTexts()
{
    // Id 1026 supplies the More button's label. In 503, three &cr; mark a paragraph break, and
    // TellMeMore="2" makes two of the paragraphs further pages.
    return {
        {500, {"Pop every orb.", ""}},
        {501, {"Narrow.", "width=\"420\""}},
        {502, {"Far right.", "x=\"1000\" y=\"5\""}},
        {503, {"First.&cr;&cr;&cr;Second.&cr;&cr;&cr;Third.", "TellMeMore=\"2\""}},
        {504, {"Gold %s1, silver %s2, %s3 balls.", ""}},
        {505, {"A rather long button label indeed", ""}},
        {506, {"Short", ""}},
        {507, {"Low.", "y=\"760\""}},
        {508, {"Line 1.&cr;Line 2.&cr;Line 3.&cr;Line 4.&cr;Line 5.&cr;Line 6.&cr;Line 7.&cr;Line 8.&cr;Line 9.&cr;Line 10.&cr;Line 11.&cr;Line 12.&cr;Line 13.&cr;Line 14.&cr;Line 15.&cr;Line 16.&cr;Line 17.&cr;Line 18.&cr;Line 19.&cr;Line 20.", ""}},
        {1026, {"More...", ""}},
    };
}

struct DialogBench
{
    SkinTestApp mApp;
    // Members are built in declaration order, so the table is installed after the app exists and
    // removed before the app goes.
    StringTableScope mTable{TestTexts(), kTableSize};
};

// A player whose flags the test reads.
class FlagProfile : public PlayerProfileLink
{
public:
    bool TestFlag(int flag) const override { return mFlags.count(flag) > 0; }
    // Clearing a flag erases it from the set.
    void SetFlag(int flag, bool value) override
    {
        if (value)
            mFlags.insert(flag);
        else
            mFlags.erase(flag);
    }
    int GetLevelsReached() const override { return mLevelsReached; }
    std::set<int> mFlags;
    int mLevelsReached = 0;
};

// The provider lambda captures nothing, so it reaches the profile through this global.
FlagProfile* gFlagProfile = nullptr;

struct ProfileScope
{
    FlagProfile mProfile;
    // Initialised before the constructor body runs, so it holds the provider that was there
    // before.
    PlayerLinkProvider mOld = gCurrentPlayerLink;
    ProfileScope()
    {
        gFlagProfile = &mProfile;
        gCurrentPlayerLink = []() -> PlayerProfileLink* { return gFlagProfile; };
    }
    ~ProfileScope()
    {
        gCurrentPlayerLink = mOld;
        gFlagProfile = nullptr;
    }
};

// The mentor's two pictures (92 x 132, as the game's art draws them)
// installed for the scope.
struct MentorScope
{
    MemoryImage mNormal;
    MemoryImage mAlternative;
    MentorScope()
    {
        mNormal.Create(92, 132);
        mAlternative.Create(92, 132);
        // Returns the alternative or the normal picture according to the flag. The destructor
        // clears the hook.
        TutorialDialog::sHooks.mMentorPicture = [this](bool alternative) {
            return alternative ? static_cast<Image*>(&mAlternative) : static_cast<Image*>(&mNormal);
        };
    }
    ~MentorScope() { TutorialDialog::sHooks.mMentorPicture = nullptr; }
};

std::unique_ptr<TutorialDialog> Hint(int textId, int second = -1)
{
    // Text 505 labels the first button. The picture is switched off before any layout, so that
    // layout runs without the picture.
    auto dialog = std::make_unique<TutorialDialog>(textId, 505, second);
    dialog->mDrawPicture = false;
    return dialog;
}

}

TEST(TutorialDialog, WidthFromTheEntryOrButtons)
{
    DialogBench bench;
    auto plain = Hint(500);
    plain->Layout();
    // 600 is the width used when the entry names none.
    EXPECT_EQ(plain->mWidth, 600) << "no width attribute";
    auto narrow = Hint(501);
    narrow->Layout();
    EXPECT_EQ(narrow->mWidth, 420);

    auto two = std::make_unique<TutorialDialog>(501, 505, 506);
    two->Layout();
    ASSERT_NE(two->mNoButton, nullptr);
    const int widest = std::max(two->mYesButton->GetLabelWidth(), two->mNoButton->GetLabelWidth());
    ASSERT_GT(widest, 0);
    const BoxMargins& in = two->mContentInsets;
    // The least width sums twice the widest label, the content insets as added here, the button
    // gap and 40. Labels of 150 with insets of 20 each and a gap of 10 give 300 + 80 + 10 + 40 =
    // 430, so the width becomes max(420, 430) = 430.
    const int least = 2 * widest + in.mLeft + in.mTop + in.mRight + in.mBottom + two->mButtonGap + 40;
    EXPECT_EQ(two->mWidth, std::max(420, least));
}

// A short hint is 180 high at least, 220 with a second button, whether the
// mentor's picture is drawn or not; a longer text makes it taller.
TEST(TutorialDialog, LeastHeightWithAndWithoutTheMentor)
{
    DialogBench bench;
    for (bool withMentor : {false, true})
    {
        SCOPED_TRACE(withMentor ? "with the mentor" : "without the mentor");
        std::unique_ptr<MentorScope> mentor(withMentor ? new MentorScope() : nullptr);
        auto plain = std::make_unique<TutorialDialog>(500, 505, -1);
        plain->Layout();
        auto two = std::make_unique<TutorialDialog>(501, 505, 506);
        two->Layout();
        // Without Hint's switch, Layout turns the picture on exactly when a mentor picture is
        // installed.
        EXPECT_EQ(plain->mDrawPicture, withMentor);
        EXPECT_EQ(plain->mHeight, std::max(180, plain->GetPreferredHeight(plain->mWidth)));
        EXPECT_EQ(two->mHeight, std::max(220, two->GetPreferredHeight(two->mWidth))) << "two buttons";
        // The preferred height is under 180, so this proves the floor is applied.
        EXPECT_LT(plain->GetPreferredHeight(plain->mWidth), 180) << "a one-line hint is short";
    }
}

TEST(TutorialDialog, KeptOnScreen)
{
    DialogBench bench;
    auto right = Hint(502);
    right->Layout();
    // The dialog is kept between 10 and 1014 across and between 10 and 767 down. x 1000 with width
    // 600 would end at 1600, so it moves to 1014 - 600 = 414; y 5 rises to 10.
    EXPECT_EQ(right->mX, 414) << "x 1000 with width 600";
    EXPECT_EQ(right->mY, 10) << "y 5";
    auto low = Hint(507);
    low->Layout();
    EXPECT_EQ(low->mY, 767 - low->mHeight);
    auto centred = Hint(500);
    centred->Layout();
    // A centred 600-wide dialog has its left at 512 - 300 = 212.
    EXPECT_EQ(centred->mX, 512 - 300);
    EXPECT_GE(centred->mY, 128) << "a centred hint keeps its top at 128 or below";
    auto placed = Hint(500);
    placed->mPosX = 3;
    placed->mPosY = 700;
    placed->Layout();
    // A set position goes through the same limits: x 3 moves to 10, and y 700 is pulled up so the
    // bottom sits at 767.
    EXPECT_EQ(placed->mX, 10);
    EXPECT_EQ(placed->mY, 767 - placed->mHeight);
}

TEST(TutorialDialog, MoreButtonRevealsTheFurtherParagraphs)
{
    DialogBench bench;
    auto dialog = Hint(503);
    dialog->Layout();
    EXPECT_EQ(dialog->GetBody().ToStdString(), "First.");
    ASSERT_NE(dialog->mMoreButton, nullptr);
    EXPECT_EQ(dialog->mMoreButton->mLabelText.ToStdString(), "More...");
    const int shortHeight = dialog->mHeight;
    // Clicked as a player clicks it: the dialog lays itself out again from
    // inside the button's own click, which goes on after it.
    WidgetManager* manager = bench.mApp.mWidgetManager;
    // The manager gets focus and holds the dialog, so that the mouse events below travel through
    // it to the button.
    manager->mAppHasFocus = true;
    manager->AddWidget(dialog.get());
    const Point at = dialog->mMoreButton->GetAbsPos();
    // The button's centre in screen coordinates.
    const int x = at.mX + dialog->mMoreButton->mWidth / 2, y = at.mY + dialog->mMoreButton->mHeight / 2;
    manager->MouseMove(x, y);
    manager->MouseDown(x, y, 1);
    manager->MouseUp(x, y, 1);
    manager->RemoveWidget(dialog.get());
    EXPECT_EQ(dialog->GetBody().ToStdString(), "First.\n\nSecond.");
    ASSERT_NE(dialog->mMoreButton, nullptr);
    // The second page is revealed by calling the handler directly.
    dialog->ButtonDepress(TutorialDialog::kMoreButtonId);
    EXPECT_EQ(dialog->GetBody().ToStdString(), "First.\n\nSecond.\n\nThird.");
    EXPECT_EQ(dialog->mMoreButton, nullptr) << "all shown: the button goes";
    // The count of revealed pages matches TellMeMore="2".
    EXPECT_EQ(dialog->mMorePages, 2);
    // After both reveals the dialog may end up at most 60 shorter than its first layout.
    EXPECT_GE(dialog->mHeight, shortHeight - 60);
}

TEST(TutorialDialog, MedalTargetsFillTheText)
{
    DialogBench bench;
    auto dialog = Hint(504);
    // A null mission gives 3, 5 and 7 for the %s1 to %s3 placeholders.
    dialog->SetMedalTargets(nullptr);
    dialog->Layout();
    EXPECT_EQ(dialog->GetBody().ToStdString(), "Gold 3, silver 5, 7 balls.");

    RefPtr<MissionInfo> mission(new MissionInfo());
    // Targets 0 and 1 fill the gold and silver slots, and the ball count fills %s3.
    mission->SetTarget(0, 4);
    mission->SetTarget(1, 9);
    mission->SetBalls(12);
    dialog->SetMedalTargets(mission.Get());
    dialog->Layout();
    EXPECT_EQ(dialog->GetBody().ToStdString(), "Gold 4, silver 9, 12 balls.");
}

namespace
{
// A global because the observer lambda captures nothing.
std::vector<std::string>* gDrawnTexts = nullptr;
}

// A dialog filled once it was laid out (a game mode fills its hint after
// the dialog is made) lays itself out again: the numbers stand in its
// body, a check box added late makes room for itself, and an appearing
// dialog draws its picture again with them, where its animation stood.
TEST(TutorialDialog, FilledAfterItsLayoutItLaysItselfOutAgain)
{
    DialogBench bench;
    auto dialog = Hint(504);
    dialog->Layout();
    // Appear(2) followed by two updates moves the zoom past frame 0 and leaves a cached picture.
    dialog->Appear(2);
    dialog->Update();
    dialog->Update();
    ASSERT_NE(dialog->mCachedImage, nullptr) << "drawn in software, a zoom shows a picture";
    const int frame = dialog->mZoomFrame;
    ASSERT_GT(frame, 0);
    std::vector<std::string> drawn;
    gDrawnTexts = &drawn;
    // Every text drawn while SetMedalTargets runs is recorded, showing that the cached picture is
    // drawn again with the new body.
    gTextDrawnObserver = [](Graphics&, const LarkString& text, int, int) { gDrawnTexts->push_back(text.ToUTF8()); };
    dialog->SetMedalTargets(nullptr);
    gTextDrawnObserver = nullptr;
    gDrawnTexts = nullptr;
    EXPECT_EQ(dialog->GetBody().ToStdString(), "Gold 3, silver 5, 7 balls.");
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Gold 3, silver 5, 7 balls."), drawn.end())
        << "the appearing picture still shows the placeholders";
    // Laying out again keeps the zoom animation where it stood.
    EXPECT_EQ(dialog->mZoomFrame, frame);

    auto tall = Hint(508);
    tall->Layout();
    const int height = tall->mHeight;
    ASSERT_GT(height, 180);
    tall->AddCheckbox(500);
    ASSERT_NE(tall->mCheckbox, nullptr);
    // A check box added after layout grows the dialog by exactly 60.
    EXPECT_EQ(tall->mHeight, height + 60);
    // The check box is placed below the text's bottom edge.
    EXPECT_GT(tall->mCheckbox->mY, tall->GetTextBottom(tall->mWidth)) << "placed below the text";
}

TEST(TutorialDialog, PowerupTextsByBit)
{
    struct Case
    {
        PowerupBits bit;
        int text;
    };
    // Exactly one bit picks a text of its own. 0, several bits together (0x3) and bits missing
    // from the table (0x4000) all give 248.
    const Case cases[] = {
        {0x1, 237},    {0x2, 235},       {0x4, 243},       {0x8, 239},   {0x10, 238},
        {0x20, 242},   {0x40, 240},      {0x100, 244},     {0x200, 241}, {0x400, 236},
        {0x800, 245},  {0x1000000, 234}, {0x2000000, 233}, {0x80, 1270}, // DoOver
        {0x1000, 1271},                                                  // BonusBall
        {0, 248},      {0x3, 248},       {0x4000, 248},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TutorialDialog::PowerupTextId(c.bit), c.text) << std::hex << c.bit;
    DialogBench bench;
    // Built from a power-up bit alone: the bit's text, no button text and footer buttons.
    TutorialDialog hint(nullptr, 0x80);
    EXPECT_EQ(hint.mTextId, 1270);
    EXPECT_EQ(hint.mButtonTextId, 0);
    EXPECT_EQ(hint.mButtonMode, Dialog::BUTTONS_FOOTER);
}

TEST(TutorialDialog, DismissSetsTheHintFlagUnlessTheBoxIsClear)
{
    DialogBench bench;
    ProfileScope profile;
    {
        auto dialog = Hint(500);
        dialog->mHintFlag = 14;
        dialog->Layout();
        // A plain dismissal sets the hint flag.
        dialog->ButtonDepress(Dialog::kFirstButtonId);
        EXPECT_TRUE(profile.mProfile.TestFlag(14));
    }
    {
        auto dialog = Hint(500);
        dialog->mHintFlag = 21;
        dialog->AddCheckbox(506);
        // Only the first AddCheckbox counts, so the text stays 506.
        dialog->AddCheckbox(505); // once only
        ASSERT_NE(dialog->mCheckbox, nullptr);
        EXPECT_EQ(dialog->mCheckboxTextId, 506);
        dialog->Layout();
        dialog->ButtonDepress(Dialog::kFirstButtonId);
        // With an unticked box the flag stays clear; the same dialog is then dismissed again with
        // the box ticked.
        EXPECT_FALSE(profile.mProfile.TestFlag(21)) << "the box was not ticked";
        dialog->mCheckbox->mChecked = true;
        dialog->ButtonDepress(Dialog::kFirstButtonId);
        EXPECT_TRUE(profile.mProfile.TestFlag(21));
    }
    {
        auto dialog = Hint(503);
        dialog->mHintFlag = 30;
        dialog->Layout();
        dialog->ButtonDepress(TutorialDialog::kMoreButtonId);
        EXPECT_FALSE(profile.mProfile.TestFlag(30)) << "the more button does not dismiss";
    }
}

TEST(TutorialDialog, OtherPopupsWaitForAHint)
{
    DialogBench bench;
    EXPECT_TRUE(TutorialDialog::AllowsOtherPopups(&bench.mApp));
    // While a hint dialog is shown, other popups are held back.
    auto* hint = new TutorialDialog(500, 0, -1);
    bench.mApp.AddDialog(TutorialDialog::kDialogId, hint);
    EXPECT_FALSE(TutorialDialog::AllowsOtherPopups(&bench.mApp));
    // A hint whose text id is 730 lets other popups through.
    hint->mTextId = 730;
    EXPECT_TRUE(TutorialDialog::AllowsOtherPopups(&bench.mApp));
    bench.mApp.KillDialog(TutorialDialog::kDialogId);
}

TEST(TutorialDialog, GameModeHooksMakeHintsAndTheQuitQuestion)
{
    DialogBench bench;
    // The hooks are copied first and put back at the end.
    const GameLogic::AppHooks saved = GameLogic::sHooks;
    InstallHintDialogHooks();
    ASSERT_TRUE(GameLogic::sHooks.mMakeHintDialog);
    // -1 when no hint dialog is shown.
    EXPECT_EQ(GameLogic::sHooks.mTopHintText(), -1);

    // The returned dialog already carries the kit id, the given hint flag and the 733 check box,
    // and it is already laid out.
    auto* hint = dynamic_cast<TutorialDialog*>(GameLogic::sHooks.mMakeHintDialog(nullptr, 500, 22, true));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->mId, TutorialDialog::kDialogId);
    EXPECT_EQ(hint->mHintFlag, 22);
    EXPECT_EQ(hint->mCheckboxTextId, 733);
    EXPECT_EQ(hint->mWidth, 600) << "laid out";
    bench.mApp.AddDialog(hint->mId, hint);
    // With the hint shown, the hook reports its text id.
    EXPECT_EQ(GameLogic::sHooks.mTopHintText(), 500);
    bench.mApp.KillDialog(hint->mId);

    // The quit question takes 504 and 505; 505 becomes the yes label.
    std::unique_ptr<Dialog> quit(GameLogic::sHooks.mMakeQuitConfirm(nullptr, 504, 505));
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->mId, 5);
    ASSERT_NE(quit->mNoButton, nullptr);
    EXPECT_EQ(quit->mYesButton->mLabel.ToStdString(), "A rather long button label indeed");
    EXPECT_EQ(quit->mNoButton->mLabel.ToStdString(), "s1");
    EXPECT_EQ(quit->mHeader.ToStdString(), "s28");
    GameLogic::sHooks = saved;
}

TEST(TutorialDialog, PreviewListShowsOneHintAtATime)
{
    DialogBench bench;
    struct Case
    {
        int index, shown, text;
    };
    // Indexes past the end are limited to 45, the last entry, and -1 also shows the last one.
    const Case cases[] = {
        {0, 0, 1035},   {1, 1, 1036},  {13, 13, 1044},
        {31, 31, 730},  {33, 33, 236}, {100, 45, 233}, // limited to the last entry (Shuffle)
        {-1, 45, 233},                                 // the last one again
        {30, 30, 1056},
    };
    for (const Case& c : cases)
    {
        ShowTutorialDialogPreview(c.index);
        EXPECT_EQ(TutorialDialogPreviewIndex(), c.shown) << c.index;
        auto* dialog = dynamic_cast<TutorialDialog*>(bench.mApp.GetDialog(TutorialDialog::kDialogId));
        ASSERT_NE(dialog, nullptr) << c.index;
        EXPECT_EQ(dialog->mTextId, c.text) << c.index;
        EXPECT_TRUE(dialog->mPreview);
        EXPECT_EQ(dialog->mTransition, 0);
        // Showing a preview closes the one before it, so only one dialog is ever open.
        EXPECT_EQ(bench.mApp.GetDialogCount(), 1) << "the previous preview closed";
    }
    // The comma operator shows preview 13 before dialog 42 is fetched.
    auto* boxed = (ShowTutorialDialogPreview(13), dynamic_cast<TutorialDialog*>(bench.mApp.GetDialog(42)));
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->mCheckboxTextId, 733);
    bench.mApp.KillDialog(TutorialDialog::kDialogId);
}

// The game's own table holds what the hint dialog and the display read.
TEST(TutorialDialog, GameTableHoldsTheHintTexts)
{
    SkinTestApp app;
    // Reads the game's real string table from the source data folder.
    LoadStringTable(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/strings.xml");
    EXPECT_FALSE(GetLocString(TutorialDialog::kMoreTextId).IsEmpty());
    std::set<std::string> powerupTexts;
    for (PowerupBits bit : {0x1u, 0x2u, 0x4u, 0x8u, 0x10u, 0x20u, 0x40u, 0x100u, 0x200u, 0x400u, 0x800u,
                            0x1000000u, 0x2000000u, 0x80u, 0x1000u, 0x4000u})
    {
        const std::string text = GetLocString(TutorialDialog::PowerupTextId(bit)).ToStdString();
        EXPECT_FALSE(text.empty()) << std::hex << bit;
        powerupTexts.insert(text);
    }
    // The 15 single bits plus 0x4000, which falls to the shared text, give 16 distinct texts.
    EXPECT_EQ(powerupTexts.size(), 16u) << "a text of its own for each power-up, and one for the rest";
    for (int label : {18, 19, 20, 21})
        EXPECT_FALSE(GetLocString(label).IsEmpty()) << label;

    // The medal hint: the targets and two further paragraphs.
    TutorialDialog dialog(1036, 0, -1);
    dialog.SetMedalTargets(nullptr);
    dialog.Layout();
    const std::string first = dialog.GetBody().ToStdString();
    EXPECT_NE(first.find('3'), std::string::npos);
    EXPECT_NE(first.find('5'), std::string::npos);
    EXPECT_NE(first.find('7'), std::string::npos);
    EXPECT_EQ(first.find("%s"), std::string::npos);
    ASSERT_NE(dialog.mMoreButton, nullptr);
    // Two presses reveal the two further paragraphs, after which the button is gone.
    dialog.ButtonDepress(TutorialDialog::kMoreButtonId);
    dialog.ButtonDepress(TutorialDialog::kMoreButtonId);
    EXPECT_EQ(dialog.mMoreButton, nullptr);
    EXPECT_GT(dialog.GetBody().Length(), static_cast<int>(first.size()) + 20);
    // Empties the table so later tests do not read these strings.
    GetStringTable().Clear();
}

TEST(TutorialDialog, MentorPictureTakesTheLeftOfTheText)
{
    DialogBench bench;
    auto none = std::make_unique<TutorialDialog>(500, 0, -1);
    none->Layout();
    EXPECT_FALSE(none->mDrawPicture) << "no mentor picture installed: no room kept for it";
    // With no mentor picture the text has equal room on both sides.
    EXPECT_EQ(none->mContentInsets.mLeft, none->mContentInsets.mRight);

    MentorScope mentor;
    auto with = std::make_unique<TutorialDialog>(500, 0, -1);
    with->Layout();
    EXPECT_TRUE(with->mDrawPicture);
    // With the mentor shown, the left inset becomes 120.
    EXPECT_EQ(with->mContentInsets.mLeft, 120);
    with->mHeaderText = "A header";
    with->Layout();
    // Laying out again after a header is set turns the picture off.
    EXPECT_FALSE(with->mDrawPicture) << "a header turns the picture off";
    EXPECT_EQ(with->mHeader.ToStdString(), "A header");
}

TEST(TutorialDialog, TheAlternativeMentorGreetsAPlayerFarIntoTheAdventure)
{
    DialogBench bench;
    ProfileScope player;
    MentorScope mentor;
    // Rank 10 (110 levels reached) to one short of every level.
    const struct
    {
        int reached;
        bool alternative;
    } cases[] = {{0, false}, {109, false}, {110, true}, {136, true}, {137, false}};
    for (const auto& c : cases)
    {
        player.mProfile.mLevelsReached = c.reached;
        TutorialDialog dialog(500, 0, -1);
        dialog.Layout();
        EXPECT_TRUE(dialog.mDrawPicture);
        EXPECT_EQ(dialog.mAltPicture, c.alternative) << c.reached << " levels reached";
    }
}

// ---- The speech bubble.

namespace
{

struct BubbleBench
{
    // A fixed-width font stands in the global slot so that text widths are predictable. The
    // destructor puts the previous font back.
    FixedFont mFont;
    Font* mOld = FONT_ACME_NORMAL_SHADOW;
    BubbleBench() { FONT_ACME_NORMAL_SHADOW = &mFont; }
    ~BubbleBench() { FONT_ACME_NORMAL_SHADOW = mOld; }
};

}

TEST(BubbleText, HiddenBeforeItShowsIsGoneAtOnce)
{
    RefPtr<BubbleText> bubble(new BubbleText());
    // Hiding before any tick ends the bubble at once, with scale 0.
    bubble->StartHide();
    EXPECT_TRUE(bubble->IsGone());
    EXPECT_EQ(bubble->CurrentScale(), 0.0f);

    RefPtr<BubbleText> shown(new BubbleText());
    for (int i = 0; i < 30; ++i)
        shown->Tick();
    shown->StartHide();
    EXPECT_FALSE(shown->IsGone());
    // Hiding after 30 ticks sets the end 10 ticks ahead, at 40.
    EXPECT_EQ(shown->mHideAt, 40);
    shown->StartHide(); // already hiding: no change
    EXPECT_EQ(shown->mHideAt, 40);
    int ticks = 0;
    while (!shown->IsGone() && ticks < 100)
    {
        shown->Tick();
        ++ticks;
    }
    // The ticks < 100 guard stops the loop if the bubble never goes.
    EXPECT_EQ(ticks, 10) << "shrinks away over 10 updates";
}

TEST(BubbleText, DelayShowsNothingThenGrows)
{
    BubbleBench fonts;
    RefPtr<BubbleText> bubble(new BubbleText());
    bubble->Layout("Hello there", 100, 100, 0, 0);
    // For the 50 delay ticks the bubble neither scales nor draws.
    bubble->SetDelay(50);
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_EQ(bubble->CurrentScale(), 0.0f) << i;
        EXPECT_EQ(DrawCalls(*bubble), 0u) << i;
        bubble->Tick();
    }
    EXPECT_NEAR(bubble->CurrentScale(), 0.1f, 1e-6f) << "shows at age 0";
    EXPECT_GT(DrawCalls(*bubble), 0u);
    for (int i = 0; i < 15; ++i)
        bubble->Tick();
    // Fifteen ticks after it shows, the bubble is at full scale and no longer animating.
    EXPECT_EQ(bubble->CurrentScale(), 1.0f);
    EXPECT_FALSE(bubble->IsGrowingOrShrinking());
}

TEST(BubbleText, AnIconInTheRightPartNarrowsTheText)
{
    BubbleBench fonts;
    const char* text = "A text that just fills one line of its bubble";
    // 36 is the bubble's width beyond the text.
    const int width = fonts.mFont.StringWidth(text) + 36;
    RefPtr<BubbleText> plain(new BubbleText());
    plain->Layout(text, 0, 0, width, 0);
    // A mouse picture 50 pixels from the right edge takes 50 + 32 + 6: the
    // words wrap before it instead of running under it.
    RefPtr<BubbleText> beside(new BubbleText());
    // 88 = 50 + 32 + 6, the room kept at the right for the icon.
    beside->mTextRight = 88;
    beside->Layout(text, 0, 0, width, 0);
    // The bubble keeps its width, so the narrower text area wraps onto more lines.
    EXPECT_EQ(beside->mWidth, width);
    EXPECT_GT(beside->mHeight, plain->mHeight);
}

TEST(BubbleText, WidthZeroIsOneLine)
{
    BubbleBench fonts;
    const char* texts[] = {"Hi", "A much longer text that would wrap in any narrow bubble at all", ""};
    for (const char* text : texts)
    {
        RefPtr<BubbleText> bubble(new BubbleText());
        bubble->Layout(text, 10, 20, 0, 0);
        // With width 0 the text stays on one line: height 14 + 34 and width text + 36. This holds
        // even for the empty text.
        EXPECT_EQ(bubble->mHeight, 14 + 34) << text;
        EXPECT_EQ(bubble->mWidth, fonts.mFont.StringWidth(text) + 36) << text;
        // The centre is the left edge plus half the width.
        EXPECT_EQ(bubble->mCentreX, 10 + bubble->mWidth / 2);
        ASSERT_NE(bubble->GetImage(), nullptr);
        EXPECT_EQ(bubble->GetImage()->GetWidth(), bubble->mWidth);
    }
    // A given width wraps: more lines, taller.
    RefPtr<BubbleText> wrapped(new BubbleText());
    wrapped->Layout(texts[1], 10, 20, 200, 0);
    // A given width is kept as it is, and the text wraps inside it.
    EXPECT_EQ(wrapped->mWidth, 200);
    EXPECT_GT(wrapped->mHeight, 14 + 34);
}
