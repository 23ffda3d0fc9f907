#pragma once

#include <cstdint>

namespace Lark
{

// The desktop virtual-key codes the whole framework uses: the platform
// translates its keys into them, the application's key events carry them,
// demos record them and the widget manager's key state is indexed by them
// (0-254). Digits and letters are their ASCII codes ('0' to '9', upper-case
// 'A' to 'Z') and are written as character literals. 0 is no key.
constexpr int32_t kKeyCancel = 3;
constexpr int32_t kKeyBackspace = 8;
constexpr int32_t kKeyTab = 9;
constexpr int32_t kKeyClear = 12;
constexpr int32_t kKeyReturn = 13;
constexpr int32_t kKeyShift = 16;   // either Shift key
constexpr int32_t kKeyControl = 17; // either Control key
constexpr int32_t kKeyAlt = 18;     // either Alt key
constexpr int32_t kKeyPause = 19;
constexpr int32_t kKeyCapsLock = 20;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kKeySpace = 32;
constexpr int32_t kKeyPageUp = 33;
constexpr int32_t kKeyPageDown = 34;
constexpr int32_t kKeyEnd = 35;
constexpr int32_t kKeyHome = 36;
constexpr int32_t kKeyLeft = 37;
constexpr int32_t kKeyUp = 38;
constexpr int32_t kKeyRight = 39;
constexpr int32_t kKeyDown = 40;
constexpr int32_t kKeyPrint = 42;
constexpr int32_t kKeyInsert = 45;
constexpr int32_t kKeyDelete = 46;
constexpr int32_t kKeyHelp = 47;
constexpr int32_t kKeyLeftWindows = 91;
constexpr int32_t kKeyRightWindows = 92;
constexpr int32_t kKeyMenu = 93;

// The numeric keypad: its digits run from kKeyNumpad0 to kKeyNumpad0 + 9.
constexpr int32_t kKeyNumpad0 = 96;
constexpr int32_t kKeyNumpadMultiply = 106;
constexpr int32_t kKeyNumpadAdd = 107;
constexpr int32_t kKeyNumpadSubtract = 109;
constexpr int32_t kKeyNumpadDecimal = 110;
constexpr int32_t kKeyNumpadDivide = 111;

// The function keys F1 to F15.
constexpr int32_t kKeyF1 = 112;
constexpr int32_t kKeyF2 = 113;
constexpr int32_t kKeyF3 = 114;
constexpr int32_t kKeyF4 = 115;
constexpr int32_t kKeyF5 = 116;
constexpr int32_t kKeyF6 = 117;
constexpr int32_t kKeyF7 = 118;
constexpr int32_t kKeyF8 = 119;
constexpr int32_t kKeyF9 = 120;
constexpr int32_t kKeyF10 = 121;
constexpr int32_t kKeyF11 = 122;
constexpr int32_t kKeyF12 = 123;
constexpr int32_t kKeyF13 = 124;
constexpr int32_t kKeyF14 = 125;
constexpr int32_t kKeyF15 = 126;

constexpr int32_t kKeyScrollLock = 145;

// The punctuation keys of a US layout.
constexpr int32_t kKeySemicolon = 186;
constexpr int32_t kKeyEquals = 187;
constexpr int32_t kKeyComma = 188;
constexpr int32_t kKeyMinus = 189;
constexpr int32_t kKeyPeriod = 190;
constexpr int32_t kKeySlash = 191;
constexpr int32_t kKeyLeftBracket = 219;
constexpr int32_t kKeyBackslash = 220;
constexpr int32_t kKeyRightBracket = 221;
constexpr int32_t kKeyQuote = 222;
constexpr int32_t kKeyBackquote = 223;
constexpr int32_t kKeyLess = 226; // the extra key beside left Shift

}
