// The map's hints that ask the player to do something outside them ("choose
// one below", "click a city", "rest the mouse on a level") walked in a real
// window on the build's data set: the hint stands, the pointer moves to
// what it names as a mouse moves (the motion first, through the X server),
// the hover shows, and a press a few updates later does what the hint
// says, while the hint still stands. And a press on anything a hint lets
// the pointer reach (Play, the main menu button, a city, a power-up, the
// hint's own button) that is dragged off before its release: the next
// click there does what a click does on what the screen then shows, with
// nothing left behind by the press that came to nothing.
#include "MyApp.h"

#include "dialogs/PowerupButton.h"
#include "dialogs/PowerupDialog.h"
#include "dialogs/PowerupWidget.h"
#include "dialogs/StageMapButton.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "platform/PlatformSDL.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "play/MissionLogic.h"
#include "play/TutorialDialog.h"
#include "progress/BulwarkProfile.h"
#include "shell/MapScreen.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/ListWidget.h"
#include "widgets/Listbox.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

constexpr int kGiveUpUpdates = 6000;
// Updates between the pointer's motion and the press, and after the press
// before its effect is read: time for the hover and the press to be seen.
constexpr int kPause = 15;

class HintActApp;

// One press (or key) of a player: the widget aimed at, the button pressed
// there (0: the pointer only rests on it), or the key typed when there is
// no widget; dragOff: the pointer leaves the widget with the button held
// and is released away from it.
struct Act
{
    std::function<Widget*(HintActApp&, MapScreen*)> target;
    int button;
    SDL_Keycode key;
    bool dragOff = false;
};

// Where a press dragged off is released: the left border of the map, clear
// of every control (design pixels).
constexpr int kOffX = 12;
constexpr int kOffY = 400;

// A hint and what a player does while it stands: the first act comes while
// the hint stands, each next one once the one before has been seen; then
// what must follow.
struct HintAct
{
    const char* name;
    int hint;  // its text
    int level; // the player's levels reached and current level
    // Brings up the hint on the map once it stands.
    std::function<void(HintActApp&)> show;
    std::vector<Act> acts;
    // True once the acts have had their effect; read each update after them.
    std::function<bool(HintActApp&, MapScreen*)> done;
    bool hintGoesWithFirstAct;           // the first act closes the hint
    const char* screenshot;              // of the first act's hover, before its press; or null
    const char* afterFirstAct = nullptr; // a screenshot once the first act has been seen
    bool relaxChoice = false;            // over relax mode's power-up choice, not the map
};

void PrintTo(const HintAct& act, std::ostream* out)
{
    *out << act.name;
}

class HintActApp : public MyApp
{
public:
    enum Step
    {
        kStart,
        kShow,
        kHint,
        kMove,
        kRelease,
        kPress,
        kEffect,
        kDone
    };

    explicit HintActApp(const HintAct& act) : mAct(act) {}

    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (++mUpdates == kGiveUpUpdates)
            PushQuit();
        if (mTransition != nullptr || mStep == kDone)
            return;
        MapScreen* map = Map();
        switch (mStep)
        {
        case kStart:
            Start_();
            break;
        case kShow:
            Show(map);
            break;
        case kHint:
            WaitHint();
            break;
        case kMove:
            Move();
            break;
        case kRelease:
            Release();
            break;
        case kPress:
            Pressed();
            break;
        case kEffect:
            Effect(map);
            break;
        case kDone:
            break;
        }
    }

    MapScreen* Map() { return static_cast<MapScreen*>(mMapScreen); }
    MissionLogic* Mission()
    {
        auto* board = static_cast<Board*>(mBoard);
        return board != nullptr ? dynamic_cast<MissionLogic*>(board->GetLogic()) : nullptr;
    }
    bool HintStands() { return GetDialog(MapScreen::kHintDialogId) != nullptr; }
    PowerupDialog* Choice() { return dynamic_cast<PowerupDialog*>(GetDialog(PowerupDialog::kDialogId)); }
    // The power-up row in front of the player: the map's or the choice's.
    PowerupWidget* Row()
    {
        if (Map() != nullptr)
            return Map()->GetPowerupWidget();
        return Choice() != nullptr ? Choice()->mRows[0] : nullptr;
    }

    const HintAct& mAct;
    Step mStep = kStart;
    int mUpdates = 0;
    int mHint = 0;                // the hint's text once it stood
    bool mHovered = false;        // the first act's target under the pointer before the press
    bool mHintAtFirstAct = false; // the hint still stood when the first act came
    bool mHintAfterFirstAct = true;
    bool mCovered = false; // the hint lay over the first act's target
    bool mEffect = false;
    PowerupBits mChosen = 0;  // the power-ups the presses chose
    bool mRealPointer = true; // the X server's pointer moved and pressed
    bool mMenuShown = false;
    // After the first act: the map still stood, no mission on the board.
    bool mMapAfterFirstAct = false;

