/*
 * Builds a bounds-measuring image that owns a drawing context aimed at itself, with the template's
 * state copied in and clipping lifted.
 */
#include "graphics/CalcBoundsImageEx.h"

#include "graphics/Graphics.h"

namespace Lark
{

CalcBoundsImageEx::CalcBoundsImageEx(const Graphics* templateContext, bool like3D)
    : CalcBoundsImage(like3D), mGraphics(std::make_unique<Graphics>())
{
    if (templateContext != nullptr)
        mGraphics->CopyState(*templateContext);
    // Set after CopyState, so these two settings win over whatever the copy brought.
    mGraphics->mDestImage = this;
    mGraphics->mClipRect = kUnclippedRect;
}

// The context goes before the image it draws into.
CalcBoundsImageEx::~CalcBoundsImageEx()
{
    mGraphics.reset();
}

}
