/*
 * Tests a collision manager that keeps pairs of overlapping dynamic objects and, for each dynamic
 * object, a list of overlapping fixed candidates. A hand-placed box type stands in for real
 * objects: its bounds are set directly and it records which objects it was asked to collide with.
 * After each update, a brute-force checker rebuilds the expected pairs and candidate sets from the
 * raw box bounds and compares them with the manager's. Further tests pin pairing at registration
 * for boxes that only touch, the removal order of candidates, and pair order by registration. The
 * last two tests use real segments, a peg and balls to check that balls stay inside a closed
 * square and that two equally seeded scenes match bit for bit.
 */
#include "CollisionMgr.h"
#include "Ball.h"
#include "Line.h"
#include "Peg.h"
#include "PhysObj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

using namespace Lark;

namespace
{

// A box that the test moves by hand; moving boxes are dynamic and answer
// the collision step with nothing.
class TestBox : public PhysObj
{
public:
    // IsDynamic reports this flag, and the brute-force checker uses the same flag to decide
    // whether an overlap belongs in the pairs or in a candidate list.
    explicit TestBox(bool dynamic) : PhysObj(kShapePeg), mDynamic(dynamic) {}
    bool IsDynamic() const override { return mDynamic; }
    Vec2 GetPosition() const override { return Vec2(mMinX, mMinY); }
    // Moves only the min corner and keeps the current width and height.
    void SetPosition(const Vec2* p) override { Place(p->x, p->y, mMaxX - mMinX, mMaxY - mMinY); }
    // Records each partner in call order so the order test can see who was asked about whom;
    // returning false reports no contact.
    bool CollideDynamic(PhysObj* other) override { mCollided.push_back(other); return false; }
    // Sets the bounds directly: Place(10, 0, 10, 10) gives x from 10 to 20 and y from 0 to 10.
    void Place(float x, float y, float w, float h)
    {
        mMinX = x;
        mMaxX = x + w;
        mMinY = y;
        mMaxY = y + h;
    }
    bool mDynamic;
    std::vector<PhysObj*> mCollided;
};

// Uses closed intervals on both axes, so boxes that only share an edge count as overlapping: x
// 0..10 and 10..20 overlap at x = 10.
bool Overlap(const PhysObj* a, const PhysObj* b)
{
    return a->mMaxX >= b->mMinX && b->mMaxX >= a->mMinX && a->mMaxY >= b->mMinY && b->mMaxY >= a->mMinY;
}

using ObjPair = std::pair<PhysObj*, PhysObj*>;

// std::minmax turns each pair into (lower pointer, higher pointer), and the set drops duplicates,
// so the comparison ignores order both within and between pairs.
std::set<ObjPair> Unordered(const std::vector<ObjPair>& pairs)
{
    std::set<ObjPair> out;
    for (const ObjPair& p : pairs)
        out.insert(std::minmax(p.first, p.second));
    return out;
}

void CheckAgainstBruteForce(const CollisionMgr& mgr, const std::vector<RefPtr<TestBox>>& live)
{
    std::set<ObjPair> expectedPairs;
    for (size_t i = 0; i < live.size(); ++i)
    {
        for (size_t j = i + 1; j < live.size(); ++j)
        {
            // Only dynamic-dynamic overlaps are expected as pairs; dynamic-fixed overlaps go to
            // candidates instead, and fixed-fixed overlaps are expected nowhere.
            if (live[i]->mDynamic && live[j]->mDynamic && Overlap(live[i].Get(), live[j].Get()))
                expectedPairs.insert(std::minmax<PhysObj*>(live[i].Get(), live[j].Get()));
        }
    }
    ASSERT_EQ(Unordered(mgr.GetPairs()), expectedPairs);
    for (const RefPtr<TestBox>& d : live)
    {
        if (!d->mDynamic)
            continue;
        std::set<PhysObj*> expected;
        for (const RefPtr<TestBox>& f : live)
        {
            if (!f->mDynamic && Overlap(d.Get(), f.Get()))
                expected.insert(f.Get());
        }
        const CollisionMgr::DynData* dyn = mgr.FindDynData(d.Get());
        ASSERT_NE(dyn, nullptr);
        // The size check catches repeated entries in mCandidates, which the set comparison below
        // would merge away.
        ASSERT_EQ(dyn->mCandidates.size(), expected.size());
        ASSERT_EQ(std::set<PhysObj*>(dyn->mCandidates.begin(), dyn->mCandidates.end()), expected);
    }
}

}

