// Every way the screen mode changes, walked in the real game on an X server
// without a window manager (as the test's Xvfb is), once starting in 3D and
// once in software: Alt+Return, the options' full-screen box (the X server's
// pointer moved onto the options button, the box and OK, then pressed), the
// 3D box while in full screen, leaving with Alt+Return, a second Alt+Return
// and the full-screen box unticked. After each change the root window of
// the X server is read back, not the game's own surface: the whole picture
// stands where it belongs (in full screen over the whole screen, centred at
// its aspect, or stretched as the OpenGL display stretches it on a screen
// narrower than 4:3; in a window at its real size), and a window that left
// full screen stands where it stood before. ctest runs it also on a screen
// of 1280 x 1024, whose only mode is taller than the picture's aspect.
// The screenshots go to GLIMMER_SCREENSHOT_DIR when it is set.
#include "MyApp.h"

#include "shell/MainMenu.h"
#include "support/GameWindowTest.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "platform/PlatformSDL.h"
#include "tests/support/PixelCompare.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/SimpleCheckbox.h"
#include "widgets/SimpleOptionsDialog.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

constexpr int kGiveUpUpdates = 12000;
// Updates one change may take, from the first act to the mode it asks for.
constexpr int kChangeLimit = 2500;
// Updates the game runs in the new mode before the screen is read back.
constexpr int kSettle = 30;
// Updates a dialog takes to come in before the pointer aims at it.
constexpr int kDialogSettle = 40;
constexpr int kOptionsDialogId = 32;
constexpr int kOptionsButton = 6; // of the main menu
constexpr int kLogicalWidth = 1024;
constexpr int kLogicalHeight = 768;

// A square of the marks: its centre on the logical screen and its colour.
struct Mark
{
    int mX;
    int mY;
    uint32_t mColour;
    const char* mWhere;
};
constexpr int kMarkHalf = 40;
const Mark kMarks[] = {
    {kMarkHalf, kMarkHalf, 0xFFE02020, "top left"},
    {kLogicalWidth - kMarkHalf, kMarkHalf, 0xFF20E020, "top right"},
    {kLogicalWidth / 2, kLogicalHeight / 2, 0xFFE020E0, "middle"},
    {kMarkHalf, kLogicalHeight - kMarkHalf, 0xFF2020E0, "bottom left"},
    {kLogicalWidth - kMarkHalf, kLogicalHeight - kMarkHalf, 0xFFE0E020, "bottom right"},
};

// The marks over everything the game shows, for one read-back: the corners
// and the middle of the logical screen, each a square of its own colour.
class Marks : public Widget
{
public:
    Marks()
    {
        mPriority = 100000;
        mAcceptsMouse = false;
        mHasTransparency = true;
        Resize(0, 0, kLogicalWidth, kLogicalHeight);
    }
    void Draw(Graphics* g) override
    {
        for (const Mark& mark : kMarks)
        {
            g->SetColor(Color((mark.mColour >> 16) & 0xFF, (mark.mColour >> 8) & 0xFF, mark.mColour & 0xFF));
            g->FillRect(mark.mX - kMarkHalf, mark.mY - kMarkHalf, 2 * kMarkHalf, 2 * kMarkHalf);
        }
    }
};

enum class Act
{
    kAltReturn,
    kFullScreenBox,
    k3DBox,
};

// One change of the screen mode and the mode it leads to.
struct Change
{
    const char* mName;
    Act mAct;
    bool mFullScreen;
};

const Change kChanges[] = {
    {"alt_return", Act::kAltReturn, true},
    {"alt_return_leaves", Act::kAltReturn, false},
    {"full_screen_box", Act::kFullScreenBox, true},
    {"3d_box_in_full_screen", Act::k3DBox, true},
    {"alt_return_leaves_after_3d_box", Act::kAltReturn, false},
    {"second_alt_return", Act::kAltReturn, true},
    {"full_screen_box_unticked", Act::kFullScreenBox, false},
};
constexpr int kChangeCount = int(sizeof(kChanges) / sizeof(kChanges[0]));

