/*
 * Checks the PropSync converters, each of which moves one value between a variable and its text.
 * With the last argument false a converter reads the text and stores into the variable only what
 * scans and passes its checks; with true it writes the variable out as text. The tests also cover
 * the choice lists a PropSync object offers. They cover the PropSyncInt, PropSyncFloat and
 * PropSyncClassButton bindings too, each of which wraps a variable or a member function and picks
 * its converter inside SyncProp. Every reading case starts from a known value, so an input that is
 * refused shows up as that value left in place.
 */
#include "parse/PropSync.h"

#include "core/RefPtr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Lark;

namespace
{

const float kPi = 3.1415927f;

// One reading case: the text to scan and the integer the variable must hold afterwards.
struct IntCase
{
    const char* text;
    int32_t expected;
};

// An object that knows nothing and offers nothing.
class Silent : public PropSync
{
public:
    // Only SyncProp is overridden, and it refuses every name, so GetPropChoices below runs the
    // base class's version.
    bool SyncProp(const LarkString&, LarkString&, bool) override { return false; }
};

class Counter
{
public:
    void Bump() { ++mCount; }
    int mCount = 0;
};

}

TEST(PropSync, IntConvertersStoreOnlyWhatScans)
{
    // Only a leading integer is taken: "3.5" stores 3 and "42xyz" stores 42. "abc" and "" scan
    // nothing and leave the starting 7.
    const IntCase cases[] = {
        {"3.5", 3}, {"abc", 7}, {"", 7}, {"-12", -12}, {"42xyz", 42},
    };
    for (const IntCase& c : cases)
    {
        int32_t value = 7;
        LarkString text(c.text);
        PropSync::SyncInt(&value, text, false);
        EXPECT_EQ(c.expected, value) << c.text;
    }
    // Wide text is not read at all, so even "5" leaves the 7 in place.
    int32_t value = 7;
    LarkString wide = LarkString::LarkStringFromWideCString(U"5");
    wide.MakeWide();
    PropSync::SyncInt(&value, wide, false);
    EXPECT_EQ(7, value);
    LarkString shown;
    value = -4;
    // Writing formats the value in decimal with its sign.
    PropSync::SyncInt(&value, shown, true);
    EXPECT_EQ("-4", shown.ToStdString());
}

TEST(PropSync, RangesAndHex)
{
    // The range 5 to 1000 is inclusive at both ends. "3" and "1001" fall outside it and "x" does
    // not scan, so each of them leaves the starting 50.
    const IntCase cases[] = {{"3", 50}, {"1000", 1000}, {"5", 5}, {"1001", 50}, {"x", 50}};
    for (const IntCase& c : cases)
    {
        int32_t value = 50;
        LarkString text(c.text);
        PropSync::SyncIntRange(&value, text, false, 5, 1000);
        EXPECT_EQ(c.expected, value) << c.text;
    }
    int32_t hex = 0;
    LarkString text("ff");
    // Hex is read without a prefix and written back in lowercase, so "ff" gives 255 and 255 gives
    // "ff".
    PropSync::SyncHex(&hex, text, false);
    EXPECT_EQ(255, hex);
    PropSync::SyncHex(&hex, text, true);
    EXPECT_EQ("ff", text.ToStdString());

    float f = 1.0f;
    LarkString big("20");
    // 20 lies above the 0 to 10 range, so f keeps 1.0.
    PropSync::SyncFloatRange(&f, big, false, 0.0f, 10.0f);
    EXPECT_EQ(1.0f, f);
    LarkString ok("2.5");
    PropSync::SyncFloatRange(&f, ok, false, 0.0f, 10.0f);
    EXPECT_EQ(2.5f, f);
}

TEST(PropSync, FloatsShowAsPercentG)
{
    struct Case { float value; const char* text; };
    // Values are written as with printf's %g: at most six significant digits, and an exponent once
    // the value reaches 1e7.
    const Case cases[] = {{0.1f, "0.1"}, {10000000.0f, "1e+07"}, {-2.5f, "-2.5"}};
    for (const Case& c : cases)
    {
        float value = c.value;
        LarkString text;
        PropSync::SyncFloat(&value, text, true);
        EXPECT_EQ(c.text, text.ToStdString());
    }
    float value = 9.0f;
    LarkString trailing("2.5abc");
    // As with integers, a leading number is taken and the rest is ignored.
    PropSync::SyncFloat(&value, trailing, false);
    EXPECT_EQ(2.5f, value);
    LarkString letters("abc");
    PropSync::SyncFloat(&value, letters, false);
    EXPECT_EQ(2.5f, value);
    // What scans but is no finite number leaves the value too.
    for (const char* notFinite : {"inf", "-INF", "nan", "1e39"})
    {
        LarkString text(notFinite);
        PropSync::SyncFloat(&value, text, false);
        EXPECT_EQ(2.5f, value) << notFinite;
    }
}

