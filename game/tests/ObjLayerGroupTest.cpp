/*
 * Tests the per-object layer positions and the level's layer manager that drives them. MakeLayered
 * builds a GroupObj whose layer group stores n positions and shows the first. The manager tests
 * add that object to a LevelInstance and read the group's current index after each Advance, Update
 * or OnStartShot, so the manager's stepping is seen through the group. The group tests drive moves
 * through GoToPosition and the object's Update, and check how editor indexes are handled. Both
 * classes are round-tripped through DataSync with WriteAt and ReadAt, including hand-built damaged
 * streams and older stream versions.
 */
#include "objects/ObjLayerGroup.h"
#include "Ball.h"
#include "ObjectTestHelpers.h"
#include "core/OakException.h"
#include "objects/GameObj.h"
#include "objects/ObjLayerMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Lark;

namespace
{

// Float pi, used for the expected mid-turn angle 2*pi - 3 in TurnsTheShortWay.
constexpr float kPi = 3.1415927f;

// A group object with n stored positions at x = 0, 10, 20, ...
RefPtr<GroupObj> MakeLayered(int n)
{
    RefPtr<GroupObj> obj(new GroupObj());
    ObjLayerGroup* group = obj->GetGameObj()->GetOrCreateObjLayerGroup();
    group->SetPositionCount(n);
    for (int i = 0; i < n; ++i)
    {
        // SetEntryPosition writes into the position chosen by the preceding SelectPosition, so the
        // selection must come first.
        group->SelectPosition(i);
        group->SetEntryPosition(10.0f * i, 0.0f);
    }
    // Reselecting 0 and applying it puts the object at x = 0, so GetCurrent reads 0 before any
    // Advance.
    group->SelectPosition(0);
    group->ApplyCurrent();
    return obj;
}

ObjLayerGroup* GroupOf(const RefPtr<GroupObj>& obj)
{
    return obj->GetGameObj()->GetLayerGroup();
}

}

// The layers a level visits as the manager advances from layer 0.
TEST(ObjLayerMgr, VisitsLayersInLoopOrBackAndForth)
{
    struct Case
    {
        int count;
        bool pingPong;
        std::vector<int> visits;
    };
    // Ping-pong turns back at each end instead of wrapping. With 3 layers a loop goes 0,1,2,0
    // while ping-pong goes 0,1,2,1,0,1. With 2 layers both modes look alike, and with 1 layer both
    // stay on 0.
    const Case cases[] = {
        {3, false, {0, 1, 2, 0, 1}},
        {3, true, {0, 1, 2, 1, 0, 1}},
        {2, true, {0, 1, 0, 1}},
        {1, true, {0, 0, 0}},
        {1, false, {0, 0}},
    };
    for (const Case& c : cases)
    {
        RefPtr<LevelInstance> level(new LevelInstance(nullptr));
        RefPtr<GroupObj> obj = MakeLayered(c.count);
        level->AddObject(obj.Get());
        ObjLayerMgr& mgr = *level->GetLayerMgr();
        // The manager's layer count is set apart from the group's position count; each case keeps
        // the two equal.
        mgr.SetLayerCount(c.count);
        mgr.SetPingPong(c.pingPong);
        mgr.SetMoveTime(0);
        // The list starts with the index before any Advance, so every expected sequence begins
        // with 0.
        std::vector<int> visits{GroupOf(obj)->GetCurrent()};
        while (visits.size() < c.visits.size())
        {
            mgr.Advance();
            visits.push_back(GroupOf(obj)->GetCurrent());
        }
        // The streamed count and mode identify a failing case.
        EXPECT_EQ(visits, c.visits) << c.count << " " << c.pingPong;
        level->Clear();
    }
}

// Automatic cycling: the first switch 30 updates after it is enabled, then
// one every 150, each a move of 50 updates.
TEST(ObjLayerMgr, AutomaticSwitchTimeline)
{
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    RefPtr<GroupObj> obj = MakeLayered(2);
    level->AddObject(obj.Get());
    ObjLayerMgr& mgr = *level->GetLayerMgr();
    mgr.SetLayerCount(2);
    mgr.EnableAutoCycle();
    std::vector<int> switches;
    int last = 0;
    // With 2 layers the switches alternate between 0 and 1. The first comes at update 30, then at
    // 30 + 150 = 180 and 180 + 150 = 330, so 340 updates see exactly three.
    for (int update = 1; update <= 340; ++update)
    {
        level->Update();
        // A change of the current index marks a switch, and each switch must start a move of 50
        // updates on the group.
        if (GroupOf(obj)->GetCurrent() != last)
        {
            switches.push_back(update);
            last = GroupOf(obj)->GetCurrent();
            EXPECT_EQ(GroupOf(obj)->GetMoveTime(), 50);
        }
    }
    EXPECT_EQ(switches, (std::vector<int>{30, 180, 330}));
    // With automatic cycling on, OnStartShot(false) must not step the layer, unlike in
    // ShotStartStepsWithoutPeriod.
    mgr.OnStartShot(false);
    EXPECT_EQ(GroupOf(obj)->GetCurrent(), last);
    level->Clear();
}

