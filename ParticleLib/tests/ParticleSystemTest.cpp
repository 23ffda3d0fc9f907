/*
 * Tests how ParticleSystem orders, walks, queries, clears and draws its children, using
 * ProbeParticle from ParticleTestSupport.h. ProbeParticle counts its updates, records the system
 * that was current during its update, and can run a test action from inside that update. Each test
 * hands particles allocated with new to a system and then calls Update or Draw. It checks the
 * resulting child order through ChildIds, or checks the probes' counters. Where a test also holds
 * a particle in a RefPtr, a reference count of 1 afterwards shows the system has let go of it.
 */
#include "Emitter.h"
#include "ParticleSystem.h"
#include "ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Lark;
using ParticleTest::ChildIds;
using ParticleTest::ProbeParticle;

namespace
{

// One row of the insertion table: the priorities already present, the added priority and the order
// that should result.
struct PriorityCase
{
    std::vector<int> present;  // priorities already in the system, as ids 1..n
    int added;                 // priority of the new particle (id 100)
    std::vector<int> expected; // ids front to back
};

TEST(ParticleSystem, InsertsByPriorityNewestLastAmongEquals)
{
    // In the first row, ids 1, 2 and 3 carry priorities 5, 1 and 5, and id 100 carries 3. Sorting
    // ascending gives 2 (1), 100 (3), 1 (5), 3 (5). The two 5s keep the order in which they were
    // added, and the last row shows a newcomer going behind its equals.
    const PriorityCase cases[] = {
        {{5, 1, 5}, 3, {2, 100, 1, 3}},     // 5, 1, 5, 3 -> 1, 3, 5 (first), 5
        {{1, 4, 6}, 2, {1, 100, 2, 3}},     // between 1 and 4
        {{}, 7, {100}},
        {{2, 3}, 9, {1, 2, 100}},            // the highest goes to the back
        {{2, 3}, 0, {100, 1, 2}},            // the lowest to the front
        {{4, 4}, 4, {1, 2, 100}},
    };
    for (const PriorityCase& c : cases)
    {
        ParticleSystem system;
        for (size_t i = 0; i < c.present.size(); ++i)
            system.AddParticle(new ProbeParticle(int(i) + 1, c.present[i]));
        system.AddParticle(new ProbeParticle(100, c.added));
        // None of the expected lists has an extra entry, so adding null leaves the order
        // unchanged.
        system.AddParticle(nullptr);
        EXPECT_EQ(ChildIds(system), c.expected) << "adding priority " << c.added;
    }
}

TEST(ParticleSystem, AddParticleNearTakesTheAnchorsPlace)
{
    ParticleSystem system;
    auto* low = new ProbeParticle(1, 1);
    auto* anchor = new ProbeParticle(2, 5);
    system.AddParticle(low);
    system.AddParticle(anchor);
    system.AddParticle(new ProbeParticle(3, 9));

    auto* before = new ProbeParticle(10, 8);
    // The new particle takes the anchor's priority, 5 here instead of 8. It goes in front of the
    // anchor when the flag is true and behind it when false.
    system.AddParticleNear(before, anchor, true);
    EXPECT_EQ(before->mPriority, 5);
    auto* after = new ProbeParticle(11, 0);
    system.AddParticleNear(after, anchor, false);
    EXPECT_EQ(after->mPriority, 5);
    EXPECT_EQ(ChildIds(system), (std::vector<int>{1, 10, 2, 11, 3}));

    // An anchor of another system: a plain priority insert.
    ProbeParticle stranger(99, 0);
    auto* plain = new ProbeParticle(12, 2);
    // The stranger is not a child of this system, so priority 2 is kept and the particle lands
    // between id 1 (priority 1) and id 10 (priority 5).
    system.AddParticleNear(plain, &stranger, true);
    EXPECT_EQ(plain->mPriority, 2);
    EXPECT_EQ(ChildIds(system), (std::vector<int>{1, 12, 10, 2, 11, 3}));
}

// Children added behind the walked one are updated in the same pass, those
// added in front of it in the next.
TEST(ParticleSystem, SiblingsAddedDuringTheWalk)
{
    ParticleSystem system;
    auto* spawner = new ProbeParticle(1, 5);
    ProbeParticle* higher = nullptr;
    ProbeParticle* lower = nullptr;
    spawner->mOnUpdate = [&](ProbeParticle& self)
    {
        // Spawning only on the first update keeps the second Update from adding more particles.
        if (self.mUpdates != 1)
            return;
        higher = new ProbeParticle(2, 9);
        lower = new ProbeParticle(3, 1);
        ParticleBase::GetCurrentSystem()->AddParticle(higher);
        ParticleBase::GetCurrentSystem()->AddParticle(lower);
    };
    system.AddParticle(spawner);
    system.Update();
    ASSERT_NE(higher, nullptr);
    // Priority 9 sorts behind the spawner's 5, so the walk reaches it in the same pass. Priority 1
    // sorts in front of the spawner and is only reached on the next Update.
    EXPECT_EQ(higher->mUpdates, 1);
    EXPECT_EQ(lower->mUpdates, 0);
    system.Update();
    EXPECT_EQ(higher->mUpdates, 2);
    EXPECT_EQ(lower->mUpdates, 1);
}

TEST(ParticleSystem, CurrentSystemAndRootFlagDuringNestedUpdates)
{
    EXPECT_EQ(ParticleBase::GetCurrentSystem(), nullptr);
    ParticleBase::FlagRootSystem(); // nothing to flag

    ParticleSystem board;
    RefPtr<EmitterDesc> desc(new EmitterDesc("Empty"));
    auto* emitter = new Emitter(desc.Get());
    board.AddParticle(emitter);
    auto* inner = new ProbeParticle(1, 0);
    inner->mOnUpdate = [](ProbeParticle&) { ParticleBase::FlagRootSystem(); };
    emitter->AddParticle(inner);

    // The emitter acts as a nested system. The probe inside it sees the emitter as current, yet
    // FlagRootSystem marks the outermost system. Once the walk ends, no system is current.
    board.Update();
    EXPECT_EQ(inner->mSeenSystem, emitter);
    EXPECT_TRUE(board.mRootFlag);
    EXPECT_FALSE(emitter->mRootFlag);
    EXPECT_EQ(ParticleBase::GetCurrentSystem(), nullptr);
}

TEST(ParticleSystem, QueriesByIdSeeOnlyDirectChildren)
{
    ParticleSystem system;
    RefPtr<EmitterDesc> desc(new EmitterDesc("Empty"));
    auto* emitter = new Emitter(desc.Get());
    emitter->AddParticle(new ProbeParticle(7, 0));
    emitter->AddParticle(new ProbeParticle(8, 0));
    system.AddParticle(emitter);
    auto* first = new ProbeParticle(5, 0);
    system.AddParticle(first);
    system.AddParticle(new ProbeParticle(5, 1));

    EXPECT_EQ(system.FindParticle(7), nullptr);
    EXPECT_EQ(system.FindParticle(5), first);
    // FindParticle returns the first matching direct child, while CountById counts every direct
    // child with that id. The ids 7 and 8 inside the emitter are invisible to these queries.
    EXPECT_EQ(system.CountById(5), 2);
    std::vector<ParticleBase*> found;
    EXPECT_TRUE(system.CollectById(5, found));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], first);
    found.clear();
    EXPECT_FALSE(system.CollectById(7, found));
    EXPECT_EQ(system.CountParticles(), 4); // two inside the emitter, two beside it

    system.SetEmitterPositions(30, 40);
    EXPECT_EQ(emitter->mX, 30.0f);
    EXPECT_EQ(emitter->mY, 40.0f);

    // Both id-5 children go, leaving the emitter alone at index 0.
    system.RemoveById(5);
    EXPECT_EQ(system.GetCount(), 1);
    EXPECT_EQ(system.GetParticle(0), emitter);
}

