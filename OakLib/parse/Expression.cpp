#include "parse/Expression.h"

#include "text/AsciiChar.h"
#include "text/LarkString.h"
#include "core/OakException.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace Lark
{

namespace
{

// Formulas come from data files and from what the player types; deeper
// nesting than this is refused rather than allowed to exhaust the stack.
constexpr int kMaxDepth = 200;

// An optional sign, then digits with at most one '.', read the way C's "%f"
// reads it (0 when nothing converts; past the float range, infinity or a
// value toward 0), but independent of the locale, so that a formula gives the
// same value on every machine.
float ReadDecimal(const std::string& token)
{
    const char* first = token.c_str();
    const char* last = first + token.size();
    if (first != last && *first == '+')
        ++first;
    float value = 0.0f;
    std::from_chars_result parsed = std::from_chars(first, last, value);
    if (parsed.ec == std::errc())
        return value;
    if (parsed.ec != std::errc::result_out_of_range)
        return 0.0f;
    double wide = 0.0;
    if (std::from_chars(first, last, wide).ec == std::errc())
    {
        // Narrowing a double beyond the float range is undefined; say it.
        const float kMax = std::numeric_limits<float>::max();
        if (wide > kMax)
            return std::numeric_limits<float>::infinity();
        if (wide < -kMax)
            return -std::numeric_limits<float>::infinity();
        return float(wide);
    }
    // Beyond even a double: hundreds of digits.
    bool negative = *first == '-';
    bool huge = IsAsciiDigit(first[negative ? 1 : 0]) && first[negative ? 1 : 0] != '0';
    float magnitude = huge ? std::numeric_limits<float>::infinity() : 0.0f;
    return negative ? -magnitude : magnitude;
}

}

bool Expression::NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
    {
        uint32_t ca = AsciiToLower(AsciiCode(a[i]));
        uint32_t cb = AsciiToLower(AsciiCode(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

Expression::Expression() = default;

Expression::Expression(const LarkString& formula) : mHasText(true)
{
    // The text ends at its first zero byte, as the formula is C text.
    if (!formula.IsWide())
        mText = formula.GetRawData();
}

void Expression::SetVariable(const std::string& name, float value)
{
    mVariables[name] = value;
}

bool Expression::Evaluate()
{
    mResult = 0.0f;
    mCursor = 0;
    mDepth = 0;
    mError.clear();
    if (!mHasText)
    {
        mError = "Unitialized Expression";
        return false;
    }
    mCurrent = 0;
    Advance();
    try
    {
        mResult = ParseExpr();
    }
    catch (const OakException&)
    {
        // Fail stored the message.
        mResult = 0.0f;
        return false;
    }
    return true;
}

void Expression::Advance()
{
    mCurrent = mText.c_str()[mCursor];
    if (mCurrent != 0)
        ++mCursor;
}

void Expression::Fail(const std::string& message)
{
    mError = message;
    throw OakException("");
}

float Expression::ParseExpr()
{
    bool negate = false;
    if (mCurrent == '-' || mCurrent == '+')
    {
        negate = mCurrent == '-';
        Advance();
    }
    float value = ParseTerm();
    if (negate)
        value = -value;
    while (mCurrent == '+' || mCurrent == '-')
    {
        char op = mCurrent;
        Advance();
        float rhs = ParseTerm();
        value = op == '+' ? value + rhs : value - rhs;
    }
    return value;
}

float Expression::ParseTerm()
{
    float value = ParseFactor();
    while (mCurrent == '*' || mCurrent == '/')
    {
        char op = mCurrent;
        Advance();
        float rhs = ParseFactor();
        if (op == '*')
        {
            value *= rhs;
        }
        else
        {
            if (rhs == 0.0f)
                Fail("Divide by 0");
            value /= rhs;
        }
    }
    return value;
}

float Expression::ParseFactor()
{
    if (mCurrent == '(')
    {
        if (++mDepth > kMaxDepth)
            Fail("Expression nested too deeply");
        Advance();
        float value = ParseExpr();
        if (mCurrent != ')')
            Fail(") expected");
        Advance();
        --mDepth;
        return value;
    }
    if (IsAsciiAlpha(AsciiCode(mCurrent)))
        return ParseVariable();
    if (mCurrent == '_')
        Fail("Expected number or variable");
    return ParseNumber();
}

float Expression::ParseVariable()
{
    std::string name;
    while (IsAsciiAlpha(AsciiCode(mCurrent)) || IsAsciiDigit(mCurrent) || mCurrent == '_')
    {
        name += mCurrent;
        Advance();
    }
    auto it = mVariables.find(name);
    if (it == mVariables.end())
        Fail("Variable not found: " + name);
    return it->second;
}

float Expression::ParseNumber()
{
    // The token is the current character, whatever it is (so "-3" after an
    // operator reads as a negative number), then digits and one '.'.
    std::string token;
    bool seenDot = mCurrent == '.';
    if (mCurrent != 0)
        token += mCurrent;
    Advance();
    while (IsAsciiDigit(mCurrent) || (mCurrent == '.' && !seenDot))
    {
        seenDot = seenDot || mCurrent == '.';
        token += mCurrent;
        Advance();
    }
    return ReadDecimal(token);
}

}
