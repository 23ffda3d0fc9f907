#pragma once
#include <string>

namespace Lark
{

// Shortcuts over the registry emulation (Registry.h) for single settings:
// a key path (backslash-separated) and a value name. Numbers and flags are
// 32-bit number values (type 4), strings string values (type 1, stored
// without a terminator). A read answers false, leaving out alone, when the
// value is missing or of another type.
bool RegistryReadInt(const std::string& key, const std::string& name, int& out);
bool RegistryReadBool(const std::string& key, const std::string& name, bool& out);
// The whole string, cut at its first zero byte.
bool RegistryReadString(const std::string& key, const std::string& name, std::string& out);
bool RegistryWriteInt(const std::string& key, const std::string& name, int value);
bool RegistryWriteBool(const std::string& key, const std::string& name, bool value);
bool RegistryWriteString(const std::string& key, const std::string& name, const std::string& value);

}
