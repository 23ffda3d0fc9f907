// The whole game walked twice in a real window (Xvfb) by the same script of
// SDL events: once drawn by OpenGL at 1024 x 768 with the full art, once in
// software ("Is3D" 0) at 800 x 600 with the 800 x 600 art. At every step
// (loading screen, name entry, main menu, map, a mission played to its
// award, relax, the level editor, the trophy screen, the credits, the
// options dialog) the window the X server shows is grabbed, and the
// software picture is compared with the OpenGL one scaled to 800 x 600:
// no black band along an edge, and the two pictures agree within the
// tolerances below (the two art sets and filters differ a little, old
// frames left on the screen or smeared copies differ a lot; see
// kMeanLevels and kFarShare). The screenshots go to GLIMMER_SCREENSHOT_DIR
// when it is set.
#include "MyApp.h"

#include "common/DisplayMode.h"
#include "editor/LevelEditor.h"
#include "effects/LevelUpParticle.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "play/MissionLogic.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "scenery/BackgroundMgr.h"
#include "shell/MainMenu.h"
#include "shell/MapScreen.h"
#include "support/GameWindowTest.h"

#include "imagecodecs/ImageLoader.h"
#include "platform/PlatformSDL.h"
#include "tests/support/PixelCompare.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/WidgetManager.h"

#include "files/PathUtil.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

using namespace Lark;
namespace fs = std::filesystem;

namespace
{

constexpr int kGiveUpUpdates = 30000;
// Updates a step waits once its screen has come, so that slides and fades
// have ended in both runs.
constexpr int kSettle = 120;
// The agreement asked of the two pictures: the mean difference of a
// channel, and the share of pixels more than 64 levels apart in some
// channel. The walk measured at most 4.5 levels and 2.4% (the fireworks of
// the award and the twinkles of the backgrounds move on their own).
constexpr double kMeanLevels = 10.0;
constexpr double kFarShare = 0.05;
const char* const kRelaxLevel = "levels/first_light.bin";

enum Step
{
    kLoading,
    kName,
    kMenu,
    kMap,
    kMission,
    kAward,
    kRelax,
    kEditor,
    kTrophies,
    kCredits,
    kOptions,
    kDone
};

const char* const kStepNames[] = {"loading", "name", "menu",     "map",     "mission", "award",
                                  "relax",   "editor", "trophies", "credits", "options"};

struct Shot
{
    std::vector<uint32_t> mPixels;
    int mWidth = 0;
    int mHeight = 0;
};

class WalkApp : public MyApp
{
public:
    ~WalkApp() override { ReleaseLoading(); }

    // The loading screen stands only while the loading thread works, which
    // on a fast machine is over in a few updates: the thread waits after
    // "Init" until the screen has been photographed.
    void GroupLoadedOnThread(const std::string& group) override
    {
        if (group != "Init")
            return;
        std::unique_lock<std::mutex> lock(mLoadingMutex);
        mLoadingHeld.wait(lock, [this] { return mLoadingReleased; });
    }

    void ReleaseLoading()
    {
        {
            std::lock_guard<std::mutex> lock(mLoadingMutex);
            mLoadingReleased = true;
        }
        mLoadingHeld.notify_all();
    }

    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (++mUpdates == kGiveUpUpdates)
            Fail("the walk lost its way");
        if (mStep == kDone || mUpdates - mLastInput < 15 || mTransition != nullptr)
            return;
        RunStep();
    }

