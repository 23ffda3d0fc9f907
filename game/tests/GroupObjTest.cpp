#include "objects/GroupObj.h"
#include "Mover.h"
#include "FuzzRegressionFile.h"
#include "ObjectTestHelpers.h"
#include "Peg.h"
#include "Poly.h"
#include "PhysSync.h"
#include "core/OakException.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "objects/GameObj.h"
#include "objects/GameObjectFactory.h"
#include "objects/ObjLayerGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Lark;

namespace
{

constexpr float kPi = 3.1415927f;

RefPtr<Poly> MakeSquare(float x, float y)
{
    RefPtr<Poly> poly(new Poly());
    poly->MakeRect(-2.0f, -2.0f, 4.0f, 4.0f, false);
    Vec2 p(x, y);
    poly->SetPosition(&p);
    return poly;
}

RefPtr<PhysObj> MakePeg(float x, float y)
{
    RefPtr<Peg> peg(new Peg());
    Vec2 p(x, y);
    peg->SetPosition(&p);
    return RefPtr<PhysObj>(peg.Get());
}

RefPtr<GroupObj> MakeGroup(float x, float y, const std::vector<RefPtr<PhysObj>>& members)
{
    RefPtr<GroupObj> group(new GroupObj());
    Vec2 p(x, y);
    group->SetPosition(&p);
    group->SetMembers(members);
    return group;
}

}

// Turning a group moves each member's origin to the offset turned by the
// angle and adds the angle to its rotation.
TEST(GroupObj, TurningMovesMembersRigidly)
{
    const float angles[] = {kPi / 2, -0.3f, 2.5f, kPi};
    for (float a : angles)
    {
        RefPtr<Poly> member = MakeSquare(110.0f, 100.0f);
        RefPtr<Poly> other = MakeSquare(97.0f, 104.0f);
        member->SetRotation(0.2f);
        RefPtr<GroupObj> group = MakeGroup(100.0f, 100.0f, {member.Get(), other.Get()});
        group->SetRotation(a);
        float c = std::cos(a);
        float s = std::sin(a);
        EXPECT_NEAR(member->GetPosition().x, 100.0f + c * 10.0f, 1e-4f) << a;
        EXPECT_NEAR(member->GetPosition().y, 100.0f - s * 10.0f, 1e-4f) << a;
        EXPECT_NEAR(member->GetRotation(), 0.2f + a, 1e-6f) << a;
        EXPECT_NEAR(other->GetPosition().x, 100.0f + c * -3.0f + s * 4.0f, 1e-4f) << a;
        EXPECT_NEAR(other->GetPosition().y, 100.0f - s * -3.0f + c * 4.0f, 1e-4f) << a;
    }
    RefPtr<Poly> member = MakeSquare(110.0f, 100.0f);
    RefPtr<GroupObj> group = MakeGroup(100.0f, 100.0f, {member.Get()});
    group->SetRotation(kPi / 2);
    EXPECT_NEAR(member->GetPosition().x, 100.0f, 1e-4f);
    EXPECT_NEAR(member->GetPosition().y, 90.0f, 1e-4f);
}

// A member whose mover turns it keeps the mover's rotation; its mover's
// origin goes where the member would.
TEST(GroupObj, MemberWithTurningMoverKeepsItsRotation)
{
    RefPtr<Poly> member = MakeSquare(110.0f, 100.0f);
    RefPtr<Mover> mover(new Mover());
    mover->SetType(8);
    mover->SetPeriod(100);
    member->SetMover(mover.Get());
    member->Update();
    float moverRotation = member->GetRotation();
    ASSERT_TRUE(mover->HasRotation());
    RefPtr<GroupObj> group = MakeGroup(100.0f, 100.0f, {member.Get()});
    group->SetRotation(kPi / 2);
    EXPECT_EQ(member->GetRotation(), moverRotation);
    EXPECT_NEAR(mover->GetOrigin().x, 100.0f, 1e-4f);
    EXPECT_NEAR(mover->GetOrigin().y, 90.0f, 1e-4f);
}

