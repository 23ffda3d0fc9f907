/*
 * Each text is run through both forms of every parser, the char* one (StringToIntChecked,
 * StringToDouble, StringToBool) and the LarkString one, and both must agree on the success flag
 * and the value. Outputs start at a value the parse must overwrite, so the tests also show that a
 * failed parse writes 0 or false rather than leaving the output alone. Failing rows therefore
 * always carry 0 as their value.
 */
#include "text/NumberParse.h"

#include "text/LarkString.h"

#include <gtest/gtest.h>

using namespace Lark;

namespace
{

// One row of the integer table; value is what the output must hold afterwards, 0 for every failing
// row.
struct IntCase
{
    const char* text;
    bool ok;
    int value;
};

// A hex prefix is only an 'x' or 'X' in the second place, after a leading '0' or '-', so "-x1F"
// gives -31. Hex keeps all 32 bits and wraps into the sign ("0xFFFFFFFF" gives -1), while decimal
// must fit the int range. Only a value past 32 bits, such as "0x100000000", is refused.
const IntCase kIntCases[] = {
    {"0", true, 0},
    {"42", true, 42},
    {"-17", true, -17},
    {"0x1F", true, 31},
    {"0X10", true, 16},
    {"-x1F", true, -31},
    {"0xff", true, 255},
    {"0xAbC", true, 0xABC},
    {"-0x1F", false, 0}, // the 'x' must stand right after the first character
    {"5x1", false, 0},   // only while the value is still 0
    {"0x1x", false, 0},
    {"12a", false, 0},
    {"", false, 0},
    {"x1", false, 0},
    {" 1", false, 0},
    {"1 ", false, 0},
    {"+1", false, 0},
    {"--1", false, 0},
    {"1-", false, 0},
    {"1.0", false, 0},
    {"1A", false, 0},
    {"2147483647", true, 2147483647},
    {"-2147483648", true, -2147483647 - 1},
    {"2147483648", false, 0},
    {"-2147483649", false, 0},
    {"99999999999999999999999", false, 0},
    {"0xFFFFFFFF", true, -1}, // colours use all 32 bits
    {"0xFF00FF00", true, static_cast<int>(0xFF00FF00u)},
    {"0x7FFFFFFF", true, 2147483647},
    {"0x100000000", false, 0},
    {"-x80000000", true, -2147483647 - 1},
    {"-x80000001", false, 0},
    {"0x0000000000000001", true, 1}, // leading zeros never overflow
    {"000123", true, 123},
};

}