private:
    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }

    void Start_()
    {
        if (mMainMenu == nullptr || ++mMenuUpdates < 20)
            return;
        BulwarkProfile* player = GameTest::PlayerAtLevel(*this, "Hints", mAct.level);
        if (player == nullptr)
            return;
        // No power-up chosen yet: the reminder's condition.
        player->SetSelectedPowerups(0);
        if (mAct.relaxChoice)
            StartRelax(mLevelParser->GetMission(4)->GetLevel(1));
        else
            ShowMapScreen(true, true);
        mStep = kShow;
    }

    void Show(MapScreen* map)
    {
        if (HintStands())
            return;
        if (mAct.relaxChoice)
        {
            // The choice has slid in.
            if (Choice() == nullptr || ++mChoiceUpdates < 60)
                return;
        }
        else if (map == nullptr || map->GetSlideCounter() != 0 || map->GetStage() < 0 || map->GetCity() < 0)
            return;
        mAct.show(*this);
        if (auto* hint = dynamic_cast<TutorialDialog*>(GetDialog(MapScreen::kHintDialogId)))
            mHint = hint->mTextId;
        mAt = mUpdates;
        mStep = kHint;
    }

    void WaitHint()
    {
        // The hint has come in (its zoom takes a few updates).
        if (!HintStands() || mUpdates - mAt < 40)
            return;
        NextAct();
    }

    // The pointer moves to the next act's target, as a mouse moves it.
    void NextAct()
    {
        const Act& act = mAct.acts[mActIndex];
        mTarget = act.target ? act.target(*this, Map()) : nullptr;
        if (mTarget != nullptr)
        {
            const Point at = mTarget->GetAbsPos();
            mLogicalX = mX = at.mX + mTarget->mWidth / 2;
            mLogicalY = mY = at.mY + mTarget->mHeight / 2;
            mWidgetManager->LogicalToMouse(mX, mY);
            mMotionSeen = false;
            mRealPointer = MoveXPointer(Window(), mX, mY) && mRealPointer;
        }
        mAt = mUpdates;
        mStep = kMove;
    }

    // Once the motion has come through the server, and a few updates more:
    // the press there, or the key.
    void Move()
    {
        if (mTarget != nullptr && !mMotionSeen)
        {
            mMotionSeen =
                mWidgetManager->mLastMouseX == mLogicalX && mWidgetManager->mLastMouseY == mLogicalY;
            mAt = mUpdates;
            return;
        }
        if (mUpdates - mAt < kPause)
            return;
        const Act& act = mAct.acts[mActIndex];
        if (mActIndex == 0)
        {
            mHovered = mTarget != nullptr && mTarget->mHovered;
            mHintAtFirstAct = HintStands();
            Dialog* hint = GetDialog(MapScreen::kHintDialogId);
            // The hint's own buttons stand on it, where they belong.
            mCovered =
                mTarget != nullptr && mHintAtFirstAct && !OwnButton(hint, mTarget) && Covers(hint, mTarget);
            if (mAct.screenshot != nullptr)
                Keep(mAct.screenshot);
        }
        if (mTarget == nullptr && act.key != 0)
        {
            PushKey(true, act.key, 0);
            PushKey(false, act.key, 0);
        }
        else if (mTarget != nullptr && act.button != 0)
        {
            if (auto* powerup = dynamic_cast<PowerupButton*>(mTarget))
                mChosen |= powerup->mBit;
            mRealPointer = PressXPointer(Window(), act.button, true) && mRealPointer;
            mAt = mUpdates;
            mStep = kRelease;
            return;
        }
        mTarget = nullptr;
        mAt = mUpdates;
        mStep = kPress;
    }

    // A press lasts a few updates after the game has seen it, as a finger
    // holds the button.
    void Release()
    {
        if (!ButtonHeld())
        {
            mAt = mUpdates;
            return;
        }
        if (mUpdates - mAt < 3)
            return;
        if (mAct.acts[mActIndex].dragOff && !DraggedOff())
            return;
        mRealPointer = PressXPointer(Window(), mAct.acts[mActIndex].button, false) && mRealPointer;
        mTarget = nullptr;
        mDragging = false;
        mAt = mUpdates;
        mStep = kPress;
    }

    // The pointer moves off with the button held, as a mouse drags it away;
    // true once the motion has come through and a few updates after it.
    bool DraggedOff()
    {
        if (!mDragging)
        {
            mDragging = true;
            mX = kOffX;
            mY = kOffY;
            mWidgetManager->LogicalToMouse(mX, mY);
            mRealPointer = MoveXPointer(Window(), mX, mY) && mRealPointer;
            mMotionSeen = false;
        }
        if (!mMotionSeen)
        {
            mMotionSeen = mWidgetManager->mLastMouseX == kOffX && mWidgetManager->mLastMouseY == kOffY;
            mAt = mUpdates;
            return false;
        }
        return mUpdates - mAt >= 3;
    }

    bool ButtonHeld() const
    {
        return mAct.acts[mActIndex].button == SDL_BUTTON_RIGHT ? mWidgetManager->IsRightButtonDown()
                                                               : mWidgetManager->IsLeftButtonDown();
    }

    // The release seen, and a few updates for what it does.
    void Pressed()
    {
        if (mAct.acts[mActIndex].button != 0 && mAct.acts[mActIndex].target && ButtonHeld())
            mAt = mUpdates;
        if (mUpdates - mAt < kPause)
            return;
        if (mActIndex == 0)
        {
            mHintAfterFirstAct = HintStands();
            mMapAfterFirstAct = Map() != nullptr && mBoard == nullptr;
            if (mAct.afterFirstAct != nullptr)
                Keep(mAct.afterFirstAct);
        }
        if (++mActIndex < mAct.acts.size())
        {
            NextAct();
            return;
        }
        mAt = mUpdates;
        mStep = kEffect;
    }

    void Effect(MapScreen* map)
    {
        mMenuShown = mMainMenu != nullptr && mMapScreen == nullptr;
        mEffect = mAct.done(*this, map);
        if (!mEffect && mUpdates - mAt < 600)
            return;
        mStep = kDone;
        PushQuit();
    }

    // A dialog's own buttons stand over it (beside it in the widget tree).
    static bool OwnButton(Dialog* dialog, Widget* widget)
    {
        return dialog != nullptr && (widget == dialog->mYesButton || widget == dialog->mNoButton);
    }

    static bool Covers(Widget* hint, Widget* target)
    {
        const Point a = hint->GetAbsPos();
        const Point b = target->GetAbsPos();
        return a.mX < b.mX + target->mWidth && b.mX < a.mX + hint->mWidth && a.mY < b.mY + target->mHeight &&
               b.mY < a.mY + hint->mHeight;
    }

    void Keep(const char* name)
    {
        DrawFrame(true);
        WaitForXServer(Window());
        KeepScreenshot(GrabShownWindow(Window(), 0, 0, 1024, 768), 1024, 768, name);
    }

    int mMenuUpdates = 0;
    int mChoiceUpdates = 0;
    int mAt = 0;
    size_t mActIndex = 0;
    int mX = 0; // window pixels
    int mY = 0;
    int mLogicalX = 0;
    int mLogicalY = 0;
    bool mMotionSeen = false;
    bool mDragging = false;
    Widget* mTarget = nullptr; // read before its press only
};

