#pragma once

#include "graphics/Rect.h"

#include <cstdint>

namespace Lark
{

// What the accelerated layer needs of the display that owns it and of the
// application behind that display. The display implements it (or hands an
// adapter) when it makes its interface; graphics never reaches up into the
// application itself. The bodies here answer for a window of size 0 that
// is never minimized and never scaled.
class X3DHost
{
public:
    virtual ~X3DHost();

    // While the window is minimized no scene begins.
    virtual bool IsMinimized();
    // The application's real drawing size (LarkAppBase::GetRealWidth and
    // GetRealHeight), read once when the interface starts.
    virtual int32_t GetRealWidth();
    virtual int32_t GetRealHeight();
    // The size of what the window covers (the display's width and height).
    virtual int32_t GetDisplayWidth();
    virtual int32_t GetDisplayHeight();
    // The display is scaled: the frame is drawn off-screen at the real size
    // and shown in the present rectangle at the end of the frame.
    virtual bool WantsOffscreenFrame();
    // Where the logical picture lies in the window.
    virtual Rect GetPresentRect();
    // The whole screen must be drawn again (after the device started).
    virtual void RequestFullRedraw();
};

}