TEST(GroupObj, MovingFollowsOrRemeasures)
{
    RefPtr<Poly> member = MakeSquare(110.0f, 95.0f);
    RefPtr<GroupObj> group = MakeGroup(100.0f, 100.0f, {member.Get()});
    Vec2 to(130.0f, 80.0f);
    group->SetPosition(&to);
    EXPECT_EQ(member->GetPosition().x, 140.0f);
    EXPECT_EQ(member->GetPosition().y, 75.0f);
    EXPECT_EQ(group->mMinX, 125.0f);
    EXPECT_EQ(group->mMaxY, 85.0f);

    gGroupMembersFollow = false;
    Vec2 back(100.0f, 100.0f);
    group->SetPosition(&back);
    gGroupMembersFollow = true;
    EXPECT_EQ(member->GetPosition().x, 140.0f);
    EXPECT_EQ(group->GetMembers()[0].mOffset.mX, 40.0f);
    EXPECT_EQ(group->GetMembers()[0].mOffset.mY, -25.0f);
}

TEST(GroupObj, MembershipRules)
{
    RefPtr<Poly> member = MakeSquare(110.0f, 95.0f);
    RefPtr<GroupObj> inner = MakeGroup(0.0f, 0.0f, {member.Get()});
    RefPtr<GroupObj> outer = MakeGroup(0.0f, 0.0f, {inner.Get()});
    inner->AddMember(member.Get());
    inner->AddMember(inner.Get());
    inner->AddMember(outer.Get());
    EXPECT_EQ(inner->GetMembers().size(), 1u);
    std::vector<RefPtr<PhysObj>> list;
    outer->AppendMembersTo(list);
    inner->AppendMembersTo(list);
    EXPECT_EQ(list.size(), 2u);
    inner->RemoveMembersIn({member.Get()});
    EXPECT_TRUE(inner->GetMembers().empty());
}

// Key frames blend the member offsets between the current and the target
// frame.
TEST(GroupObj, KeyFrameBlendsHalfway)
{
    RefPtr<Poly> member = MakeSquare(110.0f, 100.0f);
    RefPtr<GroupObj> group(new GroupObj());
    Vec2 p(100.0f, 100.0f);
    group->SetPosition(&p);
    group->GetGameObj()->GetOrCreateObjLayerGroup()->SetPositionCount(2);
    group->SetMembers({member.Get()});
    ASSERT_EQ(group->GetKeyFrames().size(), 2u);
    group->StoreTargetKeyFrame();
    Vec2 q(130.0f, 120.0f);
    member->SetPosition(&q);
    member->SetRotation(1.0f);
    group->RecomputeOffsets();
    group->ApplyKeyFrame(0.5f);
    const GroupObj::Offset& o = group->GetMembers()[0].mOffset;
    EXPECT_FLOAT_EQ(o.mX, 20.0f);
    EXPECT_FLOAT_EQ(o.mY, 10.0f);
    EXPECT_FLOAT_EQ(o.mRotation, 0.5f);
    group->ApplyKeyFrame(0.0f);
    EXPECT_EQ(group->GetMembers()[0].mOffset.mX, 30.0f);
}

// A group stream with 51 members carries the tag; every member, key frame
// and the target come back.
TEST(GroupObj, StreamRoundTripWithTag)
{
    FactoryScope factory;
    std::vector<RefPtr<PhysObj>> members;
    for (int i = 0; i < 51; ++i)
        members.push_back(MakePeg(static_cast<float>(i), 2.0f));
    RefPtr<GroupObj> group(new GroupObj());
    group->GetGameObj()->GetOrCreateObjLayerGroup()->SetPositionCount(2);
    group->SetMembers(members);
    group->SetRotation(0.25f);
    group->GetGameObj()->GetLayerGroup()->GoToPosition(1, 10);
    RefPtr<PhysObj> ref(group.Get());
    Bytes bytes = WriteAt(113, [&](DataSync& s) { SyncPhysObjRef(s, ref); });
    EXPECT_TRUE(ContainsTagAfterCount(bytes, 51));
    RefPtr<PhysObj> read;
    EXPECT_TRUE(ReadAt(113, bytes, [&](DataSync& s) { SyncPhysObjRef(s, read); }));
    GroupObj* copy = dynamic_cast<GroupObj*>(read.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsCollidable());
    EXPECT_EQ(copy->GetRotation(), 0.25f);
    ASSERT_EQ(copy->GetMembers().size(), 51u);
    EXPECT_EQ(copy->GetMembers()[50].mObject->GetPosition().x, members[50]->GetPosition().x);
    EXPECT_EQ(copy->GetMembers()[50].mOffset.mX, 50.0f);
    EXPECT_EQ(copy->GetKeyFrames().size(), 2u);
    EXPECT_EQ(copy->GetTargetKeyFrame().mOffsets.size(), 51u);
    EXPECT_EQ(WriteAt(113, [&](DataSync& s) { SyncPhysObjRef(s, read); }), bytes);
}

