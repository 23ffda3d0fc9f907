/*
 * Keeps reference-held children in ascending priority and walks them for Clear, Draw and Update.
 * Each walk raises mWalkDepth and closes with EndWalk; while any walk runs, removal only flags a
 * node and lowers mCount, and the outermost EndWalk unlinks the flagged nodes. Outside walks,
 * removals unlink at once. Lookups, counts and GetParticle pass over flagged nodes, so they agree
 * with mCount.
 */
#include "ParticleSystem.h"

#include "Emitter.h"

namespace Lark
{

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::MarkRemoved(Node& node)
{
    // Outside a walk, or on a node already flagged, nothing changes, so mCount falls once per
    // node; callers outside walks unlink the node themselves.
    if (mWalkDepth > 0 && !node.mRemoved)
    {
        node.mRemoved = true;
        mHasRemoved = true;
        --mCount;
    }
}

void ParticleSystem::EndWalk()
{
    // Only the outermost walk, with something flagged, unlinks: a nested one erasing nodes would
    // pull them from under the outer loop's iterator.
    if (--mWalkDepth > 0 || !mHasRemoved)
        return;
    mHasRemoved = false;
    // Unlinked one by one: a released child's destructor may reach back
    // into this system, which must then see a consistent list.
    for (auto it = mChildren.begin(); it != mChildren.end();)
    {
        if (it->mRemoved)
            it = mChildren.erase(it);
        else
            ++it;
    }
}

void ParticleSystem::Clear(int depth)
{
    if (depth < 1)
    {
        if (mWalkDepth > 0)
        {
            for (Node& node : mChildren)
                MarkRemoved(node);
            return;
        }
        // Swapped out first, so that destructors see an empty system.
        NodeList dropped;
        dropped.swap(mChildren);
        // The references are released when dropped goes out of scope at the return, after mCount
        // is already 0.
        mCount = 0;
        return;
    }
    // Depth 1 or more keeps this list: e.g. Clear(1) leaves every child in place and gives each
    // Clear(0).
    ++mWalkDepth;
    for (Node& node : mChildren)
    {
        if (node.mRemoved)
            continue;
        RefPtr<ParticleBase> held = node.mParticle;
        held->Clear(depth - 1);
    }
    EndWalk();
}

void ParticleSystem::Draw(Graphics* g)
{
    ++mWalkDepth;
    for (Node& node : mChildren)
    {
        if (!node.mRemoved)
            node.mParticle->Draw(g);
    }
    EndWalk();
}

bool ParticleSystem::Update()
{
    UpdateChildren();
    return true;
}

void ParticleSystem::UpdateChildren()
{
    // Reset before the children run, so a set flag after the update comes from this update only.
    mRootFlag = false;
    PushCurrentSystem(this);
    ++mWalkDepth;
    // The next node is read after the call: children added behind the
    // current one are updated in this pass, those added in front of it wait
    // for the next update. The current node stays linked (removals wait for
    // the walk's end), so its particle is held through the call.
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it)
    {
        Node& node = *it;
        if (node.mRemoved)
            continue;
        // A child whose Update returns false is flagged now and unlinked when the walk ends.
        if (!node.mParticle->Update())
            MarkRemoved(node);
    }
    PopCurrentSystem();
    EndWalk();
}

void ParticleSystem::AddParticle(ParticleBase* particle)
{
    if (particle == nullptr)
        return;
    // Steps back past every node with a higher priority and inserts after the last one not above
    // it: with priorities 1, 3, 3, 5, a new 3 goes between the second 3 and the 5.
    const int priority = particle->mPriority;
    auto it = mChildren.end();
    while (it != mChildren.begin())
    {
        auto previous = std::prev(it);
        if (previous->mParticle->mPriority <= priority)
            break;
        it = previous;
    }
    mChildren.insert(it, Node{RefPtr<ParticleBase>(particle), false});
    ++mCount;
}

