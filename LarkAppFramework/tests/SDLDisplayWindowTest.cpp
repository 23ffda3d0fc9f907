// The SDL display on a real X server (Xvfb, Mesa's OpenGL): the window, its
// frames as the X server shows them, and desktop full screen.
#include "platform/SDLDisplay.h"

#include "app/LarkAppBase.h"
#include "graphics/Color.h"
#include "graphics/DisplayResult.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/x3d/X3DInterface.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "platform/PlatformSDL.h"
#include "platform/SDLImage.h"
#include "widgets/WidgetManager.h"
#include "tests/support/PixelCompare.h"
#include "tests/support/SDLWindowTest.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"

#include "math/TransformMatrix.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// The game's window with accelerated drawing on.
class DisplayApp : public SDLWindowTestApp
{
public:
    DisplayApp() : SDLWindowTestApp("DisplayTest", "Glimmer Display Test") { mDefault3D = true; }
};

// A 64 x 64 sprite: four opaque quadrants and a translucent band.
std::unique_ptr<MemoryImage> MakeSprite()
{
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            uint32_t c = x < 32 ? (y < 32 ? 0xFFE03030 : 0xFF30E030) : (y < 32 ? 0xFF3030E0 : 0xFFF0F0F0);
            if (y >= 28 && y < 36)
                c = 0x80FFFF00;
            pixels[size_t(y) * 64 + x] = c;
        }
    std::unique_ptr<MemoryImage> sprite(new MemoryImage());
    sprite->CopyBits(pixels.data(), 64, 64, true);
    return sprite;
}

// Where the rotated and stretched images lie: software drawing here has no
// transformed blits, so the comparison leaves this area out.
const Rect kTransformedArea(540, 280, 480, 300);

void DrawScene(Graphics& g, MemoryImage* sprite, bool transformed)
{
    g.SetColor(Color(20, 40, 70));
    g.FillRect(0, 0, 1024, 768);
    g.SetColor(Color(230, 180, 40));
    g.FillRect(100, 100, 200, 150);
    g.SetColor(Color(40, 200, 120));
    g.FillRect(350, 120, 120, 300);
    g.SetColor(Color(255, 255, 255, 128));
    g.FillRect(150, 200, 300, 100);
    g.SetColor(Color(255, 255, 255));
    g.DrawLine(50, 600, 900, 600);
    g.SetColor(Color(255, 255, 0));
    g.DrawLine(50, 620, 400, 700);
    g.DrawImageSrc(sprite, 600, 100, Rect(0, 0, 64, 64));
    g.DrawImageSrc(sprite, 700, 100, Rect(0, 0, 64, 64));
    if (!transformed)
        return;
    TransformMatrix turn;
    turn.RotateRad(0.5f);
    g.DrawImageMatrixSrc(sprite, turn, Rect(0, 0, 64, 64), 650, 420);
    g.DrawImageStretch(sprite, Rect(800, 320, 180, 220), Rect(0, 0, 64, 64));
}

class SDLDisplayWindow : public SDLWindowTest
{
protected:
    void SetUp() override
    {
        SDLWindowTest::SetUp();
        if (IsSkipped())
            return;
        mApp.reset(new DisplayApp());
    }

    void TearDown() override
    {
        mSprite.reset();
        mApp.reset();
        SDLWindowTest::TearDown();
    }

    SDLDisplay* MakeDisplay(bool windowed)
    {
        mApp->mWindowed = windowed;
        const int32_t result = mApp->MakeDisplay(true);
        EXPECT_EQ(result, 0) << DisplayResultName(result) << " " << (mApp->mDisplay ? mApp->mDisplay->mErrorText : "");
        return dynamic_cast<SDLDisplay*>(mApp->mDisplay);
    }

    // Presents the frame and reads back the window's area (x, y, width x
    // height) once the X server shows that frame.
    std::vector<uint32_t> PresentAndGrab(SDLDisplay* display, int x, int y, int width, int height)
    {
        EXPECT_TRUE(display->Present());
        return GrabShownWindow(display->GetWindow(), x, y, width, height);
    }