// A group that lists itself, directly or through another group, is refused
// when read; nothing is left holding itself.
TEST(GroupObj, StreamListingItselfIsRefused)
{
    FactoryScope factory;
    RefPtr<PhysObj> peg = MakePeg(1.0f, 2.0f);
    Bytes pegBody = WriteAt(113, [&](DataSync& s) { peg->Sync(s); });
    // The member reference is the last thing written: replace it by the id
    // of the outermost group (0).
    auto pointAtFirst = [&](Bytes bytes) {
        bytes.resize(bytes.size() - 5 - pegBody.size());
        PutLong(bytes, 0);
        return bytes;
    };
    RefPtr<PhysObj> direct(MakeGroup(0.0f, 0.0f, {peg}).Get());
    RefPtr<PhysObj> nested(MakeGroup(0.0f, 0.0f, {RefPtr<PhysObj>(MakeGroup(0.0f, 0.0f, {peg}).Get())}).Get());
    for (const RefPtr<PhysObj>& top : {direct, nested})
    {
        Bytes bytes = pointAtFirst(WriteAt(113, [&](DataSync& s) {
            RefPtr<PhysObj> ref = top;
            SyncPhysObjRef(s, ref);
        }));
        RefPtr<PhysObj> read;
        EXPECT_THROW(ReadAt(113, bytes, [&](DataSync& s) { SyncPhysObjRef(s, read); }), OakException);
    }
}

TEST(GroupObj, DamagedMemberCountIsRefused)
{
    FactoryScope factory;
    RefPtr<PhysObj> group(MakeGroup(0.0f, 0.0f, {}).Get());
    Bytes bytes = WriteAt(113, [&](DataSync& s) { SyncPhysObjRef(s, group); });
    // The empty member list is last: make it 60 without a tag, then 2000.
    for (int32_t count : {60, 2000, -1})
    {
        Bytes damaged(bytes.begin(), bytes.end() - 4);
        PutLong(damaged, count);
        RefPtr<PhysObj> read;
        EXPECT_THROW(ReadAt(113, damaged, [&](DataSync& s) { SyncPhysObjRef(s, read); }), OakException) << count;
    }
}

// The editor's marker: a red square with a black outline at the group's
// screen position, only while markers are shown.
TEST(GroupObj, MarkerDrawsOnlyWhenShown)
{
    MemoryImage image(static_cast<GraphicsHost*>(nullptr));
    image.Create(24, 24);
    Graphics g(&image);
    RefPtr<GroupObj> group = MakeGroup(10.0f, 10.0f, {});
    group->Draw(&g);
    EXPECT_EQ(image.GetBits()[8 * 24 + 8], 0u);
    gShowGroupMarkers = true;
    group->Draw(&g);
    gShowGroupMarkers = false;
    const uint32_t* bits = image.GetBits();
    EXPECT_EQ(bits[7 * 24 + 7], 0xFF000000u);
    EXPECT_EQ(bits[8 * 24 + 8], 0xFFFF0000u);
    EXPECT_EQ(bits[15 * 24 + 15], 0xFFFF0000u);
    EXPECT_EQ(bits[16 * 24 + 16], 0xFF000000u);
    EXPECT_EQ(bits[17 * 24 + 17], 0u);
}

namespace
{

// A peg that counts how often it is placed and turned.
class CountingPeg : public Peg
{
public:
    void SetPosition(const Vec2* position) override
    {
        ++mPlaced;
        Peg::SetPosition(position);
    }
    void SetRotation(float radians) override
    {
        ++mTurned;
        mRotation = radians;
    }
    float GetRotation() const override { return mRotation; }
    int mPlaced = 0;
    int mTurned = 0;
    float mRotation = 0.0f;
};

// depth groups, each holding a counting peg and the next group, each turned
// away from its base rotation; the outermost first.
struct GroupChain
{
    std::vector<RefPtr<GroupObj>> mGroups;
    std::vector<RefPtr<CountingPeg>> mPegs;