// The first power-up button of the row that is not chosen yet.
Widget* FreePowerup(HintActApp& app, MapScreen*)
{
    PowerupWidget* row = app.Row();
    int index = -1;
    if (row == nullptr || !row->FindFreeButton(index) || index < 0)
        return nullptr;
    return row->mButtons[size_t(index)];
}

Widget* PlayButton(HintActApp&, MapScreen* map)
{
    return map->GetPlayButton();
}

Widget* MenuButton(HintActApp&, MapScreen* map)
{
    return map->GetMenuButton();
}

void ShowReminder(HintActApp& app)
{
    // As a press on Play does while no power-up is chosen.
    app.Map()->ButtonDepress(MapScreen::kPlayButtonId);
}

std::function<void(HintActApp&)> ShowHint(int text)
{
    return [text](HintActApp& app) { app.Map()->ShowTutorialDialog(text); };
}

bool MissionStarted(HintActApp& app)
{
    MissionLogic* logic = app.Mission();
    return logic != nullptr && logic->GetMission() == app.mLevelParser->GetMission(app.mAct.level);
}

// A player at mission 5, with the row's power-ups open and none chosen.
constexpr int kReminderLevel = 5;
// Further on, where the row takes two power-ups, four of which go in turn.
constexpr int kTwoChoiceLevel = 45;