TEST(ParticleSystem, ClearOneEmptiesEmittersAndKeepsThem)
{
    ParticleSystem system;
    RefPtr<EmitterDesc> desc(new EmitterDesc("Empty"));
    auto* a = new Emitter(desc.Get());
    auto* b = new Emitter(desc.Get());
    a->AddParticle(new ProbeParticle(1, 0));
    b->AddParticle(new ProbeParticle(2, 0));
    b->AddParticle(new ProbeParticle(3, 0));
    system.AddParticle(a);
    system.AddParticle(b);
    system.AddParticle(new ProbeParticle(4, 0));

    // Clear(1) empties each emitter but keeps every direct child, the plain probe included.
    // Clear(0) removes them all.
    system.Clear(1);
    EXPECT_EQ(system.GetCount(), 3);
    EXPECT_EQ(a->GetCount(), 0);
    EXPECT_EQ(b->GetCount(), 0);
    system.Clear(0);
    EXPECT_EQ(system.GetCount(), 0);
}

// A child's update may remove its siblings and itself: the walk goes on
// safely (ASan watches), removed children are not updated again, and they
// are gone once the walk ends.
TEST(ParticleSystem, UpdateMayRemoveNeighbours)
{
    // Priorities put the walk in the order before (0), remover (1), the three behind (2), survivor
    // (3). The remover is added last but sorts in at priority 1.
    for (int removeAll : {0, 1})
    {
        ParticleSystem system;
        RefPtr<ProbeParticle> before(new ProbeParticle(3, 0));
        system.AddParticle(before.Get());
        RefPtr<ProbeParticle> remover(new ProbeParticle(3, 1));
        std::vector<RefPtr<ProbeParticle>> behind;
        for (int i = 0; i < 3; ++i)
        {
            behind.emplace_back(new ProbeParticle(3, 2));
            system.AddParticle(behind.back().Get());
        }
        auto* survivor = new ProbeParticle(4, 3);
        system.AddParticle(survivor);
        remover->mOnUpdate = [removeAll](ProbeParticle&)
        {
            ParticleSystem* current = ParticleBase::GetCurrentSystem();
            if (removeAll == 1)
                current->Clear(0);
            else
                current->RemoveById(3); // its own id too
            // Added after the removal: it stays.
            current->AddParticle(new ProbeParticle(5, 9));
        };
        system.AddParticle(remover.Get());

        system.Update();
        // The removal happens at the remover's step, so none of the three behind it is reached.
        // The particle before it has already been updated once.
        EXPECT_EQ(remover->mUpdates, 1);
        for (const RefPtr<ProbeParticle>& p : behind)
            EXPECT_EQ(p->mUpdates, 0);
        EXPECT_EQ(before->mUpdates, 1);
        if (removeAll == 1)
            EXPECT_EQ(ChildIds(system), (std::vector<int>{5}));
        else
            EXPECT_EQ(ChildIds(system), (std::vector<int>{4, 5}));
        // A count of 1 shows the system released its references to the removed children when the
        // walk ended.
        for (const RefPtr<ProbeParticle>& p : behind)
            EXPECT_EQ(p->GetRefCount(), 1); // only the test holds them now
    }
}

