/*
 * Wraps an SDL software surface as the native surface of a NativeImage. The surface is either made
 * by CreateSurface in the display's pixel format, owned and freed by DeleteSurface, or taken in by
 * AdoptSurface and never freed. mSurfaceBorrowed tells the two apart, and DeleteSurface resets it,
 * so the next surface starts out owned. LockSurface hands the pixels and pitch to the drawing
 * code, and BltSurface copies between two SDLImages.
 */
#include "platform/SDLImage.h"

#include "app/LarkAppBase.h"
#include "platform/SDLDisplay.h"

#include "threads/MutexLock.h"

#include <SDL.h>

namespace Lark
{

SDLImage::SDLImage(SDLDisplay* display) : NativeImage(display), mSDLDisplay(display) {}

SDLImage::~SDLImage()
{
    DeleteSurface();
}

void SDLImage::AdoptSurface(SDL_Surface* surface)
{
    // The old surface is released first. The borrowed flag is set only after this call, because
    // DeleteSurface clears it.
    DeleteSurface();
    mSurface = surface;
    mSurfaceBorrowed = true;
    if (surface != nullptr)
    {
        mWidth = surface->w;
        mHeight = surface->h;
        mPixelWidth = mPixelHeight = 0;
    }
}

SDL_Surface* SDLImage::GetSurface()
{
    if (mSurface == nullptr)
        EnsureSurface();
    return mSurface;
}

void SDLImage::ForgetDisplay()
{
    // With the display gone, any later CreateSurface returns false at once.
    NativeImage::ForgetDisplay();
    mSDLDisplay = nullptr;
}

bool SDLImage::IsDrawnIn3D() const
{
    return false;
}

bool SDLImage::CreateSurface()
{
    if (mSDLDisplay == nullptr)
        return false;
    LarkAppBase* app = mSDLDisplay->GetApp();
    // The display's format fields are read under the application's critical section.
    MutexLock lock(app->mCritSect);
    // The surface holds the data, so it has the pixel size.
    mSurface = SDL_CreateRGBSurface(0, GetPixelWidth(), GetPixelHeight(), mSDLDisplay->mBitsPerPixel,
                                    mSDLDisplay->mRedMask, mSDLDisplay->mGreenMask, mSDLDisplay->mBlueMask, 0);
    // A surface made here is owned, so DeleteSurface frees it.
    mSurfaceBorrowed = false;
    return mSurface != nullptr;
}

bool SDLImage::LockSurface()
{
    // SDL_LockSurface returns 0 on success; the pointer and pitch stay usable until UnlockSurface.
    if (mSurface == nullptr || SDL_LockSurface(mSurface) != 0)
        return false;
    mLockedPixels = mSurface->pixels;
    mPitch = mSurface->pitch;
    return true;
}

bool SDLImage::UnlockSurface()
{
    if (mSurface == nullptr)
        return false;
    SDL_UnlockSurface(mSurface);
    return true;
}

bool SDLImage::HasSurface() const
{
    return mSurface != nullptr;
}

void SDLImage::DeleteSurface()
{
    if (mSurface != nullptr && !mSurfaceBorrowed)
        SDL_FreeSurface(mSurface);
    mSurface = nullptr;
    mSurfaceBorrowed = false;
}

void SDLImage::BltSurface(Image* source, const Rect& src, const Rect& dest)
{
    // A source that is not an SDLImage is ignored without copying.
    SDLImage* other = dynamic_cast<SDLImage*>(source);
    if (other == nullptr)
        return;
    if (other->mSurface == nullptr)
        other->EnsureSurface();
    if (mSurface == nullptr)
        EnsureSurface();
    if (other->mSurface == nullptr || mSurface == nullptr)
        return;
    // Full int rectangles: SDL2's SDL_Rect is int, nothing is narrowed.
    SDL_Rect from{src.mX, src.mY, src.mWidth, src.mHeight};
    SDL_Rect to{dest.mX, dest.mY, dest.mWidth, dest.mHeight};
    // Blending is turned off so that source pixels replace the destination's. The source's own
    // mode is put back afterwards. SDL_UpperBlit clips both rectangles and uses only the position
    // of 'to', so nothing is scaled.
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(other->mSurface, &mode);
    SDL_SetSurfaceBlendMode(other->mSurface, SDL_BLENDMODE_NONE);
    SDL_UpperBlit(other->mSurface, &from, mSurface, &to);
    SDL_SetSurfaceBlendMode(other->mSurface, mode);
}

}
