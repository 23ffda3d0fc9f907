#pragma once

namespace Lark
{

class ButtonWidget;

// What every game button takes: the current dialog skin's button sound,
// the hover look fading in and out by 0.2 per update, and (unless noted)
// the hand cursor while the mouse is over it.
void ApplyGameButtonLook(ButtonWidget* button, bool handCursor = true);

}
