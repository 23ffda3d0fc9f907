/*
 * Binds the OpenGL interface to the SDL display's window and shows each finished frame by swapping
 * that window's buffers.
 */
#include "platform/SDL3DInterface.h"

#include "platform/SDLDisplay.h"

#include <SDL.h>

SDL3DInterface::SDL3DInterface(Lark::SDLDisplay* display) : Lark::GL3DInterface(display), mSDLDisplay(display) {}

SDL3DInterface::~SDL3DInterface() = default;

bool SDL3DInterface::Present()
{
    if (mErrorCode != 0 || !mSDLDisplay->GetWindow())
        return false;
    SDL_GL_SwapWindow(mSDLDisplay->GetWindow());
    return true;
}

void SDL3DInterface::DeviceInitHook() {}