TEST(NumberParse, IntegerTable)
{
    for (const IntCase& c : kIntCases)
    {
        // 12345 matches no row, so an output that was never written is caught on success and on
        // failure alike.
        int value = 12345;
        EXPECT_EQ(StringToIntChecked(c.text, value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';

        int larkValue = 12345;
        EXPECT_EQ(LarkStringToInt(LarkString(c.text), larkValue), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(larkValue, c.value) << '"' << c.text << '"';
    }
}

TEST(NumberParse, WideAndHighCharactersAreNotDigits)
{
    // 0x0663 is a digit in Unicode but not in ASCII, so the whole text is refused and the output
    // is set to 0.
    LarkString wide("12");
    wide.AppendChar(0x0663u); // Arabic-Indic digit three
    int value = 7;
    EXPECT_FALSE(LarkStringToInt(wide, value));
    EXPECT_EQ(value, 0);

    // A wide string with plain digits parses like a narrow one.
    LarkString wideDigits("0x2A");
    // MakeWide changes only how the characters are stored, so the result must match the narrow
    // parse: 0x2A is 42.
    wideDigits.MakeWide();
    EXPECT_TRUE(LarkStringToInt(wideDigits, value));
    EXPECT_EQ(value, 42);

    // A byte whose low bits look like a digit ('1' + 0x100 would truncate
    // to '1' in 8 bits) is still no digit.
    LarkString tricky;
    // Characters are compared whole; truncating 0x131 to 8 bits would give '1'.
    tricky.AppendChar(0x131u);
    EXPECT_FALSE(LarkStringToInt(tricky, value));
    // A lone byte above 0x7F must be refused in the char* form too, whether char is signed or not.
    EXPECT_FALSE(StringToIntChecked("\xB1", value));
}

TEST(NumberParse, DoubleTable)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    // Only plain decimals are accepted: an optional leading '-', digits and at most one '.'.
    // Exponents, '+', a comma, spaces, inf, nan and suffixes are all refused.
    const Case cases[] = {
        {"-2.5", true, -2.5}, {"0", true, 0},       {"3.25", true, 3.25},  {"1.", true, 1},
        {".5", true, 0.5},    {"-0.125", true, -0.125}, {"100", true, 100}, {"0.001", true, 0.001},
        {"1e3", false, 0},    {"", false, 0},       {"1.2.3", false, 0},   {"+1", false, 0},
        {"1,5", false, 0},
        {" 1", false, 0},     {"inf", false, 0},    {"nan", false, 0},     {"1.5f", false, 0},
    };
    for (const Case& c : cases)
    {
        double value = 99;
        EXPECT_EQ(StringToDouble(c.text, value), c.ok) << '"' << c.text << '"';
        // EXPECT_NEAR because values such as 0.001 have no exact binary form.
        EXPECT_NEAR(value, c.value, 1e-12) << '"' << c.text << '"';
        double larkValue = 99;
        EXPECT_EQ(LarkStringToDouble(LarkString(c.text), larkValue), c.ok) << '"' << c.text << '"';
        EXPECT_NEAR(larkValue, c.value, 1e-12) << '"' << c.text << '"';
    }
}

// Texts without a digit are valid zeros, as data files hold them; the empty
// text stays invalid, and so does anything after the sign or the 'x' that is
// no digit.
TEST(NumberParse, DigitLessNumbersAreZero)
{
    struct Case
    {
        const char* text;
        bool intOk;
        bool doubleOk;
        bool boolOk; // the value is then false: 0 is not true
    };
    // The int and bool columns always match: "-", "0x", "-x" and their capitals read as 0. Double
    // takes "-", "." and "-." but no 'x'. Both refuse the empty text, doubled signs or points, and
    // a second 'x'.
    const Case cases[] = {
        {"-", true, true, true},      {"0x", true, false, true},    {"0X", true, false, true},
        {"-x", true, false, true},    {"-X", true, false, true},    {".", false, true, false},
        {"-.", false, true, false},   {"", false, false, false},    {"x", false, false, false},
        {"--", false, false, false},  {"-.-", false, false, false}, {"..", false, false, false},
        {"0xx", false, false, false}, {"-0x", false, false, false}, {"0x-", false, false, false},
    };
    for (const Case& c : cases)
    {
        int value = 7;
        EXPECT_EQ(StringToIntChecked(c.text, value), c.intOk) << '"' << c.text << '"';
        EXPECT_EQ(value, 0) << '"' << c.text << '"';
        value = 7;
        EXPECT_EQ(LarkStringToInt(LarkString(c.text), value), c.intOk) << '"' << c.text << '"';
        EXPECT_EQ(value, 0) << '"' << c.text << '"';

        double number = 7;
        EXPECT_EQ(StringToDouble(c.text, number), c.doubleOk) << '"' << c.text << '"';
        EXPECT_EQ(number, 0.0) << '"' << c.text << '"';
        number = 7;
        EXPECT_EQ(LarkStringToDouble(LarkString(c.text), number), c.doubleOk) << '"' << c.text << '"';
        EXPECT_EQ(number, 0.0) << '"' << c.text << '"';

        bool flag = true;
        EXPECT_EQ(StringToBool(c.text, flag), c.boolOk) << '"' << c.text << '"';
        EXPECT_FALSE(flag) << '"' << c.text << '"';
        flag = true;
        EXPECT_EQ(LarkStringToBool(LarkString(c.text), flag), c.boolOk) << '"' << c.text << '"';
        EXPECT_FALSE(flag) << '"' << c.text << '"';
    }

    // Overflow stays an error, digits or not before it.
    int value = 7;
    // Nine hex digits overflow 32 bits, so the text is refused even after a valid prefix.
    EXPECT_FALSE(StringToIntChecked("-x800000001", value));
    EXPECT_FALSE(StringToIntChecked("0x100000000", value));
    EXPECT_EQ(value, 0);
}

TEST(NumberParse, DoubleTooLargeIsRejected)
{
    // 400 nines is about 1e400, far above the largest double (about 1.8e308), so it is refused and
    // 0 is written.
    std::string huge(400, '9');
    double value = 1;
    EXPECT_FALSE(StringToDouble(huge, value));
    EXPECT_EQ(value, 0);
    // A long fraction just runs out of weight.
    EXPECT_TRUE(StringToDouble("0." + std::string(400, '3'), value));
    EXPECT_NEAR(value, 1.0 / 3.0, 1e-12);
}

TEST(NumberParse, BoolTable)
{
    struct Case
    {
        const char* text;
        bool ok;
        bool value;
    };
    // The words are matched without regard to case and must match exactly ("yess", "tru" and "true
    // " fail). Any other text is parsed as an integer, true when nonzero, so "2" and "-1" give
    // true and "0x0" gives false.
    const Case cases[] = {
        {"true", true, true},    {"YES", true, true},    {"On", true, true},     {"false", true, false},
        {"No", true, false},     {"OFF", true, false},   {"1", true, true},      {"2", true, true},
        {"-1", true, true},      {"0", true, false},     {"0x0", true, false},   {"maybe", false, false},
        {"", false, false},      {"yess", false, false}, {"tru", false, false},  {"true ", false, false},
    };
    for (const Case& c : cases)
    {
        // Starting at the opposite of the expected value makes every parse show that it wrote its
        // output.
        bool value = !c.value;
        EXPECT_EQ(StringToBool(c.text, value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        bool larkValue = !c.value;
        EXPECT_EQ(LarkStringToBool(LarkString(c.text), larkValue), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(larkValue, c.value) << '"' << c.text << '"';
    }
}