// The chosen power-up that goes first of the two.
Widget* FirstOfTwo(HintActApp& app, MapScreen*)
{
    PowerupWidget* row = app.Row();
    const PowerupBits mask = row->GetSelectedMask();
    for (PowerupButton* button : row->mButtons)
        if (button->mSelected && app.GetCurrentProfile()->GetPowerupPrecedence(button->mBit, mask) == 1)
            return button;
    return nullptr;
}

// Two of the power-ups that go in turn chosen, then the hint about their
// order, as choosing them shows it (over the choice, in its middle).
void ShowOrderHint(HintActApp& app)
{
    PowerupWidget* row = app.Row();
    row->GetProfile()->SetSelectedPowerups(kPowerupLaserBall | kPowerupGrowPaddle);
    row->ApplySelection();
    Point centre;
    const bool atChoice = app.Choice() != nullptr && PowerupWidget::sHooks.mSelectionDialogCentre(centre);
    PowerupWidget::sHooks.mShowHint(row->GetProfile(), 25, 1048, atChoice ? &centre : nullptr, row);
}

// The open hint's own first button (OK; the reminder's plays on).
Widget* HintOk(HintActApp& app, MapScreen*)
{
    Dialog* hint = app.GetDialog(MapScreen::kHintDialogId);
    return hint != nullptr ? hint->mYesButton : nullptr;
}

// A press there dragged off, then a click there.
std::vector<Act> DraggedOffThenClicked(std::function<Widget*(HintActApp&, MapScreen*)> target)
{
    return {{target, SDL_BUTTON_LEFT, 0, true}, {target, SDL_BUTTON_LEFT, 0}};
}

// After a press on Play dragged off: the reminder closed and nothing
// played; the next click on Play, with no power-up chosen, reminds again.
bool RemindsAgain(HintActApp& app, MapScreen* map)
{
    return app.mMapAfterFirstAct && map != nullptr && app.mBoard == nullptr && app.HintStands() &&
           map->GetHintText() == app.mAct.hint;
}

bool TakenSecond(HintActApp& app, MapScreen*)
{
    PowerupWidget* row = app.Row();
    return row != nullptr && app.mChosen != 0 &&
           app.GetCurrentProfile()->GetPowerupPrecedence(app.mChosen, row->GetSelectedMask()) == 2;
}

