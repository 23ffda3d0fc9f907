#include "platform/SDLKeyMap.h"

#include <SDL.h>

namespace Lark
{

namespace
{
struct KeyPair
{
    SDL_Keycode mSDLKey;
    int32_t mVirtualKey;
};

// Keys whose virtual code is not their SDL code or a simple range.
const KeyPair kKeyTable[] = {
    {SDLK_BACKSPACE, 8},     {SDLK_TAB, 9},           {SDLK_RETURN, 13},       {SDLK_ESCAPE, 27},
    {SDLK_SPACE, 32},        {SDLK_QUOTE, 222},       {SDLK_COMMA, 188},       {SDLK_MINUS, 189},
    {SDLK_PERIOD, 190},      {SDLK_SLASH, 191},       {SDLK_SEMICOLON, 186},   {SDLK_LESS, 226},
    {SDLK_EQUALS, 187},      {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220},   {SDLK_RIGHTBRACKET, 221},
    {SDLK_BACKQUOTE, 223},   {SDLK_DELETE, 46},       {SDLK_CAPSLOCK, 20},     {SDLK_F13, 124},
    {SDLK_F14, 125},         {SDLK_F15, 126},         {SDLK_PRINTSCREEN, 42},  {SDLK_SCROLLLOCK, 145},
    {SDLK_PAUSE, 19},        {SDLK_INSERT, 45},       {SDLK_HOME, 36},         {SDLK_PAGEUP, 33},
    {SDLK_END, 35},          {SDLK_PAGEDOWN, 34},     {SDLK_RIGHT, 39},        {SDLK_LEFT, 37},
    {SDLK_DOWN, 40},         {SDLK_UP, 38},           {SDLK_KP_DIVIDE, 111},   {SDLK_KP_MULTIPLY, 106},
    {SDLK_KP_MINUS, 109},    {SDLK_KP_PLUS, 107},     {SDLK_KP_0, 96},         {SDLK_KP_PERIOD, 110},
    {SDLK_HELP, 47},         {SDLK_MENU, 93},         {SDLK_CANCEL, 3},        {SDLK_CLEAR, 12},
    {SDLK_LCTRL, 17},        {SDLK_RCTRL, 17},        {SDLK_LSHIFT, 16},       {SDLK_RSHIFT, 16},
    {SDLK_LALT, 18},         {SDLK_RALT, 18},         {SDLK_LGUI, 91},         {SDLK_RGUI, 92},
};
}

int32_t VirtualKeyFromSDLKey(int32_t sdlKey)
{
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9)
        return sdlKey;
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return sdlKey - SDLK_a + 65;
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
        return sdlKey - SDLK_F1 + 112;
    // SDL numbers the keypad 1 to 9, then 0.
    if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9)
        return sdlKey - SDLK_KP_1 + 97;
    for (const KeyPair& pair : kKeyTable)
    {
        if (pair.mSDLKey == sdlKey)
            return pair.mVirtualKey;
    }
    return 0;
}

}
