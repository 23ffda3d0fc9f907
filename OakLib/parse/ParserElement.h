#pragma once
#include "parse/AttributeMap.h"
#include "text/LarkString.h"

#include <map>
#include <string>
#include <utility>

namespace Lark
{

class DataSync;

// One element read from an XML data file: its kind, its name (or text, or
// instruction body) and its attributes, with typed getters that report bad
// values in the words every data file of the game uses.
class ParserElement
{
public:
    enum Kind
    {
        kNone = 0,
        kStart = 1,
        kEnd = 2,
        kText = 3,
        kInstruction = 4,
        kComment = 5
    };

    explicit ParserElement(bool strict = false);
    static ParserElement ParserElementFromMap(const AttributeMap& attributes, bool strict);

    // One binary record: 3 bits of kind, a has-name bit, a has-attributes
    // bit, padding to the byte; then, except for end records, the name as a
    // LarkString and the attribute map. Works in both directions; a record
    // of an unknown kind is refused.
    void Sync(DataSync& sync);

    // True when the name was new; an existing value is replaced.
    bool SetAttribute(const std::string& name, const std::string& value);
    // Only when absent; true when added.
    bool AddAttribute(const std::string& name, const std::string& value);
    // The name itself; the suffix is not tried.
    bool HasAttribute(const std::string& name) const;
    bool RemoveAttribute(const std::string& name);
    // Kind, name and attributes; the strict flag and the suffix stay.
    void CopyFrom(const ParserElement& other);
    void MergeAttributes(const AttributeMap& attributes, bool overwrite);
    void MergeAttributesFrom(const ParserElement& other, bool overwrite);
    void SubstituteAttribute(const std::string& name, const AttributeMap& variables);
    void SubstituteAllAttributes(const AttributeMap& variables);
    // The name followed by the suffix first (when a suffix is set), then the
    // plain name; null when neither is present.
    const std::string* FindAttribute(const std::string& name) const;
    // True when the name or text holds a character other than tab, line
    // feed, carriage return and space.
    bool HasNonWhitespaceText() const;

    // Typed getters. Absent: the default (or false for the Opt forms, or
    // "%s parameter required" for the Required forms). Present: parsed, and a
    // value that does not parse throws when the element is strict.
    int GetAttributeInt(const std::string& name, int defaultValue) const;
    int GetAttributeIntRequired(const std::string& name) const;
    bool GetAttributeIntOpt(const std::string& name, int& out) const;
    float GetAttributeFloat(const std::string& name, float defaultValue) const;
    float GetAttributeFloatRequired(const std::string& name) const;
    bool GetAttributeFloatOpt(const std::string& name, float& out) const;
    bool GetAttributeBool(const std::string& name, bool defaultValue) const;
    bool GetAttributeBoolRequired(const std::string& name) const;
    bool GetAttributeBoolOpt(const std::string& name, bool& out) const;
    // A shared empty string when absent.
    const std::string& GetAttribute(const std::string& name) const;
    std::string GetAttributeOr(const std::string& name, const std::string& defaultValue) const;
    const std::string& GetAttributeRequired(const std::string& name) const;
    bool GetAttributeOpt(const std::string& name, std::string& out) const;
    bool GetAttributeLarkOpt(const std::string& name, LarkString& out) const;

    bool mStrict;
    std::string mAttributeSuffix;
    int mKind;
    LarkString mName;
    AttributeMap mAttributes;

private:
    const std::string& Required(const std::string& name) const;
};

// Attribute values. The integer form reads hexadecimal after a leading "0x"
// (all 32 bits, so 0xAARRGGBB colours fit) and a signed decimal otherwise;
// leading white space and trailing characters are accepted ("12px" is 12).
// A value without digits, or out of range, is no integer. With strict a
// value that does not parse throws "Integer expected (name)" (or "Integer
// expected" when name is null); without it gives the default.
int ParseIntAttribute(const std::string& text, const char* name, bool strict, int defaultValue);
// As strtof reads it; an overflowing value is no float.
float ParseFloatAttribute(const std::string& text, const char* name, bool strict, float defaultValue);
// true/on/yes/1 and false/off/no/0, in any letter case.
bool ParseBoolAttribute(const std::string& text, const char* name, bool strict, bool defaultValue);

// Replaces each "$(name)" in the attribute's value by the variable's value
// (names without regard to case); unknown names give nothing; a "$(" without
// a closing ')' is dropped and the rest kept as it is.
void SubstituteAttributeVariables(std::pair<const std::string, std::string>& attribute,
                                  const AttributeMap& variables);
// The same for a LarkString, names compared exactly.
LarkString SubstituteVariables(const LarkString& text, const std::map<LarkString, LarkString>& variables);
LarkString ConcatLarkStrings(const LarkString& a, const LarkString& b);

}
