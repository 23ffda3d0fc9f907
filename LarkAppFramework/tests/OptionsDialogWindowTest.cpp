// The options dialog drawn by the program in a real window (Xvfb, Mesa's
// OpenGL) with the default skin; its sound slider is dragged through real
// SDL mouse events.
#include "widgets/SimpleOptionsDialog.h"

#include "app/LarkAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "platform/PlatformSDL.h"
#include "tests/support/PixelCompare.h"
#include "tests/support/RepeatUntil.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/SDLWindowTest.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/Slider.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
const int32_t kOptionsId = 3;
const int32_t kTestSample = 9;

class OptionsWindowApp : public SDLWindowTestApp
{
public:
    OptionsWindowApp() : SDLWindowTestApp("OptionsDialogWindowTest", "Glimmer Options Test") { mDefault3D = true; }
    void PlaySample(int32_t id) override { mSamples.push_back(id); }
    std::vector<int> mSamples;
};

class Backdrop : public Widget
{
public:
    Backdrop()
    {
        mPriority = -1;
        Resize(0, 0, 1024, 768);
    }
    void Draw(Graphics* g) override
    {
        g->SetColor(Color(20, 40, 70));
        g->FillRect(0, 0, mWidth, mHeight);
    }
};

void KeepScreenshot(const std::vector<uint32_t>& pixels, const char* name)
{
    const char* folder = std::getenv("GLIMMER_SCREENSHOT_DIR");
    if (!folder || !*folder || pixels.empty())
        return;
    MemoryImage image(static_cast<GraphicsHost*>(nullptr));
    image.CopyBits(pixels.data(), 1024, 768, true);
    ImageLib::WriteMemoryImagePNG(image, std::string(folder) + "/" + name);
}

class OptionsWindow : public SDLWindowTest
{
protected:
    std::vector<uint32_t> DrawAndGrab(OptionsWindowApp& app, int probeX, int probeY, uint32_t probe)
    {
        int x = 0;
        int y = 0;
        SDL_GetWindowPosition(app.Platform().GetWindow(), &x, &y);
        std::vector<uint32_t> pixels;
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            app.DrawFrame(true);
            SDL_PumpEvents();
            pixels = GrabXScreen(x, y, 1024, 768);
            if (!pixels.empty() && ColourDistance(pixels[size_t(probeY) * 1024 + probeX], probe) <= 3)
                break;
            SDL_Delay(50);
        }
        return pixels;
    }

    static void ToMouse(OptionsWindowApp& app, int32_t& x, int32_t& y) { app.mWidgetManager->LogicalToMouse(x, y); }
};
}

TEST_F(OptionsWindow, DrawnWithTheDefaultSkinAndItsSliderDragged)
{
    Backdrop backdrop;
    OptionsWindowApp app;
    app.Init();
    ASSERT_NE(app.Platform().GetWindow(), nullptr);
    InstallDefaultDialogSkin();
    app.mWidgetManager->AddWidget(&backdrop);
    app.SetSfxVolume(0.85);
    auto* dialog = new SimpleOptionsDialog(kOptionsId, true);
    dialog->mTestSound = kTestSample;
    dialog->Resize(312, 200, dialog->mWidth, dialog->mHeight);
    app.AddDialog(kOptionsId, dialog);
    Slider* slider = dialog->mSoundSlider;
    const Rect sliderRect = slider->GetAbsRect();
    const Rect ok = dialog->mYesButton->GetRect();

    // The thumb's navy middle.
    const int thumbX = sliderRect.mX + slider->GetThumbX() + 12;
    const int thumbY = sliderRect.mY + slider->GetThumbY() + 12;
    std::vector<uint32_t> shot = DrawAndGrab(app, thumbX, thumbY, 0xFF000080);
    ASSERT_EQ(shot.size(), size_t(1024 * 768));
    KeepScreenshot(shot, "OptionsDialogWindow_options.png");
    auto at = [&shot](int x, int y) { return shot[size_t(y) * 1024 + x]; };
    EXPECT_LE(ColourDistance(at(thumbX, thumbY), 0xFF000080), 3) << "the slider thumb";
    EXPECT_LE(ColourDistance(at(312, 200), 0xFFFFFFFF), 3) << "the white outline's corner";
    EXPECT_LE(ColourDistance(at(312 + 5, 200 + 5), 0xFF000000), 3) << "the black face";
    EXPECT_LE(ColourDistance(at(100, 100), 0xFF142846), 3) << "the backdrop";
    EXPECT_LE(ColourDistance(at(ok.mX + 3, ok.mY + ok.mHeight / 2), 0xFF404040), 3) << "the Ok strip's normal look";

    // Drag the thumb to the slider's left end and let go.
    int32_t fromX = thumbX;
    int32_t fromY = thumbY;
    int32_t toX = sliderRect.mX - 40;
    int32_t toY = thumbY;
    ToMouse(app, fromX, fromY);
    ToMouse(app, toX, toY);
    PushMotion(fromX, fromY);
    PushButton(true, SDL_BUTTON_LEFT, fromX, fromY);
    for (int step = 1; step <= 4; ++step)
        PushMotion(fromX + (toX - fromX) * step / 4, toY);
    ASSERT_TRUE(RepeatUntil([&]() { app.UpdateAppStep(nullptr); }, [&]() { return app.GetSfxVolume() < 0.01; }));
    EXPECT_NEAR(slider->mValue, 0.0, 1e-9);
    for (int i = 0; i < 20; ++i)
        app.UpdateAppStep(nullptr);
    EXPECT_TRUE(app.mSamples.empty()) << "no sample while the button is held";
    PushButton(false, SDL_BUTTON_LEFT, toX, toY);
    ASSERT_TRUE(RepeatUntil([&]() { app.UpdateAppStep(nullptr); }, [&]() { return !app.mSamples.empty(); }));
    for (int i = 0; i < 20; ++i)
        app.UpdateAppStep(nullptr);
    EXPECT_EQ(app.mSamples, std::vector<int>{kTestSample}) << "once, after the release";

    shot = DrawAndGrab(app, sliderRect.mX + 12, thumbY, 0xFF000080);
    KeepScreenshot(shot, "OptionsDialogWindow_dragged.png");
    EXPECT_LE(ColourDistance(shot[size_t(thumbY) * 1024 + sliderRect.mX + 12], 0xFF000080), 3)
        << "the thumb at the left end";
    app.KillDialog(kOptionsId);
    app.ProcessDeferredDeletions();
    app.mWidgetManager->RemoveWidget(&backdrop);
    ClearGlobalDialogSkin();
}
