#pragma once

namespace Lark
{

class Graphics;

// The mentor of the hint dialogs, drawn into the box (x, y, w, h): an old
// glimmer orb that still glows, in a sage's hat, with a white moustache and
// a little paddle in hand, looking to its right where the dialog's text
// stands. The alternative picture, for a player far into the adventure, is
// the same mentor proud of them: a gold medal on its front, a wink and the
// paddle raised. Drawn for a box of about 92 x 132 design pixels; any size
// scales.
void DrawMentor(Graphics& g, int x, int y, int w, int h, bool alternative);

}
