/*
 * Keeps a sweep-and-prune broad phase. Every object adds a min and a max entry to an x list and to
 * a y list, and each entry points at the object's live box coordinate. Update re-sorts both lists
 * by insertion sort, so each time a max end passes a min end, or the reverse, an overlap is
 * dropped or added. An overlap between two moving objects goes into a set ordered by registration
 * sequence; a fixed object that overlaps a moving one goes on that moving object's candidate list.
 * Update then collides the moving pairs in set order, and after that moves each moving object
 * against its candidates in registration order.
 */
#include "CollisionMgr.h"
#include "PhysObj.h"

#include <algorithm>
#include <utility>

namespace Lark
{

namespace
{

// Intervals are closed on both axes, so boxes that only touch, such as maxX 5 against minX 5,
// count as overlapping.
bool BoxesOverlap(const PhysObj* a, const PhysObj* b)
{
    return a->mMaxX >= b->mMinX && b->mMaxX >= a->mMinX && a->mMaxY >= b->mMinY && b->mMaxY >= a->mMinY;
}

}

// Pairs are stored with the lower sequence first, so the set is ordered by the earlier-registered
// object and then by the later one, never by pointer value.
bool CollisionMgr::PairOrder::operator()(const std::pair<DynData*, DynData*>& a, const std::pair<DynData*, DynData*>& b) const
{
    if (a.first->mSequence != b.first->mSequence)
        return a.first->mSequence < b.first->mSequence;
    return a.second->mSequence < b.second->mSequence;
}

CollisionMgr::CollisionMgr() = default;

CollisionMgr::~CollisionMgr()
{
    Clear();
}

// Pairs hold raw DynData pointers, so the set is emptied before mDynList drops its references.
// mNextSequence keeps counting, so objects added later still get fresh sequence numbers.
void CollisionMgr::Clear()
{
    mPairs.clear();
    mXList.clear();
    mYList.clear();
    mDynList.clear();
}

// Two moving objects make one set entry with the lower sequence first, so the pair is the same
// whichever entry reported it. A moving and a fixed object put the fixed one on the moving one's
// candidate list. Two fixed objects, or an object meeting its own entry, add nothing.
void CollisionMgr::AddPair(const Entry& e1, const Entry& e2)
{
    if (e1.mObject == e2.mObject)
        return;
    if (e1.mDyn != nullptr && e2.mDyn != nullptr)
    {
        DynData* a = e1.mDyn;
        DynData* b = e2.mDyn;
        if (b->mSequence < a->mSequence)
            std::swap(a, b);
        mPairs.insert(std::make_pair(a, b));
        return;
    }
    DynData* dyn = e1.mDyn != nullptr ? e1.mDyn : e2.mDyn;
    if (dyn == nullptr)
        return;
    PhysObj* other = e1.mDyn != nullptr ? e2.mObject : e1.mObject;
    std::vector<PhysObj*>& list = dyn->mCandidates;
    // The search stops the same fixed object from being listed twice when the x sort and the y
    // sort both report the overlap.
    if (std::find(list.begin(), list.end(), other) == list.end())
        list.push_back(other);
}

// Mirrors AddPair with the same ordering of the two records; erasing a pair or candidate that was
// never added does nothing.
void CollisionMgr::RemovePair(const Entry& e1, const Entry& e2)
{
    if (e1.mObject == e2.mObject)
        return;
    if (e1.mDyn != nullptr && e2.mDyn != nullptr)
    {
        DynData* a = e1.mDyn;
        DynData* b = e2.mDyn;
        if (b->mSequence < a->mSequence)
            std::swap(a, b);
        mPairs.erase(std::make_pair(a, b));
        return;
    }
    DynData* dyn = e1.mDyn != nullptr ? e1.mDyn : e2.mDyn;
    if (dyn != nullptr)
        RemoveCandidate(dyn, e1.mDyn != nullptr ? e2.mObject : e1.mObject);
}

void CollisionMgr::RemoveCandidate(DynData* dyn, const PhysObj* obj)
{
    std::vector<PhysObj*>& list = dyn->mCandidates;
    // The gap is filled with the last candidate, so the remaining candidates do not keep their
    // order.
    auto it = std::find(list.begin(), list.end(), obj);
    if (it == list.end())
        return;
    *it = list.back();
    list.pop_back();
}

void CollisionMgr::InsertEntry(EntryList& list, std::unique_ptr<Entry> entry)
{
    // Before the entries of equal coordinate, except that a max end goes
    // after equal min ends: a pair that touches at registration then sits
    // in the order the sort expects and is dropped when the boxes part.
    float c = *entry->mCoord;
    bool maxEnd = entry->mMaxEnd != 0;
    // Example: with entries min 5 then max 5, a new min at 5 lands first, and a new max at 5 lands
    // between them.
    auto it = std::find_if(list.begin(), list.end(), [c, maxEnd](const std::unique_ptr<Entry>& e) {
        return *e->mCoord > c || (*e->mCoord == c && (!maxEnd || e->mMaxEnd != 0));
    });
    list.insert(it, std::move(entry));
}

// A dynamic object gets a DynData with the next sequence number; mDynList holds it, and all four
// of the object's entries point at it.
void CollisionMgr::AddObject(PhysObj* obj)
{
    DynData* dyn = nullptr;
    if (obj->IsDynamic())
    {
        RefPtr<DynData> record(new DynData());
        record->mObject = obj;
        record->mSequence = mNextSequence++;
        dyn = record.Get();
        mDynList.push_back(record);
    }
    std::unique_ptr<Entry> minX(new Entry{&obj->mMinX, obj, dyn, 0});
    // Every registered object has a max entry in mXList, so this loop tests the new box once
    // against every other box. It catches overlaps that exist from the start, which no sort would
    // report because no endpoint has to cross.
    for (const std::unique_ptr<Entry>& e : mXList)
    {
        if (e->mMaxEnd != 0 && BoxesOverlap(e->mObject, obj))
            AddPair(*minX, *e);
    }
    InsertEntry(mXList, std::move(minX));
    InsertEntry(mYList, std::unique_ptr<Entry>(new Entry{&obj->mMinY, obj, dyn, 0}));
    InsertEntry(mXList, std::unique_ptr<Entry>(new Entry{&obj->mMaxX, obj, dyn, 1}));
    InsertEntry(mYList, std::unique_ptr<Entry>(new Entry{&obj->mMaxY, obj, dyn, 1}));
}

// AddObject gives each object exactly one min and one max entry per list, so the scan stops after
// the second match.
void CollisionMgr::RemoveEntries(EntryList& list, const PhysObj* obj)
{
    int removed = 0;
    for (auto it = list.begin(); it != list.end() && removed < 2;)
    {
        if ((*it)->mObject == obj)
        {
            it = list.erase(it);
            ++removed;
        }
        else
            ++it;
    }
}

void CollisionMgr::RemoveObject(PhysObj* obj)
{
    RemoveEntries(mXList, obj);
    RemoveEntries(mYList, obj);
    // Only moving objects have pairs and a DynData. A fixed object appears only in candidate
    // lists, so it is taken out of each of them.
    if (obj->IsDynamic())
    {
        for (auto it = mPairs.begin(); it != mPairs.end();)
        {
            if (it->first->mObject == obj || it->second->mObject == obj)
                it = mPairs.erase(it);
            else
                ++it;
        }
        auto rec = std::find_if(mDynList.begin(), mDynList.end(), [obj](const RefPtr<DynData>& d) { return d->mObject == obj; });
        if (rec != mDynList.end())
            mDynList.erase(rec);
        return;
    }
    for (const RefPtr<DynData>& d : mDynList)
        RemoveCandidate(d.Get(), obj);
}

// Insertion sort, which is quick when coordinates have moved little since the last sort. Only a
// strict decrease causes a swap, so equal coordinates keep the order InsertEntry gave them.
void CollisionMgr::SortList(EntryList& list)
{
    for (size_t i = 1; i < list.size(); ++i)
    {
        size_t j = i;
        float c = *list[j]->mCoord;
        while (j > 0 && c < *list[j - 1]->mCoord)
        {
            Entry& r = *list[j];
            Entry& p = *list[j - 1];
            // A max end moving below a min end means the two boxes no longer meet on this axis, so
            // the pair is removed. A min end moving below a max end can only start an overlap, and
            // it counts only if the boxes also meet on the other axis.
            if (r.mMaxEnd != 0 && p.mMaxEnd == 0)
                RemovePair(p, r);
            else if (r.mMaxEnd == 0 && p.mMaxEnd != 0 && BoxesOverlap(p.mObject, r.mObject))
                AddPair(p, r);
            std::swap(list[j], list[j - 1]);
            --j;
        }
    }
}

void CollisionMgr::Update()
{
    SortList(mXList);
    SortList(mYList);
    // Collision may not change the pair set, but keep the walk safe anyway.
    std::vector<std::pair<DynData*, DynData*>> pairs(mPairs.begin(), mPairs.end());
    // Pairs collide in PairOrder order, earlier-registered object first, so the order never
    // depends on memory addresses.
    for (const auto& pair : pairs)
        pair.first->mObject->CollideDynamic(pair.second->mObject);
    // Each moving object moves only after every pair collision is done; the index loop re-reads
    // the size on each pass.
    for (size_t i = 0; i < mDynList.size(); ++i)
    {
        DynData* dyn = mDynList[i].Get();
        dyn->mObject->MoveAndCollide(dyn->mCandidates);
    }
}

std::vector<std::pair<PhysObj*, PhysObj*>> CollisionMgr::GetPairs() const
{
    std::vector<std::pair<PhysObj*, PhysObj*>> out;
    for (const auto& pair : mPairs)
        out.emplace_back(pair.first->mObject, pair.second->mObject);
    return out;
}

// Linear search over mDynList; a fixed or unregistered object gives null.
const CollisionMgr::DynData* CollisionMgr::FindDynData(const PhysObj* obj) const
{
    for (const RefPtr<DynData>& d : mDynList)
    {
        if (d->mObject == obj)
            return d.Get();
    }
    return nullptr;
}

}