TEST(ObjLayerMgr, ShotStartStepsWithoutPeriod)
{
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    RefPtr<GroupObj> obj = MakeLayered(2);
    level->AddObject(obj.Get());
    level->GetLayerMgr()->SetLayerCount(2);
    // Without a period, OnStartShot(true) leaves the layer at 0, while OnStartShot(false) steps to
    // 1 and starts a move.
    level->GetLayerMgr()->OnStartShot(true);
    EXPECT_EQ(GroupOf(obj)->GetCurrent(), 0);
    level->GetLayerMgr()->OnStartShot(false);
    EXPECT_EQ(GroupOf(obj)->GetCurrent(), 1);
    EXPECT_TRUE(GroupOf(obj)->IsMoving());
    level->Clear();
}

TEST(ObjLayerMgr, StreamOfDefaultsIsOneByte)
{
    ObjLayerMgr mgr(nullptr);
    // A manager in its default state writes a single zero byte at version 113.
    EXPECT_EQ(WriteAt(113, [&](DataSync& s) { mgr.Sync(s); }), (Bytes{0x00}));
    mgr.SetLayerCount(3);
    mgr.SetPingPong(true);
    mgr.SetMoveTime(7);
    mgr.Advance();
    // EnableAutoCycle replaces the move time of 7 with 50 and sets the period to 150, as the copy
    // shows after the round trip; the timer reads back as 120.
    mgr.EnableAutoCycle();
    Bytes bytes = WriteAt(113, [&](DataSync& s) { mgr.Sync(s); });
    ObjLayerMgr copy(nullptr);
    // ReadAt returns true only when every written byte was consumed, so reader and writer agree on
    // the layout.
    EXPECT_TRUE(ReadAt(113, bytes, [&](DataSync& s) { copy.Sync(s); }));
    EXPECT_EQ(copy.GetCurrent(), 1);
    EXPECT_EQ(copy.GetLayerCount(), 3);
    EXPECT_TRUE(copy.IsPingPong());
    EXPECT_EQ(copy.GetMoveTime(), 50);
    EXPECT_EQ(copy.GetPeriod(), 150);
    EXPECT_EQ(copy.GetTimer(), 120.0f);
    // Before version 104 the timer is a 16-bit count.
    Bytes old = WriteAt(103, [&](DataSync& s) { mgr.Sync(s); });
    EXPECT_EQ(old.size(), bytes.size() - 2);
}

// A move of m updates places the object at 1/m, 2/m, ..., m/m of the way
// and then exactly on its target.
TEST(ObjLayerGroup, MoveStepsThenLandsExactly)
{
    RefPtr<GroupObj> obj(new GroupObj());
    ObjLayerGroup* group = obj->GetGameObj()->GetOrCreateObjLayerGroup();
    group->SetPositionCount(2);
    group->SelectPosition(1);
    group->SetEntryPosition(7.3f, -2.9f);
    group->SelectPosition(0);
    group->SetEntryPosition(1.1f, 4.7f);
    group->ApplyCurrent();
    // Starts a 3-update move from (1.1, 4.7) to (7.3, -2.9).
    group->GoToPosition(1, 3);
    for (int i = 1; i <= 3; ++i)
    {
        obj->Update();
        // After update i the object is i/3 of the way. For example, i = 1 gives x = 7.3/3 +
        // 1.1*2/3 ≈ 3.167. The group still reports moving at i = 3, even at the full fraction.
        float x = i / 3.0f;
        EXPECT_NEAR(obj->GetPosition().x, 7.3f * x + 1.1f * (1 - x), 1e-5f) << i;
        EXPECT_NEAR(obj->GetPosition().y, -2.9f * x + 4.7f * (1 - x), 1e-5f) << i;
        EXPECT_TRUE(group->IsMoving());
    }
    // The fourth update ends the move and sets the target exactly, so the checks use EXPECT_EQ
    // with no tolerance.
    obj->Update();
    EXPECT_FALSE(group->IsMoving());
    EXPECT_EQ(obj->GetPosition().x, 7.3f);
    EXPECT_EQ(obj->GetPosition().y, -2.9f);
}

