#pragma once

namespace Lark
{

class PhysObj;

// The game's factory of physics objects by class-type code, installed as
// gPhysObjFactory at start-up: game balls 100, orbs 101, blocks 102, the
// paddle 103, bullets 107, groups 108. Any other code throws
// "Unsupported PhysObj class type: %d", so the plain library shapes are
// refused in the game's streams.
PhysObj* CreateGameObject(int classType);

}
