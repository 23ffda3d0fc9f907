#pragma once

#include <map>
#include <string>

namespace Lark
{

class LarkString;

// The evaluator behind Expression (floats) and IntExpression (32-bit
// integers): a short arithmetic formula with + - * /, parentheses, a sign
// before the first term, numbers and named variables, such as "0.7*p+0.5".
// Variable names compare without regard to case. White space is not
// allowed: a blank, like any other unexpected character, ends the formula,
// and whatever follows the parsed part is ignored ("1+2 junk" is 3).
//
// A number is the character where a factor starts, whatever it is (so "-3"
// after an operator is a negative number), then a run of digits with at most
// one '.'. The two evaluators differ only in how they read it and in their
// arithmetic; see Expression and IntExpression.
//
// The expression keeps its own copy of the formula's text.
template <typename Value>
class BasicExpression
{
public:
    // No formula: Evaluate fails with "Unitialized Expression".
    BasicExpression();
    // The formula's 8-bit text; a wide string gives the empty formula (0).
    explicit BasicExpression(const LarkString& formula);

    // Sets or replaces a variable.
    void SetVariable(const std::string& name, Value value);

    // True with the value stored for GetResult; false with the message
    // stored for GetError (and a result of 0).
    bool Evaluate();
    Value GetResult() const { return mResult; }
    const std::string& GetError() const { return mError; }

private:
    struct NoCaseLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    void Advance();
    Value ParseExpr();
    Value ParseTerm();
    Value ParseFactor();
    Value ParseVariable();
    Value ParseNumber();
    // Fails the evaluation when the arithmetic could not give a value.
    void Check(bool ok);
    [[noreturn]] void Fail(const std::string& message);

    std::string mText;
    bool mHasText = false;
    size_t mCursor = 0; // index of the character after mCurrent
    char mCurrent = 0;
    int mDepth = 0;     // open parentheses being parsed
    std::string mError;
    Value mResult = 0;
    std::map<std::string, Value, NoCaseLess> mVariables;
};

}
