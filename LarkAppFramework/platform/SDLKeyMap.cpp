/*
 * Turns SDL key codes into the framework's virtual-key codes. Four runs of keys (digits, letters,
 * F1 to F12, keypad 1 to 9) are converted by offset. Every other key is looked up in a fixed
 * table, and unknown keys give 0. Left and right Control, Shift and Alt each fold onto one code,
 * while the two GUI keys keep separate left and right codes.
 */
#include "platform/SDLKeyMap.h"

#include "platform/KeyCodes.h"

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
    {SDLK_BACKSPACE, kKeyBackspace},
    {SDLK_TAB, kKeyTab},
    {SDLK_RETURN, kKeyReturn},
    {SDLK_ESCAPE, kKeyEscape},
    {SDLK_SPACE, kKeySpace},
    {SDLK_QUOTE, kKeyQuote},
    {SDLK_COMMA, kKeyComma},
    {SDLK_MINUS, kKeyMinus},
    {SDLK_PERIOD, kKeyPeriod},
    {SDLK_SLASH, kKeySlash},
    {SDLK_SEMICOLON, kKeySemicolon},
    {SDLK_LESS, kKeyLess},
    {SDLK_EQUALS, kKeyEquals},
    {SDLK_LEFTBRACKET, kKeyLeftBracket},
    {SDLK_BACKSLASH, kKeyBackslash},
    {SDLK_RIGHTBRACKET, kKeyRightBracket},
    {SDLK_BACKQUOTE, kKeyBackquote},
    {SDLK_DELETE, kKeyDelete},
    {SDLK_CAPSLOCK, kKeyCapsLock},
    {SDLK_F13, kKeyF13},
    {SDLK_F14, kKeyF14},
    {SDLK_F15, kKeyF15},
    {SDLK_PRINTSCREEN, kKeyPrint},
    {SDLK_SCROLLLOCK, kKeyScrollLock},
    {SDLK_PAUSE, kKeyPause},
    {SDLK_INSERT, kKeyInsert},
    {SDLK_HOME, kKeyHome},
    {SDLK_PAGEUP, kKeyPageUp},
    {SDLK_END, kKeyEnd},
    {SDLK_PAGEDOWN, kKeyPageDown},
    {SDLK_RIGHT, kKeyRight},
    {SDLK_LEFT, kKeyLeft},
    {SDLK_DOWN, kKeyDown},
    {SDLK_UP, kKeyUp},
    {SDLK_KP_DIVIDE, kKeyNumpadDivide},
    {SDLK_KP_MULTIPLY, kKeyNumpadMultiply},
    {SDLK_KP_MINUS, kKeyNumpadSubtract},
    {SDLK_KP_PLUS, kKeyNumpadAdd},
    {SDLK_KP_0, kKeyNumpad0},
    {SDLK_KP_PERIOD, kKeyNumpadDecimal},
    {SDLK_HELP, kKeyHelp},
    {SDLK_MENU, kKeyMenu},
    {SDLK_CANCEL, kKeyCancel},
    {SDLK_CLEAR, kKeyClear},
    {SDLK_LCTRL, kKeyControl},
    {SDLK_RCTRL, kKeyControl},
    {SDLK_LSHIFT, kKeyShift},
    {SDLK_RSHIFT, kKeyShift},
    {SDLK_LALT, kKeyAlt},
    {SDLK_RALT, kKeyAlt},
    {SDLK_LGUI, kKeyLeftWindows},
    {SDLK_RGUI, kKeyRightWindows},
};
}

int32_t VirtualKeyFromSDLKey(int32_t sdlKey)
{
    // SDL digit codes are their ASCII characters, so each digit maps to itself.
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9)
        return sdlKey - SDLK_0 + '0';
    // SDL letters are lower-case ASCII and the virtual codes are upper case: SDLK_c gives 'c' -
    // 'a' + 'A' = 'C'.
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return sdlKey - SDLK_a + 'A';
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
        return sdlKey - SDLK_F1 + kKeyF1;
    // SDL numbers the keypad 1 to 9, then 0.
    if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9)
        return sdlKey - SDLK_KP_1 + kKeyNumpad0 + 1;
    // A linear scan in which the first match wins; no SDL code appears twice in the table.
    for (const KeyPair& pair : kKeyTable)
    {
        if (pair.mSDLKey == sdlKey)
            return pair.mVirtualKey;
    }
    return 0;
}

}
