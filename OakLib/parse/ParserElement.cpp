/*
 * Implements ParserElement's attribute access and the free helpers that turn attribute text into
 * typed values. Every typed getter first finds the raw string through FindAttribute, which tries
 * the name plus mAttributeSuffix before the plain name. It then converts the string with
 * ParseIntAttribute, ParseFloatAttribute or ParseBoolAttribute. Those throw an OakException only
 * when the element is strict, and otherwise quietly return the caller's default. Sync moves one
 * element to or from a compact binary record, and the Substitute functions expand "$(name)"
 * references against a variable map.
 */
#include "parse/ParserElement.h"

#include "text/AsciiChar.h"
#include "streams/DataSync.h"
#include "core/OakException.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace Lark
{

namespace
{

// A function-local static, so GetAttribute can return a reference that stays valid for the whole
// program when the attribute is absent.
const std::string& EmptyString()
{
    static const std::string empty;
    return empty;
}

// A digit's value, or 99 (above every base) for any other character.
int DigitValue(char c)
{
    // 99 is above both bases, so the digit loop in ScanInt stops at any non-digit, including the
    // terminating NUL; in base 10 a hex letter such as 'a' gives 10 and also stops it.
    const int value = AsciiHexValue(AsciiCode(c));
    return value < 0 ? 99 : value;
}

// The forms "%d" and "%x" of scanf accept, without their undefined
// behaviour on overflow: out-of-range values are refused.
bool ScanInt(const std::string& text, int& out)
{
    // Hex is chosen only when the raw text begins with "0x". So " 0x10" or "-0x10" are read as
    // decimal and give 0, since the 'x' ends the digits after "0".
    const bool hex = text.size() >= 2 && text[0] == '0' && text[1] == 'x';
    const int base = hex ? 16 : 10;
    const char* p = text.c_str();
    while (IsAsciiSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // The prefix is skipped only when a hex digit follows. A bare "0x" keeps its '0' as the one
    // digit, stops at 'x' and yields 0.
    if (hex && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16)
        p += 2;
    // A negative decimal may reach 2147483648 so INT_MIN fits. Checking after each digit keeps
    // value far below what uint64_t could overflow.
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    uint64_t value = 0;
    int digits = 0;
    for (; DigitValue(*p) < base; ++p, ++digits)
    {
        value = value * base + DigitValue(*p);
        if (value > limit)
            return false;
    }
    if (digits == 0)
        return false;
    // Negation and narrowing go through uint32_t, so "0xFF000000" becomes -16777216 and
    // "-2147483648" becomes INT_MIN without signed overflow.
    uint32_t bits = static_cast<uint32_t>(value);
    if (negative)
        bits = 0u - bits;
    out = static_cast<int32_t>(bits);
    return true;
}

}

ParserElement::ParserElement(bool strict) : mStrict(strict), mKind(kNone)
{
}

ParserElement ParserElement::ParserElementFromMap(const AttributeMap& attributes, bool strict)
{
    ParserElement element(strict);
    element.mAttributes = attributes;
    return element;
}

void ParserElement::Sync(DataSync& sync)
{
    // The fields are copied to locals so the same Sync calls write the current state when writing
    // and receive the stored values when reading. 3 bits could hold 7, but only kinds up to
    // kComment (5) are accepted.
    int kind = mKind;
    bool hasName = !mName.IsEmpty();
    bool hasAttributes = !mAttributes.Empty();
    sync.SyncBits(kind, 3);
    sync.SyncBool(hasName);
    sync.SyncBool(hasAttributes);
    sync.AlignToByte();
    // Name and attributes are cleared before the optional parts are read, so a record without them
    // leaves them empty rather than keeping earlier values.
    if (sync.IsReading())
    {
        if (kind > kComment)
            ThrowOakException("Invalid element kind %d", kind);
        mKind = kind;
        mName.Clear();
        mAttributes.Clear();
    }
    // End records stop after the header byte; when writing, an end element's name and attributes
    // are never written even if set.
    if (kind == kEnd)
        return;
    if (hasName)
        sync.SyncLarkString(mName);
    if (hasAttributes)
        mAttributes.Sync(sync);
}

bool ParserElement::SetAttribute(const std::string& name, const std::string& value)
{
    return mAttributes.Set(name, value);
}

bool ParserElement::AddAttribute(const std::string& name, const std::string& value)
{
    return mAttributes.Add(name, value);
}

bool ParserElement::HasAttribute(const std::string& name) const
{
    return mAttributes.Find(name) != nullptr;
}

bool ParserElement::RemoveAttribute(const std::string& name)
{
    return mAttributes.EraseKey(name) != 0;
}

void ParserElement::CopyFrom(const ParserElement& other)
{
    mKind = other.mKind;
    mName = other.mName;
    mAttributes = other.mAttributes;
}

// With overwrite, incoming values replace existing ones. Without it, Add leaves names already
// present untouched, so the element's own values win.
void ParserElement::MergeAttributes(const AttributeMap& attributes, bool overwrite)
{
    for (const auto& entry : attributes)
    {
        if (overwrite)
            mAttributes.Set(entry.first, entry.second);
        else
            mAttributes.Add(entry.first, entry.second);
    }
}

void ParserElement::MergeAttributesFrom(const ParserElement& other, bool overwrite)
{
    MergeAttributes(other.mAttributes, overwrite);
}

// Only the first attribute whose name matches without regard to case is substituted, and
// mAttributeSuffix is not tried here.
void ParserElement::SubstituteAttribute(const std::string& name, const AttributeMap& variables)
{
    for (auto& entry : mAttributes)
    {
        if (StrCompareNoCase(entry.first.c_str(), name.c_str()) == 0)
        {
            SubstituteAttributeVariables(entry, variables);
            return;
        }
    }
}

void ParserElement::SubstituteAllAttributes(const AttributeMap& variables)
{
    for (auto& entry : mAttributes)
        SubstituteAttributeVariables(entry, variables);
}

// For example, with a suffix of "2", "size2" is returned when present and "size" only otherwise.
const std::string* ParserElement::FindAttribute(const std::string& name) const
{
    if (!mAttributeSuffix.empty())
    {
        const std::string* value = mAttributes.Find(name + mAttributeSuffix);
        if (value != nullptr)
            return value;
    }
    return mAttributes.Find(name);
}

bool ParserElement::HasNonWhitespaceText() const
{
    for (int i = 0; i < mName.Length(); ++i)
    {
        uint32_t c = mName.CharAt(i);
        if (c != '\t' && c != '\n' && c != '\r' && c != ' ')
            return true;
    }
    return false;
}

const std::string& ParserElement::Required(const std::string& name) const
{
    const std::string* value = FindAttribute(name);
    if (value == nullptr)
        ThrowOakException("%s parameter required", name.c_str());
    return *value;
}

// The null name means a strict failure here reads "Integer expected" without the attribute's name,
// unlike the Opt form.
int ParserElement::GetAttributeInt(const std::string& name, int defaultValue) const
{
    const std::string* value = FindAttribute(name);
    return value == nullptr ? defaultValue : ParseIntAttribute(*value, nullptr, mStrict, defaultValue);
}

int ParserElement::GetAttributeIntRequired(const std::string& name) const
{
    // Required throws for an absent attribute even on a non-strict element. A present but
    // unparseable value then gives 0 when not strict.
    return ParseIntAttribute(Required(name), nullptr, mStrict, 0);
}

bool ParserElement::GetAttributeIntOpt(const std::string& name, int& out) const
{
    const std::string* value = FindAttribute(name);
    if (value == nullptr)
        return false;
    out = ParseIntAttribute(*value, name.c_str(), mStrict, 0);
    return true;
}

float ParserElement::GetAttributeFloat(const std::string& name, float defaultValue) const
{
    const std::string* value = FindAttribute(name);
    return value == nullptr ? defaultValue : ParseFloatAttribute(*value, name.c_str(), mStrict, defaultValue);
}

float ParserElement::GetAttributeFloatRequired(const std::string& name) const
{
    return ParseFloatAttribute(Required(name), name.c_str(), mStrict, 0.0f);
}

bool ParserElement::GetAttributeFloatOpt(const std::string& name, float& out) const
{
    const std::string* value = FindAttribute(name);
    if (value == nullptr)
        return false;
    out = ParseFloatAttribute(*value, name.c_str(), mStrict, 0.0f);
    return true;
}

bool ParserElement::GetAttributeBool(const std::string& name, bool defaultValue) const
{
    const std::string* value = FindAttribute(name);
    return value == nullptr ? defaultValue : ParseBoolAttribute(*value, name.c_str(), mStrict, defaultValue);
}

bool ParserElement::GetAttributeBoolRequired(const std::string& name) const
{
    return ParseBoolAttribute(Required(name), name.c_str(), mStrict, false);
}

bool ParserElement::GetAttributeBoolOpt(const std::string& name, bool& out) const
{
    const std::string* value = FindAttribute(name);
    if (value == nullptr)
        return false;
    out = ParseBoolAttribute(*value, name.c_str(), mStrict, false);
    return true;
}

const std::string& ParserElement::GetAttribute(const std::string& name) const
{
    const std::string* value = FindAttribute(name);
    return value == nullptr ? EmptyString() : *value;
}

std::string ParserElement::GetAttributeOr(const std::string& name, const std::string& defaultValue) const
{
    const std::string* value = FindAttribute(name);
    return value == nullptr ? defaultValue : *value;
}

const std::string& ParserElement::GetAttributeRequired(const std::string& name) const
{
    return Required(name);
}

bool ParserElement::GetAttributeOpt(const std::string& name, std::string& out) const
{
    const std::string* value = FindAttribute(name);
    if (value == nullptr)
        return false;
    out = *value;
    return true;
}

bool ParserElement::GetAttributeLarkOpt(const std::string& name, LarkString& out) const
{
    const std::string* value = FindAttribute(name);
    if (value == nullptr)
        return false;
    out = *value;
    return true;
}

// When not strict, text that is not an integer gives defaultValue with no report.
int ParseIntAttribute(const std::string& text, const char* name, bool strict, int defaultValue)
{
    int value = 0;
    if (ScanInt(text, value))
        return value;
    if (!strict)
        return defaultValue;
    if (name != nullptr)
        ThrowOakException("Integer expected (%s)", name);
    ThrowOakException("Integer expected");
}

float ParseFloatAttribute(const std::string& text, const char* name, bool strict, float defaultValue)
{
    const char* start = text.c_str();
    char* end = nullptr;
    // errno is cleared because strtof only sets it on error. Only an infinite ERANGE result counts
    // as overflow, so "1e50" is refused while an underflowing "1e-50" is accepted.
    errno = 0;
    float value = std::strtof(start, &end);
    bool overflow = errno == ERANGE && std::isinf(value);
    // end == start means no number was read at all, as with an empty string. Trailing characters
    // after a number are accepted.
    if (end != start && !overflow)
        return value;
    if (!strict)
        return defaultValue;
    if (name != nullptr)
        ThrowOakException("Float expected (%s)", name);
    ThrowOakException("Float expected");
}

bool ParseBoolAttribute(const std::string& text, const char* name, bool strict, bool defaultValue)
{
    const char* c = text.c_str();
    // Whole strings are compared, so "TRUE" is true but " true" and "1.0" fall through to the
    // default or the error.
    for (const char* word : {"true", "on", "yes", "1"})
    {
        if (StrCompareNoCase(c, word) == 0)
            return true;
    }
    for (const char* word : {"false", "off", "no", "0"})
    {
        if (StrCompareNoCase(c, word) == 0)
            return false;
    }
    if (!strict)
        return defaultValue;
    if (name != nullptr)
        ThrowOakException("Boolean expected (%s)", name);
    ThrowOakException("Boolean expected");
}

void SubstituteAttributeVariables(std::pair<const std::string, std::string>& attribute,
                                  const AttributeMap& variables)
{
    const std::string& text = attribute.second;
    // With no "$(" the value is left untouched, and no new string is built.
    if (text.find("$(") == std::string::npos)
        return;
    std::string result;
    size_t pos = 0;
    for (;;)
    {
        // Text between references is copied and each reference replaced. For example, "a$(x)b$(y"
        // with x = 1 becomes "a1by".
        size_t open = text.find("$(", pos);
        if (open == std::string::npos)
            break;
        result.append(text, pos, open - pos);
        size_t close = text.find(')', open + 2);
        if (close == std::string::npos)
        {
            pos = open + 2;
            break;
        }
        // The text between "$(" and ')' is looked up as it stands, so "$()" looks up an empty
        // name.
        const std::string* value = variables.Find(text.substr(open + 2, close - open - 2));
        if (value != nullptr)
            result += *value;
        pos = close + 1;
    }
    result.append(text, pos, std::string::npos);
    attribute.second = result;
}

LarkString SubstituteVariables(const LarkString& text, const std::map<LarkString, LarkString>& variables)
{
    // Find and FindChar give a negative index when nothing is found; otherwise this follows the
    // same steps as the std::string form above, with exact std::map lookup.
    if (text.Find("$(") < 0)
        return text;
    LarkString result;
    int pos = 0;
    for (;;)
    {
        int open = text.Find("$(", pos);
        if (open < 0)
            break;
        result.Append(text.Substr(pos, open - pos));
        int close = text.FindChar(')', open + 2);
        if (close < 0)
        {
            pos = open + 2;
            break;
        }
        auto it = variables.find(text.Substr(open + 2, close - open - 2));
        if (it != variables.end())
            result.Append(it->second);
        pos = close + 1;
    }
    result.Append(text.Substr(pos));
    return result;
}

LarkString ConcatLarkStrings(const LarkString& a, const LarkString& b)
{
    LarkString result(a);
    result.Append(b);
    return result;
}

}
