/*
 * Loads tuning variables from a parsed XML document into a case-blind map and serves typed lookups
 * from that map. HandleDocument walks the top-level Group and Global elements. ReadGroup sets
 * mGroupPrefix and hands each typed child to ReadVariable, which builds a VarInfo of the matching
 * type and stores it under the prefixed name. Lookups go through FindVar, which checks the stored
 * type code before Get or GetOpt cast to the matching VarInfo. mGroupPrefix is shared by loading
 * and lookup.
 */
#include "debug/DebugVars.h"

#include "core/OakException.h"
#include "parse/ParserElement.h"
#include "parse/StringScanner.h"

namespace Lark
{

namespace
{

// Element names of the variable types, indexed by type code.
const char* const kTypeNames[] = {"Bool", "Float", "Int", "UInt", "String", "LarkString", "FloatVec"};

// Maps an element name to its type code. The order of kTypeNames matches the VarType values, so
// index 2 ("Int") is kInt. Any other name gives -1.
int TypeOfElement(const LarkString& name)
{
    for (int i = 0; i < 7; ++i)
    {
        if (name.EqualsCString(kTypeNames[i]))
            return i;
    }
    return -1;
}

}

DebugVars gDebugVars;

DebugVars::DebugVars() : mAllowRedefine(false)
{
}

DebugVars::~DebugVars() = default;

void DebugVars::Clear()
{
    mVars.clear();
    mGroupPrefix.clear();
    mAllowRedefine = false;
}

void DebugVars::HandleDocument()
{
    // Each document starts from an empty store with redefinition off, unless a Settings element
    // turns it on.
    Clear();
    while (ExpectElementOrEnd(ParserElement::kStart))
    {
        const LarkString& name = mElement.mName;
        if (name.EqualsCString("Group"))
            ReadGroup(true);
        else if (name.EqualsCString("Global"))
            ReadGroup(false);
        else if (!HandleCommonElement())
            ThrowOakException("Unexpected Element.");
    }
    // Emptied so that later FindVar calls, which prepend mGroupPrefix, look up the full names as
    // they were stored.
    mGroupPrefix.clear();
}

bool DebugVars::HandleCommonElement()
{
    if (mElement.mName.EqualsCString("IncludeFile"))
        HandleIncludeFile();
    else if (mElement.mName.EqualsCString("Settings"))
        ReadSettings();
    else
        return false;
    return true;
}

void DebugVars::ReadSettings()
{
    // Without the attribute the flag keeps its value, so a later Settings element without it
    // leaves an earlier choice alone.
    if (mElement.HasAttribute("allowredefine"))
        mAllowRedefine = mElement.GetAttributeBool("allowredefine", false);
    ExpectEndElement(true);
}

void DebugVars::ReadGroup(bool withPrefix)
{
    // A group with id "Ui" gives the prefix "Ui_", so its variable "Scale" is stored as
    // "Ui_Scale". GetAttributeRequired makes the id mandatory for a Group.
    mGroupPrefix = withPrefix ? mElement.GetAttributeRequired("id") + "_" : std::string();
    while (NextElement(true))
    {
        if (mElement.mKind != ParserElement::kStart)
        {
            // The first element that is not a start, normally the group's end, is pushed back so
            // that ExpectEndElement below reads it.
            PushBackElement();
            break;
        }
        int type = TypeOfElement(mElement.mName);
        if (type >= 0)
            ReadVariable(type);
        else if (!HandleCommonElement())
            ThrowOakException("Unexpected Element.");
    }
    ExpectEndElement(true);
}

LarkString DebugVars::ReadTextValue()
{
    std::string value = mElement.GetAttribute("val");
    // An empty val attribute counts as absent, and the value is then taken from a text child.
    if (!value.empty())
        return LarkString(value);
    if (!NextElement(true))
        return LarkString();
    if (mElement.mKind == ParserElement::kText)
        return mElement.mName;
    // Anything other than text goes back to the parser for ExpectEndElement, and the value is
    // empty.
    PushBackElement();
    return LarkString();
}

void DebugVars::ReadVariable(int type)
{
    const std::string name = mGroupPrefix + mElement.GetAttributeRequired("id");
    // With redefinition on, a repeated name replaces the earlier entry at the assignment below,
    // and its RefPtr releases the old entry.
    if (!mAllowRedefine && mVars.count(name) != 0)
        ThrowOakException("Duplicate variable name: %s", name.c_str());
    RefPtr<VarInfoBase> info;
    switch (type)
    {
    case kBool:
        info = new VarInfo<bool>(type, mElement.GetAttributeBoolRequired("val"));
        break;
    case kFloat:
        info = new VarInfo<float>(type, mElement.GetAttributeFloatRequired("val"));
        break;
    case kInt:
        info = new VarInfo<int>(type, mElement.GetAttributeIntRequired("val"));
        break;
    case kUInt:
        // A negative integer converts modulo 2^32, so -1 becomes 4294967295.
        info = new VarInfo<unsigned int>(type, static_cast<unsigned int>(mElement.GetAttributeIntRequired("val")));
        break;
    case kString:
        info = new VarInfo<std::string>(type, ReadTextValue().ToStdString());
        break;
    case kLarkString:
        info = new VarInfo<LarkString>(type, ReadTextValue());
        break;
    default:
    {
        // kFloatVec, the only type code left here, takes its values from a required text child
        // rather than an attribute.
        ExpectElement(ParserElement::kText, true);
        std::vector<float> values;
        ParseFloatVec(values, mElement.mName, true);
        info = new VarInfo<std::vector<float>>(type, values);
        break;
    }
    }
    mVars[name] = info;
    ExpectEndElement(true);
}

DebugVars::VarInfoBase* DebugVars::FindVar(const std::string& name, int type, bool mustExist)
{
    const std::string key = mGroupPrefix + name;
    auto it = mVars.find(key);
    if (it == mVars.end())
    {
        if (mustExist)
            ThrowOakException("Variable not found: %s", key.c_str());
        return nullptr;
    }
    if (it->second->mType != type)
    {
        if (mustExist)
            ThrowOakException("Variable type mismatch: %s", key.c_str());
        return nullptr;
    }
    return it->second.Get();
}

template<class T>
T& DebugVars::Get(const std::string& name, int type)
{
    // The cast holds because FindVar with mustExist throws unless the stored type code equals
    // type, and each public getter pairs its code with the matching T.
    return static_cast<VarInfo<T>*>(FindVar(name, type, true))->mValue;
}

template<class T>
bool DebugVars::GetOpt(const std::string& name, int type, T& out)
{
    VarInfoBase* info = FindVar(name, type, false);
    if (info == nullptr)
        return false;
    // out is written only after both the name and the type have matched.
    out = static_cast<VarInfo<T>*>(info)->mValue;
    return true;
}

bool DebugVars::GetBool(const std::string& name) { return Get<bool>(name, kBool); }
float DebugVars::GetFloat(const std::string& name) { return Get<float>(name, kFloat); }
int DebugVars::GetInt(const std::string& name) { return Get<int>(name, kInt); }
unsigned int DebugVars::GetUInt(const std::string& name) { return Get<unsigned int>(name, kUInt); }
const std::string& DebugVars::GetString(const std::string& name) { return Get<std::string>(name, kString); }
const LarkString& DebugVars::GetLarkString(const std::string& name) { return Get<LarkString>(name, kLarkString); }
const std::vector<float>& DebugVars::GetFloatVec(const std::string& name)
{
    return Get<std::vector<float>>(name, kFloatVec);
}

bool DebugVars::GetBoolOpt(const std::string& name, bool& out) { return GetOpt(name, kBool, out); }
bool DebugVars::GetFloatOpt(const std::string& name, float& out) { return GetOpt(name, kFloat, out); }
bool DebugVars::GetIntOpt(const std::string& name, int& out) { return GetOpt(name, kInt, out); }
bool DebugVars::GetUIntOpt(const std::string& name, unsigned int& out) { return GetOpt(name, kUInt, out); }
bool DebugVars::GetStringOpt(const std::string& name, std::string& out) { return GetOpt(name, kString, out); }
bool DebugVars::GetLarkStringOpt(const std::string& name, LarkString& out)
{
    return GetOpt(name, kLarkString, out);
}
bool DebugVars::GetFloatVecOpt(const std::string& name, std::vector<float>& out)
{
    return GetOpt(name, kFloatVec, out);
}

void DebugVars::ParseFloatVec(std::vector<float>& out, const LarkString& text, bool strict)
{
    out.clear();
    const std::string narrow = text.ToStdString();
    StringScanner scanner(narrow, ',');
    for (;;)
    {
        std::string piece = scanner.ReadToken(",", true);
        // Reading stops at the first empty piece the scanner gives.
        if (piece.empty())
            return;
        out.push_back(ParseFloatAttribute(piece, nullptr, strict, 0.0f));
    }
}

}
