#include "parse/BasicExpression.h"

#include "text/AsciiChar.h"
#include "text/LarkString.h"
#include "core/OakException.h"

#include <charconv>
#include <cstdint>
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
bool ReadNumber(const std::string& token, float& out)
{
    const char* first = token.c_str();
    const char* last = first + token.size();
    if (first != last && *first == '+')
        ++first;
    out = 0.0f;
    std::from_chars_result parsed = std::from_chars(first, last, out);
    if (parsed.ec == std::errc())
        return true;
    out = 0.0f;
    if (parsed.ec != std::errc::result_out_of_range)
        return true;
    double wide = 0.0;
    if (std::from_chars(first, last, wide).ec == std::errc())
    {
        // Narrowing a double beyond the float range is undefined; say it.
        const float kMax = std::numeric_limits<float>::max();
        if (wide > kMax)
            out = std::numeric_limits<float>::infinity();
        else if (wide < -kMax)
            out = -std::numeric_limits<float>::infinity();
        else
            out = float(wide);
        return true;
    }
    // Beyond even a double: hundreds of digits.
    bool negative = *first == '-';
    bool huge = IsAsciiDigit(first[negative ? 1 : 0]) && first[negative ? 1 : 0] != '0';
    float magnitude = huge ? std::numeric_limits<float>::infinity() : 0.0f;
    out = negative ? -magnitude : magnitude;
    return true;
}

// An optional sign, then the leading run of decimal digits, accumulated as
// value x 10 + digit; no digit gives 0. False when the value leaves the
// 32-bit range.
bool ReadNumber(const std::string& token, int32_t& out)
{
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '-' || token[i] == '+'))
        negative = token[i++] == '-';
    int64_t value = 0;
    for (; i < token.size() && IsAsciiDigit(AsciiCode(token[i])); ++i)
    {
        value = value * 10 + (token[i] - '0');
        if (value > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        value = -value;
    out = 0;
    if (value > INT32_MAX)
        return false;
    out = int32_t(value);
    return true;
}

// The arithmetic of each evaluator: true with the result, false when the
// integer result leaves the 32-bit range. Division by 0 is refused before.
bool Narrow(int64_t wide, int32_t& out)
{
    if (wide < INT32_MIN || wide > INT32_MAX)
        return false;
    out = int32_t(wide);
    return true;
}

bool Add(float a, float b, float& out) { return out = a + b, true; }
bool Add(int32_t a, int32_t b, int32_t& out) { return Narrow(int64_t(a) + b, out); }
bool Subtract(float a, float b, float& out) { return out = a - b, true; }
bool Subtract(int32_t a, int32_t b, int32_t& out) { return Narrow(int64_t(a) - b, out); }
bool Multiply(float a, float b, float& out) { return out = a * b, true; }
bool Multiply(int32_t a, int32_t b, int32_t& out) { return Narrow(int64_t(a) * b, out); }
bool Divide(float a, float b, float& out) { return out = a / b, true; }
// Truncates toward 0, as C's integer division does.
bool Divide(int32_t a, int32_t b, int32_t& out) { return Narrow(int64_t(a) / b, out); }
bool Negate(float a, float& out) { return out = -a, true; }
bool Negate(int32_t a, int32_t& out) { return Narrow(-int64_t(a), out); }

}

template <typename Value>
bool BasicExpression<Value>::NoCaseLess::operator()(const std::string& a, const std::string& b) const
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

template <typename Value>
BasicExpression<Value>::BasicExpression() = default;

template <typename Value>
BasicExpression<Value>::BasicExpression(const LarkString& formula) : mHasText(true)
{
    // The text ends at its first zero byte, as the formula is C text.
    if (!formula.IsWide())
        mText = formula.GetRawData();
}

template <typename Value>
void BasicExpression<Value>::SetVariable(const std::string& name, Value value)
{
    mVariables[name] = value;
}

template <typename Value>
bool BasicExpression<Value>::Evaluate()
{
    mResult = 0;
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
        mResult = 0;
        return false;
    }
    return true;
}

template <typename Value>
void BasicExpression<Value>::Advance()
{
    mCurrent = mText.c_str()[mCursor];
    if (mCurrent != 0)
        ++mCursor;
}

template <typename Value>
void BasicExpression<Value>::Fail(const std::string& message)
{
    mError = message;
    throw OakException("");
}

template <typename Value>
void BasicExpression<Value>::Check(bool ok)
{
    if (!ok)
        Fail("Integer overflow");
}

template <typename Value>
Value BasicExpression<Value>::ParseExpr()
{
    bool negate = false;
    if (mCurrent == '-' || mCurrent == '+')
    {
        negate = mCurrent == '-';
        Advance();
    }
    Value value = ParseTerm();
    if (negate)
        Check(Negate(value, value));
    while (mCurrent == '+' || mCurrent == '-')
    {
        char op = mCurrent;
        Advance();
        Value rhs = ParseTerm();
        Check(op == '+' ? Add(value, rhs, value) : Subtract(value, rhs, value));
    }
    return value;
}

template <typename Value>
Value BasicExpression<Value>::ParseTerm()
{
    Value value = ParseFactor();
    while (mCurrent == '*' || mCurrent == '/')
    {
        char op = mCurrent;
        Advance();
        Value rhs = ParseFactor();
        if (op == '/' && rhs == 0)
            Fail("Divide by 0");
        Check(op == '*' ? Multiply(value, rhs, value) : Divide(value, rhs, value));
    }
    return value;
}

template <typename Value>
Value BasicExpression<Value>::ParseFactor()
{
    if (mCurrent == '(')
    {
        if (++mDepth > kMaxDepth)
            Fail("Expression nested too deeply");
        Advance();
        Value value = ParseExpr();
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

template <typename Value>
Value BasicExpression<Value>::ParseVariable()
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

template <typename Value>
Value BasicExpression<Value>::ParseNumber()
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
    Value value = 0;
    Check(ReadNumber(token, value));
    return value;
}

template class BasicExpression<float>;
template class BasicExpression<int32_t>;

}