TEST(ParticleSystem, FinishedChildrenAreDroppedAfterTheirLastUpdate)
{
    ParticleSystem system;
    // A life of 1 makes the probe's first Update return false, so the system drops it after that
    // update.
    RefPtr<ProbeParticle> shortLived(new ProbeParticle(1, 0, 1));
    system.AddParticle(shortLived.Get());
    system.AddParticle(new ProbeParticle(2, 0, 3));
    // The system still reports true while the life-3 probe remains. That probe returns false on
    // its third update, after which the system is empty.
    EXPECT_TRUE(system.Update());
    EXPECT_EQ(ChildIds(system), (std::vector<int>{2}));
    EXPECT_EQ(shortLived->GetRefCount(), 1);
    system.Update();
    system.Update();
    EXPECT_TRUE(system.IsEmpty());
}

TEST(ParticleSystem, DrawsFrontToBackSoHigherPrioritiesAreOnTop)
{
    ParticleSystem system;
    std::vector<int> drawn;
    // Each id equals its priority, so the draw log shows the draw order directly: ascending
    // priority, with the highest drawn last and therefore on top.
    for (int priority : {3, 0, 1000, 1})
    {
        auto* p = new ProbeParticle(priority, priority);
        p->mDrawLog = &drawn;
        system.AddParticle(p);
    }
    system.Draw(nullptr);
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 3, 1000}));
}

}