    std::unique_ptr<DisplayApp> mApp;
    std::unique_ptr<MemoryImage> mSprite;
};

TEST_F(SDLDisplayWindow, WindowShowsTheSceneAsSoftwareDrawsIt)
{
    SDLDisplay* display = MakeDisplay(true);
    ASSERT_NE(display, nullptr);
    ASSERT_NE(display->GetWindow(), nullptr);
    EXPECT_NE(display->GetContext(), nullptr);
    EXPECT_TRUE(display->IsReady());
    EXPECT_TRUE(display->mIs3D);
    EXPECT_FALSE(display->mScaled);
    EXPECT_TRUE(display->CheckWindowFlags());
    EXPECT_EQ(display->GetPresentRect(), Rect(0, 0, 1024, 768));
    int32_t width = 0, height = 0;
    display->GetWindowSize(width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    Image* screen = display->GetScreenImage();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->IsDrawnIn3D());
    EXPECT_EQ(mApp->mWidgetManager->mScreenImage, screen);

    mSprite = MakeSprite();
    {
        Graphics g(screen);
        DrawScene(g, mSprite.get(), true);
    }
    MemoryImage reference(static_cast<GraphicsHost*>(nullptr));
    reference.Create(1024, 768);
    {
        Graphics g(&reference);
        DrawScene(g, mSprite.get(), false);
    }
    std::vector<uint32_t> shot = PresentAndGrab(display, 0, 0, 1024, 768);
    ASSERT_EQ(shot.size(), size_t(1024 * 768));
    KeepScreenshot(shot, 1024, 768, "SDLDisplayWindow_scene.png");

    // Outside the transformed area: the software picture within 2 levels,
    // apart from a few pixels where the two line rasterisers differ.
    const uint32_t* ref = reference.GetBits();
    int compared = 0, differing = 0;
    for (int row = 0; row < 768; ++row)
        for (int col = 0; col < 1024; ++col)
        {
            if (col >= kTransformedArea.mX && col < kTransformedArea.mX + kTransformedArea.mWidth &&
                row >= kTransformedArea.mY && row < kTransformedArea.mY + kTransformedArea.mHeight)
                continue;
            ++compared;
            if (ColourDistance(shot[size_t(row) * 1024 + col], ref[size_t(row) * 1024 + col]) > 2)
                ++differing;
        }
    EXPECT_LT(differing, compared / 1000) << differing << " of " << compared << " pixels differ";
    struct Probe
    {
        int mX, mY;
        uint32_t mColour;
    };
    const Probe probes[] = {
        {10, 10, 0xFF142846},   // background
        {120, 120, 0xFFE6B428}, // first rectangle
        {400, 400, 0xFF28C878}, // second rectangle
        {610, 110, 0xFFE03030}, // sprite, top-left quadrant
        {760, 160, 0xFFF0F0F0}, // second sprite, bottom-right quadrant
        {650, 420, 0xFFFFFF00}, // centre of the turned sprite: the translucent band
        {940, 340, 0xFF3030E0}, // stretched sprite, top-right quadrant
        {960, 520, 0xFFF0F0F0}, // stretched sprite, bottom-right quadrant
    };
    for (const Probe& p : probes)
    {
        const uint32_t got = shot[size_t(p.mY) * 1024 + p.mX];
        if (p.mX == 650)
        {
            // The translucent yellow band over the background.
            EXPECT_GT(Channel(got, 16), 120) << "at 650, 420";
            EXPECT_GT(Channel(got, 8), 120) << "at 650, 420";
            continue;
        }
        EXPECT_LE(ColourDistance(got, p.mColour), 2) << "at " << p.mX << ", " << p.mY << ": " << std::hex << got;
    }
}