    Shot mShots[kDone];
    Step mStep = kLoading;
    std::string mFailure;

private:
    int mUpdates = 0;
    int mLastInput = -1000;
    int mReadyAt = -1; // the update the current step's screen was first seen ready
    std::mutex mLoadingMutex;
    std::condition_variable mLoadingHeld;
    bool mLoadingReleased = false;

    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }
    MainMenu* Menu() { return static_cast<MainMenu*>(mMainMenu); }
    Board* GetBoard() { return dynamic_cast<Board*>(mBoard); }
    GameLogic* Logic() { return GetBoard() != nullptr ? GetBoard()->GetLogic() : nullptr; }
    LevelUpParticle* Award()
    {
        GameLogic* logic = Logic();
        if (logic == nullptr || logic->GetBackground() == nullptr)
            return nullptr;
        return dynamic_cast<LevelUpParticle*>(logic->GetBackground()->FindLevelUpSequence());
    }

    void Fail(const std::string& why)
    {
        ReleaseLoading();
        if (mFailure.empty())
            mFailure = std::string(kStepNames[mStep < kDone ? mStep : 0]) + ": " + why;
        mStep = kDone;
        PushQuit();
    }
    void Input() { mLastInput = mUpdates; }

    // A point of the 1024 x 768 design space, clicked where the window
    // shows it.
    void ClickDesign(int x, int y)
    {
        GameTest::ClickAt(Window(), x * GetRealWidth() / mWidth, y * GetRealHeight() / mHeight);
        Input();
    }
    void Click(Widget* widget)
    {
        const Point at = widget->GetAbsPos();
        ClickDesign(at.mX + widget->mWidth / 2, at.mY + widget->mHeight / 2);
    }

    // True once the step's screen has stood for kSettle updates.
    bool Settled(bool ready)
    {
        if (!ready)
        {
            mReadyAt = -1;
            return false;
        }
        if (mReadyAt < 0)
            mReadyAt = mUpdates;
        return mUpdates - mReadyAt >= kSettle;
    }

    void TakeShot()
    {
        DrawFrame(true);
        WaitForXServer(Window());
        Shot& shot = mShots[mStep];
        SDL_GetWindowSize(Window(), &shot.mWidth, &shot.mHeight);
        shot.mPixels = GrabShownWindow(Window(), 0, 0, shot.mWidth, shot.mHeight);
    }

    void Next()
    {
        TakeShot();
        if (mStep == kLoading)
            ReleaseLoading();
        mStep = Step(mStep + 1);
        mReadyAt = -1;
        Input();
        if (mStep == kDone)
            PushQuit();
    }

    bool MenuReady()
    {
        return Menu() != nullptr && Menu()->GetSlideCounter() == 0 && GetDialogCount() == 0 &&
               GetCurrentProfile() != nullptr;
    }

    bool LevelReady()
    {
        GameLogic* logic = Logic();
        LevelInstance* level = logic != nullptr ? logic->GetLevel() : nullptr;
        return level != nullptr && logic->GetTransition() == nullptr && logic->GetCelebrationFrame() == 0 &&
               level->GetPlayState() != LevelInstance::kShotInPlay;
    }

    // Hints and the power-up choice of a first play would cover the level.
    void CloseDialogs() { GameTest::CloseAllDialogs(*this); }

    void BackToMenu()
    {
        if (mMainMenu == nullptr)
        {
            KillAllDialogs();
            QuitToMainMenu();
            Input();
        }
    }

    void RunStep()
    {
        switch (mStep)
        {
        case kLoading:
            // The screen stays black until the loading thread has bound the
            // first group; then the picture and its bar show.
            if (Settled(mLoadingScreen != nullptr && IsInitGroupLoaded()))
                Next();
            break;
        case kName:
            if (Settled(GetDialog(1) != nullptr))
            {
                Next();
                GameTest::TypeLine("Walker");
            }
            break;
        case kMenu:
            if (Settled(MenuReady()))
            {
                Next();
                // The opening story and the first lesson are behind this
                // player: Adventure opens the map.
                GetCurrentProfile()->TakePendingRankUp();
                GetCurrentProfile()->SetFlag(0, true);
                Click(Menu()->GetButton(0));
            }
            break;
        case kMap:
        {
            auto* map = static_cast<MapScreen*>(mMapScreen);
            if (Dialog* hint = GetDialog(MapScreen::kHintDialogId))
            {
                if (hint->mYesButton != nullptr)
                    Click(hint->mYesButton);
                return;
            }
            if (Settled(map != nullptr && map->GetSlideCounter() == 0 && map->GetStage() >= 0))
            {
                Next();
                StartMission(0);
            }
            break;
        }
        case kMission:
            CloseDialogs();
            if (Settled(LevelReady()))
            {
                Next();
                Logic()->OnLevelComplete();
            }
            break;
        case kAward:
        {
            // The mission's rounds are won one after the other until the
            // award stands with its buttons in place.
            CloseDialogs();
            LevelUpParticle* award = Award();
            if (award == nullptr && LevelReady() && mUpdates - mLastInput > 60)
            {
                Logic()->OnLevelComplete();
                Input();
            }
            const bool standing = award != nullptr && award->mAge >= award->GetTimeline().mButtonsStart + 45;
            if (Settled(standing))
            {
                Next();
                StartRelaxDirect(kRelaxLevel);
            }
            break;
        }
        case kRelax:
            CloseDialogs();
            if (Settled(LevelReady()))
            {
                Next();
                // The editor is a developer tool: Ctrl+E with the keys on.
                mDebugKeys = true;
                const uint16_t ctrl = uint16_t(KMOD_LCTRL);
                PushKey(true, SDLK_LCTRL, ctrl);
                PushKey(true, SDLK_e, ctrl);
                PushKey(false, SDLK_e, ctrl);
                PushKey(false, SDLK_LCTRL, 0);
            }
            break;
        case kEditor:
        {
            auto* editor = GetBoard() != nullptr ? static_cast<LevelEditor*>(GetBoard()->GetLevelEditor()) : nullptr;
            if (Settled(editor != nullptr && editor->mManager != nullptr))
            {
                Next();
                BackToMenu();
            }
            break;
        }
        case kTrophies:
            if (mFameScreen == nullptr && MenuReady() && mReadyAt < 0)
            {
                Click(Menu()->GetButton(4));
                return;
            }
            if (Settled(mFameScreen != nullptr))
            {
                Next();
                ShowCreditsScreen(false);
            }
            break;
        case kCredits:
            if (Settled(mCreditsScreen != nullptr))
            {
                Next();
                BackToMenu();
            }
            break;
        case kOptions:
            if (GetDialog(32) == nullptr && MenuReady())
            {
                Click(Menu()->GetButton(6));
                return;
            }
            if (Settled(GetDialog(32) != nullptr))
                Next();
            break;
        case kDone:
            break;
        }
    }
};