    explicit GroupChain(int depth)
    {
        RefPtr<GroupObj> inner;
        for (int level = depth; level >= 1; --level)
        {
            RefPtr<CountingPeg> peg(new CountingPeg());
            Vec2 p(100.0f + 10.0f * static_cast<float>(level), 200.0f);
            peg->SetPosition(&p);
            std::vector<RefPtr<PhysObj>> members{RefPtr<PhysObj>(peg.Get())};
            if (inner)
                members.emplace_back(inner.Get());
            RefPtr<GroupObj> group = MakeGroup(100.0f + 10.0f * static_cast<float>(level), 190.0f, members);
            group->SetRotation(0.1f);
            mGroups.insert(mGroups.begin(), group);
            mPegs.insert(mPegs.begin(), peg);
            inner = group;
        }
        for (RefPtr<CountingPeg>& peg : mPegs)
            peg->mPlaced = peg->mTurned = 0;
    }
};

Bytes WriteGroupStream(const RefPtr<GroupObj>& group)
{
    return WriteAt(113, [&](DataSync& s) {
        RefPtr<PhysObj> ref(group.Get());
        SyncPhysObjRef(s, ref);
    });
}

RefPtr<PhysObj> ReadGroupStream(const Bytes& bytes)
{
    RefPtr<PhysObj> read;
    ReadAt(113, bytes, [&](DataSync& s) { SyncPhysObjRef(s, read); });
    return read;
}

std::string ReadError(const Bytes& bytes)
{
    try
    {
        ReadGroupStream(bytes);
    }
    catch (const OakException& e)
    {
        return e.what();
    }
    return "read";
}

}

// Turning or moving the outermost of a chain of groups places every object
// of the chain once, however deep the chain (each nested group used to
// place its members twice, so the work doubled with each level), and the
// whole chain turns rigidly.
TEST(GroupObj, NestedGroupsPlaceEachObjectOnce)
{
    GroupChain chain(GroupObj::kMaxNesting);
    GroupObj& top = *chain.mGroups.front();
    const Vec2 centre = top.GetPosition();
    std::vector<Vec2> before;
    std::vector<float> turnedBefore;
    for (const RefPtr<CountingPeg>& peg : chain.mPegs)
    {
        before.push_back(peg->GetPosition());
        turnedBefore.push_back(peg->GetRotation());
    }
    const float delta = 0.7f;
    top.SetRotation(top.GetRotation() + delta);
    float c = std::cos(delta);
    float s = std::sin(delta);
    for (size_t i = 0; i < chain.mPegs.size(); ++i)
    {
        const CountingPeg& peg = *chain.mPegs[i];
        EXPECT_EQ(peg.mPlaced, 1) << "level " << i + 1;
        EXPECT_EQ(peg.mTurned, 1) << "level " << i + 1;
        float dx = before[i].x - centre.x;
        float dy = before[i].y - centre.y;
        EXPECT_NEAR(peg.GetPosition().x, centre.x + c * dx + s * dy, 1e-3f) << i;
        EXPECT_NEAR(peg.GetPosition().y, centre.y - s * dx + c * dy, 1e-3f) << i;
        EXPECT_NEAR(peg.GetRotation(), turnedBefore[i] + delta, 1e-5f) << i;
    }

    // Moving the chain, giving it a turning mover and running that: once
    // each again, every time.
    RefPtr<Mover> mover(new Mover());
    mover->SetType(8);
    mover->SetPeriod(100);
    const std::function<void()> steps[] = {
        [&] {
            Vec2 to(300.0f, 250.0f);
            top.SetPosition(&to);
        },
        [&] { top.SetMover(mover.Get()); },
        [&] { top.Update(); },
    };
    int expected = 1;
    for (const auto& step : steps)
    {
        step();
        ++expected;
        for (const RefPtr<CountingPeg>& peg : chain.mPegs)
        {
            EXPECT_EQ(peg->mPlaced, expected);
            EXPECT_EQ(peg->mTurned, expected);
        }
    }
    EXPECT_TRUE(mover->HasRotation());
}

