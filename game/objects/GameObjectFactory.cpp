#include "objects/GameObjectFactory.h"
#include "core/OakException.h"
#include "objects/GroupObj.h"
#include "objects/Paddle.h"

namespace Lark
{

PhysObj* CreateGameObject(int classType)
{
    switch (classType)
    {
    case Paddle::kClassType:
        return new Paddle();
    case GroupObj::kClassType:
        return new GroupObj();
    default:
        ThrowOakException("Unsupported PhysObj class type: %d", classType);
    }
}

}