// Where the picture belongs on a screen of that size, in full screen: the
// software display keeps the aspect (bars at the sides or above and below);
// the OpenGL display keeps it with bars at the sides, and on a screen
// narrower than the picture's aspect fills it, stretched.
Rect FullScreenPicture(int screenWidth, int screenHeight, int realWidth, int realHeight, bool is3D)
{
    const int64_t wide = int64_t(screenWidth) * realHeight;
    const int64_t tall = int64_t(screenHeight) * realWidth;
    if (wide > tall)
    {
        const int width = int(tall / realHeight);
        return Rect((screenWidth - width) / 2, 0, width, screenHeight);
    }
    if (tall > wide && !is3D)
    {
        const int height = int(wide / realWidth);
        return Rect(0, (screenHeight - height) / 2, screenWidth, height);
    }
    return Rect(0, 0, screenWidth, screenHeight);
}

class ScreenModeApp : public MyApp
{
public:
    enum Step
    {
        kStart,
        kAct,
        kPointer,
        kWait,
        kDone
    };

    explicit ScreenModeApp(bool startIn3D) : m3D(startIn3D) {}

    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (++mUpdates == kGiveUpUpdates)
            Fail("the walk ran out of time");
        if (mStep == kDone)
            return;
        if (mStep != kStart && mUpdates - mChangeStart > kChangeLimit)
        {
            std::ostringstream s;
            s << "the mode was not reached: options stage " << mOptionsStage << ", "
              << (mWindowed ? "windowed" : "full screen") << ", " << (Is3DAccelerated() ? "3D" : "software")
              << (GetDialog(kOptionsDialogId) != nullptr ? ", the options open" : "")
              << (mTransition != nullptr ? ", in a transition" : "");
            Fail(s.str());
            return;
        }
        switch (mStep)
        {
        case kStart:
            Begin();
            break;
        case kAct:
            DoAct();
            break;
        case kPointer:
            Pointer();
            break;
        case kWait:
            Wait();
            break;
        case kDone:
            break;
        }
    }

    std::vector<std::string> mFindings;
    Step mStep = kStart;
    int mChecked = 0; // changes whose screen was read back
    bool mRealPointer = true;

