#pragma once

#include "graphics/CalcBoundsImage.h"

#include <memory>

namespace Lark
{

class Graphics;

// A bounds-measuring image with its own drawing context, ready to draw
// into: built from a template context its font, colours and transforms
// carry over.
class CalcBoundsImageEx : public CalcBoundsImage
{
public:
    // templateContext may be null.
    CalcBoundsImageEx(const Graphics* templateContext, bool like3D);
    ~CalcBoundsImageEx() override;

    Graphics* GetContext() { return mGraphics.get(); }

    std::unique_ptr<Graphics> mGraphics; // draws into this image
};

}
