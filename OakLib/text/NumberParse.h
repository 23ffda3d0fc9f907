#pragma once
#include <string>

namespace Lark
{

class LarkString;

// Numbers from text. Each parser needs the whole text to be valid: it writes
// the value and returns true, or writes 0 (false for the booleans) and
// returns false. None of them throws, skips white space or looks at the
// locale.

// Integers: an optional leading '-', then decimal digits, or an 'x' / 'X'
// right after the first character followed by hexadecimal digits. So "0x1F"
// and "-x1F" give 31 and -31, while "-0x1F" and "5x1" are rejected. A text
// without digits is a valid 0: "-", "0x" and "-x" give 0 (data files hold
// them); only the empty text is no number. Decimal values must fit a 32-bit
// int. Hexadecimal values may use all 32
// bits, as colours written 0xAARRGGBB do ("0xFFFFFFFF" gives -1); with a '-'
// they may go down to -0x80000000. Anything out of range is rejected.
bool StringToIntChecked(const std::string& text, int& out);
bool LarkStringToInt(const LarkString& text, int& out);

// Decimals: an optional leading '-', digits, and at most one '.' followed by
// digits. No exponent, no '+'. "1." and ".5" are valid, and so are "-", "."
// and "-.", which give 0; the empty text and a value too large for a double
// are rejected.
bool StringToDouble(const std::string& text, double& out);
bool LarkStringToDouble(const LarkString& text, double& out);

// "true", "yes", "on" and "false", "no", "off" (any case); otherwise an
// integer as above, true when it is not 0 (so "-" and "0x" are false).
bool StringToBool(const std::string& text, bool& out);
bool LarkStringToBool(const LarkString& text, bool& out);

}
