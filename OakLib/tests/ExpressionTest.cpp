#include "parse/Expression.h"

#include "text/LarkString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Lark;

namespace
{

constexpr float kTol = 1e-5f;

Expression WithMissionVariables(const char* formula)
{
    Expression e{LarkString(formula)};
    e.SetVariable("p", 10.0f);
    e.SetVariable("Score_2", 4.0f);
    return e;
}

}

TEST(Expression, EvaluatesFormulas)
{
    struct Case
    {
        const char* formula;
        float value;
    };
    const Case cases[] = {
        {"0.7*p+0.5", 7.5f},
        {"P*2", 20.0f}, // names are case-blind
        {"score_2+SCORE_2", 8.0f},
        {"-2*3", -6.0f},
        {"2*-3", -6.0f}, // the number itself takes the sign
        {"+4-1", 3.0f},
        {"-2*3+1", -5.0f}, // the leading sign negates the first term only
        {"10-4-3", 3.0f},  // left to right
        {"12/4/3", 1.0f},
        {"2+3*4", 14.0f},
        {"(2+3)*4", 20.0f},
        {"((p))/4", 2.5f},
        {"-(1+2)*2", -6.0f},
        {".5*4", 2.0f},
        {"3.*2", 6.0f},
        {"1.2.3", 1.2f},  // a second '.' ends the number and the formula
        {"1+2 junk", 3.0f},
        {"2)", 2.0f},
        {"3 4", 3.0f},
        {"", 0.0f},
        {"1+", 1.0f},
        {"2**5", 0.0f}, // "*5" is no number: 0
        {"0/5", 0.0f},
    };
    for (const Case& c : cases)
    {
        Expression e = WithMissionVariables(c.formula);
        ASSERT_TRUE(e.Evaluate()) << c.formula << ": " << e.GetError();
        EXPECT_NEAR(e.GetResult(), c.value, kTol) << c.formula;
        EXPECT_EQ(e.GetError(), "") << c.formula;
    }
}

TEST(Expression, ReportsErrors)
{
    struct Case
    {
        const char* formula;
        const char* error;
    };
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
        Expression e = WithMissionVariables(c.formula);
        EXPECT_FALSE(e.Evaluate()) << c.formula;
        EXPECT_EQ(e.GetError(), c.error) << c.formula;
        EXPECT_EQ(e.GetResult(), 0.0f) << c.formula;
    }

    Expression uninitialised;
    EXPECT_FALSE(uninitialised.Evaluate());
    EXPECT_EQ(uninitialised.GetError(), "Unitialized Expression");
}

TEST(Expression, ReevaluatesWithNewVariablesAndClearsTheError)
{
    Expression e{LarkString("10/x")};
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
    wide.AppendChar(uint32_t(0x263A));
    ASSERT_TRUE(wide.IsWide());
    Expression e(wide);
    ASSERT_TRUE(e.Evaluate());
    EXPECT_EQ(e.GetResult(), 0.0f);
}

TEST(Expression, KeepsItsOwnCopyOfTheFormula)
{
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

    // Bytes of 128 and above are neither letters nor digits here.
    Expression high{LarkString("2*\xE9")};
    ASSERT_TRUE(high.Evaluate());
    EXPECT_EQ(high.GetResult(), 0.0f);
}
