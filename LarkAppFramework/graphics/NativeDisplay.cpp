#include "graphics/NativeDisplay.h"

namespace Lark
{

NativeDisplay::~NativeDisplay() = default;

bool NativeDisplay::Is3DSupported()
{
    return true;
}

bool NativeDisplay::Is3DRecommended()
{
    return true;
}

Image* NativeDisplay::GetScreenImage()
{
    return nullptr;
}

}