ParticleSystem::NodeList::iterator ParticleSystem::FindNode(const ParticleBase* particle)
{
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it)
    {
        if (!it->mRemoved && it->mParticle.Get() == particle)
            return it;
    }
    return mChildren.end();
}

void ParticleSystem::AddParticleNear(ParticleBase* particle, ParticleBase* anchor, bool before)
{
    if (particle == nullptr)
        return;
    // A null anchor, or one not found among the unflagged children, falls back to AddParticle.
    auto at = anchor != nullptr ? FindNode(anchor) : mChildren.end();
    if (at == mChildren.end())
    {
        AddParticle(particle);
        return;
    }
    const int anchorPriority = anchor->mPriority;
    if (before)
    {
        // A priority above the anchor's is lowered to it, e.g. 6 before an anchor of 4 becomes 4;
        // a lower one is kept.
        if (particle->mPriority > anchorPriority)
            particle->mPriority = anchorPriority;
        mChildren.insert(at, Node{RefPtr<ParticleBase>(particle), false});
        ++mCount;
        return;
    }
    if (particle->mPriority < anchorPriority)
        particle->mPriority = anchorPriority;
    mChildren.insert(std::next(at), Node{RefPtr<ParticleBase>(particle), false});
    ++mCount;
}

ParticleBase* ParticleSystem::FindParticle(int id) const
{
    for (const Node& node : mChildren)
    {
        if (!node.mRemoved && node.mParticle->mId == id)
            return node.mParticle.Get();
    }
    return nullptr;
}

bool ParticleSystem::CollectById(int id, std::vector<ParticleBase*>& out) const
{
    for (const Node& node : mChildren)
    {
        if (!node.mRemoved && node.mParticle->mId == id)
            out.push_back(node.mParticle.Get());
    }
    return !out.empty();
}

void ParticleSystem::RemoveById(int id)
{
    if (mWalkDepth > 0)
    {
        for (Node& node : mChildren)
        {
            if (!node.mRemoved && node.mParticle->mId == id)
                MarkRemoved(node);
        }
        return;
    }
    // Matching nodes are spliced into dropped, leaving mChildren consistent before their
    // references are released at the end of the function.
    NodeList dropped;
    for (auto it = mChildren.begin(); it != mChildren.end();)
    {
        // Read before the splice: afterwards the node belongs to dropped and incrementing it would
        // walk that list.
        auto next = std::next(it);
        if (it->mParticle->mId == id)
        {
            dropped.splice(dropped.end(), mChildren, it);
            --mCount;
        }
        it = next;
    }
}

int ParticleSystem::CountById(int id) const
{
    int count = 0;
    for (const Node& node : mChildren)
    {
        if (!node.mRemoved && node.mParticle->mId == id)
            ++count;
    }
    return count;
}

int ParticleSystem::CountParticles() const
{
    int count = 0;
    for (const Node& node : mChildren)
    {
        if (node.mRemoved)
            continue;
        // A child system adds its own leaf count, recursively: one plain particle and a child
        // system holding three gives 4.
        if (const auto* system = dynamic_cast<const ParticleSystem*>(node.mParticle.Get()))
            count += system->CountParticles();
        else
            ++count;
    }
    return count;
}

void ParticleSystem::SetEmitterPositions(int x, int y)
{
    for (Node& node : mChildren)
    {
        if (node.mRemoved)
            continue;
        if (auto* emitter = dynamic_cast<Emitter*>(node.mParticle.Get()))
        {
            emitter->mX = static_cast<float>(x);
            emitter->mY = static_cast<float>(y);
        }
    }
}

ParticleBase* ParticleSystem::GetParticle(int index) const
{
    for (const Node& node : mChildren)
    {
        if (node.mRemoved)
            continue;
        // The index counts only unflagged children, matching GetCount; a negative index never
        // reaches 0 and gives null.
        if (index-- == 0)
            return node.mParticle.Get();
    }
    return nullptr;
}

}
