#include "platform/SDLWindowPlacement.h"

#include "app/LarkAppBase.h"
#include "platform/PlatformSDL.h"

#include <SDL.h>

namespace Lark
{

void SDLWindowPlacement::KeepWindowedPlace(SDL_Window* window, LarkAppBase& app)
{
    if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0)
        return;
    SDL_GetWindowPosition(window, &app.mPreferredX, &app.mPreferredY);
}

int SDLWindowPlacement::EnterDesktopFullScreen(SDL_Window* window)
{
    // SDL moves and sizes only a window it does not take for full screen.
    SDL_SetWindowFullscreen(window, 0);
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) == 0)
    {
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
    }
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

int SDLWindowPlacement::LeaveFullScreen(SDL_Window* window, const LarkAppBase& app, int width, int height)
{
    const bool wasFullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    const int result = SDL_SetWindowFullscreen(window, 0);
    if (result != 0)
        return result;
    SDL_SetWindowMinimumSize(window, 1, 1);
    SDL_SetWindowSize(window, width, height);
    // Where nothing puts the window back, it would stay where full screen
    // placed it, at the screen's top left corner.
    if (PlatformSDL::IsPreferredPositionOnScreen(app))
    {
        SDL_SetWindowPosition(window, app.mPreferredX, app.mPreferredY);
    }
    else if (wasFullScreen)
    {
        const int screen = SDL_GetWindowDisplayIndex(window);
        const int centred = int(SDL_WINDOWPOS_CENTERED_DISPLAY(screen < 0 ? 0 : screen));
        SDL_SetWindowPosition(window, centred, centred);
    }
    return 0;
}

}
