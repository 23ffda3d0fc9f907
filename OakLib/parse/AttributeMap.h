#pragma once
#include "files/FileUtil.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace Lark
{

class DataSync;

// The attributes of one XML element: 8-bit names and values, ordered and
// compared without regard to ASCII case, so "Path" and "path" are one
// attribute.
class AttributeMap
{
public:
    using Map = std::map<std::string, std::string, NoCaseLess>;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;

    AttributeMap() = default;
    // Copies hold the entries only, not the spare nodes.
    AttributeMap(const AttributeMap& other) : mMap(other.mMap) {}
    AttributeMap(AttributeMap&& other) noexcept = default;
    AttributeMap& operator=(const AttributeMap& other)
    {
        mMap = other.mMap;
        return *this;
    }
    AttributeMap& operator=(AttributeMap&& other) noexcept = default;

    // int32 count, then each name and value as a string; reading empties the
    // map first. A count the remaining bytes cannot hold is refused.
    void Sync(DataSync& sync);
    // The value stored under name; an empty one is inserted when absent.
    std::string& GetOrInsert(const std::string& name);
    // The number of entries erased, 0 or 1.
    size_t EraseKey(const std::string& name);
    // Null when absent.
    const std::string* Find(const std::string& name) const;
    // True when the name was new; an existing value is replaced.
    bool Set(const std::string& name, const std::string& value);
    // The same, taking the strings' contents (they are left valid, with
    // unspecified contents and room that may be reused).
    bool Set(std::string&& name, std::string&& value);
    // Adds only when absent; true when added.
    bool Add(const std::string& name, const std::string& value);

    size_t Size() const { return mMap.size(); }
    bool Empty() const { return mMap.empty(); }
    // Keeps the entries' nodes, with their strings' room, for the next
    // entries set, so that a map refilled for every element of a file
    // allocates only while it grows.
    void Clear();
    iterator begin() { return mMap.begin(); }
    iterator end() { return mMap.end(); }
    const_iterator begin() const { return mMap.begin(); }
    const_iterator end() const { return mMap.end(); }
    bool operator==(const AttributeMap& other) const { return mMap == other.mMap; }

private:
    Map mMap;
    std::vector<Map::node_type> mSpare;
};

}