TEST_F(SDLDisplayWindow, DesktopFullScreenIsPillarBoxed)
{
    mApp->mWidescreenStretch = false;
    SDLDisplay* display = MakeDisplay(false);
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->IsDesktopFullScreen());
    EXPECT_EQ(display->mDisplayWidth, 1920);
    EXPECT_EQ(display->mDisplayHeight, 1080);
    EXPECT_TRUE(display->mScaled);
    EXPECT_EQ(display->GetPresentRect(), Rect(240, 0, 1440, 1080));
    EXPECT_FALSE(display->PresentCoversDisplay());
    {
        Graphics g(display->GetScreenImage());
        g.SetColor(Color(200, 30, 30));
        g.FillRect(0, 0, 1024, 768);
        g.SetColor(Color(30, 30, 200));
        g.FillRect(0, 0, 512, 768);
    }
    // The whole screen, once the server shows the frame.
    EXPECT_TRUE(display->Present());
    ASSERT_TRUE(WaitForXServer(display->GetWindow()));
    std::vector<uint32_t> shot = GrabXScreen(0, 0, 1920, 1080);
    ASSERT_EQ(shot.size(), size_t(1920 * 1080));
    KeepScreenshot(shot, 1920, 1080, "SDLDisplayWindow_fullscreen.png");
    auto at = [&shot](int x, int y) { return shot[size_t(y) * 1920 + x]; };
    for (int y : {2, 540, 1077})
    {
        EXPECT_EQ(at(100, y) & 0xFFFFFF, 0u) << "left bar at " << y;
        EXPECT_EQ(at(237, y) & 0xFFFFFF, 0u) << "left bar at " << y;
        EXPECT_LE(ColourDistance(at(243, y), 0xFF1E1EC8), 2) << "left of the picture at " << y;
        EXPECT_LE(ColourDistance(at(1676, y), 0xFFC81E1E), 2) << "right of the picture at " << y;
        EXPECT_EQ(at(1683, y) & 0xFFFFFF, 0u) << "right bar at " << y;
        EXPECT_EQ(at(1900, y) & 0xFFFFFF, 0u) << "right bar at " << y;
    }
    // The picture's middle (logical x 512) lands at the screen's middle.
    EXPECT_LE(ColourDistance(at(955, 540), 0xFF1E1EC8), 2);
    EXPECT_LE(ColourDistance(at(965, 540), 0xFFC81E1E), 2);
}

TEST_F(SDLDisplayWindow, AContextSDLCannotMakeFailsWithSDLsText)
{
    SDLDisplay* display = MakeDisplay(true);
    ASSERT_NE(display, nullptr);
    // An OpenGL version no driver offers: the window stays, no context comes.
    int major = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 9);
    mApp->mResizable = true;
    const int32_t result = display->Init();
    EXPECT_TRUE(mApp->mResizable); // put back on the way out of a failure too
    SDL_GLContext direct = SDL_GL_CreateContext(display->GetWindow());
    const std::string sdlText = SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    if (direct)
    {
        SDL_GL_DeleteContext(direct);
        GTEST_SKIP() << "this driver makes an OpenGL 9 context";
    }
    EXPECT_EQ(result, RESULT_3D_FAIL);
    EXPECT_EQ(display->GetContext(), nullptr);
    EXPECT_FALSE(display->IsReady());
    EXPECT_EQ(display->mErrorText, "3D init error: SDL_GL_CreateContext failed: " + sdlText);

    // With the version back, the next Init makes a context on the same window.
    SDL_Window* window = display->GetWindow();
    EXPECT_EQ(display->Init(), 0);
    EXPECT_EQ(display->GetWindow(), window);
    EXPECT_NE(display->GetContext(), nullptr);
}

TEST_F(SDLDisplayWindow, ReInitKeepsTheWindowAndAFailedDeviceShowsNothing)
{
    SDLDisplay* display = MakeDisplay(true);
    ASSERT_NE(display, nullptr);
    SDL_Window* window = display->GetWindow();
    ASSERT_EQ(display->Init(), 0);
    EXPECT_EQ(display->GetWindow(), window);
    EXPECT_NE(display->GetContext(), nullptr);
    EXPECT_TRUE(display->IsReady());

    {
        Graphics g(display->GetScreenImage());
        g.SetColor(Color(10, 160, 10));
        g.FillRect(0, 0, 1024, 768);
    }
    std::vector<uint32_t> shot = PresentAndGrab(display, 0, 0, 1024, 768);
    ASSERT_FALSE(shot.empty());
    ASSERT_LE(ColourDistance(shot[size_t(384) * 1024 + 512], 0xFF0AA00A), 2);

    // A frame drawn after the device failed is never shown.
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    display->m3DInterface->mErrorCode = 8;
    EXPECT_FALSE(display->Present());
    EXPECT_FALSE(display->m3DInterface->Present());
    shot = GrabShownWindow(window, 0, 0, 1024, 768);
    ASSERT_FALSE(shot.empty());
    EXPECT_LE(ColourDistance(shot[size_t(384) * 1024 + 512], 0xFF0AA00A), 2);
    display->m3DInterface->mErrorCode = 0;
}

