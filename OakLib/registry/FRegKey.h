#pragma once
#include "files/FileUtil.h"
#include "core/RefCount.h"
#include "core/RefPtr.h"

#include <map>
#include <string>

namespace Lark
{
class DataSync;
}

class FRegVal;

// One key of the registry emulation: named subkeys and named values. Names
// compare without regard to ASCII case, so names that differ only in case
// are one entry (kept as first written), and the maps iterate, and the file
// lists them, in that case-blind order.
//
// Key paths are split at each backslash; an empty segment (a doubled or
// trailing backslash) names a subkey with an empty name.
class FRegKey : public Lark::RefCount
{
public:
    using KeyMap = std::map<std::string, Lark::RefPtr<FRegKey>, Lark::NoCaseLess>;
    using ValueMap = std::map<std::string, Lark::RefPtr<FRegVal>, Lark::NoCaseLess>;

    // The key at path below this one; null when a key on the way is missing,
    // unless create is set, which inserts every missing key.
    FRegKey* FindKey(const std::string& path, bool create);
    // Removes the last key of the path, with everything under it, from its
    // parent; false when a key on the path is missing.
    bool DeleteKey(const std::string& path);

    FRegVal* FindValue(const std::string& name) const;
    // The value, inserted empty (type 0) when missing.
    FRegVal* FindOrAddValue(const std::string& name);
    bool DeleteValue(const std::string& name);

    // The key record: has-subkeys and has-values bits (one byte), then
    // when set an int32 count of (name, key record) and of (name, value
    // record) entries, each record in the shared-object form. A tree shares
    // nothing, so reading refuses references back to earlier records.
    // Reading first empties the key.
    void Sync(Lark::DataSync& sync);

    const KeyMap& GetSubKeys() const { return mSubKeys; }
    const ValueMap& GetValues() const { return mValues; }

private:
    KeyMap mSubKeys;
    ValueMap mValues;
};
