#include "graphics/Font.h"

namespace Lark
{

int Font::StringWidth(const LarkString&)
{
    return 0;
}

void Font::DrawString(Graphics*, int, int, const LarkString&, const Color&, const Rect&) {}

}
