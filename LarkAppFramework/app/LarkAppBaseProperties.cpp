// The application's property tables: texts, booleans, integers and doubles
// by id. Every framework message is looked up here with a built-in default,
// so a properties file can change the wording.
#include "app/LarkAppBase.h"

namespace Lark
{

namespace
{
template <typename Map, typename Value>
Value LookUp(const Map& map, const std::string& id, const Value& defaultValue)
{
    auto it = map.find(id);
    return it == map.end() ? defaultValue : it->second;
}
}

void LarkAppBase::SetString(const std::string& id, const LarkString& value)
{
    mStrings[id] = value;
}

void LarkAppBase::SetBoolean(const std::string& id, bool value)
{
    mBoolProps[id] = value;
}

void LarkAppBase::SetInteger(const std::string& id, int32_t value)
{
    mIntProps[id] = value;
}

void LarkAppBase::SetDouble(const std::string& id, double value)
{
    mDoubleProps[id] = value;
}

LarkString LarkAppBase::GetString(const std::string& id) const
{
    return LookUp(mStrings, id, LarkString());
}

LarkString LarkAppBase::GetStringWithDefault(const std::string& id, const LarkString& defaultValue) const
{
    return LookUp(mStrings, id, defaultValue);
}

std::string LarkAppBase::GetNarrowString(const std::string& id, const std::string& defaultValue) const
{
    auto it = mStrings.find(id);
    return it == mStrings.end() ? defaultValue : it->second.ToStdString();
}

std::string LarkAppBase::GetNarrowStringOrEmpty(const std::string& id) const
{
    return GetNarrowString(id, std::string());
}

bool LarkAppBase::GetBoolean(const std::string& id) const
{
    return LookUp(mBoolProps, id, false);
}

int32_t LarkAppBase::GetInteger(const std::string& id) const
{
    return LookUp(mIntProps, id, int32_t(0));
}

double LarkAppBase::GetDouble(const std::string& id) const
{
    return LookUp(mDoubleProps, id, 0.0);
}

bool LarkAppBase::GetBooleanWithDefault(const std::string& id, bool defaultValue) const
{
    return LookUp(mBoolProps, id, defaultValue);
}

int32_t LarkAppBase::GetIntegerWithDefault(const std::string& id, int32_t defaultValue) const
{
    return LookUp(mIntProps, id, defaultValue);
}

double LarkAppBase::GetDoubleWithDefault(const std::string& id, double defaultValue) const
{
    return LookUp(mDoubleProps, id, defaultValue);
}

}
