#pragma once

#include <string>

namespace Lark
{

class Font;

// A system font for a widget's caption or text, owned by the caller: the
// application's (one that draws its text through the platform), else the
// metrics-only font when there is no application or the platform makes none.
Font* CreateWidgetSysFont(const std::string& face, int pointSize);

}