const HintAct kActs[] = {
    // The reminder ("Choose one below and click Play"): the power-up chosen
    // below closes it, and Play then plays the mission with that power-up.
    {"ReminderPowerupChosenThenPlay",
     730,
     kReminderLevel,
     ShowReminder,
     {{FreePowerup, SDL_BUTTON_LEFT, 0}, {PlayButton, SDL_BUTTON_LEFT, 0}},
     [](HintActApp& app, MapScreen*)
     {
         return MissionStarted(app) && app.mChosen != 0 &&
                (app.Mission()->GetActivePowerups() & app.mChosen) == app.mChosen;
     },
     true,
     "MapHint_reminder_hover_powerup.png",
     "MapHint_reminder_powerup_chosen.png"},
    // "Choose them below": two power-ups chosen close it, and Play plays
    // the mission with both.
    {"TwoChoiceReminderBothChosenThenPlay",
     731,
     kTwoChoiceLevel,
     ShowReminder,
     {{FreePowerup, SDL_BUTTON_LEFT, 0}, {FreePowerup, SDL_BUTTON_LEFT, 0}, {PlayButton, SDL_BUTTON_LEFT, 0}},
     [](HintActApp& app, MapScreen*)
     {
         return MissionStarted(app) && std::bitset<32>(uint32_t(app.mChosen)).count() == 2 &&
                (app.Mission()->GetActivePowerups() & app.mChosen) == app.mChosen;
     },
     false,
     nullptr},
    // One of the two chosen and Play: the reminder still stands after the
    // first choice, and Play plays on with the one.
    {"TwoChoiceReminderOneChosenThenPlay",
     731,
     kTwoChoiceLevel,
     ShowReminder,
     {{FreePowerup, SDL_BUTTON_LEFT, 0}, {PlayButton, SDL_BUTTON_LEFT, 0}},
     [](HintActApp& app, MapScreen*)
     { return MissionStarted(app) && app.mChosen != 0 && app.Mission()->GetActivePowerups() == app.mChosen; },
     false,
     nullptr},
    // "Right-click a power-up to let it go second."
    {"OrderHintPowerupRightClicked",
     1048,
     kTwoChoiceLevel,
     ShowOrderHint,
     {{FirstOfTwo, SDL_BUTTON_RIGHT, 0}},
     TakenSecond,
     false,
     nullptr},
    // The same over relax mode's power-up choice.
    {"ChoiceOrderHintPowerupRightClicked",
     1048,
     kTwoChoiceLevel,
     ShowOrderHint,
     {{FirstOfTwo, SDL_BUTTON_RIGHT, 0}},
     TakenSecond,
     false,
     "MapHint_choice_order_hint.png",
     nullptr,
     true},
    // Play while it stands plays without one.
    {"ReminderPlay",
     730,
     kReminderLevel,
     ShowReminder,
     {{PlayButton, SDL_BUTTON_LEFT, 0}},
     [](HintActApp& app, MapScreen*)
     { return MissionStarted(app) && app.Mission()->GetActivePowerups() == 0; },
     true,
     "MapHint_reminder_hover_play.png"},
    {"ReminderMainMenu",
     730,
     kReminderLevel,
     ShowReminder,
     {{MenuButton, SDL_BUTTON_LEFT, 0}},
     [](HintActApp& app, MapScreen*) { return app.mMenuShown; },
     true,
     nullptr},
    // Escape withdraws the reminder: the map stays for the choice.
    {"ReminderEscape",
     730,
     kReminderLevel,
     ShowReminder,
     {{nullptr, 0, SDLK_ESCAPE}},
     [](HintActApp& app, MapScreen* map)
     { return map != nullptr && !app.HintStands() && app.mBoard == nullptr && map->GetHintText() == 0; },
     true,
     nullptr},
    // "Click a city to choose its mission."
    {"CityHintCityClicked",
     727,
     2,
     ShowHint(727),
     {{[](HintActApp&, MapScreen* map) -> Widget* { return map->GetCityButton(1); }, SDL_BUTTON_LEFT, 0}},
     [](HintActApp&, MapScreen* map) { return map != nullptr && map->GetCity() == 1; },
     true,
     nullptr},
    // "Your power-ups wait here: click one to take it into the mission."
    {"PowerupsHintPowerupClicked",
     1051,
     kReminderLevel,
     ShowHint(1051),
     {{FreePowerup, SDL_BUTTON_LEFT, 0}},
     [](HintActApp& app, MapScreen* map)
     { return map != nullptr && (map->GetPowerupWidget()->GetSelectedMask() & app.mChosen) != 0; },
     false,
     nullptr},
    // Presses dragged off before their release, on everything a hint lets
    // the pointer reach: the next click acts on what the screen shows.
    {"ReminderPlayDraggedOffThenPlay", 730, kReminderLevel, ShowReminder, DraggedOffThenClicked(PlayButton),
     RemindsAgain, true, nullptr, "MapHint_reminder_play_dragged_off.png"},
    {"TwoChoiceReminderPlayDraggedOffThenPlay", 731, kTwoChoiceLevel, ShowReminder,
     DraggedOffThenClicked(PlayButton), RemindsAgain, true, nullptr},
    {"ReminderMenuDraggedOffThenMenu", 730, kReminderLevel, ShowReminder, DraggedOffThenClicked(MenuButton),
     [](HintActApp& app, MapScreen*) { return app.mMapAfterFirstAct && app.mMenuShown; }, true, nullptr},
    // The reminder's OK dragged off keeps it; OK clicked plays without one.
    {"ReminderOkDraggedOffThenOk", 730, kReminderLevel, ShowReminder, DraggedOffThenClicked(HintOk),
     [](HintActApp& app, MapScreen*)
     { return app.mMapAfterFirstAct && MissionStarted(app) && app.Mission()->GetActivePowerups() == 0; },
     false, nullptr},
    {"StageButtonsHintOkDraggedOffThenOk", 729, 11,
     [](HintActApp& app)
     {
         // Not seen yet: its closing marks it seen.
         app.GetCurrentProfile()->ClearFlag(8);
         app.Map()->ShowTutorialDialog(729);
     },
     DraggedOffThenClicked(HintOk),
     [](HintActApp& app, MapScreen* map)
     {
         return app.mMapAfterFirstAct && map != nullptr && !app.HintStands() &&
                app.GetCurrentProfile()->TestFlag(8);
     },
     false, nullptr},
    // A city acts at its press: chosen at once, the hint gone; the next
    // click there keeps it.
    {"CityHintCityDraggedOffThenClicked", 727, 2, ShowHint(727),
     DraggedOffThenClicked([](HintActApp&, MapScreen* map) -> Widget* { return map->GetCityButton(1); }),
     [](HintActApp& app, MapScreen* map)
     { return app.mMapAfterFirstAct && map != nullptr && map->GetCity() == 1 && !app.HintStands(); },
     true, nullptr},
    // A power-up acts at its press too: taken at the first, let go at the
    // next click; the hint stands throughout.
    {"PowerupsHintPowerupDraggedOffThenClicked",
     1051,
     kReminderLevel,
     ShowHint(1051),
     {{FreePowerup, SDL_BUTTON_LEFT, 0, true},
      {[](HintActApp& app, MapScreen* map) -> Widget*
       {
           for (PowerupButton* button : map->GetPowerupWidget()->mButtons)
               if ((button->mBit & app.mChosen) != 0)
                   return button;
           return nullptr;
       },
       SDL_BUTTON_LEFT, 0}},
     [](HintActApp& app, MapScreen* map)
     {
         return app.mMapAfterFirstAct && map != nullptr && app.mChosen != 0 && app.HintStands() &&
                (map->GetPowerupWidget()->GetSelectedMask() & app.mChosen) == 0;
     },
     false,
     nullptr},
    // "Rest the mouse on a level in the list to see it larger."
    {"ListHintLevelRestedOn",
     1056,
     20,
     ShowHint(1056),
     {{[](HintActApp&, MapScreen* map) -> Widget* { return map->GetLevelList()->mList; }, 0, 0}},
     [](HintActApp&, MapScreen* map) { return map != nullptr && map->GetHoveredLine() >= 0; },
     false,
     nullptr},
};

