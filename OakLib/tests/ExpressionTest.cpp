/*
 * Runs the float Expression and the integer IntExpression over shared formula tables, checking
 * results and error texts. It then covers rules for one evaluator alone: integer overflow and the
 * integer divide-by-zero rule, re-evaluation after variables change, a wide formula, and deeply
 * nested or huge input. WithMissionVariables builds either evaluator with p = 10 and Score_2 = 4,
 * so table formulas can name them in any case.
 */
#include "parse/Expression.h"
#include "parse/IntExpression.h"

#include "text/LarkString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

using namespace Lark;

namespace
{

// Float results are compared within this tolerance; integer results must match exactly.
constexpr float kTol = 1e-5f;

// Works for both evaluators because both take a LarkString formula and accept SetVariable with an
// integer value.
template <class E>
E WithMissionVariables(const char* formula)
{
    E e{LarkString(formula)};
    e.SetVariable("p", 10);
    e.SetVariable("Score_2", 4);
    return e;
}

}

// One table for both evaluators: the float value and the integer one.
TEST(Expression, EvaluatesFormulasOverFloatsAndIntegers)
{
    struct Case
    {
        const char* formula;
        float value;
        int32_t intValue;
    };
    // The integer evaluator reads only the digits before a '.', so 0.7 is 0 there and 1.9*2 is 2.
    // Text left over after a complete expression (junk, a stray ')', a second number, or a
    // dangling '+') is ignored rather than reported. An empty formula evaluates to 0.
    const Case cases[] = {
        {"0.7*p+0.5", 7.5f, 0}, // "0.7" and "0.5" are 0 as integers
        {"P*2", 20.0f, 20},     // names are case-blind
        {"score_2+SCORE_2", 8.0f, 8},
        {"-2*3", -6.0f, -6},
        {"2*-3", -6.0f, -6}, // the number itself takes the sign
        {"+4-1", 3.0f, 3},
        {"-2*3+1", -5.0f, -5}, // the leading sign negates the first term only
        {"10-4-3", 3.0f, 3},   // left to right
        {"12/4/3", 1.0f, 1},
        {"2+3*4", 14.0f, 14},
        {"(2+3)*4", 20.0f, 20},
        {"((p))/4", 2.5f, 2},
        {"-(1+2)*2", -6.0f, -6},
        {".5*4", 2.0f, 0},
        {"3.*2", 6.0f, 6},
        {"1.9*2", 3.8f, 2},
        {"1.2.3", 1.2f, 1}, // a second '.' ends the number and the formula
        {"7/2", 3.5f, 3},   // integer division truncates toward 0
        {"-7/2", -3.5f, -3},
        {"7/-2", -3.5f, -3},
        {"p/3*3", 10.0f, 9},
        {"1+2 junk", 3.0f, 3},
        {"2)", 2.0f, 2},
        {"3 4", 3.0f, 3},
        {"", 0.0f, 0},
        {"1+", 1.0f, 1},
        {"2**5", 0.0f, 0}, // "*5" is no number: 0
        {"0/5", 0.0f, 0},
        {"2*\xE9", 0.0f, 0}, // bytes of 128 and above are neither letters nor digits
    };
    for (const Case& c : cases)
    {
        Expression e = WithMissionVariables<Expression>(c.formula);
        // ASSERT stops the test at the first formula that fails to evaluate, since the following
        // checks would be meaningless.
        ASSERT_TRUE(e.Evaluate()) << c.formula << ": " << e.GetError();
        EXPECT_NEAR(e.GetResult(), c.value, kTol) << c.formula;
        EXPECT_EQ(e.GetError(), "") << c.formula;

        IntExpression i = WithMissionVariables<IntExpression>(c.formula);
        ASSERT_TRUE(i.Evaluate()) << c.formula << ": " << i.GetError();
        EXPECT_EQ(i.GetResult(), c.intValue) << c.formula;
        EXPECT_EQ(i.GetError(), "") << c.formula;
    }
}

// The same five errors from both evaluators.
TEST(Expression, ReportsErrorsOverFloatsAndIntegers)
{
    struct Case
    {
        const char* formula;
        const char* error;
    };
    // Both evaluators must fail, give the listed text and leave the result at 0. "(1+2 )" shows
    // that a space before ')' is not skipped. A name starting with '_' is not a variable.
    const Case cases[] = {
        {"(1+2", ") expected"},
        {"(1+2 )", ") expected"},
        {"4/(2-2)", "Divide by 0"},
        {"1/0.0", "Divide by 0"},
        {"q+1", "Variable not found: q"},
        {"2*pp", "Variable not found: pp"},
        {"_a", "Expected number or variable"},
        {"3*(_)", "Expected number or variable"},
    };
    for (const Case& c : cases)
    {
        Expression e = WithMissionVariables<Expression>(c.formula);
        EXPECT_FALSE(e.Evaluate()) << c.formula;
        EXPECT_EQ(e.GetError(), c.error) << c.formula;
        EXPECT_EQ(e.GetResult(), 0.0f) << c.formula;

        IntExpression i = WithMissionVariables<IntExpression>(c.formula);
        EXPECT_FALSE(i.Evaluate()) << c.formula;
        EXPECT_EQ(i.GetError(), c.error) << c.formula;
        EXPECT_EQ(i.GetResult(), 0) << c.formula;
    }

    // A default-constructed evaluator has no formula, and Evaluate fails.
    Expression uninitialised;
    EXPECT_FALSE(uninitialised.Evaluate());
    EXPECT_EQ(uninitialised.GetError(), "Unitialized Expression");
    IntExpression intUninitialised;
    EXPECT_FALSE(intUninitialised.Evaluate());
    EXPECT_EQ(intUninitialised.GetError(), "Unitialized Expression");
}

