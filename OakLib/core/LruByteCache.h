#pragma once
#include <cstddef>
#include <list>
#include <map>
#include <utility>
#include <vector>

namespace Lark
{

// A cache of values by key, bounded by the bytes the caller counts for each
// value and by a number of entries: when an insertion goes past either
// bound, the least recently found or inserted entries are dropped. A value
// larger than the byte bound on its own is not kept. Where dropping a value
// must not happen inside its owner's lock, the calls that drop take a list
// that receives the dropped values instead. Not locked: its owner guards it.
template <typename Key, typename Value>
class LruByteCache
{
public:
    using Dropped = std::vector<Value>;

    LruByteCache(size_t maxBytes, size_t maxEntries) : mMaxBytes(maxBytes), mMaxEntries(maxEntries) {}

    // The value kept for key, made the most recently used; null when none.
    Value* Find(const Key& key)
    {
        auto found = mIndex.find(key);
        if (found == mIndex.end())
            return nullptr;
        mOrder.splice(mOrder.begin(), mOrder, found->second);
        return &found->second->mValue;
    }
    // Keeps value for key (replacing one kept before), as the most recently
    // used; false, keeping nothing, when bytes alone exceed the bound.
    bool Insert(const Key& key, Value value, size_t bytes, Dropped* dropped = nullptr)
    {
        EraseRange(key, key, dropped);
        if (bytes > mMaxBytes || mMaxEntries == 0)
            return false;
        while (!mOrder.empty() && (mBytes + bytes > mMaxBytes || mOrder.size() >= mMaxEntries))
            EraseRange(mOrder.back().mKey, mOrder.back().mKey, dropped);
        mOrder.push_front(Entry{key, std::move(value), bytes});
        mIndex.emplace(key, mOrder.begin());
        mBytes += bytes;
        return true;
    }
    // Drops the entries whose keys lie from first to last, both included.
    void EraseRange(const Key& first, const Key& last, Dropped* dropped = nullptr)
    {
        auto from = mIndex.lower_bound(first);
        auto to = mIndex.upper_bound(last);
        for (auto it = from; it != to; ++it)
        {
            mBytes -= it->second->mBytes;
            if (dropped != nullptr)
                dropped->push_back(std::move(it->second->mValue));
            mOrder.erase(it->second);
        }
        mIndex.erase(from, to);
    }
    void Clear()
    {
        mIndex.clear();
        mOrder.clear();
        mBytes = 0;
    }

    size_t GetEntryCount() const { return mOrder.size(); }
    size_t GetBytes() const { return mBytes; }

private:
    struct Entry
    {
        Key mKey;
        Value mValue;
        size_t mBytes;
    };

    size_t mMaxBytes;
    size_t mMaxEntries;
    size_t mBytes = 0;
    std::list<Entry> mOrder; // the most recently used first
    std::map<Key, typename std::list<Entry>::iterator> mIndex;
};

}