// Of the 40 boxes, those with i % 3 == 0 are dynamic (14 boxes) and the other 26 are fixed; there
// are 300 frames, and one random box is removed on each of frames 49, 99, ..., 299.
TEST(CollisionMgr, MatchesBruteForceOverRandomMovingBoxes)
{
    // A fixed seed makes any failing frame reproducible.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> pos(0.0f, 400.0f);
    std::uniform_real_distribution<float> size(5.0f, 60.0f);
    std::uniform_real_distribution<float> step(-9.0f, 9.0f);
    CollisionMgr mgr;
    std::vector<RefPtr<TestBox>> live;
    for (int i = 0; i < 40; ++i)
    {
        RefPtr<TestBox> box(new TestBox(i % 3 == 0));
        box->Place(pos(rng), pos(rng), size(rng), size(rng));
        mgr.AddObject(box.Get());
        live.push_back(box);
    }
    CheckAgainstBruteForce(mgr, live);
    for (int frame = 0; frame < 300; ++frame)
    {
        for (RefPtr<TestBox>& b : live)
        {
            // Fixed boxes also move, on every frame divisible by 4, so the manager must notice
            // moved fixed objects as well as moved dynamic ones.
            if (b->mDynamic || frame % 4 == 0)
                b->Place(b->mMinX + step(rng), b->mMinY + step(rng), b->mMaxX - b->mMinX, b->mMaxY - b->mMinY);
        }
        if (frame % 50 == 49)
        {
            // Removal must leave no pair or candidate behind.
            size_t victim = rng() % live.size();
            mgr.RemoveObject(live[victim].Get());
            // The box is also dropped from live so that the brute-force set matches what the
            // manager still holds.
            live.erase(live.begin() + static_cast<long>(victim));
        }
        mgr.Update();
        CheckAgainstBruteForce(mgr, live);
        // An ASSERT inside the helper only returns from the helper, so this stops the loop and
        // reports the failing frame.
        if (HasFatalFailure())
            FAIL() << "frame " << frame;
    }
}

// Box a spans x 0..10 and b spans x 10..20, so they touch at x = 10 and form one pair. The peg
// spans x 15..20 and y 10..15, so it touches b's bottom edge but lies outside a's x range. All of
// this must hold right after AddObject, with no Update call.
TEST(CollisionMgr, TouchingBoxesPairAtRegistration)
{
    CollisionMgr mgr;
    RefPtr<TestBox> a(new TestBox(true)), b(new TestBox(true)), peg(new TestBox(false));
    a->Place(0, 0, 10, 10);
    b->Place(10, 0, 10, 10);
    peg->Place(15, 10, 5, 5);
    mgr.AddObject(a.Get());
    mgr.AddObject(peg.Get());
    mgr.AddObject(b.Get());
    ASSERT_EQ(mgr.GetPairs().size(), 1u);
    ASSERT_EQ(mgr.FindDynData(b.Get())->mCandidates.size(), 1u);
    EXPECT_EQ(mgr.FindDynData(a.Get())->mCandidates.size(), 0u);

    // Leaving the peg's box along x drops it at the next sort.
    b->Place(-30, 0, 10, 10);
    // Box b at x -30..-20 now misses the peg's x range 15..20.
    mgr.Update();
    EXPECT_EQ(mgr.FindDynData(b.Get())->mCandidates.size(), 0u);

    // A pair formed by touching ends parts when the boxes part.
    RefPtr<TestBox> c(new TestBox(true)), edgePeg(new TestBox(false));
    // Box c ends at x = 210, where edgePeg begins, so the touch alone makes edgePeg a candidate;
    // moving c to 150..160 opens a gap.
    c->Place(200, 0, 10, 10);
    edgePeg->Place(210, 0, 5, 5);
    mgr.AddObject(edgePeg.Get());
    mgr.AddObject(c.Get());
    ASSERT_EQ(mgr.FindDynData(c.Get())->mCandidates.size(), 1u);
    c->Place(150, 0, 10, 10);
    mgr.Update();
    EXPECT_EQ(mgr.FindDynData(c.Get())->mCandidates.size(), 0u);
    mgr.RemoveObject(c.Get());

    // Once a is gone, no pair may remain and a has no dynamic data; the second removal checks that
    // an unregistered object is ignored.
    mgr.RemoveObject(a.Get());
    EXPECT_TRUE(mgr.GetPairs().empty());
    EXPECT_EQ(mgr.FindDynData(a.Get()), nullptr);
    mgr.RemoveObject(a.Get());  // not registered: nothing happens
}

// The ball's box (0..100 on both axes) overlaps all three fixed boxes at x 0, 10 and 20. These
// were registered first, so the list follows their order; removing fixed[0] moves the last entry
// into slot 0, giving {fixed[2], fixed[1]}.
TEST(CollisionMgr, RemovingAFixedObjectMovesTheLastCandidateIntoItsPlace)
{
    CollisionMgr mgr;
    RefPtr<TestBox> ball(new TestBox(true));
    ball->Place(0, 0, 100, 100);
    std::vector<RefPtr<TestBox>> fixed;
    for (int i = 0; i < 3; ++i)
    {
        fixed.emplace_back(new TestBox(false));
        fixed.back()->Place(10.0f * i, 10, 5, 5);
        mgr.AddObject(fixed.back().Get());
    }
    mgr.AddObject(ball.Get());
    // This reference is read again after RemoveObject, so the test expects the ball's candidate
    // vector to stay in place while a fixed object is removed.
    const std::vector<PhysObj*>& list = mgr.FindDynData(ball.Get())->mCandidates;
    ASSERT_EQ(list, (std::vector<PhysObj*>{fixed[0].Get(), fixed[1].Get(), fixed[2].Get()}));
    mgr.RemoveObject(fixed[0].Get());
    EXPECT_EQ(list, (std::vector<PhysObj*>{fixed[2].Get(), fixed[1].Get()}));
}

