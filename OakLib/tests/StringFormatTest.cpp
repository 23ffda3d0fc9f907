#include "text/StringFormat.h"

#include "text/LarkString.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Lark;

TEST(StringFormat, GroupedIntegers)
{
    struct Case
    {
        int64_t value;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0"},
        {5, "5"},
        {999, "999"},
        {1000, "1,000"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {-5, "-5"},
        {-1234, "-1,234"},
        {-100000, "-100,000"},
        {INT_MAX, "2,147,483,647"},
        {INT_MIN, "-2,147,483,648"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FormatGroupedIntStd(c.value), c.expected);
        LarkString grouped = FormatGroupedInt(c.value);
        EXPECT_FALSE(grouped.IsWide());
        EXPECT_EQ(grouped, c.expected);
    }
}

TEST(StringFormat, GroupedDigitsTakeTheSetSeparator)
{
    SetDigitGroupSeparator('.');
    EXPECT_EQ(FormatGroupedIntStd(-1234567), "-1.234.567");
    SetDigitGroupSeparator(',');
    EXPECT_EQ(FormatGroupedIntStd(1234), "1,234");
}

TEST(StringFormat, IntegersToText)
{
    EXPECT_EQ(IntToLarkString(-42), "-42");
    EXPECT_EQ(IntToLarkString(INT_MIN), "-2147483648");
    EXPECT_EQ(UIntToLarkString(4294967295u), "4294967295");
}

TEST(StringFormat, PrintfStyle)
{
    EXPECT_EQ(FormatString("%s:%d %.2f %c%%", "file.xml", 12, 1.5, 'x'), "file.xml:12 1.50 x%");
    EXPECT_EQ(FormatLarkString("Duplicate mission id: %s", "m7"), "Duplicate mission id: m7");
    EXPECT_EQ(FormatString("%s", ""), "");
    // Embedded 8-bit text passes through as bytes.
    LarkString bytes = FormatLarkString("%s", "caf\xE9");
    EXPECT_FALSE(bytes.IsWide());
    EXPECT_EQ(bytes.CharAt(3), 0xE9u);
}

TEST(StringFormat, LengthsAroundTheFirstBufferAreWhole)
{
    // The first attempt holds 159 characters; texts of that length, of 160
    // and far beyond all come back whole.
    for (size_t length : {0u, 1u, 158u, 159u, 160u, 161u, 319u, 320u, 321u, 5000u})
    {
        std::string expected(length, 'q');
        if (length > 0)
            expected.back() = 'Z';
        EXPECT_EQ(FormatString("%s", expected.c_str()), expected) << length;
        LarkString lark = FormatLarkString("%s", expected.c_str());
        EXPECT_EQ(lark.Length(), static_cast<int>(length));
        EXPECT_EQ(lark, expected.c_str());
    }
}

TEST(StringFormat, LongTextIsNeverCut)
{
    // Longer than the largest buffer a doubling scheme from 160 bytes up to
    // a megabyte would try: nothing may be lost.
    std::string big(1500000, 'a');
    big += "END";
    std::string formatted = FormatString("<%s>", big.c_str());
    ASSERT_EQ(formatted.size(), big.size() + 2);
    EXPECT_EQ(formatted.substr(formatted.size() - 4), "END>");
}

namespace
{

std::string ForwardV(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // A long text is formatted twice from this one list: the second
    // attempt must still see every argument.
    std::string text = FormatStringV(format, args);
    va_end(args);
    return text;
}

}

TEST(StringFormat, ArgumentListSurvivesTheSecondAttempt)
{
    std::string longWord(300, 'w');
    EXPECT_EQ(ForwardV("%d %s %d", 7, longWord.c_str(), 9), "7 " + longWord + " 9");
}