// From 3.0 to -3.0 the object turns through pi, not through 0.
TEST(ObjLayerGroup, TurnsTheShortWay)
{
    RefPtr<GroupObj> obj(new GroupObj());
    ObjLayerGroup* group = obj->GetGameObj()->GetOrCreateObjLayerGroup();
    group->SetPositionCount(2);
    // An entry given only an angle has a rotation but no position, as the checks after
    // ApplyCurrent show.
    group->SetEntryAngle(3.0f);
    group->SelectPosition(1);
    group->SetEntryAngle(-3.0f);
    group->SelectPosition(0);
    group->ApplyCurrent();
    EXPECT_FALSE(group->GetPositions()[0].mHasPosition);
    EXPECT_TRUE(group->GetPositions()[0].mHasRotation);
    group->GoToPosition(1, 20);
    // Going the short way from 3.0 to -3.0 crosses pi. The angle rises from 3.0 toward 2*pi - 3 ≈
    // 3.283, which faces the same way as -3.0, and never drops to 2.9 as it would through 0.
    for (int i = 0; i < 20; ++i)
    {
        obj->Update();
        EXPECT_GT(obj->GetRotation(), 2.9f) << i;
    }
    // After all 20 update steps the angle stands unwrapped at 2*pi - 3, and one more update lands
    // it exactly on -3.0.
    EXPECT_NEAR(obj->GetRotation(), 2.0f * kPi - 3.0f, 1e-5f);
    obj->Update();
    EXPECT_EQ(obj->GetRotation(), -3.0f);
}

TEST(ObjLayerGroup, BallJumpsAtOnce)
{
    RefPtr<Ball> ball(new Ball());
    // When a Ball owns the group, GoToPosition places it at once and starts no move, whatever move
    // time is given.
    ObjLayerGroup group(ball.Get());
    group.SetPositionCount(2);
    group.SelectPosition(1);
    group.SetEntryPosition(50.0f, 60.0f);
    group.SelectPosition(0);
    group.GoToPosition(1, 20);
    EXPECT_FALSE(group.IsMoving());
    EXPECT_EQ(ball->GetPosition().x, 50.0f);
    EXPECT_EQ(ball->GetPosition().y, 60.0f);
}

TEST(ObjLayerGroup, EditorIndexOperations)
{
    RefPtr<GroupObj> obj = MakeLayered(3);
    ObjLayerGroup* group = GroupOf(obj);
    // SelectPosition clamps an index that is out of range: 7 of 3 positions becomes 2, and -3
    // becomes 0.
    group->SelectPosition(7);
    EXPECT_EQ(group->GetCurrent(), 2);
    group->SelectPosition(-3);
    EXPECT_EQ(group->GetCurrent(), 0);
    // Only the first and last slots are checked: after this order the first holds the old x = 20
    // entry and the last holds the old x = 0 entry.
    group->ReorderPositions({3, 1, 1});
    EXPECT_EQ(group->GetPositions()[0].mX, 20.0f);
    EXPECT_EQ(group->GetPositions()[2].mX, 0.0f);
    // This two-entry list, which also names 4, leaves the count at 3.
    group->ReorderPositions({1, 4});
    EXPECT_EQ(group->GetPositionCount(), 3);
    // Targets 3 and -1 lie outside the three positions and start no move.
    group->GoToPosition(3, 5);
    group->GoToPosition(-1, 5);
    EXPECT_FALSE(group->IsMoving());
}

// Sixty positions carry the tag after their count; fifty do not.
TEST(ObjLayerGroup, LongListsCarryTheTag)
{
    // 50 positions are written without the tag and 60 with it. Both read back whole, with the last
    // x at 10*(n-1), for example 590 for 60.
    for (int n : {50, 60})
    {
        RefPtr<GroupObj> obj = MakeLayered(n);
        Bytes bytes = WriteAt(113, [&](DataSync& s) { GroupOf(obj)->Sync(s); });
        // ContainsTagAfterCount looks for the count's four little-endian bytes followed directly
        // by the tag characters.
        EXPECT_EQ(ContainsTagAfterCount(bytes, n), n > 50) << n;
        RefPtr<GroupObj> copy(new GroupObj());
        ObjLayerGroup group(copy.Get());
        EXPECT_TRUE(ReadAt(113, bytes, [&](DataSync& s) { group.Sync(s); }));
        EXPECT_EQ(group.GetPositionCount(), n);
        EXPECT_EQ(group.GetPositions()[n - 1].mX, 10.0f * (n - 1));
    }
}