// A divisor that is 0 only as an integer is refused there; values past the
// 32-bit range fail instead of wrapping.
TEST(IntExpression, DivisionRuleAndTheIntegerRange)
{
    struct Case
    {
        const char* formula;
        bool ok;
        int32_t value;
        const char* error;
    };
    // In 2*-2147483648/2 the multiplication overflows before the division could bring the value
    // back. INT32_MIN is reachable as -2147483647-1 or as a signed literal after an operator.
    // Dividing it by -1 or negating it overflows. Leading zeros do not count toward the range.
    const Case cases[] = {
        {"1/0.5", false, 0, "Divide by 0"},
        {"2147483647", true, 2147483647, ""},
        {"2*-2147483648/2", false, 0, "Integer overflow"},
        {"-2147483647-1", true, INT32_MIN, ""},
        {"0+-2147483648", true, INT32_MIN, ""},
        {"2147483647+1", false, 0, "Integer overflow"},
        {"-2147483647-2", false, 0, "Integer overflow"},
        {"65536*65536", false, 0, "Integer overflow"},
        {"(0-2147483647-1)/-1", false, 0, "Integer overflow"},
        {"-(0-2147483647-1)", false, 0, "Integer overflow"},
        {"99999999999", false, 0, "Integer overflow"},
        {"0000000000000000000001", true, 1, ""},
    };
    for (const Case& c : cases)
    {
        IntExpression e{LarkString(c.formula)};
        EXPECT_EQ(e.Evaluate(), c.ok) << c.formula;
        EXPECT_EQ(e.GetResult(), c.value) << c.formula;
        EXPECT_EQ(e.GetError(), c.error) << c.formula;
    }
}

TEST(Expression, ReevaluatesWithNewVariablesAndClearsTheError)
{
    Expression e{LarkString("10/x")};
    // Variable names are case-blind, so X serves the formula's x.
    e.SetVariable("X", 0.0f);
    EXPECT_FALSE(e.Evaluate());
    EXPECT_EQ(e.GetError(), "Divide by 0");
    e.SetVariable("x", 4.0f); // replaces X
    ASSERT_TRUE(e.Evaluate());
    EXPECT_FLOAT_EQ(e.GetResult(), 2.5f);
    EXPECT_EQ(e.GetError(), "");
}

TEST(Expression, WideFormulaIsEmpty)
{
    LarkString wide("1+2");
    // A character above 255 makes the string wide; such a formula evaluates as if empty, to 0.
    wide.AppendChar(uint32_t(0x263A));
    ASSERT_TRUE(wide.IsWide());
    Expression e(wide);
    ASSERT_TRUE(e.Evaluate());
    EXPECT_EQ(e.GetResult(), 0.0f);
}

TEST(Expression, KeepsItsOwnCopyOfTheFormula)
{
    // The temporary string is destroyed at the end of this statement, so Evaluate relies on the
    // expression's own copy.
    Expression e{LarkString("6*7")}; // the string is gone after this line
    ASSERT_TRUE(e.Evaluate());
    EXPECT_FLOAT_EQ(e.GetResult(), 42.0f);
}

TEST(Expression, HostileInputEndsWithAnErrorOrAValue)
{
    // Deep nesting is refused instead of running out of stack.
    std::string deep(100000, '(');
    Expression nested{LarkString(deep + "1")};
    EXPECT_FALSE(nested.Evaluate());
    EXPECT_EQ(nested.GetError(), "Expression nested too deeply");

    // Fifty levels of brackets are within the nesting limit.
    std::string fine = std::string(50, '(') + "2" + std::string(50, ')');
    Expression shallow{LarkString(fine)};
    ASSERT_TRUE(shallow.Evaluate()) << shallow.GetError();
    EXPECT_FLOAT_EQ(shallow.GetResult(), 2.0f);

    // Numbers past the float range give infinity, as C's reading does.
    Expression big{LarkString(std::string(60, '9'))};
    ASSERT_TRUE(big.Evaluate());
    EXPECT_TRUE(std::isinf(big.GetResult()));
    Expression huge{LarkString("-" + std::string(400, '9'))};
    ASSERT_TRUE(huge.Evaluate());
    EXPECT_TRUE(std::isinf(huge.GetResult()) && huge.GetResult() < 0);

    IntExpression intNested{LarkString(deep + "1")};
    EXPECT_FALSE(intNested.Evaluate());
    EXPECT_EQ(intNested.GetError(), "Expression nested too deeply");
}