private:
    enum Aim
    {
        kMove,
        kPress,
        kRelease,
        kClicked
    };

    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }
    MainMenu* Menu() { return static_cast<MainMenu*>(mMainMenu); }
    SimpleOptionsDialog* Options() { return dynamic_cast<SimpleOptionsDialog*>(GetDialog(kOptionsDialogId)); }
    const Change& Current() const { return kChanges[mChange]; }

    void Note(const std::string& what)
    {
        std::ostringstream s;
        s << (m3DAtStart ? "from 3D" : "from software") << ", " << mChange + 1 << " " << Current().mName
          << " (" << (m3D ? "3D" : "software") << ", " << (Current().mFullScreen ? "full screen" : "windowed")
          << "): " << what;
        mFindings.push_back(s.str());
    }

    void Fail(const std::string& why)
    {
        if (mStep != kDone)
            Note(why);
        mStep = kDone;
        PushQuit();
    }

    void Begin()
    {
        if (mMainMenu == nullptr || mTransition != nullptr || ++mMenuUpdates < 40)
            return;
        if (GameTest::PlayerAtLevel(*this, "Screen", 1) == nullptr)
            return;
        m3DAtStart = m3D;
        if (Is3DAccelerated() != m3D || !mWindowed)
        {
            Fail("the game did not start windowed in the renderer asked for");
            return;
        }
        if (!ShownWindowPlace(Window(), mStoodX, mStoodY))
        {
            Fail("the window has no place on the X server");
            return;
        }
        StartChange();
    }

    void StartChange()
    {
        mChangeStart = mUpdates;
        mReachedAt = -1;
        mOptionsStage = 0;
        mStep = kAct;
    }

    void DoAct()
    {
        const Change& change = Current();
        if (change.mAct == Act::kAltReturn)
        {
            PushKey(true, SDLK_RETURN, KMOD_LALT);
            PushKey(false, SDLK_RETURN, KMOD_LALT);
            mStep = kWait;
            return;
        }
        // The options dialog: opened from the main menu's button, then the
        // box, then OK, each clicked with the X server's pointer.
        SimpleOptionsDialog* options = Options();
        if (mOptionsStage == 0)
        {
            mOptionsStage = 1;
            PointAt(Menu() != nullptr ? Menu()->GetButton(kOptionsButton) : nullptr);
            return;
        }
        if (options == nullptr || mUpdates - mAimDone < kDialogSettle)
            return;
        if (mOptionsStage == 1)
        {
            mOptionsStage = 2;
            mBoxWasChecked =
                change.mAct == Act::kFullScreenBox ? options->IsFullScreenChecked() : options->Is3DChecked();
            PointAt(change.mAct == Act::kFullScreenBox ? static_cast<Widget*>(options->mFullScreenBox)
                                                       : static_cast<Widget*>(options->m3DBox));
            return;
        }
        const bool checked =
            change.mAct == Act::kFullScreenBox ? options->IsFullScreenChecked() : options->Is3DChecked();
        if (checked == mBoxWasChecked)
        {
            Fail("the click did not change the box");
            return;
        }
        mOptionsStage = 3;
        PointAt(options->mYesButton);
    }

    // The X server's pointer goes to the middle of the widget; once the game
    // has it over the widget, the left button is pressed, held until the
    // game has seen it, and released.
    void PointAt(Widget* target)
    {
        if (target == nullptr)
        {
            Fail("nothing to click");
            return;
        }
        mTarget = target;
        const Point at = target->GetAbsPos();
        int x = at.mX + target->mWidth / 2;
        int y = at.mY + target->mHeight / 2;
        mWidgetManager->LogicalToMouse(x, y);
        mRealPointer = MoveXPointer(Window(), x, y) && mRealPointer;
        mAim = kMove;
        mAimAt = mUpdates;
        mStep = kPointer;
    }

    void Pointer()
    {
        if (mUpdates - mAimAt > 300)
        {
            Fail(mAim == kMove ? "the pointer never came over what it aimed at" : "the press was not seen");
            return;
        }
        switch (mAim)
        {
        case kMove:
            if (mWidgetManager->mOverWidget != mTarget)
                return;
            mRealPointer = PressXPointer(Window(), 1, true) && mRealPointer;
            mAim = kPress;
            mAimAt = mUpdates;
            return;
        case kPress:
            if (!mWidgetManager->IsLeftButtonDown())
                return;
            mRealPointer = PressXPointer(Window(), 1, false) && mRealPointer;
            mAim = kRelease;
            mAimAt = mUpdates;
            return;
        case kRelease:
            if (mWidgetManager->IsLeftButtonDown())
                return;
            mAim = kClicked;
            mAimDone = mUpdates;
            // OK closes the options; the change then takes its course.
            mStep = mOptionsStage == 3 ? kWait : kAct;
            return;
        case kClicked:
            return;
        }
    }

    void Wait()
    {
        const Change& change = Current();
        if (change.mAct == Act::k3DBox && !mFlipped)
        {
            m3D = !m3D;
            mFlipped = true;
        }
        const bool fullScreen = (SDL_GetWindowFlags(Window()) & SDL_WINDOW_FULLSCREEN) != 0;
        const bool reached = mWindowed == !change.mFullScreen && fullScreen == change.mFullScreen &&
                             Is3DAccelerated() == m3D && mTransition == nullptr &&
                             GetDialog(kOptionsDialogId) == nullptr;
        if (!reached)
        {
            mReachedAt = -1;
            return;
        }
        if (mReachedAt < 0)
            mReachedAt = mUpdates;
        if (mUpdates - mReachedAt < kSettle)
            return;
        Check();
        mFlipped = false;
        if (++mChange == kChangeCount)
        {
            mStep = kDone;
            PushQuit();
            return;
        }
        StartChange();
    }

    // The screen as the X server shows it, with the marks over the picture.
    std::vector<uint32_t> ReadBackScreen(int width, int height)
    {
        Marks* marks = new Marks();
        mWidgetManager->AddWidget(marks);
        mWidgetManager->MarkAllDirty();
        DrawFrame(true);
        WaitForXServer(Window());
        std::vector<uint32_t> shot = GrabXScreen(0, 0, width, height);
        mWidgetManager->RemoveWidget(marks);
        delete marks;
        mWidgetManager->MarkAllDirty();
        return shot;
    }

    void Check()
    {
        SDL_Rect screen;
        if (SDL_GetDisplayBounds(0, &screen) != 0)
        {
            Note("no screen");
            return;
        }
        const std::vector<uint32_t> shot = ReadBackScreen(screen.w, screen.h);
        if (shot.size() != size_t(screen.w) * size_t(screen.h))
        {
            Note("the root window could not be read");
            return;
        }
        ++mChecked;
        std::ostringstream name;
        name << "ScreenModeWalk_" << (m3DAtStart ? "3d" : "software") << "_" << screen.w << "x" << screen.h
             << "_" << mChange + 1 << "_" << Current().mName << ".png";
        KeepScreenshot(shot, screen.w, screen.h, name.str().c_str());

        // The real size: 1024 x 768 drawn by OpenGL, 800 x 600 in software.
        const int realWidth = m3D ? 1024 : 800;
        const int realHeight = m3D ? 768 : 600;
        Rect picture(mStoodX, mStoodY, realWidth, realHeight);
        if (Current().mFullScreen)
            picture = FullScreenPicture(screen.w, screen.h, realWidth, realHeight, m3D);
        else
            CheckPlace();
        auto at = [&](int x, int y) { return shot[size_t(y) * size_t(screen.w) + size_t(x)]; };
        for (const Mark& mark : kMarks)
        {
            const int x = picture.mX + mark.mX * picture.mWidth / kLogicalWidth;
            const int y = picture.mY + mark.mY * picture.mHeight / kLogicalHeight;
            if (x < 0 || y < 0 || x >= screen.w || y >= screen.h)
            {
                Note(std::string("the ") + mark.mWhere + " mark falls off the screen");
                continue;
            }
            if (ColourDistance(at(x, y), mark.mColour) > 16)
            {
                std::ostringstream s;
                s << "the picture's " << mark.mWhere << " is not at (" << x << ", " << y
                  << ") of the screen: " << std::hex << at(x, y) << " there";
                Note(s.str());
            }
        }
        if (!Current().mFullScreen)
            return;
        // Bars, where the picture leaves room: black, as the display draws
        // them, not the desktop behind.
        std::vector<std::pair<int, int>> bars;
        if (picture.mX > 1)
            bars = {{picture.mX / 2, screen.h / 2},
                    {picture.mX + picture.mWidth + picture.mX / 2, screen.h / 2}};
        if (picture.mY > 1)
            bars = {{screen.w / 2, picture.mY / 2},
                    {screen.w / 2, picture.mY + picture.mHeight + picture.mY / 2}};
        for (const auto& bar : bars)
            if ((at(bar.first, bar.second) & 0xFFFFFF) != 0)
            {
                std::ostringstream s;
                s << "no black bar at (" << bar.first << ", " << bar.second << "): " << std::hex
                  << at(bar.first, bar.second);
                Note(s.str());
            }
    }

    // A window that left full screen stands where it stood at the start.
    void CheckPlace()
    {
        int left = 0, top = 0;
        if (!ShownWindowPlace(Window(), left, top))
        {
            Note("the window has no place on the X server");
            return;
        }
        if (left != mStoodX || top != mStoodY)
        {
            std::ostringstream s;
            s << "the window stands at (" << left << ", " << top << "), not where it stood (" << mStoodX
              << ", " << mStoodY << ")";
            Note(s.str());
        }
    }

    bool m3D; // drawing in 3D now, as the walk expects it
    bool m3DAtStart = false;
    int mUpdates = 0;
    int mMenuUpdates = 0;
    int mChange = 0;
    int mChangeStart = 0;
    int mReachedAt = -1;
    bool mFlipped = false;
    int mOptionsStage = 0;
    bool mBoxWasChecked = false;
    int mStoodX = 0; // the window's place on the X server at the start
    int mStoodY = 0;
    Widget* mTarget = nullptr; // not owned
    Aim mAim = kClicked;
    int mAimAt = 0;
    int mAimDone = 0;
};

class ScreenModeWalk : public GameTest::GameWindowTest
{
protected:
    void Walk(bool startIn3D)
    {
        GameTest::WriteIs3DSetting(mHome->Path(), startIn3D);
        ScreenModeApp app(startIn3D);
        app.Init();
        app.Start();
        app.Shutdown();
        EXPECT_EQ(app.GetExitStatus(), 0);
        ASSERT_TRUE(app.mRealPointer) << "the X server's pointer (XTest)";
        std::string findings;
        for (const std::string& finding : app.mFindings)
            findings += finding + "\n";
        EXPECT_TRUE(app.mFindings.empty()) << findings;
        EXPECT_EQ(app.mChecked, kChangeCount) << "changes whose screen was read back";
        EXPECT_EQ(app.mStep, ScreenModeApp::kDone);
    }
};

}

// A few minutes each under the sanitizers: the game loads its data set,
// and each change re-makes the display.
TEST_F(ScreenModeWalk, EveryChangeStartingIn3DShowsTheWholePictureAndPutsTheWindowBack)
{
    Walk(true);
}

TEST_F(ScreenModeWalk, EveryChangeStartingInSoftwareShowsTheWholePictureAndPutsTheWindowBack)
{
    Walk(false);
}
