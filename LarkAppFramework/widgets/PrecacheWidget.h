#pragma once

namespace Lark
{

class Widget;

// Draws the widget and its children into a PrecacheImage, so that every
// software image they blit has its accelerated texture made now rather
// than on the first frame that shows them. Hands on nothing without 3D.
void PrecacheWidget(Widget* widget);

}
