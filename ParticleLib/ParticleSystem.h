#pragma once
#include "ParticleBase.h"
#include "core/RefPtr.h"

#include <list>
#include <vector>

namespace Lark
{

// A particle holding an ordered list of child particles, each by one
// reference: ascending priority from front to back, equal priorities in
// the order they were added. Updated front to back once per game update,
// drawn front to back (so higher priorities are drawn on top).
//
// While the list is being walked (an update or a draw), a child may add
// particles anywhere and may remove children (RemoveById, Clear(0)): the
// removed ones are skipped at once, but unlinked and released only when
// the walk ends, so the walk never steps onto a freed node.
class ParticleSystem : public ParticleBase
{
public:
    ParticleSystem() = default;
    ~ParticleSystem() override;

    // Depth below 1: drops every child. Otherwise keeps the children and
    // clears each with depth - 1.
    void Clear(int depth) override;
    void Draw(Graphics* g) override;
    // Updates the children; always true: a plain system stays until its
    // holder drops it.
    bool Update() override;

    // Takes a reference and inserts by priority, searching from the back
    // (appending the highest priority costs one comparison). Null is
    // ignored.
    void AddParticle(ParticleBase* particle);
    // Inserts directly before or after anchor, taking on the anchor's
    // priority where its own would break the order; as AddParticle when
    // anchor is not a child of this system.
    void AddParticleNear(ParticleBase* particle, ParticleBase* anchor, bool before);
    // The first child with that id, or null; children of child systems are
    // not searched.
    ParticleBase* FindParticle(int id) const;
    // Appends every child with that id (no references taken); true when out
    // is not empty afterwards.
    bool CollectById(int id, std::vector<ParticleBase*>& out) const;
    void RemoveById(int id);
    void RemoveParticlesById(int id) { RemoveById(id); }
    int CountById(int id) const;
    // Leaf particles: child systems count their own.
    int CountParticles() const;
    // Every child that is an Emitter moves to (x, y).
    void SetEmitterPositions(int x, int y);

    // Children, in order (those removed during a walk no longer count).
    int GetCount() const { return mCount; }
    bool IsEmpty() const { return mCount == 0; }
    // The index-th child, or null (walks the list: for tests and tools).
    ParticleBase* GetParticle(int index) const;

    // Cleared at the start of each update; set by FlagRootSystem while this
    // is the outermost system updating. For the system's owner.
    bool mRootFlag = false;

protected:
    // The walk of Update, without its result.
    void UpdateChildren();

private:
    struct Node
    {
        RefPtr<ParticleBase> mParticle;
        bool mRemoved = false; // skipped; unlinked when the walk ends
    };
    using NodeList = std::list<Node>;

    void MarkRemoved(Node& node);
    void EndWalk();
    NodeList::iterator FindNode(const ParticleBase* particle);

    NodeList mChildren;
    int mCount = 0;          // children not removed
    int mWalkDepth = 0;      // walks of this list running (updates and draws)
    bool mHasRemoved = false; // some node waits to be unlinked
};

}
