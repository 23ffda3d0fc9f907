/*
 * Opens an SDL window with an OpenGL context current on it, and tears both down again. Create
 * first releases whatever it held, then runs each step in order; a failed step goes through
 * Destroy, so nothing it made survives. Destroy releases in reverse order and skips anything
 * already released, so Create and the destructor can both call it.
 */
#include "graphics/x3d/GLWindow.h"

#include "graphics/x3d/X3DSettings.h"

#include <SDL.h>

namespace Lark
{

GLWindow::~GLWindow()
{
    Destroy();
}

bool GLWindow::Create(const char* title, int width, int height, uint32_t extraFlags, std::string* error)
{
    // Releases the window and context of an earlier Create before new ones are made.
    Destroy();
    // SDL's error text is read before Destroy, whose SDL calls could replace it; error may be
    // null.
    auto fail = [this, error](const char* step)
    {
        const std::string text = std::string(step) + " failed: " + SDL_GetError();
        Destroy();
        if (error)
            *error = text;
        return false;
    };
    // Destroy quits only a video subsystem started here, so one started elsewhere keeps running.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return fail("SDL_InitSubSystem(video)");
        mVideoStarted = true;
    }
    // These attributes are set before the window is made so that its pixel format uses them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    mWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_OPENGL | extraFlags);
    if (!mWindow)
        return fail("SDL_CreateWindow");
    mContext = SDL_GL_CreateContext(mWindow);
    if (!mContext)
        return fail("SDL_GL_CreateContext");
    if (SDL_GL_MakeCurrent(mWindow, mContext) != 0)
        return fail("SDL_GL_MakeCurrent");
    NoteGLContextMade();
    return true;
}

void GLWindow::Destroy()
{
    if (mContext)
    {
        // The context is made not current before it is deleted.
        SDL_GL_MakeCurrent(mWindow, nullptr);
        SDL_GL_DeleteContext(mContext);
        mContext = nullptr;
    }
    if (mWindow)
    {
        SDL_DestroyWindow(mWindow);
        mWindow = nullptr;
    }
    if (mVideoStarted)
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        mVideoStarted = false;
    }
}

}