// Groups that share their members, level under level: at each of 15
// levels two groups both hold the two groups of the level below (and a peg
// of their own), under one outermost group. Placing every path would place
// the deepest pegs 2^15 times; each object is placed once, and the groups
// turn rigidly. The whole set reads back from a stream.
TEST(GroupObj, SharedMembersArePlacedOnce)
{
    const int levels = GroupObj::kMaxNesting - 1;
    std::vector<RefPtr<CountingPeg>> pegs;
    std::vector<RefPtr<PhysObj>> below;
    for (int level = levels; level >= 1; --level)
    {
        std::vector<RefPtr<PhysObj>> pair;
        for (int side = 0; side < 2; ++side)
        {
            RefPtr<CountingPeg> peg(new CountingPeg());
            Vec2 p(100.0f + 20.0f * static_cast<float>(side), 100.0f + 10.0f * static_cast<float>(level));
            peg->SetPosition(&p);
            pegs.push_back(peg);
            std::vector<RefPtr<PhysObj>> members{RefPtr<PhysObj>(peg.Get())};
            members.insert(members.end(), below.begin(), below.end());
            RefPtr<GroupObj> group = MakeGroup(p.x, p.y - 5.0f, members);
            ASSERT_EQ(group->GetMembers().size(), members.size()) << level;
            pair.emplace_back(group.Get());
        }
        below = pair;
    }
    RefPtr<GroupObj> top = MakeGroup(200.0f, 200.0f, below);
    ASSERT_EQ(top->GetMembers().size(), 2u);
    std::vector<Vec2> before;
    for (RefPtr<CountingPeg>& peg : pegs)
    {
        before.push_back(peg->GetPosition());
        peg->mPlaced = peg->mTurned = 0;
    }
    const float delta = 0.4f;
    top->SetRotation(delta);
    const float c = std::cos(delta);
    const float s = std::sin(delta);
    for (size_t i = 0; i < pegs.size(); ++i)
    {
        EXPECT_EQ(pegs[i]->mPlaced, 1) << i;
        EXPECT_EQ(pegs[i]->mTurned, 1) << i;
        const float dx = before[i].x - 200.0f;
        const float dy = before[i].y - 200.0f;
        EXPECT_NEAR(pegs[i]->GetPosition().x, 200.0f + c * dx + s * dy, 1e-3f) << i;
        EXPECT_NEAR(pegs[i]->GetPosition().y, 200.0f - s * dx + c * dy, 1e-3f) << i;
    }
    Vec2 to(250.0f, 180.0f);
    top->SetPosition(&to);
    for (const RefPtr<CountingPeg>& peg : pegs)
        EXPECT_EQ(peg->mPlaced, 2);

    FactoryScope factory;
    EXPECT_EQ(ReadError(WriteGroupStream(top)), "read");
}

// An object held by two groups that measured it at different places, both
// under one group: moving that group leaves it where the later of the two
// puts it, as when each group placed it in turn.
TEST(GroupObj, ASharedMemberEndsWhereTheLastGroupPutsIt)
{
    RefPtr<CountingPeg> peg(new CountingPeg());
    Vec2 at(120.0f, 100.0f);
    peg->SetPosition(&at);
    RefPtr<GroupObj> first = MakeGroup(100.0f, 100.0f, {RefPtr<PhysObj>(peg.Get())});
    at = Vec2(140.0f, 130.0f);
    peg->SetPosition(&at);
    RefPtr<GroupObj> second = MakeGroup(100.0f, 100.0f, {RefPtr<PhysObj>(peg.Get())});
    RefPtr<GroupObj> outer = MakeGroup(0.0f, 0.0f, {RefPtr<PhysObj>(first.Get()), RefPtr<PhysObj>(second.Get())});
    ASSERT_EQ(outer->GetMembers().size(), 2u);
    peg->mPlaced = 0;
    Vec2 to(10.0f, -5.0f);
    outer->SetPosition(&to);
    EXPECT_EQ(peg->mPlaced, 1);
    EXPECT_EQ(peg->GetPosition().x, 150.0f);
    EXPECT_EQ(peg->GetPosition().y, 125.0f);
    // Listed the other way round, the first group has the last word.
    RefPtr<GroupObj> reversed = MakeGroup(0.0f, 0.0f, {RefPtr<PhysObj>(second.Get()), RefPtr<PhysObj>(first.Get())});
    to = Vec2(0.0f, 0.0f);
    reversed->SetPosition(&to);
    EXPECT_EQ(peg->GetPosition().x, 130.0f);
    EXPECT_EQ(peg->GetPosition().y, 95.0f);
}

