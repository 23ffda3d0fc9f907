/*
 * Parses a whole text as an int, a double or a bool, for both std::string and LarkString. Each
 * parser is written once as a template over the text type and reads characters only through
 * TextLength and TextCharAt. The public functions just pick the matching instance. ParseBool tries
 * its fixed words case-blind first, then falls back to ParseInt.
 */
#include "text/NumberParse.h"

#include "text/AsciiChar.h"
#include "text/TextAccess.h"

#include <cmath>
#include <cstdint>

namespace Lark
{

namespace
{

// Largest magnitudes the integer parser accepts, by base and sign.
constexpr uint64_t kMaxDecimalPositive = 0x7FFFFFFFu;
// Negative limits are one larger than the positive decimal limit, so "-2147483648" is accepted
// while "2147483648" is rejected.
constexpr uint64_t kMaxDecimalNegative = 0x80000000u;
constexpr uint64_t kMaxHexPositive = 0xFFFFFFFFu;
constexpr uint64_t kMaxHexNegative = 0x80000000u;

template <class Text>
bool ParseInt(const Text& text, int& out)
{
    out = 0;
    size_t length = TextLength(text);
    if (length == 0)
        return false;

    size_t i = 0;
    bool negative = TextCharAt(text, 0) == '-';
    if (negative)
        i = 1;

    // No digit at all is a valid 0: data files hold "-" and "0x".
    uint64_t base = 10;
    uint64_t value = 0;
    for (; i < length; ++i)
    {
        uint32_t c = TextCharAt(text, i);
        // 'x' counts only at index 1 with nothing accumulated. That is after a '0' ("0x1F") or a
        // '-' ("-x1F"). In "-0x1F" the 'x' sits at index 2 and fails as a digit, and in "5x1"
        // value is already 5.
        if ((c == 'x' || c == 'X') && i == 1 && value == 0)
        {
            base = 16;
            continue;
        }
        int digit = base == 16 ? AsciiHexValue(c) : (IsAsciiDigit(c) ? static_cast<int>(c - '0') : -1);
        if (digit < 0)
            return false;
        // Checking the limit after every digit keeps value at most 0xFFFFFFFF before the next
        // multiply, so the uint64_t never wraps.
        value = value * base + static_cast<uint64_t>(digit);
        uint64_t limit = base == 16 ? (negative ? kMaxHexNegative : kMaxHexPositive)
                                    : (negative ? kMaxDecimalNegative : kMaxDecimalPositive);
        if (value > limit)
            return false;
    }

    // Two's complement: hexadecimal values above 0x7FFFFFFF keep their bit
    // pattern, and -0x80000000 is the smallest int.
    uint32_t bits = static_cast<uint32_t>(value);
    if (negative)
        bits = 0u - bits;
    out = static_cast<int>(static_cast<int32_t>(bits));
    return true;
}

template <class Text>
bool ParseDouble(const Text& text, double& out)
{
    out = 0;
    size_t length = TextLength(text);
    if (length == 0)
        return false;

    size_t i = 0;
    bool negative = TextCharAt(text, 0) == '-';
    if (negative)
        i = 1;

    // As for integers, "-", "." and "-." are valid and give 0.
    double value = 0;
    bool inFraction = false;
    // Weight of the next fractional digit: 0.1, then divided by 10 each time.
    double weight = 0.1;
    for (; i < length; ++i)
    {
        uint32_t c = TextCharAt(text, i);
        if (c == '.' && !inFraction)
        {
            inFraction = true;
            continue;
        }
        if (!IsAsciiDigit(c))
            return false;
        double digit = static_cast<double>(c - '0');
        if (inFraction)
        {
            // For "1.25" the integer part is 1, then 2 x 0.1 and 5 x 0.01 are added.
            value += digit * weight;
            weight /= 10;
        }
        else
        {
            value = value * 10 + digit;
        }
    }
    // A long enough run of integer digits pushes value to infinity, which is rejected here rather
    // than returned.
    if (!std::isfinite(value))
        return false;
    out = negative ? -value : value;
    return true;
}

template <class Text>
bool EqualsNoCase(const Text& text, const char* word)
{
    size_t length = TextLength(text);
    size_t i = 0;
    for (; i < length && word[i] != '\0'; ++i)
    {
        if (AsciiToLower(TextCharAt(text, i)) != AsciiCode(word[i]))
            return false;
    }
    // Both must end together, so "ye" and "yess" do not match "yes".
    return i == length && word[i] == '\0';
}

template <class Text>
bool ParseBool(const Text& text, bool& out)
{
    static const char* const kTrueWords[] = {"true", "yes", "on"};
    static const char* const kFalseWords[] = {"false", "no", "off"};
    for (const char* word : kTrueWords)
    {
        if (EqualsNoCase(text, word))
        {
            out = true;
            return true;
        }
    }
    for (const char* word : kFalseWords)
    {
        if (EqualsNoCase(text, word))
        {
            out = false;
            return true;
        }
    }
    int value = 0;
    bool ok = ParseInt(text, value);
    // A failed parse reports false, as the header promises.
    out = ok && value != 0;
    return ok;
}

}

bool StringToIntChecked(const std::string& text, int& out) { return ParseInt(text, out); }

bool StringToDouble(const std::string& text, double& out) { return ParseDouble(text, out); }

bool StringToBool(const std::string& text, bool& out) { return ParseBool(text, out); }

bool LarkStringToInt(const LarkString& text, int& out) { return ParseInt(text, out); }

bool LarkStringToDouble(const LarkString& text, double& out) { return ParseDouble(text, out); }

bool LarkStringToBool(const LarkString& text, bool& out) { return ParseBool(text, out); }

}
