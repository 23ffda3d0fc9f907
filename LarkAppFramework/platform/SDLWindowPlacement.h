#pragma once

struct SDL_Window;

namespace Lark
{

class LarkAppBase;

// Where an SDL window stands as it enters and leaves desktop full screen:
// the one way of placing it, for the accelerated display's window and for
// the plain window of software drawing alike. Main thread only.
//
// Asking SDL for desktop full screen is not enough where nothing honours
// the request (an X server without a window manager): SDL then reports the
// screen's size, and its window surface follows, while the real window
// keeps its windowed size and place, showing only a corner of the picture.
// So the window is first placed over the whole screen itself.
class SDLWindowPlacement
{
public:
    // The place of a window that is not full screen becomes the
    // application's preferred position, so that leaving full screen later
    // puts the window back there, also where the window is made anew
    // meanwhile. Called before every change of the screen mode; a full
    // screen window, or none, leaves the position as it is.
    static void KeepWindowedPlace(SDL_Window* window, LarkAppBase& app);

    // Places the window over the whole screen that shows it, then asks for
    // desktop full screen; SDL's result (0 on success).
    static int EnterDesktopFullScreen(SDL_Window* window);

    // Leaves full screen at width x height (pixels), back at the preferred
    // position while a screen shows it; a window that was full screen
    // without one is centred on its screen. The smallest size allowed is
    // lifted, so that the window can shrink; the platform sets the mode's
    // once the display is made. SDL's result of leaving (0 on success).
    static int LeaveFullScreen(SDL_Window* window, const LarkAppBase& app, int width, int height);
};

}
