/*
 * Keeps one element's attributes in a case-insensitive std::map and recycles its nodes. Clear
 * moves every node into mSpare, and both Set overloads take a spare node for a new name before
 * they allocate. Sync uses the same DataSync calls for both directions: writing sends the count
 * and pairs, and reading rebuilds the map from them.
 */
#include "parse/AttributeMap.h"

#include "streams/DataSync.h"

#include <utility>

namespace Lark
{

void AttributeMap::Sync(DataSync& sync)
{
    int count = static_cast<int>(mMap.size());
    // When writing, this sends the map's size; when reading, it overwrites count with the stored
    // value.
    sync.SyncLong(count);
    if (sync.IsWriting())
    {
        for (auto& entry : mMap)
        {
            // The map's key is const, and SyncString takes a string it can fill, so the name is
            // copied first.
            std::string name = entry.first;
            sync.SyncString(name);
            sync.SyncString(entry.second);
        }
        return;
    }
    mMap.clear();
    // Each pair takes at least its two 2-byte lengths.
    if (count < 0 || count > sync.GetReader()->GetBytesLeft() / 4)
        ThrowOakException("AttributeMap: invalid attribute count %d", count);
    for (int i = 0; i < count; ++i)
    {
        std::string name;
        std::string value;
        sync.SyncString(name);
        sync.SyncString(value);
        // If a name appears twice in the data, in any case, the key keeps the first spelling and
        // the value is the last one read.
        mMap[name] = value;
    }
}

std::string& AttributeMap::GetOrInsert(const std::string& name)
{
    return mMap[name];
}

size_t AttributeMap::EraseKey(const std::string& name)
{
    return mMap.erase(name);
}

const std::string* AttributeMap::Find(const std::string& name) const
{
    auto it = mMap.find(name);
    return it == mMap.end() ? nullptr : &it->second;
}

bool AttributeMap::Set(const std::string& name, const std::string& value)
{
    auto place = mMap.lower_bound(name);
    // lower_bound gives the first key not less than name. It is the same attribute only when name
    // is not less than that key either.
    if (place != mMap.end() && !mMap.key_comp()(name, place->first))
    {
        // The name keeps the letter case it was first set with.
        place->second = value;
        return false;
    }
    if (mSpare.empty())
    {
        mMap.emplace_hint(place, name, value);
        return true;
    }
    // The spare node's strings keep their room, so assigning the new text may not allocate.
    Map::node_type node = std::move(mSpare.back());
    mSpare.pop_back();
    node.key() = name;
    node.mapped() = value;
    mMap.insert(place, std::move(node));
    return true;
}

bool AttributeMap::Set(std::string&& name, std::string&& value)
{
    auto place = mMap.lower_bound(name);
    if (place != mMap.end() && !mMap.key_comp()(name, place->first))
    {
        place->second = std::move(value);
        return false;
    }
    if (mSpare.empty())
    {
        mMap.emplace_hint(place, std::move(name), std::move(value));
        return true;
    }
    Map::node_type node = std::move(mSpare.back());
    mSpare.pop_back();
    node.key() = std::move(name);
    node.mapped() = std::move(value);
    mMap.insert(place, std::move(node));
    return true;
}

void AttributeMap::Clear()
{
    while (!mMap.empty())
        mSpare.push_back(mMap.extract(mMap.begin()));
}

bool AttributeMap::Add(const std::string& name, const std::string& value)
{
    return mMap.emplace(name, value).second;
}

}
