/*
 * Switches a caller's Graphics to window pixels only when the window differs from the logical
 * size. It converts the translation and, in 3D, the clip by the window factors.
 */
#include "common/AutoResSizeWindowScale.h"

#include "app/LarkAppBase.h"
#include "graphics/Graphics.h"

namespace Lark
{

AutoResSizeWindowScale::AutoResSizeWindowScale(Graphics* g) : AutoResSizeScale(false), mWindow(g, false)
{
    if (gLarkApp == nullptr || gLarkApp->mWidth <= 0 || gLarkApp->mHeight <= 0)
        return;
    const int32_t realWidth = gLarkApp->GetRealWidth(), realHeight = gLarkApp->GetRealHeight();
    if (realWidth == gLarkApp->mWidth && realHeight == gLarkApp->mHeight)
        return;
    mScaleX = float(realWidth) / float(gLarkApp->mWidth);
    mScaleY = float(realHeight) / float(gLarkApp->mHeight);
    mWindow.Activate();
    // E.g. 1024 logical over 1280 real gives 1.25, so a translation of 100 becomes 125.
    g->mTransX *= mScaleX;
    g->mTransY *= mScaleY;
    if (g->mIs3D)
        g->mClipRect = Rect::Intersection(ScaleRect(g->mClipRect), Rect(0, 0, realWidth, realHeight));
}

}
