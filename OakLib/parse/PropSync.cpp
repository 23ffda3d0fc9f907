/*
 * Converts property values between typed variables and the text shown by the property editors, one
 * direction per call, chosen by toText. When writing text, the converters always replace it. When
 * reading, they store only a value that scans; the range forms also require it to lie in range,
 * and they scan into a copy first so that a rejected value never reaches the variable. Each
 * binding class forwards SyncProp to one converter over the pointer it holds and returns true. The
 * choice helpers append (value, label) pairs for the pop-ups.
 */
#include "parse/PropSync.h"

#include <cmath>
#include <cstdio>

namespace Lark
{

namespace
{

// A float approximation of pi, used by SyncAngle in both directions, so that a whole multiple of
// 45 degrees maps to the same stored radians every time.
const float kPi = 3.1415927f;

LarkString Format(const char* format, int32_t value)
{
    char buffer[32];
    // 32 bytes hold any int32_t in "%d" or "%x", since the longest text, "-2147483648", has 11
    // characters.
    std::snprintf(buffer, sizeof buffer, format, value);
    return LarkString(buffer);
}

LarkString FormatFloat(double value)
{
    char buffer[64];
    // "%g" keeps six significant digits, so 0.1234567 shows as "0.123457", and reading that text
    // back stores the shorter value.
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return LarkString(buffer);
}

// Scans one integer from a narrow text; false for a wide text or no number.
bool ScanInt(const LarkString& text, const char* format, int32_t* out)
{
    if (text.IsWide())
        return false;
    std::string bytes = text.ToStdString();
    unsigned int raw = 0;
    int value = 0;
    // Callers in this file pass only "%d" or "%x". Hex scans as unsigned, so "ffffffff" gives raw
    // 0xFFFFFFFF, which is stored as -1.
    if (format[1] == 'x')
    {
        if (std::sscanf(bytes.c_str(), "%x", &raw) != 1)
            return false;
        *out = static_cast<int32_t>(raw);
        return true;
    }
    // "%d" skips leading white space and stops at the first non-digit, so "12abc" stores 12.
    if (std::sscanf(bytes.c_str(), "%d", &value) != 1)
        return false;
    *out = value;
    return true;
}

// "%f" also reads "inf" and "nan" and overflows to infinity; no property
// takes a number that is not finite, and none is stored.
bool ScanFloat(const LarkString& text, float* out)
{
    if (text.IsWide())
        return false;
    std::string bytes = text.ToStdString();
    float value = 0.0f;
    if (std::sscanf(bytes.c_str(), "%f", &value) != 1 || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

}

// The default offers no choices for any key. Implementers that have a pop-up override it.
bool PropSync::GetPropChoices(const LarkString&, PropChoiceList*)
{
    return false;
}

void PropSync::SyncInt(int32_t* value, LarkString& text, bool toText)
{
    if (toText)
        text = Format("%d", *value);
    else
        ScanInt(text, "%d", value);
}

void PropSync::SyncHex(int32_t* value, LarkString& text, bool toText)
{
    if (toText)
        text = Format("%x", *value);
    else
        ScanInt(text, "%x", value);
}

void PropSync::SyncIntRange(int32_t* value, LarkString& text, bool toText, int32_t minimum, int32_t maximum)
{
    if (toText)
    {
        SyncInt(value, text, true);
        return;
    }
    // If the text does not scan, copy keeps the old value. If it scans but lies out of range, for
    // example "15" with 0..10, the variable is left as it was.
    int32_t copy = *value;
    SyncInt(&copy, text, false);
    if (minimum <= copy && copy <= maximum)
        *value = copy;
}

void PropSync::SyncFloat(float* value, LarkString& text, bool toText)
{
    if (toText)
        text = FormatFloat(*value);
    else
        ScanFloat(text, value);
}

void PropSync::SyncFloatRange(float* value, LarkString& text, bool toText, float minimum, float maximum)
{
    if (toText)
    {
        SyncFloat(value, text, true);
        return;
    }
    float copy = *value;
    SyncFloat(&copy, text, false);
    if (minimum <= copy && copy <= maximum)
        *value = copy;
}

void PropSync::SyncAngle(float* radians, LarkString& text, bool toText)
{
    // The degrees are computed before the direction is tested, because both branches start from
    // the current angle.
    float degrees = *radians * 180.0f / kPi;
    if (toText)
    {
        SyncFloat(&degrees, text, true);
        return;
    }
    SyncFloat(&degrees, text, false);
    // For example, "90" gives q = 2, which is stored as 2 * kPi * 0.25. "30" gives q of about
    // 0.667 and goes through the plain conversion.
    float q = degrees / 45.0f;
    if (q == std::trunc(q))
        *radians = std::trunc(q) * kPi * 0.25f;
    else
        *radians = degrees * kPi / 180.0f;
}

void PropSync::SyncBool(bool* value, LarkString& text, bool toText)
{
    // Any text other than exactly "y" or "n" leaves the value as it was.
    if (toText)
        text = *value ? "y" : "n";
    else if (text.EqualsCString("y"))
        *value = true;
    else if (text.EqualsCString("n"))
        *value = false;
}

void PropSync::SyncLarkString(LarkString* value, LarkString& text, bool toText)
{
    if (toText)
        text = *value;
    else
        *value = text;
}

void PropSync::SyncString(std::string* value, LarkString& text, bool toText)
{
    if (toText)
    {
        text = LarkString(*value);
        return;
    }
    // A narrow text already holds single bytes and is copied as they are.
    if (!text.IsWide())
    {
        *value = text.ToStdString();
        return;
    }
    std::string bytes;
    // Characters 0 to 255 become one byte each, so U+00E9 becomes 0xE9, while U+20AC becomes '?'.
    for (int i = 0; i < text.Length(); ++i)
    {
        uint32_t ch = text.CharAt(i);
        bytes.push_back(ch > 255 ? '?' : static_cast<char>(ch));
    }
    *value = bytes;
}

void AddPropChoice(PropChoiceList* choices, const LarkString& value, const LarkString& label)
{
    // An empty label falls back to the value, so the pop-up never shows a blank entry.
    choices->emplace_back(value, label.IsEmpty() ? value : label);
}

void AddPropChoiceInt(PropChoiceList* choices, int32_t number, const LarkString& label)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d", number);
    // The value is the number's decimal text. The label is stored as given, even when it is empty.
    choices->emplace_back(LarkString(buffer), label);
}

void AddPropChoiceText(PropChoiceList* choices, const LarkString& value, const LarkString& description)
{
    // The value stays bare ("1") for SyncProp, while the label becomes "1 - Wood".
    LarkString label = value;
    label.AppendCString(" - ");
    label.Append(description);
    choices->emplace_back(value, label);
}

bool PropSyncBool::SyncProp(const LarkString&, LarkString& text, bool toText)
{
    SyncBool(mValue, text, toText);
    return true;
}

bool PropSyncFloat::SyncProp(const LarkString&, LarkString& text, bool toText)
{
    // Equal bounds, such as 0 and 0, mean no range check.
    if (mMaximum > mMinimum)
        SyncFloatRange(mValue, text, toText, mMinimum, mMaximum);
    else
        SyncFloat(mValue, text, toText);
    return true;
}

bool PropSyncInt::SyncProp(const LarkString&, LarkString& text, bool toText)
{
    // Hexadecimal is tested first, so a binding made with a range and hexadecimal set never checks
    // the range.
    if (mHexadecimal)
        SyncHex(mValue, text, toText);
    else if (mMinimum < mMaximum)
        SyncIntRange(mValue, text, toText, mMinimum, mMaximum);
    else
        SyncInt(mValue, text, toText);
    return true;
}

bool PropSyncLarkString::SyncProp(const LarkString&, LarkString& text, bool toText)
{
    SyncLarkString(mValue, text, toText);
    return true;
}

bool PropSyncString::SyncProp(const LarkString&, LarkString& text, bool toText)
{
    SyncString(mValue, text, toText);
    return true;
}

}