// The picture scaled to width x height by averaging the source pixels each
// target pixel covers (whole pixels, as a box filter).
std::vector<uint32_t> ScaleDown(const Shot& shot, int width, int height)
{
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int x0 = x * shot.mWidth / width, x1 = std::max(x0 + 1, (x + 1) * shot.mWidth / width);
            const int y0 = y * shot.mHeight / height, y1 = std::max(y0 + 1, (y + 1) * shot.mHeight / height);
            uint32_t sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int k = 0; k < 3; ++k)
                        sum[k] += uint32_t(Channel(shot.mPixels[size_t(sy) * shot.mWidth + sx], k * 8));
            const uint32_t n = uint32_t((x1 - x0) * (y1 - y0));
            out[size_t(y) * width + x] = 0xFF000000u | (sum[2] / n) << 16 | (sum[1] / n) << 8 | sum[0] / n;
        }
    return out;
}

// Share of the pixels of a strip (x, y, width, height) that are black.
double BlackShare(const std::vector<uint32_t>& pixels, int stride, int x, int y, int width, int height)
{
    int black = 0;
    for (int row = y; row < y + height; ++row)
        for (int col = x; col < x + width; ++col)
            if (ColourDistance(pixels[size_t(row) * stride + col], 0xFF000000u) <= 8)
                ++black;
    return double(black) / double(width * height);
}

