#include "registry/FRegKey.h"

#include "streams/DataSync.h"
#include "registry/FRegVal.h"

using Lark::DataSync;
using Lark::RefPtr;

namespace
{

const char kSeparator = '\\';

// The first segment of path, and in rest what follows its backslash; false
// when the path has no further segment.
bool SplitFirst(const std::string& path, std::string& first, std::string& rest)
{
    size_t cut = path.find(kSeparator);
    if (cut == std::string::npos)
    {
        first = path;
        rest.clear();
        return false;
    }
    first = path.substr(0, cut);
    rest = path.substr(cut + 1);
    return true;
}

// Each entry takes at least its u16 name length and its int32 reference.
const int64_t kMinEntryBytes = 6;

int32_t ReadEntryCount(DataSync& sync)
{
    int32_t count = 0;
    sync.SyncLong(count);
    if (count < 0 || count * kMinEntryBytes > sync.GetReader()->GetBytesLeft())
        Lark::ThrowOakException("DataReader: attempt to read past end.");
    return count;
}

// The subkeys or the values of a key: an int32 count, then each name with
// its record in the shared-object form.
template<class Map>
void SyncNamedRecords(DataSync& sync, Map& records)
{
    if (sync.IsWriting())
    {
        int32_t count = static_cast<int32_t>(records.size());
        sync.SyncLong(count);
        for (auto& entry : records)
        {
            std::string name = entry.first;
            sync.SyncString(name);
            sync.SyncRefCountUnshared(entry.second);
        }
        return;
    }
    int32_t count = ReadEntryCount(sync);
    for (int32_t i = 0; i < count; ++i)
    {
        std::string name;
        typename Map::mapped_type record;
        sync.SyncString(name);
        sync.SyncRefCountUnshared(record);
        // A null entry would only stand in the way of look-ups.
        if (record)
            records[name] = record;
    }
}

}

FRegKey* FRegKey::FindKey(const std::string& path, bool create)
{
    FRegKey* key = this;
    std::string rest = path;
    std::string segment;
    bool more = true;
    while (more)
    {
        more = SplitFirst(std::string(rest), segment, rest);
        auto found = key->mSubKeys.find(segment);
        if (found == key->mSubKeys.end())
        {
            if (!create)
                return nullptr;
            found = key->mSubKeys.emplace(segment, RefPtr<FRegKey>(new FRegKey())).first;
        }
        key = found->second.Get();
    }
    return key;
}

bool FRegKey::DeleteKey(const std::string& path)
{
    FRegKey* parent = this;
    size_t cut = path.rfind(kSeparator);
    if (cut != std::string::npos)
    {
        parent = FindKey(path.substr(0, cut), false);
        if (parent == nullptr)
            return false;
    }
    std::string last = cut == std::string::npos ? path : path.substr(cut + 1);
    return parent->mSubKeys.erase(last) > 0;
}

FRegVal* FRegKey::FindValue(const std::string& name) const
{
    auto found = mValues.find(name);
    return found == mValues.end() ? nullptr : found->second.Get();
}

FRegVal* FRegKey::FindOrAddValue(const std::string& name)
{
    RefPtr<FRegVal>& slot = mValues[name];
    if (!slot)
        slot = new FRegVal();
    return slot.Get();
}

bool FRegKey::DeleteValue(const std::string& name)
{
    return mValues.erase(name) > 0;
}

void FRegKey::Sync(DataSync& sync)
{
    if (sync.IsReading())
    {
        mSubKeys.clear();
        mValues.clear();
    }
    bool hasSubKeys = !mSubKeys.empty();
    bool hasValues = !mValues.empty();
    sync.SyncBool(hasSubKeys);
    sync.SyncBool(hasValues);
    sync.AlignToByte();
    if (hasSubKeys)
        SyncNamedRecords(sync, mSubKeys);
    if (hasValues)
        SyncNamedRecords(sync, mValues);
}
