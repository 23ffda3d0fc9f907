#pragma once

#include "graphics/NativeImage.h"

struct SDL_Surface;

namespace Lark
{

class SDLDisplay;

// The platform's image: a NativeImage whose native surface is an SDL
// software surface in the display's format (no alpha mask), at the image's
// pixel size. Surfaces are made under the application's critical section;
// locking and drawing take no lock. Used by one thread at a time.
class SDLImage : public NativeImage
{
public:
    // display: not owned; null makes an image that never draws natively.
    explicit SDLImage(SDLDisplay* display);
    ~SDLImage() override;

    // Borrows surface: it is never freed by the image, and the image takes
    // its size from it.
    void AdoptSurface(SDL_Surface* surface);
    // The surface, first made from the pixels when there is none; may be null.
    SDL_Surface* GetSurface();

    bool IsDrawnIn3D() const override;
    void ForgetDisplay() override;
    bool CreateSurface() override;
    bool LockSurface() override;
    bool UnlockSurface() override;
    bool HasSurface() const override;
    void DeleteSurface() override;
    void BltSurface(Image* source, const Rect& src, const Rect& dest) override;

private:
    SDLDisplay* mSDLDisplay; // not owned
    SDL_Surface* mSurface = nullptr;
};

}
