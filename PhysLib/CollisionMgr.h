#pragma once
#include "core/RefCount.h"
#include "core/RefPtr.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace Lark
{

class PhysObj;

// The broad phase of one level: the boxes of all registered objects kept in
// two sorted endpoint lists, the overlapping pairs of moving objects, and
// for each moving object the fixed objects whose boxes overlap its own.
// Holds no references to the objects: remove an object before it dies.
class CollisionMgr
{
public:
    class DynData : public RefCount
    {
    public:
        PhysObj* mObject = nullptr;
        // Fixed objects whose boxes overlap, in the order they were found.
        std::vector<PhysObj*> mCandidates;
        // Registration order; orders the pairs the same way on every run.
        uint64_t mSequence = 0;
    };

    CollisionMgr();
    virtual ~CollisionMgr();
    CollisionMgr(const CollisionMgr&) = delete;
    CollisionMgr& operator=(const CollisionMgr&) = delete;

    // The object's box must already be valid.
    void AddObject(PhysObj* obj);
    void RemoveObject(PhysObj* obj);
    void Clear();
    // Re-sorts, collides overlapping balls, then moves each ball.
    void Update();

    // For tests and tools: the moving pairs in collision order, and the
    // record of a moving object (null when it has none).
    std::vector<std::pair<PhysObj*, PhysObj*>> GetPairs() const;
    const DynData* FindDynData(const PhysObj* obj) const;

private:
    struct Entry
    {
        float* mCoord;
        PhysObj* mObject;
        DynData* mDyn;
        uint8_t mMaxEnd;
    };
    struct PairOrder
    {
        bool operator()(const std::pair<DynData*, DynData*>& a, const std::pair<DynData*, DynData*>& b) const;
    };
    using EntryList = std::vector<std::unique_ptr<Entry>>;

    void AddPair(const Entry& e1, const Entry& e2);
    void RemovePair(const Entry& e1, const Entry& e2);
    void SortList(EntryList& list);
    static void InsertEntry(EntryList& list, std::unique_ptr<Entry> entry);
    static void RemoveEntries(EntryList& list, const PhysObj* obj);
    static void RemoveCandidate(DynData* dyn, const PhysObj* obj);

    EntryList mXList;
    EntryList mYList;
    std::vector<RefPtr<DynData>> mDynList;
    std::set<std::pair<DynData*, DynData*>, PairOrder> mPairs;
    uint64_t mNextSequence = 0;
};

}
