// A dialog drawn by the program in a real window (Xvfb, Mesa's OpenGL),
// clicked through real SDL mouse events.
#include "widgets/Dialog.h"

#include "app/LarkAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "platform/PlatformSDL.h"
#include "tests/support/PixelCompare.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/SDLWindowTest.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/DialogButton.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
const int32_t kDialogId = 7;

// Gives up on the dialog after ten seconds of updates, so that a click that
// went astray fails the test instead of waiting for ever.
class DialogWindowApp : public SDLWindowTestApp
{
public:
    DialogWindowApp() : SDLWindowTestApp("DialogWindowTest", "Glimmer Dialog Test") { mDefault3D = true; }

    void ButtonDepress(int id) override { mDepressed.push_back(id); }
    void UpdateFrames() override
    {
        LarkAppBase::UpdateFrames();
        if (++mUpdates == 1000)
            KillDialog(kDialogId);
    }

    std::vector<int> mDepressed;
    int mUpdates = 0;
};

class DialogWindow : public SDLWindowTest
{
protected:
    // Draws and presents until the X server shows the probe colour at
    // (probeX, probeY) of the window, a bounded number of times.
    std::vector<uint32_t> DrawAndGrab(DialogWindowApp& app, int probeX, int probeY, uint32_t probe)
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
};
}

TEST_F(DialogWindow, ADrawnDialogIsClickedThroughRealMouseEvents)
{
    Backdrop backdrop; // outlives the application, which removes its dialogs last
    DialogWindowApp app;
    app.Init();
    ASSERT_NE(app.Platform().GetWindow(), nullptr);
    ASSERT_NE(app.mWidgetManager->mScreenImage, nullptr);
    app.mWidgetManager->AddWidget(&backdrop);
    Dialog* dialog = app.DoDialog(kDialogId, true, "Glimmerfall", "Play the next level now?", "",
                                  Dialog::BUTTONS_YES_NO);
    dialog->Resize(312, 250, 400, dialog->GetPreferredHeight(400));
    Rect yes = dialog->mYesButton->GetRect();
    Rect no = dialog->mNoButton->GetRect();
    EXPECT_EQ(yes.mWidth, 172);

    // The default frame's grey face, inside the dialog left of its text.
    const int faceX = 312 + 16;
    const int faceY = 250 + 40;
    std::vector<uint32_t> shot = DrawAndGrab(app, faceX, faceY, 0xFF505050);
    ASSERT_EQ(shot.size(), size_t(1024 * 768));
    KeepScreenshot(shot, 1024, 768, "DialogWindow_dialog.png");
    auto at = [&shot](int x, int y) { return shot[size_t(y) * 1024 + x]; };
    EXPECT_LE(ColourDistance(at(faceX, faceY), 0xFF505050), 3);
    EXPECT_LE(ColourDistance(at(100, 100), 0xFF142846), 3) << "the backdrop around the dialog";
    EXPECT_LE(ColourDistance(at(yes.mX + 3, yes.mY + 3), 0xFFD4D4D4), 3) << "the Yes button's face";
    EXPECT_LE(ColourDistance(at(no.mX + 3, no.mY + 3), 0xFFD4D4D4), 3) << "the No button's face";
    // Some of the caption's dark pixels inside the Yes button.
    int dark = 0;
    for (int y = yes.mY + 2; y < yes.mY + yes.mHeight - 2; ++y)
        for (int x = yes.mX + 2; x < yes.mX + yes.mWidth - 2; ++x)
            dark += ColourDistance(at(x, y), 0xFF000000) < 100 ? 1 : 0;
    EXPECT_GT(dark, 10) << "the caption is drawn";

    // A click on "Yes" as the desktop would post it.
    int32_t clickX = yes.mX + yes.mWidth / 2;
    int32_t clickY = yes.mY + yes.mHeight / 2;
    app.mWidgetManager->LogicalToMouse(clickX, clickY);
    PushMotion(clickX, clickY);
    PushButton(true, SDL_BUTTON_LEFT, clickX, clickY);
    PushButton(false, SDL_BUTTON_LEFT, clickX, clickY);
    EXPECT_EQ(dialog->WaitForResult(true), 1000);
    EXPECT_EQ(app.mDepressed, (std::vector<int>{kDialogId + 2000}));
    EXPECT_EQ(app.GetDialog(kDialogId), nullptr);
    EXPECT_LT(app.mUpdates, 1000);
    app.mWidgetManager->RemoveWidget(&backdrop);
}
