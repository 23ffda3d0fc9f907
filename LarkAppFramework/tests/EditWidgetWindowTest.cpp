// An edit field in a real window (Xvfb, Mesa's OpenGL), typed into through
// real SDL text and key events; its copy lands on the X clipboard, read
// back by xclip as any other program would.
#include "widgets/EditWidget.h"

#include "app/LarkAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "platform/PlatformSDL.h"
#include "tests/support/PixelCompare.h"
#include "tests/support/RepeatUntil.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/SDLWindowTest.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

using namespace Lark;

namespace
{
class EditWindowApp : public SDLWindowTestApp
{
public:
    EditWindowApp() : SDLWindowTestApp("EditWidgetWindowTest", "Glimmer Edit Test") { mDefault3D = true; }
};

// Runs xclip to print the X clipboard while the application keeps answering
// the X server (the window owns the clipboard, so xclip asks it for the
// text). No shell is involved. Empty when xclip cannot run.
std::string ReadXClipboard()
{
    int fds[2];
    if (pipe(fds) != 0)
        return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char program[] = "xclip";
    char selection[] = "-selection";
    char clipboard[] = "clipboard";
    char out[] = "-o";
    char* argv[] = {program, selection, clipboard, out, nullptr};
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "xclip", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0)
    {
        close(fds[0]);
        return std::string();
    }
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::string text;
    bool exited = false;
    RepeatUntil(
        [&]() {
            SDL_PumpEvents();
            char buffer[256];
            ssize_t n = 0;
            while ((n = read(fds[0], buffer, sizeof(buffer))) > 0)
                text.append(buffer, size_t(n));
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                exited = true;
        },
        [&]() { return exited; });
    if (!exited)
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof(buffer))) > 0)
        text.append(buffer, size_t(n));
    close(fds[0]);
    return text;
}

class EditWidgetWindow : public SDLWindowTest
{
protected:
    std::vector<uint32_t> DrawAndGrab(EditWindowApp& app, int probeX, int probeY, uint32_t probe)
    {
        int x = 0;
        int y = 0;
        SDL_GetWindowPosition(app.Platform().GetWindow(), &x, &y);
        std::vector<uint32_t> pixels;
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            app.mWidgetManager->MarkAllDirty();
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

TEST_F(EditWidgetWindow, TypedTextIsCopiedToTheXClipboard)
{
    Backdrop backdrop;
    EditWidget edit(1, nullptr);
    EditWindowApp app;
    app.Init();
    ASSERT_NE(app.Platform().GetWindow(), nullptr);
    edit.SetColor(EditWidget::COLOR_HILITE, Color(0, 0, 128));
    edit.Resize(312, 300, 400, 24);
    app.mWidgetManager->AddWidget(&backdrop);
    app.mWidgetManager->AddWidget(&edit);
    app.mWidgetManager->SetFocus(&edit);

    PushText("Glimmer");
    PushText(" fall");
    ASSERT_TRUE(StepUntil(app, [&]() { return edit.mText.ToStdString() == "Glimmer fall"; }))
        << "typed: " << edit.mText.ToStdString();
    EXPECT_EQ(edit.mCursor, 12);
    // Control+A selects all, Control+C copies: the desktop sends key presses
    // with the modifier, no text.
    PushKey(true, SDLK_a, KMOD_LCTRL);
    PushKey(false, SDLK_a, KMOD_LCTRL);
    PushKey(true, SDLK_c, KMOD_LCTRL);
    PushKey(false, SDLK_c, KMOD_LCTRL);
    ASSERT_TRUE(StepUntil(app, [&]() {
        char* text = SDL_GetClipboardText();
        bool copied = text != nullptr && std::string(text) == "Glimmer fall";
        SDL_free(text);
        return copied;
    }));
    EXPECT_EQ(edit.mHilite, 12);
    EXPECT_EQ(edit.mCursor, 0);
    EXPECT_EQ(ReadXClipboard(), "Glimmer fall");

    // The field as drawn: white, outlined, with the selected text light on
    // a navy band (which starts at the text or 2 pixels on, as the cursor
    // blinks) as wide as the text.
    const int textWidth = edit.mFont->StringWidth(edit.mText);
    std::vector<uint32_t> shot = DrawAndGrab(app, 312 + 390, 312, 0xFFFFFFFF);
    ASSERT_EQ(shot.size(), size_t(1024 * 768));
    KeepScreenshot(shot, 1024, 768, "EditWidgetWindow_selected.png");
    auto at = [&shot](int x, int y) { return shot[size_t(y) * 1024 + x]; };
    EXPECT_LE(ColourDistance(at(312 + 390, 312), 0xFFFFFFFF), 3) << "the field beyond the text";
    EXPECT_LE(ColourDistance(at(312, 300), 0xFF000000), 3) << "the outline";
    EXPECT_LE(ColourDistance(at(100, 100), 0xFF142846), 3) << "the backdrop";
    int navy = 0;
    int light = 0;
    int navyOutside = 0;
    for (int y = 301; y < 323; ++y)
    {
        for (int x = 313; x < 711; ++x)
        {
            bool inBand = x >= 312 + 4 && x < 312 + 4 + textWidth;
            bool isNavy = ColourDistance(at(x, y), 0xFF000080) <= 3;
            navy += isNavy && inBand ? 1 : 0;
            navyOutside += isNavy && !inBand ? 1 : 0;
            light += inBand && ColourDistance(at(x, y), 0xFFFFFFFF) < 120 ? 1 : 0;
        }
    }
    EXPECT_GT(navy, textWidth * 5) << "the selection band";
    EXPECT_EQ(navyOutside, 0);
    EXPECT_GT(light, 20) << "the selected text is drawn light on the band";

    app.mWidgetManager->RemoveWidget(&edit);
    app.mWidgetManager->RemoveWidget(&backdrop);
}
