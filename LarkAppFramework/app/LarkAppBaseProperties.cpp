// The application's property tables: texts, booleans, integers and doubles
// by id. Every framework message is looked up here with a built-in default,
// so a properties file can change the wording.
//
// Properties files are XML ("Properties" root) read through the properties
// parser; a ".sig" file beside one can hold the keyed digest of its bytes.
#include "app/LarkAppBase.h"

#include "resources/ResourceManager.h"

#include "text/AsciiChar.h"
#include "streams/Buffer.h"
#include "streams/MD5.h"
#include "parse/PropertiesParser.h"
#include "parse/PropertyTarget.h"
#include "debug/Trace.h"

#include <cstdlib>

#include <cstring>
#include <functional>
#include <vector>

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

// Holds the values of one file until it has parsed to its end, so that a
// file with an error changes no property at all.
class StagedProperties : public PropertyTarget
{
public:
    void SetString(const std::string& id, const LarkString& value) override
    {
        mSets.push_back([id, value](LarkAppBase& app) { app.SetString(id, value); });
    }
    void SetBoolean(const std::string& id, bool value) override
    {
        mSets.push_back([id, value](LarkAppBase& app) { app.SetBoolean(id, value); });
    }
    void SetInteger(const std::string& id, int value) override
    {
        mSets.push_back([id, value](LarkAppBase& app) { app.SetInteger(id, value); });
    }
    void SetDouble(const std::string& id, double value) override
    {
        mSets.push_back([id, value](LarkAppBase& app) { app.SetDouble(id, value); });
    }

    // In file order, so the last value of an id wins.
    void ApplyTo(LarkAppBase& app) const
    {
        for (const auto& set : mSets)
            set(app);
    }

private:
    std::vector<std::function<void(LarkAppBase&)>> mSets;
};
}

bool LarkAppBase::LoadProperties(const std::string& fileName, bool required, bool checkSignature, bool noRecord)
{
    Buffer buffer;
    if (!ReadBufferFromFile(fileName, buffer, noRecord))
    {
        if (!required)
            return true;
        PopupError(GetStringWithDefault("UNABLE_OPEN_PROPERTIES", "Unable to open properties file ") + fileName,
                   false);
        return false;
    }
    if (checkSignature && !CheckSignature(buffer, fileName))
    {
        PopupError(GetStringWithDefault("PROPERTIES_SIG_FAILED", "Signature check failed on ") + fileName + "'",
                   false);
        return false;
    }
    StagedProperties staged;
    PropertiesParser parser(&staged);
    if (!parser.ParsePropertiesBuffer(buffer))
    {
        PopupError(parser.GetErrorText(), false);
        return false;
    }
    staged.ApplyTo(*this);
    return true;
}

bool LarkAppBase::LoadDefaultProperties()
{
    return LoadProperties("properties/default.xml", true, false, false);
}

void LarkAppBase::LoadResourceManifest()
{
    if (!mResourceManager->ParseResourcesFile("properties/resources.xml"))
        ShowResourceError(mResourceManager->GetErrorText(), true);
}

bool LarkAppBase::ApplyFileKeySetting()
{
    // The key detects damage; it proves nothing about who wrote a file. It is
    // a setting so that a build can use its own, and it is never written to
    // any log or file, not even in an error.
    const char* text = std::getenv("GLIMMER_FILE_KEY");
    if (text == nullptr)
        return true;
    const size_t length = std::strlen(text);
    std::vector<uint8_t> key;
    bool valid = length > 0 && length % 2 == 0 && length <= 2 * 1024;
    for (size_t i = 0; valid && i < length; i += 2)
    {
        const int high = AsciiHexValue(AsciiCode(text[i]));
        const int low = AsciiHexValue(AsciiCode(text[i + 1]));
        valid = high >= 0 && low >= 0;
        key.push_back(uint8_t(high * 16 + low));
    }
    if (!valid)
    {
        TracePrintf("GLIMMER_FILE_KEY is not 1 to 1024 bytes written as hex digits; the built-in key is used\n");
        ResetHmacMd5Key();
        return false;
    }
    SetHmacMd5Key(key.data(), key.size());
    return true;
}

bool LarkAppBase::CheckSignature(const Buffer& buffer, const std::string& fileName)
{
    Buffer signature;
    if (!ReadBufferFromFile(fileName + ".sig", signature, false))
        return false;
    const Buffer digest = buffer.GetKeyedDigest();
    return signature.GetDataLen() == digest.GetDataLen() && digest.GetDataLen() > 0 &&
           std::memcmp(signature.GetDataPtr(), digest.GetDataPtr(), size_t(digest.GetDataLen())) == 0;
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
