#pragma once

#include "common/AutoResSizeScale.h"
#include "common/AutoResSizeWindow.h"

namespace Lark
{

class Graphics;

// For one drawing block, a Graphics of the caller's own draws in window
// pixels with its translation (and, in 3D, its clip) carried over into
// them; the scale (base) turns design measures into window pixels. Nothing
// changes while the window has the logical size. Only the screen transform
// comes back at the end: the translation and clip stay converted.
class AutoResSizeWindowScale : public AutoResSizeScale
{
public:
    AutoResSizeWindow mWindow;

    explicit AutoResSizeWindowScale(Graphics* g);
    virtual ~AutoResSizeWindowScale() = default;
};

}
