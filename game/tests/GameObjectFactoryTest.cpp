/*
 * Checks that the game's object factory, once installed as the global physics factory, reads back
 * a group holding a paddle that it wrote, with the group's class and its single member's class
 * intact. A reference whose class code is 3 is refused with an OakException that names the code.
 * The global factory is saved at the start and put back at the end, so later tests see the
 * library's own factory.
 */
#include "objects/GameObjectFactory.h"
#include "ObjectTestHelpers.h"
#include "PhysSync.h"
#include "core/OakException.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Lark;

// The game's factory reads the paddle and groups it writes, and refuses the
// library's plain shapes by their code.
TEST(GameObjectFactory, BuildsGameClassesOnly)
{
    PhysObjFactoryFn old = gPhysObjFactory;
    gPhysObjFactory = CreateGameObject;
    RefPtr<Paddle> paddle(new Paddle());
    paddle->SetRadius(120, true);
    RefPtr<GroupObj> group(new GroupObj());
    group->SetMembers({RefPtr<PhysObj>(paddle.Get())});
    RefPtr<PhysObj> ref(group.Get());
    Bytes bytes = WriteAt(113, [&](DataSync& s) { SyncPhysObjRef(s, ref); });
    RefPtr<PhysObj> read;
    EXPECT_TRUE(ReadAt(113, bytes, [&](DataSync& s) { SyncPhysObjRef(s, read); }));
    ASSERT_EQ(read->GetClassType(), GroupObj::kClassType);
    const GroupObj* copy = static_cast<GroupObj*>(read.Get());
    ASSERT_EQ(copy->GetMembers().size(), 1u);
    EXPECT_EQ(copy->GetMembers()[0].mObject->GetClassType(), Paddle::kClassType);

    Bytes peg{0xFF, 0xFF, 0xFF, 0xFF, 3};
    try
    {
        ReadAt(113, peg, [&](DataSync& s) { SyncPhysObjRef(s, read); });
        ADD_FAILURE() << "a peg was built";
    }
    catch (const OakException& e)
    {
        EXPECT_STREQ(e.what(), "Unsupported PhysObj class type: 3");
    }
    gPhysObjFactory = old;
}
