#pragma once

#include <cstdint>

namespace Lark
{

// Desktop virtual-key code (the codes the whole framework uses: 16 Shift,
// 17 Control, 18 Alt, 65-90 letters, 112-123 F1-F12) of an SDL key code
// (SDL_Keycode). Keys without a code give 0; the numeric keypad's Enter and
// equals and Num Lock are among them.
int32_t VirtualKeyFromSDLKey(int32_t sdlKey);

}