class MapHintActs : public GameTest::GameWindowTest, public testing::WithParamInterface<HintAct>
{
};

}

// About ten seconds each under the sanitizers: the game loads its data set
// and draws the map in a real window.
TEST_P(MapHintActs, ThePointerMovedThenPressedDoesWhatTheHintAsks)
{
    const HintAct& act = GetParam();
    HintActApp app(act);
    app.Init();
    app.mSpeed = 4.0;
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.GetExitStatus(), 0);
    ASSERT_EQ(app.mStep, HintActApp::kDone) << "stuck at step " << app.mStep;
    ASSERT_TRUE(app.mRealPointer) << "the X server's pointer (XTest)";
    EXPECT_EQ(app.mHint, act.hint) << "the hint stood";
    EXPECT_TRUE(app.mHintAtFirstAct);
    if (act.acts[0].target)
    {
        EXPECT_FALSE(app.mCovered) << "the hint leaves free what it asks the player to use";
        EXPECT_TRUE(app.mHovered) << "the hover shows under the pointer while the hint stands";
    }
    EXPECT_EQ(app.mHintAfterFirstAct, !act.hintGoesWithFirstAct);
    EXPECT_TRUE(app.mEffect);
}

INSTANTIATE_TEST_SUITE_P(Acts, MapHintActs, testing::ValuesIn(kActs),
                         [](const testing::TestParamInfo<HintAct>& info)
                         { return std::string(info.param.name); });
