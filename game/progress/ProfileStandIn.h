/*
 * Declares a profile base class and a high-score list. The profile holds an id, a name, a dirty
 * flag and a checksummed flag, and has empty virtual hooks for the data version, reset and data
 * sync. The list keeps at most five entries ordered by score and then by level, and flags the
 * entry added last as new. It writes or reads itself through a DataSync in one routine that serves
 * both directions.
 */
#pragma once
// STAND-IN, to be replaced by LarkAppFramework/profiles/ (Profile,
// HighScoreList) when that branch is merged. Only what the game profile
// uses, with the same names.
#include "core/RefCount.h"
#include "core/RefPtr.h"
#include "streams/DataSync.h"
#include "text/LarkString.h"

#include <algorithm>
#include <vector>

namespace Lark
{

class Profile : public RefCount
{
public:
    ~Profile() override = default;
    virtual int GetDataVersion() const { return 1; }
    virtual void Reset() {}
    virtual void SyncData(DataSync&) {}

    int GetId() const { return mId; }
    void SetId(int id) { mId = id; }
    const LarkString& GetName() const { return mName; }
    void SetName(const LarkString& name) { mName = name; }
    bool IsDirty() const { return mDirty; }
    void SetDirty(bool dirty) { mDirty = dirty; }
    bool IsChecksummed() const { return mChecksummed; }
    void SetChecksummed(bool on) { mChecksummed = on; }

private:
    bool mDirty = false;
    int mId = 0;
    bool mChecksummed = false;
    LarkString mName;
};

class HighScoreList : public RefCount
{
public:
    struct Entry
    {
        bool mNew = false;
        bool mProvisional = false;
        int mLevel = 0;
        int mScore = 0;
    };
    // Clears every new flag, appends the entry and stable-sorts by score descending, breaking ties
    // by level descending. It trims the list to five and reports whether the new entry is still
    // there. For example, with scores 900 to 500 held, inserting 400 sorts it sixth, pops it, and
    // returns false. A tie on score and level puts the new entry after the older one, because the
    // sort is stable.
    bool Insert(Profile*, int score, int level)
    {
        for (Entry& e : mEntries)
            e.mNew = false;
        Entry entry;
        entry.mNew = true;
        entry.mScore = score;
        entry.mLevel = level;
        mEntries.push_back(entry);
        std::stable_sort(mEntries.begin(), mEntries.end(), [](const Entry& a, const Entry& b) {
            return a.mScore != b.mScore ? a.mScore > b.mScore : a.mLevel > b.mLevel;
        });
        while (int(mEntries.size()) > 5)
            mEntries.pop_back();
        for (Entry& e : mEntries)
            if (e.mNew)
                return true;
        return false;
    }
    void RemoveProvisional()
    {
        mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(), [](const Entry& e) { return e.mProvisional; }),
                       mEntries.end());
    }
    // Flags the entry from the last Insert, if it survived, so that a later RemoveProvisional
    // takes it out again.
    void MarkNewProvisional()
    {
        for (Entry& e : mEntries)
            if (e.mNew)
                e.mProvisional = true;
    }
    // Layout per entry: five flags, byte alignment, the score as a long, then the level as a byte
    // only when the level flag is set. On reading, the entry count is capped at 50. Levels above
    // 255 are written as 255, and the entry keeps the clamped value.
    void Sync(DataSync& sync)
    {
        uint32_t n = uint32_t(mEntries.size());
        sync.SyncLong(n);
        if (sync.IsReading())
            mEntries.assign(std::min<uint32_t>(n, 50), Entry());
        for (Entry& e : mEntries)
        {
            // Only hasLevel affects the layout. The other four flags are written as false, and
            // what is read into them is dropped.
            bool marker = false, hasLevel = e.mLevel != 0, no = false;
            sync.SyncBool(marker);
            sync.SyncBool(hasLevel);
            sync.SyncBool(no);
            sync.SyncBool(no);
            sync.SyncBool(no);
            sync.AlignToByte();
            sync.SyncLong(e.mScore);
            if (hasLevel)
            {
                uint8_t level = uint8_t(std::min(e.mLevel, 255));
                sync.SyncByte(level);
                e.mLevel = level;
            }
        }
    }
    const std::vector<Entry>& GetEntries() const { return mEntries; }

private:
    std::vector<Entry> mEntries;
};

}