// Runs the walk once, drawing in 3D or in software, from a user data
// folder of its own.
struct WalkResult
{
    Shot mShots[kDone];
    std::string mFailure;
};

WalkResult Walk(bool is3D, const std::string& home)
{
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    GameTest::WriteIs3DSetting(home, is3D);
    GameTest::ClearResourceGlobals();
    gDisplayMode = 1;
    SetImageFolderPrefix("");
    WalkResult result;
    WalkApp app;
    app.Init();
    app.Start();
    app.ReleaseLoading(); // however the run ended, the loading thread may finish
    app.Shutdown();
    for (int step = 0; step < kDone; ++step)
        result.mShots[step] = app.mShots[step];
    result.mFailure = app.mFailure;
    return result;
}

class SoftwareWalk : public GameTest::GameWindowTest
{
protected:
    void TearDown() override
    {
        gDisplayMode = 1;
        SetImageFolderPrefix("");
        GameTest::GameWindowTest::TearDown();
    }
};

}

// Both walks take several minutes under the sanitizers: two start-ups, a
// mission, the editor and every screen, each drawn twice (OpenGL through
// Mesa's software rasteriser, and our own).
TEST_F(SoftwareWalk, EveryScreenDrawnInSoftwareMatchesTheOpenGLPicture)
{
    const WalkResult accelerated = Walk(true, mHome->Path() + "/gl");
    ASSERT_EQ(accelerated.mFailure, "");
    const WalkResult software = Walk(false, mHome->Path() + "/software");
    ASSERT_EQ(software.mFailure, "");
    setenv("XDG_DATA_HOME", mHome->Path().c_str(), 1);
    SetBaseFolder("");

    for (int step = 0; step < kDone; ++step)
    {
        const Shot& gl = accelerated.mShots[step];
        const Shot& soft = software.mShots[step];
        const std::string name = kStepNames[step];
        ASSERT_EQ(gl.mWidth, 1024) << name;
        ASSERT_EQ(soft.mWidth, 800) << name;
        ASSERT_EQ(soft.mHeight, 600) << name;
        KeepScreenshot(gl.mPixels, gl.mWidth, gl.mHeight, ("SoftwareWalk_" + name + "_gl.png").c_str());
        KeepScreenshot(soft.mPixels, soft.mWidth, soft.mHeight, ("SoftwareWalk_" + name + "_software.png").c_str());
        const std::vector<uint32_t> reference = ScaleDown(gl, 800, 600);
        double sum = 0;
        int far = 0;
        for (size_t i = 0; i < reference.size(); ++i)
        {
            for (int shift : {0, 8, 16})
                sum += std::abs(Channel(reference[i], shift) - Channel(soft.mPixels[i], shift));
            if (ColourDistance(reference[i], soft.mPixels[i]) > 64)
                ++far;
        }
        const double mean = sum / double(reference.size() * 3);
        const double farShare = double(far) / double(reference.size());
        std::printf("%-9s mean difference %.2f levels, %.2f%% of the pixels more than 64 apart\n", name.c_str(),
                    mean, farShare * 100.0);
        EXPECT_LT(mean, kMeanLevels) << name;
        EXPECT_LT(farShare, kFarShare) << name;
        // No black band along the right or the bottom edge where OpenGL
        // shows a picture.
        const struct
        {
            int x, y, w, h;
        } strips[] = {{780, 0, 20, 600}, {0, 580, 800, 20}};
        for (const auto& s : strips)
            if (BlackShare(reference, 800, s.x, s.y, s.w, s.h) < 0.5)
            {
                EXPECT_LT(BlackShare(soft.mPixels, 800, s.x, s.y, s.w, s.h), 0.9)
                    << name << ": a black band at (" << s.x << ", " << s.y << ")";
            }
    }
}
