#pragma once

#include "graphics/x3d/GL3DInterface.h"

namespace Lark
{
class SDLDisplay;
}

// The OpenGL device bound to the SDL display's window: presenting a frame
// is SDL's buffer swap. Outside the namespace Lark, as the system names it.
class SDL3DInterface : public Lark::GL3DInterface
{
public:
    // display: not owned; it owns this interface and its window.
    explicit SDL3DInterface(Lark::SDLDisplay* display);
    ~SDL3DInterface() override;

    // False, and nothing shown, once the device has failed.
    bool Present() override;
    void DeviceInitHook() override;

private:
    Lark::SDLDisplay* mSDLDisplay;
};