// A chain as deep as allowed reads back and one level more is refused with
// the reader's error; an object listed twice in a group or reached through
// two of its member groups reads back.
TEST(GroupObj, StreamNestingIsBoundedAndMembersMayBeShared)
{
    FactoryScope factory;
    GroupChain deepest(GroupObj::kMaxNesting);
    RefPtr<PhysObj> read = ReadGroupStream(WriteGroupStream(deepest.mGroups.front()));
    ASSERT_TRUE(read);
    EXPECT_EQ(dynamic_cast<GroupObj*>(read.Get())->GetMembers().size(), 2u);

    // The last member reference of a group is last in its record: the
    // deepest chain put there makes one level more; pointing it at an
    // earlier object's id lists that object a second time.
    RefPtr<PhysObj> peg = MakePeg(1.0f, 2.0f);
    RefPtr<PhysObj> other = MakePeg(3.0f, 4.0f);
    Bytes otherRecord = WriteAt(113, [&](DataSync& s) { SyncPhysObjRef(s, other); });
    Bytes tooDeep = WriteGroupStream(MakeGroup(0.0f, 0.0f, {other}));
    tooDeep.resize(tooDeep.size() - otherRecord.size());
    Bytes chain = WriteGroupStream(deepest.mGroups.front());
    tooDeep.insert(tooDeep.end(), chain.begin(), chain.end());
    EXPECT_EQ(ReadError(tooDeep), "GroupObj: groups are nested too deep");
    auto pointLastAt = [&](Bytes bytes, int32_t id) {
        bytes.resize(bytes.size() - otherRecord.size());
        PutLong(bytes, id);
        return bytes;
    };
    // Ids: the group 0, peg 1.
    Bytes twice = pointLastAt(WriteGroupStream(MakeGroup(0.0f, 0.0f, {peg, other})), 1);
    EXPECT_EQ(ReadError(twice), "read");
    // Ids: outer 0, first inner 1, peg 2, second inner 3.
    RefPtr<GroupObj> first = MakeGroup(0.0f, 0.0f, {peg});
    RefPtr<GroupObj> second = MakeGroup(0.0f, 0.0f, {other});
    RefPtr<GroupObj> outer = MakeGroup(0.0f, 0.0f, {RefPtr<PhysObj>(first.Get()), RefPtr<PhysObj>(second.Get())});
    Bytes diamond = WriteGroupStream(outer);
    // The second inner group's record ends with its member, then the
    // outer group's record ends there too.
    diamond = pointLastAt(diamond, 2);
    EXPECT_EQ(ReadError(diamond), "read");
    RefPtr<PhysObj> shared = ReadGroupStream(diamond);
    const auto& outerMembers = dynamic_cast<GroupObj*>(shared.Get())->GetMembers();
    ASSERT_EQ(outerMembers.size(), 2u);
    const auto* firstRead = dynamic_cast<GroupObj*>(outerMembers[0].mObject.Get());
    const auto* secondRead = dynamic_cast<GroupObj*>(outerMembers[1].mObject.Get());
    ASSERT_TRUE(firstRead && secondRead);
    EXPECT_EQ(firstRead->GetMembers()[0].mObject.Get(), secondRead->GetMembers()[0].mObject.Get());
}

// The editor makes no group that the reader would refuse (none nested
// deeper than allowed), and an object may be held by several groups.
TEST(GroupObj, AddingRefusesWhatTheReaderWould)
{
    GroupChain deepest(GroupObj::kMaxNesting);
    RefPtr<GroupObj> over(new GroupObj());
    over->AddMember(deepest.mGroups.front().Get());
    EXPECT_TRUE(over->GetMembers().empty());
    over->AddMember(deepest.mGroups[1].Get());
    EXPECT_EQ(over->GetMembers().size(), 1u);

    RefPtr<PhysObj> peg = MakePeg(1.0f, 2.0f);
    RefPtr<GroupObj> first = MakeGroup(0.0f, 0.0f, {peg});
    RefPtr<GroupObj> second = MakeGroup(0.0f, 0.0f, {peg});
    EXPECT_EQ(second->GetMembers().size(), 1u) << "an object may be in two groups side by side";
    RefPtr<GroupObj> both(new GroupObj());
    both->AddMember(first.Get());
    both->AddMember(second.Get());
    both->AddMember(peg.Get());
    both->AddMember(peg.Get());
    EXPECT_EQ(both->GetMembers().size(), 3u) << "the peg once more, as a member of its own";
    // Nor a group that holds this one.
    first->AddMember(both.Get());
    EXPECT_EQ(first->GetMembers().size(), 1u);
}

