#pragma once

#include <map>
#include <string>

namespace Lark
{

class LarkString;

// Evaluates a short arithmetic formula over floats: + - * /, parentheses, a
// sign before the first term, decimal numbers and named variables, such as
// "0.7*p+0.5". Variable names compare without regard to case. White space is
// not allowed: a blank, like any other unexpected character, ends the
// formula, and whatever follows the parsed part is ignored ("1+2 junk" is 3).
//
// The expression keeps its own copy of the formula's text.
class Expression
{
public:
    // No formula: Evaluate fails with "Unitialized Expression".
    Expression();
    // The formula's 8-bit text; a wide string gives the empty formula (0).
    explicit Expression(const LarkString& formula);

    // Sets or replaces a variable.
    void SetVariable(const std::string& name, float value);

    // True with the value stored for GetResult; false with the message
    // stored for GetError (and a result of 0).
    bool Evaluate();
    float GetResult() const { return mResult; }
    const std::string& GetError() const { return mError; }

private:
    struct NoCaseLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    void Advance();
    float ParseExpr();
    float ParseTerm();
    float ParseFactor();
    float ParseVariable();
    float ParseNumber();
    [[noreturn]] void Fail(const std::string& message);

    std::string mText;
    bool mHasText = false;
    size_t mCursor = 0; // index of the character after mCurrent
    char mCurrent = 0;
    int mDepth = 0;     // open parentheses being parsed
    std::string mError;
    float mResult = 0.0f;
    std::map<std::string, float, NoCaseLess> mVariables;
};

}
