/*
 * Default answers for a display host: never minimized, real size 0 by 0, display size equal to the
 * real size, no off-screen frame, and a present rectangle covering the display from the origin.
 */
#include "graphics/x3d/X3DHost.h"

namespace Lark
{

X3DHost::~X3DHost() = default;

bool X3DHost::IsMinimized()
{
    return false;
}

int32_t X3DHost::GetRealWidth()
{
    return 0;
}

int32_t X3DHost::GetRealHeight()
{
    return 0;
}

int32_t X3DHost::GetDisplayWidth()
{
    return GetRealWidth();
}

int32_t X3DHost::GetDisplayHeight()
{
    return GetRealHeight();
}

bool X3DHost::WantsOffscreenFrame()
{
    return false;
}

Rect X3DHost::GetPresentRect()
{
    return Rect(0, 0, GetDisplayWidth(), GetDisplayHeight());
}

void X3DHost::RequestFullRedraw() {}

}
