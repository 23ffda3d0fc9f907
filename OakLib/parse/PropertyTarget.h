#pragma once
#include <string>

namespace Lark
{

class LarkString;

// Where a properties file's values go: the application's property tables.
// The application implements it and hands itself to the properties parser;
// tests use a recorder.
class PropertyTarget
{
public:
    virtual ~PropertyTarget() = default;
    // Each inserts the id or replaces the value stored under it.
    virtual void SetString(const std::string& id, const LarkString& value) = 0;
    virtual void SetBoolean(const std::string& id, bool value) = 0;
    virtual void SetInteger(const std::string& id, int value) = 0;
    virtual void SetDouble(const std::string& id, double value) = 0;
};

}
