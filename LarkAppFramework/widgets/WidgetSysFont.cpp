/*
 * Makes a system font, trying the application's platform font first and falling back to a
 * metrics-only SysFont.
 */
#include "widgets/WidgetSysFont.h"

#include "app/LarkAppBase.h"
#include "graphics/Font.h"
#include "graphics/fonts/SysFont.h"

namespace Lark
{

Font* CreateWidgetSysFont(const std::string& face, int pointSize)
{
    Font* font = gLarkApp != nullptr ? gLarkApp->CreateSysFont(face, pointSize, false, false, false, false) : nullptr;
    return font != nullptr ? font : new SysFont(face, pointSize);
}

}
