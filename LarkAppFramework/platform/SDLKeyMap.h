#pragma once

#include <cstdint>

namespace Lark
{

// Desktop virtual-key code (the framework's codes, platform/KeyCodes.h) of
// an SDL key code (SDL_Keycode). Keys without a code give 0; the numeric keypad's Enter and
// equals and Num Lock are among them.
int32_t VirtualKeyFromSDLKey(int32_t sdlKey);

}
