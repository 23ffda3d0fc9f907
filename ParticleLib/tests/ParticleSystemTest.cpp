#include "Emitter.h"
#include "ParticleSystem.h"
#include "SimpleParticle.h"

#include <gtest/gtest.h>

namespace Lark
{
namespace
{

class CountingParticle : public ParticleBase
{
public:
    CountingParticle(int id, int priority, int life) : mLife(life)
    {
        SetId(id);
        SetPriority(priority);
    }
    bool Update() override
    {
        mSeenSystem = GetCurrentSystem();
        return --mLife > 0;
    }
    int mLife;
    ParticleSystem* mSeenSystem = nullptr;
};

TEST(ParticleSystem, KeepsPriorityOrderStably)
{
    ParticleSystem s;
    s.AddParticle(new CountingParticle(1, 5, 10));
    s.AddParticle(new CountingParticle(2, 0, 10));
    s.AddParticle(new CountingParticle(3, 5, 10));
    s.AddParticle(nullptr);
    ASSERT_EQ(3, s.GetCount());
    EXPECT_EQ(2, s.GetParticle(0)->GetId());
    EXPECT_EQ(1, s.GetParticle(1)->GetId());
    EXPECT_EQ(3, s.GetParticle(2)->GetId());
}

TEST(ParticleSystem, FindsAndRemovesById)
{
    ParticleSystem s;
    auto* first = new CountingParticle(7, 0, 10);
    s.AddParticle(first);
    s.AddParticle(new CountingParticle(8, 0, 10));
    s.AddParticle(new CountingParticle(7, 1, 10));
    EXPECT_EQ(first, s.FindParticle(7));
    EXPECT_EQ(nullptr, s.FindParticle(9));
    s.RemoveParticlesById(7);
    ASSERT_EQ(1, s.GetCount());
    EXPECT_EQ(8, s.GetParticle(0)->GetId());
    EXPECT_EQ(nullptr, s.FindParticle(7));
}

TEST(ParticleSystem, UpdateRemovesFinishedChildrenAndNamesItself)
{
    ParticleSystem s;
    RefPtr<CountingParticle> shortLived(new CountingParticle(1, 0, 1));
    s.AddParticle(shortLived.Get());
    s.AddParticle(new CountingParticle(2, 0, 3));
    EXPECT_TRUE(s.Update());
    EXPECT_EQ(&s, shortLived->mSeenSystem);
    EXPECT_EQ(nullptr, ParticleBase::GetCurrentSystem());
    ASSERT_EQ(1, s.GetCount());
    EXPECT_EQ(2, s.GetParticle(0)->GetId());
}

TEST(SimpleParticle, EndsWhenAgeReachesLife)
{
    RefPtr<SimpleParticle> p(new SimpleParticle());
    p->mLife = 3;
    EXPECT_TRUE(p->Update());
    EXPECT_TRUE(p->Update());
    EXPECT_FALSE(p->Update());
    RefPtr<SimpleParticle> unlimited(new SimpleParticle());
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(unlimited->Update());
}

TEST(Emitter, KeepsDescriptionPositionAndSize)
{
    EmitterDesc desc("Explosion");
    RefPtr<Emitter> e(new Emitter(&desc));
    EXPECT_EQ(&desc, e->GetDesc());
    EXPECT_FLOAT_EQ(1.0f, e->mSizeFactor);
    EXPECT_EQ("Explosion", e->GetDesc()->GetName());
}

}
}
