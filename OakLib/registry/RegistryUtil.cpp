/*
 * Wraps the registry's raw value calls into typed reads and writes of single settings. Integers
 * and flags share one 32-bit number value read through ReadNumber, which also refuses values of
 * another type. Strings are read in two calls: a size query, then a copy into a buffer of that
 * size.
 */
#include "registry/RegistryUtil.h"

#include "registry/Registry.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Lark
{

namespace
{

const int kTypeString = 1;
const int kTypeNumber = 4;

bool ReadNumber(const std::string& key, const std::string& name, uint32_t& out)
{
    int type = 0;
    uint32_t number = 0;
    // A larger value of another type overflows these 4 bytes and a smaller one fails the type
    // check; either way out is left alone.
    int length = sizeof(number);
    if (!RegistryReadValue(key, name, &type, &number, &length) || type != kTypeNumber)
        return false;
    out = number;
    return true;
}

}

bool RegistryReadInt(const std::string& key, const std::string& name, int& out)
{
    uint32_t number = 0;
    if (!ReadNumber(key, name, number))
        return false;
    // Numbers are stored unsigned; the cast gives back negative ints, so -1 written as 0xFFFFFFFF
    // reads as -1 again.
    out = static_cast<int>(number);
    return true;
}

bool RegistryReadBool(const std::string& key, const std::string& name, bool& out)
{
    uint32_t number = 0;
    if (!ReadNumber(key, name, number))
        return false;
    out = number != 0;
    return true;
}

bool RegistryReadString(const std::string& key, const std::string& name, std::string& out)
{
    // Ask for the size first, so that a long string is read whole.
    int type = 0;
    int length = 0;
    if (!RegistryReadValue(key, name, &type, nullptr, &length) || type != kTypeString || length < 0)
        return false;
    // The size already counts the terminating zero, so a stored "abc" reports 4 and the buffer
    // gets 5 zeroed bytes.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    int capacity = length;
    // Should the value have grown since the size query, the copy no longer fits and the read
    // answers false instead of giving a cut string.
    if (!RegistryReadValue(key, name, &type, buffer.data(), &capacity) || type != kTypeString)
        return false;
    // strnlen stops at the first zero byte within length, so a string holding a zero after two
    // characters yields those two.
    out.assign(buffer.data(), ::strnlen(buffer.data(), static_cast<size_t>(length)));
    return true;
}

bool RegistryWriteInt(const std::string& key, const std::string& name, int value)
{
    uint32_t number = static_cast<uint32_t>(value);
    return RegistryWriteValue(key, name, kTypeNumber, &number, sizeof(number));
}

bool RegistryWriteBool(const std::string& key, const std::string& name, bool value)
{
    return RegistryWriteInt(key, name, value ? 1 : 0);
}

bool RegistryWriteString(const std::string& key, const std::string& name, const std::string& value)
{
    return RegistryWriteValue(key, name, kTypeString, value.data(), static_cast<int>(value.size()));
}

}