// The three boxes start at x 2, 1 and 0 with width 10, so all three overlap. Pairs are expected in
// registration order with the earlier-registered box first, and CollideDynamic is called on that
// box with the later one as argument.
TEST(CollisionMgr, PairsCollideInRegistrationOrder)
{
    CollisionMgr mgr;
    std::vector<RefPtr<TestBox>> balls;
    for (int i = 0; i < 3; ++i)
        balls.emplace_back(new TestBox(true));
    // Registered last-made first, so address order cannot decide.
    for (int i = 2; i >= 0; --i)
    {
        balls[i]->Place(static_cast<float>(i), 0, 10, 10);
        mgr.AddObject(balls[i].Get());
    }
    mgr.Update();
    std::vector<ObjPair> expected{{balls[2].Get(), balls[1].Get()},
                                  {balls[2].Get(), balls[0].Get()},
                                  {balls[1].Get(), balls[0].Get()}};
    EXPECT_EQ(mgr.GetPairs(), expected);
    EXPECT_EQ(balls[2]->mCollided, (std::vector<PhysObj*>{balls[1].Get(), balls[0].Get()}));
    EXPECT_EQ(balls[1]->mCollided, (std::vector<PhysObj*>{balls[0].Get()}));
}

namespace
{

// Builds a closed square of four segments from 100 to 500 on both axes, a peg at (300, 350), and
// three balls from a seeded generator.
struct BoxScene
{
    CollisionMgr mgr;
    std::vector<RefPtr<PhysObj>> objects;
    std::vector<RefPtr<Ball>> balls;

    explicit BoxScene(uint32_t seed)
    {
        // Each row is x0, y0, x1, y1, and each segment ends where the next begins, closing the
        // square.
        const float w[4][4] = {{100, 500, 100, 100}, {100, 100, 500, 100}, {500, 100, 500, 500}, {500, 500, 100, 500}};
        for (const auto& s : w)
            Add(RefPtr<PhysObj>(new Line(s[0], s[1], s[2], s[3])));
        RefPtr<Peg> peg(new Peg());
        Vec2 c(300, 350);
        peg->SetPosition(&c);
        Add(peg);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> at(130.0f, 470.0f);
        std::uniform_real_distribution<float> speed(-6.0f, 6.0f);
        for (int i = 0; i < 3; ++i)
        {
            RefPtr<Ball> ball(new Ball());
            // Starting y runs from 130 * 0.4 + 120 = 172 to 470 * 0.4 + 120 = 308, above the peg
            // at y 350; x runs from 130 to 470, and each velocity component from -6 to 6.
            Vec2 p(at(rng), at(rng) * 0.4f + 120.0f);
            ball->SetVelocity(speed(rng), speed(rng));
            ball->SetPosition(&p);
            balls.push_back(ball);
            Add(ball);
        }
    }

    void Add(const RefPtr<PhysObj>& obj)
    {
        objects.push_back(obj);
        mgr.AddObject(obj.Get());
    }

    // Runs each phase over every object before the next phase starts, then refreshes the manager
    // after all positions have changed.
    void Step()
    {
        for (const RefPtr<PhysObj>& o : objects)
            o->BeginStep();
        for (const RefPtr<PhysObj>& o : objects)
            o->Update();
        for (const RefPtr<PhysObj>& o : objects)
            o->EndStep();
        mgr.Update();
    }
};

}

TEST(CollisionMgr, BallsNeverLeaveAClosedBox)
{
    BoxScene scene(7);
    for (int i = 0; i < 100000; ++i)
    {
        scene.Step();
        for (const RefPtr<Ball>& b : scene.balls)
        {
            Vec2 p = b->GetPosition();
            // The bounds are strict, so a ball resting exactly on a wall line also fails.
            ASSERT_TRUE(p.x > 100.0f && p.x < 500.0f && p.y > 100.0f && p.y < 500.0f)
                << "update " << i << " at " << p.x << ", " << p.y;
        }
    }
}

TEST(CollisionMgr, OneSeededSceneRepeatsBitForBit)
{
    BoxScene a(99), b(99);
    for (int i = 0; i < 2000; ++i)
    {
        a.Step();
        b.Step();
    }
    for (size_t i = 0; i < a.balls.size(); ++i)
    {
        Vec2 pa = a.balls[i]->GetPosition(), pb = b.balls[i]->GetPosition();
        // memcmp demands identical bits rather than near-equal values, so even a sign-of-zero
        // difference fails.
        EXPECT_EQ(std::memcmp(&pa, &pb, sizeof(Vec2)), 0);
    }
}