// Seen from the editor, which knows the whole level: adding to an inner
// group is refused when a group that holds it would then be refused by
// the reader (deeper than allowed); an object shared below is not.
TEST(GroupObj, AddingWithinALevelKeepsTheGroupsAboveReadable)
{
    FactoryScope factory;
    GroupChain chain(GroupObj::kMaxNesting);
    std::vector<RefPtr<PhysObj>> level;
    for (const RefPtr<GroupObj>& g : chain.mGroups)
        level.emplace_back(g.Get());
    RefPtr<GroupObj> extra = MakeGroup(0.0f, 0.0f, {MakePeg(5.0f, 5.0f)});
    level.emplace_back(extra.Get());
    GroupObj& deepest = *chain.mGroups.back();
    EXPECT_FALSE(deepest.AddMemberWithin(extra.Get(), level));
    EXPECT_EQ(deepest.GetMembers().size(), 1u);
    EXPECT_EQ(ReadError(WriteGroupStream(chain.mGroups.front())), "read");
    // What the group alone allows, the reader would refuse.
    deepest.AddMember(extra.Get());
    EXPECT_EQ(ReadError(WriteGroupStream(chain.mGroups.front())), "GroupObj: groups are nested too deep");
    deepest.RemoveMembersIn({RefPtr<PhysObj>(extra.Get())});

    RefPtr<PhysObj> peg = MakePeg(1.0f, 2.0f);
    RefPtr<PhysObj> other = MakePeg(3.0f, 4.0f);
    RefPtr<GroupObj> first = MakeGroup(0.0f, 0.0f, {peg});
    RefPtr<GroupObj> second = MakeGroup(0.0f, 0.0f, {other});
    RefPtr<GroupObj> outer = MakeGroup(0.0f, 0.0f, {RefPtr<PhysObj>(first.Get()), RefPtr<PhysObj>(second.Get())});
    std::vector<RefPtr<PhysObj>> diamond{peg, other, RefPtr<PhysObj>(first.Get()), RefPtr<PhysObj>(second.Get()),
                                         RefPtr<PhysObj>(outer.Get())};
    EXPECT_TRUE(second->AddMemberWithin(peg.Get(), diamond));
    EXPECT_EQ(second->GetMembers().size(), 2u);
    // A group beside, held by none: the peg may be in it as well.
    RefPtr<GroupObj> beside = MakeGroup(0.0f, 0.0f, {other});
    diamond.emplace_back(beside.Get());
    EXPECT_TRUE(beside->AddMemberWithin(peg.Get(), diamond));
    EXPECT_EQ(ReadError(WriteGroupStream(outer)), "read");
}

// The fuzzing input: 24 groups, each the only member of the one before and
// each turned. Read as the level file's objects, it is refused; what was
// read before the refusal updates at once.
TEST(GroupObj, NestedGroupsFoundByFuzzingAreRefused)
{
    Bytes bytes = ReadFuzzRegression("gameobj", "nested-groups-slow.bin");
    ASSERT_FALSE(bytes.empty());
    PhysObjFactoryFn old = gPhysObjFactory;
    gPhysObjFactory = CreateGameObject;
    std::vector<RefPtr<PhysObj>> objects;
    std::string error;
    try
    {
        DataSync reader;
        reader.SetReaderBytes(bytes);
        reader.SetVersion(113);
        while (reader.GetReader()->GetBytesLeft() > 0)
        {
            RefPtr<PhysObj> object;
            SyncPhysObjRef(reader, object);
            if (object)
                objects.push_back(object);
        }
    }
    catch (const OakException& e)
    {
        error = e.what();
    }
    gPhysObjFactory = old;
    EXPECT_EQ(error, "GroupObj: groups are nested too deep");
    for (RefPtr<PhysObj>& object : objects)
        object->Update();
}
