#pragma once

#include <string>

namespace Lark
{

class Graphics;

// One cell of a small picture whose name says what it shows: the replay
// panel's buttons, the power-up buttons, the paddle's power-up marks, the
// menu's lock, the help pages' icons, the display's sockets and slots,
// particle textures and the like. Each name has its own picture, so that no
// two buttons of a panel look alike; cell (of count) picks the state of a
// strip (lit, pressed, hovered) as the code that cuts the picture reads it.
void DrawIconPicture(Graphics& g, int x, int y, int w, int h, int cell, int count, const std::string& name);

// The check box and radio button of the dialog skin: cell 0 is the checked
// box (a tick, or a dot for a radio button), cell 1 the empty box.
void DrawToggle(Graphics& g, int x, int y, int w, int h, int cell, bool radio);

}