// With 3D off the program draws into an SDL surface; the window shows that
// picture, whichever way 3D went off: the stored setting, the developer
// key's switch from an accelerated display, or the fall-back after a 3D
// device failure.
TEST_F(SDLDisplayWindow, SoftwareDisplayShowsTheSceneInTheWindow)
{
    enum How
    {
        SETTING,
        SWITCH,
        FALLBACK
    };
    const struct
    {
        const char* mName;
        How mHow;
    } cases[] = {{"Is3D setting 0", SETTING}, {"switched off", SWITCH}, {"device failure", FALLBACK}};
    mSprite = MakeSprite();
    MemoryImage reference(static_cast<GraphicsHost*>(nullptr));
    reference.Create(1024, 768);
    {
        Graphics g(&reference);
        DrawScene(g, mSprite.get(), false);
    }
    for (const auto& c : cases)
    {
        mApp.reset();
        mApp.reset(new DisplayApp());
        mApp->mDefault3D = c.mHow != SETTING;
        SDLDisplay* display = nullptr;
        if (c.mHow == FALLBACK)
        {
            // An OpenGL version no driver offers: the 3D display fails and
            // the application falls back to drawing in software.
            int major = 0;
            SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 9);
            mApp->mWindowed = true;
            mApp->MakeWindow();
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
            display = dynamic_cast<SDLDisplay*>(mApp->mDisplay);
        }
        else
        {
            display = MakeDisplay(true);
        }
        ASSERT_NE(display, nullptr) << c.mName;
        if (c.mHow == SWITCH)
        {
            ASSERT_TRUE(display->mIs3D) << c.mName;
            mApp->Set3DAcceleration(false, true);
        }
        ASSERT_FALSE(display->mIs3D) << c.mName;
        ASSERT_FALSE(mApp->Is3DAccelerated()) << c.mName;
        Image* screen = display->GetScreenImage();
        ASSERT_NE(screen, nullptr) << c.mName;
        EXPECT_NE(dynamic_cast<SDLImage*>(screen), nullptr) << c.mName;
        EXPECT_EQ(mApp->mWidgetManager->mScreenImage, screen) << c.mName;
        {
            Graphics g(screen);
            DrawScene(g, mSprite.get(), false);
        }
        SDL_Window* window = mApp->Platform().GetWindow();
        ASSERT_TRUE(display->Present()) << c.mName;
        std::vector<uint32_t> shot = GrabShownWindow(window, 0, 0, 1024, 768);
        ASSERT_EQ(shot.size(), size_t(1024 * 768)) << c.mName;
        KeepScreenshot(shot, 1024, 768, (std::string("SDLDisplayWindow_software_") + std::to_string(c.mHow) + ".png").c_str());
        const uint32_t* ref = reference.GetBits();
        int differing = 0;
        for (size_t i = 0; i < shot.size(); ++i)
            if (ColourDistance(shot[i], ref[i]) > 2)
                ++differing;
        EXPECT_LT(differing, 1024 * 768 / 1000) << c.mName << ": " << differing << " pixels differ";
        EXPECT_LE(ColourDistance(shot[size_t(120) * 1024 + 120], 0xFFE6B428), 2) << c.mName;
        EXPECT_LE(ColourDistance(shot[size_t(110) * 1024 + 610], 0xFFE03030), 2) << c.mName;
        mApp.reset();
    }
}

}