TEST(PropSync, AnglesInDegreesWithCompassDirectionsExact)
{
    // Angles are held in radians and shown in degrees, so a quarter turn shows as "90".
    float angle = kPi / 2.0f;
    LarkString text;
    PropSync::SyncAngle(&angle, text, true);
    EXPECT_EQ("90", text.ToStdString());

    struct Case { const char* text; float expected; };
    // EXPECT_EQ below compares floats bit for bit, so each expected value is written as the exact
    // expression the conversion must match. Multiples of 45 degrees are written as n times kPi
    // times 0.25, and 30 degrees as degrees times kPi over 180.
    const Case cases[] = {
        {"90", 2.0f * kPi * 0.25f},
        {"-45", -1.0f * kPi * 0.25f},
        {"30", 30.0f * kPi / 180.0f},
        {"360", 8.0f * kPi * 0.25f},
    };
    for (const Case& c : cases)
    {
        float value = 0.0f;
        LarkString in(c.text);
        PropSync::SyncAngle(&value, in, false);
        EXPECT_EQ(c.expected, value) << c.text;
    }
    float kept = 0.3f;
    // Text that does not scan as a number leaves the angle as it was.
    LarkString junk("north");
    PropSync::SyncAngle(&kept, junk, false);
    EXPECT_NEAR(0.3f, kept, 1e-6f);
}

TEST(PropSync, BoolsAreExactlyYOrN)
{
    struct Case { const char* text; bool start; bool expected; };
    // Only lowercase "y" and "n" are read. "Y", "yes" and "" all leave the starting value
    // untouched.
    const Case cases[] = {
        {"y", false, true}, {"n", true, false}, {"Y", false, false}, {"yes", false, false}, {"", true, true},
    };
    for (const Case& c : cases)
    {
        bool value = c.start;
        LarkString text(c.text);
        PropSync::SyncBool(&value, text, false);
        EXPECT_EQ(c.expected, value) << c.text;
    }
    bool value = true;
    LarkString text;
    PropSync::SyncBool(&value, text, true);
    EXPECT_EQ("y", text.ToStdString());
}

TEST(PropSync, StringsKeepWidthAndReplaceWideCharacters)
{
    std::string narrow;
    // Delta lies above U+00FF and has no narrow form, so it becomes '?'. E-acute fits in one byte
    // and is kept as 0xE9.
    LarkString wide = LarkString::LarkStringFromWideCString(U"a\u0394b\u00e9");
    PropSync::SyncString(&narrow, wide, false);
    EXPECT_EQ(std::string("a?b\xe9"), narrow);

    LarkString stored;
    // SyncLarkString stores the LarkString whole and keeps it wide.
    PropSync::SyncLarkString(&stored, wide, false);
    EXPECT_TRUE(stored.IsWide());
    EXPECT_TRUE(stored.Equals(wide));
}

TEST(PropSync, ChoiceLists)
{
    PropChoiceList choices;
    // A choice with a label shows as "key - label", and one with an empty label shows the key
    // alone. AddPropChoiceInt writes the number as the key.
    AddPropChoiceText(&choices, "1", "Wood");
    AddPropChoice(&choices, "Lava", "");
    AddPropChoiceInt(&choices, 3, "Steel");
    ASSERT_EQ(3u, choices.size());
    EXPECT_EQ("1 - Wood", choices[0].second.ToStdString());
    EXPECT_EQ("Lava", choices[1].second.ToStdString());
    EXPECT_EQ("3", choices[2].first.ToStdString());

    Silent silent;
    PropChoiceList none;
    // The default lookup offers no choices and adds nothing to the list.
    EXPECT_FALSE(silent.GetPropChoices("Misc_Type", &none));
    EXPECT_TRUE(none.empty());
}

TEST(PropSync, BindingsPickTheirConverter)
{
    int32_t plain = 1;
    // Bounds of 0 and 0 store -500 unchecked, and SyncProp accepts any property name for this
    // binding.
    RefPtr<PropSyncInt> noRange(new PropSyncInt(&plain, 0, 0, false));
    LarkString text("-500");
    EXPECT_TRUE(noRange->SyncProp("anything", text, false));
    EXPECT_EQ(-500, plain);

    RefPtr<PropSyncInt> ranged(new PropSyncInt(&plain, 0, 10, false));
    ranged->SyncProp("", text, false);
    EXPECT_EQ(-500, plain);

    // With the hex flag set, "ff" is stored as 255 even though the binding's range is 0 to 10.
    RefPtr<PropSyncInt> hex(new PropSyncInt(&plain, 0, 10, true));
    LarkString ff("ff");
    hex->SyncProp("", ff, false);
    EXPECT_EQ(255, plain);

    float f = 0.0f;
    // The float binding does check its range: 2 lies above 0 to 1, so f stays 0.
    RefPtr<PropSyncFloat> floatBinding(new PropSyncFloat(&f, 0.0f, 1.0f));
    LarkString two("2");
    floatBinding->SyncProp("", two, false);
    EXPECT_EQ(0.0f, f);

    Counter counter;
    RefPtr<PropSyncClassButton<Counter>> button(new PropSyncClassButton<Counter>(&counter, &Counter::Bump));
    LarkString label("Add");
    // When asked for text, the button leaves its label as given and SyncProp answers true. When
    // read, it calls Counter::Bump once.
    EXPECT_TRUE(button->SyncProp("", label, true));
    EXPECT_EQ("Add", label.ToStdString());
    button->SyncProp("", label, false);
    EXPECT_EQ(1, counter.mCount);
}