// Damaged group streams: an error, or a clamp that keeps every index inside
// the list.
TEST(ObjLayerGroup, DamagedStreams)
{
    // Builds a stream that starts with a flags byte followed by the given bytes.
    auto header = [](uint8_t flags, std::initializer_list<uint8_t> rest) {
        Bytes b(1 + rest.size(), flags);
        std::copy(rest.begin(), rest.end(), b.begin() + 1);
        return b;
    };
    // 60 positions without the tag.
    Bytes untagged = header(0x04, {});
    // Sixty positions without the tag that LongListsCarryTheTag writes for such a list.
    PutLong(untagged, 60);
    for (int i = 0; i < 60; ++i)
        untagged.push_back(0);
    // A negative count.
    Bytes negative = header(0x04, {});
    PutLong(negative, -3);
    // A count far beyond what follows.
    Bytes huge = header(0x04, {});
    PutLong(huge, 40);
    // NaN in a position.
    Bytes nan = header(0x04, {});
    PutLong(nan, 1);
    nan.push_back(0x01);
    for (uint8_t b : FloatBytes(std::nanf("")))
        nan.push_back(b);
    for (uint8_t b : FloatBytes(1.0f))
        nan.push_back(b);
    // Each of these four streams must make reading throw OakException.
    for (const Bytes& bytes : {untagged, negative, huge, nan})
    {
        RefPtr<GroupObj> obj(new GroupObj());
        ObjLayerGroup group(obj.Get());
        EXPECT_THROW(ReadAt(113, bytes, [&](DataSync& s) { group.Sync(s); }), OakException);
    }

    // Current 200 of 2 positions: clamped to the last.
    Bytes far = header(0x05, {200});
    PutLong(far, 2);
    far.push_back(0);
    far.push_back(0);
    RefPtr<GroupObj> obj(new GroupObj());
    ObjLayerGroup group(obj.Get());
    // A current of 200 with two positions is clamped to index 1, and the stream is still read to
    // its end.
    EXPECT_TRUE(ReadAt(113, far, [&](DataSync& s) { group.Sync(s); }));
    EXPECT_EQ(group.GetCurrent(), 1);

    // No positions, with a move running: nothing reads outside the list.
    Bytes empty = header(0x02, {0x03});
    for (float f : {1.0f, 2.0f, 0.5f, 1.0f})
        for (uint8_t b : FloatBytes(f))
            empty.push_back(b);
    PutShort(empty, 4);
    PutLong(empty, 0);
    ObjLayerGroup none(obj.Get());
    // Reading succeeds, yet no move is running afterwards while the list is empty.
    EXPECT_TRUE(ReadAt(113, empty, [&](DataSync& s) { none.Sync(s); }));
    EXPECT_EQ(none.GetPositionCount(), 0);
    EXPECT_FALSE(none.IsMoving());
    // Each of the calls below must cope with an empty list. The current position and angle then
    // read as zero, overwriting the 1.0 preset in x.
    none.Update();
    none.ApplyCurrent();
    none.GoToPosition(0, 5);
    none.StoreCurrentPosition();
    float x = 1.0f;
    float y = 1.0f;
    none.GetCurrentPosition(x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(none.GetCurrentAngle(), 0.0f);
}

// Version 99 streams: the old flags, a byte-sized move, dropped values.
TEST(ObjLayerGroup, LegacyStreamReads)
{
    RefPtr<GroupObj> obj = MakeLayered(2);
    // A 9-update move toward position 1 has one update done, so each version must keep current 1,
    // move time 9 and a transition timer of 2.0.
    GroupOf(obj)->GoToPosition(1, 9);
    obj->Update();
    for (int version : {20, 22, 23, 99})
    {
        // Each older version writes its own layout and must read back with no bytes left over.
        Bytes bytes = WriteAt(version, [&](DataSync& s) { GroupOf(obj)->Sync(s); });
        RefPtr<GroupObj> copy(new GroupObj());
        ObjLayerGroup group(copy.Get());
        EXPECT_TRUE(ReadAt(version, bytes, [&](DataSync& s) { group.Sync(s); })) << version;
        EXPECT_EQ(group.GetCurrent(), 1) << version;
        EXPECT_EQ(group.GetMoveTime(), 9) << version;
        EXPECT_EQ(group.GetTransitionTimer(), 2.0f) << version;
        EXPECT_EQ(group.GetPositions()[1].mX, 10.0f) << version;
    }
}
